// The window's one event filter over its own widgets. Most events of the watched widgets
// are paints and mouse moves that no step wants, so every step tests the watched object by
// identity (or the event's type) before doing any work, and the order of the steps decides
// which of two interested steps sees an event first.

#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/event_filter_steps.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_part.h"

#include "widgets/calm_chevron_tool_button.h"
#include "widgets/veldran_modal_scrim.h"
#include "window/clipboard/clipboard_area.h"
#include "window/concordance/concordance_area.h"
#include "window/corpus/corpus_area.h"
#include "window/sequences/sequences_area.h"
#include "window/shell/shell_area.h"
#include "window/statistics/statistics_area.h"
#include "window/word_list/word_list_area.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBitmap>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives null for a null widget and for one that is not a scroll area. A delivered event has a real
// watched object, so comparing the two needs no further null check.
QWidget *viewport_of(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
    return area != nullptr ? area->viewport() : nullptr;
}

bool is_key_press(const QEvent *event) { return event->type() == QEvent::KeyPress; }

// The cast is unchecked: call this only once the event is known to be a key event.
int key_of(const QEvent *event) { return static_cast<const QKeyEvent *>(event)->key(); }

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool is_return(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Made to be returned straight from a step: the true keeps the event from the watched widget, and
// accepting it keeps it from being passed up to the parent.
bool consume(QEvent *event)
{
    event->accept();
    return true;
}

// A control that has not been built yet is null and so matches nothing. Being a template, it takes
// whatever pointer type the member has.
template <typename Pointer>
bool same(const QObject *watched, const Pointer &widget)
{
    return widget != nullptr && watched == widget;
}

}  // namespace

