// What the results on screen came from: the completed scope, the "Results from" button and
// its popover of searched items, and finding one of those items in the sidebar.
//
// The completed scope is set when a search starts and stays until the results are cleared;
// changing the sidebar selection afterwards never touches it.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "window/concordance/concordance_area.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "widgets/plain_text_tooltip.h"
#include "window/concordance/scope_popover_geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopWidget>
#include <QFontMetrics>
#include <QListWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The speaker scope's placeholder for lines without a speaker shows as its label.
QString scope_detail_display_text(const QString &detail)
{
    return detail == veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE
               ? veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL
               : detail;
}

}  // namespace

// Builds plain text with one entry per line: a heading, at most five names, then a closing line.
// Seven files with click_for_more on give the heading, five names, an empty line and "+2 more"
// with the hint to click Scope.
QString Main::scope_preview_tooltip(const QString &heading, const std::optional<QStringList> &details,
                                    const QString &detail_kind, bool click_for_more)
{
    const QStringList items = details.value_or(QStringList());
    // Every kind other than "files" reads as speakers here, an empty kind included.
    const QString noun =
        detail_kind == QLatin1String("files") ? QStringLiteral("text files") : QStringLiteral("speakers");
    QStringList lines{heading + QLatin1Char(' ') + noun + QLatin1Char(':')};
    lines += items.mid(0, 5);
    // Zero or negative for lists of up to five names, so only a sixth name brings in the "more"
    // line; mid() above already copes with a shorter list.
    const int remaining = static_cast<int>(items.size()) - 5;
    if (remaining > 0) {
        QString more = QStringLiteral("+") + QString::number(remaining) + QStringLiteral(" more");
        if (click_for_more) {
            more += QStringLiteral(" \u2014 click Scope to view all");
        }
        // The empty string becomes a blank line that sets the closing line apart from the names.
        lines << QString() << more;
    } else if (click_for_more && !items.isEmpty()) {
        lines << QString() << QStringLiteral("Click Scope to view the list.");
    } else if (items.isEmpty()) {
        // Reached with click_for_more on as well, because the branch above asks for a non-empty
        // list: an empty scope never invites a click.
        lines << QStringLiteral("None");
    }
    return lines.join(QLatin1Char('\n'));
}

// Records what a search covered and brings the list, summary, tooltips and both scope buttons into
// line with it. The stored details keep the raw values; only the list rows and the tooltip carry
// display labels.
void Main::set_completed_search_scope(const QString &summary, const QStringList &details, const QString &detail_kind,
                                      const QString &mode, const QVariant &merge_tab)
{
    // Only this function fills the list, and the scope it was filled from is kept until the
    // list is cleared: the same details mean the same rows, known without reading them.
    const bool same_details =
        concordance_shared().last_completed_scope && concordance_shared().last_completed_scope->details == details;
    // Must follow the comparison above: once the stored scope is overwritten, every call would
    // look like a repeat of the last one.
    concordance_shared().last_completed_scope = CompletedSearchScope{summary, details, detail_kind, mode, merge_tab};
    QStringList shown;
    for (const QString &detail : details) {
        shown << scope_detail_display_text(detail);
    }
    if (auto *list = qobject_cast<QListWidget *>(controls().scope_details_list.data())) {
        // Search after search over the same texts the list would be rebuilt item by item,
        // a text at a time: when it already holds the same rows it is only reset as a
        // fresh one would be.
        bool same = list->count() == shown.size();
        // With unchanged details the loop ends before its first test, leaving the row count as the
        // only check. Otherwise it stops at the first differing row, and the count test before it
        // guarantees that item(row) exists.
        for (int row = 0; same && !same_details && row < shown.size(); ++row) {
            same = list->item(row)->text() == shown[row];
        }
        if (same) {
            list->clearSelection();
            list->setCurrentItem(nullptr);
            list->scrollToTop();
        } else {
            list->clear();
            list->addItems(shown);
        }
    }
    // An open popover was sized for the previous rows, so it is closed here and the arrow is set
    // back to its closed direction at the end.
    if (controls().scope_popover) {
        controls().scope_popover->hide();
    }
    const QString tooltip = veldran::widgets::plain_text_tooltip(
        scope_preview_tooltip(QStringLiteral("Searched"), shown, detail_kind, true));
    concordance_part()._concordance_area->show_scope_summary(summary);
    concordance_shared().concordance_page().btn_scope_details->setToolTip(tooltip);
    // Both buttons go dead for an empty scope, in step with toggle_scope_details(), which opens
    // nothing when the list has no rows.
    concordance_shared().concordance_page().btn_scope_details->setEnabled(!details.isEmpty());
    concordance_part().btn_scope_arrow->setToolTip(tooltip);
    concordance_part().btn_scope_arrow->setEnabled(!details.isEmpty());
    concordance_part().btn_scope_arrow->setArrowType(Qt::RightArrow);
}

