#include "base/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <stdexcept>
#include <vector>

namespace veldran::unicode {
namespace {

// ICU's own UTF-32 conversion turns an unpaired surrogate into U+FFFD, where Python's str
// keeps it through casefold and normalisation; written unit by unit it survives the trip.
icu::UnicodeString to_icu(std::u32string_view text)
{
    icu::UnicodeString out(static_cast<int32_t>(text.size()), 0, 0);
    for (char32_t c : text) {
        if (c < 0x10000) {
            out.append(static_cast<UChar>(c));
        } else if (c <= 0x10FFFF) {
            out.append(static_cast<UChar>(0xD7C0 + (c >> 10)));
            out.append(static_cast<UChar>(0xDC00 | (c & 0x3FF)));
        } else {
            out.append(static_cast<UChar>(0xFFFD));
        }
    }
    return out;
}

std::u32string from_icu(const icu::UnicodeString &text)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(text.length()));
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

bool all_ascii(std::u32string_view text)
{
    for (char32_t c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

const icu::Normalizer2 &normalizer(int which)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *n = nullptr;
    switch (which) {
    case 0:
        n = icu::Normalizer2::getNFCInstance(status);
        break;
    case 1:
        n = icu::Normalizer2::getNFDInstance(status);
        break;
    case 2:
        n = icu::Normalizer2::getNFKCInstance(status);
        break;
    default:
        n = icu::Normalizer2::getNFKDInstance(status);
        break;
    }
    if (U_FAILURE(status) || n == nullptr) {
        throw std::runtime_error("Unicode normalisation data is unavailable");
    }
    return *n;
}

// Every code point below U+0300 is in NFC and none of them combines with what precedes it.
bool below_combining_range(std::u32string_view text)
{
    for (char32_t c : text) {
        if (c >= 0x300) {
            return false;
        }
    }
    return true;
}

std::u32string normalize(std::u32string_view text, int which)
{
    if (which == 0 ? below_combining_range(text) : all_ascii(text)) {
        return std::u32string(text);
    }
    const icu::Normalizer2 &n = normalizer(which);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = to_icu(text);
    if (n.isNormalized(source, status) && U_SUCCESS(status)) {
        return std::u32string(text);
    }
    status = U_ZERO_ERROR;
    const icu::UnicodeString result = n.normalize(source, status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("Unicode normalisation failed");
    }
    return from_icu(result);
}

}  // namespace

int general_category(char32_t c) { return u_charType(static_cast<UChar32>(c)); }

const char *category_name(char32_t c)
{
    static const char *const names[U_CHAR_CATEGORY_COUNT] = {
        "Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Me", "Mc", "Nd", "Nl", "No", "Zs", "Zl", "Zp",
        "Cc", "Cf", "Co", "Cs", "Pd", "Ps", "Pe", "Pc", "Po", "Sm", "Sc", "Sk", "So", "Pi", "Pf"};
    const int category = general_category(c);
    return (category >= 0 && category < U_CHAR_CATEGORY_COUNT) ? names[category] : "Cn";
}

bool is_base_character_slow(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool is_combining_mark_slow(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0; }

bool is_letter(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0; }

bool is_number(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

bool is_digit(char32_t c)
{
    const int type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
    return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

bool is_decimal(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

int decimal_value(char32_t c) { return is_decimal(c) ? u_charDigitValue(static_cast<UChar32>(c)) : -1; }

std::u32string nfc(std::u32string_view text) { return normalize(text, 0); }

std::u32string nfc(std::u32string &&text)
{
    if (below_combining_range(text) || is_nfc(text)) {
        return std::move(text);
    }
    return normalize(text, 0);
}
std::u32string nfd(std::u32string_view text) { return normalize(text, 1); }
std::u32string nfkc(std::u32string_view text) { return normalize(text, 2); }
std::u32string nfkd(std::u32string_view text) { return normalize(text, 3); }

bool is_nfc(std::u32string_view text)
{
    if (below_combining_range(text)) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool result = normalizer(0).isNormalized(to_icu(text), status);
    return U_SUCCESS(status) && result;
}

bool is_nfc(char32_t c)
{
    // Alone, a character is in NFC unless it can never occur in NFC text: one that may
    // compose with a character before it has none before it here. Most characters take
    // part in no normalisation at all, which is the quicker question.
    static const icu::Normalizer2 &composing = normalizer(0);
    const auto code_point = static_cast<UChar32>(c);
    return c < 0x300 || composing.isInert(code_point) ||
           u_getIntPropertyValue(code_point, UCHAR_NFC_QUICK_CHECK) != UNORM_NO;
}

namespace {

// The BMP characters whose full case folding is not one character (U+00DF -> "ss",
// U+0130 -> "i" U+0307, U+01F0 -> "j" U+030C, ...). None lies above U+FFFF; a test checks
// every code point.
const std::vector<bool> &multi_character_foldings()
{
    static const std::vector<bool> table = [] {
        std::vector<bool> multi(0x10000, false);
        // Folding takes one code point at a time, without context, so every character is
        // folded in one call rather than one call each (which costs milliseconds at the
        // first search), each followed by a U+0000, which folds to itself and is in no
        // other character's folding: it marks where each folding ends.
        std::vector<UChar> source;
        source.reserve(2 * 0x10000);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF) {
                source.push_back(static_cast<UChar>(c));
                source.push_back(0);
            }
        }
        // No character folds to more than three units, so twice the room always suffices.
        std::vector<UChar> folded(source.size() * 2);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), source.data(),
                          static_cast<int32_t>(source.size()), U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("Unicode case folding failed");
        }
        size_t at = 0;
        for (size_t s = 0; s < source.size(); s += 2) {
            size_t units = 0;
            for (; at < static_cast<size_t>(length) && folded[at] != 0; ++at) {
                ++units;
            }
            ++at;  // the mark
            multi[source[s]] = units != 1;
        }
        return multi;
    }();
    return table;
}

}  // namespace

std::u32string casefold(std::u32string_view text)
{
    // One code point at a time while every character folds to one character; a word
    // holding one that folds to more takes the whole-string route.
    std::u32string out(text);
    bool single = true;
    for (char32_t &c : out) {
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') {
                c += 32;
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;  // unpaired surrogates stay as they are
        }
        if (c < 0x10000 && multi_character_foldings()[c]) {
            single = false;
            break;
        }
        c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    }
    if (single) {
        return out;
    }
    icu::UnicodeString s = to_icu(text);
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return from_icu(s);
}

char32_t simple_casefold(char32_t c)
{
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u32string lower(std::u32string_view text)
{
    icu::UnicodeString s = to_icu(text);
    s.toLower(icu::Locale::getRoot());
    return from_icu(s);
}

std::u32string upper(std::u32string_view text)
{
    icu::UnicodeString s = to_icu(text);
    s.toUpper(icu::Locale::getRoot());
    return from_icu(s);
}

}  // namespace veldran::unicode
