#include "analysis/sequences/sequence_order.h"

#include "analysis/index/parallel_items.h"
#include "base/ordered_map.h"

#include <algorithm>
#include <array>

namespace veldran::sequence_analysis {

namespace {

constexpr size_t GROUPING_TEST_INTERVAL = 1024;
constexpr size_t SORT_CHUNK = 8192;
constexpr unsigned RADIX_BITS = 11;
constexpr size_t RADIX_BUCKETS = size_t(1) << RADIX_BITS;
constexpr uint64_t RADIX_MASK = RADIX_BUCKETS - 1;

unsigned bits_for(size_t count)
{
    unsigned bits = 1;
    while (bits < 32 && (size_t(1) << bits) < count) {
        ++bits;
    }
    return bits;
}

// Sorts items[begin, end): in one piece up to SORT_CHUNK keys, else by a least
// significant digit first radix sort, 11 bits a pass, asking for cancellation every
// SORT_CHUNK keys of every pass. `digit(item, pass)` gives the pass's digit; passes run
// from the least significant digit up. False when a cancellation was seen.
template <typename Item, typename Digit>
bool sort_band(LargeArray<Item> &items, size_t begin, size_t end, LargeArray<Item> &buffer, size_t passes,
               const Digit &digit, const std::function<bool()> &cancel_requested)
{
    const size_t count = end - begin;
    Item *const first = items.data() + begin;
    if (count <= SORT_CHUNK) {
        std::sort(first, first + count);
        return true;
    }
    if (buffer.size() < count) {
        buffer = LargeArray<Item>(count);
    }
    Item *source = first;
    Item *target = buffer.data();
    std::array<size_t, RADIX_BUCKETS> places{};
    for (size_t pass = 0; pass < passes; ++pass) {
        places.fill(0);
        for (size_t i = 0; i < count; ++i) {
            if (i % SORT_CHUNK == 0 && cancel_requested()) {
                return false;
            }
            ++places[digit(source[i], pass)];
        }
        if (*std::max_element(places.begin(), places.end()) == count) {
            continue;  // one digit for all: the order stands
        }
        size_t place = 0;
        for (size_t &bucket : places) {
            const size_t size = bucket;
            bucket = place;
            place += size;
        }
        for (size_t i = 0; i < count; ++i) {
            if (i % SORT_CHUNK == 0 && cancel_requested()) {
                return false;
            }
            target[places[digit(source[i], pass)]++] = source[i];
        }
        std::swap(source, target);
    }
    if (source != first) {
        std::copy(source, source + count, first);
    }
    return true;
}
// Per slice, the size of each bucket made the slice's first place in it, buckets in order
// and within a bucket the slices in order: gives each bucket's start, then the total.
std::vector<size_t> places_of(std::vector<std::array<size_t, RADIX_BUCKETS>> &places)
{
    std::vector<size_t> bucket_starts(RADIX_BUCKETS + 1, 0);
    size_t place = 0;
    for (size_t bucket = 0; bucket < RADIX_BUCKETS; ++bucket) {
        bucket_starts[bucket] = place;
        for (std::array<size_t, RADIX_BUCKETS> &slice : places) {
            const size_t size = slice[bucket];
            slice[bucket] = place;
            place += size;
        }
    }
    bucket_starts[RADIX_BUCKETS] = place;
    return bucket_starts;
}

// The fewest sequences worth a thread of their own when placing them in their bands.
constexpr size_t SEQUENCES_PER_PLACING_RUN = 16384;

// A band at least this large is sorted on several threads.
constexpr size_t PARALLEL_BAND = size_t(1) << 16;

// Sorts the distinct keys items[begin, end) of `bits` significant bits on `threads`
// threads: dealt into buckets by their top digit (counted and placed a slice of the band
// per thread), each bucket then sorted on its own. Distinct keys have one order, so this
// is the order any sort gives. Cancellation is asked for on the calling thread alone,
// between the steps. False when a cancellation was seen.
bool sort_band_in_parallel(LargeArray<uint64_t> &items, size_t begin, size_t end, LargeArray<uint64_t> &buffer,
                           unsigned bits, size_t threads, const std::function<bool()> &cancel_requested)
{
    const size_t count = end - begin;
    uint64_t *const first = items.data() + begin;
    if (buffer.size() < count) {
        buffer = LargeArray<uint64_t>(count);
    }
    const unsigned shift = bits > RADIX_BITS ? bits - RADIX_BITS : 0;
    const auto bucket_of = [shift](uint64_t key) { return static_cast<size_t>((key >> shift) & RADIX_MASK); };
    const size_t slices = threads;
    const size_t slice_size = (count + slices - 1) / slices;
    std::vector<std::array<size_t, RADIX_BUCKETS>> places(slices);
    analysis_index::parallel_items(
        slices,
        [&](size_t slice) {
            std::array<size_t, RADIX_BUCKETS> &here = places[slice];
            here.fill(0);
            const size_t stop = std::min(count, (slice + 1) * slice_size);
            for (size_t i = slice * slice_size; i < stop; ++i) {
                ++here[bucket_of(first[i])];
            }
        },
        threads);
    if (cancel_requested()) {
        return false;
    }
    const std::vector<size_t> bucket_starts = places_of(places);
    uint64_t *const target = buffer.data();
    analysis_index::parallel_items(
        slices,
        [&](size_t slice) {
            std::array<size_t, RADIX_BUCKETS> &next = places[slice];
            const size_t stop = std::min(count, (slice + 1) * slice_size);
            for (size_t i = slice * slice_size; i < stop; ++i) {
                target[next[bucket_of(first[i])]++] = first[i];
            }
        },
        threads);
    if (cancel_requested()) {
        return false;
    }
    analysis_index::parallel_items(
        RADIX_BUCKETS,
        [&](size_t bucket) {
            std::sort(target + bucket_starts[bucket], target + bucket_starts[bucket + 1]);
            std::copy(target + bucket_starts[bucket], target + bucket_starts[bucket + 1],
                      first + bucket_starts[bucket]);
        },
        threads);
    return !cancel_requested();
}

}  // namespace

std::u32string joined_words(const std::vector<std::u32string> &words, const SequenceKey &key, int width)
{
    std::u32string text;
    for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
        if (i > 0) {
            text.push_back(U' ');
        }
        text += words[key.ids[i]];
    }
    return text;
}

