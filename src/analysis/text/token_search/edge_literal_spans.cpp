#include "analysis/text/token_search/edge_literal_spans.h"

#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"
#include "analysis/text/token_search/literal_spans_support.h"
#include "base/lru_cache.h"

#include <algorithm>
#include <limits>
#include <string>

namespace veldran::text_processing {

using namespace literal_detail;

std::optional<SearchEdge> search_edge_from_name(std::string_view name)
{
    if (name == "start") {
        return SearchEdge::start;
    }
    if (name == "end") {
        return SearchEdge::end;
    }
    if (name == "anywhere") {
        return SearchEdge::anywhere;
    }
    return std::nullopt;
}

namespace {

// The literal tests shared by the probe and the span search, edge aside.
bool literal_is_searchable(const std::u32string &canonical, bool keep_apostrophe_forms)
{
    if (canonical.empty() || !is_ascii(canonical)) {
        return false;
    }
    return keep_apostrophe_forms || canonical.find(U'\'') == std::u32string::npos;
}

LruCache<std::u32string, LiteralTokenEdgePatternPtr> &edge_memo()
{
    static LruCache<std::u32string, LiteralTokenEdgePatternPtr> memo(LITERAL_TOKEN_EDGE_PATTERN_CACHE_SIZE);
    return memo;
}

// Collects spans either as pairs or packed; a packed end search stores the spans of the
// reversed text as found and lets the container map them.
class SpanSink {
public:
    SpanSink(bool packed, std::optional<int64_t> reverse_source_length) : packed_(packed)
    {
        if (packed_) {
            packed_spans_ = PackedTokenSpans(reverse_source_length);
        }
    }

    void add(size_t start, size_t end)
    {
        if (packed_) {
            packed_spans_.append_unchecked(static_cast<uint32_t>(start), static_cast<uint32_t>(end));
        } else {
            list_.emplace_back(static_cast<int64_t>(start), static_cast<int64_t>(end));
        }
    }

    TokenSpanContainer finish(bool reverse_list)
    {
        if (packed_) {
            return std::move(packed_spans_);
        }
        if (reverse_list) {
            std::reverse(list_.begin(), list_.end());
        }
        return std::move(list_);
    }

private:
    bool packed_;
    PackedTokenSpans packed_spans_;
    std::vector<TokenSpan> list_;
};

bool cancelled_at(size_t index, const CancelCallback &cancel_requested)
{
    return cancel_requested && (index & 4095) == 0 && cancel_requested();
}

// Starts and ends of tokens found by the edge probe; an end search runs the start probe
// of the reversed word over the reversed text, since the token grammar reads the same in
// both directions on text without combining marks.
template <typename Units>
TokenSpanContainer edge_scan(const Units &units, const std::u32string &canonical, bool forward,
                             bool keep_apostrophe_forms, bool case_sensitive, const CancelCallback &cancel_requested,
                             bool packed)
{
    std::u32string probe_literal = canonical;
    if (!forward) {
        std::reverse(probe_literal.begin(), probe_literal.end());
    }
    const LiteralTokenEdgePatternPtr pattern =
        literal_token_edge_pattern(probe_literal, SearchEdge::start, keep_apostrophe_forms, case_sensitive);
    const size_t n = units.size;
    SpanSink sink(packed, forward ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(n)));

