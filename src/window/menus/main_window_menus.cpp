// The window's menu and window commands hand over to the menus area; the window runs the
// other areas' commands the menus' entries offer and keeps the entries those areas show
// state on.

#include "window/core/main_window.h"

#include "window/menus/menus_area.h"

#include "shell/calm_navigation_rail.h"

#include <QAction>

void Main::configure_windows_menu_strip(const WindowsMenuStripOptions &options)
{
    _menus_area->configure_windows_menu_strip(options.visible.value, options.available.value);
}

void Main::refresh_workspace_view_actions() { _menus_area->refresh_workspace_view_actions(); }

QWidget *Main::focused_command_target(const QString &method_name)
{
    return MenusArea::focused_command_target(method_name);
}

void Main::toggle_window_zoom(bool) { _menus_area->toggle_window_zoom(); }

void Main::center_window_on_current_screen(bool) { _menus_area->center_window_on_current_screen(); }

void Main::show_main_window(bool) { _menus_area->show_main_window(); }

void Main::toggle_menu_full_screen(bool) { _menus_area->toggle_menu_full_screen(); }

bool Main::remove_native_full_screen_menu_icon() { return _menus_area->remove_native_full_screen_menu_icon(); }

QVariant Main::show_keyboard_shortcuts(bool) { return _menus_area->show_keyboard_shortcuts(); }

void Main::share_menu_actions(const SharedMenuActions &actions)
{
    action_check_for_updates = actions.check_for_updates;
    action_automatic_update_checks = actions.automatic_update_checks;
    action_update_available = actions.update_available;
    action_user_guide = actions.user_guide;
    action_keyboard_shortcuts = actions.keyboard_shortcuts;
    action_report_problem = actions.report_problem;
    recent_project_actions = actions.recent_projects;
    action_clear_recent_projects = actions.clear_recent_projects;
}

void Main::show_settings_prompt() { show_settings(); }

bool Main::start_manual_update_check() { return check_for_updates(); }

void Main::store_automatic_update_checks(bool enabled) { set_automatic_update_checks_enabled(enabled); }

bool Main::open_offered_update_page() { return open_available_update_page(); }

bool Main::show_problem_report(bool) { return _menus_area->show_problem_report(); }

QString Main::problem_report_category_label(const veldran::ordered_json &category)
{
    return MenusArea::problem_report_category_label(category);
}

QString Main::crash_report_text(const veldran::ordered_json &report) const { return crash_diagnostic_text(report); }

bool Main::open_recent_project_at(const QString &path) { return open_recent_project(path); }

void Main::clear_recent_project_list() { clear_recent_projects(); }

void Main::refill_recent_project_slots() { rebuild_recent_projects_menu(); }

void Main::show_workspace(int rail_position) { open_calm_workspace(rail_position); }

std::optional<QString> Main::shown_workspace_key() const
{
    if (calm_navigation_rail.isNull()) {
        return std::nullopt;
    }
    return current_workspace_key();
}

bool Main::select_all_results_instead(QWidget *target)
{
    if (target != table_results_concordance) {
        return false;
    }
    select_all_concordance_results();
    return true;
}

TranscriptFindShortcuts Main::transcript_find_shortcuts() const
{
    return {file_view_find_shortcut, file_view_find_next_shortcut, file_view_find_previous_shortcut};
}

QVariant Main::show_popup(VeldranPopupWindow *popup, QWidget *focus_widget)
{
    return execute_veldran_popup(popup, focus_widget);
}
