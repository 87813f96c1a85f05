/*
 * Counts the words of one text, overall and per speaker code, in a single pass over a masked copy
 * of it. The codes are found first and cut the masked text into segments, whose tokens then go
 * through the raw token table. A token missing there is normalised, filtered and interned, which
 * gives its position in the counts; a repeated one reuses that position or the remembered
 * rejection. The working tables are per-thread scratch storage, reset or cleared for each text, so
 * memory carries over but counts do not.
 */
#include "analysis/index/file_word_partition.h"

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/unicode.h"

#include <algorithm>
#include <limits>

namespace veldran::analysis_index {

namespace tp = text_processing;

namespace {

// Stands for "no slot", "no speaker" and "token not counted" alike, so real slot and speaker
// numbers have to stay below it.
constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

// Whether a normalised token survives the number options.
bool passes_number_filters(const std::u32string &token, const TokenPolicy &policy)
{
    // A token without digits passes whatever the options say. With a digit and a letter, as in
    // "b2", include_alphanumeric decides; with digits and no letter, as in "3.5", include_numbers
    // does.
    bool contains_digit = false;
    for (const char32_t c : token) {
        if (unicode::is_digit(c)) {
            contains_digit = true;
            break;
        }
    }
    if (!contains_digit) {
        return true;
    }
    bool contains_letter = false;
    for (const char32_t c : token) {
        if (unicode::is_letter(c)) {
            contains_letter = true;
            break;
        }
    }
    return contains_letter ? policy.include_alphanumeric : policy.include_numbers;
}

// Open-addressing map from a 64-bit key to a slot number, for the per-speaker counts
// (key: speaker number and word id). Reused across calls on one thread.
class SlotMap {
public:
    void reset(std::size_t expected)
    {
        // The capacity stays a power of two so that `& mask_` can wrap a probe. For 100 expected
        // keys it goes 64, 128, 256 and stops, being at least 200.
        std::size_t capacity = 64;
        while (capacity < expected * 2) {
            capacity *= 2;
        }
        keys_.assign(capacity, empty_key);
        // Old values may remain here: a value is read only beside a stored key, and the two are
        // written together.
        values_.resize(capacity);
        mask_ = capacity - 1;
        size_ = 0;
    }
    // The slot of the key, or `absent`; `insert` is the slot to store for a new key.
    std::uint32_t find_or_insert(std::uint64_t key, std::uint32_t insert)
    {
        // Growing before the search keeps free cells in the table, and a free cell is what ends
        // the probe for a missing key. With 32 keys in 64 cells the next call doubles to 128, even
        // if its key is already stored.
        if ((size_ + 1) * 2 > keys_.size()) {
            grow();
        }
        std::size_t i = mix(key) & mask_;
        while (keys_[i] != empty_key) {
            if (keys_[i] == key) {
                return values_[i];
            }
            i = (i + 1) & mask_;
        }
        keys_[i] = key;
        values_[i] = insert;
        ++size_;
        return absent;
    }

private:
    // Marks a free cell, so it must not occur as a real key. The caller stores no key for the
    // speaker number `absent`, which keeps the upper half of a key from being all ones.
    static constexpr std::uint64_t empty_key = std::numeric_limits<std::uint64_t>::max();
    // The mask keeps only low bits, where the unmixed key holds just the word id. Mixing brings
    // the speaker number into them, so one word said by many speakers does not start every probe
    // at the same cell.
    static std::size_t mix(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }
    void grow()
    {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<std::uint32_t> values = std::move(values_);
        keys_.assign(keys.size() * 2, empty_key);
        values_.assign(keys.size() * 2, 0);
        mask_ = keys_.size() - 1;
        // The new mask changes where keys belong, so each is placed again. Old keys are distinct,
        // so a free cell is enough and no comparison is needed; `size_` stays as it was.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != empty_key) {
                std::size_t j = mix(keys[i]) & mask_;
                while (keys_[j] != empty_key) {
                    j = (j + 1) & mask_;
                }
                keys_[j] = keys[i];
                values_[j] = values[i];
            }
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

// Raw token -> what it counts as, for one text: most tokens of a text repeat, and a
// repeated token then costs one look-up in a small table instead of normalising it and
// finding its word in the whole index's table. Keys are the first occurrence's span in
// the masked text, compared character by character.
class RawTokenTable {
public:
    struct Entry {
        // Kept so that most mismatches are rejected without reading the text, and so that growing
        // needs no rehash of the characters.
        std::uint64_t hash;
        std::uint32_t start;
        std::uint32_t end;
        std::uint32_t slot;  // position in the counts, or `absent` for a token not counted
    };