    auto run = [&](const auto &view) -> bool {
        size_t pos = 0;
        size_t index = 0;
        size_t start = 0;
        size_t end = 0;
        while (pattern->search(view, pos, start, end)) {
            if (cancelled_at(index, cancel_requested)) {
                return false;
            }
            ++index;
            if (forward || packed) {
                sink.add(start, end);
            } else {
                sink.add(n - end, n - start);
            }
            pos = end;
        }
        return true;
    };
    const bool completed = forward ? run(units) : run(ReversedUnits<Units>(units));
    if (!completed) {
        return std::vector<TokenSpan>();
    }
    return sink.finish(!forward && !packed);
}

// Every occurrence of the word, grown to the token that holds it. A token holding a
// combining mark or a composing jamo is judged on its normalised form, as the token scan
// judges it; elsewhere the token's own characters decide.
template <typename Units>
TokenSpanContainer occurrence_expansion(const Units &units, const std::u32string &canonical, SearchEdge edge,
                                        bool keep_apostrophe_forms, bool case_sensitive,
                                        const CancelCallback &cancel_requested, bool packed)
{
    const LiteralTokenProbePtr probe = literal_token_pattern(canonical, case_sensitive);
    const size_t m = probe->size();
    const size_t n = units.size;
    SpanSink sink(packed, std::nullopt);
    std::optional<std::u32string> needle;  // made on first need

    bool have_previous = false;
    std::pair<size_t, size_t> previous{0, 0};
    size_t index = 0;
    size_t pos = 0;
    for (;;) {
        const size_t literal_start = probe->find(units, pos);
        if (literal_start >= n) {
            break;
        }
        if (cancelled_at(index, cancel_requested)) {
            return std::vector<TokenSpan>();
        }
        ++index;
        const size_t literal_end = literal_start + m;
        pos = literal_end;
        if (have_previous && literal_start < previous.second) {
            // The occurrence begins with a letter inside the token handled last: the same
            // token again, skipped without walking it once more (a long token holding the
            // word many times would otherwise cost its length per occurrence).
            continue;
        }
        const auto token = token_around(units, literal_start, literal_end, keep_apostrophe_forms);
        if (have_previous && token == previous) {
            continue;
        }
        have_previous = true;
        previous = token;
        const auto [start, end] = token;

        bool accepted = false;
        if (range_is_plain(units, start, end)) {
            switch (edge) {
            case SearchEdge::start:
                accepted = probe->matches_at(units, start);
                break;
            case SearchEdge::end:
                accepted = end - start >= m && probe->matches_at(units, end - m);
                break;
            case SearchEdge::anywhere:
                accepted = true;
                break;
            }
        } else {
            if (!needle) {
                needle = normalize_word(canonical, case_sensitive);
            }
            const std::u32string candidate = normalize_word(copy_range(units, start, end), case_sensitive);
            switch (edge) {
            case SearchEdge::start:
                accepted = candidate.compare(0, needle->size(), *needle) == 0;
                break;
            case SearchEdge::end:
                accepted = candidate.size() >= needle->size() &&
                           candidate.compare(candidate.size() - needle->size(), needle->size(), *needle) == 0;
                break;
            case SearchEdge::anywhere:
                accepted = candidate.find(*needle) != std::u32string::npos;
                break;
            }
        }
        if (accepted) {
            sink.add(start, end);
        }
    }
    return sink.finish(false);
}

template <typename Units>
std::optional<TokenSpanContainer> edge_spans(const Units &units, const CodePointText &stored, std::u32string_view token,
                                             SearchEdge edge, bool keep_apostrophe_forms, bool case_sensitive,
                                             const CancelCallback &cancel_requested, bool packed)
{
    const std::u32string canonical = canonical_literal(token);
    if (canonical.empty() || !is_ascii(canonical)) {
        return std::nullopt;
    }
    if (!literal_is_searchable(canonical, keep_apostrophe_forms)) {
        return std::nullopt;
    }
    // A word typed with U+02BC at its edge or beside another apostrophe carries an
    // apostrophe where the matching token holds a letter; the probe would report wider
    // spans than the token scan.
    if (!has_token_shape(canonical, keep_apostrophe_forms)) {
        return std::nullopt;
    }
    // Letters are compared one to one; a text holding a character whose normal form brings
    // in a letter of the word (U+00DF, U+FB01, U+0130, ...) is left to the token scan.
    if (!ascii_literal_search_is_exact(stored, normalize_word(canonical, case_sensitive), case_sensitive)) {
        return std::nullopt;
    }
    if (units.size > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    if (edge != SearchEdge::anywhere && text_is_plain(units)) {
        return edge_scan(units, canonical, edge == SearchEdge::start, keep_apostrophe_forms, case_sensitive,
                         cancel_requested, packed);
    }
    return occurrence_expansion(units, canonical, edge, keep_apostrophe_forms, case_sensitive, cancel_requested,
                                packed);
}

}  // namespace

size_t token_span_count(const TokenSpanContainer &spans)
{
    return std::visit([](const auto &s) { return static_cast<size_t>(s.size()); }, spans);
}

std::vector<TokenSpan> token_span_list(const TokenSpanContainer &spans)
{
    if (const auto *list = std::get_if<std::vector<TokenSpan>>(&spans)) {
        return *list;
    }
    return std::get<PackedTokenSpans>(spans).to_list();
}

LiteralTokenEdgePatternPtr literal_token_edge_pattern(std::u32string_view token, SearchEdge edge,
                                                      bool keep_apostrophe_forms, bool case_sensitive)
{
    const std::u32string canonical = canonical_literal(token);
    if (canonical.empty() || !is_ascii(canonical)) {
        return nullptr;
    }
    if (edge == SearchEdge::anywhere) {
        return nullptr;
    }
    if (!literal_is_searchable(canonical, keep_apostrophe_forms)) {
        return nullptr;
    }
    const bool start = edge == SearchEdge::start;
    std::u32string key = canonical;
    key.push_back(start ? U's' : U'e');
    key.push_back(keep_apostrophe_forms ? U'1' : U'0');
    key.push_back(case_sensitive ? U'1' : U'0');
    LiteralTokenEdgePatternPtr pattern;
    if (edge_memo().lookup(key, pattern)) {
        return pattern;
    }
    pattern = std::make_shared<const LiteralTokenEdgePattern>(literal_token_pattern(canonical, case_sensitive), edge,
                                                              keep_apostrophe_forms);
    edge_memo().store(key, pattern);
    return pattern;
}

size_t literal_token_edge_pattern_cache_entries() { return edge_memo().size(); }

std::optional<TokenSpanContainer> literal_token_edge_spans(const CodePointText &searchable_text,
                                                           std::u32string_view token, SearchEdge edge,
                                                           bool keep_apostrophe_forms, bool case_sensitive,
                                                           const CancelCallback &cancel_requested, bool packed)
{
    return searchable_text.visit([&](const auto &units) {
        return edge_spans(units, searchable_text, token, edge, keep_apostrophe_forms, case_sensitive, cancel_requested,
                          packed);
    });
}

std::optional<TokenSpanContainer> literal_token_edge_spans(std::u32string_view searchable_text,
                                                           std::u32string_view token, SearchEdge edge,
                                                           bool keep_apostrophe_forms, bool case_sensitive,
                                                           const CancelCallback &cancel_requested, bool packed)
{
    return edge_spans(units_of(searchable_text), CodePointText(searchable_text), token, edge, keep_apostrophe_forms,
                      case_sensitive, cancel_requested, packed);
}

}  // namespace veldran::text_processing
