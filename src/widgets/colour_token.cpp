/*
 * Turns a theme value into a QColor by one of two readings, card or frame. Both pass a QColor
 * through as it is, strip other values as text, and try the rgba form before the colour-name
 * reading. Once four components have been recognised, a bad one gives an invalid QColor at once
 * and the name reading is not tried.
 */
#include "widgets/colour_token.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace veldran::widgets {
namespace {

// Truncates before the range check, so -0.5 becomes 0 and 255.9 becomes 255, while 256 is refused.
// Infinity and NaN must go first, since converting them to int is undefined.
std::optional<int> component(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double truncated = std::trunc(value);
    if (truncated < 0 || truncated > 255) {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

// A decimal number as float() reads one: an optional sign, digits with an optional
// fraction and exponent, or the words inf, infinity and nan. Non-finite values are read
// here and refused by the caller.
std::optional<double> decimal_number(const QString &piece)
{
    // float() reads decimal digits of every script.
    std::string text;
    // Digits of other scripts become ASCII, because `std::from_chars` reads nothing else. Any
    // other non-ASCII character refuses the piece, which also keeps the later `std::isdigit` calls
    // within their valid range.
    for (const char32_t c : veldran::code_points_of(piece)) {
        const int digit = veldran::unicode::decimal_value(c);
        if (digit >= 0) {
            text += static_cast<char>('0' + digit);
        } else if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    // Single underscores between digits, as Python's number literals allow ("1_0").
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '_') {
            // Both neighbours must be digits, so "_1", "1_" and "1__0" are all refused.
            const bool between_digits =
                at > 0 && at + 1 < text.size() && std::isdigit(text[at - 1]) != 0 && std::isdigit(text[at + 1]) != 0;
            if (!between_digits) {
                return std::nullopt;
            }
        }
    }
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    if (text.empty()) {
        return std::nullopt;
    }
    const char *begin = text.data();
    const char *end = begin + text.size();
    const bool negative = *begin == '-';
    // `std::from_chars` takes no leading plus, so the sign is read here and applied at the end.
    if (*begin == '+' || *begin == '-') {
        ++begin;
    }
    // It would take a minus itself, so without this check "+-5" would read as -5.
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole piece must be used up: "12px" stops at the "p" and is refused, as is a value too
    // large for a double, such as "1e999".
    if (read.ec != std::errc() || read.ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QColor named_colour(const QString &text)
{
    // QColor reads "#rgb" and friends, SVG names and "transparent"; checked first, so an
    // unknown name gives an invalid colour without Qt's warning.
    return QColor::isValidColor(text) ? QColor(text) : QColor();
}

}  // namespace

QColor card_colour_token(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor) {
        return value.value<QColor>();
    }
    const QString text = veldran::py::strip(value.toString());
    if (text.startsWith(QLatin1String("rgba(")) && text.endsWith(QLatin1Char(')'))) {
        // Drops the five characters of "rgba(" and the closing bracket: "rgba(1,2,3,4)" has 13
        // characters, so 7 are taken from position 5, giving "1,2,3,4". With other than four
        // pieces the whole text goes to the name reading.
        const QStringList pieces = text.mid(5, text.size() - 6).split(QLatin1Char(','));
        if (pieces.size() == 4) {
            int rgba[4] = {};
            for (int i = 0; i < 4; ++i) {
                const std::optional<double> number = decimal_number(veldran::py::strip(pieces[i]));
                const std::optional<int> part = number ? component(*number) : std::nullopt;
                if (!part) {
                    return QColor();
                }
                rgba[i] = *part;
            }
            return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
    }
    return named_colour(text);
}

QColor frame_colour_token(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor) {
        return value.value<QColor>();
    }
    const QString text = veldran::py::strip(value.toString());
    // Built once and kept. The Unicode option lets `\d` match decimal digits of every script,
    // which the loop below turns into values.
    static const QRegularExpression rgba(
        QStringLiteral(R"(\Argba\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)\z)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = rgba.match(text);
    if (!match.hasMatch()) {
        return named_colour(text);
    }
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        int number = 0;
        // Reads whole code points, since some scripts' digits take two UTF-16 units.
        for (const uint digit : match.captured(i + 1).toUcs4()) {
            number = number * 10 + QChar::digitValue(digit);
            // Checked after each digit, so `number` never passes 2559 and a long run of digits
            // cannot overflow. Leading zeros do no harm: "007" is 7.
            if (number > 255) {
                return QColor();
            }
        }
        parts[i] = number;
    }
    return QColor(parts[0], parts[1], parts[2], parts[3]);
}

}  // namespace veldran::widgets
