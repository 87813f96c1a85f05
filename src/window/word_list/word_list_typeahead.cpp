/*
 * Turns the typed text and the row texts into folded code point keys and picks the row that fits
 * the typing best. An exact or prefix match settles it during one pass over the rows; only when
 * both fail are the collected keys ranked by edit distance. Nothing is kept between calls, so the
 * rows are folded anew each time.
 */
#include "window/word_list/word_list_typeahead.h"

#include "base/code_point_text.h"
#include "base/unicode.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace veldran::window {

std::u32string normalized_word_list_typeahead_text(const QString &text)
{
    const std::u32string decomposed = unicode::nfkd(code_points_of(text));
    std::u32string bases;
    bases.reserve(decomposed.size());
    for (const char32_t c : decomposed) {
        // Decomposition splits "é" into "e" and U+0301, whose combining class is 230, so only the
        // "e" stays.
        if (u_getCombiningClass(static_cast<UChar32>(c)) == 0) {
            bases.push_back(c);
        }
    }
    return unicode::casefold(bases);
}

int word_list_typeahead_edit_distance(std::u32string_view first, std::u32string_view second)
{
    if (first == second) {
        return 0;
    }
    // Two rows as long as the shorter text: the work is the product of the lengths.
    std::u32string_view inner = first;
    std::u32string_view outer = second;
    // Swapping the texts is allowed because the distance is the same in both directions.
    if (second.size() < first.size()) {
        std::swap(inner, outer);
    }
    std::vector<int> previous(inner.size() + 1);
    for (size_t i = 0; i <= inner.size(); ++i) {
        // Reaching the first i characters from an empty text takes i insertions.
        previous[i] = static_cast<int>(i);
    }
    std::vector<int> current(inner.size() + 1);
    for (size_t j = 1; j <= outer.size(); ++j) {
        current[0] = static_cast<int>(j);
        for (size_t i = 1; i <= inner.size(); ++i) {
            const int substitution = previous[i - 1] + (inner[i - 1] == outer[j - 1] ? 0 : 1);
            current[i] = std::min({current[i - 1] + 1, previous[i] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The swap leaves the last finished row in `previous`. "cat" against "cart" gives 1, and an
    // empty text against "cat" gives 3.
    return previous[inner.size()];
}

bool is_typeahead_printable(const QString &text)
{
    const std::u32string points = code_points_of(text);
    // Needed because all_of is true for an empty range.
    if (points.empty()) {
        return false;
    }
    static const char *const unprintable[] = {"Cc", "Cf", "Cs", "Co", "Cn", "Zs", "Zl", "Zp"};
    return std::all_of(points.begin(), points.end(), [](char32_t c) {
        // The space is itself in Zs, so it has to be accepted before the category test.
        if (c == U' ') {
            return true;
        }
        const char *category = unicode::category_name(c);
        return std::none_of(std::begin(unprintable), std::end(unprintable),
                            [category](const char *name) { return std::strcmp(category, name) == 0; });
    });
}

int word_list_typeahead_match_row(const QString &typed, const std::vector<std::optional<QString>> &rows)
{
    const std::u32string query = normalized_word_list_typeahead_text(typed);
    if (query.empty()) {
        return -1;
    }
    int prefix_row = -1;
    // (negated common beginning, distance, length difference, row): the least wins.
    std::optional<std::tuple<long, int, long, int>> best;
    std::vector<std::pair<int, std::u32string>> candidates;
    for (size_t position = 0; position < rows.size(); ++position) {
        if (!rows[position]) {
            continue;
        }
        const int row = static_cast<int>(position);
        std::u32string key = normalized_word_list_typeahead_text(*rows[position]);
        if (key == query) {
            return row;
        }
        // A key shorter than the query never compares equal here. The scan goes on after a prefix
        // match, since a later exact match wins: "car" typed against "cart", "car" selects row 1.
        if (prefix_row < 0 && key.compare(0, query.size(), query) == 0) {
            prefix_row = row;
        }
        candidates.emplace_back(row, std::move(key));
    }
    if (prefix_row >= 0) {
        return prefix_row;
    }
    for (const auto &[row, key] : candidates) {
        const auto mismatch = std::mismatch(query.begin(), query.end(), key.begin(), key.end());
        const long common = static_cast<long>(mismatch.first - query.begin());
        const long length_difference = std::labs(static_cast<long>(query.size()) - static_cast<long>(key.size()));
        // The common beginning is negated so that longer sorts first. "cax" against "cat" and
        // "car" ranks (-2, 1, 0, 0) and (-2, 1, 0, 1), and the lower row wins.
        const std::tuple<long, int, long, int> rank{-common, word_list_typeahead_edit_distance(query, key),
                                                    length_difference, row};
        if (!best || rank < *best) {
            best = rank;
        }
    }
    return best ? std::get<3>(*best) : -1;
}

}  // namespace veldran::window
