/*
 * Finds phrase matches by obtaining the speaker-code starts first and then choosing a strategy:
 * anchors handed in, anchors from a literal probe for the first query word, or a scan of all
 * tokens. Both strategies compare normalised token values through PhraseRule and drop a match that
 * crosses_speaker_code reports. The full scan reduces each token to a number before matching,
 * while the anchored scan normalises only the tokens it meets around an anchor. A cancelled search
 * returns an empty list, so callers cannot tell it from a search without matches by the result
 * alone.
 */
#include "analysis/text/phrase_search.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search/literal_spans.h"
#include "base/python_text.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace veldran::text_processing {
namespace {

bool starts_with(const std::u32string &value, const std::u32string &prefix)
{
    return value.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), value.begin());
}

// The query side of the phrase rule, shared by both strategies.
class PhraseRule {
public:
    explicit PhraseRule(const PhraseSearchArguments &arguments)
        : expected_(*arguments.expected), partial_final_word_(arguments.partial_final_word),
          case_sensitive_(arguments.case_sensitive)
    {
        // Equal query words share one number, so a token's value is compared once.
        canonical_.resize(expected_.size());
        for (size_t j = 0; j < expected_.size(); ++j) {
            canonical_[j] = static_cast<int>(j);
            for (size_t i = 0; i < j; ++i) {
                if (expected_[i] == expected_[j]) {
                    // For the words a, b, a the numbers become 0, 1, 0, so a token equal to a fits
                    // positions 0 and 2 although it was given only number 0.
                    canonical_[j] = static_cast<int>(i);
                    break;
                }
            }
        }
    }

    size_t size() const { return expected_.size(); }
    bool case_sensitive() const { return case_sensitive_; }

    // The number of the first query word equal to value, or -1.
    int word_number(const std::u32string &value) const
    {
        for (size_t j = 0; j < expected_.size(); ++j) {
            if (canonical_[j] == static_cast<int>(j) && expected_[j] == value) {
                return static_cast<int>(j);
            }
        }
        return -1;
    }
    // The check for a negative number keeps -1, a token equal to no query word, from matching at
    // any position.
    bool equals(int number, size_t position) const { return number >= 0 && number == canonical_[position]; }

    // Word i of the query: equality, or a prefix for the last word with partial matching.
    bool accepts(const std::u32string &value, size_t position) const
    {
        // The anchored scan tests values here, while the full scan uses equals and
        // last_word_prefix. A change to what counts as a match has to reach both, or the
        // strategies give different results.
        if (value == expected_[position]) {
            return true;
        }
        return partial_final_word_ && position + 1 == expected_.size() && starts_with(value, expected_[position]);
    }
    bool last_word_prefix(const std::u32string &value) const
    {
        // Knows nothing of the token's position; the full scan calls it for every token and
        // applies the answer only at the last place of a run. back() needs a non-empty query.
        return partial_final_word_ && starts_with(value, expected_.back());
    }

private:
    // Held by reference, so the caller's word list must outlive the rule.
    const std::vector<std::u32string> &expected_;
    std::vector<int> canonical_;
    bool partial_final_word_;
    bool case_sensitive_;
};

// No speaker code may start at or after the end of the first word and before the end of
// the last one.
bool crosses_speaker_code(const std::vector<uint32_t> &speaker_starts, size_t first_end, size_t final_end)
{
    // The binary search needs ascending starts. With first_end 10 and final_end 20, a code
    // starting at 10 or 19 rejects the match and one starting at 20 does not.
    const auto it = std::lower_bound(speaker_starts.begin(), speaker_starts.end(), first_end,
                                     [](uint32_t start, size_t value) { return start < value; });
    return it != speaker_starts.end() && *it < final_end;
}

// An empty callback counts as no cancel.
bool poll(const CancelCallback &cancel_requested) { return cancel_requested && cancel_requested(); }

std::vector<uint32_t> speaker_starts_for(const PhraseSearchArguments &arguments)
{
    // Ready-made starts are preferred, then the masked text; the comments are masked here only
    // when the caller supplied neither.
    if (arguments.preprocessed_speaker_starts != nullptr) {
        return *arguments.preprocessed_speaker_starts;
    }
    if (arguments.comment_masked_text != nullptr) {
        return speaker_starts_of(*arguments.comment_masked_text);
    }
    return speaker_starts_of(mask_parenthetical_comments(*arguments.text));
}

