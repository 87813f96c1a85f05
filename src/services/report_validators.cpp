/*
 * Checks the values of a report before they are sent. A value either comes back in an accepted
 * form or makes the check throw InvalidValueError; text that is too long is refused, not cut. Free
 * text is decoded to code points, stripped, measured and then encoded again, so its limits count
 * characters and not bytes. Numbers are brought to one type before they are compared with their
 * range. There is no shared state.
 */
#include "services/report_validators.h"

#include "base/problem_report_fields.h"
#include "base/python_number.h"
#include "base/python_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace veldran::services {

namespace {

constexpr const char *DIAGNOSTIC_VALUE_MESSAGE = "The diagnostic report contains an invalid value.";
constexpr const char *PROBLEM_VALUE_MESSAGE = "The problem report contains an invalid value.";

std::u32string stripped_text(const Json &value)
{
    const std::u32string text = decode_report_text(report_value_text(value));
    return std::u32string(py::strip(text));
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool ascii_equal_fold(std::string_view a, std::string_view b)
{
    // The lengths are compared first because std::equal reads b for as long as a runs.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// float(text) as Python reads it: decimal literal with optional sign, fraction, exponent
// and single underscores between digits, or inf/infinity/nan in any case. strtod alone
// would also take hexadecimal floats, which Python refuses.
std::optional<double> python_float(std::u32string_view text)
{
    text = py::strip(text);
    std::string ascii;
    for (const char32_t c : text) {
        if (c > 0x7F) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c));
    }
    std::string_view rest = ascii;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (ascii_equal_fold(rest, "inf") || ascii_equal_fold(rest, "infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (ascii_equal_fold(rest, "nan")) {
        return std::nan("");
    }
    // Collects the literal in the plain form strtod reads: +1_000.5e-3 is rebuilt as 1000.5e-3.
    std::string digits = negative ? "-" : "";
    std::size_t i = 0;
    // Copies digits without their underscores and returns how many it took. The count starts anew
    // with each call, so an underscore cannot directly follow the point: 1_0.5 is taken, 1._5 is
    // not.
    const auto take_digits = [&]() {
        std::size_t count = 0;
        while (i < rest.size()) {
            if (ascii_digit(rest[i])) {
                digits.push_back(rest[i]);
                ++count;
                ++i;
            } else if (rest[i] == '_' && count > 0 && i + 1 < rest.size() && ascii_digit(rest[i + 1])) {
                ++i;
            } else {
                break;
            }
        }
        return count;
    };
    std::size_t mantissa = take_digits();
    if (i < rest.size() && rest[i] == '.') {
        digits.push_back('.');
        ++i;
        mantissa += take_digits();
    }
    // Digits on one side of the point are enough: 5. and .5 pass, a lone point does not.
    if (mantissa == 0) {
        return std::nullopt;
    }
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        digits.push_back('e');
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
            digits.push_back(rest[i]);
            ++i;
        }
        if (take_digits() == 0) {
            return std::nullopt;
        }
    }
    // Anything left over refuses the whole text: 0x10 stops after the 0, and 1__0 after the 1.
    if (i != rest.size()) {
        return std::nullopt;
    }
    return veldran::py::strtod_c(digits.c_str());
}

}  // namespace

std::string label_message(std::string_view label) { return "The diagnostic " + std::string(label) + " is not valid."; }

// The bytes of an encoded non-ASCII character fall outside these ranges, so such text fails.
bool is_safe_identifier(std::string_view text)
{
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return ascii_letter(c) || ascii_digit(c) || c == '_' || c == '.' || c == ' ' || c == '-';
    });
}

std::string plain_text(const Json &value, std::size_t maximum)
{
    const std::u32string text = stripped_text(value);
    // With a maximum of 80, 80 characters pass and 81 throw. A tab or line break inside the text
    // is refused too. DEL lies above the tested range and is left to the escaping in
    // serialise_report.
    if (text.empty() || text.size() > maximum ||
        std::any_of(text.begin(), text.end(), [](char32_t c) { return c < 0x20; })) {
        throw InvalidValueError(DIAGNOSTIC_VALUE_MESSAGE);
    }
    return encode_report_text(text);
}

