#pragma once

// The count table of sequences: a key of up to four word ids to its number of
// occurrences, iterated in the order keys were first added. A corpus yields millions of
// distinct sequences that are nearly all new when first looked up, so the table keeps a
// fragment of each key's hash beside the entry index in its buckets: a probe that misses
// never touches the entries, so the buckets may fill to three quarters. Entries live in
// blocks of fixed size, so growing never moves them.
//
// Counting keeps the order of first sight, as a count table does; the published order is
// decided by frequency and words alone, so nothing downstream depends on it.

#include "base/large_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace veldran::sequence_analysis {

// The longest sequence the engine counts; the worker clamps the requested length to
// 1..MAXIMUM_SEQUENCE_LENGTH.
inline constexpr int MAXIMUM_SEQUENCE_LENGTH = 4;

// One sequence: the ids of its words, unused trailing slots zero.
struct SequenceKey {
    std::array<uint32_t, MAXIMUM_SEQUENCE_LENGTH> ids{};

    // Element by element: std::array's own comparison calls memcmp, too slow for the
    // millions of lookups of a count.
    friend bool operator==(const SequenceKey &a, const SequenceKey &b)
    {
        return a.ids[0] == b.ids[0] && a.ids[1] == b.ids[1] && a.ids[2] == b.ids[2] && a.ids[3] == b.ids[3];
    }
    friend bool operator!=(const SequenceKey &a, const SequenceKey &b) { return !(a == b); }
};

class SequenceCountMap {
public:
    struct Entry {
        SequenceKey first;
        int64_t second = 0;
    };

    class const_iterator {
    public:
        const_iterator(const SequenceCountMap *map, size_t position) : map_(map), position_(position) {}
        const Entry &operator*() const { return (*map_)[position_]; }
        const Entry *operator->() const { return &(*map_)[position_]; }
        const_iterator &operator++()
        {
            ++position_;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return position_ == other.position_; }
        bool operator!=(const const_iterator &other) const { return position_ != other.position_; }

    private:
        const SequenceCountMap *map_;
        size_t position_;
    };

    SequenceCountMap() = default;
    SequenceCountMap(SequenceCountMap &&) noexcept = default;
    SequenceCountMap &operator=(SequenceCountMap &&) noexcept = default;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    // The entry added at this position (0 for the first).
    const Entry &operator[](size_t position) const { return blocks_[position >> BLOCK_BITS][position & BLOCK_MASK]; }

    // The count of a key, added with 0 at the end when missing.
    int64_t &operator[](const SequenceKey &key)
    {
        if ((size_ + 1) * 4 > buckets_.size() * 3) {
            grow(size_ + 1);
        }
        const uint64_t hash = hash_of(key);
        const uint64_t tag = hash & TAG_MASK;
        const size_t mask = buckets_.size() - 1;
        for (size_t bucket = static_cast<size_t>(hash >> TAG_BITS) & mask;; bucket = (bucket + 1) & mask) {
            const uint64_t slot = buckets_[bucket];
            if (slot == 0) {
                buckets_[bucket] = (static_cast<uint64_t>(size_) + 1) << TAG_BITS | tag;
                return append(key).second;
            }
            if ((slot & TAG_MASK) == tag) {
                Entry &entry = at(static_cast<size_t>(slot >> TAG_BITS) - 1);
                if (entry.first == key) {
                    return entry.second;
                }
            }
        }
    }

    // Adds each key's occurrences, in order: the same as adding them one by one, but the
    // buckets are loaded a few keys ahead and the entries they name a little later, so the
    // lookups of a batch overlap their memory waits.
    void add_all(const std::vector<std::pair<SequenceKey, int64_t>> &batch)
    {
        add_all(batch, [](size_t) {});
    }
    // The same, calling added(i) when the batch's key i was not in the table before.
    template <typename Added>
    void add_all(const std::vector<std::pair<SequenceKey, int64_t>> &batch, Added &&added)
    {
        constexpr size_t AHEAD = 8;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (i + 2 * AHEAD < batch.size()) {
                prefetch_bucket(batch[i + 2 * AHEAD].first);
            }
            if (i + AHEAD < batch.size()) {
                prefetch_entry(batch[i + AHEAD].first);
            }
            const size_t before = size_;
            (*this)[batch[i].first] += batch[i].second;
            if (size_ != before) {
                added(i);
            }
        }
    }

    // Appends a key the table does not hold, with its count, without looking it up: for
    // a table assembled from counts already made distinct. The next lookup rebuilds the
    // buckets.
    void append_distinct(const SequenceKey &key, int64_t count)
    {
        if (!buckets_.empty()) {
            buckets_ = LargeArray<uint64_t>();
        }
        append(key).second = count;
    }

    // Makes room for this many keys at once, sparing the rehashing of growing by steps.
    void reserve(size_t keys)
    {
        if (keys * 4 > buckets_.size() * 3) {
            grow(keys);
        }
    }

    // Frees the lookup structure once counting is over; the entries stay readable in
    // order, and a later addition rebuilds it.
    void release_lookup() { buckets_ = LargeArray<uint64_t>(); }

    void clear()
    {
        std::vector<LargeArray<Entry>>().swap(blocks_);
        buckets_ = LargeArray<uint64_t>();
        size_ = 0;
    }