// Opens the popover next to the scope button, or closes it if it is already showing. The arrow
// follows by hand: down while open, right while closed, so each path that hides the popover here
// has to turn it back.
void Main::ConcordancePart::toggle_scope_details()
{
    // The cast yields null both for a missing widget and for one of another type, so the single
    // null test below covers the two cases.
    auto *list = qobject_cast<QListWidget *>(_window.controls().scope_details_list.data());
    if (!_window.concordance_shared().last_completed_scope || _window.controls().scope_popover.isNull() ||
        list == nullptr) {
        return;
    }
    if (_window.controls().scope_popover->isVisible()) {
        _window.controls().scope_popover->hide();
        _window.concordance_part().btn_scope_arrow->setArrowType(Qt::RightArrow);
        return;
    }
    const int rows = list->count();
    if (rows == 0) {
        return;
    }
    // Measured in the list's own font, as that is what the rows are drawn with. Rows 80, 140 and
    // 95 pixels wide give a widest of 140, which goes into the popover's size together with the
    // row count and line height.
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(list->item(row)->text()));
    }
    const veldran::window::ScopePopoverSize size = veldran::window::scope_popover_size(metrics.height(), rows, widest);
    list->setFixedHeight(size.list_height);
    _window.controls().scope_popover->resize(size.popover);

    // Taken in global coordinates, the same system as the screen geometry it is placed against.
    const QRect button(_window.concordance_shared().concordance_page().btn_scope_details->mapToGlobal(QPoint(0, 0)),
                       _window.concordance_shared().concordance_page().btn_scope_details->size());
    // screenAt() finds nothing when the button's top left corner lies off every screen, for
    // instance with the window dragged partly past an edge; the button's own screen is used then.
    QScreen *screen = QGuiApplication::screenAt(button.topLeft());
    if (screen == nullptr) {
        screen = _window.concordance_shared().concordance_page().btn_scope_details->screen();
    }
    // With no screen at all, a rectangle of the popover's size starting at the button's lower left
    // stands in, so the position can still be computed.
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(button.bottomLeft(), size.popover);
    _window.controls().scope_popover->move(veldran::window::scope_popover_position(size.popover, button, available));
    _window.controls().scope_popover->show();
    _window.controls().scope_popover->raise();
    _window.concordance_part().btn_scope_arrow->setArrowType(Qt::DownArrow);
}

// Shows the sidebar list that matches the completed scope's kind and scrolls it to the clicked
// name. It only scrolls: the sidebar selection is left as it was.
void Main::ConcordancePart::locate_scope_detail(const QListWidgetItem *detail_item)
{
    if (!_window.concordance_shared().last_completed_scope || detail_item == nullptr) {
        return;
    }
    const QString kind = _window.concordance_shared().last_completed_scope->detail_kind;
    QListWidget *target = nullptr;
    int panel = 0;
    if (kind == QLatin1String("files")) {
        target = _window.listview_files_conc;
    } else if (kind == QLatin1String("speakers")) {
        target = _window.listview_speaker_code;
        panel = 1;
    } else {
        // An unknown kind leaves before the tab or the sidebar panel has been touched.
        return;
    }
    _window.tabWidget->setCurrentIndex(panel);
    _window.set_calm_sidebar_panel(panel);
    // The search goes by visible text, and popover rows hold display labels, so a line for "no
    // speaker" is looked up by its label and not by its scope placeholder. With duplicate texts
    // the first row wins.
    const QString text = detail_item->text();
    QListWidgetItem *found = nullptr;
    for (int row = 0; row < target->count(); ++row) {
        if (target->item(row)->text() == text) {
            found = target->item(row);
            break;
        }
    }
    if (found == nullptr) {
        // The item may have left the sidebar since the search. The panel has been switched by now,
        // and the popover stays open so another row can be tried.
        return;
    }
    // A filtered-out row cannot be scrolled into view, so the panel's filter is cleared first. The
    // size test guards the index, and the entry itself may be null.
    if (found->isHidden() && panel < _window.controls()._calm_sidebar_filters.size() &&
        _window.controls()._calm_sidebar_filters.at(panel)) {
        _window.controls()._calm_sidebar_filters.at(panel)->clear();
    }
    target->scrollToItem(found, QAbstractItemView::PositionAtTop);
    if (_window.controls().scope_popover) {
        _window.controls().scope_popover->hide();
    }
    btn_scope_arrow->setArrowType(Qt::RightArrow);
}

// Replaces the list's selection with the rows matching the given texts; no value and an empty list
// both just clear it.
void Main::select_list_items_by_text(QListWidget *list_widget, const std::optional<QStringList> &selected_texts)
{
    const QSet<QString> wanted =
        selected_texts ? QSet<QString>(selected_texts->begin(), selected_texts->end()) : QSet<QString>();
    // The widget and its selection model emit separate signals, so both are blocked. Handlers
    // connected to them do not run for this change.
    const QSignalBlocker list_blocker(list_widget);
    const QSignalBlocker selection_blocker(list_widget->selectionModel());
    list_widget->clearSelection();
    const bool no_speaker_wanted = wanted.contains(veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE);
    std::vector<QListWidgetItem *> matched;
    for (int row = 0; row < list_widget->count(); ++row) {
        QListWidgetItem *item = list_widget->item(row);
        const QVariant scope_value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
        const bool has_value = scope_value.isValid() && !scope_value.isNull();
        // A stored scope value takes precedence over the visible text. A row showing "A" with the
        // value "B" is matched by "B"; "A" alone does not match it, while a row without a value is
        // matched by its text.
        if ((has_value && wanted.contains(scope_value.toString())) ||
            (wanted.contains(item->text()) && (!has_value || no_speaker_wanted))) {
            matched.push_back(item);
        }
    }
    if (matched.empty()) {
        return;
    }
    // The current item is set before the rows are selected, because setting it can itself replace
    // the selection and would drop rows selected earlier.
    list_widget->setCurrentItem(matched.front());
    for (QListWidgetItem *item : matched) {
        item->setSelected(true);
    }
}
