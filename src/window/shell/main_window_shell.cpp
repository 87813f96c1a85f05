// The window's shell: what the window hands over to the shell area and lends it, the
// frameless window's frame, and the keyboard contract (focus ring, roving button groups,
// the Tab route).

#include "window/core/main_window.h"

#include "shell/calm_project_header.h"
#include "shell/frameless_resize_controller.h"
#include "shell/keyboard_focus_regions.h"
#include "shell/veldran_keyboard_focus_filter.h"
#include "shell/veldran_window_chrome.h"
#include "widgets/veldran_tooltip_filter.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>

namespace {

veldran::shell::WidgetList as_widget_list(const QList<QPointer<QAbstractButton>> &buttons)
{
    veldran::shell::WidgetList widgets;
    for (const QPointer<QAbstractButton> &button : buttons) {
        widgets.append(button.data());
    }
    return widgets;
}

}  // namespace

class Main::ShellHostAdapter final : public ShellHost {
public:
    explicit ShellHostAdapter(Main &window) : _window(window) {}

    Ui_MainWindow &shell_form() override { return _window; }
    CalmNavigationRail *navigation_rail() const override { return _window.calm_navigation_rail.data(); }
    CalmProjectHeader *project_header() const override { return _window.calm_project_header.data(); }
    QStackedWidget *content_stack() const override { return _window.calm_content_stack.data(); }

    QToolButton *appearance_popup_button() const override { return _window.appearance_button.data(); }
    QToolButton *formatting_popup_button() const override { return _window.formatting_button.data(); }
    QMenu *appearance_popup_menu() const override { return _window.appearance_menu; }
    QMenu *formatting_popup_menu() const override { return _window.check_formatting_menu; }
    bool custom_accent_active() const override { return _window.appearance.custom_accent_color.has_value(); }
    QString accent_hex(veldran::appearance::AccentRole role) const override { return _window.accent_hex(role); }
    QPalette resting_toolbar_palette(bool light) const override
    {
        return light ? _window.light_palette() : _window.apply_accent_to_palette(_window._dark_palette);
    }
    QString resting_toolbar_style_sheet(const QWidget *button) const override
    {
        return _window.themed_stylesheet(_window.dark_widget_style(button), button);
    }

    void refresh_workspace_view_actions() override { _window.refresh_workspace_view_actions(); }
    void theme_shown_workspace() override
    {
        if (!_window.calm_statistics_page.isNull() &&
            _window.tabWidget_Concordance->currentWidget() == _window.calm_statistics_page.data()) {
            _window.refresh_statistics_commands();
        }
        _window._apply_current_calm_workspace_theme_qss();
    }
    void record_workspace_navigation() override
    {
        _window.refresh_current_workspace_performance();
        _window._last_diagnostic_action = QStringLiteral("navigate");
        _window.refresh_crash_diagnostics_marker();
    }

private:
    Main &_window;
};

std::unique_ptr<ShellArea> Main::make_shell_area()
{
    return std::make_unique<ShellArea>(*this, *this, std::make_unique<ShellHostAdapter>(*this));
}

// ---- Hand-overs to the shell area --------------------------------------------------------------

void Main::normalize_toolbar_items() { _shell_area->normalize_toolbar_items(); }

void Main::configure_toolbar_popup_labels() { _shell_area->configure_toolbar_popup_labels(); }

void Main::set_toolbar_popup_visual_state(QToolButton *button, const QString &state)
{
    _shell_area->set_toolbar_popup_visual_state(button, state);
}

void Main::show_appearance_menu(bool /*checked*/) { _shell_area->show_appearance_menu(); }

void Main::show_check_formatting_menu(bool /*checked*/) { _shell_area->show_check_formatting_menu(); }

void Main::open_calm_workspace(int index) { _shell_area->open_calm_workspace(index); }

QString Main::current_workspace_key() const { return _shell_area->current_workspace_key(); }

int Main::workspace_tab_for_key(const std::optional<QString> &key, int fallback) const
{
    return _shell_area->workspace_tab_for_key(key, fallback);
}

void Main::sync_calm_workspace(int index) { _shell_area->sync_calm_workspace(index); }

void Main::fit_window_minimum_to_workspaces() { _shell_area->fit_window_minimum_to_workspaces(); }

// ---- What the window keeps of the shown workspace -------------------------------------------------
// The timing text is the performance record's and the sheets are the themes'.

void Main::refresh_current_workspace_performance()
{
    CalmProjectHeader *header = calm_project_header.data();
    if (header == nullptr) {
        return;
    }
    const auto entry = _performance_display_by_workspace.constFind(current_workspace_key());
    const std::optional<QPair<QString, QString>> display = entry != _performance_display_by_workspace.constEnd()
                                                               ? std::optional<QPair<QString, QString>>(*entry)
                                                               : _global_performance_display;
    if (!display) {
        header->set_performance(QString(), QString());
        return;
    }
    header->set_performance(display->first, display->second);
}