// A step that returns true ends the pass: neither the later steps nor the watched widget see the
// event. Steps whose result is not used only observe, and the event goes on. What no step takes
// goes to the base class.
bool Main::eventFilter(QObject *watched, QEvent *event)
{
    // The children's own destruction still sends events through here, when the form's
    // widgets are no longer what their members say (a list asked for its viewport is by
    // then a plain widget): nothing of the window's is done for them.
    if (_window_destroying) {
        return QMainWindow::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();

    // Keyboard in the context popover and the roving button groups.
    if (type == QEvent::KeyPress) {
        // These calls must stay under the KeyPress test, because filter_popover_escape reads the
        // key without testing the type itself. The first step to take the key stops the chain, so
        // an Escape that closes the popover never reaches the button groups.
        if (event_filter_steps().filter_popover_escape(watched, event) ||
            shell_part()._shell_area->filter_sidebar_button_keys(watched, event) ||
            shell_part()._shell_area->filter_context_unit_keys(watched, event)) {
            return true;
        }
    }

    // The press is only noted, then travels on to the table. The type is tested before the cast,
    // and the position is in the viewport's coordinates because the viewport is the watched
    // object.
    if (type == QEvent::MouseButtonPress && watched == viewport_of(table_results_concordance) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        clipboard_part()._clipboard_area->note_concordance_context_press(static_cast<QMouseEvent *>(event)->pos());
    }

    // A resize event is sent once the widget already has its new geometry, so the steps here can
    // measure it, though the widget's own resize handler has not run yet.
    if (type == QEvent::Resize) {
        if (controls().sequence_table != nullptr && watched == viewport_of(controls().sequence_table)) {
            // Put off until control is back in the event loop, when the viewport has handled this
            // resize itself. With the window as context, the call is dropped if the window goes
            // first.
            QTimer::singleShot(0, this, [this] { sequences_part()._sequences_area->position_empty_label(); });
        }
        // Both are watched because the viewport can change width while the table keeps its own, as
        // when a vertical scroll bar appears.
        if (watched == table_results_concordance || watched == viewport_of(table_results_concordance)) {
            concordance_part()._concordance_area->schedule_concordance_column_fit();
        }
        if (same(watched, sequences_part().calm_sequences_rules)) {
            sequences_part()._sequences_area->position_progress();
        }
        if (same(watched, statistics_part().calm_statistics_card)) {
            statistics_part()._statistics_area->position_progress();
        }
        if (same(watched, controls().calm_active_selection_card)) {
            concordance_shared().update_active_selection_block();
        }
        if (same(watched, controls().calm_navigation_rail)) {
            shell_shared().fit_window_minimum_to_workspaces();
        }
    }

    if (corpus_part()._corpus_area->filter_navigator_card_event(watched, event) ||
        corpus_part()._corpus_area->filter_import_editor_drop_event(watched, event)) {
        return true;
    }

    if (word_list_part()._word_list_area->filter_minimum_frequency_return(watched, event)) {
        return true;
    }

    // A second resize block, placed after the corpus and minimum-frequency steps: a resize that
    // one of those takes does not get here, while the block further up sees it regardless.
    if (type == QEvent::Resize) {
        if (watched == lineEdit) {
            concordance_part().position_calm_query_clear_button();
        }
        if (same(watched, concordance_shared().concordance_page().calm_results_actions)) {
            concordance_part()._concordance_area->position_progress();
        }
    }

    // Returns nothing, so the focus event still reaches the line edit, which needs it for its
    // cursor.
    event_filter_steps().filter_query_focus(watched, event);
    // filter_header_event is given the event without the watched object, so the identity test has
    // to be made here.
    if (same(watched, concordance_part()._concordance_area->header_viewport()) &&
        concordance_part()._concordance_area->filter_header_event(event)) {
        return true;
    }

    if (word_list_part()._word_list_area->filter_scope_label(watched, event)) {
        return true;
    }
    // The filter runs before the widget handles the event, so the appearance is applied before the
    // tip is shown. The event is not taken, or there would be no tip.
    if (type == QEvent::ToolTip) {
        apply_tooltip_appearance();
    }
    // Picked by type, not by identity: each watched tool button passes through here, and its event
    // goes on afterwards.
    if (auto *button = qobject_cast<QToolButton *>(watched)) {
        shell_part()._shell_area->filter_toolbar_event(button, event);
    }
    event_filter_steps().filter_central_resize(watched, event);

    if (event_filter_steps().filter_concordance_table_keys(watched, event)) {
        return true;
    }
    if (type == QEvent::Resize) {
        if (table_results_to_export != nullptr && watched == table_results_to_export->viewport()) {
            clipboard_part()._clipboard_area->position_empty_label();
            clipboard_part()._clipboard_area->update_gutter_width();
            // Before the view lays its header out for the new width.
            clipboard_part()._clipboard_area->cap_fitted_columns();
        }
        if (tableWidget_word_list != nullptr && watched == tableWidget_word_list->viewport()) {
            word_list_part()._word_list_area->position_empty_label();
        }
    }
    // The three steps watch different widgets, so their order among themselves does not matter.
    // Each tests the event's type for itself.
    if (event_filter_steps().filter_clipboard_delete(watched, event) ||
        event_filter_steps().filter_find_field_return(watched, event) ||
        event_filter_steps().filter_word_list_sidebar(watched, event)) {
        return true;
    }
    event_filter_steps().filter_popover_states(watched, event);
    if (corpus_part()._corpus_area->filter_text_file_delete(watched, event) ||
        corpus_part()._corpus_area->filter_project_corpus_drop_event(watched, event)) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Keyboard in popovers and button groups -----------------------------------------------------------

bool Main::EventFilterSteps::filter_popover_escape(QObject *watched, QEvent *event)
{
    // The caller must already have tested for a key press. With the popover missing or hidden,
    // Escape is left to the later steps.
    if (_window.controls().calm_context_popover == nullptr || !_window.controls().calm_context_popover->isVisible() ||
        key_of(event) != Qt::Key_Escape) {
        return false;
    }
    // An Escape pressed in a widget outside the popover keeps its usual meaning there, even while
    // the popover is open.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr ||
        !veldran::shell::_keyboard_widget_is_inside(widget, _window.controls().calm_context_popover)) {
        return false;
    }
    // Hidden before the focus is set: hiding a widget that holds the focus makes Qt move it on,
    // and the call below then has the last word.
    _window.controls().calm_context_popover->hide();
    if (_window.concordance_part().calm_context_width_button != nullptr) {
        _window.concordance_part().calm_context_width_button->setFocus(Qt::OtherFocusReason);
    }
    return consume(event);
}

// The focus event arrives at the line edit, but the border belongs to the frame around it, so the
// state is copied to the frame as a property.
void Main::EventFilterSteps::filter_query_focus(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QFrame *query_control = _window.concordance_shared().concordance_page().calm_query_control;
    if (watched != _window.lineEdit || (type != QEvent::FocusIn && type != QEvent::FocusOut) ||
        query_control == nullptr) {
        return;
    }
    // The style sheet draws the border from the property; a re-polish applies it.
    query_control->setProperty("focused", type == QEvent::FocusIn);
    // Qt matches property selectors when it polishes a widget, so the new value alone would change
    // nothing on screen. The old styling is removed first, then the rules are matched again and a
    // repaint is asked for.
    query_control->style()->unpolish(query_control);
    query_control->style()->polish(query_control);
    query_control->update();
}

// Keeps what floats over the window in place when the central widget or the workspace shell
// changes size. It only observes, so the resized widget still gets its event.
void Main::EventFilterSteps::filter_central_resize(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Resize ||
        (watched != _window.centralwidget && !same(watched, _window.controls().calm_workspace_shell))) {
        return;
    }
    _window.services_part().position_transient_notification();
    if (_window.controls().veldran_modal_scrim != nullptr && _window.controls().veldran_modal_scrim->isVisible()) {
        // Takes the rectangle of the whole window, not of the watched widget, so the scrim covers
        // what lies outside the central widget too. A hidden scrim is left as it is.
        _window.controls().veldran_modal_scrim->setGeometry(_window.rect());
    }
}

