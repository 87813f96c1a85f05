#include "models/sequence_table_model.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/model_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace veldran::models {
namespace {

int order_number(Qt::SortOrder order) { return order == Qt::DescendingOrder ? 1 : 0; }

std::shared_ptr<std::vector<int>> identity_rows(size_t n)
{
    auto rows = std::make_shared<std::vector<int>>(n);
    std::iota(rows->begin(), rows->end(), 0);
    return rows;
}

QString normalized_mode(const QString &mode) { return mode.isEmpty() ? QStringLiteral("contains") : mode; }

}  // namespace

const QStringList SequenceTableModel::HEADERS = {QStringLiteral("Sequence"), QStringLiteral("Frequency"),
                                                 QStringLiteral("Per 1,000")};

SequenceTableModel::SequenceTableModel(std::shared_ptr<const SequenceTableRows> rows, SequenceFilterFunction filter,
                                       std::optional<SequenceTablePreparedView> prepared_view, QObject *parent)
    : QAbstractTableModel(parent), rows_(rows ? std::move(rows) : std::make_shared<const SequenceRowList>()),
      filter_(std::move(filter))
{
    // Built on the interface thread while the rows go on screen: the delivered visible rows
    // are taken over, not copied, and the delivered order is only made into a list of row
    // numbers when something asks for one (a table of millions of rows would otherwise
    // stall the window for a moment at every publication).
    SequenceTablePreparedView view = prepared_view ? std::move(*prepared_view) : SequenceTablePreparedView();
    if (view.visible_indices)
        visible_ = std::make_shared<const std::vector<int>>(std::move(*view.visible_indices));
    else
        visible_ = identity_rows(rows_->size());
    word_filter_ = casefolded(view.word_filter);
    filter_mode_ = normalized_mode(view.filter_mode);
    minimum_frequency_ = std::max<std::int64_t>(1, view.minimum_frequency);
}

bool SequenceTableModel::delivered_order(int column, Qt::SortOrder order)
{
    return (column == 1 || column == 2) && order == Qt::DescendingOrder;
}

int SequenceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(visible_->size());
}

int SequenceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : HEADERS.size(); }

std::int64_t SequenceTableModel::total_row_count() const { return static_cast<std::int64_t>(rows_->size()); }

bool SequenceTableModel::row_exists(int visible_row, size_t *source) const
{
    if (visible_row < 0 || static_cast<size_t>(visible_row) >= visible_->size())
        return false;
    const int row = (*visible_)[static_cast<size_t>(visible_row)];
    if (row < 0 || static_cast<size_t>(row) >= rows_->size())
        return false;
    *source = static_cast<size_t>(row);
    return true;
}

