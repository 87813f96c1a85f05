#pragma once

// The published order of sequences: frequency descending, then the words item by item in
// code-point order (a key that is a prefix of another comes first). Each ordered sequence
// is kept as the code-point ranks of its words packed into one integer, so ordering
// compares integers and millions of sequences stay small.

#include "base/large_array.h"
#include "analysis/sequences/sequence_count_map.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::sequence_analysis {

// The count table handed from counting to publishing: every sequence of `width` words
// with its number of occurrences, in the order counting first met it. The ids index
// `vocabulary`; `ranks`, when not empty, gives each id's position in the code-point order
// of the words (ids that already follow that order, as the word index's do, need none).
struct SequenceCountTable {
    int width = 1;
    SequenceCountMap counts;
    std::shared_ptr<const std::vector<std::u32string>> vocabulary;
    std::vector<uint32_t> ranks;

    // The words of a key joined by single spaces.
    std::u32string sequence_text(const SequenceKey &key) const;
};

// The words of a key joined by single spaces.
std::u32string joined_words(const std::vector<std::u32string> &words, const SequenceKey &key, int width);

// Each id's position when the words are sorted by code point.
std::vector<uint32_t> code_point_ranks(const std::vector<std::u32string> &words);

// One of several counts made apart, each over ids of its own: its table, and each of its
// ids' rank among the words of all the counts in code-point order.
struct RankedPartCounts {
    const SequenceCountMap *counts = nullptr;
    std::vector<uint32_t> ranks;
};

class OrderedSequences {
public:
    size_t size() const { return narrow_.size() + wide_.size(); }
    bool empty() const { return size() == 0; }
    int width() const { return width_; }
    int64_t frequency(size_t position) const;
    // Per band of equal frequency, its first position and its frequency, in order.
    const std::vector<std::pair<size_t, int64_t>> &bands() const { return bands_; }
    // The sequence's words as positions in words().
    SequenceKey key(size_t position) const;
    // The words in code-point order.
    const std::shared_ptr<const std::vector<std::u32string>> &words() const { return words_; }
    // The words of the sequence joined by single spaces.
    std::u32string sequence_text(size_t position) const;

private:
    friend std::optional<OrderedSequences> order_sequence_counts(const SequenceCountTable &,
                                                                 const std::function<bool()> &);
    friend std::optional<OrderedSequences> order_part_counts(const std::vector<RankedPartCounts> &,
                                                             std::shared_ptr<const std::vector<std::u32string>>, int,
                                                             size_t, int64_t &, const std::function<bool()> &);

    // Two ranks packed in each half: comparing (high, low) compares the ranks in order.
    struct WideKey {
        uint64_t high = 0;
        uint64_t low = 0;
        friend bool operator<(const WideKey &a, const WideKey &b)
        {
            return a.high < b.high || (a.high == b.high && a.low < b.low);
        }
    };

    int width_ = 1;
    unsigned bits_ = 1;
    LargeArray<uint64_t> narrow_;  // all ranks in one integer, when they fit
    LargeArray<WideKey> wide_;
    std::vector<std::pair<size_t, int64_t>> bands_;
    std::shared_ptr<const std::vector<std::u32string>> words_;
};

// Whether a sequence of `width` ranks of such a vocabulary packs into one 64-bit integer,
// which order_part_counts needs.
bool packs_into_one_integer(int width, size_t vocabulary_size);

// The counts summed, a sequence's occurrences in every part added up, and ordered as
// order_sequence_counts orders one table holding them all; `words` are all the parts'
// words in code-point order, and the ranks must pack into one integer. Sorting distinct
// packed ranks needs neither a merged table nor first-sight order: the sequences are
// dealt by their leading ranks into shards, which are sorted and summed on `threads`
// threads, and then placed in their frequency bands in shard order, runs of shards on
// threads of their own, so each band comes out sorted. `total` receives the occurrences.
// `cancel_requested` is asked on the calling thread between the steps; no value when it
// answered true.
std::optional<OrderedSequences> order_part_counts(const std::vector<RankedPartCounts> &parts,
                                                  std::shared_ptr<const std::vector<std::u32string>> words, int width,
                                                  size_t threads, int64_t &total,
                                                  const std::function<bool()> &cancel_requested);

// Orders a count table. A band of up to 8192 keys is sorted in one piece, a larger one
// digit by digit; `cancel_requested` is asked every 1024 entries while grouping, every
// 8192 keys of each pass over a large band and after each band, so a request is seen
// after at most one small sort's or 8192 keys' work. No value when it answered true.
std::optional<OrderedSequences> order_sequence_counts(const SequenceCountTable &table,
                                                      const std::function<bool()> &cancel_requested);

}  // namespace veldran::sequence_analysis
