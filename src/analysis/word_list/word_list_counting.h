#pragma once

// The engine's own counting structures. A run interns every unit once and counts by
// number, so the hot loops hash a token's characters once and touch no string-keyed map;
// the payload's maps are built once, at their final size, when the run publishes.

#include "analysis/word_list/word_list_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldran::word_list_analysis::detail {

using UnitId = std::uint32_t;
// Unit -> count in order of first count.
using UnitCounts = std::vector<std::pair<UnitId, std::int64_t>>;

// FNV-1a over code points, whatever the storage width.
template <typename Units>
std::uint64_t hash_code_points(const Units &units, size_t start, size_t end)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (size_t i = start; i < end; ++i) {
        h = (h ^ static_cast<std::uint64_t>(units[i])) * 1099511628211ULL;
    }
    return h;
}

// The units of one run, each stored once under a small number.
class UnitTable {
public:
    UnitId intern(std::u32string_view unit);
    const Unit &unit(UnitId id) const { return units_[id]; }
    size_t size() const { return units_.size(); }

private:
    void grow();

    std::deque<Unit> units_;  // addresses stay put as the table grows
    std::vector<std::uint64_t> hashes_;
    std::vector<UnitId> buckets_;  // unit number + 1; 0 is empty
};

// Counts by unit number in order of first count. Numbers up to a bound are found in a
// slot array indexed by number; the rest in a small hash table. The bound grows only while
// the array stays within a few slots of each unit counted: a counter's numbers come from
// the whole run's words, so a counter of few units (a speaker of a short text after a
// text of half a million words) would otherwise hold a slot for every word of the run,
// and thousands of such speakers tens of gigabytes.
class UnitCounter {
public:
    // Adds to a unit's count; returns its position in entries().
    size_t add(UnitId id, std::int64_t count = 1)
    {
        std::int64_t &slot = id < slot_.size() ? slot_[id] : far_slot(id);
        if (slot < 0) {
            slot = static_cast<std::int64_t>(entries_.size());
            entries_.emplace_back(id, 0);
        }
        entries_[static_cast<size_t>(slot)].second += count;
        return static_cast<size_t>(slot);
    }
    void add_all(const UnitCounts &counts)
    {
        for (const auto &entry : counts) {
            add(entry.first, entry.second);
        }
    }
    std::int64_t count_of(UnitId id) const
    {
        const std::int64_t slot = id < slot_.size() ? slot_[id] : find_far(id);
        return slot >= 0 ? entries_[static_cast<size_t>(slot)].second : 0;
    }
    const UnitCounts &entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // The slots of the array and the hash table together: what finding a number costs in
    // memory beside the entries.
    size_t slots_held() const { return slot_.size() + far_.size(); }
    // Frees what only adding needs; the entries stay, and nothing may be added after.
    void finish()
    {
        std::vector<std::int64_t>().swap(slot_);
        std::vector<FarSlot>().swap(far_);
        far_used_ = 0;
        entries_.shrink_to_fit();
    }
    // The counts so far; the counter starts afresh.
    UnitCounts take()
    {
        for (const auto &entry : entries_) {
            if (entry.first < slot_.size()) {
                slot_[entry.first] = -1;
            }
        }
        clear_far();
        UnitCounts taken = std::move(entries_);
        entries_.clear();
        return taken;
    }

private:
    struct FarSlot {
        UnitId id;
        std::int64_t slot;
    };
    static constexpr UnitId EMPTY_FAR = ~UnitId{0};
    // Slots the array may hold beyond four for each unit counted.
    static constexpr size_t DENSE_ALLOWANCE = 256;