std::vector<PhraseSpan> full_scan(const PhraseSearchArguments &arguments, const std::vector<uint32_t> &speaker_starts)
{
    struct SourceToken {
        size_t start;
        size_t end;
        int number;         // first query word its value equals, or -1
        bool final_prefix;  // its value begins with the last query word (partial matching)
    };
    const PhraseRule rule(arguments);
    const CodePointText &searchable = *arguments.searchable_text;
    std::vector<SourceToken> tokens;
    std::u32string value;
    bool cancelled = false;
    word_pattern(arguments.keep_apostrophe_forms).for_each(searchable, [&](const TokenMatch &token) {
        if ((tokens.size() & 511U) == 0 && poll(arguments.cancel_requested)) {
            // The flag is needed after the walk: without it the tokens gathered so far would be
            // matched as if they were the whole text.
            cancelled = true;
            return false;
        }
        normalize_token_into(searchable, token, rule.case_sensitive(), value);
        tokens.push_back({token.start, token.end, rule.word_number(value), rule.last_word_prefix(value)});
        return true;
    });
    if (cancelled) {
        return {};
    }

    std::vector<PhraseSpan> spans;
    const size_t n = rule.size();
    if (tokens.size() < n) {
        return spans;
    }
    for (size_t index = 0; index + n <= tokens.size(); ++index) {
        if ((index & 511U) == 0 && poll(arguments.cancel_requested)) {
            return {};
        }
        bool matched = true;
        // The first n-1 words must be equal; the last is tested apart because it may match as a
        // prefix. The start moves on by one token, not past a match, so the query a a finds two
        // overlapping matches in a a a.
        for (size_t j = 0; j + 1 < n; ++j) {
            if (!rule.equals(tokens[index + j].number, j)) {
                matched = false;
                break;
            }
        }
        if (!matched) {
            continue;
        }
        const SourceToken &last = tokens[index + n - 1];
        if (!rule.equals(last.number, n - 1) && !last.final_prefix) {
            continue;
        }
        if (crosses_speaker_code(speaker_starts, tokens[index].end, last.end)) {
            continue;
        }
        spans.emplace_back(static_cast<int64_t>(tokens[index].start), static_cast<int64_t>(last.end));
    }
    return spans;
}

template <typename Units>
std::vector<PhraseSpan> anchored_scan(const PhraseSearchArguments &arguments, const Units &units,
                                      const std::vector<uint32_t> &anchor_spans,
                                      const std::vector<uint32_t> &speaker_starts)
{
    const PhraseRule rule(arguments);
    const CodePointText &searchable = *arguments.searchable_text;
    const size_t n = rule.size();
    const size_t length = units.size;
    const int64_t requested = arguments.anchor_token_index.value_or(0);
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    // For three words, -2 becomes 0 and 7 becomes 2. n must be at least 1, or n - 1 wraps round.
    const size_t k = requested <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(requested), n - 1);
    const WordPattern &pattern = word_pattern(arguments.keep_apostrophe_forms).pattern_for_units(units);

    std::vector<PhraseSpan> spans;
    std::vector<TokenMatch> preceding(k);  // ring of the last k tokens before the anchor
    std::u32string value;
    const size_t elements = anchor_spans.size();
    for (size_t p = 0; p + 1 < elements; p += 2) {
        if ((p & 1023U) == 0 && poll(arguments.cancel_requested)) {
            return {};
        }
        const size_t anchor_start = anchor_spans[p];
        // An outdated anchor may reach past the text; its span is read as a slice would.
        const size_t anchor_end = std::min<size_t>(anchor_spans[p + 1], length);
        if (anchor_start >= anchor_end) {
            continue;
        }
        // Anchors are checked again against query word k, so a span that holds some other word is
        // dropped here instead of giving a false match.
        normalize_token_into(searchable, TokenMatch{anchor_start, anchor_end}, rule.case_sensitive(), value);
        if (!rule.accepts(value, k)) {
            continue;
        }

        size_t found = 0;
        if (k > 0) {
            // The first guess is 64 units for each preceding word, but at least 256: k = 2 starts
            // with 256 and k = 5 with 320.
            size_t window_size = std::max<size_t>(256, 64 * k);
            for (;;) {
                size_t window_start = anchor_start > window_size ? anchor_start - window_size : 0;
                // Moves the window back to whitespace or the start of the text, so that it does
                // not open in the middle of a word and read its tail as a token.
                while (window_start > 0 && !py::is_space(units[window_start])) {
                    --window_start;
                }
                // Each try reads the whole window again from its new start, so the count must
                // begin at zero.
                found = 0;
                pattern.for_each_units(
                    units,
                    [&](const TokenMatch &token) {
                        preceding[found % k] = token;
                        ++found;
                    },
                    window_start, anchor_start);
                // Too few tokens are conclusive only once the window reaches the start of the
                // text. Until then it doubles, which also ensures that the loop ends.
                if (found < k && window_start > 0) {
                    window_size *= 2;
                    continue;
                }
                break;
            }
            if (found < k) {
                continue;
            }
        }

        size_t search_from = anchor_end;
        // Stays at the anchor's end when the anchor is the last query word and the loop below does
        // not run.
        size_t final_end = anchor_end;
        bool matched = true;
        for (size_t i = k + 1; i < n; ++i) {
            // Takes just the next token after the previous one, so a single foreign token between
            // two query words ends the attempt.
            const std::optional<TokenMatch> next = pattern.search_units(units, search_from);
            if (!next) {
                matched = false;
                break;
            }
            normalize_token_into(searchable, *next, rule.case_sensitive(), value);
            if (!rule.accepts(value, i)) {
                matched = false;
                break;
            }
            search_from = next->end;
            final_end = next->end;
        }
        if (!matched) {
            continue;
        }

        // The ring holds the last k tokens; the oldest sits at found % k.
        size_t first_start = anchor_start;
        // With k = 0 the anchor itself is the first word; otherwise the loop replaces both values
        // with those of the oldest token in the ring.
        size_t first_end = anchor_end;
        for (size_t j = 0; j < k; ++j) {
            // With k = 2 and three tokens read, the slots hold the third and the second; found % k
            // = 1 picks the second first, then the third.
            const TokenMatch &token = preceding[(found + j) % k];
            normalize_token_into(searchable, token, rule.case_sensitive(), value);
            if (!rule.accepts(value, j)) {
                matched = false;
                break;
            }
            if (j == 0) {
                first_start = token.start;
                first_end = token.end;
            }
        }
        if (!matched || crosses_speaker_code(speaker_starts, first_end, final_end)) {
            continue;
        }
        // Spans come out in the order of the anchors, and a repeated anchor gives a repeated span;
        // nothing is sorted or merged here.
        spans.emplace_back(static_cast<int64_t>(first_start), static_cast<int64_t>(final_end));
    }
    return spans;
}

