#pragma once

// The fast "starts_with", "ends_with" and "anywhere" searches for a one-word query written
// in ASCII: the word's characters are looked for directly and only the places where they
// occur are grown to whole tokens, instead of tokenising and normalising the whole text.
//
// Answers of the span search: no value (std::nullopt) means "scan the tokens yourself";
// an empty list means "no match".

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/token_search/literal_spans.h"
#include "analysis/text/word_characters.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"
#include "base/unicode.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace veldran::text_processing {

// A list of (start, end) pairs, or a packed container of the same spans. Both read in
// ascending order of start.
using TokenSpanContainer = std::variant<std::vector<TokenSpan>, PackedTokenSpans>;

// Where the query word must stand in a token: at its start, at its end, or anywhere.
enum class SearchEdge { start, end, anywhere };

// "start", "end" or "anywhere"; no value for any other name.
std::optional<SearchEdge> search_edge_from_name(std::string_view name);

// Length of either form of the result, and its spans as a plain list.
size_t token_span_count(const TokenSpanContainer &spans);
std::vector<TokenSpan> token_span_list(const TokenSpanContainer &spans);

// A compiled edge probe: the literal where it begins a token, together with the rest of
// that token ("start"), or the literal where it ends a token ("end"). A word character is
// a letter or number; a connector is "-" or ".", and the apostrophe forms too when they
// join words. Immutable and shared by all threads.
class LiteralTokenEdgePattern {
public:
    // `edge` is SearchEdge::start or SearchEdge::end.
    LiteralTokenEdgePattern(LiteralTokenProbePtr literal, SearchEdge edge, bool keep_apostrophe_forms)
        : literal_(std::move(literal)), edge_(edge), keep_apostrophe_forms_(keep_apostrophe_forms)
    {
    }

    const LiteralTokenProbe &literal() const { return *literal_; }
    SearchEdge edge() const { return edge_; }
    bool keep_apostrophe_forms() const { return keep_apostrophe_forms_; }

    // The first match whose literal begins at or after pos, as the left-to-right search of
    // successive matches takes it: positions before pos are still read as context.
    template <typename Units>
    bool search(const Units &units, size_t pos, size_t &start, size_t &end) const
    {
        const size_t n = units.size;
        const size_t m = literal_->size();
        while (pos < n) {
            const size_t p = literal_->find(units, pos);
            if (p >= n) {
                return false;
            }
            if (edge_ == SearchEdge::start ? begins_token(units, p) : ends_token(units, p + m)) {
                start = p;
                end = p + m;
                if (edge_ == SearchEdge::start) {
                    end = rest_of_token(units, end);
                }
                return true;
            }
            pos = p + 1;
        }
        return false;
    }

private:
    bool word(char32_t c) const { return unicode::is_base_character(c); }
    bool connector(char32_t c) const { return is_connector(c) || (keep_apostrophe_forms_ && is_apostrophe_form(c)); }

    template <typename Units>
    bool begins_token(const Units &units, size_t p) const
    {
        if (p > 0 && word(units[p - 1])) {
            return false;
        }
        return !(p > 1 && connector(units[p - 1]) && word(units[p - 2]));
    }

    template <typename Units>
    bool ends_token(const Units &units, size_t e) const
    {
        const size_t n = units.size;
        if (e < n && word(units[e])) {
            return false;
        }
        return !(e + 1 < n && connector(units[e]) && word(units[e + 1]));
    }

    // Greedy word characters, then groups of one connector and one or more word
    // characters: with nothing after them the match runs to the token's end.
    template <typename Units>
    size_t rest_of_token(const Units &units, size_t e) const
    {
        const size_t n = units.size;
        for (;;) {
            while (e < n && word(units[e])) {
                ++e;
            }
            if (e + 1 < n && connector(units[e]) && word(units[e + 1])) {
                e += 2;
                continue;
            }
            return e;
        }
    }

    LiteralTokenProbePtr literal_;
    SearchEdge edge_;
    bool keep_apostrophe_forms_;
};

using LiteralTokenEdgePatternPtr = std::shared_ptr<const LiteralTokenEdgePattern>;

// The edge probe of a word for the edge start or end, or nullptr for no value: when the
// canonical word (apostrophe forms made U+0027) is empty, holds a character at or above
// U+0080, the edge is anywhere, or apostrophes separate words and the word holds one
// (tested in that order). Memoised in a process-wide least-recently-used cache of 256
// entries keyed by all four arguments.
LiteralTokenEdgePatternPtr literal_token_edge_pattern(std::u32string_view token, SearchEdge edge,
                                                      bool keep_apostrophe_forms = true, bool case_sensitive = false);

inline constexpr size_t LITERAL_TOKEN_EDGE_PATTERN_CACHE_SIZE = 256;
size_t literal_token_edge_pattern_cache_entries();

// The spans of the tokens of `searchable_text` that start with, end with or contain (by
// `edge`) the query word `token` as typed, ascending and each once; a
// PackedTokenSpans when `packed` (ends come back in a reversed container that reads
// ascending). Letter case is compared one character to one character; any apostrophe of
// the word matches any apostrophe form.
//
// No value when the probe's own tests fail (the edge anywhere allowed), when the word does
// not read as one token (U+02BC at its edge or beside a connector), and when the text holds
// a character whose normal form brings in a letter of the word (U+00DF for "s", U+0130 for
// "i", ...; see ascii_literal_search_is_exact): the token scan decides. cancel_requested is
// polled before matches 0, 4096, 8192, ...; a true answer gives an empty list, also when
// `packed`.
std::optional<TokenSpanContainer> literal_token_edge_spans(
    const CodePointText &searchable_text, std::u32string_view token, SearchEdge edge, bool keep_apostrophe_forms = true,
    bool case_sensitive = false, const CancelCallback &cancel_requested = {}, bool packed = false);
std::optional<TokenSpanContainer> literal_token_edge_spans(
    std::u32string_view searchable_text, std::u32string_view token, SearchEdge edge, bool keep_apostrophe_forms = true,
    bool case_sensitive = false, const CancelCallback &cancel_requested = {}, bool packed = false);

}  // namespace veldran::text_processing
