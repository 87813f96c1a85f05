// The window's shell: the frameless window's frame, and the keyboard contract (focus ring, roving button groups, the
// Tab route).

#include "window/core/main_window.h"

#include "shell/frameless_resize_controller.h"
#include "shell/keyboard_focus_regions.h"
#include "shell/veldran_keyboard_focus_filter.h"
#include "shell/veldran_window_chrome.h"
#include "widgets/veldran_tooltip_filter.h"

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
    if (VeldranTooltipFilter *filter = veldran_tooltip_filter()) {
        application->removeEventFilter(filter);
    }
    if (FramelessResizeController *controller = veldran_resize_controller()) {
        application->removeEventFilter(controller);
    }
}

void Main::_set_roving_button_focus(const veldran::shell::WidgetList &buttons, int active_index)
{
    veldran::shell::_set_roving_button_focus(buttons, active_index);
}
