#pragma once

// Python's str rules where they differ from C++ and Qt: whitespace, stripping, line
// boundaries and code-point ordering. Every rule of the program that Python decided uses
// these, never QChar::isSpace or QString::trimmed.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace veldran::py {

// str.isspace for one code point: the 29 code points Python treats as whitespace,
// including U+001C..U+001F and U+0085.
constexpr bool is_space(char32_t c)
{
    if (c <= 0x20) {
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    }
    if (c < 0x85) {
        return false;
    }
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// str.isspace for a whole string: true only when non-empty and all whitespace.
bool is_space(std::u32string_view text);
bool is_space(const QString &text);

// Line boundaries of str.splitlines: \n \r \r\n \v \f \x1c \x1d \x1e \x85 U+2028 U+2029.
constexpr bool is_line_boundary(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

std::u32string_view strip(std::u32string_view text);
std::u32string_view lstrip(std::u32string_view text);
std::u32string_view rstrip(std::u32string_view text);
QString strip(const QString &text);
QString lstrip(const QString &text);
QString rstrip(const QString &text);

std::vector<std::u32string> splitlines(std::u32string_view text, bool keepends = false);
QStringList splitlines(const QString &text, bool keepends = false);

// str.split() without arguments: runs of whitespace separate, no empty pieces.
std::vector<std::u32string> split_whitespace(std::u32string_view text);
QStringList split_whitespace(const QString &text);

// Python's ordering of str: by code point, so U+1F600 sorts after U+FFFD (UTF-16 order
// would put it before). Returns <0, 0, >0.
int compare(const QString &a, const QString &b);
inline bool less(const QString &a, const QString &b) { return compare(a, b) < 0; }

}  // namespace veldran::py