std::u32string SequenceCountTable::sequence_text(const SequenceKey &key) const
{
    return joined_words(*vocabulary, key, width);
}

std::vector<uint32_t> code_point_ranks(const std::vector<std::u32string> &words)
{
    std::vector<uint32_t> order(words.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<uint32_t>(i);
    }
    // std::u32string compares char32_t values: code-point order.
    std::sort(order.begin(), order.end(), [&words](uint32_t a, uint32_t b) { return words[a] < words[b]; });
    std::vector<uint32_t> ranks(words.size());
    for (size_t i = 0; i < order.size(); ++i) {
        ranks[order[i]] = static_cast<uint32_t>(i);
    }
    return ranks;
}

int64_t OrderedSequences::frequency(size_t position) const
{
    const auto after =
        std::upper_bound(bands_.begin(), bands_.end(), position,
                         [](size_t p, const std::pair<size_t, int64_t> &band) { return p < band.first; });
    return std::prev(after)->second;
}

SequenceKey OrderedSequences::key(size_t position) const
{
    SequenceKey key;
    const size_t width = static_cast<size_t>(width_);
    if (!narrow_.empty()) {
        uint64_t packed = narrow_[position];
        const uint64_t mask = (uint64_t(1) << bits_) - 1;
        for (size_t i = width; i-- > 0;) {
            key.ids[i] = static_cast<uint32_t>(packed & mask);
            packed >>= bits_;
        }
    } else {
        const WideKey &packed = wide_[position];
        key.ids = {static_cast<uint32_t>(packed.high >> 32), static_cast<uint32_t>(packed.high),
                   static_cast<uint32_t>(packed.low >> 32), static_cast<uint32_t>(packed.low)};
    }
    return key;
}

std::u32string OrderedSequences::sequence_text(size_t position) const
{
    return joined_words(*words_, key(position), width_);
}

namespace {

// A number per frequency: most frequencies of a count are small, and those are read
// straight from an array rather than looked up in a map, once or twice per sequence.
class FrequencySlots {
public:
    size_t &slot(int64_t frequency)
    {
        if (frequency >= 0 && frequency < SMALL) {
            if (small_.empty()) {
                small_.assign(SMALL, 0);
                used_.assign(SMALL, false);
            }
            used_[static_cast<size_t>(frequency)] = true;
            return small_[static_cast<size_t>(frequency)];
        }
        return large_[frequency];
    }

