// Sorting the concordance table model. Rows held in the lazy container sort through
// orders built over it (the token orders by grouping rows per distinct token, the speaker,
// source and line orders as ranges of rows), installed as a reordered view; every other
// case is a stable sort by keys computed once per column and kept by original order
// number. Nothing here cuts a context or a display value.

#include "models/concordance_table_model.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "models/concordance_row_access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

using veldran::CodePointText;
using veldran::NaturalSortKey;
using veldran::concordance::ConcordanceIndexedRows;
using veldran::concordance::ConcordanceLazyBlock;
using veldran::concordance::ConcordanceLazyRows;
using veldran::concordance::ConcordanceRangeOrder;
using veldran::concordance::ConcordanceRowList;
using veldran::concordance::ConcordanceRowOrder;
using veldran::concordance::OffsetArray;
using veldran::models::ConcordanceLazySortOrders;
using veldran::models::ConcordanceLazySortOrdersPtr;
using veldran::models::ConcordanceSortKeys;
using veldran::models::LineSortKey;

namespace veldran::models {

bool operator<(const LineSortKey &a, const LineSortKey &b)
{
    if (a.text != b.text) {
        return !a.text;
    }
    return a.text ? a.natural < b.natural : a.number < b.number;
}

bool operator==(const LineSortKey &a, const LineSortKey &b)
{
    return a.text == b.text && (a.text ? a.natural == b.natural : a.number == b.number);
}

namespace {

// Python's int() of a text: optional whitespace, an optional sign, decimal digits of any
// script with single underscores between them, optional whitespace. No value for anything
// else, nor for a number beyond 64 bits.
std::optional<int64_t> python_int_of_text(const QString &value)
{
    const std::u32string text = code_points_of(value);
    std::u32string_view digits = py::strip(std::u32string_view(text));
    bool negative = false;
    if (!digits.empty() && (digits.front() == U'+' || digits.front() == U'-')) {
        negative = digits.front() == U'-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == U'_' || digits.back() == U'_') {
        return std::nullopt;
    }
    __int128 number = 0;
    char32_t previous = 0;
    for (char32_t c : digits) {
        if (c == U'_') {
            if (previous == U'_') {
                return std::nullopt;
            }
            previous = c;
            continue;
        }
        if (!unicode::is_decimal(c)) {
            return std::nullopt;
        }
        const int digit = c < 0x80 ? static_cast<int>(c - U'0') : static_cast<int>(unicode::decimal_value(c));
        number = number * 10 + digit;
        if (number > static_cast<__int128>(INT64_MAX) + 1) {
            return std::nullopt;
        }
        previous = c;
    }
    if (negative) {
        number = -number;
    }
    if (number > INT64_MAX || number < INT64_MIN) {
        return std::nullopt;
    }
    return static_cast<int64_t>(number);
}

}  // namespace

LineSortKey line_sort_key(const QVariant &line_number)
{
    LineSortKey key;
    if (!line_number.isValid() || line_number.isNull()) {
        key.text = true;
        return key;
    }
    switch (static_cast<QMetaType::Type>(line_number.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        key.number = line_number.toLongLong();
        return key;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = line_number.toDouble();
        if (std::isfinite(value) && std::fabs(value) < 9.2e18) {
            key.number = static_cast<int64_t>(std::trunc(value));
            return key;
        }
        break;
    }
    case QMetaType::QString:
        if (const std::optional<int64_t> number = python_int_of_text(line_number.toString())) {
            key.number = *number;
            return key;
        }
        break;
    default:
        break;
    }
    key.text = true;
    key.natural = natural_text_sort_key(line_number.toString());
    return key;
}

int64_t ConcordanceSortKeys::key_of(int64_t original_order) const
{
    if (original_order >= 0 && original_order < static_cast<int64_t>(keys.size())) {
        const int64_t key = keys[static_cast<size_t>(original_order)];
        if (key != no_key) {
            return key;
        }
    }
    const auto found = fallback_keys.find(original_order);
    return found != fallback_keys.end() ? found->second : no_key;
}

}  // namespace veldran::models

