#pragma once

// The window's own code of the shell: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class ShellArea;

class QAbstractButton;
class QAction;

class Main::ShellPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    // The formatting menu's two entries, made with the legacy toolbar's popup entries.
    QAction *action_check_selected_formatting = nullptr;
    QAction *action_check_all_formatting = nullptr;
    QList<QPointer<QAbstractButton>> calm_sidebar_buttons;
    QWidget *_build_calm_corpus_card(QWidget *parent);
    std::unique_ptr<ShellArea> make_shell_area();

    // Turns the form into the shell once: rail, project header, workspace body with the
    // corpus card and the content stack (concordance page, then the workspace tabs).
    void configure_calm_shell();

    void sync_calm_workspace(int index);

    ShellArea &shell_area() { return *_shell_area; }
    std::unique_ptr<ShellArea> _shell_area;

private:
};
