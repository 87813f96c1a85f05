/*
 * Reproduces Python's float and integer arithmetic and text: rounding with ties to even, flooring
 * division, repr and format specs, independent of the process locale. Formatting runs in one
 * direction: parse_format_spec turns the spec into a FormatSpec, the digits are made from the
 * magnitude alone, group_digits adds separators, and pad joins sign, body and fill. Decimal
 * rounding also goes through text, writing digits with fixed_text and reading them back with
 * parse_double. Input that has no answer is reported by exceptions. The one piece of lasting state
 * is the locale object cached in strtod_c.
 */
#include "base/python_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <locale.h>

namespace veldran::py {

namespace detail {
void throw_zero_division(const char *what) { throw ZeroDivisionError(what); }
void throw_division_overflow() { throw std::overflow_error("integer division result too large"); }
}  // namespace detail

namespace {

// 2^63: doubles at or above it (or below its negative) do not fit std::int64_t.
constexpr double two_to_63 = 9223372036854775808.0;

// Expects a value already rounded or truncated; it only checks and converts. The checks must come
// before the cast, because casting a NaN or an out-of-range double to an integer is undefined
// behaviour.
std::int64_t checked_int64(double integral)
{
    if (std::isnan(integral)) {
        throw std::invalid_argument("cannot convert float NaN to integer");
    }
    if (std::isinf(integral)) {
        throw std::overflow_error("cannot convert float infinity to integer");
    }
    // The bounds differ on purpose: 2^63 itself does not fit and is refused, while -2^63 is the
    // smallest std::int64_t and passes.
    if (integral >= two_to_63 || integral < -two_to_63) {
        throw std::overflow_error("integer too large for 64 bits");
    }
    return static_cast<std::int64_t>(integral);
}

// Text of a finite double with exactly `precision` digits after the point, rounded from
// its exact binary value with ties to even (std::to_chars rounds that way, unlike a
// printf that honours the locale).
std::string fixed_text(double x, int precision)
{
    // 309 integer digits, the point, the sign and the fraction.
    std::string buffer(static_cast<std::size_t>(precision) + 320, '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, precision);
    // std::to_chars writes no terminator, so the end pointer is the only mark of where the text
    // stops; the unused zero bytes are cut off here.
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

// One digit, the point, `precision` digits and an exponent of at least two digits: 1234.5 with
// precision 2 gives "1.23e+03". The 32 spare bytes cover everything but the fraction. Callers pass
// finite values and a precision of zero or more.
std::string scientific_text(double x, int precision)
{
    std::string buffer(static_cast<std::size_t>(precision) + 32, '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::scientific, precision);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

double parse_double(const std::string &text)
{
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rounding up can leave the range of double: the largest double, about 1.797e308, rounded to
    // ndigits -308 becomes the text of 2e308 and ends here.
    if (result.ec == std::errc::result_out_of_range) {
        throw std::overflow_error("rounded value too large to represent");
    }
    return value;
}

// Inserts `separator` between groups of three digits in the leading run of digits.
std::string group_digits(const std::string &body, char separator)
{
    // The body must come without a sign, since the run stops at the first character that is not a
    // digit. Fraction and exponent are copied unchanged: "1234567.891" becomes "1,234,567.891".
    std::size_t end = 0;
    while (end < body.size() && body[end] >= '0' && body[end] <= '9') {
        ++end;
    }
    std::string out;
    out.reserve(body.size() + end / 3);
    for (std::size_t i = 0; i < end; ++i) {
        // Groups are counted from the right, so the test looks at the digits still to come: with
        // seven digits a separator goes in before index 1 (six left) and index 4 (three left).
        if (i > 0 && (end - i) % 3 == 0) {
            out.push_back(separator);
        }
        out.push_back(body[i]);
    }
    out.append(body, end, std::string::npos);
    return out;
}

// A parsed format spec. Zero in align, grouping or type and -1 in precision mean "not given",
// which later code tells apart from an explicit choice. The fill is a string because one fill
// character may take several UTF-8 bytes.
struct FormatSpec {
    std::string fill = " ";
    char align = 0;
    char sign = '-';
    bool zero = false;
    int width = 0;
    char grouping = 0;
    int precision = -1;
    char type = 0;
};

[[noreturn]] void bad_format_spec(std::string_view format_spec)
{
    throw std::invalid_argument("unsupported format specifier '" + std::string(format_spec) + "'");
}

bool is_align(char c) { return c == '<' || c == '>' || c == '=' || c == '^'; }

// Byte length of a character judged from its first byte alone. Anything unrecognised counts as 4,
// so the caller has to compare the result with the text's size before indexing.
std::size_t utf8_length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    return 4;
}

// Reads digits from pos and leaves pos on the first character after them. Returns -1 if there were
// none, which keeps a missing number apart from an explicit 0.
int read_number(std::string_view format_spec, std::size_t &pos)
{
    long value = 0;
    const std::size_t start = pos;
    while (pos < format_spec.size() && format_spec[pos] >= '0' && format_spec[pos] <= '9') {
        value = value * 10 + (format_spec[pos] - '0');
        // Checked after every digit, so value cannot overflow however long the run is, and the
        // widths and precisions that later size buffers stay at 100000 or less.
        if (value > 100000) {
            bad_format_spec(format_spec);
        }
        ++pos;
    }
    return pos == start ? -1 : static_cast<int>(value);
}

FormatSpec parse_format_spec(std::string_view format_spec)
{
    FormatSpec out;
    std::size_t pos = 0;
    bool fill_given = false;
    if (!format_spec.empty()) {
        const std::size_t n = utf8_length(static_cast<unsigned char>(format_spec[0]));
        // A fill is tried before a bare alignment because an alignment character may itself be the
        // fill: "<>8" pads with '<' and aligns right. In "<5" the second character is no
        // alignment, so the next branch takes '<' as the alignment.
        if (format_spec.size() > n && is_align(format_spec[n])) {
            out.fill = std::string(format_spec.substr(0, n));
            out.align = format_spec[n];
            fill_given = true;
            pos = n + 1;
        } else if (is_align(format_spec[0])) {
            out.align = format_spec[0];
            pos = 1;
        }
    }
    if (pos < format_spec.size() && (format_spec[pos] == '+' || format_spec[pos] == '-' || format_spec[pos] == ' ')) {
        out.sign = format_spec[pos++];
    }
    // After an explicit fill a "0" is only the first digit of the width.
    if (!fill_given && pos < format_spec.size() && format_spec[pos] == '0') {
        out.zero = true;
        ++pos;
    }
    const int width = read_number(format_spec, pos);
    if (width > 0) {
        out.width = width;
    }
    if (pos < format_spec.size() && (format_spec[pos] == ',' || format_spec[pos] == '_')) {
        out.grouping = format_spec[pos++];
    }
    if (pos < format_spec.size() && format_spec[pos] == '.') {
        ++pos;
        out.precision = read_number(format_spec, pos);
        if (out.precision < 0) {
            bad_format_spec(format_spec);
        }
    }
    // Any single character is accepted as the type here; format and format_integer decide which
    // ones they support. Whatever follows it is an error.
    if (pos < format_spec.size()) {
        out.type = format_spec[pos++];
    }
    if (pos != format_spec.size()) {
        bad_format_spec(format_spec);
    }
    if (out.zero) {
        if (out.grouping) {
            // Python spreads the separators into the zero padding; nothing here needs that.
            bad_format_spec(format_spec);
        }
        // The zeros fill whatever alignment was asked for ("<05" gives "50000"); only
        // without one do they go between the sign and the digits.
        out.fill = "0";
        if (!out.align) {
            out.align = '=';
        }
    }
    return out;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx), so that width is
// measured in code points.
std::size_t utf8_count(const std::string &text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

std::string sign_text(bool negative, char sign)
{
    if (negative) {
        return "-";
    }
    if (sign == '+') {
        return "+";
    }
    if (sign == ' ') {
        return " ";
    }
    return {};
}

// Pads sign and digits to the width; numbers align right unless told otherwise.
std::string pad(const std::string &sign, const std::string &body, const FormatSpec &format_spec)
{
    const std::size_t length = utf8_count(sign) + utf8_count(body);
    // The width is a minimum: longer text is returned whole, never cut.
    if (format_spec.width <= 0 || length >= static_cast<std::size_t>(format_spec.width)) {
        return sign + body;
    }
    const std::size_t missing = static_cast<std::size_t>(format_spec.width) - length;
    auto fill = [&](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            out += format_spec.fill;
        }
        return out;
    };
    switch (format_spec.align ? format_spec.align : '>') {
    case '<':
        return sign + body + fill(missing);
    case '^':
        // When the padding is odd the extra fill goes to the right: 3 missing gives 1 before and 2
        // after.
        return fill(missing / 2) + sign + body + fill(missing - missing / 2);
    case '=':
        // Fill goes between sign and digits, so -5 with "05" gives "-0005".
        return sign + fill(missing) + body;
    default:
        return fill(missing) + sign + body;
    }
}

}  // namespace

// ---- rounding ------------------------------------------------------------------------------

double round_half_even(double x)
{
    if (!std::isfinite(x)) {
        return x;
    }
    double rounded = std::round(x);  // halves away from zero
    // A tie is exact in binary, so comparing with == is sound. Halving, rounding and doubling then
    // picks the even neighbour: 2.5 first gives 3, then 2 * round(1.25) = 2, while 3.5 gives 2 *
    // round(1.75) = 4.
    if (std::fabs(x - rounded) == 0.5) {
        rounded = 2.0 * std::round(x / 2.0);
    }
    // A zero result keeps the sign of x, so -0.5 gives -0.0.
    return rounded == 0.0 ? std::copysign(0.0, x) : rounded;
}

// NaN and infinities pass through round_half_even unchanged and are refused by checked_int64.
std::int64_t round_to_int(double x) { return checked_int64(round_half_even(x)); }

// Drops the fraction toward zero: -2.7 gives -2, where floordiv(-2.7, 1.0) gives -3.
std::int64_t to_int(double x) { return checked_int64(std::trunc(x)); }

double round(double x, int ndigits)
{
    // Beyond these the answer is x itself or a signed zero, as in Python.
    constexpr int max_digits = 323;
    constexpr int min_digits = -308;
    if (!std::isfinite(x) || x == 0.0 || ndigits > max_digits) {
        return x;
    }
    if (ndigits < min_digits) {
        // The rounding unit is at least 1e309 here, and half of it exceeds every finite double, so
        // the result is zero; multiplying keeps the sign of x.
        return 0.0 * x;
    }
    if (ndigits >= 0) {
        // Fixed text is rounded from the exact binary value, ties to even: 2.675 is
        // 2.67499999... and gives 2.67.
        return parse_double(fixed_text(x, ndigits));
    }

    // Tens, hundreds...: round the exact integer digits, remembering whether a fraction
    // lies below them, since 250.4 must go up where 250.0 goes to the even 200.
    const bool negative = std::signbit(x);
    const double integral = std::trunc(std::fabs(x));
    const bool fraction = std::fabs(x) != integral;
    const std::string digits = fixed_text(integral, 0);
    const std::size_t places = static_cast<std::size_t>(-ndigits);
    std::string head;
    // With fewer digits than places the value is below a tenth of the unit, so head stays empty
    // and the result is zero. With equally many, head is empty but may still round up: 600 at -3
    // gives 1000.
    if (digits.size() >= places) {
        head = digits.substr(0, digits.size() - places);
        const std::string tail = digits.substr(digits.size() - places);
        bool up = false;
        if (tail[0] > '5') {
            up = true;
        } else if (tail[0] == '5') {
            // The tail is exactly half only if zeros follow its 5 and no fraction was dropped.
            // Such a tie goes to the even head: at -2, 250 stays at 200 and 350 rises to 400. An
            // empty head counts as even, so 500 at -3 gives 0.
            const bool above_half = fraction || tail.find_first_not_of('0', 1) != std::string::npos;
            const bool odd = !head.empty() && ((head.back() - '0') % 2 == 1);
            up = above_half || odd;
        }
        if (up) {
            // Carries through trailing nines: 996 at -1 has head "99", which turns into "00",
            // gains a leading 1 and ends as 1000.
            std::size_t i = head.size();
            while (i > 0 && head[i - 1] == '9') {
                head[--i] = '0';
            }
            if (i == 0) {
                head.insert(head.begin(), '1');
            } else {
                ++head[i - 1];
            }
        }
    }
    if (head.empty() || head.find_first_not_of('0') == std::string::npos) {
        return negative ? -0.0 : 0.0;
    }
    const std::string text = (negative ? "-" : "") + head + std::string(places, '0');
    return parse_double(text);
}

// ---- floor division and modulo -------------------------------------------------------------

namespace {
// Computes quotient and remainder together so that they agree. A nonzero remainder takes the sign
// of b, as in Python, not that of a as std::fmod gives.
void float_divmod(double a, double b, double &quotient, double &remainder)
{
    if (b == 0.0) {
        throw ZeroDivisionError("float divmod by zero");
    }
    double m = std::fmod(a, b);
    double div = (a - m) / b;
    if (m != 0.0) {
        // For -7 and 3, fmod gives -1 and div is -2; the signs differ, so the remainder becomes 2
        // and the quotient -3.
        if ((b < 0) != (m < 0)) {
            m += b;
            div -= 1.0;
        }
    } else {
        m = std::copysign(0.0, b);
    }
    double q;
    if (div != 0.0) {
        q = std::floor(div);
        // div should be a whole number, but the division may round it to just below one; floor
        // would then be one too small, and this puts it back.
        if (div - q > 0.5) {
            q += 1.0;
        }
    } else {
        q = std::copysign(0.0, a / b);
    }
    quotient = q;
    remainder = m;
}
}  // namespace

double floordiv(double a, double b)
{
    double q = 0.0;
    double r = 0.0;
    float_divmod(a, b, q, r);
    return q;
}

double mod(double a, double b)
{
    double q = 0.0;
    double r = 0.0;
    float_divmod(a, b, q, r);
    return r;
}

// ---- text ----------------------------------------------------------------------------------

std::string repr(double x)
{
    if (std::isnan(x)) {
        return "nan";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-inf" : "inf";
    }
    // Shortest round-trip digits in scientific layout, e.g. "-1.2345e+16".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') {
            digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    // std::from_chars accepts a minus but no plus, so a '+' is stepped over and a '-' is left in
    // place.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const int point = exponent + 1;  // digits are 0.d1d2... times 10^point

    std::string out = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    // Python's limits for repr: 0.0001 has point -3 and stays fixed, 1e-05 has point -4 and does
    // not; 1e15 has point 16 and is written out, 1e16 has point 17 and becomes "1e+16".
    if (point <= -4 || point > 16) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
    } else if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        // A whole number: 1200 has digits "12" and point 4, so two zeros are added, then ".0" to
        // keep it recognisable as a float. Zero comes this way too and gives "0.0".
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else {
        // The point falls inside the digits: 1234.5 has digits "12345" and point 4.
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
    return out;
}

std::string format(double x, std::string_view spec_text)
{
    const FormatSpec format_spec = parse_format_spec(spec_text);
    char type = format_spec.type;
    if (type != 0 && type != 'f' && type != 'F' && type != '%' && type != 'e' && type != 'E') {
        bad_format_spec(spec_text);
    }
    if (type == 0 && format_spec.precision >= 0) {
        // Python's general format would apply here; nothing needs it.
        bad_format_spec(spec_text);
    }
    const int precision = format_spec.precision >= 0 ? format_spec.precision : 6;
    const bool upper = type == 'F' || type == 'E';

    std::string body;
    bool negative = false;
    if (std::isnan(x)) {
        body = upper ? "NAN" : "nan";  // Python never shows the sign of a NaN
    } else if (std::isinf(x)) {
        negative = x < 0;
        body = upper ? "INF" : "inf";
    } else {
        double value = type == '%' ? x * 100.0 : x;
        // The sign is taken before rounding and the digits are made from the magnitude, so -0.001
        // with ".2f" gives "-0.00", and grouping and '=' padding see bare digits.
        negative = std::signbit(value);
        value = std::fabs(value);
        if (type == 0) {
            body = repr(value);
        } else if (type == 'e' || type == 'E') {
            body = scientific_text(value, precision);
            if (upper) {
                for (char &c : body) {
                    if (c == 'e') {
                        c = 'E';
                    }
                }
            }
        } else {
            body = fixed_text(value, precision);
        }
        if (format_spec.grouping) {
            body = group_digits(body, format_spec.grouping);
        }
    }
    // Added after grouping but before padding, so the percent sign counts toward the width; NaN
    // and infinities get it as well.
    if (type == '%') {
        body += '%';
    }
    return pad(sign_text(negative, format_spec.sign), body, format_spec);
}

std::string format_integer(long long n, std::string_view spec_text)
{
    const FormatSpec format_spec = parse_format_spec(spec_text);
    if (format_spec.type == 'f' || format_spec.type == 'F' || format_spec.type == '%' || format_spec.type == 'e' ||
        format_spec.type == 'E') {
        // Float types go through double, so magnitudes above 2^53 may lose their last digits. The
        // original spec text is passed on and parsed again there.
        return format(static_cast<double>(n), spec_text);
    }
    if ((format_spec.type != 0 && format_spec.type != 'd') || format_spec.precision >= 0) {
        bad_format_spec(spec_text);
    }
    const bool negative = n < 0;
    // Through unsigned so that the smallest value has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string body = std::to_string(magnitude);
    if (format_spec.grouping) {
        body = group_digits(body, format_spec.grouping);
    }
    return pad(sign_text(negative, format_spec.sign), body, format_spec);
}

std::string format_fixed(double x, int precision, bool plus_sign)
{
    if (!std::isfinite(x)) {
        FormatSpec format_spec;
        format_spec.sign = plus_sign ? '+' : '-';
        const bool negative = std::isinf(x) && x < 0;
        return sign_text(negative, format_spec.sign) + (std::isnan(x) ? "nan" : "inf");
    }
    std::string text = fixed_text(x, precision < 0 ? 0 : precision);
    // Negative zero and small negatives already start with '-', even when every digit is 0, and
    // get no plus.
    if (plus_sign && text[0] != '-') {
        text.insert(text.begin(), '+');
    }
    return text;
}

std::string group_thousands(long long n) { return format_integer(n, ","); }

double strtod_c(const char *text, char **end)
{
    // Created on the first call and kept for the life of the process, so later calls pay nothing
    // for it. Parsing with it keeps '.' as the decimal point whatever setlocale has chosen.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return ::strtod_l(text, end, c_locale);
}

}  // namespace veldran::py
