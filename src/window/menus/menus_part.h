#pragma once

// The window's own code of this area: what it builds on the window and keeps for
// itself. It reaches the rest of the window through `_window`.

#include "window/core/main_window.h"

class Main::MenusPart {
public:
    explicit MenusPart(Main &window) : _window(window) {}
    MenusPart(const MenusPart &) = delete;
    MenusPart &operator=(const MenusPart &) = delete;

    // The about card over the window; always QMessageBox::Ok.
    QVariant about_box();
    std::unique_ptr<MenusArea> make_menus_area();

private:
    Main &_window;
};
