/*
 * Turns raw tokens into word numbers and runs of n words into unit numbers, using open-addressing
 * tables that hold number + 1, with 0 for a free bucket. A token is normalised, filtered and
 * interned as a word, and a sequence is then looked up by its word numbers. Searches stop only at
 * a match or a free bucket, so each table grows before it is probed. Hashes are stored, so growth
 * never rereads texts.
 */
#include "analysis/word_list/word_list_counting.h"

#include "analysis/text/text_tokens.h"
#include "analysis/word_list/word_list_internal.h"

namespace veldran::word_list_analysis::detail {
namespace {

// The bucket array of an open-addressing table of `count` entries, twice as large as
// before: entry i (stored as i + 1) at the first free bucket from its hash.
template <typename HashOf>
std::vector<std::uint32_t> grown_buckets(size_t count, size_t old_size, HashOf &&hash_of)
{
    // Starting at 1024 and doubling keeps the size a power of two, which the mask needs: hash 5000
    // & 1023 gives bucket 904. The entries are already distinct, so placing them needs no
    // comparison.
    std::vector<std::uint32_t> buckets(old_size == 0 ? 1024 : old_size * 2, 0);
    const size_t mask = buckets.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        size_t b = static_cast<size_t>(hash_of(i)) & mask;
        while (buckets[b] != 0) {
            b = (b + 1) & mask;
        }
        buckets[b] = static_cast<std::uint32_t>(i + 1);
    }
    return buckets;
}

}  // namespace

UnitId UnitTable::intern(std::u32string_view unit)
{
    const std::uint64_t h = hash_code_points(unit, 0, unit.size());
    // Growth keeps the table under three quarters full: 1024 buckets grow once 767 units are held.
    // An empty table also passes this test, so the mask is never taken from size 0.
    if ((units_.size() + 1) * 4 >= buckets_.size() * 3) {
        grow();
    }
    const size_t mask = buckets_.size() - 1;
    for (size_t b = static_cast<size_t>(h) & mask;; b = (b + 1) & mask) {
        const UnitId slot = buckets_[b];
        if (slot == 0) {
            units_.emplace_back(unit);
            hashes_.push_back(h);
            buckets_[b] = static_cast<UnitId>(units_.size());
            return static_cast<UnitId>(units_.size() - 1);
        }
        // The stored hash rules out most texts cheaply; the text comparison settles collisions.
        if (hashes_[slot - 1] == h && units_[slot - 1] == unit) {
            return slot - 1;
        }
    }
}

void UnitTable::grow()
{
    buckets_ = grown_buckets(hashes_.size(), buckets_.size(), [this](size_t i) { return hashes_[i]; });
}

void RawTokenUnits::grow()
{
    buckets_ = grown_buckets(entries_.size(), buckets_.size(), [this](size_t i) { return entries_[i].hash; });
}

UnitSource::UnitSource(int n, bool case_sensitive, bool include_numbers, bool include_alphanumeric)
    : n_(std::max(1, n)), case_sensitive_(case_sensitive), include_numbers_(include_numbers),
      include_alphanumeric_(include_alphanumeric)
{
}

// Returns a signed 64-bit value so that -1 lies outside the range of word numbers. The caller
// caches the result, rejections included.
std::int64_t UnitSource::word_of_raw(std::u32string_view raw)
{
    text_processing::normalize_word_into(raw, case_sensitive_, scratch_);
    if (scratch_.empty() || dropped_by_number_filter(scratch_, include_numbers_, include_alphanumeric_)) {
        return -1;
    }
    return words_.intern(scratch_);
}

// Expects n valid word numbers. For n of 1 the word number itself is the unit number, and no
// sequence is stored.
UnitId UnitSource::unit_of(const UnitId *words)
{
    if (n_ == 1) {
        return words[0];
    }
    const auto n = static_cast<size_t>(n_);
    std::uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ words[i]) * 1099511628211ULL;
    }
    if ((sequence_hashes_.size() + 1) * 4 >= sequence_buckets_.size() * 3) {
        grow();
    }
    const size_t mask = sequence_buckets_.size() - 1;
    for (size_t b = static_cast<size_t>(h) & mask;; b = (b + 1) & mask) {
        const UnitId slot = sequence_buckets_[b];
        // The number is simply the sequence's position in the lists, and no text is built.
        if (slot == 0 && sequences_only_) {
            const auto id = static_cast<UnitId>(sequence_hashes_.size());
            sequence_words_.insert(sequence_words_.end(), words, words + n);
            sequence_hashes_.push_back(h);
            sequence_buckets_[b] = id + 1;
            return id;
        }
        if (slot == 0) {
            scratch_ = words_.unit(words[0]);
            for (size_t i = 1; i < n; ++i) {
                scratch_ += U' ';
                scratch_ += words_.unit(words[i]);
            }
            // Words hold no spaces, so different word sequences never join to one text.
            const UnitId id = units_.intern(scratch_);
            // The unit number must equal the position at which the sequence is stored here,
            // because a later lookup uses slot - 1 for both. The third sequence, for instance, is
            // number 2 in each.
            sequence_words_.insert(sequence_words_.end(), words, words + n);
            sequence_hashes_.push_back(h);
            sequence_buckets_[b] = id + 1;
            return id;
        }
        const UnitId id = slot - 1;
        if (sequence_hashes_[id] == h &&
            std::equal(words, words + n, sequence_words_.begin() + static_cast<std::ptrdiff_t>(id * n))) {
            return id;
        }
    }
}

std::vector<UnitId> UnitSource::release_sequence_words()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::uint64_t>().swap(sequence_hashes_);
    std::vector<UnitId>().swap(sequence_buckets_);
    std::vector<UnitId> words = std::move(sequence_words_);
    sequence_words_ = std::vector<UnitId>();
    return words;
}

// The buckets must be zeroed together with the lists, or they would refer to sequences that are
// gone. Their size is kept for the next batch. Joined texts are not cleared, so numbering restarts
// at 0 only when sequences are numbered without texts.
void UnitSource::forget_sequences()
{
    sequence_words_.clear();
    sequence_hashes_.clear();
    std::fill(sequence_buckets_.begin(), sequence_buckets_.end(), UnitId{0});
}

void UnitSource::grow()
{
    sequence_buckets_ = grown_buckets(sequence_hashes_.size(), sequence_buckets_.size(),
                                      [this](size_t i) { return sequence_hashes_[i]; });
}

}  // namespace veldran::word_list_analysis::detail
