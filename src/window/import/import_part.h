#pragma once

// The window's own code of this area: what it builds on the window and keeps for
// itself. It reaches the rest of the window through `_window`.

#include "window/core/main_window.h"

class Main::ImportPart {
public:
    explicit ImportPart(Main &window) : _window(window) {}
    ImportPart(const ImportPart &) = delete;
    ImportPart &operator=(const ImportPart &) = delete;

    ImportArea &import_area() { return *_window._import_area; }

private:
    const ImportArea &import_area() const { return *_window._import_area; }

    Main &_window;
};
