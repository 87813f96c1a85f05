#pragma once

// The compact containers in which a concordance search hands its rows to the table
// model. A one-word search keeps only its match spans per file and works out a row's
// line and speaker when the row is read; sorting builds an order over those rows instead
// of copying them. Every container reads like a Python sequence: a length, positions
// that count from the end when negative (IndexError carrying the adjusted position
// outside), slices, iteration and clear().

#include "analysis/corpus/speaker_name_array.h"
#include "analysis/text/packed_token_spans.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace veldran::concordance {

using text_processing::IndexError;
using text_processing::TokenSpan;

using OffsetArray = std::vector<uint32_t>;
using OffsetArrayPtr = std::shared_ptr<const OffsetArray>;
using LineNumberArray = std::vector<int64_t>;
using LineNumberArrayPtr = std::shared_ptr<const LineNumberArray>;
using veldran::SpeakerNameArray;
using veldran::SpeakerNameArrayPtr;

// One result row: where a match lies (offsets are code points of its file's text, whose
// lines are joined by one line feed each) and what it belongs to.
struct ConcordanceRow {
    int64_t original_order = 0;  // position in search order, from 0
    QString speaker;             // code without brackets; "" before the file's first code
    int64_t file_index = 0;      // position of the file's record in the result files
    int64_t line_number = 0;
    int64_t line_start = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool open_ended_match = false;  // between markers, no closing marker: runs to the text's end
    bool match_is_comment = false;  // starts inside a parenthetical comment

    friend bool operator==(const ConcordanceRow &a, const ConcordanceRow &b);
    friend bool operator!=(const ConcordanceRow &a, const ConcordanceRow &b) { return !(a == b); }
};

// Position of the last entry at or before `offset` (bisect_right minus one): -1 when
// every entry lies after it.
int64_t last_at_or_before(const OffsetArray &starts, int64_t offset);

// Shared Python-sequence behaviour over a container that gives its length and its item
// at a checked, non-negative position.
template <typename Derived, typename Item>
class PythonSequence {
public:
    // Negative positions count from the end; IndexError carrying the adjusted position.
    Item operator[](int64_t position) const { return at(position); }
    Item at(int64_t position) const
    {
        const int64_t length = static_cast<int64_t>(self().size());
        return self().item(static_cast<size_t>(text_processing::resolve_index(length, position)));
    }
    // The items a slice selects, in slice order; ValueError for a step of zero.
    std::vector<Item> slice(std::optional<int64_t> start, std::optional<int64_t> stop,
                            std::optional<int64_t> step = std::nullopt) const
    {
        const text_processing::SliceRange range =
            text_processing::resolve_slice(static_cast<int64_t>(self().size()), start, stop, step);
        std::vector<Item> out;
        out.reserve(static_cast<size_t>(range.count));
        for (int64_t k = 0; k < range.count; ++k) {
            out.push_back(self().item(static_cast<size_t>(range.at(k))));
        }
        return out;
    }

private:
    const Derived &self() const { return static_cast<const Derived &>(*this); }
};

// (start, end) pairs laid out flat, start0, end0, start1, end1, ..., read without copying
// them: the pairs may be a word index's own array or a stretch of a search's row storage,
// so they are never changed; clear() only lets go of them. An unpaired last offset of a
// whole array is never read.
class ConcordanceFlatSpans : public PythonSequence<ConcordanceFlatSpans, TokenSpan> {
public:
    ConcordanceFlatSpans();
    // Every pair of the array.
    explicit ConcordanceFlatSpans(OffsetArrayPtr offsets);
    // `pairs` pairs from `data`, which `owner` keeps alive.
    ConcordanceFlatSpans(std::shared_ptr<const void> owner, const uint32_t *data, size_t pairs);

    size_t size() const { return pairs_; }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    TokenSpan item(size_t pair) const { return {data_[2 * pair], data_[2 * pair + 1]}; }
    uint32_t start_at(size_t pair) const { return data_[2 * pair]; }
    // The first offset; 2 * size() offsets follow it.
    const uint32_t *data() const { return data_; }
    void clear();

    // Iteration keeps the pairs it started with, so a clear() meanwhile does not cut it.
    class const_iterator {
    public:
        using value_type = TokenSpan;
        using difference_type = std::ptrdiff_t;
        using reference = TokenSpan;
        using pointer = void;
        using iterator_category = std::input_iterator_tag;

