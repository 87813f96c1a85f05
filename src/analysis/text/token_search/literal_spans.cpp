#include "analysis/text/token_search/literal_spans.h"

#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"
#include "analysis/text/token_search/literal_spans_support.h"
#include "base/lru_cache.h"
#include "base/unicode.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace veldran::text_processing {

using namespace literal_detail;

namespace {

LruCache<std::u32string, LiteralTokenProbePtr> &probe_memo()
{
    static LruCache<std::u32string, LiteralTokenProbePtr> memo(LITERAL_TOKEN_PATTERN_CACHE_SIZE);
    return memo;
}

template <typename Units>
bool text_holds(const Units &units, char32_t wanted)
{
    using Unit = std::remove_cv_t<std::remove_reference_t<decltype(*units.begin())>>;
    if constexpr (sizeof(Unit) == 1) {
        if (wanted > 0xFF) {
            return false;
        }
    }
    for (size_t i = 0; i < units.size; ++i) {
        if (units[i] == wanted) {
            return true;
        }
    }
    return false;
}

bool text_holds(const PagedUnits &units, char32_t wanted)
{
    for (size_t i = 0; i < units.size; ++i) {
        if (units[i] == wanted) {
            return true;
        }
    }
    return false;
}

// A hit is a token when, on neither side, it runs on into an atom or into a connector
// that joins another atom. The canonical word begins and ends with a letter or digit, so
// a combining mark after the hit attaches to it, while one before the hit belongs to the
// hit's word only when it follows a base character itself.
template <typename Units>
bool stands_alone(const Units &units, size_t start, size_t end, bool keep_apostrophe_forms)
{
    const size_t n = units.size;
    if (start > 0 && in_atom(units, start - 1)) {
        return false;
    }
    if (start > 1 && is_joining_connector(units[start - 1], keep_apostrophe_forms) && in_atom(units, start - 2)) {
        return false;
    }
    if (end < n && (is_base(units[end]) || is_mark(units[end]))) {
        return false;
    }
    if (end + 1 < n && is_joining_connector(units[end], keep_apostrophe_forms) && is_base(units[end + 1])) {
        return false;
    }
    return true;
}

// The hits of the probe in one run of the text that stand as whole tokens, appended to
// `spans` at `offset` on. False when the search gives up: cancelled, or more than
// maximum_anchors accepted over all runs so far.
struct AnchorScan {
    const LiteralTokenProbe &probe;
    bool keep_apostrophe_forms;
    size_t maximum_anchors;
    const CancelCallback &cancel_requested;
    FlatSpanSequence spans;
    size_t accepted = 0;
    size_t hit_number = 0;
    // Whether the probe's test of bytes fits the text's page, asked at its first paged run.
    std::optional<bool> filter_fits_page;

    template <typename Units>
    size_t find(const Units &units, size_t pos)
    {
        if constexpr (std::is_same_v<Units, PagedUnits>) {
            if (!filter_fits_page) {
                filter_fits_page = probe.filter_fits_page(units.page, units.page_size);
            }
            return probe.find(units, pos, *filter_fits_page);
        } else {
            return probe.find(units, pos);
        }
    }

    template <typename Units>
    bool run(const Units &units, size_t offset)
    {
        const size_t m = probe.size();
        size_t pos = 0;
        for (;;) {
            const size_t start = find(units, pos);
            if (start >= units.size) {
                return true;
            }
            if (cancel_requested && (hit_number & 511) == 0 && cancel_requested()) {
                return false;
            }
            ++hit_number;
            const size_t end = start + m;
            pos = end;
            if (!stands_alone(units, start, end, keep_apostrophe_forms)) {
                continue;
            }
            spans.push_back(static_cast<uint32_t>(offset + start));
            spans.push_back(static_cast<uint32_t>(offset + end));
            if (++accepted > maximum_anchors) {
                return false;
            }
        }
    }
};

std::optional<FlatSpanSequence> anchor_spans(const CodePointText &stored, std::u32string_view token,
                                             bool keep_apostrophe_forms, bool case_sensitive, size_t maximum_anchors,
                                             const CancelCallback &cancel_requested)
{
    const std::u32string canonical = canonical_literal(token);
    if (canonical.empty() || !is_ascii(canonical)) {
        return std::nullopt;
    }
    // The probe compares one character with one character; a text holding a character
    // whose normal form brings in a letter of the word (U+00DF, U+FB01, U+0130, ...) has
    // tokens that the probe judges otherwise than the normaliser does. This comes before
    // the empty answer below: U+0149 folds to U+02BC and "n", so with case ignored a
    // token holding it can equal a word with an apostrophe even where apostrophes split.
    if (!ascii_literal_search_is_exact(stored, normalize_word(canonical, case_sensitive), case_sensitive)) {
        return std::nullopt;
    }
    if (!keep_apostrophe_forms && canonical.find(U'\'') != std::u32string::npos) {
        // Only U+0027, U+2019 and U+2018 separate words; U+02BC is a letter, so a token
        // holding it normalises to a word with an apostrophe.
        bool holds_letter_apostrophe = false;
        stored.visit_stored_blocks([&](const auto &units, size_t) {
            holds_letter_apostrophe = holds_letter_apostrophe || text_holds(units, APOSTROPHE_CHARACTERS[3]);
        });
        if (holds_letter_apostrophe) {
            return std::nullopt;
        }
        return FlatSpanSequence();
    }
    if (!has_token_shape(canonical, keep_apostrophe_forms)) {
        return std::nullopt;
    }
    if (stored.size() > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }

    const LiteralTokenProbePtr probe = literal_token_pattern(canonical, case_sensitive);
    AnchorScan scan{*probe, keep_apostrophe_forms, maximum_anchors, cancel_requested, {}, 0, 0, std::nullopt};
    // A text stored in blocks is scanned where it lies, a run of one width at a time. No
    // hit spans two runs and none is judged otherwise for being cut from its neighbours:
    // a run ends just after a line feed, which is in no token and joins none, and the
    // word holds no line feed.
    bool finished = true;
    stored.visit_stored_blocks(
        [&](const auto &units, size_t offset) { finished = finished && scan.run(units, offset); });
    if (!finished) {
        return std::nullopt;
    }
    return std::move(scan.spans);
}

}  // namespace

