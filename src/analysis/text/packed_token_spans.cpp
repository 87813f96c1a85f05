/*
 * Turns list-style positions and slices into row numbers and reads those rows out of the packed
 * offset array. Single reads go through resolve_index and slices through resolve_slice; both then
 * call read_row with a row count taken once, because the reversed mapping counts rows from the
 * end. Appending checks both offsets before storing either, so a rejected span leaves no half pair
 * behind.
 */
#include "analysis/text/packed_token_spans.h"

#include <limits>

namespace veldran::text_processing {

IndexError::IndexError(int64_t index, ::veldran::CodeLocation where)
    : ::veldran::Error("index out of range: " + std::to_string(index), std::move(where)), index_(index)
{
}

SliceRange resolve_slice(int64_t length, std::optional<int64_t> start, std::optional<int64_t> stop,
                         std::optional<int64_t> step)
{
    SliceRange r;
    r.step = step.value_or(1);
    if (r.step == 0) {
        throw ValueError("slice step cannot be zero");
    }
    // The least integer has no negation; a step that long selects one position anyway.
    if (r.step < -std::numeric_limits<int64_t>::max()) {
        r.step = -std::numeric_limits<int64_t>::max();
    }
    // Bounds of the clamping: 0..length for a forward step, -1..length-1 for a backward one.
    const int64_t lower = r.step > 0 ? 0 : -1;
    const int64_t upper = r.step > 0 ? length : length - 1;
    auto resolve = [&](std::optional<int64_t> value, int64_t absent) {
        // Only a value the caller gives is shifted by the length. The absent stop of a backward
        // slice is -1 and must stay so: it means one before row 0, not the last row.
        if (!value) {
            return absent;
        }
        int64_t v = *value;
        if (v < 0) {
            v += length;
            if (v < lower) {
                v = lower;
            }
        } else if (v > upper) {
            v = upper;
        }
        return v;
    };
    r.start = resolve(start, r.step > 0 ? lower : upper);
    r.stop = resolve(stop, r.step > 0 ? upper : lower);
    if (r.step > 0) {
        r.count = r.start < r.stop ? (r.stop - r.start - 1) / r.step + 1 : 0;
    } else {
        // Length 5, step -2 and no bounds give start 4 and stop -1, so (4 + 1 - 1) / 2 + 1 = 3
        // positions: 4, 2 and 0.
        r.count = r.stop < r.start ? (r.start - r.stop - 1) / (-r.step) + 1 : 0;
    }
    return r;
}

int64_t resolve_index(int64_t length, int64_t index)
{
    if (index < 0) {
        index += length;
    }
    if (index < 0 || index >= length) {
        // The error carries the shifted value: index -5 at length 3 is reported as -2.
        throw IndexError(index);
    }
    return index;
}

void PackedTokenSpans::append(int64_t start, int64_t end)
{
    constexpr int64_t max_value = std::numeric_limits<uint32_t>::max();
    if (start < 0 || start > max_value || end < 0 || end > max_value) {
        throw OverflowError("span offset outside the unsigned 32-bit range");
    }
    offsets_.push_back(static_cast<uint32_t>(start));
    offsets_.push_back(static_cast<uint32_t>(end));
}

TokenSpan PackedTokenSpans::at(int64_t row) const
{
    const size_t n = size();
    const int64_t resolved = resolve_index(static_cast<int64_t>(n), row);
    // In reverse mode with length 10, a lone stored pair (2, 5) reads as (10 - 5, 10 - 2) = (5,
    // 8).
    return read_row(static_cast<size_t>(resolved), n);
}

std::vector<TokenSpan> PackedTokenSpans::slice(std::optional<int64_t> start, std::optional<int64_t> stop,
                                               std::optional<int64_t> step) const
{
    const size_t n = size();
    const SliceRange r = resolve_slice(static_cast<int64_t>(n), start, stop, step);
    std::vector<TokenSpan> out;
    out.reserve(static_cast<size_t>(r.count));
    for (int64_t k = 0; k < r.count; ++k) {
        out.push_back(read_row(static_cast<size_t>(r.at(k)), n));
    }
    return out;
}

std::vector<TokenSpan> PackedTokenSpans::to_list() const
{
    const size_t n = size();
    std::vector<TokenSpan> out;
    out.reserve(n);
    for (size_t row = 0; row < n; ++row) {
        out.push_back(read_row(row, n));
    }
    return out;
}

// Swapping with a temporary gives the memory back, which vector::clear() need not do.
void PackedTokenSpans::clear() { std::vector<uint32_t>().swap(offsets_); }

}  // namespace veldran::text_processing
