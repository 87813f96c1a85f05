#pragma once

// The window's own code of this area: what it builds on the window and keeps for
// itself. It reaches the rest of the window through `_window`.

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
