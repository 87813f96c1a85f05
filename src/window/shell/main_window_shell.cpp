// What the window hands over to the shell area and what it lends the area of the widgets
// other areas build and reach.

#include "window/core/appearance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/menus_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/shell/shell_part.h"

#include "appearance/appearance_state.h"
#include "appearance/window_palettes.h"
#include "shell/calm_project_header.h"
#include "widgets/scope_line_edit.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_host.h"

#include <QAbstractButton>
#include <QFrame>
#include <QStackedWidget>

// Answers the shell area's questions by looking at the window on each call. It stores nothing but
// the reference, so replaced controls and changed appearance settings show up at the next call,
// and the window has to outlive it.
class Main::ShellPart::HostAdapter final : public ShellHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    // The window is itself the form, so the area works on the same widgets as the window's own
    // code.
    Ui_MainWindow &shell_form() override { return _window; }
    CalmNavigationRail *navigation_rail() const override { return _window.controls().calm_navigation_rail.data(); }
    CalmProjectHeader *project_header() const override { return _window.controls().calm_project_header.data(); }
    QStackedWidget *content_stack() const override { return _window.controls().calm_content_stack.data(); }

    // Control runs the other way here: the area passes in its column widgets and the window
    // records them for its other code.
    void adopt_layout_columns(QWidget *sidebar_scroll, QWidget *tabs_container) override
    {
        _window.controls().sidebar_scroll = sidebar_scroll;
        _window.controls().main_tabs_container = tabs_container;
    }
    // A field that has been destroyed yields a null entry instead of being dropped. Positions
    // therefore still match the window's list, and callers have to expect nulls; the sort rows
    // below follow the same rule.
    QList<QWidget *> sidebar_filter_fields() const override
    {
        QList<QWidget *> fields;
        for (const QPointer<ScopeLineEdit> &field : _window.corpus_shared().sidebar_filter_edits()) {
            fields.append(field.data());
        }
        return fields;
    }
    QList<QWidget *> sidebar_order_rows() const override
    {
        QList<QWidget *> rows;
        for (const QPointer<QFrame> &row : _window.corpus_shared().sidebar_sort_rows()) {
            rows.append(row.data());
        }
        return rows;
    }

    QMenu *appearance_popup_menu() const override { return _window.appearance_shared().appearance_menu(); }
    bool custom_accent_active() const override
    {
        return _window.appearance_shared().appearance.custom_accent_color.has_value();
    }
    QString accent_hex(veldran::appearance::AccentRole role) const override
    {
        return veldran::appearance::accent_hex(_window.appearance_shared().appearance, role);
    }
    // The light palette is built with the accent directly, while the dark one starts from the
    // window's dark palette and has the accent applied over it.
    QPalette resting_toolbar_palette(bool light) const override
    {
        const veldran::appearance::AccentColors accent = _window.accent_colors();
        return light ? veldran::appearance::light_palette(accent)
                     : veldran::appearance::apply_accent_to_palette(_window.appearance_shared().dark_palette(), accent);
    }
    // The dark sheet is the starting point whichever theme is active; any adaptation is left to
    // themed_stylesheet.
    QString resting_toolbar_style_sheet(const QWidget *button) const override
    {
        return _window.themed_stylesheet(_window.appearance_shared().dark_widget_style(button), button);
    }

    void refresh_workspace_view_actions() override { _window.menus_shared().refresh_workspace_view_actions(); }
    void theme_shown_workspace() override
    {
        // The null test matters beyond a missing page: an empty tab widget has a null current
        // widget, which would otherwise compare equal to it. The statistics commands are refreshed
        // only while their page is the one shown, whereas the workspace theme is applied in every
        // case.
        if (!_window.controls().calm_statistics_page.isNull() &&
            _window.tabWidget_Concordance->currentWidget() == _window.controls().calm_statistics_page.data()) {
            _window.statistics_shared().refresh_statistics_commands();
        }
        _window._apply_current_calm_workspace_theme_qss();
    }
    // The performance text is refreshed through current_workspace_key, which asks the area again,
    // so the area must already report the new workspace when it calls this. The action is set
    // before the marker is refreshed, so that a marker reading it finds the navigation and not the
    // previous action.
    void record_workspace_navigation() override
    {
        _window.shell_shared().refresh_current_workspace_performance();
        _window.services_shared().last_diagnostic_action() = QStringLiteral("navigate");
        _window.diagnostics_shared().refresh_crash_diagnostics_marker();
    }

    // Eleven fixed controls come first, followed by the sort buttons in their own order. Destroyed
    // sort buttons stay in the list as null entries.
    veldran::shell::WidgetList single_tab_stops() const override
    {
        veldran::shell::WidgetList stops{_window.controls().calm_active_selection_reset,
                                         _window.controls().calm_query_clear_button,
                                         _window.controls().calm_context_reset_button,
                                         _window.controls().calm_generate_word_list_button,
                                         _window.controls().calm_generate_sequences_button,
                                         _window.controls().file_view_find_previous,
                                         _window.controls().file_view_find_next,
                                         _window.controls().file_view_go_to_line,
                                         _window.controls().file_view_zoom_out,
                                         _window.controls().file_view_zoom_reset,
                                         _window.controls().file_view_zoom_in};
        for (const QPointer<QAbstractButton> &button : _window.corpus_shared().sidebar_sort_buttons()) {
            stops.append(button.data());
        }
        return stops;
    }
    // Hands out the live list by reference, so buttons added or removed later are visible to a
    // caller that keeps it, but only as long as the shell part exists.
    const QList<QPointer<QAbstractButton>> &sidebar_buttons() const override
    {
        return _window.shell_part().calm_sidebar_buttons;
    }
    // Words is at index 0 and characters at index 1, the same order in which the two buttons open
    // the list of context_unit_controls.
    QList<QPointer<QAbstractButton>> context_unit_buttons() const override
    {
        return {_window.controls().calm_context_words_button, _window.controls().calm_context_characters_button};
    }
    veldran::shell::WidgetList context_unit_controls() const override
    {
        return {_window.controls().calm_context_words_button.data(),
                _window.controls().calm_context_characters_button.data(), _window.controls().calm_context_value_spin,
                _window.controls().calm_context_reset_button, _window.controls().calm_context_apply_button};
    }
    void show_context_unit(const QString &mode) override { _window.set_calm_context_popover_mode(mode, false); }
    veldran::shell::WidgetList keyboard_popovers() const override
    {
        return {_window.controls().calm_context_popover, _window.controls().scope_popover,
                _window.controls().file_view_speakers_popover};
    }
    QWidget *corpus_card() const override { return _window.controls().calm_corpus_card.data(); }
    QWidget *concordance_page() const override { return _window.controls().calm_concordance_page.data(); }