namespace {

using veldran::text_processing::IndexError;
using veldran::text_processing::OverflowError;

// Values seen in one sort, each with its sort key made once; values whose keys are equal
// share a rank, and ranks order as the keys do.
template <typename Value, typename Key>
class RankedValues {
public:
    template <typename MakeKey>
    uint32_t id(const Value &value, MakeKey &&make_key)
    {
        const auto found = ids_.find(value);
        if (found != ids_.end()) {
            return found->second;
        }
        const auto next = static_cast<uint32_t>(keys_.size());
        keys_.push_back(make_key(value));
        ids_.emplace(value, next);
        return next;
    }

    // Rank per id, and the number of ranks.
    std::pair<std::vector<uint32_t>, uint32_t> ranks() const
    {
        std::vector<uint32_t> by_key(keys_.size());
        std::iota(by_key.begin(), by_key.end(), 0U);
        std::sort(by_key.begin(), by_key.end(), [&](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
        std::vector<uint32_t> rank(keys_.size());
        uint32_t next = 0;
        for (size_t i = 0; i < by_key.size(); ++i) {
            if (i > 0 && keys_[by_key[i - 1]] < keys_[by_key[i]]) {
                ++next;
            }
            rank[by_key[i]] = next;
        }
        return {std::move(rank), keys_.empty() ? 0U : next + 1};
    }

private:
    std::unordered_map<Value, uint32_t> ids_;
    std::vector<Key> keys_;
};

NaturalSortKey natural_key_of_text(const std::u32string &text) { return veldran::natural_text_sort_key(text); }
NaturalSortKey natural_key_of_qstring(const QString &text) { return veldran::natural_text_sort_key(text); }

// The characters of text[start:end], offsets clipped to the text.
template <typename Units>
void cut(const Units &units, int64_t start, int64_t end, std::u32string &out)
{
    out.clear();
    const auto size = static_cast<int64_t>(units.size);
    const int64_t from = std::clamp<int64_t>(start, 0, size);
    const int64_t to = std::clamp<int64_t>(end, from, size);
    for (int64_t i = from; i < to; ++i) {
        out.push_back(units[static_cast<size_t>(i)]);
    }
}

// text[start:end] with its ends stripped and every inner whitespace run made one space.
void token_sort_text_of(const CodePointText &text, int64_t start, int64_t end, std::u32string &out)
{
    // Asked row by row in sort order, across many texts: only the range is read.
    const auto size = static_cast<int64_t>(text.size());
    const int64_t from = std::clamp<int64_t>(start, 0, size);
    const int64_t to = std::clamp<int64_t>(end, from, size);
    out.clear();
    text.visit_blocks(static_cast<size_t>(from), static_cast<size_t>(to),
                      [&](const auto &units, size_t) { out.append(units.begin(), units.end()); });
    size_t written = 0;
    bool pending_space = false;
    for (char32_t c : out) {
        if (veldran::py::is_space(c)) {
            pending_space = written > 0;
            continue;
        }
        if (pending_space) {
            out[written++] = U' ';
            pending_space = false;
        }
        out[written++] = c;
    }
    out.resize(written);
}

uint32_t checked_row_count(size_t rows)
{
    if (rows > UINT32_MAX) {
        throw OverflowError("too many concordance rows for a 32-bit row order");
    }
    return static_cast<uint32_t>(rows);
}

template <typename T>
const std::vector<T> &or_empty(const std::shared_ptr<const std::vector<T>> &values)
{
    static const std::vector<T> empty;
    return values ? *values : empty;
}

const veldran::SpeakerNameArray &or_empty(const veldran::SpeakerNameArrayPtr &values)
{
    static const veldran::SpeakerNameArray empty;
    return values ? *values : empty;
}

}  // namespace

// --- Lazy orders ------------------------------------------------------------------------------

ConcordanceLazySortOrdersPtr ConcordanceTableModel::_lazy_sort_orders(int column)
{
    if (column != 0 && column != 2 && column != 4 && column != 5) {
        return nullptr;
    }
    RowsPtr base = rows_;
    if (const auto *view = dynamic_cast<const ConcordanceIndexedRows *>(rows_.get())) {
        base = view->base_rows;
    }
    if (!base || dynamic_cast<const ConcordanceLazyRows *>(base.get()) == nullptr) {
        return nullptr;
    }
    if (lazy_orders_ && lazy_orders_->base_rows.get() == base.get() && lazy_orders_->column == column) {
        return lazy_orders_;
    }
    if (column == 2) {
        return token_sort_orders(base);
    }
    return _lazy_segment_sort_orders(base, column);
}

ConcordanceLazySortOrdersPtr ConcordanceTableModel::token_sort_orders(const RowsPtr &base_rows)
{
    const auto &lazy = dynamic_cast<const ConcordanceLazyRows &>(*base_rows);
    const uint32_t n = checked_row_count(lazy.size());
    RankedValues<std::u32string, NaturalSortKey> tokens;
    // The token id of every row, by base position: the only per-row state besides the orders.
    std::vector<uint32_t> row_tokens(n);
    std::u32string token;
    uint32_t row = 0;
    for (const ConcordanceLazyBlock &block : lazy.blocks()) {
        const veldran::concordance::ConcordanceFileRecord *file = file_at(block.file_index);
        static const CodePointText no_text;
        const CodePointText &text = file != nullptr ? file->text : no_text;
        const uint32_t *offsets = block.spans.data();
        const size_t count = block.spans.size();
        text.visit([&](const auto &units) {
            for (size_t i = 0; i < count; ++i) {
                cut(units, offsets[2 * i], offsets[2 * i + 1], token);
                row_tokens[row++] = tokens.id(token, natural_key_of_text);
            }
        });
    }
    const auto [rank, rank_count] = tokens.ranks();
    // Both orders in one counting pass: the groups in key order, rows of a group in base
    // order; descending takes the groups from the other end.
    std::vector<uint32_t> ascending_next(rank_count + 1, 0);
    for (uint32_t position = 0; position < n; ++position) {
        ++ascending_next[rank[row_tokens[position]] + 1];
    }
    std::vector<uint32_t> descending_next(rank_count, 0);
    uint32_t running = 0;
    for (uint32_t r = rank_count; r-- > 0;) {
        descending_next[r] = running;
        running += ascending_next[r + 1];
    }
    for (uint32_t r = 0; r < rank_count; ++r) {
        ascending_next[r + 1] += ascending_next[r];
    }
    auto ascending = std::make_shared<OffsetArray>(n);
    auto descending = std::make_shared<OffsetArray>(n);
    for (uint32_t position = 0; position < n; ++position) {
        const uint32_t r = rank[row_tokens[position]];
        (*ascending)[ascending_next[r]++] = position;
        (*descending)[descending_next[r]++] = position;
    }
    auto record = std::make_shared<ConcordanceLazySortOrders>();
    record->base_rows = base_rows;
    record->column = 2;
    record->ascending = ConcordanceRowOrder(veldran::concordance::OffsetArrayPtr(std::move(ascending)));
    record->descending = ConcordanceRowOrder(veldran::concordance::OffsetArrayPtr(std::move(descending)));
    lazy_orders_ = record;
    return record;
}

namespace {

// Lower bounds of ascending offsets within one block, each search galloping on from the
// bound before: a file's turns and lines cost their number times the log of the gap
// between them, not a full search each.
class LowerBounds {
public:
    explicit LowerBounds(const ConcordanceLazyBlock &block) : block_(block), size_(block.spans.size()) {}