        const_iterator(std::shared_ptr<const void> owner, const uint32_t *data, size_t pair)
            : owner_(std::move(owner)), data_(data), pair_(pair)
        {
        }
        TokenSpan operator*() const { return {data_[2 * pair_], data_[2 * pair_ + 1]}; }
        const_iterator &operator++()
        {
            ++pair_;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return pair_ == o.pair_; }
        bool operator!=(const const_iterator &o) const { return pair_ != o.pair_; }

    private:
        std::shared_ptr<const void> owner_;
        const uint32_t *data_;
        size_t pair_;
    };
    const_iterator begin() const { return const_iterator(owner_, data_, 0); }
    const_iterator end() const { return const_iterator(owner_, data_, size()); }

private:
    std::shared_ptr<const void> owner_;
    const uint32_t *data_ = nullptr;
    size_t pairs_ = 0;
};

// What the table model holds as rows: a plain list, lazy rows or a reordered view. Views
// and models share a sequence by pointer; reading never changes it.
class ConcordanceRowSequence {
public:
    virtual ~ConcordanceRowSequence() = default;

    virtual size_t size() const = 0;
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    // The row at a non-negative position below size(); the base rows of a view may still
    // fail with their own IndexError.
    virtual ConcordanceRow item(size_t position) const = 0;
    // Gives up the storage; the length becomes 0.
    virtual void clear() = 0;
    // Every row in position order; f returning false stops the walk.
    virtual void for_each(const std::function<bool(const ConcordanceRow &)> &f) const;

    ConcordanceRow operator[](int64_t position) const { return at(position); }
    ConcordanceRow at(int64_t position) const;
    std::vector<ConcordanceRow> slice(std::optional<int64_t> start, std::optional<int64_t> stop,
                                      std::optional<int64_t> step = std::nullopt) const;
    std::vector<ConcordanceRow> to_list() const;
};
using ConcordanceRowSequencePtr = std::shared_ptr<ConcordanceRowSequence>;

// Rows built one per match, in search order.
class ConcordanceRowList : public ConcordanceRowSequence {
public:
    ConcordanceRowList() = default;
    explicit ConcordanceRowList(std::vector<ConcordanceRow> rows) : rows_(std::move(rows)) {}

    size_t size() const override { return rows_.size(); }
    ConcordanceRow item(size_t position) const override { return rows_[position]; }
    void clear() override { std::vector<ConcordanceRow>().swap(rows_); }
    void for_each(const std::function<bool(const ConcordanceRow &)> &f) const override;

    void append(ConcordanceRow row) { rows_.push_back(std::move(row)); }
    void reserve(size_t rows) { rows_.reserve(rows); }
    const std::vector<ConcordanceRow> &rows() const { return rows_; }

private:
    std::vector<ConcordanceRow> rows_;
};

// One file's matches of a one-word search with the arrays that place them: line starts
// with their numbers, speaker code starts with their codes. The table model's lazy sorts
// read these six fields directly.
struct ConcordanceLazyBlock {
    int64_t file_index = 0;
    ConcordanceFlatSpans spans;
    OffsetArrayPtr line_starts;
    LineNumberArrayPtr line_numbers;
    OffsetArrayPtr speaker_starts;
    SpeakerNameArrayPtr speaker_names;
};

// The rows of a one-word search as one block per file; a row's line and speaker are found
// when it is read (three upper-bound searches), so a match costs its eight bytes of span.
// Spans copied in are kept in large chunks of the rows' own, filled in turn: no per-file
// array, and no doubling copy of everything found so far as the rows grow.
class ConcordanceLazyRows : public ConcordanceRowSequence {
public:
    // Stores the block unless it has no span; returns the number of rows added.
    size_t append_block(int64_t file_index, ConcordanceFlatSpans spans, OffsetArrayPtr line_starts,
                        LineNumberArrayPtr line_numbers, OffsetArrayPtr speaker_starts,
                        SpeakerNameArrayPtr speaker_names);
    // The same for `pairs` pairs at `offsets`, copied into the rows' own storage.
    size_t append_copied_block(int64_t file_index, const uint32_t *offsets, size_t pairs, OffsetArrayPtr line_starts,
                               LineNumberArrayPtr line_numbers, OffsetArrayPtr speaker_starts,
                               SpeakerNameArrayPtr speaker_names);
    // Room for this many blocks, so that the block list is not copied as it grows.
    void reserve_blocks(size_t blocks);

