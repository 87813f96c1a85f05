#pragma once

// The matching rules of the sidebar word list's type-ahead, over code points so that a
// character beyond the BMP is one character, as the user sees it.

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::window {

// Compatibility decomposition, combining marks dropped, full case folding: accents,
// ligatures, full-width forms and case no longer tell two texts apart.
std::u32string normalized_word_list_typeahead_text(const QString &text);

// Levenshtein distance, each insertion, deletion and substitution costing 1.
int word_list_typeahead_edit_distance(std::u32string_view first, std::u32string_view second);

// Whether a key's text may extend the typed buffer: not empty, and no character of the
// categories Cc, Cf, Cs, Co, Cn, Zs, Zl or Zp other than the space U+0020.
bool is_typeahead_printable(const QString &text);

// The row the typed text selects among the list's rows, each given as its item text, or
// none for a row that is hidden or has no item: the first exact match, else the first
// prefix match, else the closest row by (longest common beginning, smallest edit
// distance, nearest length, lowest row). -1 when the folded query is empty or no row is
// visible.
int word_list_typeahead_match_row(const QString &typed, const std::vector<std::optional<QString>> &rows);

}  // namespace veldran::window
