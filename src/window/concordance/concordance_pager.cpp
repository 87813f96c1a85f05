// The results' pages: turning them, checking or clearing a page or every page, the
// progress line the actions bar carries and the scope button above them.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"
#include "window/core/window_context.h"

#include "models/concordance_table_model.h"
#include "widgets/size_watch.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// The query row's controls are 36 px high; a second line keeps 8 px from the first.
constexpr int QUERY_LINE_HEIGHT = 36;
constexpr int QUERY_LINE_GAP = 8;

}  // namespace

bool ConcordanceArea::change_page(int direction)
{
    QTableView *table = _host.concordance_results_table();
    auto *model = qobject_cast<ConcordanceTableModel *>(table->model());
    if (model == nullptr) {
        return false;
    }
    const bool changed = model->set_page(model->page_index() + direction);
    if (changed) {
        table->clearSelection();
        table->scrollToTop();
        _host.sync_concordance_pager();
    }
    return changed;
}

void ConcordanceArea::connect_pager_model(QAbstractItemModel *model)
{
    auto *concordance = qobject_cast<ConcordanceTableModel *>(model);
    if (concordance == nullptr || concordance->property("calmPagerConnected").toBool()) {
        return;
    }
    QObject::connect(concordance, &ConcordanceTableModel::pageStateChanged, _context.context_window(),
                     [this] { _host.sync_results_actions(); });
    concordance->setProperty("calmPagerConnected", true);
}

void ConcordanceArea::position_progress()
{
    if (_page.calm_concordance_progress.isNull() || _page.calm_results_actions.isNull()) {
        return;
    }
    const int height = _page.calm_concordance_progress->height();
    _page.calm_concordance_progress->setGeometry(0, std::max(0, _page.calm_results_actions->height() - height),
                                                 _page.calm_results_actions->width(), height);
    _page.calm_concordance_progress->raise();
}

bool ConcordanceArea::set_page_checked(bool checked)
{
    QAbstractItemModel *model = _host.concordance_results_table()->model();
    if (model == nullptr || model->rowCount() == 0) {
        return false;
    }
    bool changed = false;
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        changed = concordance->set_page_checked(checked);
    } else {
        const int check_column = _host.result_check_column(model);
        auto *standard = qobject_cast<QStandardItemModel *>(model);
        if (check_column < 0 || standard == nullptr) {
            return false;
        }
        const Qt::CheckState target = checked ? Qt::Checked : Qt::Unchecked;
        for (int row = 0; row < standard->rowCount(); ++row) {
            QStandardItem *item = standard->item(row, check_column);
            if (item != nullptr && item->checkState() != target) {
                item->setCheckable(true);
                item->setCheckState(target);
                changed = true;
            }
        }
    }
    _host.sync_results_actions();
    return changed;
}

bool ConcordanceArea::set_all_checked(bool checked)
{
    QAbstractItemModel *model = _host.concordance_results_table()->model();
    auto *concordance = qobject_cast<ConcordanceTableModel *>(model);
    const std::int64_t total =
        concordance != nullptr ? concordance->total_row_count() : (model != nullptr ? model->rowCount() : 0);
    if (model == nullptr || total == 0) {
        return false;
    }
    bool changed = false;
    if (concordance != nullptr) {
        changed = concordance->checked_count() != (checked ? total : 0);
        if (changed) {
            concordance->set_all_checked(checked);
        }
    } else {
        changed = set_page_checked(checked);
    }
    _host.sync_results_actions();
    return changed;
}

void ConcordanceArea::show_scope_summary(const QString &summary)
{
    _scope_summary = summary;
    fit_scope_button();
}

void ConcordanceArea::fit_scope_button()
{
    if (_page.btn_scope_details == nullptr || _scope_summary.isEmpty()) {
        return;
    }
    // The pill asks the row for no more than its words and an ellipsis: asking for its
    // whole summary, it would keep the window from being made narrower.
    if (QFrame *pill = _page.calm_scope_pill) {
        QToolButton *button = _page.btn_scope_details;
        const QFontMetrics metrics(button->font());
        const int padding = std::max(0, button->sizeHint().width() - metrics.horizontalAdvance(button->text()));
        const int around = pill->minimumSizeHint().width() - button->minimumSizeHint().width();
        pill->setMinimumWidth(around + padding + metrics.horizontalAdvance(QStringLiteral("Results from: \u2026")));
    }
    const QString shown = scope_button_text(_scope_summary);
    if (_page.btn_scope_details->text() != shown) {
        _page.btn_scope_details->setText(shown);
    }
}

void ConcordanceArea::watch_scope_row()
{
    if (_page.search_status_container != nullptr) {
        _scope_row_watch = veldran::widgets::watch_size(_page.search_status_container, [this] { fit_scope_button(); });
    }
}

