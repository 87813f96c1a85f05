// Stand-in until the owning feature lands.
// Makes only the help actions and the shortcuts card's command list, and hands the rail
// its sections again, so the help commands are reachable before the desktop menus exist.

#include "window/core/main_window.h"

#include <QAction>

void Main::configure_native_desktop_menus()
{
    action_check_for_updates = new QAction(QStringLiteral("Check for Updates\u2026"), this);
    action_check_for_updates->setMenuRole(QAction::ApplicationSpecificRole);
    action_check_for_updates->setEnabled(false);
    action_user_guide = new QAction(QStringLiteral("VELDRAN User Guide"), this);
    action_keyboard_shortcuts = new QAction(QStringLiteral("Keyboard Shortcuts"), this);
    action_report_problem = new QAction(QStringLiteral("Report a Problem"), this);
    connect(action_user_guide, &QAction::triggered, this,
            [this] { show_planned_help_item(QStringLiteral("VELDRAN User Guide")); });
    connect(action_keyboard_shortcuts, &QAction::triggered, this, [this] { show_keyboard_shortcuts(); });
    connect(action_report_problem, &QAction::triggered, this, [this] { show_problem_report(); });
    configure_shortcut_command_sections();
    if (calm_navigation_rail) {
        calm_navigation_rail->set_action_sections(calm_application_action_sections());
    }
}