std::vector<PhraseSpan> from_anchors(const PhraseSearchArguments &arguments, const std::vector<uint32_t> &anchor_spans,
                                     const std::vector<uint32_t> &speaker_starts)
{
    // The lambda is generic because visit decides the type of units, and anchored_scan is
    // instantiated for it.
    return arguments.searchable_text->visit(
        [&](const auto &units) { return anchored_scan(arguments, units, anchor_spans, speaker_starts); });
}

}  // namespace

std::vector<uint32_t> speaker_starts_of(const CodePointText &comment_masked_text)
{
    // Checked once up front, since the narrowing cast below would silently wrap larger offsets.
    if (comment_masked_text.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("text too long for 32-bit offsets");
    }
    std::vector<uint32_t> starts;
    SPEAKER_CODE_PATTERN.for_each(comment_masked_text, [&starts](const SpeakerCodeSpan &code) {
        starts.push_back(static_cast<uint32_t>(code.start));
    });
    return starts;
}

std::vector<PhraseSpan> phrase_matches_from_anchors(const PhraseSearchArguments &arguments,
                                                    const std::vector<uint32_t> &anchor_spans)
{
    // anchor_token_index still applies to the sequence given here; without one the anchors are
    // taken as positions of the first query word.
    return from_anchors(arguments, anchor_spans, speaker_starts_for(arguments));
}

std::vector<PhraseSpan> phrase_matches_by_full_scan(const PhraseSearchArguments &arguments)
{
    return full_scan(arguments, speaker_starts_for(arguments));
}

std::vector<PhraseSpan> find_phrase_matches(const PhraseSearchArguments &arguments)
{
    const std::vector<uint32_t> speaker_starts = speaker_starts_for(arguments);
    // Only null leads on to the probe. An empty sequence is taken at its word and gives no
    // matches, with no full scan to fall back on.
    if (arguments.anchor_spans != nullptr) {
        return from_anchors(arguments, *arguments.anchor_spans, speaker_starts);
    }
    // The probe gives no value where it cannot find every occurrence of the first word
    // exactly as the normaliser compares; the full scan decides there.
    const std::optional<FlatSpanSequence> probed = literal_token_anchor_spans(
        *arguments.searchable_text, arguments.query_tokens->front(), arguments.keep_apostrophe_forms,
        arguments.case_sensitive, 100000, arguments.cancel_requested);
    // Asked before the probe's result is used, so that a cancel made meanwhile does not start
    // another scan.
    if (poll(arguments.cancel_requested)) {
        return {};
    }
    if (probed) {
        // The probe locates the first query word, whatever index came without anchors.
        PhraseSearchArguments first_word = arguments;
        // With a leftover index of 2, positions of the first word would be tested against the
        // third. The change is made on a copy because the arguments are const; the texts and lists
        // behind its pointers are shared.
        first_word.anchor_token_index = 0;
        return from_anchors(first_word, *probed, speaker_starts);
    }
    return full_scan(arguments, speaker_starts);
}

}  // namespace veldran::text_processing
