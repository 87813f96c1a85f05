/*
 * Cuts the text on one side of a position down to a short, whitespace-normalised fragment, limited
 * by characters or by word tokens, with an ellipsis where text was dropped. The character
 * functions all end in cut_normalized; the variant that takes a boundary first hands it a window
 * of the text, widened until the result equals what the whole side would give. The word functions
 * count token starts and ends instead, and cut at a token's start. Nothing is kept between calls,
 * so the only order to respect is inside each function: limits are checked before they are
 * converted to unsigned sizes.
 */
#include "analysis/text/context_fragments.h"

#include "analysis/text/line_wrapping.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace veldran::text_processing {

namespace {

enum class Side { Left, Right };

// The comparison is exact and case-sensitive, so "Left" throws just as an unknown word does.
Side parse_side(const QString &side)
{
    if (side == QLatin1String("left")) {
        return Side::Left;
    }
    if (side == QLatin1String("right")) {
        return Side::Right;
    }
    throw InvalidArgumentError("side must be 'left' or 'right'");
}

// The whitespace-separated pieces of units[from, to) joined by single spaces.
template <typename Units>
std::u32string normalize_whitespace(const Units &units, size_t from, size_t to)
{
    std::u32string out;
    out.reserve(to - from);
    bool pending_space = false;
    for (size_t i = from; i < to; ++i) {
        const char32_t c = units[i];
        if (py::is_space(c)) {
            // A space is only noted here and written when the next visible character arrives.
            // Leading whitespace is dropped because out is still empty, and trailing whitespace
            // because nothing follows it: "  a \n b " gives "a b".
            pending_space = !out.empty();
        } else {
            if (pending_space) {
                out.push_back(U' ');
                pending_space = false;
            }
            out.push_back(c);
        }
    }
    return out;
}

std::u32string normalize_whitespace(std::u32string_view text)
{
    return normalize_whitespace(units_of(text), 0, text.size());
}

// Callers keep from <= to: the reservation in normalize_whitespace is to - from, which would wrap
// around for a reversed range.
std::u32string normalize_range(const CodePointText &text, size_t from, size_t to)
{
    if (text.single_width()) {
        return text.visit([&](const auto &units) { return normalize_whitespace(units, from, to); });
    }
    // Asked row by row across many texts: only the range is read, not the text made
    // single-width.
    const std::u32string range = text.to_utf32(from, to > from ? to - from : 0);
    return normalize_whitespace(units_of(range), 0, range.size());
}

QString to_qstring(const std::u32string &text) { return qstring_from_code_points(text); }

// Cuts an already normalised text N to the limit (at least 1). A cut inside a word drops
// the partial word unless it is the only word in reach.
std::u32string cut_normalized(std::u32string normalized, size_t limit, const QString &side)
{
    // A text that fits returns before the side is parsed, so a wrong side goes unnoticed here
    // unless the caller has checked it.
    if (normalized.size() <= limit) {
        return normalized;
    }
    const Side which = parse_side(side);
    if (which == Side::Left) {
        const size_t start = normalized.size() - limit;
        std::u32string fragment = normalized.substr(start);
        // The cut is inside a word only if the characters on both sides of it are not spaces. With
        // "alpha beta gamma" and limit 7, start is 9, the raw piece is "a gamma", and dropping the
        // partial word gives "…gamma". As the text is longer than the limit, start is at least 1
        // and start - 1 is valid.
        if (normalized[start - 1] != U' ' && normalized[start] != U' ') {
            const size_t space = fragment.find(U' ');
            if (space != std::u32string::npos) {
                fragment.erase(0, space + 1);
            }
        }
        fragment.insert(fragment.begin(), CONTEXT_ELLIPSIS);
        return fragment;
    }
    std::u32string fragment = normalized.substr(0, limit);
    // The mirror case: "alpha beta gamma" at limit 7 gives "alpha b", which is cut back to its
    // last space and becomes "alpha…".
    if (normalized[limit - 1] != U' ' && normalized[limit] != U' ') {
        const size_t space = fragment.rfind(U' ');
        if (space != std::u32string::npos) {
            fragment.erase(space);
        }
    }
    fragment.push_back(CONTEXT_ELLIPSIS);
    return fragment;
}

// Negative boundaries become 0 before the unsigned conversion, which would otherwise turn them
// into huge offsets; those past the end become the length.
size_t clamp_boundary(long long boundary, size_t length)
{
    if (boundary <= 0) {
        return 0;
    }
    return std::min(static_cast<unsigned long long>(boundary), static_cast<unsigned long long>(length));
}

}  // namespace

