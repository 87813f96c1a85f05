// The one-shot hints of the next search, the cancel of the running one, the stored order of the concordance results,
// the header's indicator of it and the clicks that reach the header, and the commands over all the results' checks.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"

#include "window/core/window_context.h"

#include "models/concordance_table_model.h"
#include "worker/worker.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>

#include <cstdlib>
#include <mutex>

namespace {

// Reached through the members, never by object name: the concordance page renames the
// indicator's stack and pages when it takes them over.
void show_order_page(QWidget *stack, QWidget *page)
{
    // The cast gives null both for a null stack and for a widget that is not a QStackedWidget, so
    // a call made before the header has filled in its controls does nothing.
    auto *pages = qobject_cast<QStackedWidget *>(stack);
    if (pages != nullptr && page != nullptr) {
        pages->setCurrentWidget(page);
    }
}

// One text for sort_by_header and restore_original_order, so both refuse a pending row job in the
// same words.
const QString &job_refusal()
{
    static const QString text = QStringLiteral("Sorting will be available when the current job is complete.");
    return text;
}

// A Qt message handler is a plain function with no object behind it, so the handler to chain to is
// kept here. It stays null until toggle_all_checks installs the filter.
QtMessageHandler previous_message_handler = nullptr;

}  // namespace

// Drops a message of any severity whose text names QVector<int>, and hands the rest on with type
// and context unchanged.
void ConcordanceArea::suppress_qt_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("QVector<int>"))) {
        return;
    }
    if (previous_message_handler != nullptr) {
        previous_message_handler(type, context, message);
    }
}

// Overwrites all three hints, so an argument without a value erases what an earlier call left. The
// phrase anchor spans are not touched.
void ConcordanceArea::set_word_hints(std::optional<QStringList> files, std::optional<SpanHint> match_spans,
                                     std::optional<SourceCacheHint> source_cache)
{
    _next_concordance_candidate_files = std::move(files);
    _next_concordance_match_spans = std::move(match_spans);
    _next_concordance_source_cache = std::move(source_cache);
}

// Only asks: the call does not wait, so search_running can still be true after it returns.
void ConcordanceArea::request_search_cancel()
{
    if (_search_cancellation) {
        _search_cancellation->request_concordance_cancel();
    }
}

// Not a pure query: once the thread object is gone, it also clears the worker pointer.
bool ConcordanceArea::search_running()
{
    if (_search_thread.isNull()) {
        // A thread object that is gone leaves no worker to talk to either.
        _search_worker = nullptr;
        return false;
    }
    return _search_thread->isRunning();
}

// Shares the source cache hint with set_word_hints, so the later call wins. Candidate files and
// match spans keep their values until clear_next_concordance_hints.
void ConcordanceArea::set_sequence_hints(std::optional<SpanHint> anchor_spans,
                                         std::optional<SourceCacheHint> source_cache)
{
    _next_concordance_phrase_anchor_spans = std::move(anchor_spans);
    _next_concordance_source_cache = std::move(source_cache);
}

void ConcordanceArea::clear_next_concordance_hints()
{
    _next_concordance_candidate_files.reset();
    _next_concordance_match_spans.reset();
    _next_concordance_phrase_anchor_spans.reset();
    _next_concordance_source_cache.reset();
}

// Records the next order without moving a row. A first click on column 2 gives ascending, a second
// descending, a third ascending again; a click on another column starts from ascending.
Qt::SortOrder ConcordanceArea::sort_by(int column)
{
    const Qt::SortOrder order = _concordance_sort_column == column && _concordance_sort_order == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    _concordance_sort_column = column;
    _concordance_sort_order = order;
    return order;
}

// Both fields are set before the indicator is drawn, because the drawing reads them.
void ConcordanceArea::reset_sort()
{
    _concordance_sort_column.reset();
    _concordance_sort_order = Qt::AscendingOrder;
    show_concordance_sort_indicator();
}

// Draws the stored order, not the one just clicked. Without a stored column it passes -1, which
// names no section, so no arrow shows.
void ConcordanceArea::show_concordance_sort_indicator()
{
    _host.concordance_results_table()->horizontalHeader()->setSortIndicator(_concordance_sort_column.value_or(-1),
                                                                            _concordance_sort_order);
}