    std::int64_t &far_slot(UnitId id)
    {
        const size_t wanted = std::max<size_t>(static_cast<size_t>(id) + 1, slot_.size() * 2);
        if (wanted <= DENSE_ALLOWANCE + 4 * (entries_.size() + 1)) {
            slot_.resize(wanted, -1);
            if (far_used_ > 0) {
                // Numbers the array now reaches move into it: a number lives in one place.
                refill_far(far_.size());
            }
            return slot_[id];
        }
        if ((far_used_ + 1) * 2 > far_.size()) {
            refill_far(std::max<size_t>(16, far_.size() * 2));
        }
        FarSlot &bucket = far_[far_bucket(id)];
        if (bucket.id == EMPTY_FAR) {
            bucket = FarSlot{id, -1};
            ++far_used_;
        }
        return bucket.slot;
    }
    std::int64_t find_far(UnitId id) const
    {
        if (far_.empty()) {
            return -1;
        }
        const FarSlot &bucket = far_[far_bucket(id)];
        return bucket.id == id ? bucket.slot : -1;
    }
    // The bucket that holds `id`, or the empty one where it belongs.
    size_t far_bucket(UnitId id) const
    {
        const size_t mask = far_.size() - 1;
        size_t b = static_cast<size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
        while (far_[b].id != id && far_[b].id != EMPTY_FAR) {
            b = (b + 1) & mask;
        }
        return b;
    }
    void clear_far()
    {
        if (far_used_ == 0) {
            return;
        }
        if (far_used_ * 8 >= far_.size()) {
            std::fill(far_.begin(), far_.end(), FarSlot{EMPTY_FAR, -1});
        } else {
            // A table kept large by an earlier use: only its used buckets are emptied, all
            // found before any is, so that no probe chain breaks on the way.
            std::vector<size_t> used;
            used.reserve(far_used_);
            for (const auto &entry : entries_) {
                if (entry.first >= slot_.size()) {
                    used.push_back(far_bucket(entry.first));
                }
            }
            for (const size_t b : used) {
                far_[b].id = EMPTY_FAR;
            }
        }
        far_used_ = 0;
    }
    // The table made anew with `buckets` buckets; numbers the array reaches go into it.
    void refill_far(size_t buckets)
    {
        std::vector<FarSlot> old = std::move(far_);
        far_.assign(buckets, FarSlot{EMPTY_FAR, -1});
        far_used_ = 0;
        for (const FarSlot &bucket : old) {
            if (bucket.id == EMPTY_FAR) {
                continue;
            }
            if (bucket.id < slot_.size()) {
                slot_[bucket.id] = bucket.slot;
            } else {
                far_[far_bucket(bucket.id)] = bucket;
                ++far_used_;
            }
        }
    }

    std::vector<std::int64_t> slot_;
    std::vector<FarSlot> far_;  // a power of two in size, at most half full
    size_t far_used_ = 0;
    UnitCounts entries_;
};

// Raw token text -> what it counts as under one run's options: a unit number, or -1 for
// a token that normalises to nothing or that the number options drop. A frequent token is
// normalised and filtered once per run.
class RawTokenUnits {
public:
    template <typename Units, typename Compute>
    std::int64_t get(const Units &units, size_t start, size_t end, Compute &&compute)
    {
        const std::uint64_t h = hash_code_points(units, start, end);
        if (entries_.size() * 4 >= buckets_.size() * 3) {
            grow();
        }
        const size_t mask = buckets_.size() - 1;
        for (size_t b = static_cast<size_t>(h) & mask;; b = (b + 1) & mask) {
            const std::uint32_t slot = buckets_[b];
            if (slot == 0) {
                raw_.assign(end - start, U'\0');
                for (size_t i = start; i < end; ++i) {
                    raw_[i - start] = units[i];
                }
                const std::int64_t value = compute(std::u32string_view(raw_));
                entries_.push_back(Entry{h, raw_, value});
                buckets_[b] = static_cast<std::uint32_t>(entries_.size());
                return value;
            }
            const Entry &entry = entries_[slot - 1];
            if (entry.hash == h && entry.raw.size() == end - start && same(entry.raw, units, start)) {
                return entry.value;
            }
        }
    }

private:
    struct Entry {
        std::uint64_t hash;
        std::u32string raw;
        std::int64_t value;
    };

