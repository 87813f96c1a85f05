#include "analysis/text/token_search.h"

#include "analysis/text/between_markers.h"
#include "analysis/text/phrase_search.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search/edge_literal_spans.h"
#include "analysis/text/token_search/literal_spans.h"
#include "analysis/text/token_search/single_character_spans.h"
#include "base/unicode.h"
#include "base/unit_blocks.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <type_traits>

namespace veldran::text_processing {

// --- SingleTokenMatchCache ----------------------------------------------------------------

SingleTokenMatchCache::SingleTokenMatchCache() : slots_(64) {}

std::optional<bool> SingleTokenMatchCache::find(std::u32string_view token) const
{
    return find(CodeUnits<char32_t>{token.data(), token.size()}, 0, token.size());
}

void SingleTokenMatchCache::insert(std::u32string_view token, bool decision)
{
    insert(CodeUnits<char32_t>{token.data(), token.size()}, 0, token.size(), decision);
}

void SingleTokenMatchCache::clear()
{
    slots_.assign(64, Entry());
    keys_.clear();
    count_ = 0;
}

void SingleTokenMatchCache::grow()
{
    std::vector<Entry> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Entry &entry : old) {
        if (!entry.used) {
            continue;
        }
        size_t slot = static_cast<size_t>(entry.hash) & mask;
        while (slots_[slot].used) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = entry;
    }
}

// --- TokenSpanResult ------------------------------------------------------------------------

size_t TokenSpanResult::size() const
{
    if (const auto *spans = list()) {
        return spans->size();
    }
    return packed()->size();
}

TokenSpan TokenSpanResult::operator[](int64_t row) const
{
    if (const auto *spans = list()) {
        const int64_t position = resolve_index(static_cast<int64_t>(spans->size()), row);
        return (*spans)[static_cast<size_t>(position)];
    }
    return packed()->at(row);
}

std::vector<TokenSpan> TokenSpanResult::to_list() const
{
    if (const auto *spans = list()) {
        return *spans;
    }
    return packed()->to_list();
}

// --- Where the ASCII literal probes are exact -------------------------------------------------

namespace {

// A character whose normal form holds ASCII characters although it is not ASCII itself,
// with those characters (as bits) for each case mode.
struct InexactCharacter {
    char32_t character;
    std::bitset<128> folded;  // ASCII characters of NFC + full case folding
    std::bitset<128> exact;   // ASCII characters of NFC
};

// The ASCII characters of a normal form, apostrophe forms counted as the straight one
// they become (U+0149 folds to U+02BC and "n", which normalises to "'n").
std::bitset<128> ascii_of(std::u32string_view text)
{
    std::bitset<128> bits;
    for (char32_t c : text) {
        if (c < 0x80) {
            bits.set(c);
        } else if (is_apostrophe_form(c)) {
            bits.set(STRAIGHT_APOSTROPHE);
        }
    }
    return bits;
}

// No character above U+FFFF has a normal form holding an ASCII character, so the BMP is
// enough. U+212A and U+017F fold to "k" and "s", which the probe matches them against, so
// only their composed form (U+212A to "K") counts; U+0131 is matched against "i" although
// its normal form holds no "i".
const std::vector<InexactCharacter> &inexact_characters()
{
    static const std::vector<InexactCharacter> table = [] {
        std::vector<InexactCharacter> out;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if ((c >= 0xD800 && c <= 0xDFFF) || is_apostrophe_form(c)) {
                continue;  // apostrophe forms match every apostrophe of a probe
            }
            // Nearly every character is its own NFC: it is then not made again through a
            // string, which for every character would cost milliseconds at the first search.
            const std::u32string_view alone(&c, 1);
            const std::u32string composed = unicode::is_nfc(c) ? std::u32string(alone) : unicode::nfc(alone);
            InexactCharacter entry{c, {}, ascii_of(composed)};
            if (c == 0x0131) {
                entry.folded.set(U'i');
            } else if (c != 0x212A && c != 0x017F) {
                entry.folded = ascii_of(unicode::casefold(composed));
            }
            if (entry.folded.any() || entry.exact.any()) {
                out.push_back(entry);
            }
        }
        return out;
    }();
    return table;
}

