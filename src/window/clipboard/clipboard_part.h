#pragma once

// The window's own code of the clipboard: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"

class Main::ClipboardPart {
public:
    explicit ClipboardPart(Main &window) : _window(window) {}
    ClipboardPart(const ClipboardPart &) = delete;
    ClipboardPart &operator=(const ClipboardPart &) = delete;

    std::vector<int> concordance_selected_rows() const;
    std::unique_ptr<ClipboardArea> make_clipboard_area();

private:
    Main &_window;
};
