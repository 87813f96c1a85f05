/*
 * Serves a rows object as a sortable, filterable Qt table without moving the rows: what changes is
 * a list of source row numbers, and data() goes through it to read a value. update_view() takes an
 * ordering of the source rows, drops those that the minimum frequency or the filter rejects, and
 * swaps the result in under a model reset. Orderings, folded texts and text ranks are built on
 * first need and kept until release_storage(), which relies on the rows staying unchanged. These
 * caches have no lock, so calls to one model belong on one thread.
 */
#include "models/sequence_table_model.h"

#include "analysis/index/parallel_items.h"
#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/model_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace veldran::models {
namespace {

int order_number(Qt::SortOrder order) { return order == Qt::DescendingOrder ? 1 : 0; }

// For three rows this gives 0, 1, 2. Row numbers are int, as in Qt's model indexes, so the row
// count must fit in one.
std::shared_ptr<std::vector<int>> identity_rows(size_t n)
{
    auto rows = std::make_shared<std::vector<int>>(n);
    std::iota(rows->begin(), rows->end(), 0);
    return rows;
}

// An empty mode and "contains" become one value here, so update_view() sees no change when only
// that differs.
QString normalized_mode(const QString &mode) { return mode.isEmpty() ? QStringLiteral("contains") : mode; }

// Below this many rows one thread sorts faster than several start.
constexpr size_t PARALLEL_ROWS = 1 << 16;

// Sorts by a strict total order on a few threads: parts sorted apart, then merged in pairs.
// The order is total, so the outcome is the one a single sort gives.
template <class T, class Less>
void sort_in_parts(std::vector<T> &items, Less less)
{
    const size_t parts = items.size() < PARALLEL_ROWS ? 1 : std::min<size_t>(8, analysis_index::usable_cores());
    if (parts <= 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    // Part p runs from bounds[p] up to, but not including, bounds[p + 1]. With 100000 items in 8
    // parts the bounds are 0, 12500, 25000 and so on to 100000. The parts touch without
    // overlapping, so threads can sort them in place without a lock.
    std::vector<size_t> bounds(parts + 1);
    for (size_t part = 0; part <= parts; ++part)
        bounds[part] = items.size() * part / parts;
    analysis_index::parallel_items(
        parts, [&](size_t part) { std::sort(items.begin() + bounds[part], items.begin() + bounds[part + 1], less); });
    std::vector<T> merged(items.size());
    // Each round joins neighbours: five parts become three, then two, then one. Every pair writes
    // to its own stretch of merged, at the offsets it had in items.
    while (bounds.size() > 2) {
        const size_t pairs = (bounds.size() - 1) / 2;
        analysis_index::parallel_items(pairs, [&](size_t pair) {
            const auto first = items.begin() + bounds[2 * pair];
            const auto middle = items.begin() + bounds[2 * pair + 1];
            const auto last = items.begin() + bounds[2 * pair + 2];
            std::merge(first, middle, middle, last, merged.begin() + bounds[2 * pair], less);
        });
        std::vector<size_t> next;
        for (size_t bound = 0; bound < bounds.size(); bound += 2)
            next.push_back(bounds[bound]);
        if ((bounds.size() - 1) % 2 != 0) {
            // The odd part out goes over as it is.
            std::copy(items.begin() + bounds[bounds.size() - 2], items.end(),
                      merged.begin() + bounds[bounds.size() - 2]);
            next.push_back(bounds.back());
        }
        // The round's result becomes the next input and the old items become the next buffer, so
        // the last round leaves the answer in items.
        items.swap(merged);
        bounds = std::move(next);
    }
}

// The first three code points of a text from `from`, in one number that orders as they do
// (code points fit in 21 bits; a text that ends sorts before any code point).
std::uint64_t prefix_key(const std::u32string &text, size_t from)
{
    // For "ab" from 0 the key is 97 shifted left by 42, plus 98 shifted by 21, plus 0. Three code
    // points take 63 bits, so none is pushed out of the 64.
    std::uint64_t key = 0;
    for (size_t i = from; i < from + 3; ++i)
        key = (key << 21) | (i < text.size() ? static_cast<std::uint64_t>(text[i]) & 0x1FFFFF : 0);
    return key;
}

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
    // These settings must describe the delivered rows: update_view() returns early when asked for
    // the settings held here, without looking at visible_. The sort fields keep their defaults,
    // frequency descending.
    word_filter_ = casefolded(view.word_filter);
    filter_mode_ = normalized_mode(view.filter_mode);
    minimum_frequency_ = std::max<std::int64_t>(1, view.minimum_frequency);
}

bool SequenceTableModel::delivered_order(int column, Qt::SortOrder order)
{
    // Where this is true, row numbers counted up from 0 stand for the order and nothing is sorted,
    // so the rows given to the model must already be highest first.
    return (column == 1 || column == 2) && order == Qt::DescendingOrder;
}

int SequenceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(visible_->size());
}

int SequenceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : HEADERS.size(); }

std::int64_t SequenceTableModel::total_row_count() const { return static_cast<std::int64_t>(rows_->size()); }

// Turns a row on screen into a row of the data: with visible_ holding 4, 7, 9, visible row 1 gives
// source row 7. The second check covers a delivered list that names a row the data lacks. The
// source is written only when the result is true.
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
    // Only the frequency column answers, with the plain number instead of the grouped display
    // text.
    case CSV_VALUE_ROLE:
        return column == 1 ? QVariant::fromValue<qlonglong>(rows_->frequency(row)) : QVariant();
    // Unformatted values, so that numbers compare as numbers and texts without regard to case. The
    // first request for column 0 folds the whole table, not just this row.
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
    // Row headers count the rows on screen from 1, whatever source row each one shows.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

// Const because data() calls it, hence the mutable cache. The returned reference is good until
// release_storage() replaces the contents.
const std::vector<std::u32string> &SequenceTableModel::folded_texts() const
{
    if (!folded_ready_) {
        const size_t n = rows_->size();
        // Sized before the threads start, so they assign to existing elements and the vector does
        // not reallocate under them. They call rows_->sequence() at the same time, so a row type
        // given to this model must allow concurrent reads.
        folded_.assign(n, std::u32string());
        // Millions of rows fold on several threads, each into its own slots.
        const size_t parts = n < PARALLEL_ROWS ? 1 : std::min<size_t>(8, analysis_index::usable_cores());
        analysis_index::parallel_items(parts, [this, n, parts](size_t part) {
            for (size_t row = n * part / parts; row < n * (part + 1) / parts; ++row)
                folded_[row] = casefolded_code_points(rows_->sequence(row));
        });
        folded_ready_ = true;
    }
    return folded_;
}

// Covers all source rows before any filter, so a changed filter can reuse the cached list; the
// cache holds six at most, one for each column and direction. A caller's shared pointer keeps its
// list alive after release_storage() clears the cache.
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
    // Every order is by value (for the numbers), then by folded text, then by source row:
    // the texts are compared once, for their ranks, and each order sorts numbers only.
    const TextRanks &ranks = text_ranks();
    const bool descending = order == Qt::DescendingOrder;
    auto ordering = std::make_shared<std::vector<int>>();
    ordering->reserve(n);
    if (column == 0 && !descending) {
        *ordering = ranks.ascending;
    } else if (column == 0) {
        // Runs of equal texts in reverse, each run still in source order.
        for (size_t end = n; end > 0;) {
            // If ascending holds rows 4, 1, 3, 0 with ranks 0, 1, 1, 2, the runs found from the
            // end are 0, then 1 and 3, then 4, which gives 0, 1, 3, 4. Reversing the whole list
            // would put 3 before 1.
            size_t start = end - 1;
            const std::uint32_t rank = ranks.rank[static_cast<size_t>(ranks.ascending[start])];
            while (start > 0 && ranks.rank[static_cast<size_t>(ranks.ascending[start - 1])] == rank)
                --start;
            ordering->insert(ordering->end(), ranks.ascending.begin() + static_cast<std::ptrdiff_t>(start),
                             ranks.ascending.begin() + static_cast<std::ptrdiff_t>(end));
            end = start;
        }
    } else {
        // Copied out of the rows so that the sort compares plain fields instead of making virtual
        // calls for each comparison.
        struct Entry {
            double value;
            std::uint32_t rank;
            int row;
        };
        std::vector<Entry> entries(n);
        for (size_t row = 0; row < n; ++row) {
            const double value = column == 1 ? static_cast<double>(rows_->frequency(row)) : rows_->per_thousand(row);
            entries[row] = Entry{value, ranks.rank[row], static_cast<int>(row)};
        }
        // NaN rates go after every number in both directions; equal keys keep source order.
        sort_in_parts(entries, [descending](const Entry &a, const Entry &b) {
            // NaN is unequal to everything, itself included, so comparing values first would break
            // the strict ordering std::sort requires. Two NaN rates fall through to the rank.
            const bool nan_a = std::isnan(a.value);
            const bool nan_b = std::isnan(b.value);
            if (nan_a != nan_b)
                return nan_b;
            if (!nan_a && a.value != b.value)
                return descending ? a.value > b.value : a.value < b.value;
            if (a.rank != b.rank)
                return descending ? a.rank > b.rank : a.rank < b.rank;
            // Row numbers differ, so no two entries tie. sort_in_parts() depends on this:
            // std::sort does not keep equal items in place, and ties could come out differently
            // with another number of parts.
            return a.row < b.row;
        });
        for (const Entry &entry : entries)
            ordering->push_back(entry.row);
    }
    order_cache_[key] = ordering;
    return ordering;
}

