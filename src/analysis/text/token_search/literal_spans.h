#pragma once

// The literal probe of a word and the fast "equals" search built on it. A word written in
// ASCII is found by looking for its characters directly; only hits that stand as a whole
// token under the word rules count, so the answer is what a scan of every token would give.
//
// Answers of the span search: no value (std::nullopt) means "scan the tokens yourself";
// an empty list means "no match".

#include "base/cancel_event.h"
#include "base/code_point_text.h"
#include "base/unit_blocks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace veldran::text_processing {

// A compiled literal: one character test per position of the canonical word (apostrophe
// forms made U+0027). An apostrophe position matches any of the four apostrophe forms.
// Without case sensitivity a position compares one character with one character: an ASCII
// letter matches its two cases, and "i" also U+0130 and U+0131, "k" also U+212A, "s" also
// U+017F; "ss" never matches "ß". Immutable and shared by all threads.
template <typename Units>
struct is_code_units : std::false_type {
};
template <typename Unit>
struct is_code_units<CodeUnits<Unit>> : std::true_type {
};

class LiteralTokenProbe {
public:
    LiteralTokenProbe(std::u32string canonical, bool case_sensitive);

    const std::u32string &canonical() const { return canonical_; }
    bool case_sensitive() const { return case_sensitive_; }
    size_t size() const { return positions_.size(); }
    bool empty() const { return positions_.empty(); }

    // Whether text character c may stand at position k of the literal.
    bool matches_char(size_t k, char32_t c) const
    {
        const Position &p = positions_[k];
        for (uint8_t i = 0; i < p.count; ++i) {
            if (p.alternatives[i] == c) {
                return true;
            }
        }
        return p.fold_compare && fold_equal(p.folded, c);
    }

    template <typename Units>
    bool matches_at(const Units &units, size_t pos) const
    {
        const size_t m = positions_.size();
        if (pos + m > units.size) {
            return false;
        }
        if constexpr (is_code_units<Units>::value) {
            if constexpr (sizeof(*units.data) == 1) {
                // Every candidate of a one-byte text comes here: a look-up per byte
                // rather than a walk through each position's alternatives.
                const uint8_t *at = units.data + pos;
                for (size_t k = 0; k < m; ++k) {
                    if (!byte_matches_[k * 256 + at[k]]) {
                        return false;
                    }
                }
                return true;
            }
        }
        for (size_t k = 0; k < positions_.size(); ++k) {
            if (!matches_char(k, units[pos + k])) {
                return false;
            }
        }
        return true;
    }

    // The first position >= pos where the whole literal matches, or units.size when none.
    // An empty literal matches nowhere here.
    template <typename Units>
    size_t find(const Units &units, size_t pos) const
    {
        const size_t m = positions_.size();
        if (m == 0 || units.size < m) {
            return units.size;
        }
        if constexpr (is_code_units<Units>::value) {
            using Unit = std::remove_cv_t<std::remove_pointer_t<decltype(units.data)>>;
            pos = filtered_find(units, units.data, sizeof(Unit) == 1 ? byte_filter_ : wide_filter_, pos);
        }
        return plain_find(units, pos);
    }

    // The same in a paged run. `filter_fits_page` is filter_fits_page(page) for the run's
    // page, asked once per text by the caller.
    size_t find(const PagedUnits &units, size_t pos, bool filter_fits_page) const
    {
        const size_t m = positions_.size();
        if (m == 0 || units.size < m) {
            return units.size;
        }
        if (filter_fits_page) {
            pos = filtered_find(units, units.data, byte_filter_, pos);
        }
        return plain_find(units, pos);
    }

    // Whether the test of bytes for one-byte texts may be put to the bytes of a paged run:
    // it may when no character of the page could stand at the positions it tests, so that
    // every hit has plain ASCII there.
    bool filter_fits_page(const char16_t *page, size_t count) const
    {
        if (!byte_filter_.usable) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            if (matches_char(byte_filter_.first_offset, page[i]) || matches_char(byte_filter_.last_offset, page[i])) {
                return false;
            }
        }
        return true;
    }

private:
    struct Position {
        std::array<char32_t, 4> alternatives{};
        uint8_t count = 0;
        bool fold_compare = false;  // non-ASCII letters without case sensitivity
        char32_t folded = 0;
    };
    static bool fold_equal(char32_t folded, char32_t c);

    // Two positions of the word whose characters can be tested branch-free, each one
    // character or one ASCII letter in its two cases, as far apart as the word allows: a
    // hit may start at a unit only when the unit first_offset after it passes
    // (u | first_or) == first_value and the one last_offset after it the last test. A
    // word with one such position tests it twice.
    struct EdgeFilter {
        bool usable = false;
        size_t first_offset = 0;
        char32_t first_or = 0;
        char32_t first_value = 0;
        size_t last_offset = 0;
        char32_t last_or = 0;
        char32_t last_value = 0;
    };
    // For texts of one byte per code point (only characters below U+0100 can occur), and
    // for wider texts (every alternative counts).
    EdgeFilter byte_filter_;
    EdgeFilter wide_filter_;

    // Two characters of the word far apart are far rarer together than its first alone:
    // both are tested for a whole block of starts at once, and only the starts passing
    // both are checked in full. Answers a full hit, or the start from which the caller
    // goes on one by one (near the end of the text, or at pos when the filter is unusable).
    template <typename Units, typename Unit>
    size_t filtered_find(const Units &units, const Unit *u, const EdgeFilter &filter, size_t pos) const
    {
        if (!filter.usable) {
            return pos;
        }
#if defined(VELDRAN_WIDE_BLOCKS)
        if constexpr (sizeof(Unit) <= 2) {
            if (wide_blocks_enabled()) {
                return wide_filtered_find(units, u, filter, pos);
            }
        }
#endif
        return blocks_filtered_find<UnitBlocks<Unit>>(units, u, filter, pos);
    }