// The characters that make the probe inexact for one set of ASCII letters, laid out for
// scanning: the lowest of them, the 256-character pages holding any, and each one.
struct InexactSet {
    std::bitset<128> wanted;
    bool case_sensitive = false;
    bool empty = true;
    char32_t lowest = 0xFFFF;
    std::array<bool, 256> pages{};
    std::bitset<0x10000> members;
    // Every member, when there are few (as for most words): a block of two-byte units
    // with some at or above the lowest is then compared with each of them, which costs
    // less than looking up each unit of Greek or Cyrillic text.
    std::vector<char16_t> few;
};

// The set of these letters. A search asks for the same letters file after file, so each
// thread keeps the set it made last.
const InexactSet &inexact_set(const std::bitset<128> &wanted, bool case_sensitive)
{
    thread_local std::unique_ptr<InexactSet> last;
    if (!last || last->wanted != wanted || last->case_sensitive != case_sensitive) {
        auto set = std::make_unique<InexactSet>();
        set->wanted = wanted;
        set->case_sensitive = case_sensitive;
        for (const InexactCharacter &entry : inexact_characters()) {
            if (((case_sensitive ? entry.exact : entry.folded) & wanted).any()) {
                set->empty = false;
                set->lowest = std::min(set->lowest, entry.character);
                set->pages[entry.character >> 8] = true;
                set->members.set(entry.character);
                set->few.push_back(static_cast<char16_t>(entry.character));
            }
        }
        if (set->few.size() > 8) {
            set->few.clear();
        }
        last = std::move(set);
    }
    return *last;
}

// Whether the text holds a character of the set. Every one lies outside ASCII and
// transcripts are mostly ASCII: only the units at or above the lowest are looked up,
// found a block at a time, and a unit on a page without members costs one look.
// The wide form takes this body in whole (flatten), so that its blocks are compiled for AVX2.
template <typename Blocks, typename Unit>
bool blocks_hold_any(const CodeUnits<Unit> &units, const InexactSet &set)
{
    const auto member = [&set](char32_t c) { return c < 0x10000 && set.pages[c >> 8] && set.members[c]; };
    const Unit *data = units.data;
    size_t i = 0;
    if constexpr (sizeof(Unit) <= 2) {
        for (; i + Blocks::size <= units.size; i += Blocks::size) {
            uint32_t seen = Blocks::at_least(data + i, static_cast<Unit>(set.lowest));
            if (seen == 0) {
                continue;
            }
            if constexpr (sizeof(Unit) == 2) {
                if (!set.few.empty()) {
                    uint32_t found = 0;
                    for (const char16_t wanted : set.few) {
                        found |= Blocks::equal_under_or(data + i, 0, wanted);
                    }
                    if (found != 0) {
                        return true;
                    }
                    continue;
                }
            }
            for (; seen != 0; seen &= seen - 1) {
                if (member(data[i + static_cast<size_t>(__builtin_ctz(seen))])) {
                    return true;
                }
            }
        }
    }
    for (; i < units.size; ++i) {
        if (data[i] >= set.lowest && member(data[i])) {
            return true;
        }
    }
    return false;
}

#if defined(VELDRAN_WIDE_BLOCKS)
template <typename Unit>
__attribute__((target("avx2"), flatten)) bool wide_blocks_hold_any(const CodeUnits<Unit> &units, const InexactSet &set)
{
    return blocks_hold_any<WideUnitBlocks<Unit>>(units, set);
}
#endif

template <typename Unit>
bool holds_any(const CodeUnits<Unit> &units, const InexactSet &set)
{
    if (set.empty || (sizeof(Unit) == 1 && set.lowest > 0xFF)) {
        return false;
    }
    if constexpr (sizeof(Unit) <= 2) {
#if defined(VELDRAN_WIDE_BLOCKS)
        if (wide_blocks_enabled()) {
            return wide_blocks_hold_any(units, set);
        }
#endif
        return blocks_hold_any<UnitBlocks<Unit>>(units, set);
    } else {
        return blocks_hold_any<void>(units, set);
    }
}