std::u32string context_fragment(std::u32string_view text, long long character_limit, const QString &side)
{
    if (character_limit < 1) {
        return std::u32string();
    }
    return cut_normalized(normalize_whitespace(text), static_cast<size_t>(character_limit), side);
}

QString context_fragment(const QString &text, long long character_limit, const QString &side)
{
    return to_qstring(context_fragment(code_points_of(text), character_limit, side));
}

QString context_fragment_at(const CodePointText &text, long long boundary, std::optional<long long> character_limit,
                            const QString &side)
{
    return detail::context_fragment_at(text, boundary, character_limit, side, nullptr);
}

QString detail::context_fragment_at(const CodePointText &text, long long boundary,
                                    std::optional<long long> character_limit, const QString &side,
                                    std::vector<size_t> *windows_read)
{
    const long long limit_value = character_limit.value_or(0);
    if (limit_value <= 0) {
        return QString();
    }
    // Parsed before any text is read, so a wrong side throws here even when the text would fit,
    // unlike in context_fragment.
    const Side which = parse_side(side);
    const size_t limit = static_cast<size_t>(limit_value);
    const size_t length = text.size();
    const size_t at = clamp_boundary(boundary, length);
    // Wide enough that a window of ordinary text usually holds the whole fragment.
    constexpr size_t max_size = std::numeric_limits<size_t>::max();
    // Four times the limit, but at least 256: limit 10 reads 256 code points, limit 100 reads 400.
    // The first test keeps the multiplication from overflowing.
    size_t window = limit > max_size / 4 ? max_size : std::max<size_t>(256, 4 * limit);
    for (;;) {
        if (windows_read != nullptr) {
            windows_read->push_back(window);
        }
        if (which == Side::Left) {
            const size_t edge = at > window ? at - window : 0;
            std::u32string sample = normalize_range(text, edge, at);
            // The sample must be longer than the limit, not equal to it: the extra character tells
            // cut_normalized that text was left out and whether the cut splits a word. A window
            // starting mid-word does no harm, since the sample is still a suffix of the whole
            // normalised prefix.
            if (edge == 0 || sample.size() > limit) {
                return to_qstring(cut_normalized(std::move(sample), limit, side));
            }
        } else {
            // Comparing length - at with the window avoids computing at + window when that could
            // overflow.
            const size_t edge = length - at > window ? at + window : length;
            std::u32string sample = normalize_range(text, at, edge);
            if (edge == length || sample.size() > limit) {
                return to_qstring(cut_normalized(std::move(sample), limit, side));
            }
        }
        // Reached when whitespace used up the window, for example 300 blanks next to the boundary.
        // Doubling stops at the largest size, so the edge reaches the end of the text at the
        // latest and the loop finishes.
        window = window > max_size / 2 ? max_size : window * 2;
    }
}

QString word_context_fragment(const QString &text, long long word_limit, const QString &side,
                              bool keep_apostrophe_forms)
{
    if (word_limit < 1) {
        return QString();
    }
    const std::u32string normalized = normalize_whitespace(code_points_of(text));
    // Masking keeps every offset, so the tokens of the masked text are offsets into N.
    const std::u32string masked = mask_annotations(std::u32string_view(normalized));
    std::vector<size_t> starts;
    word_pattern(keep_apostrophe_forms).for_each(std::u32string_view(masked), [&](const TokenMatch &token) {
        starts.push_back(token.start);
    });
    const size_t limit = static_cast<size_t>(word_limit);
    if (starts.size() <= limit) {
        return to_qstring(normalized);
    }
    if (parse_side(side) == Side::Left) {
        std::u32string fragment(1, CONTEXT_ELLIPSIS);
        // For "one two three" the starts are 0, 4 and 8; limit 2 picks starts[1], giving "…two
        // three".
        fragment.append(normalized, starts[starts.size() - limit], std::u32string::npos);
        return to_qstring(fragment);
    }
    // Cutting at the first token left out keeps any punctuation or comment before it; only the
    // space at the cut is stripped.
    std::u32string fragment(py::rstrip(std::u32string_view(normalized).substr(0, starts[limit])));
    fragment.push_back(CONTEXT_ELLIPSIS);
    return to_qstring(fragment);
}

