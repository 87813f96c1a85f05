#pragma once

// A compact container of token spans for very broad searches: two unsigned 32-bit
// offsets per span in one array, pairs built only when read. It reads like a list of
// (start, end) pairs: length, position (negative from the end), slice, iteration.
//
// In reverse mode it holds spans found in the reversal of a text of L characters and
// presents them as spans of the forward text in forward order, mapping on each read
// rather than rewriting the array.

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace veldran::text_processing {

// A position outside the sequence. index() is the position after a negative one has had
// the length added.
class IndexError : public ::veldran::Error {
public:
    explicit IndexError(int64_t index, ::veldran::CodeLocation where = ::veldran::current_location());
    int64_t index() const noexcept { return index_; }
    const char *type_name() const noexcept override { return "IndexError"; }

private:
    int64_t index_;
};

// An invalid argument, such as a slice step of zero.
VELDRAN_DECLARE_ERROR(ValueError, ::veldran::Error);
// A value outside the unsigned 32-bit range of the storage.
VELDRAN_DECLARE_ERROR(OverflowError, ::veldran::Error);

// A slice resolved against a length, with the standard half-open rules: the positions
// start, start + step, ... while before stop (after stop for a negative step).
struct SliceRange {
    int64_t start = 0;
    int64_t stop = 0;
    int64_t step = 1;
    int64_t count = 0;  // number of positions selected

    int64_t at(int64_t k) const { return start + k * step; }
};

// Resolves (start, stop, step), each possibly absent, against a sequence of `length`
// items. A step of zero fails with ValueError ("slice step cannot be zero").
SliceRange resolve_slice(int64_t length, std::optional<int64_t> start, std::optional<int64_t> stop,
                         std::optional<int64_t> step);

// Adds the length to a negative position and checks it; fails with IndexError.
int64_t resolve_index(int64_t length, int64_t index);

using TokenSpan = std::pair<int64_t, int64_t>;

// Walks the rows of a span container by position; rows are computed on reading (a packed
// or reversed container stores no pairs), so the iterator yields values.
template <typename Owner>
class SpanRowIterator {
public:
    using value_type = TokenSpan;
    using difference_type = std::ptrdiff_t;
    using reference = TokenSpan;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;

    SpanRowIterator(const Owner *owner, int64_t row) : owner_(owner), row_(row) {}
    TokenSpan operator*() const { return (*owner_)[row_]; }
    SpanRowIterator &operator++()
    {
        ++row_;
        return *this;
    }
    bool operator==(const SpanRowIterator &o) const { return row_ == o.row_; }
    bool operator!=(const SpanRowIterator &o) const { return row_ != o.row_; }

private:
    const Owner *owner_;
    int64_t row_;
};

class PackedTokenSpans {
public:
    explicit PackedTokenSpans(std::optional<int64_t> reverse_source_length = std::nullopt)
        : reverse_source_length_(reverse_source_length)
    {
    }

    // Fails with OverflowError when a value lies outside 0..4294967295; nothing is stored
    // then.
    void append(int64_t start, int64_t end);
    // Unchecked append for callers whose offsets are known to fit (offsets into a text).
    void append_unchecked(uint32_t start, uint32_t end)
    {
        offsets_.push_back(start);
        offsets_.push_back(end);
    }

    size_t size() const { return offsets_.size() / 2; }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }

    // Reading by position; negative positions count from the end. IndexError outside.
    TokenSpan operator[](int64_t row) const { return at(row); }
    TokenSpan at(int64_t row) const;
    // Reading by slice: a new plain list; ValueError for a step of zero.
    std::vector<TokenSpan> slice(std::optional<int64_t> start, std::optional<int64_t> stop,
                                 std::optional<int64_t> step = std::nullopt) const;
    // All rows as a plain list, in row order.
    std::vector<TokenSpan> to_list() const;

    // Releases the storage; the mode and reverse length stay.
    void clear();
    void reserve(size_t spans) { offsets_.reserve(spans * 2); }

    const std::optional<int64_t> &reverse_source_length() const { return reverse_source_length_; }
    const std::vector<uint32_t> &offsets() const { return offsets_; }

    // Iteration takes the number of rows once at its start; rows appended later are not
    // produced, and a clear() during iteration makes the next read fail with IndexError.
    using const_iterator = SpanRowIterator<PackedTokenSpans>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, static_cast<int64_t>(size())); }

private:
    TokenSpan read_row(size_t row, size_t n) const
    {
        if (!reverse_source_length_) {
            return {offsets_[2 * row], offsets_[2 * row + 1]};
        }
        const size_t offset = (n - row - 1) * 2;
        const int64_t length = *reverse_source_length_;
        return {length - static_cast<int64_t>(offsets_[offset + 1]), length - static_cast<int64_t>(offsets_[offset])};
    }

    std::vector<uint32_t> offsets_;
    std::optional<int64_t> reverse_source_length_;
};

}  // namespace veldran::text_processing
