#pragma once

// Unicode 15.0 character properties, normalisation and case folding, all from ICU 72.
// Qt's own tables are older and fold "ß" to itself, so no rule of the program may use
// QChar or QString for these questions.

#include <string>
#include <string_view>

namespace veldran::unicode {

// ICU's UCharCategory value of the code point's general category.
int general_category(char32_t c);

// Two-letter category abbreviation ("Lu", "Mn", "Cn", ...), as Python's unicodedata gives it.
const char *category_name(char32_t c);

// A letter (L*) or a number (N*): what the word grammar calls a base character.
bool is_base_character_slow(char32_t c);
inline bool is_base_character(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    return is_base_character_slow(c);
}

// A combining mark: Mn, Mc or Me.
bool is_combining_mark_slow(char32_t c);
inline bool is_combining_mark(char32_t c) { return c >= 0x300 && is_combining_mark_slow(c); }

bool is_letter(char32_t c);
bool is_number(char32_t c);
// Python's str.isdigit for one code point (Numeric_Type Digit or Decimal).
bool is_digit(char32_t c);
// Python's str.isdecimal for one code point (Nd).
bool is_decimal(char32_t c);
// The value 0 to 9 of a decimal digit (Nd) of any script; -1 for any other code point.
int decimal_value(char32_t c);

std::u32string nfc(std::u32string_view text);
// The same, reusing the buffer of a temporary when it is already in NFC (as after casefold).
std::u32string nfc(std::u32string &&text);
inline std::u32string nfc(const char32_t *text) { return nfc(std::u32string_view(text)); }
std::u32string nfd(std::u32string_view text);
std::u32string nfkc(std::u32string_view text);
std::u32string nfkd(std::u32string_view text);
bool is_nfc(std::u32string_view text);
// The same for one character alone, without making a string of it: a look-up, for
// tables made over every character.
bool is_nfc(char32_t c);

// Full case folding, as Python's str.casefold: "Straße" -> "strasse", "İ" -> "i" U+0307.
std::u32string casefold(std::u32string_view text);
// One-to-one (simple) case folding of a single code point.
char32_t simple_casefold(char32_t c);
// Full lower and upper case mappings without a locale, as Python's str.lower/str.upper.
std::u32string lower(std::u32string_view text);
std::u32string upper(std::u32string_view text);

}  // namespace veldran::unicode