#if defined(VELDRAN_WIDE_BLOCKS)
    template <typename Units, typename Unit>
    __attribute__((target("avx2"), flatten)) size_t wide_filtered_find(const Units &units, const Unit *u,
                                                              const EdgeFilter &filter, size_t pos) const
    {
        return blocks_filtered_find<WideUnitBlocks<Unit>>(units, u, filter, pos);
    }
#endif

    // The wide form takes this body in whole (flatten), so that its blocks are compiled for AVX2.
    template <typename Blocks, typename Units, typename Unit>
    size_t blocks_filtered_find(const Units &units, const Unit *u, const EdgeFilter &filter, size_t pos) const
    {
        const size_t m = positions_.size();
        const auto first_or = static_cast<Unit>(filter.first_or);
        const auto first_value = static_cast<Unit>(filter.first_value);
        const auto last_or = static_cast<Unit>(filter.last_or);
        const auto last_value = static_cast<Unit>(filter.last_value);
        // Every start of a block whose hits would end in the text is at most size - m.
        while (pos + (m - 1) + Blocks::size <= units.size) {
            uint32_t candidates = Blocks::equal_under_or(u + pos + filter.first_offset, first_or, first_value) &
                                  Blocks::equal_under_or(u + pos + filter.last_offset, last_or, last_value);
            while (candidates != 0) {
                const size_t start = pos + static_cast<size_t>(__builtin_ctz(candidates));
                if (matches_at(units, start)) {
                    return start;
                }
                candidates &= candidates - 1;
            }
            pos += Blocks::size;
        }
        return pos;
    }

    template <typename Units>
    size_t plain_find(const Units &units, size_t pos) const
    {
        const size_t m = positions_.size();
        if (units.size < m) {
            return units.size;
        }
        const size_t last = units.size - m;
        for (; pos <= last; ++pos) {
            const char32_t c = units[pos];
            if (c < 0x100 ? !first_latin1_[c] : !matches_char(0, c)) {
                continue;
            }
            if (matches_at(units, pos)) {
                return pos;
            }
        }
        return units.size;
    }

    std::u32string canonical_;
    bool case_sensitive_;
    std::vector<Position> positions_;
    std::array<bool, 256> first_latin1_{};
    // matches_char(k, c) for every c below U+0100, at k * 256 + c.
    std::vector<uint8_t> byte_matches_;
};

using LiteralTokenProbePtr = std::shared_ptr<const LiteralTokenProbe>;

// The probe of a word (any apostrophe form in it counts as U+0027). Memoised in a
// process-wide least-recently-used cache of 256 entries keyed by the canonical word and
// case_sensitive: the same word and mode give the same probe object.
LiteralTokenProbePtr literal_token_pattern(std::u32string_view token, bool case_sensitive = false);

inline constexpr size_t LITERAL_TOKEN_PATTERN_CACHE_SIZE = 256;
size_t literal_token_pattern_cache_entries();

// A flat span sequence: start and end of each span one after the other, ascending.
using FlatSpanSequence = std::vector<uint32_t>;

// The spans of the whole tokens of `searchable_text` that equal `token` (one query word as
// typed), as a flat span sequence: what the "equals" token scan finds for an ASCII word.
//
// No value when:
// - the canonical word is empty or holds a character at or above U+0080;
// - the word does not read as one token (for example U+02BC at its edge);
// - the text holds a character whose normal form brings in a letter of the word, which the
//   probe's one-to-one comparison would judge otherwise than the normaliser: U+00DF or
//   U+FB01 and the like for "s", "f" or "i", U+0130 or U+0131 for "i", U+212A for "K"
//   with case kept (see ascii_literal_search_is_exact);
// - apostrophes separate words, the word holds an apostrophe and the text holds U+02BC
//   (a letter, so such a token can still equal the word);
// - more than maximum_anchors hits are accepted;
// - cancel_requested answers true; it is polled before hits 0, 512, 1024, ... and the
//   caller's own next poll ends its search.
// An empty list when apostrophes separate words and the word holds one (and the text holds
// no U+02BC): no token can equal it then.
std::optional<FlatSpanSequence> literal_token_anchor_spans(const CodePointText &searchable_text,
                                                           std::u32string_view token, bool keep_apostrophe_forms = true,
                                                           bool case_sensitive = false, size_t maximum_anchors = 100000,
                                                           const CancelCallback &cancel_requested = {});
std::optional<FlatSpanSequence> literal_token_anchor_spans(std::u32string_view searchable_text,
                                                           std::u32string_view token, bool keep_apostrophe_forms = true,
                                                           bool case_sensitive = false, size_t maximum_anchors = 100000,
                                                           const CancelCallback &cancel_requested = {});

}  // namespace veldran::text_processing