WordTokenPositions word_token_positions(const CodePointText &text, bool keep_apostrophe_forms)
{
    // Checked up front so that the narrowing casts below cannot lose bits.
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::overflow_error("text too long for 32-bit token offsets");
    }
    WordTokenPositions positions;
    for_each_word_token(
        text,
        [&](const TokenMatch &token) {
            positions.token_starts.push_back(static_cast<uint32_t>(token.start));
            positions.token_ends.push_back(static_cast<uint32_t>(token.end));
        },
        keep_apostrophe_forms, true);
    return positions;
}

QString word_context_fragment_at(const CodePointText &text, long long boundary, std::optional<long long> word_limit,
                                 const QString &side, bool keep_apostrophe_forms,
                                 const std::vector<uint32_t> *token_starts, const std::vector<uint32_t> *token_ends)
{
    const long long limit_value = word_limit.value_or(0);
    if (limit_value <= 0) {
        return QString();
    }
    const size_t limit = static_cast<size_t>(limit_value);
    const size_t length = text.size();
    const size_t at = clamp_boundary(boundary, length);
    WordTokenPositions own;
    // The arrays are used as a pair, so one missing array replaces both. The flag
    // keep_apostrophe_forms matters only here; supplied arrays must already reflect it.
    if (token_starts == nullptr || token_ends == nullptr) {
        own = word_token_positions(text, keep_apostrophe_forms);
        token_starts = &own.token_starts;
        token_ends = &own.token_ends;
    }
    const Side which = parse_side(side);
    // Offsets above 2^32 cannot occur in the arrays; compare in 64 bits all the same.
    const auto key = static_cast<uint64_t>(at);
    if (which == Side::Left) {
        // Arrays of one text have equal lengths; searching only the common length keeps a
        // mismatched pair from reading past the starts.
        const auto ends_end =
            token_ends->begin() + static_cast<std::ptrdiff_t>(std::min(token_ends->size(), token_starts->size()));
        // k counts the tokens ending at or before the boundary; one that straddles it is not
        // counted, though its text up to the boundary stays in the fragment. With tokens at 0-3,
        // 4-7 and 8-13, boundary 8 and limit 1, k is 2 and the fragment starts at offset 4.
        const size_t k =
            static_cast<size_t>(std::upper_bound(token_ends->begin(), ends_end, key,
                                                 [](uint64_t value, uint32_t entry) { return value < entry; }) -
                                token_ends->begin());
        if (k <= limit) {
            return to_qstring(normalize_range(text, 0, at));
        }
        const size_t first = (*token_starts)[k - limit];
        std::u32string fragment(1, CONTEXT_ELLIPSIS);
        // The minimum keeps the range from being reversed if the supplied starts do not match the
        // text.
        fragment += normalize_range(text, std::min(first, at), at);
        return to_qstring(fragment);
    }
    // s is the first token starting at or after the boundary, so a straddling token again does not
    // use up the limit.
    const size_t s =
        static_cast<size_t>(std::lower_bound(token_starts->begin(), token_starts->end(), key,
                                             [](uint32_t entry, uint64_t value) { return entry < value; }) -
                            token_starts->begin());
    if (token_starts->size() - s <= limit) {
        return to_qstring(normalize_range(text, at, length));
    }
    const size_t end = (*token_starts)[s + limit];
    // Ends at the start of the first token left out, held between at and length whatever the
    // arrays say. Normalising drops the whitespace before it, so the ellipsis follows the text
    // directly.
    std::u32string fragment = normalize_range(text, at, std::max(at, std::min(end, length)));
    fragment.push_back(CONTEXT_ELLIPSIS);
    return to_qstring(fragment);
}

}  // namespace veldran::text_processing