    // Needed before each text, because entries hold offsets into the masked text they were made
    // from and would be compared with the wrong characters in another.
    void reset(std::size_t expected)
    {
        std::size_t capacity = 256;
        while (capacity < expected * 2) {
            capacity *= 2;
        }
        slots_.assign(capacity, 0);
        entries_.clear();
    }

    template <typename Units>
    static std::uint64_t hash(const Units &units, std::size_t start, std::size_t end)
    {
        // Hashes the characters as written, so "The" and "the" become separate entries. If they
        // normalise to one word, both entries carry the same slot.
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (std::size_t i = start; i < end; ++i) {
            h = (h ^ units[i]) * 0x100000001b3ULL;
        }
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

    // The entry of the token, or null; `position` is then where its entry goes.
    template <typename Units>
    const Entry *find(const Units &units, std::size_t start, std::size_t end, std::uint64_t h,
                      std::size_t &position) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (position = h & mask;; position = (position + 1) & mask) {
            const std::uint32_t number = slots_[position];
            if (number == 0) {
                return nullptr;
            }
            const Entry &entry = entries_[number - 1];
            if (entry.hash != h || entry.end - entry.start != end - start) {
                continue;
            }
            bool same = true;
            for (std::size_t i = 0; same && i < end - start; ++i) {
                same = units[entry.start + i] == units[start + i];
            }
            if (same) {
                return &entry;
            }
        }
    }

