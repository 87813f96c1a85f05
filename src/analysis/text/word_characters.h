#pragma once

// The characters the word rules single out by name: the apostrophe forms and the
// connectors. Every scanner, probe and normaliser asks these tests, so the sets are
// written down once.

#include <string_view>

namespace veldran::text_processing {

// The four apostrophe forms, in this order: U+0027, U+2019, U+2018, U+02BC. A word's
// normal form writes every one of them as the first.
inline constexpr std::u32string_view APOSTROPHE_CHARACTERS = U"'\u2019\u2018\u02BC";
inline constexpr char32_t STRAIGHT_APOSTROPHE = APOSTROPHE_CHARACTERS[0];

constexpr bool is_apostrophe_form(char32_t c)
{
    for (const char32_t form : APOSTROPHE_CHARACTERS) {
        if (c == form) {
            return true;
        }
    }
    return false;
}

// The apostrophe forms that may separate atoms inside a kept-apostrophe token. U+02BC is
// a letter (Lm), so it is always part of an atom and never separates.
constexpr bool is_apostrophe_separator(char32_t c) { return c != APOSTROPHE_CHARACTERS[3] && is_apostrophe_form(c); }

// "-" or ".", nothing else: no other dash, no comma, no colon.
constexpr bool is_connector(char32_t c) { return c == U'-' || c == U'.'; }

}  // namespace veldran::text_processing
