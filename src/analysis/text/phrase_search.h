#pragma once

// Runs of consecutive tokens that match a query of two or more words. Punctuation,
// whitespace, line breaks and blanked material may lie between the words of a match;
// another token may not, and neither may a speaker code. Matches may overlap.
//
// Two strategies give the same matches when the anchors cover every occurrence of their
// word: the anchored one reads only the tokens around each known position of one query
// word; the full scan tokenises the whole searchable text.

#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::text_processing {

using PhraseSpan = std::pair<int64_t, int64_t>;

// What the token search hands over; every offset is an offset into `text`.
struct PhraseSearchArguments {
    // Transcript text, searchable text (speaker codes blanked, comments blanked unless
    // searched) and comment-masked text (null: made here when speaker starts are needed).
    const CodePointText *text = nullptr;
    const CodePointText *searchable_text = nullptr;
    const CodePointText *comment_masked_text = nullptr;
    // The query's tokens as typed, and their normalised values (at least two).
    const std::vector<std::u32string> *query_tokens = nullptr;
    const std::vector<std::u32string> *expected = nullptr;
    bool keep_apostrophe_forms = true;
    bool case_sensitive = false;
    // The last query word matches as a prefix.
    bool partial_final_word = false;
    // Flat span sequence s0, e0, s1, e1, ... of one query word's positions; null: none
    // handed in. A trailing element without a partner is ignored.
    const std::vector<uint32_t> *anchor_spans = nullptr;
    // The query position of the word the anchors locate; clamped to 0 .. n-1.
    std::optional<int64_t> anchor_token_index;
    // Ascending starts of the speaker codes outside comments, when the caller has them.
    const std::vector<uint32_t> *preprocessed_speaker_starts = nullptr;
    CancelCallback cancel_requested;
};

// The phrase search: anchored when anchors are handed in or the literal probe finds them
// for the first query word, else the full scan. A cancel seen at any poll gives an empty
// list.
std::vector<PhraseSpan> find_phrase_matches(const PhraseSearchArguments &arguments);

// The two strategies on their own (the anchored one with the given flat sequence, the
// arguments' own anchors ignored), so that they can be compared.
std::vector<PhraseSpan> phrase_matches_from_anchors(const PhraseSearchArguments &arguments,
                                                    const std::vector<uint32_t> &anchor_spans);
std::vector<PhraseSpan> phrase_matches_by_full_scan(const PhraseSearchArguments &arguments);

// The ascending offsets at which a speaker code of the comment-masked text begins.
std::vector<uint32_t> speaker_starts_of(const CodePointText &comment_masked_text);

}  // namespace veldran::text_processing