// The same for a paged run: its bytes below 0x80 are ASCII, never a member, so only
// a run whose page holds a member is read at all.
bool holds_any(const PagedUnits &units, const InexactSet &set)
{
    const auto member = [&set](char32_t c) { return c < 0x10000 && set.pages[c >> 8] && set.members[c]; };
    bool page_holds_member = false;
    for (size_t i = 0; i < units.page_size && !page_holds_member; ++i) {
        page_holds_member = member(units.page[i]);
    }
    if (!page_holds_member) {
        return false;
    }
    for (size_t i = 0; i < units.size; ++i) {
        if (units.data[i] >= 0x80 && member(units.page[units.data[i] & 0x7F])) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ascii_literal_search_is_exact(const CodePointText &searchable_text, std::u32string_view needle,
                                   bool case_sensitive)
{
    const InexactSet &set = inexact_set(ascii_of(needle), case_sensitive);
    if (set.empty) {
        return true;
    }
    // Block by block: a text stored in blocks is read where it lies, not copied into its
    // widest width first.
    bool found = false;
    searchable_text.visit_stored_blocks([&](const auto &units, size_t) { found = found || holds_any(units, set); });
    return !found;
}

// --- find_token_matches ---------------------------------------------------------------------

MatchMode match_mode_from_name(std::string_view name)
{
    if (name == "equals") {
        return MatchMode::equals;
    }
    if (name == "starts_with") {
        return MatchMode::starts_with;
    }
    if (name == "ends_with") {
        return MatchMode::ends_with;
    }
    if (name == "anywhere") {
        return MatchMode::anywhere;
    }
    if (name == "between_markers") {
        return MatchMode::between_markers;
    }
    return MatchMode::unrecognised;
}

namespace {

bool poll(const CancelCallback &cancel_requested) { return cancel_requested && cancel_requested(); }

bool decide(MatchMode mode, const std::u32string &candidate, const std::u32string &needle, bool exclude_exact)
{
    bool decision;
    switch (mode) {
    case MatchMode::starts_with:
        decision = candidate.size() >= needle.size() && std::equal(needle.begin(), needle.end(), candidate.begin());
        break;
    case MatchMode::ends_with:
        decision =
            candidate.size() >= needle.size() &&
            std::equal(needle.begin(), needle.end(), candidate.end() - static_cast<std::ptrdiff_t>(needle.size()));
        break;
    case MatchMode::anywhere:
        decision = candidate.find(needle) != std::u32string::npos;
        break;
    default:
        decision = candidate == needle;
        break;
    }
    if (exclude_exact && candidate == needle) {
        decision = false;
    }
    return decision;
}

// Every token of the searchable text, in order, judged by its normalised form. A
// decision is learned once per distinct token text: in the caller's cache when it gave
// one (shared by every text of the run), else in one of this call's own.
template <typename Units>
std::optional<std::vector<TokenSpan>> scan_tokens(const CodePointText &searchable, const Units &units,
                                                  const std::u32string &needle, const TokenMatchOptions &options)
{
    // Only "equals" leaves exclude_exact without effect.
    const MatchMode mode = options.match_mode;
    const bool exclude_exact = options.exclude_exact && mode != MatchMode::equals;
    SingleTokenMatchCache own_cache;
    SingleTokenMatchCache &cache =
        options.single_token_match_cache != nullptr ? *options.single_token_match_cache : own_cache;
    const WordPattern &pattern = word_pattern(options.keep_apostrophe_forms).pattern_for_units(units);

    std::vector<TokenSpan> spans;
    std::u32string candidate;
    size_t number = 0;
    bool cancelled = false;
    pattern.for_each_units(units, [&](const TokenMatch &token) {
        if ((number & 511U) == 0 && poll(options.cancel_requested)) {
            cancelled = true;
            return false;
        }
        ++number;
        std::optional<bool> decision = cache.find(units, token.start, token.end);
        if (!decision) {
            normalize_token_into(searchable, token, options.case_sensitive, candidate);
            decision = decide(mode, candidate, needle, exclude_exact);
            cache.insert(units, token.start, token.end, *decision);
        }
        if (*decision) {
            spans.emplace_back(static_cast<int64_t>(token.start), static_cast<int64_t>(token.end));
        }
        return true;
    });
    if (cancelled) {
        return std::nullopt;
    }
    return spans;
}

// Whether the character at `position` lies inside a speaker code. No code holds a line
// feed and the scan for codes stands at a fresh start at the beginning of every line, so
// the character's own line decides.
bool inside_speaker_code(const CodePointText &text, size_t position)
{
    return text.visit([position](const auto &units) {
        size_t from = position;
        while (from > 0 && units[from - 1] != U'\n') {
            --from;
        }
        size_t start = 0;
        size_t end = 0;
        while (detail::scan_speaker_code(units, from, units.size, start, end) && start <= position) {
            if (position < end) {
                return true;
            }
            from = end;
        }
        return false;
    });
}

TokenSpanResult from_container(TokenSpanContainer &&spans)
{
    if (auto *list = std::get_if<std::vector<TokenSpan>>(&spans)) {
        return TokenSpanResult(std::move(*list));
    }
    return TokenSpanResult(std::move(std::get<PackedTokenSpans>(spans)));
}

// The spans of a flat sequence, leaving out those that start where `left_out` is true.
template <typename LeftOut>
std::vector<TokenSpan> spans_of(const FlatSpanSequence &flat, const LeftOut &left_out)
{
    std::vector<TokenSpan> spans;
    spans.reserve(flat.size() / 2);
    for (size_t p = 0; p + 1 < flat.size(); p += 2) {
        if (!left_out(flat[p])) {
            spans.emplace_back(flat[p], flat[p + 1]);
        }
    }
    return spans;
}

std::vector<TokenSpan> spans_of(const FlatSpanSequence &flat)
{
    return spans_of(flat, [](size_t) { return false; });
}

// The one-word fast paths, in order; no value sends the search on to the token scan. Each
// literal path answers only where its one-to-one comparison gives the token scan's answer
// (see ascii_literal_search_is_exact) and steps aside by itself elsewhere.
std::optional<TokenSpanResult> try_fast_paths(const CodePointText &searchable, const std::u32string &query_token,
                                              const std::u32string &needle, const TokenMatchOptions &options)
{
    const MatchMode mode = options.match_mode;
    if (mode == MatchMode::equals) {
        const std::optional<FlatSpanSequence> flat =
            literal_token_anchor_spans(searchable, query_token, options.keep_apostrophe_forms, options.case_sensitive,
                                       100000, options.cancel_requested);
        if (flat) {
            return TokenSpanResult(spans_of(*flat));
        }
    } else if (mode == MatchMode::anywhere) {
        if (needle.size() == 1) {  // one code point after normalising
            std::optional<std::vector<TokenSpan>> spans = single_character_containing_token_spans(
                searchable, needle, options.keep_apostrophe_forms, options.case_sensitive, options.cancel_requested);
            if (spans) {
                return TokenSpanResult(std::move(*spans));
            }
        }
        if (std::optional<TokenSpanContainer> spans =
                literal_token_edge_spans(searchable, query_token, SearchEdge::anywhere, options.keep_apostrophe_forms,
                                         options.case_sensitive, options.cancel_requested)) {
            return from_container(std::move(*spans));
        }
    } else if (mode == MatchMode::starts_with || mode == MatchMode::ends_with) {
        if (std::optional<TokenSpanContainer> spans = literal_token_edge_spans(
                searchable, query_token, mode == MatchMode::starts_with ? SearchEdge::start : SearchEdge::end,
                options.keep_apostrophe_forms, options.case_sensitive, options.cancel_requested,
                options.packed_spans)) {
            return from_container(std::move(*spans));
        }
    }
    return std::nullopt;
}

TokenSpanResult search(const CodePointText &text, std::u32string_view query, const TokenMatchOptions &options,
                       bool fast_paths)
{
    if (options.match_mode == MatchMode::between_markers) {
        const std::optional<MarkerPair> markers = split_marker_query(query);
        if (!markers) {
            return {};
        }
        return find_between_marker_matches(text, markers->start_marker, markers->end_marker, options.case_sensitive,
                                           options.cancel_requested);
    }
    if (poll(options.cancel_requested)) {
        return {};
    }

    const std::vector<std::u32string> query_tokens = tokenize_words(query, true);
    if (query_tokens.empty()) {
        return {};
    }
    const bool blanks_known = options.include_comments || options.blanked_in_searchable;
    if (fast_paths && options.match_mode == MatchMode::equals && !options.exclude_exact && blanks_known &&
        options.preprocessed_searchable_text == nullptr && query_tokens.size() == 1) {
        // The literal probe reads the text itself rather than a copy with the codes and
        // comments blanked: a code's brackets and a comment's parentheses stand where
        // their blanks would, none joining a word, so only the hits inside them differ,
        // and those are dropped.
        if (const std::optional<FlatSpanSequence> flat =
                literal_token_anchor_spans(text, query_tokens.front(), options.keep_apostrophe_forms,
                                           options.case_sensitive, 100000, options.cancel_requested)) {
            if (options.blanked_in_searchable) {
                return TokenSpanResult(spans_of(*flat, options.blanked_in_searchable));
            }
            return TokenSpanResult(
                spans_of(*flat, [&text](size_t position) { return inside_speaker_code(text, position); }));
        }
    }

    const CodePointText *comment_masked = options.preprocessed_comment_masked_text;
    CodePointText made_comment_masked;
    CodePointText made_searchable;
    const CodePointText *searchable = options.preprocessed_searchable_text;
    if (searchable == nullptr && options.make_searchable_text) {
        made_searchable = options.make_searchable_text();
        searchable = &made_searchable;
    }
    if (searchable == nullptr) {
        if (options.include_comments) {
            made_searchable = mask_speaker_codes(text);
        } else {
            if (comment_masked == nullptr) {
                made_comment_masked = mask_parenthetical_comments(text);
                comment_masked = &made_comment_masked;
            }
            made_searchable = mask_speaker_codes(*comment_masked);
        }
        searchable = &made_searchable;
    }

    std::vector<std::u32string> expected;
    expected.reserve(query_tokens.size());
    for (const std::u32string &token : query_tokens) {
        expected.push_back(normalize_word(token, options.case_sensitive));
    }

    if (query_tokens.size() >= 2) {
        PhraseSearchArguments phrase;
        phrase.text = &text;
        phrase.searchable_text = searchable;
        phrase.comment_masked_text = comment_masked;
        phrase.query_tokens = &query_tokens;
        phrase.expected = &expected;
        phrase.keep_apostrophe_forms = options.keep_apostrophe_forms;
        phrase.case_sensitive = options.case_sensitive;
        phrase.partial_final_word = options.partial_final_word;
        phrase.anchor_spans = options.anchor_spans;
        phrase.anchor_token_index = options.anchor_token_index;
        phrase.preprocessed_speaker_starts = options.preprocessed_speaker_starts;
        phrase.cancel_requested = options.cancel_requested;
        if (!fast_paths && phrase.anchor_spans == nullptr) {
            return phrase_matches_by_full_scan(phrase);
        }
        return find_phrase_matches(phrase);
    }

    const std::u32string &needle = expected.front();
    if (fast_paths && !options.exclude_exact) {
        if (std::optional<TokenSpanResult> answer =
                try_fast_paths(*searchable, query_tokens.front(), needle, options)) {
            return std::move(*answer);
        }
    }
    std::optional<std::vector<TokenSpan>> spans =
        searchable->visit([&](const auto &units) { return scan_tokens(*searchable, units, needle, options); });
    if (!spans) {
        return {};
    }
    return std::move(*spans);
}

}  // namespace

TokenSpanResult find_token_matches(const CodePointText &text, std::u32string_view query,
                                   const TokenMatchOptions &options)
{
    return search(text, query, options, true);
}

TokenSpanResult find_token_matches(const CodePointText &text, const QString &query, const TokenMatchOptions &options)
{
    // Decoded as the texts are, so that an unpaired surrogate stays itself.
    return search(text, code_points_of(query), options, true);
}

TokenSpanResult find_token_matches_by_token_scan(const CodePointText &text, std::u32string_view query,
                                                 const TokenMatchOptions &options)
{
    return search(text, query, options, false);
}

}  // namespace veldran::text_processing