// ---- Keys of the result tables and lists ---------------------------------------------------------

bool Main::EventFilterSteps::filter_concordance_table_keys(QObject *watched, QEvent *event)
{
    // Key presses may be seen on the table or on its viewport, so both are tested. The null test
    // has to stay ahead of the call to viewport().
    if (!is_key_press(event) || _window.table_results_concordance == nullptr ||
        (watched != _window.table_results_concordance && watched != _window.table_results_concordance->viewport()) ||
        _window.tabWidget_Concordance->currentWidget() != _window.tab_5) {
        return false;
    }
    auto *key_event = static_cast<QKeyEvent *>(event);
    const int key = key_event->key();
    bool handled = false;
    if (is_return(key)) {
        handled = _window.clipboard_part()._clipboard_area->open_current_concordance_result();
    } else if (key == Qt::Key_Space) {
        // The count decides who gets the key: if two checks were toggled the key is taken, if none
        // were, Space goes on to the table.
        handled = _window.clipboard_part()._clipboard_area->toggle_selected_concordance_checks() != 0;
    } else if (key == Qt::Key_Escape) {
        // Counts as handled even when nothing was selected, so Escape goes no further from this
        // table.
        _window.table_results_concordance->clearSelection();
        handled = true;
    } else if (key_event->matches(QKeySequence::SelectAll)) {
        // matches() follows the platform's own shortcut, such as Command+A on macOS and Ctrl+A on
        // Windows.
        handled = _window.concordance_shared().select_all_concordance_results();
    } else if (key_event->matches(QKeySequence::Copy)) {
        // Refused or not, the copy is the table's: its own would put the current cell on
        // the system clipboard under the refusal.
        _window.clipboard_part()._clipboard_area->copy_concordance_rows(
            _window.clipboard_part()._clipboard_area->concordance_selected_rows());
        handled = true;
    }
    // A key nothing handled keeps the table's own behaviour.
    return handled && consume(event);
}

bool Main::EventFilterSteps::filter_clipboard_delete(QObject *watched, QEvent *event)
{
    if (!is_key_press(event) || _window.table_results_to_export == nullptr ||
        (watched != _window.table_results_to_export && watched != _window.table_results_to_export->viewport())) {
        return false;
    }
    const int key = key_of(event);
    // Backspace counts as well as Delete: the main delete key of a Mac keyboard reports itself as
    // Backspace.
    if ((key != Qt::Key_Delete && key != Qt::Key_Backspace) ||
        _window.tabWidget_Concordance->currentWidget() != _window.tab_2) {
        return false;
    }
    // The key is taken whatever the selection was, so the table never acts on it as well.
    _window.clipboard_part()._clipboard_area->delete_selected_rows();
    return consume(event);
}

bool Main::EventFilterSteps::filter_find_field_return(QObject *watched, QEvent *event)
{
    if (!is_key_press(event) || !same(watched, _window.transcript_part().file_view_find_field) ||
        !is_return(key_of(event))) {
        return false;
    }
    // Shift reverses the search: Return moves by 1, Shift+Return by -1. The key is then consumed,
    // so the line edit does not emit returnPressed for it as well.
    const bool backwards = static_cast<QKeyEvent *>(event)->modifiers().testFlag(Qt::ShiftModifier);
    _window.transcript_part().move_file_view_search(backwards ? -1 : 1);
    return consume(event);
}

