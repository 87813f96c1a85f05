/*
 * Holds each cell as a pair, one value to show and one to sort by, and moves the rows themselves
 * when sorted. Both the model's own sort() and the proxy can compare through sorts_before(), which
 * uses plain numbers copied out of a column whose sort values share one integer type or are all
 * doubles, and otherwise falls back to value_less(). Those copies are indexed by row, so sort()
 * must drop them once rows have moved. A cell may come without a display value; the column's
 * format then makes it on first request.
 */
#include "models/statistics_table_model.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace veldran::models {

StatisticsTableModel::StatisticsTableModel(const QStringList &headers, std::vector<Row> rows, QObject *parent)
    : QAbstractTableModel(parent), rows_(std::move(rows))
{
    headings_.reserve(static_cast<size_t>(headers.size()));
    for (const QString &header : headers) {
        headings_.push_back({header, QVariant()});
    }
    formats_.resize(headings_.size(), nullptr);
    for (Row &row : rows_) {
        // Short rows are filled with empty cells and long ones cut, so a column number valid for
        // the headings is valid in every row.
        row.resize(headings_.size());
        for (Cell &cell : row) {
            // A cell given only a display value sorts by it: a lone "Total" is stored as both.
            if (!cell.second.isValid()) {
                cell.second = cell.first;
            }
        }
    }
}

// Set the format before the column is first shown: data() keeps the text it has made, so a later
// format reaches only cells still without one. A column out of range is ignored.
void StatisticsTableModel::set_column_format(int column, Format format)
{
    if (column >= 0 && column < columnCount()) {
        formats_[static_cast<size_t>(column)] = format;
    }
}

QModelIndex StatisticsTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= static_cast<int>(rows_.size()) ||
        column >= static_cast<int>(headings_.size())) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

int StatisticsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StatisticsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

// Does no range check, so callers pass a row and column that exist. The reference must not be kept
// across sort(), which moves the rows.
const QVariant &StatisticsTableModel::sort_value(int row, int column) const
{
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)].second;
}

QVariant StatisticsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return QVariant();
    }
    Cell &cell = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Formatting waits until a view asks for the cell, so rows that are not shown cost
        // nothing. The result is stored in the cell and moves with it when the table is sorted;
        // the sort value is left as it was.
        if (cell.first.isNull()) {
            if (const Format format = formats_[static_cast<size_t>(index.column())]) {
                cell.first = format(cell.second);
            }
        }
        return cell.first;
    case Qt::UserRole:
        return cell.second;
    default:
        return QVariant();
    }
}

QVariant StatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const int sections = orientation == Qt::Horizontal ? columnCount() : rowCount();
    if (section < 0 || section >= sections) {
        return QVariant();
    }
    if (orientation == Qt::Vertical) {
        // The base class numbers the rows from 1, so the numbers stay in place when the rows are
        // sorted.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const Heading &heading = headings_[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return heading.text;
    case Qt::FontRole:
        return heading.font;
    default:
        return QVariant();
    }
}

bool StatisticsTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return false;
    }
    Heading &heading = headings_[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        heading.text = value.toString();
    } else if (role == Qt::FontRole) {
        heading.font = value;
    } else {
        // Returning here skips the signal below, since nothing has changed.
        return false;
    }
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags StatisticsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Editing is not among the flags, so views open no editor although data() answers the edit
    // role.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// Empty values go after all others in ascending order. The left one is tested first, so two empty
// values are equal and neither comes before the other, as a strict ordering needs. Otherwise the
// left value's type picks the comparison and the right value is converted to it.
bool StatisticsTableModel::value_less(const QVariant &left, const QVariant &right)
{
    if (left.userType() == QMetaType::UnknownType) {
        return false;
    }
    if (right.userType() == QMetaType::UnknownType) {
        return true;
    }
    switch (left.userType()) {
    case QMetaType::Int:
        return left.toInt() < right.toInt();
    case QMetaType::UInt:
        return left.toUInt() < right.toUInt();
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Float:
        return left.toFloat() < right.toFloat();
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    case QMetaType::QChar:
        return left.toChar() < right.toChar();
    case QMetaType::QDate:
        return left.toDate() < right.toDate();
    case QMetaType::QTime:
        return left.toTime() < right.toTime();
    case QMetaType::QDateTime:
        return left.toDateTime() < right.toDateTime();
    default:
        return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
    }
}