QVariant SequenceTableModel::data(const QModelIndex &index, int role) const
{
    size_t row = 0;
    if (!index.isValid() || !row_exists(index.row(), &row))
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return rows_->sequence(row);
        if (column == 1)
            return QString::fromStdString(py::group_thousands(rows_->frequency(row)));
        if (column == 2)
            return QString::fromStdString(py::format_fixed(rows_->per_thousand(row), 2));
        return QVariant();
    case CSV_VALUE_ROLE:
        return column == 1 ? QVariant::fromValue<qlonglong>(rows_->frequency(row)) : QVariant();
    case Qt::UserRole:
        if (column == 0)
            return qstring_from_code_points(folded_texts()[row]);
        if (column == 1)
            return QVariant::fromValue<qlonglong>(rows_->frequency(row));
        if (column == 2)
            return rows_->per_thousand(row);
        return QVariant();
    case Qt::TextAlignmentRole:
        return column >= 0 && column < 3 ? QVariant(static_cast<int>(Qt::AlignCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant SequenceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return section >= 0 && section < HEADERS.size() ? QVariant(HEADERS.at(section)) : QVariant();
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

const std::vector<std::u32string> &SequenceTableModel::folded_texts() const
{
    if (!folded_ready_) {
        folded_.clear();
        folded_.reserve(rows_->size());
        for (size_t row = 0; row < rows_->size(); ++row)
            folded_.push_back(casefolded_code_points(rows_->sequence(row)));
        folded_ready_ = true;
    }
    return folded_;
}

std::shared_ptr<const std::vector<int>> SequenceTableModel::_ordered_indices(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 2)
        return std::make_shared<const std::vector<int>>();
    const std::pair<int, int> key{column, order_number(order)};
    const auto found = order_cache_.find(key);
    if (found != order_cache_.end())
        return found->second;
    const size_t n = rows_->size();
    if (delivered_order(column, order)) {
        std::shared_ptr<const std::vector<int>> ordering = identity_rows(n);
        order_cache_[key] = ordering;
        return ordering;
    }
    const std::vector<std::u32string> &texts = folded_texts();
    auto ordering = identity_rows(n);
    const bool descending = order == Qt::DescendingOrder;
    if (column == 0) {
        std::stable_sort(ordering->begin(), ordering->end(), [&](int a, int b) {
            const auto &ta = texts[static_cast<size_t>(a)];
            const auto &tb = texts[static_cast<size_t>(b)];
            return descending ? tb < ta : ta < tb;
        });
    } else {
        std::vector<double> values(n);
        for (size_t row = 0; row < n; ++row)
            values[row] = column == 1 ? static_cast<double>(rows_->frequency(row)) : rows_->per_thousand(row);
        // A stable sort on the reversed key, not a reversal: equal keys keep source order.
        // NaN rates go after every number in both directions.
        std::stable_sort(ordering->begin(), ordering->end(), [&](int a, int b) {
            const double va = values[static_cast<size_t>(a)];
            const double vb = values[static_cast<size_t>(b)];
            const bool nan_a = std::isnan(va);
            const bool nan_b = std::isnan(vb);
            if (nan_a != nan_b)
                return nan_b;
            const auto &ta = texts[static_cast<size_t>(a)];
            const auto &tb = texts[static_cast<size_t>(b)];
            if (!nan_a && va != vb)
                return descending ? va > vb : va < vb;
            return descending ? tb < ta : ta < tb;
        });
    }
    order_cache_[key] = ordering;
    return ordering;
}

void SequenceTableModel::update_view(const QString &word_filter, std::int64_t minimum_frequency, int column,
                                     Qt::SortOrder order, const QString &filter_mode)
{
    if (column < 0 || column > 2)
        return;
    const QString needle = casefolded(word_filter);
    const QString mode = normalized_mode(filter_mode);
    const std::int64_t minimum = std::max<std::int64_t>(1, minimum_frequency);
    if (needle == word_filter_ && mode == filter_mode_ && minimum == minimum_frequency_ && column == sort_column_ &&
        order == sort_order_)
        return;
    // The delivered order needs no list: it is the rows' own.
    const auto ordered = delivered_order(column, order) ? nullptr : _ordered_indices(column, order);
    const size_t count = ordered ? ordered->size() : rows_->size();
    auto kept = std::make_shared<std::vector<int>>();
    for (size_t position = 0; position < count; ++position) {
        const int row = ordered ? (*ordered)[position] : static_cast<int>(position);
        const size_t source = static_cast<size_t>(row);
        if (rows_->frequency(source) < minimum)
            continue;
        if (filter_ && !filter_(rows_->sequence(source), needle, mode))
            continue;
        kept->push_back(row);
    }
    beginResetModel();
    visible_ = std::move(kept);
    word_filter_ = needle;
    filter_mode_ = mode;
    minimum_frequency_ = minimum;
    sort_column_ = column;
    sort_order_ = order;
    endResetModel();
}

void SequenceTableModel::release_storage()
{
    rows_ = std::make_shared<const SequenceRowList>();
    visible_ = std::make_shared<const std::vector<int>>();
    order_cache_.clear();
    folded_ = {};
    folded_ready_ = false;
}

}  // namespace veldran::models
