// The window's menu and window commands hand over to the menus area; the window runs the
// other areas' commands the menus' entries offer and keeps the entries those areas show
// state on.

#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/housekeeping_shared.h"
#include "window/core/main_window.h"
#include "window/core/menus_shared.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/menus/menus_part.h"

#include "window/menus/menus_area.h"
#include "window/menus/menus_host.h"

#include "shell/calm_navigation_rail.h"

#include <QAction>

// Joins the window and its menus area in both directions. A menu or window command called on the
// window is passed to the area, and what the area needs from the rest of the program comes back
// through this adapter, which sends it on to the window or to the shared interface of the project,
// shell, housekeeping, concordance or diagnostics area. The adapter keeps no state beyond its
// reference to the window. The forwarding methods that go through the menus part use its area
// without a null check, so the area must be made before the first of those commands runs.
class Main::MenusPart::HostAdapter final : public MenusHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    Ui_MainWindow &window_form() override { return _window; }
    VeldranTitleBar *window_title_bar() const override { return _window.veldran_title_bar(); }
    VeldranWindowChrome *window_chrome() const override { return _window.veldran_window_chrome(); }

    // Copies pointers, not actions: after this the window's controls refer to the same objects as
    // the area, so a change of state made through either shows in both. Until it runs, the
    // controls do not hold the area's actions.
    void share_menu_actions(const SharedMenuActions &actions) override
    {
        _window.controls().action_check_for_updates = actions.check_for_updates;
        _window.controls().action_automatic_update_checks = actions.automatic_update_checks;
        _window.controls().action_update_available = actions.update_available;
        _window.controls().action_user_guide = actions.user_guide;
        _window.controls().action_keyboard_shortcuts = actions.keyboard_shortcuts;
        _window.controls().action_report_problem = actions.report_problem;
        _window.controls().recent_project_actions = actions.recent_projects;
        _window.controls().action_clear_recent_projects = actions.clear_recent_projects;
    }
    void refresh_calm_update_actions() override { _window.housekeeping_shared().refresh_calm_update_actions(); }

    void show_settings_prompt() override { _window.show_settings(); }
    bool start_manual_update_check() override { return _window.check_for_updates(); }
    bool automatic_update_checks_enabled() const override { return _window.automatic_update_checks_enabled(); }
    void store_automatic_update_checks(bool enabled) override { _window.set_automatic_update_checks_enabled(enabled); }
    bool open_offered_update_page() override { return _window.open_available_update_page(); }
    bool open_recent_project_at(const QString &path) override
    {
        return _window.project_shared().open_recent_project(path);
    }
    void clear_recent_project_list() override { _window.clear_recent_projects(); }
    void refill_recent_project_slots() override { _window.project_shared().rebuild_recent_projects_menu(); }
    void show_workspace(int rail_position) override { _window.shell_shared().open_calm_workspace(rail_position); }
    std::optional<QString> shown_workspace_key() const override
    {
        // No rail is reported as no value, which a caller can tell apart from a key that is merely
        // empty.
        if (_window.controls().calm_navigation_rail.isNull()) {
            return std::nullopt;
        }
        return _window.shell_shared().current_workspace_key();
    }
    bool select_all_results_instead(QWidget *target) override
    {
        // Only the concordance results table is taken over. False tells
        // invoke_focused_edit_command to go on and call the widget's own selectAll; true tells it
        // the work is done. Focus on a child of the table also counts when the search outwards for
        // the slot ends at the table.
        if (target != _window.table_results_concordance) {
            return false;
        }
        _window.concordance_shared().select_all_concordance_results();
        return true;
    }
    TranscriptFindShortcuts transcript_find_shortcuts() const override
    {
        return {_window.controls().file_view_find_shortcut, _window.controls().file_view_find_next_shortcut,
                _window.controls().file_view_find_previous_shortcut};
    }
    QVariant show_popup(VeldranPopupWindow *popup, QWidget *focus_widget) override
    {
        return _window.execute_veldran_popup(popup, focus_widget);
    }

    std::optional<QString> problem_report_draft() const override
    {
        return _window.diagnostics_shared().problem_report_draft();
    }
    void keep_problem_report_draft(const QString &draft) override
    {
        _window.diagnostics_shared().keep_problem_report_draft(draft);
    }
    veldran::ordered_json build_crash_diagnostic_snapshot() override
    {
        return _window.diagnostics_shared().build_crash_diagnostic_snapshot();
    }
    QString crash_report_text(const veldran::ordered_json &report) const override
    {
        return Main::crash_diagnostic_text(report);
    }
    bool start_problem_report_send(const veldran::ordered_json &report) override
    {
        return _window.diagnostics_shared().start_problem_report_send(report);
    }

private:
    // A plain reference, so the window must outlive the adapter and the area that owns it.
    Main &_window;
};

// The window goes in twice, once directly as the area's first argument and once wrapped in the
// adapter. The area receives ownership of the adapter, and the caller that of the area.
std::unique_ptr<MenusArea> Main::MenusPart::make_menus_area()
{
    return std::make_unique<MenusArea>(_window, std::make_unique<HostAdapter>(_window));
}

void Main::configure_windows_menu_strip(const WindowsMenuStripOptions &options)
{
    // The area takes two plain bools, visible first and then available. Swapped arguments would
    // still compile, so keep the order.
    menus_part()._menus_area->configure_windows_menu_strip(options.visible.value, options.available.value);
}

void Main::MenusShared::refresh_workspace_view_actions()
{
    _window.menus_part()._menus_area->refresh_workspace_view_actions();
}

QWidget *Main::focused_command_target(const QString &method_name)
{
    // Called on the class, so this lookup works without an area having been made.
    return MenusArea::focused_command_target(method_name);
}

// The unnamed bool is ignored here and in the commands below: they act the same whatever checked
// state a signal passes along.
void Main::toggle_window_zoom(bool) { menus_part()._menus_area->toggle_window_zoom(); }

void Main::center_window_on_current_screen(bool) { menus_part()._menus_area->center_window_on_current_screen(); }

void Main::show_main_window(bool) { menus_part()._menus_area->show_main_window(); }

void Main::toggle_menu_full_screen(bool) { menus_part()._menus_area->toggle_menu_full_screen(); }

bool Main::remove_native_full_screen_menu_icon()
{
    return menus_part()._menus_area->remove_native_full_screen_menu_icon();
}

QVariant Main::show_keyboard_shortcuts(bool) { return menus_part()._menus_area->show_keyboard_shortcuts(); }

bool Main::show_problem_report(bool) { return menus_part()._menus_area->show_problem_report(); }

QString Main::problem_report_category_label(const veldran::ordered_json &category)
{
    return MenusArea::problem_report_category_label(category);
}