const StatisticsTableModel::Numbers &StatisticsTableModel::numbers(int column) const
{
    // True on first use and again after sort() has cleared the list; each column then starts as
    // unread.
    if (numbers_.size() != headings_.size()) {
        numbers_.assign(headings_.size(), Numbers());
    }
    Numbers &numbers = numbers_[static_cast<size_t>(column)];
    if (numbers.kind != Numbers::Kind::unread) {
        return numbers;
    }
    // Set before the checks so that each early return is remembered too: an empty, mixed or text
    // column is examined once, not at every comparison.
    numbers.kind = Numbers::Kind::mixed;
    if (rows_.empty()) {
        return numbers;
    }
    // Only a column of one type: `value_less` converts the right value to the left one's
    // type, which for two types is no longer a comparison of the numbers themselves.
    const int type = sort_value(0, column).userType();
    for (const Row &row : rows_) {
        if (row[static_cast<size_t>(column)].second.userType() != type) {
            return numbers;
        }
    }
    // Fills the vector in row order, so a row number is also the index of its value. The kind is
    // set last and tells sorts_before() which vector to read.
    const auto read = [&](auto &into, auto convert, Numbers::Kind kind) {
        into.reserve(rows_.size());
        for (const Row &row : rows_) {
            into.push_back(convert(row[static_cast<size_t>(column)].second));
        }
        numbers.kind = kind;
    };
    switch (type) {
    // Both types fit in 64 signed bits, so widening an Int keeps its order. Unsigned types have
    // their own vector, because values above the signed maximum would turn negative here.
    case QMetaType::Int:
    case QMetaType::LongLong:
        read(
            numbers.whole, [](const QVariant &value) { return value.toLongLong(); }, Numbers::Kind::whole);
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        read(
            numbers.unsigned_whole, [](const QVariant &value) { return value.toULongLong(); },
            Numbers::Kind::unsigned_whole);
        break;
    case QMetaType::Double:
        read(
            numbers.real, [](const QVariant &value) { return value.toDouble(); }, Numbers::Kind::real);
        break;
    default:
        break;
    }
    return numbers;
}

bool StatisticsTableModel::sorts_before(int row, int other, int column) const
{
    const Numbers &column_numbers = numbers(column);
    const auto less = [row, other](const auto &values) {
        return values[static_cast<size_t>(row)] < values[static_cast<size_t>(other)];
    };
    switch (column_numbers.kind) {
    case Numbers::Kind::whole:
        return less(column_numbers.whole);
    case Numbers::Kind::unsigned_whole:
        return less(column_numbers.unsigned_whole);
    case Numbers::Kind::real:
        return less(column_numbers.real);
    default:
        return value_less(sort_value(row, column), sort_value(other, column));
    }
}

void StatisticsTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || rows_.empty()) {
        return;
    }
    // Has to come before any row moves, so that views and proxies can save their persistent
    // indexes while the old positions still hold.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Row numbers are sorted first and the rows stay put, because sorts_before() reads them by
    // their old positions until the order is settled.
    std::vector<int> sorted(rows_.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    if (order == Qt::AscendingOrder) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return sorts_before(a, b, column); });
    } else {
        // Swapping the arguments, not reversing an ascending result, keeps rows with equal values
        // in their earlier order. It also puts empty values first.
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return sorts_before(b, a, column); });
    }
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    // The inverse of sorted, from old row to new. If sorted is 2, 0, 1, then row 2 moves to place
    // 0, row 0 to place 1 and row 1 to place 2, so this holds 1, 2, 0.
    std::vector<int> moved_to(rows_.size());
    for (size_t place = 0; place < sorted.size(); ++place) {
        reordered.push_back(std::move(rows_[static_cast<size_t>(sorted[place])]));
        moved_to[static_cast<size_t>(sorted[place])] = static_cast<int>(place);
    }
    rows_ = std::move(reordered);
    // The copied numbers still follow the old row order; kept, they would give the next sort the
    // values of other rows.
    numbers_.clear();
    // These indexes still carry old row numbers, which is what moved_to is indexed by. Without the
    // update, a selection would stay at its old position and end up on a different row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        after << this->index(moved_to[static_cast<size_t>(index.row())], index.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void StatisticsSortProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Null for any other kind of model, which sends lessThan() to the stock comparison. Set before
    // the base call, so comparisons made during that call already see the new table.
    table_ = qobject_cast<const StatisticsTableModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

bool StatisticsSortProxyModel::lessThan(const QModelIndex &source_left, const QModelIndex &source_right) const
{
    // The stock comparison is the same one under these settings only.
    if (table_ == nullptr || sortRole() != Qt::UserRole || sortCaseSensitivity() != Qt::CaseSensitive ||
        isSortLocaleAware() || source_left.model() != table_ || source_right.model() != table_) {
        return QSortFilterProxyModel::lessThan(source_left, source_right);
    }
    // sorts_before() reads a single column, so values from two columns are compared directly.
    if (source_left.column() != source_right.column()) {
        return StatisticsTableModel::value_less(table_->sort_value(source_left.row(), source_left.column()),
                                                table_->sort_value(source_right.row(), source_right.column()));
    }
    return table_->sorts_before(source_left.row(), source_right.row(), source_left.column());
}

}  // namespace veldran::models