const SequenceTableModel::TextRanks &SequenceTableModel::text_ranks()
{
    if (ranks_ready_)
        return ranks_;
    const std::vector<std::u32string> &texts = folded_texts();
    const size_t n = texts.size();
    // The first six code points as two numbers: texts that differ there are ordered without
    // reading the strings.
    struct Entry {
        std::uint64_t first;
        std::uint64_t second;
        int row;
    };
    std::vector<Entry> entries(n);
    for (size_t row = 0; row < n; ++row)
        entries[row] = Entry{prefix_key(texts[row], 0), prefix_key(texts[row], 3), static_cast<int>(row)};
    // Equal keys say nothing about what follows the sixth code point, so the strings are compared
    // too.
    const auto same_text = [&texts](const Entry &a, const Entry &b) {
        return a.first == b.first && a.second == b.second &&
               texts[static_cast<size_t>(a.row)] == texts[static_cast<size_t>(b.row)];
    };
    sort_in_parts(entries, [&texts](const Entry &a, const Entry &b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        const int compared = texts[static_cast<size_t>(a.row)].compare(texts[static_cast<size_t>(b.row)]);
        return compared != 0 ? compared < 0 : a.row < b.row;
    });
    ranks_.ascending.resize(n);
    ranks_.rank.resize(n);
    std::uint32_t rank = 0;
    for (size_t position = 0; position < n; ++position) {
        // The rank grows only when the text changes. For the texts b, a, a the ascending rows are
        // 1, 2, 0 and the ranks by source row are 1, 0, 0.
        if (position > 0 && !same_text(entries[position - 1], entries[position]))
            ++rank;
        ranks_.ascending[position] = entries[position].row;
        ranks_.rank[static_cast<size_t>(entries[position].row)] = rank;
    }
    ranks_ready_ = true;
    return ranks_;
}

void SequenceTableModel::update_view(const QString &word_filter, std::int64_t minimum_frequency, int column,
                                     Qt::SortOrder order, const QString &filter_mode)
{
    if (column < 0 || column > 2)
        return;
    const QString needle = casefolded(word_filter);
    const QString mode = normalized_mode(filter_mode);
    const std::int64_t minimum = std::max<std::int64_t>(1, minimum_frequency);
    // Compared after folding and clamping, so the same filter typed in another case, or a minimum
    // of 0 in place of 1, causes no reset and views keep their selection.
    if (needle == word_filter_ && mode == filter_mode_ && minimum == minimum_frequency_ && column == sort_column_ &&
        order == sort_order_)
        return;
    // The delivered order needs no list: it is the rows' own.
    const auto ordered = delivered_order(column, order) ? nullptr : _ordered_indices(column, order);
    // With no ordering list, the position is itself the source row number.
    const size_t count = ordered ? ordered->size() : rows_->size();
    auto kept = std::make_shared<std::vector<int>>();
    for (size_t position = 0; position < count; ++position) {
        const int row = ordered ? (*ordered)[position] : static_cast<int>(position);
        const size_t source = static_cast<size_t>(row);
        // The number test goes first because it is cheap; the filter needs the row's text. Walking
        // the ordering and keeping what passes leaves the kept rows sorted.
        if (rows_->frequency(source) < minimum)
            continue;
        if (filter_ && !filter_(rows_->sequence(source), needle, mode))
            continue;
        kept->push_back(row);
    }
    // The slow work is done by now. The list and the settings that describe it change together
    // inside the reset, so a view does not read one without the other.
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
    // An empty list and not null, because other methods use rows_ without a check. An index a view
    // still holds then fails row_exists(), and data() returns an empty QVariant. Shared rows are
    // freed only when their last holder lets go.
    rows_ = std::make_shared<const SequenceRowList>();
    visible_ = std::make_shared<const std::vector<int>>();
    order_cache_.clear();
    folded_ = {};
    folded_ready_ = false;
    ranks_ = {};
    ranks_ready_ = false;
}

}  // namespace veldran::models
