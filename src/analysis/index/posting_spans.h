#pragma once

// Reading retained postings as (start, end) pairs, and merging the postings of several
// words into one source-ordered span array per text: the span hint a one-word concordance
// takes instead of scanning when every matching word's postings are complete.

#include "analysis/index/word_index_data.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace veldran::analysis_index {

// The (start, end) pairs of a packed offset array, read on demand: elements 0 and 1, 2 and
// 3, ...; an odd last element is ignored. The array must outlive the range.
class SpanPairs {
public:
    explicit SpanPairs(const SpanArray &offsets) : offsets_(&offsets) {}

    class iterator {
    public:
        using value_type = std::pair<std::uint32_t, std::uint32_t>;
        iterator(const SpanArray *offsets, std::size_t position) : offsets_(offsets), position_(position) {}
        value_type operator*() const { return {(*offsets_)[position_], (*offsets_)[position_ + 1]}; }
        iterator &operator++()
        {
            position_ += 2;
            return *this;
        }
        bool operator==(const iterator &other) const { return position_ == other.position_; }
        bool operator!=(const iterator &other) const { return position_ != other.position_; }

    private:
        const SpanArray *offsets_;
        std::size_t position_;
    };

    iterator begin() const { return iterator(offsets_, 0); }
    iterator end() const { return iterator(offsets_, size() * 2); }
    std::size_t size() const { return offsets_->size() / 2; }

private:
    const SpanArray *offsets_;
};

inline SpanPairs span_pairs(const SpanArray &offsets) { return SpanPairs(offsets); }

// For each file of `selected_files` in order, the pairs of every token of `tokens` in that
// file merged by start, then end; equal pairs keep the order of their tokens and are not
// merged away. Files without any pair are left out; a repeated file keeps its first place.
// Each input array must be in text order. The inputs are only read, never changed: a
// file with pairs of one token only gets that token's array itself (when it holds whole
// pairs), the others new arrays.
ByName<SpanArrayPtr> merge_indexed_spans(const SpanTable &indexed, const std::vector<WordId> &tokens,
                                         const std::vector<QString> &selected_files);

}  // namespace veldran::analysis_index
