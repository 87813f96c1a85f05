#pragma once

class Main;

// What each of the window's parts starts from: the window it belongs to, which outlives it,
// and no copies.
class WindowPart {
public:
    explicit WindowPart(Main &window) : _window(window) {}
    WindowPart(const WindowPart &) = delete;
    WindowPart &operator=(const WindowPart &) = delete;

protected:
    Main &_window;
};
