#pragma once

// The window's own code of the clipboard: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class ClipboardArea;

class Main::ClipboardPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    std::vector<int> concordance_selected_rows() const;
    std::unique_ptr<ClipboardArea> make_clipboard_area();

    ClipboardArea &clipboard_area() { return *_clipboard_area; }
    const ClipboardArea &clipboard_area() const { return *_clipboard_area; }
    std::unique_ptr<ClipboardArea> _clipboard_area;

private:
};