    size_t size() const override { return cumulative_ends_.empty() ? 0 : cumulative_ends_.back(); }
    ConcordanceRow item(size_t position) const override;
    // Clears every block's spans (an index's shared arrays stay intact) and drops the blocks.
    void clear() override;
    void for_each(const std::function<bool(const ConcordanceRow &)> &f) const override;

    // The row for the local_row-th span of a block.
    static ConcordanceRow _record(const ConcordanceLazyBlock &block, size_t local_row, int64_t original_order);

    const std::vector<ConcordanceLazyBlock> &blocks() const { return blocks_; }
    const std::vector<size_t> &cumulative_ends() const { return cumulative_ends_; }

private:
    std::vector<ConcordanceLazyBlock> blocks_;
    std::vector<size_t> cumulative_ends_;
    // The chunk being filled, its offsets in use and its size in offsets.
    std::shared_ptr<uint32_t> chunk_;
    size_t chunk_used_ = 0;
    size_t chunk_size_ = 0;
};

// A row order given as ranges of original positions, start to end (end exclusive), in the
// order given: memory per range rather than per row. Empty ranges are dropped; overlaps
// are kept.
class ConcordanceRangeOrder : public PythonSequence<ConcordanceRangeOrder, int64_t> {
public:
    ConcordanceRangeOrder() = default;
    explicit ConcordanceRangeOrder(std::vector<std::pair<int64_t, int64_t>> ranges);

    size_t size() const { return starts_and_ends_.empty() ? 0 : static_cast<size_t>(starts_and_ends_.back().second); }
    size_t length() const { return size(); }
    int64_t item(size_t position) const;
    void clear();
    // Every position, range by range, without searching.
    void for_each(const std::function<bool(int64_t)> &f) const;

private:
    // Each range as its start and the number of positions up to its end, counted over every
    // range before it: a range's length is the difference from the one before, so sorts
    // that hand over millions of ranges keep two numbers a range, in the vector they gave.
    std::vector<std::pair<int64_t, int64_t>> starts_and_ends_;

    int64_t cumulative_end_before(size_t range) const { return range == 0 ? 0 : starts_and_ends_[range - 1].second; }
};

// A row order: a compact array of positions (left as it is by clear()) or a range order.
class ConcordanceRowOrder {
public:
    ConcordanceRowOrder() : order_(std::make_shared<const OffsetArray>()) {}
    ConcordanceRowOrder(OffsetArrayPtr positions) : order_(std::move(positions)) {}
    ConcordanceRowOrder(std::shared_ptr<ConcordanceRangeOrder> ranges) : order_(std::move(ranges)) {}

    size_t size() const;
    // The position at a non-negative place below size().
    int64_t item(size_t place) const;
    void clear();
    const OffsetArrayPtr *positions() const { return std::get_if<OffsetArrayPtr>(&order_); }
    const std::shared_ptr<ConcordanceRangeOrder> *ranges() const
    {
        return std::get_if<std::shared_ptr<ConcordanceRangeOrder>>(&order_);
    }

private:
    std::variant<OffsetArrayPtr, std::shared_ptr<ConcordanceRangeOrder>> order_;
};

// The base rows seen through a row order, without copying a row. A row keeps the
// original order it has in the base rows.
class ConcordanceIndexedRows : public ConcordanceRowSequence {
public:
    ConcordanceIndexedRows(ConcordanceRowSequencePtr base, ConcordanceRowOrder order)
        : base_rows(std::move(base)), row_order(std::move(order))
    {
    }

    size_t size() const override { return row_order.size(); }
    ConcordanceRow item(size_t position) const override { return base_rows->at(row_order.item(position)); }
    // Clears the base rows, then the order (a position array stays as it is).
    void clear() override;
    void for_each(const std::function<bool(const ConcordanceRow &)> &f) const override;

    ConcordanceRowSequencePtr base_rows;
    ConcordanceRowOrder row_order;
};

}  // namespace veldran::concordance