    // Every frequency given a slot, with its number, in no particular order.
    std::vector<std::pair<int64_t, size_t>> entries() const
    {
        std::vector<std::pair<int64_t, size_t>> all(large_.begin(), large_.end());
        for (size_t frequency = 0; frequency < used_.size(); ++frequency) {
            if (used_[frequency]) {
                all.emplace_back(static_cast<int64_t>(frequency), small_[frequency]);
            }
        }
        return all;
    }

private:
    static constexpr int64_t SMALL = 4096;
    std::vector<size_t> small_;
    std::vector<bool> used_;
    OrderedMap<int64_t, size_t> large_;
};

// The bands of descending frequency, each at its first position, appended to `bands`,
// given the size of each: per frequency, its band's first position.
FrequencySlots band_places(const FrequencySlots &band_sizes, std::vector<std::pair<size_t, int64_t>> &bands)
{
    std::vector<std::pair<int64_t, size_t>> sizes = band_sizes.entries();
    std::sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    FrequencySlots next_place;
    size_t start = 0;
    for (const auto &[frequency, size] : sizes) {
        bands.emplace_back(start, frequency);
        next_place.slot(frequency) = start;
        start += size;
    }
    return next_place;
}

}  // namespace

std::optional<OrderedSequences> order_sequence_counts(const SequenceCountTable &table,
                                                      const std::function<bool()> &cancel_requested)
{
    OrderedSequences ordered;
    ordered.width_ = std::clamp(table.width, 1, MAXIMUM_SEQUENCE_LENGTH);
    const size_t width = static_cast<size_t>(ordered.width_);
    const size_t vocabulary_size = table.vocabulary ? table.vocabulary->size() : 0;
    ordered.bits_ = bits_for(vocabulary_size);
    if (table.ranks.empty() || !table.vocabulary) {
        ordered.words_ = table.vocabulary ? table.vocabulary : std::make_shared<const std::vector<std::u32string>>();
    } else {
        auto words = std::make_shared<std::vector<std::u32string>>(vocabulary_size);
        for (size_t id = 0; id < vocabulary_size; ++id) {
            (*words)[table.ranks[id]] = (*table.vocabulary)[id];
        }
        ordered.words_ = std::move(words);
    }

    // Frequency bands: sizes first, then every key goes straight to its band's place,
    // bands in descending frequency and keys of a band in insertion order.
    FrequencySlots band_sizes;
    for (size_t position = 0; position < table.counts.size(); ++position) {
        if (position % GROUPING_TEST_INTERVAL == 0 && cancel_requested()) {
            return std::nullopt;
        }
        ++band_sizes.slot(table.counts[position].second);
    }
    FrequencySlots next_place = band_places(band_sizes, ordered.bands_);

    const auto rank = [&table](uint32_t id) -> uint64_t { return table.ranks.empty() ? id : table.ranks[id]; };
    const auto sort_all = [&](auto &items, size_t passes, const auto &digit) {
        using Item = std::remove_reference_t<decltype(items[0])>;
        LargeArray<Item> buffer;
        for (size_t band = 0; band < ordered.bands_.size(); ++band) {
            const size_t end = band + 1 < ordered.bands_.size() ? ordered.bands_[band + 1].first : items.size();
            if (!sort_band(items, ordered.bands_[band].first, end, buffer, passes, digit, cancel_requested) ||
                cancel_requested()) {
                return false;
            }
        }
        return true;
    };
    const size_t digits_per_rank = (ordered.bits_ + RADIX_BITS - 1) / RADIX_BITS;
    if (width * ordered.bits_ <= 64) {
        ordered.narrow_ = LargeArray<uint64_t>(table.counts.size());
        for (const auto &entry : table.counts) {
            uint64_t packed = 0;
            for (size_t i = 0; i < width; ++i) {
                packed = packed << ordered.bits_ | rank(entry.first.ids[i]);
            }
            ordered.narrow_[next_place.slot(entry.second)++] = packed;
        }
        const size_t passes = (width * ordered.bits_ + RADIX_BITS - 1) / RADIX_BITS;
        const auto digit = [](uint64_t packed, size_t pass) {
            return static_cast<size_t>((packed >> (pass * RADIX_BITS)) & RADIX_MASK);
        };
        const size_t threads = analysis_index::usable_cores();
        if (threads > 1) {
            LargeArray<uint64_t> buffer;
            const auto key_bits = static_cast<unsigned>(width * ordered.bits_);
            for (size_t band = 0; band < ordered.bands_.size(); ++band) {
                const size_t begin = ordered.bands_[band].first;
                const size_t end =
                    band + 1 < ordered.bands_.size() ? ordered.bands_[band + 1].first : ordered.narrow_.size();
                const bool sorted =
                    end - begin >= PARALLEL_BAND
                        ? sort_band_in_parallel(ordered.narrow_, begin, end, buffer, key_bits, threads,
                                                cancel_requested)
                        : sort_band(ordered.narrow_, begin, end, buffer, passes, digit, cancel_requested);
                if (!sorted || cancel_requested()) {
                    return std::nullopt;
                }
            }
        } else if (!sort_all(ordered.narrow_, passes, digit)) {
            return std::nullopt;
        }
    } else {
        ordered.wide_ = LargeArray<OrderedSequences::WideKey>(table.counts.size());
        for (const auto &entry : table.counts) {
            std::array<uint64_t, MAXIMUM_SEQUENCE_LENGTH> ranks{};
            for (size_t i = 0; i < width; ++i) {
                ranks[i] = rank(entry.first.ids[i]);
            }
            ordered.wide_[next_place.slot(entry.second)++] =
                OrderedSequences::WideKey{ranks[0] << 32 | ranks[1], ranks[2] << 32 | ranks[3]};
        }
        // Ranks from the last word to the first, each from its lowest digit up.
        const auto digit = [width, digits_per_rank](const OrderedSequences::WideKey &packed, size_t pass) {
            const size_t word = width - 1 - pass / digits_per_rank;
            const uint64_t half = word < 2 ? packed.high : packed.low;
            const uint64_t word_rank = (word % 2 == 0 ? half >> 32 : half) & 0xFFFFFFFFU;
            return static_cast<size_t>((word_rank >> ((pass % digits_per_rank) * RADIX_BITS)) & RADIX_MASK);
        };
        if (!sort_all(ordered.wide_, width * digits_per_rank, digit)) {
            return std::nullopt;
        }
    }
    return ordered;
}