// Tracks a navigation key from press to release through _word_list_keyboard_navigating, so that
// moving through the list with a held key does not start the browse timer at each word. Only
// typeahead keys and Return are taken; the rest go on to the list.
bool Main::EventFilterSteps::filter_word_list_sidebar(QObject *watched, QEvent *event)
{
    // The type first: a list being destroyed still sends its events through here, when it
    // is no longer a list to ask for its viewport.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::FocusOut) {
        return false;
    }
    QListWidget *list = _window.listview_lateral_wordlist;
    if (list == nullptr || (watched != list && watched != list->viewport())) {
        return false;
    }
    // Press and release must be judged by this same set of keys. A key known only to the press
    // would leave the navigating flag set after its release.
    const auto navigation_key = [](int key) {
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
               key == Qt::Key_Home || key == Qt::Key_End;
    };
    const auto cancel_typeahead = [this] { _window.word_list_part().cancel_word_list_typeahead(); };
    // The click ends a typeahead but is not taken, so the list still selects the word under it.
    if (type == QEvent::MouseButtonPress) {
        cancel_typeahead();
    }
    if (type == QEvent::KeyPress) {
        auto *key_event = static_cast<QKeyEvent *>(event);
        // Typeahead has first claim: a key it takes reaches neither the navigation step nor the
        // Return step below.
        if (_window.word_list_part().handle_word_list_typeahead_key(key_event)) {
            return consume(event);
        }
        if (navigation_key(key_event->key())) {
            // The list moves its current word; the search waits for the real release.
            cancel_typeahead();
            _window.word_list_shared()._word_list_keyboard_navigating = true;
            if (_window.controls().word_list_browse_timer != nullptr) {
                _window.controls().word_list_browse_timer->stop();
            }
        }
    }
    if (type == QEvent::KeyRelease) {
        auto *key_event = static_cast<QKeyEvent *>(event);
        // A held key can send release events marked as auto-repeat between its presses, and these
        // are ignored. Holding Down through twenty words therefore stops the timer at each press
        // and starts it once, when the key is let go.
        if (navigation_key(key_event->key()) && !key_event->isAutoRepeat()) {
            _window.word_list_shared()._word_list_keyboard_navigating = false;
            // In another tab only the flag is cleared; the timer is not started.
            if (_window.controls().word_list_browse_timer != nullptr &&
                _window.tabWidget_Concordance->currentWidget() == _window.tab_5) {
                _window.controls().word_list_browse_timer->start();
            }
        }
    }
    // Once the focus has gone, the release of a held key may be delivered to another widget, so
    // the flag is cleared here rather than left set.
    if (type == QEvent::FocusOut) {
        cancel_typeahead();
        _window.word_list_shared()._word_list_keyboard_navigating = false;
    }
    // Reached only by a Return that the typeahead did not take. The typeahead is ended before the
    // search starts.
    if (type == QEvent::KeyPress && is_return(key_of(event))) {
        cancel_typeahead();
        _window.concordance_part().activate_word_list_search();
        return consume(event);
    }
    // Navigation keys end here too: the list has to receive them to move its current word.
    return false;
}

// ---- Popovers ---------------------------------------------------------------------------------------

void Main::EventFilterSteps::filter_popover_states(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (same(watched, _window.controls().scope_popover)) {
        // A popover that is 2 pixels or less in either direction gets no mask yet; the resize that
        // gives it a larger size sets one.
        if ((type == QEvent::Show || type == QEvent::Resize) && _window.controls().scope_popover->width() > 2 &&
            _window.controls().scope_popover->height() > 2) {
            QPainterPath path;
            // Cuts the popover to a rounded shape with a corner radius of 10. A region is made of
            // whole pixels, so the half-pixel edges are rounded: 200 by 100 gives a path ending at
            // 199.5, 99.5.
            path.addRoundedRect(QRectF(_window.controls().scope_popover->rect()).adjusted(0, 0, -0.5, -0.5), 10, 10);
            _window.controls().scope_popover->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        if (type == QEvent::Hide) {
            // Read when the timer fires: the arrow may have been rebuilt meanwhile.
            QTimer::singleShot(0, &_window, [this] {
                if (_window.concordance_part().btn_scope_arrow != nullptr) {
                    _window.concordance_part().btn_scope_arrow->setArrowType(Qt::RightArrow);
                }
            });
        }
        return;
    }
    if (same(watched, _window.controls().file_view_speakers_popover) && type == QEvent::Hide) {
        // Waits until the hide has been delivered and, as above, looks the arrow up only then. The
        // window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, &_window, [this] {
            if (_window.transcript_part().btn_file_view_speakers_arrow != nullptr) {
                _window.transcript_part().btn_file_view_speakers_arrow->setArrowType(Qt::RightArrow);
            }
        });
    }
}