// The header may already have moved its arrow for the click, so each early return puts the arrow
// back to the stored order.
void ConcordanceArea::sort_by_header(int column)
{
    ConcordanceTableModel *model = _host.concordance_results_model();
    if (model == nullptr) {
        show_concordance_sort_indicator();
        return;
    }
    // Kept in a variable so that the toast can tell the two causes apart; when a search and a row
    // job are both under way, the search is named.
    const bool refuse_search = search_running();
    if (refuse_search || _host.result_row_job_pending()) {
        show_concordance_sort_indicator();
        _context.show_toast(refuse_search ? QStringLiteral("Sorting will be available when the search is complete.")
                                          : job_refusal(),
                            3000);
        return;
    }
    // The heading text, not the column's position, decides what can be sorted. order_label_width
    // measures labels for the same four headings.
    const QString heading = model->headerData(column, Qt::Horizontal).toString();
    static const QStringList sortable = {QStringLiteral("Speaker"), QStringLiteral("Token"), QStringLiteral("Source"),
                                         QStringLiteral("Line")};
    if (!sortable.contains(heading)) {
        show_concordance_sort_indicator();
        return;
    }
    // Reached only after every refusal, so a refused click does not flip the direction of the next
    // one.
    const Qt::SortOrder order = sort_by(column);
    reorder_rows(column, order);
    QTableView *table = _host.concordance_results_table();
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicator(column, order);
    header->setSortIndicatorShown(true);
    if (_page.label_concordance_order != nullptr) {
        _page.label_concordance_order->setText(veldran::window::concordance_order_label(heading, order));
    }
    show_order_page(_page.concordance_order_stack, _page.concordance_order_sorted_page);
    table->scrollToTop();
}

// Without a column the model is asked for its original order. Fewer than two rows have nothing to
// reorder, though sort_by_header still records and shows the order.
void ConcordanceArea::reorder_rows(std::optional<int> column, Qt::SortOrder order)
{
    ConcordanceTableModel *model = _host.concordance_results_model();
    if (model != nullptr && model->total_row_count() >= 2) {
        model->sort_rows(column, order);
    }
}

void ConcordanceArea::restore_original_order()
{
    if (_host.result_row_job_pending()) {
        _context.show_toast(job_refusal(), 3000);
        return;
    }
    reorder_rows(std::nullopt, Qt::AscendingOrder);
    reset_sort_state();
    _host.concordance_results_table()->scrollToTop();
}

// Clears the stored order, the arrow and the label but moves no row; restore_original_order puts
// the rows back before calling it.
void ConcordanceArea::reset_sort_state()
{
    reset_sort();
    if (_page.label_concordance_order != nullptr) {
        _page.label_concordance_order->clear();
    }
    show_order_page(_page.concordance_order_stack, _page.concordance_order_original_page);
}

// Returning true stops the event before the header sees it. Other event types, such as mouse
// moves, pass through untouched.
bool ConcordanceArea::filter_header_event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    // The cast holds only because the test above lets through nothing but mouse button events.
    const int x = static_cast<QMouseEvent *>(event)->pos().x();
    if (header_click_passes(_host.concordance_results_table()->horizontalHeader(), x, _concordance_sortable_columns)) {
        return false;
    }
    event->accept();
    return true;
}

// A click near a section's right edge passes even on an unsortable column, since dragging there
// resizes it. A section at 110 with a width of 200 has its edge at 310, and the margin counts on
// both sides of it.
bool ConcordanceArea::header_click_passes(const QHeaderView *header, int x, const QSet<int> &sortable_columns)
{
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical)) {
            continue;
        }
        const int right_edge = header->sectionViewportPosition(logical) + header->sectionSize(logical);
        if (std::abs(x - right_edge) <= HEADER_RESIZE_MARGIN) {
            return true;
        }
    }
    // logicalIndexAt gives -1 to the right of the last section, and such a click is held back.
    const int column = header->logicalIndexAt(x);
    return column >= 0 && sortable_columns.contains(column);
}

// Returns true only when it changed something: no model, no results or everything already checked
// gives false.
bool ConcordanceArea::select_all_results()
{
    ConcordanceTableModel *model = _host.concordance_results_model();
    if (model == nullptr || model->total_row_count() == 0 || model->checked_count() == model->total_row_count()) {
        return false;
    }
    // One flag for every result on every page: constant time whatever their number. The
    // results actions follow the model's itemChanged, which the concordance page connects
    // when it shows the model.
    model->set_all_checked(true);
    return true;
}

void ConcordanceArea::toggle_all_checks()
{
    // Installed once per process and chained, so that every other message still reaches
    // the handler before it (the crash diagnostics read them).
    static std::once_flag installed;
    std::call_once(installed, []() { previous_message_handler = qInstallMessageHandler(suppress_qt_warnings); });
    ConcordanceTableModel *model = _host.concordance_results_model();
    if (model == nullptr || model->rowCount() == 0) {
        return;
    }
    // The counts span all pages, while the test above looks at the rows on show. With 3 of 10
    // checked, all 10 become checked; with 10 of 10, none stay checked.
    if (model->checked_count() != model->total_row_count()) {
        select_all_results();
    } else {
        model->set_all_checked(false);
    }
}
