#pragma once

// The window's own code of the menus: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::MenusPart : public WindowPart {
public:
    using WindowPart::WindowPart;

    // The about card over the window; always QMessageBox::Ok.
    QVariant about_box();
    std::unique_ptr<MenusArea> make_menus_area();
};