bool packs_into_one_integer(int width, size_t vocabulary_size)
{
    return static_cast<size_t>(std::clamp(width, 1, MAXIMUM_SEQUENCE_LENGTH)) * bits_for(vocabulary_size) <= 64;
}

std::optional<OrderedSequences> order_part_counts(const std::vector<RankedPartCounts> &parts,
                                                  std::shared_ptr<const std::vector<std::u32string>> words, int width,
                                                  size_t threads, int64_t &total,
                                                  const std::function<bool()> &cancel_requested)
{
    OrderedSequences ordered;
    ordered.width_ = std::clamp(width, 1, MAXIMUM_SEQUENCE_LENGTH);
    const size_t key_width = static_cast<size_t>(ordered.width_);
    ordered.bits_ = bits_for(words ? words->size() : 0);
    ordered.words_ = words ? std::move(words) : std::make_shared<const std::vector<std::u32string>>();
    const unsigned bits = ordered.bits_;
    const auto key_bits = static_cast<unsigned>(key_width * bits);
    const unsigned shift = key_bits > RADIX_BITS ? key_bits - RADIX_BITS : 0;
    threads = std::max<size_t>(1, threads);
    total = 0;

    // Each part's sequences as packed ranks, and how many fall in each shard. The packing
    // is done again when dealing, which costs less than writing and rereading it.
    struct Counted {
        uint64_t key;
        int64_t count;
    };
    const size_t part_count = parts.size();
    const auto packed = [&parts, key_width, bits](size_t part, size_t position) {
        const SequenceKey &key = (*parts[part].counts)[position].first;
        const std::vector<uint32_t> &ranks = parts[part].ranks;
        uint64_t value = 0;
        for (size_t i = 0; i < key_width; ++i) {
            value = value << bits | ranks[key.ids[i]];
        }
        return value;
    };
    std::vector<std::array<size_t, RADIX_BUCKETS>> places(part_count);
    analysis_index::parallel_items(
        part_count,
        [&](size_t part) {
            std::array<size_t, RADIX_BUCKETS> &here = places[part];
            here.fill(0);
            for (size_t position = 0; position < parts[part].counts->size(); ++position) {
                ++here[static_cast<size_t>(packed(part, position) >> shift)];
            }
        },
        threads);
    if (cancel_requested()) {
        return std::nullopt;
    }
    // Shards in order, and within a shard the parts in order.
    const std::vector<size_t> shard_starts = places_of(places);
    LargeArray<Counted> dealt(shard_starts[RADIX_BUCKETS]);
    analysis_index::parallel_items(
        part_count,
        [&](size_t part) {
            const SequenceCountMap &counts = *parts[part].counts;
            std::array<size_t, RADIX_BUCKETS> &next = places[part];
            for (size_t position = 0; position < counts.size(); ++position) {
                const uint64_t value = packed(part, position);
                dealt[next[static_cast<size_t>(value >> shift)]++] = Counted{value, counts[position].second};
            }
        },
        threads);
    if (cancel_requested()) {
        return std::nullopt;
    }
    // Each shard sorted, and its equal sequences summed into its first places.
    std::vector<size_t> distinct(RADIX_BUCKETS, 0);
    analysis_index::parallel_items(
        RADIX_BUCKETS,
        [&](size_t shard) {
            Counted *const first = dealt.data() + shard_starts[shard];
            Counted *const last = dealt.data() + shard_starts[shard + 1];
            if (first == last) {
                return;
            }
            std::sort(first, last, [](const Counted &a, const Counted &b) { return a.key < b.key; });
            Counted *out = first;
            for (const Counted *item = first + 1; item != last; ++item) {
                if (item->key == out->key) {
                    out->count += item->count;
                } else {
                    *++out = *item;
                }
            }
            distinct[shard] = static_cast<size_t>(out - first) + 1;
        },
        threads);
    if (cancel_requested()) {
        return std::nullopt;
    }

    // Frequency bands as order_sequence_counts forms them. The shards are cut into runs
    // of about equal sequences, one a thread, each counting its own band sizes; a run
    // then places its sequences from its own start in every band, after those of the
    // runs before it, so every band receives its sequences already sorted.
    size_t unique = 0;
    for (const size_t count : distinct) {
        unique += count;
    }
    const size_t runs = std::max<size_t>(1, std::min(threads, unique / SEQUENCES_PER_PLACING_RUN));
    std::vector<size_t> run_shards{0};
    for (size_t shard = 0, sum = 0; shard < RADIX_BUCKETS; ++shard) {
        sum += distinct[shard];
        if (run_shards.size() < runs && sum * runs >= unique * run_shards.size()) {
            run_shards.push_back(shard + 1);
        }
    }
    while (run_shards.size() <= runs) {
        run_shards.push_back(RADIX_BUCKETS);
    }
    std::vector<FrequencySlots> run_places(runs);
    std::vector<int64_t> run_totals(runs, 0);
    analysis_index::parallel_items(
        runs,
        [&](size_t run) {
            for (size_t shard = run_shards[run]; shard < run_shards[run + 1]; ++shard) {
                const Counted *const first = dealt.data() + shard_starts[shard];
                for (size_t i = 0; i < distinct[shard]; ++i) {
                    ++run_places[run].slot(first[i].count);
                    run_totals[run] += first[i].count;
                }
            }
        },
        threads);
    if (cancel_requested()) {
        return std::nullopt;
    }
    FrequencySlots band_sizes;
    for (size_t run = 0; run < runs; ++run) {
        total += run_totals[run];
        for (const auto &[frequency, size] : run_places[run].entries()) {
            band_sizes.slot(frequency) += size;
        }
    }
    FrequencySlots next_place = band_places(band_sizes, ordered.bands_);
    for (FrequencySlots &run_place : run_places) {
        for (const auto &[frequency, size] : run_place.entries()) {
            size_t &place = next_place.slot(frequency);
            run_place.slot(frequency) = place;
            place += size;
        }
    }
    ordered.narrow_ = LargeArray<uint64_t>(unique);
    analysis_index::parallel_items(
        runs,
        [&](size_t run) {
            FrequencySlots &run_place = run_places[run];
            for (size_t shard = run_shards[run]; shard < run_shards[run + 1]; ++shard) {
                const Counted *const first = dealt.data() + shard_starts[shard];
                for (size_t i = 0; i < distinct[shard]; ++i) {
                    ordered.narrow_[run_place.slot(first[i].count)++] = first[i].key;
                }
            }
        },
        threads);
    if (cancel_requested()) {
        return std::nullopt;
    }
    return ordered;
}

}  // namespace veldran::sequence_analysis
