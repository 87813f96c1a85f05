// The stored order of the concordance results and the header's indicator of it.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"

#include <QHeaderView>
#include <QTableView>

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