    size_t operator()(uint32_t offset)
    {
        if (offset < last_offset_) {
            // Starts out of order: search the whole block again.
            position_ = 0;
        }
        last_offset_ = offset;
        size_t low = position_;
        if (low >= size_ || block_.spans.start_at(low) >= offset) {
            return low;
        }
        // start_at(low) < offset: the bound lies in (low, high].
        size_t step = 1;
        size_t high = low + 1;
        while (high < size_ && block_.spans.start_at(high) < offset) {
            low = high;
            step *= 2;
            high = low + step;
        }
        high = std::min(high, size_);
        ++low;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (block_.spans.start_at(middle) < offset) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        position_ = low;
        return low;
    }

private:
    const ConcordanceLazyBlock &block_;
    size_t size_;
    size_t position_ = 0;
    uint32_t last_offset_ = 0;
};

// What a segment's rows share: the empty text, a source name, speaker name i or line
// number i of its block, or no line number at all.
enum class SegmentValue { empty_text, source, speaker, line, no_line };

// Calls f(block, value, index, start, end) for every segment of every block, in row order;
// empty segments included. A line table shorter than its numbers throws before any call
// for that line.
template <typename F>
void for_each_segment(const ConcordanceLazyRows &lazy, int column, F &&f)
{
    int64_t original_row = 0;
    for (const ConcordanceLazyBlock &block : lazy.blocks()) {
        const auto count = static_cast<int64_t>(block.spans.size());
        const int64_t block_end = original_row + count;
        LowerBounds bound(block);
        if (column == 4) {
            f(block, SegmentValue::source, 0, original_row, block_end);
        } else if (column == 0) {
            const OffsetArray &starts = or_empty(block.speaker_starts);
            if (starts.empty()) {
                f(block, SegmentValue::empty_text, 0, original_row, block_end);
            } else {
                const size_t names = or_empty(block.speaker_names).size();
                int64_t local_start = static_cast<int64_t>(bound(starts[0]));
                f(block, SegmentValue::empty_text, 0, original_row, original_row + local_start);
                for (size_t i = 0; i < starts.size(); ++i) {
                    const int64_t local_end =
                        i + 1 < starts.size() ? static_cast<int64_t>(bound(starts[i + 1])) : count;
                    f(block, i < names ? SegmentValue::speaker : SegmentValue::empty_text, i,
                      original_row + local_start, original_row + local_end);
                    local_start = local_end;
                }
            }
        } else {
            const auto &numbers = or_empty(block.line_numbers);
            const OffsetArray &starts = or_empty(block.line_starts);
            if (numbers.empty()) {
                f(block, SegmentValue::no_line, 0, original_row, block_end);
            } else {
                int64_t local_start = 0;
                for (size_t i = 0; i < numbers.size(); ++i) {
                    if (i >= starts.size() || (i + 1 < numbers.size() && i + 1 >= starts.size())) {
                        throw IndexError(static_cast<int64_t>(std::min(i + 1, numbers.size())));
                    }
                    const int64_t local_end =
                        i + 1 < numbers.size() ? static_cast<int64_t>(bound(starts[i + 1])) : count;
                    f(block, SegmentValue::line, i, original_row + local_start, original_row + local_end);
                    local_start = local_end;
                }
            }
        }
        original_row = block_end;
    }
}

}  // namespace

ConcordanceLazySortOrdersPtr ConcordanceTableModel::_lazy_segment_sort_orders(const RowsPtr &base_rows, int column)
{
    const auto &lazy = dynamic_cast<const ConcordanceLazyRows &>(*base_rows);
    const bool by_line = column != 0 && column != 4;
    RankedValues<QString, NaturalSortKey> texts;
    RankedValues<int64_t, LineSortKey> lines;
    constexpr uint32_t no_line_number = UINT32_MAX;

    // Every turn and line asks for its value's id: the common cases skip the hashing.
    // A speaker name held in the same string as one of the last few is that one's; small
    // line numbers are looked up by number.
    struct SeenName {
        const QChar *data = nullptr;
        int size = -1;
        uint32_t id = 0;
    };
    std::array<SeenName, 8> seen_names{};
    size_t next_seen = 0;
    const auto speaker_id = [&](const QString &name) {
        for (const SeenName &seen : seen_names) {
            if (seen.data == name.constData() && seen.size == name.size()) {
                return seen.id;
            }
        }
        const uint32_t id = texts.id(name, natural_key_of_qstring);
        seen_names[next_seen++ % seen_names.size()] = SeenName{name.constData(), name.size(), id};
        return id;
    };
    constexpr int64_t dense_numbers = 1 << 16;
    constexpr uint32_t no_id = UINT32_MAX;
    std::vector<uint32_t> number_ids;
    const auto line_id = [&](int64_t number) {
        const auto make_key = [](int64_t value) {
            LineSortKey key;
            key.number = value;
            return key;
        };
        if (number < 0 || number >= dense_numbers) {
            return lines.id(number, make_key);
        }
        const auto place = static_cast<size_t>(number);
        if (place >= number_ids.size()) {
            number_ids.resize(place + 1, no_id);
        }
        if (number_ids[place] == no_id) {
            number_ids[place] = lines.id(number, make_key);
        }
        return number_ids[place];
    };

    // The value of every non-empty segment, in row order. Those segments follow one
    // another without a gap, so each one's start is all that is kept of its rows.
    const int64_t total = checked_row_count(lazy.size());
    std::vector<uint32_t> segment_values;
    std::vector<uint32_t> segment_starts;
    for_each_segment(lazy, column,
                     [&](const ConcordanceLazyBlock &block, SegmentValue value, size_t i, int64_t start, int64_t end) {
                         if (end <= start) {
                             return;
                         }
                         segment_starts.push_back(static_cast<uint32_t>(start));
                         uint32_t id = 0;
                         switch (value) {
                         case SegmentValue::empty_text:
                             id = texts.id(QString(), natural_key_of_qstring);
                             break;
                         case SegmentValue::source: {
                             const auto *file = file_at(block.file_index);
                             id = texts.id(file != nullptr ? file->name : QString(), natural_key_of_qstring);
                             break;
                         }
                         case SegmentValue::speaker:
                             id = speaker_id((*block.speaker_names)[i]);
                             break;
                         case SegmentValue::line:
                             id = line_id((*block.line_numbers)[i]);
                             break;
                         case SegmentValue::no_line:
                             id = no_line_number;
                             break;
                         }
                         segment_values.push_back(id);
                     });

    // Rank per value; rows without line numbers take the key of an empty text, after
    // every number.
    auto [rank, rank_count] = by_line ? lines.ranks() : texts.ranks();
    const uint32_t no_line_rank = rank_count;
    const uint32_t ranks = by_line ? rank_count + 1 : rank_count;
    for (uint32_t &value : segment_values) {
        value = by_line && value == no_line_number ? no_line_rank : rank[value];
    }
    std::vector<uint32_t>().swap(rank);

    // The ranges into one array grouped by rank (a counting sort), each group in row order.
    std::vector<size_t> group_start(ranks + 1, 0);
    for (const uint32_t r : segment_values) {
        ++group_start[r + 1];
    }
    for (uint32_t r = 0; r < ranks; ++r) {
        group_start[r + 1] += group_start[r];
    }
    std::vector<std::pair<int64_t, int64_t>> grouped(segment_values.size());
    {
        std::vector<size_t> next(group_start.begin(), group_start.end() - 1);
        for (size_t segment = 0; segment < segment_values.size(); ++segment) {
            const int64_t end = segment + 1 < segment_starts.size() ? segment_starts[segment + 1] : total;
            grouped[next[segment_values[segment]]++] = {segment_starts[segment], end};
        }
    }
    std::vector<uint32_t>().swap(segment_values);
    std::vector<uint32_t>().swap(segment_starts);

    // The groups from the other end, each still in row order.
    std::vector<std::pair<int64_t, int64_t>> descending;
    descending.reserve(grouped.size());
    for (uint32_t r = ranks; r-- > 0;) {
        descending.insert(descending.end(), grouped.begin() + static_cast<std::ptrdiff_t>(group_start[r]),
                          grouped.begin() + static_cast<std::ptrdiff_t>(group_start[r + 1]));
    }
    auto record = std::make_shared<ConcordanceLazySortOrders>();
    record->base_rows = base_rows;
    record->column = column;
    record->ascending = ConcordanceRowOrder(std::make_shared<ConcordanceRangeOrder>(std::move(grouped)));
    record->descending = ConcordanceRowOrder(std::make_shared<ConcordanceRangeOrder>(std::move(descending)));
    lazy_orders_ = record;
    return record;
}

// --- Key sort ----------------------------------------------------------------------------------

QString ConcordanceTableModel::_token_sort_text(const ConcordanceRow &record) const
{
    const veldran::concordance::ConcordanceFileRecord *file = file_at(record.file_index);
    if (file == nullptr) {
        return QString();
    }
    std::u32string text;
    token_sort_text_of(file->text, record.start, record.end, text);
    return veldran::qstring_from_code_points(text);
}

std::shared_ptr<const ConcordanceSortKeys> ConcordanceTableModel::_sort_keys(std::optional<int> column)
{
    const auto cached = sort_key_cache_.find(column);
    if (cached != sort_key_cache_.end() && cached->second) {
        return cached->second;
    }
    const size_t n = rows_->size();
    auto pair = std::make_shared<ConcordanceSortKeys>();
    pair->keys.assign(n, ConcordanceSortKeys::no_key);
    auto store = [&](int64_t original, int64_t key) {
        if (original >= 0 && original < static_cast<int64_t>(n)) {
            pair->keys[static_cast<size_t>(original)] = key;
        } else {
            pair->fallback_keys[original] = key;
        }
    };
    // Columns with a natural key store value ids first and ranks once all values are known.
    auto to_ranks = [&](const std::vector<uint32_t> &rank) {
        for (int64_t &key : pair->keys) {
            if (key != ConcordanceSortKeys::no_key) {
                key = rank[static_cast<size_t>(key)];
            }
        }
        for (auto &entry : pair->fallback_keys) {
            entry.second = rank[static_cast<size_t>(entry.second)];
        }
    };
    const int which = column.value_or(-1);
    if (which == 0 || which == 4) {
        RankedValues<QString, NaturalSortKey> texts;
        rows_->for_each([&](const ConcordanceRow &row) {
            QString value;
            if (which == 0) {
                value = row.speaker;
            } else if (const auto *file = file_at(row.file_index)) {
                value = file->name;
            }
            store(row.original_order, texts.id(value, natural_key_of_qstring));
            return true;
        });
        to_ranks(texts.ranks().first);
    } else if (which == 2) {
        RankedValues<std::u32string, NaturalSortKey> tokens;
        std::u32string text;
        rows_->for_each([&](const ConcordanceRow &row) {
            text.clear();
            if (const auto *file = file_at(row.file_index)) {
                token_sort_text_of(file->text, row.start, row.end, text);
            }
            store(row.original_order, tokens.id(text, natural_key_of_text));
            return true;
        });
        to_ranks(tokens.ranks().first);
    } else if (which == 5) {
        RankedValues<int64_t, LineSortKey> lines;
        rows_->for_each([&](const ConcordanceRow &row) {
            store(row.original_order, lines.id(row.line_number, [](int64_t value) {
                LineSortKey key;
                key.number = value;
                return key;
            }));
            return true;
        });
        to_ranks(lines.ranks().first);
    } else {
        veldran::models::for_each_original_order(*rows_, [&](size_t, int64_t original) { store(original, original); });
    }
    ++sort_key_computations_;
    sort_key_cache_[column] = pair;
    return pair;
}

void ConcordanceTableModel::sort_rows(std::optional<int> column, Qt::SortOrder order)
{
    if (!column) {
        if (const auto *view = dynamic_cast<const ConcordanceIndexedRows *>(rows_.get())) {
            install_rows(view->base_rows, true);
            return;
        }
        // The search order has one direction: a descending request without a column would
        // otherwise leave reversed rows marked as being in search order.
        order = Qt::AscendingOrder;
    } else if (const ConcordanceLazySortOrdersPtr lazy = _lazy_sort_orders(*column)) {
        const ConcordanceRowOrder &wanted = order == Qt::DescendingOrder ? lazy->descending : lazy->ascending;
        install_rows(std::make_shared<ConcordanceIndexedRows>(lazy->base_rows, wanted), false);
        return;
    }

    const std::shared_ptr<const ConcordanceSortKeys> keys = _sort_keys(column);
    const uint32_t n = checked_row_count(rows_->size());
    std::vector<int64_t> row_keys(n);
    veldran::models::for_each_original_order(
        *rows_, [&](size_t position, int64_t original) { row_keys[position] = keys->key_of(original); });
    std::vector<uint32_t> order_of_rows(n);
    std::iota(order_of_rows.begin(), order_of_rows.end(), 0U);
    if (order == Qt::DescendingOrder) {
        std::stable_sort(order_of_rows.begin(), order_of_rows.end(),
                         [&](uint32_t a, uint32_t b) { return row_keys[a] > row_keys[b]; });
    } else {
        std::stable_sort(order_of_rows.begin(), order_of_rows.end(),
                         [&](uint32_t a, uint32_t b) { return row_keys[a] < row_keys[b]; });
    }
    std::vector<int64_t>().swap(row_keys);
    auto sorted = std::make_shared<ConcordanceRowList>();
    sorted->reserve(n);
    for (const uint32_t position : order_of_rows) {
        sorted->append(rows_->item(position));
    }
    install_rows(std::move(sorted), !column);
}
