// The one-shot hints of the next search, the cancel of the running one, the stored order of the concordance results and
// the header's indicator of it.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"

#include "worker/worker.h"

#include <QHeaderView>
#include <QTableView>
#include <QThread>

void ConcordanceArea::set_word_hints(std::optional<QStringList> files, std::optional<SpanHint> match_spans,
                                     std::optional<SourceCacheHint> source_cache)
{
    _next_concordance_candidate_files = std::move(files);
    _next_concordance_match_spans = std::move(match_spans);
    _next_concordance_source_cache = std::move(source_cache);
}

void ConcordanceArea::request_search_cancel()
{
    if (_search_cancellation) {
        _search_cancellation->request_concordance_cancel();
    }
}

bool ConcordanceArea::search_running()
{
    if (_search_thread.isNull()) {
        // A thread object that is gone leaves no worker to talk to either.
        _search_worker = nullptr;
        return false;
    }
    return _search_thread->isRunning();
}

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

Qt::SortOrder ConcordanceArea::sort_by(int column)
{
    const Qt::SortOrder order = _concordance_sort_column == column && _concordance_sort_order == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    _concordance_sort_column = column;
    _concordance_sort_order = order;
    return order;
}

void ConcordanceArea::reset_sort()
{
    _concordance_sort_column.reset();
    _concordance_sort_order = Qt::AscendingOrder;
    show_concordance_sort_indicator();
}

void ConcordanceArea::show_concordance_sort_indicator()
{
    _host.concordance_results_table()->horizontalHeader()->setSortIndicator(_concordance_sort_column.value_or(-1),
                                                                            _concordance_sort_order);
}