    void insert(std::size_t position, const Entry &entry)
    {
        // Appending first makes the new size equal to the entry's index plus one, which leaves 0
        // to mean a free slot.
        entries_.push_back(entry);
        slots_[position] = static_cast<std::uint32_t>(entries_.size());
        // The 129th entry in 256 slots doubles them to 512, so `find` can rely on meeting a free
        // slot. Rebuilding moves entries, so a position from `find` is good only for the insert
        // that directly follows.
        if (entries_.size() * 2 > slots_.size()) {
            slots_.assign(slots_.size() * 2, 0);
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t k = 0; k < entries_.size(); ++k) {
                std::size_t i = entries_[k].hash & mask;
                while (slots_[i] != 0) {
                    i = (i + 1) & mask;
                }
                slots_[i] = static_cast<std::uint32_t>(k + 1);
            }
        }
    }

private:
    std::vector<std::uint32_t> slots_;  // entry number + 1, or 0 for a free slot
    std::vector<Entry> entries_;
};

// Between calls every element of `slot_of_word` is `absent`; otherwise a word would take a
// position left from another text's counts.
struct Scratch {
    std::vector<std::uint32_t> slot_of_word;  // word id -> position in the counts
    SlotMap speaker_slots;
    RawTokenTable raw_tokens;
    std::u32string normalised;
};

Scratch &scratch()
{
    // One instance per thread, so partitions built on different threads share no scratch data and
    // need no lock for it.
    thread_local Scratch instance;
    return instance;
}

}  // namespace

std::vector<std::int64_t> default_line_numbers(std::size_t count)
{
    // A count of 3 gives 1, 2, 3, and a count of 0 gives an empty list.
    std::vector<std::int64_t> numbers(count);
    for (std::size_t i = 0; i < count; ++i) {
        numbers[i] = static_cast<std::int64_t>(i) + 1;
    }
    return numbers;
}

FileWordPartition file_word_partition(WordTable &words, const std::vector<QString> &source_lines,
                                      std::vector<std::int64_t> line_numbers, const TokenPolicy &policy,
                                      const Retention &retention, const CodePointText *joined,
                                      const std::vector<std::uint32_t> *joined_line_starts)
{
    const CodePointText text = joined != nullptr ? *joined : join_source_lines(source_lines);
    // Offsets are stored in 32 bits, so a text too large for them is refused before any word is
    // interned. Plain counts keep no offsets and skip the check.
    if (retention.spans || retention.source) {
        detail::check_offsets_fit(text.size());
    }
    const CodePointText masked = tp::mask_parenthetical_comments(text);
    const std::vector<tp::SpeakerCodeSpan> codes = tp::SPEAKER_CODE_PATTERN.find_spans(masked);

    // Speaker numbers: one per distinct folded code, in order of the codes in the text.
    OrderedMap<std::u32string, std::uint32_t> speaker_numbers;
    std::vector<std::uint32_t> speaker_of_code;
    speaker_of_code.reserve(codes.size());
    for (const tp::SpeakerCodeSpan &code : codes) {
        const std::u32string folded =
            unicode::casefold(masked.to_utf32(code.inner_start(), code.inner_end() - code.inner_start()));
        // The map's size is the next free number, and a code already present keeps its first one.
        // Codes that fold to a, b, a give `speaker_of_code` 0, 1, 0, so separate turns of one
        // speaker add to one table.
        const auto inserted = speaker_numbers.try_emplace(folded, static_cast<std::uint32_t>(speaker_numbers.size()));
        speaker_of_code.push_back(inserted.first->second);
    }

    Scratch &work = scratch();
    TextCounts counts;
    // The scratch slots go back to absent on every way out, so the next text starts clean.
    struct ClearSlots {
        Scratch &work;
        const TextCounts &counts;
        ~ClearSlots()
        {
            for (const WordCount &entry : counts) {
                work.slot_of_word[entry.word] = absent;
            }
        }
    } clear_slots{work, counts};
    // `first_meeting` extends this together with `counts`, and only when spans are retained;
    // otherwise it stays empty and must not be indexed.
    std::vector<SpanArray> spans;  // parallel to counts
    std::vector<TextCounts> speaker_tables(speaker_numbers.size());
    std::vector<std::uint32_t> speaker_order;  // speaker numbers by first counted word
    // The sizes here and for the raw table are only estimates from the text length, as both tables
    // grow when needed.
    work.speaker_slots.reset(codes.empty() ? 0 : text.size() / 8);
    const bool filtering = !(policy.include_numbers && policy.include_alphanumeric);
    const tp::WordPattern &pattern = tp::word_pattern(policy.keep_apostrophe_forms).pattern_for(masked);

    // This value is also stored in raw table entries, so a rejected token is rejected again on
    // repetition without being normalised.
    constexpr std::uint32_t not_counted = absent;
    work.raw_tokens.reset(text.size() / 16);
    // Spans of the raw table are 32-bit; a larger text goes without it.
    const bool raw_table = text.size() <= std::numeric_limits<std::uint32_t>::max();
    // Counts one occurrence of the word at `slot` (a position in the counts).
    auto count = [&](std::uint32_t slot, const tp::TokenMatch &token, std::uint32_t speaker) {
        ++counts[slot].count;
        if (retention.spans) {
            spans[slot].push_back(static_cast<std::uint32_t>(token.start));
            spans[slot].push_back(static_cast<std::uint32_t>(token.end));
        }
        if (speaker != absent) {
            const WordId word = counts[slot].word;
            TextCounts &table = speaker_tables[speaker];
            // Must be tested before the word is added: an empty table means this is the speaker's
            // first counted word, which fixes its place in `speaker_order`.
            if (table.empty()) {
                speaker_order.push_back(speaker);
            }
            const std::uint64_t key = (std::uint64_t{speaker} << 32) | word;
            const std::uint32_t found =
                work.speaker_slots.find_or_insert(key, static_cast<std::uint32_t>(table.size()));
            // The size offered to the map is the position the new element takes now, so the map
            // and the table stay in step.
            if (found == absent) {
                table.push_back({word, 1});
            } else {
                ++table[found].count;
            }
        }
    };
    // The counts position of a token met for the first time, or not_counted.
    auto first_meeting = [&](const tp::TokenMatch &token) -> std::uint32_t {
        tp::normalize_token_into(masked, token, policy.preserve_case, work.normalised);
        if (work.normalised.empty() || (filtering && !passes_number_filters(work.normalised, policy))) {
            return not_counted;
        }
        const WordId word = words.intern(work.normalised);
        if (word >= work.slot_of_word.size()) {
            // At least doubling avoids a reallocation for each new word id: from 1000 elements, id
            // 1000 leads to 2000 and id 5000 to 5001. The resize must come before the reference
            // below is taken, since it can move the elements.
            work.slot_of_word.resize(std::max<std::size_t>(word + 1, work.slot_of_word.size() * 2), absent);
        }
        std::uint32_t &slot = work.slot_of_word[word];
        // A different spelling of a word already counted finds its slot set here and adds to the
        // same count.
        if (slot == absent) {
            slot = static_cast<std::uint32_t>(counts.size());
            // Starts at 0 because the caller passes the returned slot straight to `count`, which
            // adds this first occurrence.
            counts.push_back({word, 0});
            if (retention.spans) {
                spans.emplace_back();
            }
        }
        return slot;
    };
    auto count_segment = [&](std::size_t start, std::size_t end, std::uint32_t speaker) {
        masked.visit([&](const auto &units) {
            pattern.for_each_units(
                units,
                [&](const tp::TokenMatch &token) {
                    std::uint32_t slot = 0;
                    if (raw_table) {
                        const std::uint64_t h = RawTokenTable::hash(units, token.start, token.end);
                        std::size_t position = 0;
                        const RawTokenTable::Entry *known =
                            work.raw_tokens.find(units, token.start, token.end, h, position);
                        if (known != nullptr) {
                            slot = known->slot;
                        } else {
                            slot = first_meeting(token);
                            work.raw_tokens.insert(position, {h, static_cast<std::uint32_t>(token.start),
                                                              static_cast<std::uint32_t>(token.end), slot});
                        }
                    } else {
                        slot = first_meeting(token);
                    }
                    if (slot != not_counted) {
                        count(slot, token, speaker);
                    }
                },
                start, end);
        });
    };

    // Without codes the whole text is the prefix, counted for no speaker.
    const std::size_t prefix_end = codes.empty() ? masked.size() : codes.front().start;
    if (prefix_end > 0) {
        count_segment(0, prefix_end, absent);
    }
    // Each segment starts after its code, so the code itself is not counted as a word. In 50
    // characters with codes at 10 to 14 and 30 to 34, the segments are 0 to 10 without a speaker,
    // 14 to 30 and 34 to 50.
    for (std::size_t position = 0; position < codes.size(); ++position) {
        const std::size_t segment_end = position + 1 < codes.size() ? codes[position + 1].start : masked.size();
        count_segment(codes[position].end, segment_end, speaker_of_code[position]);
    }
    FileWordPartition partition;
    partition.speakers.reserve(speaker_numbers.size());
    for (const auto &entry : speaker_numbers) {
        partition.speakers.push_back(entry.first);
    }
    std::sort(partition.speakers.begin(), partition.speakers.end());
    auto speaker_counts = std::make_shared<SpeakerCounts>();
    // Turns a speaker number back into its folded code. The pointers refer to keys in
    // `speaker_numbers`, which must not change while they are used.
    std::vector<const std::u32string *> speaker_names(speaker_numbers.size());
    for (const auto &entry : speaker_numbers) {
        speaker_names[entry.second] = &entry.first;
    }
    // Only speakers with a counted word are listed here, each once, so no empty table is stored
    // and none is moved from twice.
    for (const std::uint32_t speaker : speaker_order) {
        speaker_counts->insert_or_assign(*speaker_names[speaker],
                                         std::make_shared<const TextCounts>(std::move(speaker_tables[speaker])));
    }
    partition.speaker_counts = std::move(speaker_counts);
    if (retention.spans) {
        OrderedMap<WordId, SpanArray> span_map;
        span_map.reserve(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Each array holds start and end offsets in turn, so a word counted twice has four
            // numbers.
            span_map.insert_or_assign(counts[i].word, std::move(spans[i]));
        }
        partition.spans = std::move(span_map);
    }
    // Copied, not moved, because `clear_slots` still walks `counts` on return to find the slots it
    // must set back to `absent`.
    partition.counts = std::make_shared<const TextCounts>(counts);

    if (retention.source) {
        auto record = std::make_shared<ConcordanceSourceRecord>();
        record->text = text;
        // Without `joined_line_starts` the starts are worked out from `source_lines`, so a caller
        // passing `joined` alone still has to supply the lines.
        record->line_starts =
            joined_line_starts != nullptr ? *joined_line_starts : detail::line_starts_of(source_lines);
        record->line_numbers = std::move(line_numbers);
        record->speaker_starts.reserve(codes.size());
        record->speaker_names.reserve(codes.size());
        // One entry per occurrence of a code, repeats included, with the name as written in the
        // masked text and not case-folded as in `partition.speakers`.
        for (const tp::SpeakerCodeSpan &code : codes) {
            record->speaker_starts.push_back(static_cast<std::uint32_t>(code.start));
            record->speaker_names.push_back(masked.to_utf32(code.inner_start(), code.inner_end() - code.inner_start()));
        }
        record->speaker_names.shrink_to_fit();
        record->token_positions = TokenPositions::of_text(policy.keep_apostrophe_forms);
        partition.source = std::move(record);
    }
    return partition;
}

}  // namespace veldran::analysis_index
