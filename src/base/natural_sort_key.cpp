/*
 * Builds sort keys that order embedded numbers by value, so "file9" comes before "file10". Text is
 * folded first, then cut into alternating runs of digits and non-digits, each stored as one part.
 * Comparison walks two keys part by part, and relies on number parts having been stored without
 * leading zeros.
 */
#include "base/natural_sort_key.h"

#include "base/code_point_text.h"
#include "base/unicode.h"

#include <algorithm>
#include <cstddef>

namespace veldran {

namespace {

bool is_ascii(std::u32string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

// NFKC then full case folding; ASCII text needs neither beyond lower case.
std::u32string folded(std::u32string_view text)
{
    if (is_ascii(text)) {
        std::u32string out(text);
        for (char32_t &c : out) {
            if (c >= U'A' && c <= U'Z') {
                c += U'a' - U'A';
            }
        }
        return out;
    }
    return unicode::casefold(unicode::nfkc(text));
}

bool is_decimal_digit(char32_t c)
{
    if (c < 0x80) {
        return c >= U'0' && c <= U'9';
    }
    return unicode::is_decimal(c);
}

char32_t digit_value(char32_t c)
{
    if (c < 0x80) {
        return c - U'0';
    }
    return static_cast<char32_t>(unicode::decimal_value(c));
}

// Compares digit strings of any length without converting them, so long numbers cannot overflow.
// With no leading zeros the longer one is larger: "10" beats "9" on size alone, while "12" and
// "15" go on to the digit comparison.
int compare_numbers(const std::u32string &a, const std::u32string &b)
{
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

}  // namespace

int NaturalSortKey::compare(const NaturalSortKey &a, const NaturalSortKey &b)
{
    const size_t common = std::min(a.parts_.size(), b.parts_.size());
    for (size_t i = 0; i < common; ++i) {
        const NaturalKeyPart &x = a.parts_[i];
        const NaturalKeyPart &y = b.parts_[i];
        // Runs alternate in kind, so two built keys can differ here only at their first part; text
        // then sorts before a number.
        if (x.number != y.number) {
            return x.number ? 1 : -1;
        }
        // std::u32string compares char32_t values: code-point order.
        const int order = x.number ? compare_numbers(x.value, y.value) : x.value.compare(y.value);
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    // All shared parts are equal, so the key with fewer parts comes first: "a" before "a1".
    if (a.parts_.size() == b.parts_.size()) {
        return 0;
    }
    return a.parts_.size() < b.parts_.size() ? -1 : 1;
}

NaturalSortKey natural_text_sort_key(std::u32string_view text)
{
    if (text.empty()) {
        return NaturalSortKey();
    }
    // Folding must precede the split, since NFKC can turn other characters into digits, such as a
    // superscript two into "2".
    const std::u32string normal = folded(text);
    std::vector<NaturalKeyPart> parts;
    size_t position = 0;
    while (position < normal.size()) {
        const bool digits = is_decimal_digit(normal[position]);
        size_t end = position;
        while (end < normal.size() && is_decimal_digit(normal[end]) == digits) {
            ++end;
        }
        NaturalKeyPart part;
        part.number = digits;
        if (digits) {
            for (size_t i = position; i < end; ++i) {
                const char32_t value = digit_value(normal[i]);
                // Skips zeros until a nonzero digit is stored: "007" becomes "7", equal to a plain
                // "7", and "000" leaves an empty value that sorts below every other number.
                if (!part.value.empty() || value != 0) {
                    part.value.push_back(U'0' + value);
                }
            }
        } else {
            part.value = std::u32string(normal.begin() + static_cast<std::ptrdiff_t>(position),
                                        normal.begin() + static_cast<std::ptrdiff_t>(end));
        }
        parts.push_back(std::move(part));
        position = end;
    }
    return NaturalSortKey(std::move(parts));
}

NaturalSortKey natural_text_sort_key(const QString &text)
{
    if (text.isEmpty()) {
        return NaturalSortKey();
    }
    return natural_text_sort_key(code_points_of(text));
}

}  // namespace veldran
