#pragma once

// The window's own code of the menus: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class MenusArea;

class Main::MenusPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    // The about card over the window; always QMessageBox::Ok.
    QVariant about_box();
    std::unique_ptr<MenusArea> make_menus_area();

    // The area that owns the menus and their commands; the operations below hand over to it.
    MenusArea &menus_area() { return *_menus_area; }
    std::unique_ptr<MenusArea> _menus_area;

private:
    const MenusArea &menus_area() const { return *_menus_area; }
};