private:
    // A bucket holds (entry index + 1) above TAG_BITS bits of the key's hash; 0 is empty.
    static constexpr int TAG_BITS = 24;
    static constexpr uint64_t TAG_MASK = (uint64_t(1) << TAG_BITS) - 1;
    static constexpr int BLOCK_BITS = 18;
    static constexpr size_t BLOCK_SIZE = size_t(1) << BLOCK_BITS;
    static constexpr size_t BLOCK_MASK = BLOCK_SIZE - 1;

    static uint64_t hash_of(const SequenceKey &key)
    {
        uint64_t h = 0x243F6A8885A308D3ULL;
        for (const uint32_t id : key.ids) {
            h = (h ^ id) * 0x9E3779B97F4A7C15ULL;
            h ^= h >> 29;
        }
        return h;
    }

    Entry &at(size_t position) { return blocks_[position >> BLOCK_BITS][position & BLOCK_MASK]; }

    Entry &append(const SequenceKey &key)
    {
        if ((size_ & BLOCK_MASK) == 0) {
            // The first block in small pages: most tables of a split count, and of small
            // scopes, fill a fraction of it.
            blocks_.emplace_back(BLOCK_SIZE, !blocks_.empty());
        }
        Entry &entry = at(size_++);
        entry.first = key;
        entry.second = 0;
        return entry;
    }

    void prefetch_bucket(const SequenceKey &key) const
    {
        if (!buckets_.empty()) {
            __builtin_prefetch(&buckets_[static_cast<size_t>(hash_of(key) >> TAG_BITS) & (buckets_.size() - 1)]);
        }
    }

    // For a key whose bucket is already on its way: starts loading the entry it names.
    void prefetch_entry(const SequenceKey &key) const
    {
        if (buckets_.empty()) {
            return;
        }
        const uint64_t hash = hash_of(key);
        const uint64_t slot = buckets_[static_cast<size_t>(hash >> TAG_BITS) & (buckets_.size() - 1)];
        if (slot != 0 && (slot & TAG_MASK) == (hash & TAG_MASK)) {
            __builtin_prefetch(&(*this)[static_cast<size_t>(slot >> TAG_BITS) - 1]);
        }
    }

    void grow(size_t keys)
    {
        size_t capacity = 64;
        while (capacity * 3 < keys * 4) {
            capacity *= 2;
        }
        buckets_ = LargeArray<uint64_t>(capacity);
        const size_t mask = capacity - 1;
        // Placing entries touches buckets at random: their loads are started a few entries
        // ahead so that they overlap.
        constexpr size_t AHEAD = 16;
        for (size_t i = 0; i < size_; ++i) {
            if (i + AHEAD < size_) {
                __builtin_prefetch(
                    &buckets_[static_cast<size_t>(hash_of((*this)[i + AHEAD].first) >> TAG_BITS) & mask]);
            }
            const uint64_t hash = hash_of((*this)[i].first);
            size_t bucket = static_cast<size_t>(hash >> TAG_BITS) & mask;
            while (buckets_[bucket] != 0) {
                bucket = (bucket + 1) & mask;
            }
            buckets_[bucket] = (static_cast<uint64_t>(i) + 1) << TAG_BITS | (hash & TAG_MASK);
        }
    }

    std::vector<LargeArray<Entry>> blocks_;
    size_t size_ = 0;
    LargeArray<uint64_t> buckets_;
};

}  // namespace veldran::sequence_analysis
