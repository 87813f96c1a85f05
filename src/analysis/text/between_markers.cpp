/*
 * Reads a start and an end marker out of a query and finds the passages of a text that lie between
 * them. Both search entry points lead into one template, which goes from an opening marker to the
 * closing one after it, moves the opening forward while a nearer one exists, and resumes behind
 * the closing. Spans are half-open offsets that leave the enclosing markers out, and blank
 * passages are dropped.
 */
#include "analysis/text/between_markers.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

namespace veldran::text_processing {
namespace {

constexpr char32_t horizontal_ellipsis = 0x2026;
// Also the default of `start_limit` in `find`, where it means that no limit applies.
constexpr std::size_t not_found = static_cast<std::size_t>(-1);

// One-to-one folding; ASCII stays off ICU, but a non-ASCII character may fold into ASCII
// (U+212A KELVIN SIGN to "k", U+017F LONG S to "s"), so only ASCII takes the short cut.
inline char32_t fold(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    }
    return unicode::simple_casefold(c);
}

// Length of the separator "\s+(?:…|\.{3})\s+" when one begins at position i, else 0.
std::size_t separator_length_at(std::u32string_view q, std::size_t i)
{
    // In "a ... b" the call at i = 1 takes in both blanks and the dots and returns 5. "a .... b"
    // gives 0, since a fourth dot stands where whitespace is required.
    std::size_t j = i;
    while (j < q.size() && py::is_space(q[j])) {
        ++j;
    }
    if (j == i || j >= q.size()) {
        return 0;
    }
    std::size_t k;
    if (q[j] == horizontal_ellipsis) {
        k = j + 1;
    } else if (q.substr(j, 3) == U"...") {
        k = j + 3;
    } else {
        return 0;
    }
    std::size_t m = k;
    while (m < q.size() && py::is_space(q[m])) {
        ++m;
    }
    return m == k ? 0 : m - i;
}

// A marker compiled for repeated forward searches: every character stands for itself,
// compared exactly or under simple case folding.
class LiteralMatcher {
public:
    LiteralMatcher(std::u32string_view marker, bool case_sensitive) : marker_(marker), case_sensitive_(case_sensitive)
    {
        // Folded once here, while `key` folds the text's side during the search. Folding maps one
        // character to one, so the marker keeps its length and offsets stay valid.
        if (!case_sensitive_) {
            for (char32_t &c : marker_) {
                c = fold(c);
            }
        }
    }

    std::size_t size() const { return marker_.size(); }

    // First occurrence starting at or after `from` and before `start_limit`.
    template <typename Text>
    std::size_t find(const Text &text, std::size_t n, std::size_t from, std::size_t start_limit = not_found) const
    {
        const std::size_t m = marker_.size();
        if (m == 0 || n < m || from > n - m) {
            return not_found;
        }
        std::size_t last = n - m;
        if (start_limit != not_found) {
            if (start_limit == 0) {
                return not_found;
            }
            // The limit bounds where a match starts, not where it ends: with n = 10, m = 2 and a
            // limit of 5, a match at 4 still counts and covers 4 and 5.
            last = std::min(last, start_limit - 1);
        }
        const char32_t first = marker_[0];
        for (std::size_t i = from; i <= last; ++i) {
            if (key(text[i]) != first) {
                continue;
            }
            std::size_t k = 1;
            while (k < m && key(text[i + k]) == marker_[k]) {
                ++k;
            }
            if (k == m) {
                return i;
            }
        }
        return not_found;
    }

private:
    char32_t key(char32_t c) const { return case_sensitive_ ? c : fold(c); }

    std::u32string marker_;
    bool case_sensitive_;
};

template <typename Text>
bool has_non_space(const Text &text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (!py::is_space(text[i])) {
            return true;
        }
    }
    return false;
}

