/*
 * Shows a word list through a shared list of row numbers, where position p of the view stands for
 * source row (*visible_source_rows_)[p] and columns pass through unchanged. Sorting and filtering
 * store their setting and end in _rebuild_view, which asks the settings for a new list and
 * installs it under a model reset. The reverse map belongs to the installed list and is dropped
 * with it.
 */
#include "models/word_list_index_proxy_model.h"

#include "models/model_values.h"

namespace veldran::models {

// The list starts empty instead of null, because rowCount and the mapping methods dereference it
// without a test; set_visible_source_rows keeps that rule.
WordListIndexProxyModel::WordListIndexProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), visible_source_rows_(std::make_shared<const RowList>())
{
}

void WordListIndexProxyModel::setSourceModel(QAbstractItemModel *source_model)
{
    // The row view changes only through a rebuild; the reset here covers the change of
    // source itself, after which the columns may differ.
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source_model);
    endResetModel();
    // This issues a reset of its own when the rows differ, so it has to follow endResetModel;
    // resets must not be nested.
    _rebuild_view();
}

int WordListIndexProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(visible_source_rows_->size());
}

int WordListIndexProxyModel::columnCount(const QModelIndex &parent) const
{
    if (!sourceModel() || parent.isValid())
        return 0;
    return sourceModel()->columnCount();
}

QModelIndex WordListIndexProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

// The table is flat: no index has a parent.
QModelIndex WordListIndexProxyModel::parent(const QModelIndex & /*index*/) const { return QModelIndex(); }

QModelIndex WordListIndexProxyModel::mapToSource(const QModelIndex &proxy_index) const
{
    if (!sourceModel() || !proxy_index.isValid())
        return QModelIndex();
    const int row = proxy_index.row();
    // An index kept from before a rebuild may lie beyond the end of a shorter list.
    if (row < 0 || static_cast<size_t>(row) >= visible_source_rows_->size())
        return QModelIndex();
    return sourceModel()->index((*visible_source_rows_)[static_cast<size_t>(row)], proxy_index.column());
}

QModelIndex WordListIndexProxyModel::mapFromSource(const QModelIndex &source_index) const
{
    if (!source_index.isValid())
        return QModelIndex();
    // Built at the first request after the rows change, then reused. Rows {4, 0, 2} give 4 to 0, 0
    // to 1 and 2 to 2, while source row 1 has no entry and maps to an invalid index. If a list
    // names a row twice, emplace keeps its first position.
    if (!source_to_proxy_) {
        source_to_proxy_.emplace();
        source_to_proxy_->reserve(visible_source_rows_->size());
        for (size_t p = 0; p < visible_source_rows_->size(); ++p)
            source_to_proxy_->emplace((*visible_source_rows_)[p], static_cast<int>(p));
    }
    const auto found = source_to_proxy_->find(source_index.row());
    if (found == source_to_proxy_->end())
        return QModelIndex();
    return index(found->second, source_index.column());
}

QVariant WordListIndexProxyModel::data(const QModelIndex &proxy_index, int role) const
{
    if (!sourceModel())
        return QVariant();
    // A position without a source row yields an empty variant instead of a request with an invalid
    // index.
    const QModelIndex source = mapToSource(proxy_index);
    return source.isValid() ? sourceModel()->data(source, role) : QVariant();
}

Qt::ItemFlags WordListIndexProxyModel::flags(const QModelIndex &proxy_index) const
{
    if (!sourceModel())
        return Qt::NoItemFlags;
    return sourceModel()->flags(mapToSource(proxy_index));
}

QVariant WordListIndexProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    // Row headings count positions in the view, so they read 1, 2, 3 whatever source rows stand
    // there.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return sourceModel()->headerData(section, orientation, role);
}

void WordListIndexProxyModel::sort(int column, Qt::SortOrder order)
{
    // The filter and minimum stay in force, since the rebuild uses all the stored settings
    // together.
    settings_.column = column;
    settings_.order = order;
    _rebuild_view();
}

void WordListIndexProxyModel::update_cached_view(const std::optional<QString> &word_filter,
                                                 std::optional<std::int64_t> minimum_frequency,
                                                 std::optional<int> column, std::optional<Qt::SortOrder> order)
{
    settings_.apply(word_filter, minimum_frequency, column, order);
    _rebuild_view();
}

// Passing nullopt keeps the present filter; removing it takes an empty string.
void WordListIndexProxyModel::set_word_filter(const std::optional<QString> &value) { update_cached_view(value); }

void WordListIndexProxyModel::set_minimum_frequency(std::int64_t value) { update_cached_view(std::nullopt, value); }

void WordListIndexProxyModel::_rebuild_view()
{
    const auto *model = qobject_cast<const WordListTableModel *>(sourceModel());
    // The orderings come from WordListTableModel, so a source of another class, or none, shows no
    // rows.
    RowListPtr rows = model ? settings_.rows_of(*model) : std::make_shared<const RowList>();
    set_visible_source_rows(std::move(rows));
}

void WordListIndexProxyModel::set_visible_source_rows(RowListPtr rows)
{
    if (!rows)
        rows = std::make_shared<const RowList>();
    // The pointer test settles the common case cheaply. Equal contents also return early, which
    // spares views a reset and the loss of selection that comes with it.
    if (rows == visible_source_rows_ || *rows == *visible_source_rows_)
        return;
    beginResetModel();
    visible_source_rows_ = std::move(rows);
    // The old map holds positions in the former list, so it must go before endResetModel lets
    // views ask for mappings again.
    source_to_proxy_.reset();
    endResetModel();
}

}  // namespace veldran::models