void ConcordanceArea::fit_query_row()
{
    QHBoxLayout *row = _page.calm_query_row;
    QHBoxLayout *second = _page.calm_query_second_row;
    QFrame *options = _page.calm_search_options;
    if (row == nullptr || second == nullptr || options == nullptr || options->parentWidget() == nullptr) {
        return;
    }
    QWidget *card = options->parentWidget();
    // What the row needs without the options: each control's least width and the spacing
    // between them, inside the card's margins.
    const QMargins margins = card->layout()->contentsMargins();
    int without = margins.left() + margins.right();
    int shown = 0;
    for (int index = 0; index < row->count(); ++index) {
        QLayoutItem *item = row->itemAt(index);
        if (item->widget() == options || item->isEmpty()) {
            continue;
        }
        without += item->minimumSize().width() + (shown++ > 0 ? row->spacing() : 0);
    }
    const int with = without + row->spacing() + options->minimumSize().width();
    // The card asks its page for the narrower form only: it takes the wider where it can.
    card->setMinimumWidth(std::max(without, margins.left() + margins.right() + options->minimumSize().width()));
    // Placed where it is shown, at the width its page gives it.
    if (!card->isVisible()) {
        return;
    }
    const bool one_line = card->width() >= with;
    const bool in_row = row->indexOf(options) >= 0;
    if (one_line && !in_row) {
        second->removeWidget(options);
        second->setContentsMargins(0, 0, 0, 0);
        row->insertWidget(2, options, 0, Qt::AlignVCenter);
    } else if (!one_line && in_row) {
        row->removeWidget(options);
        // The gap between the two lines, kept only while the second holds the options.
        second->setContentsMargins(0, QUERY_LINE_GAP, 0, 0);
        second->addWidget(options, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    const int height = margins.top() + margins.bottom() + QUERY_LINE_HEIGHT +
                       (one_line ? 0 : QUERY_LINE_GAP + options->minimumSize().height());
    if (card->minimumHeight() != height || card->maximumHeight() != height) {
        card->setFixedHeight(height);
    }
}

void ConcordanceArea::watch_query_row()
{
    if (_page.calm_search_options != nullptr && _page.calm_search_options->parentWidget() != nullptr) {
        _query_row_watch = veldran::widgets::watch_size(
            _page.calm_search_options->parentWidget(), [this] { fit_query_row(); }, true);
        fit_query_row();
    }
}

QString ConcordanceArea::scope_button_text(const QString &summary) const
{
    QToolButton *button = _page.btn_scope_details;
    const QFontMetrics metrics(button->font());
    const QString prefix = QStringLiteral("Results from: ");
    // The pill is never wider than its maximum: a summary elided to 320 px after the words
    // before it was wider, and the centred text lost both ends. It gets what the words
    // and the pill's own padding leave, 320 px at most.
    const int padding = std::max(0, button->sizeHint().width() - metrics.horizontalAdvance(button->text()));
    int room = std::min(320, button->maximumWidth() - padding - metrics.horizontalAdvance(prefix));
    // Nor wider than the status row leaves the pill beside the counts, the time and the
    // order: a long text name pushed the order past the row's end, "Order: Origi".
    QHBoxLayout *row = _page.search_status_row;
    QFrame *pill = _page.calm_scope_pill;
    if (row != nullptr && pill != nullptr && _page.search_status_container != nullptr &&
        _page.search_status_container->isVisible()) {
        // What the row's other items keep, as the row's layout counts it: the least width of
        // each, and the spacing before each one that is not a spacer, the first excepted.
        int others = row->contentsMargins().left() + row->contentsMargins().right();
        int shown = 0;
        for (int index = 0; index < row->count(); ++index) {
            QLayoutItem *item = row->itemAt(index);
            shown += item->isEmpty() ? 0 : 1;
            others += item->widget() == pill ? 0 : item->minimumSize().width();
            others += !item->isEmpty() && shown > 1 ? row->spacing() : 0;
        }
        const int around = pill->minimumSizeHint().width() - button->minimumSizeHint().width();
        QWidget *status = _page.search_status_container;
        const QMargins outer = status->layout() != nullptr ? status->layout()->contentsMargins() : QMargins();
        const int width = status->contentsRect().width() - outer.left() - outer.right();
        room = std::min(room, width - others - around - padding - metrics.horizontalAdvance(prefix));
    }
    // A button reads "&" as the mark of its shortcut key: a text named "R&D" would lose
    // the "&" and take Alt+D.
    QString elided = metrics.elidedText(summary, Qt::ElideRight, std::max(0, room));
    return prefix + elided.replace(QLatin1Char('&'), QLatin1String("&&"));
}