std::string multiline_text(const Json &value, std::size_t maximum, bool optional)
{
    const std::u32string text = stripped_text(value);
    if (optional && text.empty()) {
        return {};
    }
    // Line breaks and tabs may stay inside the text; the other characters below U+0020 are
    // refused, carriage return among them.
    if (text.empty() || text.size() > maximum ||
        std::any_of(text.begin(), text.end(), [](char32_t c) { return c < 0x20 && c != U'\n' && c != U'\t'; })) {
        throw InvalidValueError(PROBLEM_VALUE_MESSAGE);
    }
    return encode_report_text(text);
}

const Json &exact_mapping(const Json &value, Words keys, std::string_view label)
{
    // Equal counts plus the presence of each key rule out strangers: with eleven keys and eleven
    // members, an unknown member means that a known one is missing.
    const bool exact = value.is_object() && value.size() == keys.size() &&
                       std::all_of(keys.begin(), keys.end(),
                                   [&value](std::string_view key) { return value.contains(std::string(key)); });
    if (!exact) {
        throw InvalidValueError(label_message(label));
    }
    // This is the caller's own object, not a copy, so it must outlive the use of the result.
    return value;
}

bool boolean(const Json &value, std::string_view label)
{
    if (!value.is_boolean()) {
        throw InvalidValueError(label_message(label));
    }
    return value.get<bool>();
}

std::string choice(const Json &value, Words choices, std::string_view label)
{
    std::string text = report_value_text(value);
    if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
        throw InvalidValueError(label_message(label));
    }
    return text;
}

std::string safe_runtime_text(const Json &value, std::string_view label)
{
    // Bad length and control characters fail here with the general message; a character outside
    // the narrower set fails below with the label.
    std::string text = plain_text(value, 40);
    if (!is_safe_identifier(text)) {
        throw InvalidValueError(label_message(label));
    }
    return text;
}

Json integer(const Json &value, std::string_view label, std::int64_t minimum, std::int64_t maximum, bool optional)
{
    if (value.is_null() && optional) {
        return nullptr;
    }
    std::int64_t n = 0;
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        n = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Compared as unsigned before the cast, since a value above the int64_t range would not
        // survive it. The maximum must not be negative here: -1 would become the largest uint64_t
        // and let every value through to the cast.
        if (u > static_cast<std::uint64_t>(maximum)) {
            throw InvalidValueError(label_message(label));
        }
        n = static_cast<std::int64_t>(u);
    } else if (value.is_number_float()) {
        const double x = value.get<double>();
        // Beyond 2^62 no bound of ours is near; checking first keeps the cast defined.
        if (!std::isfinite(x) || std::trunc(x) != x || std::fabs(x) > 4.6e18) {
            throw InvalidValueError(label_message(label));
        }
        // Whole floats count as integers, so 3.0 gives 3; 3.5 was refused above.
        n = static_cast<std::int64_t>(x);
    } else {
        throw InvalidValueError(label_message(label));
    }
    if (n < minimum || n > maximum) {
        throw InvalidValueError(label_message(label));
    }
    return n;
}

Json number(const Json &value, std::string_view label, double minimum, double maximum, bool optional)
{
    if (value.is_null() && optional) {
        return nullptr;
    }
    std::optional<double> x;
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        x = static_cast<double>(value.get<std::int64_t>());
    } else if (value.is_number_unsigned()) {
        x = static_cast<double>(value.get<std::uint64_t>());
    } else if (value.is_number_float()) {
        x = value.get<double>();
    } else if (value.is_string()) {
        x = python_float(decode_report_text(value.get<std::string>()));
    }
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused. Booleans, lists and a null that is not optional arrive here with x empty.
    if (!x || !(*x >= minimum && *x <= maximum)) {
        throw InvalidValueError(label_message(label));
    }
    // Rounding comes after the range check: 1.23456 is returned as 1.235.
    return py::round(*x, 3);
}

}  // namespace veldran::services
