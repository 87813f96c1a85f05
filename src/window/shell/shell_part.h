#pragma once

// The window's own code of this area: what it builds on the window and keeps for
// itself. It reaches the rest of the window through `_window`.

#include "window/core/main_window.h"

class Main::ShellPart {
public:
    explicit ShellPart(Main &window) : _window(window) {}
    ShellPart(const ShellPart &) = delete;
    ShellPart &operator=(const ShellPart &) = delete;

    // The formatting menu's two entries, made with the legacy toolbar's popup entries.
    QAction *action_check_selected_formatting = nullptr;
    QAction *action_check_all_formatting = nullptr;
    QList<QPointer<QAbstractButton>> calm_sidebar_buttons;
    QWidget *_build_calm_corpus_card(QWidget *parent);
    std::unique_ptr<ShellArea> make_shell_area();

private:
    Main &_window;
};