void Main::_apply_current_calm_workspace_theme_qss(bool force, bool pages_themed_after)
{
    const QString workspace_sheet = _calm_workspace_theme_qss.value_or(QString());
    if (workspace_sheet.isEmpty() || calm_content_stack.isNull()) {
        return;
    }
    const QString surface = _calm_workspace_surface.value_or(QStringLiteral("transparent"));
    QWidget *page =
        calm_content_stack->currentIndex() == 0 ? calm_concordance_page.data() : tabWidget_Concordance->currentWidget();
    for (QWidget *root : {static_cast<QWidget *>(calm_corpus_card.data()), page}) {
        if (root == nullptr) {
            continue;
        }
        // Composing a sheet its page theme replaces moments later would re-polish the
        // whole page once for nothing.
        if (pages_themed_after && (root == calm_concordance_page.data() || root == calm_sequences_page.data() ||
                                   root == calm_statistics_page.data())) {
            root->update();
            continue;
        }
        QString sheet;
        if (!root->objectName().isEmpty()) {
            sheet = QStringLiteral("QWidget#") + root->objectName() + QStringLiteral(" { background:") + surface +
                    QStringLiteral("; border:none; }\n");
        }
        sheet += workspace_sheet;
        if (root == calm_statistics_page.data()) {
            sheet += _statistics_theme_qss.value_or(QString());
        } else if (root == calm_sequences_page.data()) {
            sheet += _sequences_theme_qss.value_or(QString());
        } else if (root == calm_concordance_page.data()) {
            sheet += _concordance_theme_qss.value_or(QString());
        }
        if (force || root->styleSheet() != sheet) {
            root->setStyleSheet(sheet);
        }
        root->update();
    }
    if (!calm_workspace_body.isNull()) {
        calm_workspace_body->update();
    }
}

// ---- Window frame ---------------------------------------------------------------------------

void Main::install_window_frame()
{
    veldran::shell::install_veldran_titlebar(this, QCoreApplication::instance());
    // setMenuWidget has scheduled the form's menu bar, and with it its menus, for deletion.
    menubar = nullptr;
    menuFile = nullptr;
    menuWindow = nullptr;
    menuAbout = nullptr;
}

// ---- Keyboard navigation ----------------------------------------------------------------------

void Main::configure_keyboard_navigation()
{
    _keyboard_focus_filter = new VeldranKeyboardFocusFilter(this);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(_keyboard_focus_filter);
    }
    // Several of these were built without focus; each is one Tab stop.
    for (const QPointer<QWidget> &control :
         {calm_active_selection_reset, calm_query_clear_button, calm_context_reset_button,
          calm_generate_word_list_button, calm_generate_sequences_button, file_view_find_previous, file_view_find_next,
          file_view_go_to_line, file_view_zoom_out, file_view_zoom_reset, file_view_zoom_in}) {
        if (!control.isNull()) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
    }
    for (const QPointer<QAbstractButton> &button : _sidebar_sort_buttons) {
        if (!button.isNull()) {
            button->setFocusPolicy(Qt::StrongFocus);
        }
    }
    // The window's own event filter moves between the buttons of these groups.
    for (const QPointer<QAbstractButton> &button : calm_sidebar_buttons) {
        if (!button.isNull()) {
            button->installEventFilter(this);
        }
    }
    _sync_sidebar_keyboard_focus();
    for (const QPointer<QWidget> &control :
         {QPointer<QWidget>(calm_context_words_button.data()), QPointer<QWidget>(calm_context_characters_button.data()),
          calm_context_value_spin, calm_context_reset_button, calm_context_apply_button}) {
        if (!control.isNull()) {
            control->installEventFilter(this);
        }
    }
    _sync_context_unit_keyboard_focus();
    // Tab leaves item views and text editors instead of moving inside them.
    veldran::shell::_let_tab_leave_views_and_editors(this);
}

veldran::shell::WidgetList Main::keyboard_focus_widgets()
{
    veldran::shell::KeyboardFocusRegions regions;
    regions.window = this;
    regions.popovers = {calm_context_popover, scope_popover, file_view_speakers_popover};
    regions.rail = calm_navigation_rail;
    regions.sidebar = !calm_corpus_card.isNull() ? calm_corpus_card.data() : this;
    QWidget *page = tabWidget_Concordance != nullptr ? tabWidget_Concordance->currentWidget() : nullptr;
    if (page != nullptr && page == tab_5 && !calm_concordance_page.isNull()) {
        page = calm_concordance_page.data();
    }
    regions.workspace = page;
    return veldran::shell::keyboard_focus_route(regions);
}

bool Main::focusNextPrevChild(bool next)
{
    return veldran::shell::_move_keyboard_focus(this, keyboard_focus_widgets(), next);
}

void Main::_sync_sidebar_keyboard_focus()
{
    if (calm_sidebar_stack.isNull() || calm_sidebar_buttons.isEmpty()) {
        return;
    }
    veldran::shell::_set_roving_button_focus(as_widget_list(calm_sidebar_buttons), calm_sidebar_stack->currentIndex());
}

void Main::_sync_context_unit_keyboard_focus()
{
    const int active = calm_context_words_button.isNull() || !calm_context_words_button->isChecked() ? 1 : 0;
    veldran::shell::_set_roving_button_focus(
        as_widget_list({calm_context_words_button, calm_context_characters_button}), active);
}

// ---- Close ------------------------------------------------------------------------------------

void Main::remove_shell_event_filters()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    if (!_keyboard_focus_filter.isNull()) {
        application->removeEventFilter(_keyboard_focus_filter);
    }
    if (!_veldran_tooltip_filter.isNull()) {
        application->removeEventFilter(_veldran_tooltip_filter);
    }
    if (FramelessResizeController *controller = veldran_resize_controller()) {
        application->removeEventFilter(controller);
    }
}

void Main::_set_roving_button_focus(const veldran::shell::WidgetList &buttons, int active_index)
{
    veldran::shell::_set_roving_button_focus(buttons, active_index);
}