LiteralTokenProbe::LiteralTokenProbe(std::u32string canonical, bool case_sensitive)
    : canonical_(std::move(canonical)), case_sensitive_(case_sensitive)
{
    positions_.reserve(canonical_.size());
    for (const char32_t c : canonical_) {
        Position p;
        auto add = [&p](char32_t alternative) { p.alternatives[p.count++] = alternative; };
        if (c == STRAIGHT_APOSTROPHE) {
            for (const char32_t form : APOSTROPHE_CHARACTERS) {
                add(form);
            }
        } else if (case_sensitive_) {
            add(c);
        } else if (c < 0x80) {
            const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
            if (!letter) {
                add(c);
            } else {
                const char32_t lower = (c >= U'A' && c <= U'Z') ? c + 32 : c;
                add(lower);
                add(lower - 32);
                // The extra characters that share a case with an ASCII letter when
                // characters are compared one to one.
                if (lower == U'i') {
                    add(0x0130);
                    add(0x0131);
                } else if (lower == U'k') {
                    add(0x212A);
                } else if (lower == U's') {
                    add(0x017F);
                }
            }
        } else {
            add(c);
            p.fold_compare = true;
            p.folded = unicode::simple_casefold(c);
        }
        positions_.push_back(p);
    }
    if (!positions_.empty()) {
        for (char32_t c = 0; c < 0x100; ++c) {
            first_latin1_[c] = matches_char(0, c);
        }
    }
    byte_matches_.resize(positions_.size() * 256);
    for (size_t k = 0; k < positions_.size(); ++k) {
        for (char32_t c = 0; c < 0x100; ++c) {
            byte_matches_[k * 256 + c] = matches_char(k, c) ? 1 : 0;
        }
    }
    // One position's test from the characters it accepts: one character, or the two
    // cases of one ASCII letter.
    const auto test_of = [](const std::vector<char32_t> &accepted, char32_t &or_bits, char32_t &value) {
        if (accepted.size() == 1) {
            or_bits = 0;
            value = accepted[0];
            return true;
        }
        if (accepted.size() == 2) {
            const char32_t a = std::min(accepted[0], accepted[1]);
            const char32_t b = std::max(accepted[0], accepted[1]);
            if (b < 0x80 && a + 0x20 == b && b >= U'a' && b <= U'z') {
                or_bits = 0x20;
                value = b;
                return true;
            }
        }
        return false;
    };
    const auto make_filter = [&](EdgeFilter &filter, bool bytes) {
        std::vector<size_t> offsets;
        std::vector<std::pair<char32_t, char32_t>> tests;
        for (size_t k = 0; k < positions_.size(); ++k) {
            std::vector<char32_t> accepted;
            if (bytes) {
                for (char32_t c = 0; c < 0x100; ++c) {
                    if (matches_char(k, c)) {
                        accepted.push_back(c);
                    }
                }
            } else if (!positions_[k].fold_compare) {
                const Position &p = positions_[k];
                accepted.assign(p.alternatives.begin(), p.alternatives.begin() + p.count);
            }
            char32_t or_bits = 0;
            char32_t value = 0;
            if (!accepted.empty() && test_of(accepted, or_bits, value)) {
                offsets.push_back(k);
                tests.emplace_back(or_bits, value);
            }
        }
        if (offsets.empty()) {
            return;
        }
        filter = EdgeFilter{true,           offsets.front(),    tests.front().first, tests.front().second,
                            offsets.back(), tests.back().first, tests.back().second};
    };
    make_filter(byte_filter_, true);
    make_filter(wide_filter_, false);
}

bool LiteralTokenProbe::fold_equal(char32_t folded, char32_t c) { return unicode::simple_casefold(c) == folded; }

LiteralTokenProbePtr literal_token_pattern(std::u32string_view token, bool case_sensitive)
{
    std::u32string canonical = canonical_literal(token);
    std::u32string key = canonical;
    key.push_back(case_sensitive ? U'1' : U'0');
    LiteralTokenProbePtr probe;
    if (probe_memo().lookup(key, probe)) {
        return probe;
    }
    probe = std::make_shared<const LiteralTokenProbe>(std::move(canonical), case_sensitive);
    probe_memo().store(key, probe);
    return probe;
}

size_t literal_token_pattern_cache_entries() { return probe_memo().size(); }

std::optional<FlatSpanSequence> literal_token_anchor_spans(const CodePointText &searchable_text,
                                                           std::u32string_view token, bool keep_apostrophe_forms,
                                                           bool case_sensitive, size_t maximum_anchors,
                                                           const CancelCallback &cancel_requested)
{
    return anchor_spans(searchable_text, token, keep_apostrophe_forms, case_sensitive, maximum_anchors,
                        cancel_requested);
}

std::optional<FlatSpanSequence> literal_token_anchor_spans(std::u32string_view searchable_text,
                                                           std::u32string_view token, bool keep_apostrophe_forms,
                                                           bool case_sensitive, size_t maximum_anchors,
                                                           const CancelCallback &cancel_requested)
{
    return anchor_spans(CodePointText(searchable_text), token, keep_apostrophe_forms, case_sensitive, maximum_anchors,
                        cancel_requested);
}

}  // namespace veldran::text_processing