// For "a [ b [ c ] d" with "[" and "]", the opening at 2 gives way to the one at 6, and the span
// is 7 to 10.
template <typename Text>
ContentSpanList find_passages(const Text &text, std::size_t n, std::u32string_view start_marker,
                              std::u32string_view end_marker, bool case_sensitive,
                              const CancelCallback &cancel_requested)
{
    ContentSpanList spans;
    if (start_marker.empty() || end_marker.empty()) {
        return spans;
    }
    const LiteralMatcher opening_matcher(start_marker, case_sensitive);
    const LiteralMatcher closing_matcher(end_marker, case_sensitive);
    auto cancelled = [&cancel_requested] { return cancel_requested && cancel_requested(); };

    std::size_t cursor = 0;
    while (cursor <= n) {
        // Cancelling drops the spans found so far, so the caller gets the same empty list as for
        // no match.
        if (cancelled()) {
            return {};
        }
        std::size_t opening = opening_matcher.find(text, n, cursor);
        if (opening == not_found) {
            break;
        }
        std::size_t opening_end = opening + opening_matcher.size();
        // Searching from behind the opening lets both markers be the same: in "|a|b|" the first
        // two bars enclose "a", and the third opens a new passage.
        std::size_t closing = closing_matcher.find(text, n, opening_end);
        for (;;) {
            if (cancelled()) {
                return {};
            }
            if (closing == not_found) {
                // An unclosed opening runs to the end of the text, and later openings are then not
                // looked for: "[ a [ b" yields one span, 1 to 7.
                if (has_non_space(text, opening_end, n)) {
                    spans.emplace_back(static_cast<int64_t>(opening_end), static_cast<int64_t>(n));
                }
                return spans;
            }
            // Only an opening that starts before the closing can be nearer to it.
            const std::size_t newer = opening_matcher.find(text, n, opening_end, closing);
            if (newer == not_found) {
                break;
            }
            opening_end = newer + opening_matcher.size();
            // The nearer opening may overlap the closing found earlier: with "ab" and "bc" in
            // "ababc" it ends at 4 while the closing starts at 3. Without a new search the span
            // would end before it begins.
            if (opening_end > closing) {
                closing = closing_matcher.find(text, n, opening_end);
            }
        }
        if (has_non_space(text, opening_end, closing)) {
            spans.emplace_back(static_cast<int64_t>(opening_end), static_cast<int64_t>(closing));
        }
        cursor = closing + closing_matcher.size();
    }
    return spans;
}

}  // namespace

std::optional<MarkerPair> split_marker_query(std::u32string_view query)
{
    const std::u32string_view trimmed = py::strip(query);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const std::size_t length = separator_length_at(trimmed, i);
        if (length == 0) {
            continue;
        }
        // The first separator decides, so "a ... b ... c" gives "a" and "b ... c".
        const std::u32string_view left = py::strip(trimmed.substr(0, i));
        const std::u32string_view right = py::strip(trimmed.substr(i + length));
        if (!left.empty() && !right.empty()) {
            return MarkerPair{std::u32string(left), std::u32string(right)};
        }
        break;
    }
    // Without a separator the query must be exactly two words: "[ ]" gives a pair, "a b c" does
    // not.
    std::vector<std::u32string> pieces = py::split_whitespace(trimmed);
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    return MarkerPair{std::move(pieces[0]), std::move(pieces[1])};
}

std::optional<MarkerPair> split_marker_query(const QString &query)
{
    const std::u32string text = code_points_of(query);
    return split_marker_query(std::u32string_view(text));
}

ContentSpanList find_between_marker_matches(const CodePointText &text, std::u32string_view start_marker,
                                            std::u32string_view end_marker, bool case_sensitive,
                                            const CancelCallback &cancel_requested)
{
    return text.visit([&](const auto &units) {
        return find_passages(units, units.size, start_marker, end_marker, case_sensitive, cancel_requested);
    });
}

ContentSpanList find_between_marker_matches(std::u32string_view text, std::u32string_view start_marker,
                                            std::u32string_view end_marker, bool case_sensitive,
                                            const CancelCallback &cancel_requested)
{
    return find_passages(text, text.size(), start_marker, end_marker, case_sensitive, cancel_requested);
}

}  // namespace veldran::text_processing