    template <typename Units>
    static bool same(const std::u32string &raw, const Units &units, size_t start)
    {
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != units[start + i]) {
                return false;
            }
        }
        return true;
    }
    void grow();

    std::deque<Entry> entries_;
    std::vector<std::uint32_t> buckets_;
    std::u32string raw_;
};

// Where the units of one run come from: each raw token text normalised and filtered once,
// each word and each sequence of n words numbered once. A sequence is found by the numbers
// of its words, so its text is joined only the first time it occurs. Shared by every
// segment of a run; not thread-safe.
class UnitSource {
public:
    UnitSource(int n, bool case_sensitive, bool include_numbers, bool include_alphanumeric);

    int n() const { return n_; }
    // The word a token of `units` counts as, or -1 when it counts as none.
    template <typename Units>
    std::int64_t word_of(const Units &units, size_t start, size_t end)
    {
        return raw_.get(units, start, end, [this](std::u32string_view raw) { return word_of_raw(raw); });
    }
    // The unit of n consecutive kept words (oldest first).
    UnitId unit_of(const UnitId *words);
    const Unit &unit(UnitId id) const { return n_ == 1 ? words_.unit(id) : units_.unit(id); }
    size_t size() const { return n_ == 1 ? words_.size() : sequences_only_ ? sequence_hashes_.size() : units_.size(); }
    // Sequences are numbered by their words alone, their texts never joined: for a source
    // whose units are renumbered by another, which holds the texts. unit() then answers
    // for words only.
    void number_sequences_only() { sequences_only_ = true; }
    bool numbers_sequences_only() const { return sequences_only_; }
    // The words of every sequence, n per sequence in order of number. The index over them
    // is freed with them: the source numbers no further sequences.
    std::vector<UnitId> release_sequence_words();
    // Forgets every sequence numbered so far, keeping the words: the next sequence is
    // numbered 0 again. For a source that only numbers sequences for another, which has
    // taken over those numbers, so that it holds no more than one batch's sequences.
    void forget_sequences();

    // What counts made by another source of the same options need to be renumbered here:
    // that source's words and the words of its sequences (n of them, for n of 2 or more).
    size_t word_count() const { return words_.size(); }
    const Unit &word(UnitId id) const { return words_.unit(id); }
    const UnitId *sequence_words(UnitId id) const
    {
        return sequence_words_.data() + static_cast<size_t>(id) * static_cast<size_t>(n_);
    }
    // Numbers a word (already normalised and filtered by the other source).
    UnitId intern_word(std::u32string_view word) { return words_.intern(word); }

private:
    std::int64_t word_of_raw(std::u32string_view raw);
    void grow();

    int n_;
    bool sequences_only_ = false;
    bool case_sensitive_;
    bool include_numbers_;
    bool include_alphanumeric_;
    RawTokenUnits raw_;
    UnitTable words_;
    UnitTable units_;
    // Sequences: n word numbers per unit, and an open-addressing index over them.
    std::vector<UnitId> sequence_words_;
    std::vector<std::uint64_t> sequence_hashes_;
    std::vector<UnitId> sequence_buckets_;
    std::u32string scratch_;
};

// What a count list amounts to: what the statistics of a scope and the overview of a word
// list are computed from.
struct CountSummary {
    std::int64_t total = 0;
    std::int64_t unique = 0;
    std::int64_t hapax = 0;
    // Sum over the units of their length in code points times their count.
    std::int64_t characters = 0;

    void add(const Unit &unit, std::int64_t count) { add(unit.size(), count); }
    void add(size_t length, std::int64_t count)
    {
        total += count;
        ++unique;
        hapax += count == 1 ? 1 : 0;
        characters += static_cast<std::int64_t>(length) * count;
    }
};

}  // namespace veldran::word_list_analysis::detail