private:
    Main &_window;
};

// The window fills two constructor parameters, and the adapter is handed over by unique pointer.
// Since the adapter refers back to the window, the area must not outlive it. The forwarding
// functions below use _shell_area without testing it, so it has to be set before any of them is
// called.
std::unique_ptr<ShellArea> Main::ShellPart::make_shell_area()
{
    return std::make_unique<ShellArea>(_window, _window, std::make_unique<HostAdapter>(_window));
}

// ---- Hand-overs to the shell area --------------------------------------------------------------

void Main::ShellShared::add_toolbar_popup_entries()
{
    _window.shell_part()._shell_area->add_toolbar_popup_entries();
    // The actions are fetched only after the area has added its entries, so that ShellPart holds
    // the ones belonging to the finished menus.
    _window.shell_part().action_check_selected_formatting =
        _window.shell_part()._shell_area->action_check_selected_formatting();
    _window.shell_part().action_check_all_formatting = _window.shell_part()._shell_area->action_check_all_formatting();
}

void Main::ShellShared::normalize_toolbar_items() { _window.shell_part()._shell_area->normalize_toolbar_items(); }

void Main::ShellShared::configure_toolbar_popup_labels()
{
    _window.shell_part()._shell_area->configure_toolbar_popup_labels();
}

void Main::set_toolbar_popup_visual_state(QToolButton *button, const QString &state)
{
    shell_part()._shell_area->set_toolbar_popup_visual_state(button, state);
}

// The flag is there to fit signals that carry a checked state; its value has no influence on the
// menu.
void Main::show_appearance_menu(bool /*checked*/) { shell_part()._shell_area->show_appearance_menu(); }

void Main::show_check_formatting_menu(bool /*checked*/) { shell_part()._shell_area->show_check_formatting_menu(); }

void Main::ShellShared::open_calm_workspace(int index) { _window.shell_part()._shell_area->open_calm_workspace(index); }

QString Main::ShellShared::current_workspace_key() const
{
    return _window.shell_part()._shell_area->current_workspace_key();
}

int Main::workspace_tab_for_key(const std::optional<QString> &key, int fallback) const
{
    return shell_part()._shell_area->workspace_tab_for_key(key, fallback);
}

void Main::ShellPart::sync_calm_workspace(int index) { _shell_area->sync_calm_workspace(index); }

void Main::ShellShared::fit_window_minimum_to_workspaces()
{
    _window.shell_part()._shell_area->fit_window_minimum_to_workspaces();
}

void Main::ShellShared::settle_window_least_size() { _window.shell_part()._shell_area->settle_window_least_size(); }

// ---- What the window keeps of the shown workspace -------------------------------------------------
// The timing text is the performance record's and the sheets are the themes'.

void Main::ShellShared::refresh_current_workspace_performance()
{
    CalmProjectHeader *header = _window.controls().calm_project_header.data();
    if (header == nullptr) {
        return;
    }
    const std::optional<QPair<QString, QString>> display =
        _window.services_shared().workspace_performance_display(current_workspace_key());
    if (!display) {
        // Both texts are emptied when the workspace has no record; otherwise the header would go
        // on showing the timing of the one before.
        header->set_performance(QString(), QString());
        return;
    }
    header->set_performance(display->first, display->second);
}

// ---- Keyboard navigation ---------------------------------------------------------------------

bool Main::focusNextPrevChild(bool next)
{
    return veldran::shell::_move_keyboard_focus(this, shell_part()._shell_area->keyboard_focus_widgets(), next);
}

void Main::ShellShared::_sync_context_unit_keyboard_focus()
{
    _window.shell_part()._shell_area->sync_context_unit_keyboard_focus();
}

// Works on its arguments alone, without the shell area, so unlike the hand-overs above it does not
// depend on the area having been made.
void Main::_set_roving_button_focus(const veldran::shell::WidgetList &buttons, int active_index)
{
    veldran::shell::_set_roving_button_focus(buttons, active_index);
}
