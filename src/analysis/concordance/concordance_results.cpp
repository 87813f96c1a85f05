/*
 * Holds search rows in compact form and builds a full row from its span only when one is read.
 * Lazy blocks and range orders both keep running totals, so a position is found by an upper-bound
 * search over them, while their for_each walks simply count along. An indexed view turns a place
 * into a position through its row order and lets the base rows build the row. Span storage is held
 * by shared pointers, so clearing one holder frees only what no other holder still uses.
 */
#include "analysis/concordance/concordance_results.h"

#include <algorithm>

namespace veldran::concordance {

bool operator==(const ConcordanceRow &a, const ConcordanceRow &b)
{
    // Takes in every field, original_order too, so the same match at another place in the search
    // order compares unequal. A new row field has to be added here.
    return a.original_order == b.original_order && a.speaker == b.speaker && a.file_index == b.file_index &&
           a.line_number == b.line_number && a.line_start == b.line_start && a.start == b.start && a.end == b.end &&
           a.open_ended_match == b.open_ended_match && a.match_is_comment == b.match_is_comment;
}

int64_t last_at_or_before(const OffsetArray &starts, int64_t offset)
{
    // A negative offset cast to unsigned would become huge and select the last entry.
    if (offset < 0) {
        return -1;
    }
    // Compared as 64-bit values, so an offset beyond the 32-bit range is not cut short. With
    // starts 0, 10, 25 and offset 10, the search stops at 25 (index 2) and the result is 1.
    const auto found = std::upper_bound(starts.begin(), starts.end(), static_cast<uint64_t>(offset),
                                        [](uint64_t value, uint32_t entry) { return value < entry; });
    return static_cast<int64_t>(found - starts.begin()) - 1;
}

// --- ConcordanceFlatSpans -------------------------------------------------------------------

namespace {

// One array shared by every empty span list, so that making or clearing one allocates nothing.
const OffsetArrayPtr &empty_offsets()
{
    static const OffsetArrayPtr empty = std::make_shared<const OffsetArray>();
    return empty;
}

}  // namespace

ConcordanceFlatSpans::ConcordanceFlatSpans() : ConcordanceFlatSpans(empty_offsets()) {}

ConcordanceFlatSpans::ConcordanceFlatSpans(OffsetArrayPtr offsets)
{
    if (!offsets) {
        offsets = empty_offsets();
    }
    // The pointer and size must be read before the move below leaves offsets null.
    data_ = offsets->data();
    pairs_ = offsets->size() / 2;
    owner_ = std::move(offsets);
}

ConcordanceFlatSpans::ConcordanceFlatSpans(std::shared_ptr<const void> owner, const uint32_t *data, size_t pairs)
    : owner_(std::move(owner)), data_(data), pairs_(pairs)
{
}

// Assigning a fresh object drops this holder's share of the owner and never writes to the pairs.
void ConcordanceFlatSpans::clear() { *this = ConcordanceFlatSpans(); }

// --- ConcordanceRowSequence -------------------------------------------------------------------

void ConcordanceRowSequence::for_each(const std::function<bool(const ConcordanceRow &)> &f) const
{
    const size_t n = size();
    for (size_t position = 0; position < n; ++position) {
        if (!f(item(position))) {
            return;
        }
    }
}

ConcordanceRow ConcordanceRowSequence::at(int64_t position) const
{
    return item(static_cast<size_t>(text_processing::resolve_index(static_cast<int64_t>(size()), position)));
}

std::vector<ConcordanceRow> ConcordanceRowSequence::slice(std::optional<int64_t> start, std::optional<int64_t> stop,
                                                          std::optional<int64_t> step) const
{
    const text_processing::SliceRange range =
        text_processing::resolve_slice(static_cast<int64_t>(size()), start, stop, step);
    std::vector<ConcordanceRow> out;
    out.reserve(static_cast<size_t>(range.count));
    for (int64_t k = 0; k < range.count; ++k) {
        out.push_back(item(static_cast<size_t>(range.at(k))));
    }
    return out;
}

std::vector<ConcordanceRow> ConcordanceRowSequence::to_list() const
{
    std::vector<ConcordanceRow> out;
    out.reserve(size());
    for_each([&out](const ConcordanceRow &row) {
        out.push_back(row);
        return true;
    });
    return out;
}

void ConcordanceRowList::for_each(const std::function<bool(const ConcordanceRow &)> &f) const
{
    // Passes references to the stored rows, where the inherited walk would copy each row through
    // item().
    for (const ConcordanceRow &row : rows_) {
        if (!f(row)) {
            return;
        }
    }
}

// --- ConcordanceLazyRows -----------------------------------------------------------------------

size_t ConcordanceLazyRows::append_block(int64_t file_index, ConcordanceFlatSpans spans, OffsetArrayPtr line_starts,
                                         LineNumberArrayPtr line_numbers, OffsetArrayPtr speaker_starts,
                                         SpeakerNameArrayPtr speaker_names)
{
    // Counted before spans is moved into the block.
    const size_t added = spans.size();
    // Leaving empty blocks out keeps cumulative_ends_ strictly ascending, with one entry per
    // block.
    if (added == 0) {
        return 0;
    }
    const size_t before = size();
    blocks_.push_back(ConcordanceLazyBlock{file_index, std::move(spans), std::move(line_starts),
                                           std::move(line_numbers), std::move(speaker_starts),
                                           std::move(speaker_names)});
    // Holds the row count up to and including this block: blocks of 3 and 2 rows give 3 and 5.
    cumulative_ends_.push_back(before + added);
    return added;
}

size_t ConcordanceLazyRows::append_copied_block(int64_t file_index, const uint32_t *offsets, size_t pairs,
                                                OffsetArrayPtr line_starts, LineNumberArrayPtr line_numbers,
                                                OffsetArrayPtr speaker_starts, SpeakerNameArrayPtr speaker_names)
{
    if (pairs == 0) {
        return 0;
    }
    // A chunk holds 64K rows (512 KB); a larger block gets a chunk of its own size. The
    // chunk's pages are first touched when written, so its unused end costs nothing.
    constexpr size_t CHUNK_OFFSETS = size_t(1) << 17;
    const size_t needed = 2 * pairs;
    // A block never straddles two chunks, since its spans need one contiguous stretch. The chunk
    // being replaced stays alive through the blocks that point into it.
    if (!chunk_ || chunk_size_ - chunk_used_ < needed) {
        chunk_size_ = std::max(CHUNK_OFFSETS, needed);
        // The array deleter is needed because shared_ptr<uint32_t> would otherwise release the
        // memory with plain delete.
        chunk_.reset(new uint32_t[chunk_size_], std::default_delete<uint32_t[]>());
        chunk_used_ = 0;
    }
    uint32_t *place = chunk_.get() + chunk_used_;
    std::copy(offsets, offsets + needed, place);
    chunk_used_ += needed;
    // The spans take chunk_ itself as owner, so each block keeps its whole chunk alive.
    return append_block(file_index, ConcordanceFlatSpans(chunk_, place, pairs), std::move(line_starts),
                        std::move(line_numbers), std::move(speaker_starts), std::move(speaker_names));
}

void ConcordanceLazyRows::reserve_blocks(size_t blocks)
{
    blocks_.reserve(blocks);
    cumulative_ends_.reserve(blocks);
}

ConcordanceRow ConcordanceLazyRows::_record(const ConcordanceLazyBlock &block, size_t local_row, int64_t original_order)
{
    const TokenSpan span = block.spans.at(static_cast<int64_t>(local_row));
    const OffsetArray &line_starts = *block.line_starts;
    const int64_t line_index = std::max<int64_t>(0, last_at_or_before(line_starts, span.first));
    const int64_t speaker_index = last_at_or_before(*block.speaker_starts, span.first);

    ConcordanceRow row;
    row.original_order = original_order;
    if (speaker_index >= 0) {
        row.speaker = block.speaker_names->at(static_cast<size_t>(speaker_index));
    }
    row.file_index = block.file_index;
    // Line numbers run parallel to line starts; at() throws if the array is too short for the
    // index.
    row.line_number = block.line_numbers->at(static_cast<size_t>(line_index));
    row.line_start = line_starts.at(static_cast<size_t>(line_index));
    row.start = span.first;
    row.end = span.second;
    return row;
}

ConcordanceRow ConcordanceLazyRows::item(size_t position) const
{
    // Finds the first block whose end lies beyond the position. With ends 3 and 5, position 2 is
    // row 2 of block 0, and position 3 is row 0 of block 1.
    const auto found = std::upper_bound(cumulative_ends_.begin(), cumulative_ends_.end(), position);
    const size_t block_index = static_cast<size_t>(found - cumulative_ends_.begin());
    const size_t block_start = block_index == 0 ? 0 : cumulative_ends_[block_index - 1];
    return _record(blocks_.at(block_index), position - block_start, static_cast<int64_t>(position));
}

void ConcordanceLazyRows::clear()
{
    for (ConcordanceLazyBlock &block : blocks_) {
        block.spans.clear();
    }
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<ConcordanceLazyBlock>().swap(blocks_);
    std::vector<size_t>().swap(cumulative_ends_);
    // Without a chunk, the next copied block allocates a new one, so rows can be appended again
    // after clear().
    chunk_.reset();
    chunk_used_ = 0;
    chunk_size_ = 0;
}

void ConcordanceLazyRows::for_each(const std::function<bool(const ConcordanceRow &)> &f) const
{
    // Runs on across blocks, so each row gets the same original_order as item() gives it, without
    // a block search per row.
    int64_t original_order = 0;
    for (const ConcordanceLazyBlock &block : blocks_) {
        const size_t n = block.spans.size();
        for (size_t local_row = 0; local_row < n; ++local_row) {
            if (!f(_record(block, local_row, original_order))) {
                return;
            }
            ++original_order;
        }
    }
}

// --- ConcordanceRangeOrder ---------------------------------------------------------------------

// Ranges handed over are kept in place, not copied.
ConcordanceRangeOrder::ConcordanceRangeOrder(std::vector<std::pair<int64_t, int64_t>> ranges)
    : starts_and_ends_(std::move(ranges))
{
    // An inverted range would make the running totals fall, and item() needs them ascending for
    // its search.
    starts_and_ends_.erase(
        std::remove_if(starts_and_ends_.begin(), starts_and_ends_.end(),
                       [](const std::pair<int64_t, int64_t> &range) { return range.second <= range.first; }),
        starts_and_ends_.end());
    int64_t total = 0;
    // Overwrites each end with the running total, after its length has been taken. Ranges 10-13
    // and 2-4 become (10, 3) and (2, 5).
    for (auto &[start, end] : starts_and_ends_) {
        total += end - start;
        end = total;
    }
}

int64_t ConcordanceRangeOrder::item(size_t position) const
{
    const int64_t row = static_cast<int64_t>(position);
    const auto found = std::upper_bound(
        starts_and_ends_.begin(), starts_and_ends_.end(), row,
        [](int64_t wanted, const std::pair<int64_t, int64_t> &range) { return wanted < range.second; });
    const size_t range_index = static_cast<size_t>(found - starts_and_ends_.begin());
    // Adds the offset within the range to its start. With (10, 3) and (2, 5), position 4 falls in
    // the second range and gives 2 + 4 - 3 = 3. A position past the last total makes at() throw.
    return starts_and_ends_.at(range_index).first + row - cumulative_end_before(range_index);
}

void ConcordanceRangeOrder::clear() { std::vector<std::pair<int64_t, int64_t>>().swap(starts_and_ends_); }

void ConcordanceRangeOrder::for_each(const std::function<bool(int64_t)> &f) const
{
    for (size_t range = 0; range < starts_and_ends_.size(); ++range) {
        const int64_t start = starts_and_ends_[range].first;
        // Recovers the exclusive end from the totals: for (2, 5) after a total of 3 it is 2 + 5 -
        // 3 = 4.
        const int64_t end = start + starts_and_ends_[range].second - cumulative_end_before(range);
        for (int64_t position = start; position < end; ++position) {
            if (!f(position)) {
                return;
            }
        }
    }
}

// --- ConcordanceRowOrder / ConcordanceIndexedRows ---------------------------------------------

size_t ConcordanceRowOrder::size() const
{
    if (const OffsetArrayPtr *array = positions()) {
        return (*array)->size();
    }
    return (*ranges())->size();
}

int64_t ConcordanceRowOrder::item(size_t place) const
{
    if (const OffsetArrayPtr *array = positions()) {
        // Not bounds-checked, so the place must be below size().
        return (**array)[place];
    }
    return (*ranges())->item(place);
}

void ConcordanceRowOrder::clear()
{
    // The range order is cleared through its shared pointer, so every other holder of it sees it
    // empty too.
    if (const auto *range_order = ranges()) {
        (*range_order)->clear();
    }
}

void ConcordanceIndexedRows::clear()
{
    if (base_rows) {
        base_rows->clear();
    }
    row_order.clear();
}

void ConcordanceIndexedRows::for_each(const std::function<bool(const ConcordanceRow &)> &f) const
{
    // Walking the ranges directly spares the search that item() would make for each place.
    if (const auto *range_order = row_order.ranges()) {
        (*range_order)->for_each([&](int64_t position) { return f(base_rows->at(position)); });
        return;
    }
    // The qualified name picks the inherited walk, which goes through item(); an unqualified call
    // would recurse into this override.
    ConcordanceRowSequence::for_each(f);
}

}  // namespace veldran::concordance
