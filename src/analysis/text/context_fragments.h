#pragma once

// The left and right contexts of a concordance match, cut as readable fragments:
// whitespace collapsed to single spaces, limited to a number of characters or of words,
// cut only at word boundaries, and marked with "…" where something was left out.

#include "base/code_point_text.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::text_processing {

// Marks the side of a fragment where text was left out.
inline constexpr char32_t CONTEXT_ELLIPSIS = U'\u2026';

// The fragment of a whole prefix (side "left") or suffix (side "right"), at most
// character_limit characters of whitespace-normalised text besides the ellipsis. A text
// that fits comes back normalised whatever the side; a cut with another side throws
// InvalidArgumentError ("side must be 'left' or 'right'"). A limit below 1 gives "".
QString context_fragment(const QString &text, long long character_limit, const QString &side);
std::u32string context_fragment(std::u32string_view text, long long character_limit, const QString &side);

// The same fragment for the text before (left) or after (right) boundary, reading only a
// window around the boundary that grows as far as the fragment needs. An absent, zero or
// negative limit gives "" without looking at the side; the boundary is clamped to the text.
QString context_fragment_at(const CodePointText &text, long long boundary, std::optional<long long> character_limit,
                            const QString &side);

namespace detail {
// context_fragment_at that also records the size of each window it read, so tests can see
// how far the window grew.
QString context_fragment_at(const CodePointText &text, long long boundary, std::optional<long long> character_limit,
                            const QString &side, std::vector<size_t> *windows_read);
}  // namespace detail

// The fragment of a whole prefix or suffix, limited to word_limit tokens of the
// searchable text (comments and speaker codes count for nothing but stay in the text).
// A limit below 1 gives "".
QString word_context_fragment(const QString &text, long long word_limit, const QString &side,
                              bool keep_apostrophe_forms = true);

// Token positions of a text, as the word-mode fragments read them: the starts and ends
// of the tokens iter_word_tokens finds (with masking), ascending.
struct WordTokenPositions {
    std::vector<uint32_t> token_starts;
    std::vector<uint32_t> token_ends;
};
// Throws std::overflow_error for a text too long for 32-bit offsets.
WordTokenPositions word_token_positions(const CodePointText &text, bool keep_apostrophe_forms = true);

// The word-limited fragment before or after boundary, found by binary search in the
// token position arrays. Both arrays are trusted as given (empty arrays mean a text
// without tokens); when either is absent the text is tokenised here first. An absent,
// zero or negative limit gives "" without looking at the side.
QString word_context_fragment_at(const CodePointText &text, long long boundary, std::optional<long long> word_limit,
                                 const QString &side, bool keep_apostrophe_forms = true,
                                 const std::vector<uint32_t> *token_starts = nullptr,
                                 const std::vector<uint32_t> *token_ends = nullptr);

}  // namespace veldran::text_processing
