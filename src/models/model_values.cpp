/*
 * Applies Python's rules for truth, int(), float(), str() and case folding to Qt variants and
 * strings. Number texts first pass through numeric_ascii, which leaves plain ASCII; the integer
 * and float readers then check the grammar themselves before a C parser sees the text. The variant
 * functions choose by metatype and hand strings to those readers. Input that cannot be read gives
 * no value, so callers choose their own fallback.
 */
#include "models/model_values.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/variant_numbers.h"

#include <QVariantList>
#include <QVariantMap>
#include <unicode/uchar.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace veldran::models {
namespace {

// The ASCII digit of a decimal digit of any script, or 0 when c is none.
char ascii_digit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<char>(c);
    // The remaining ASCII characters are no digits, so they skip the Unicode lookup.
    if (c < 0x80 || !unicode::is_decimal(c))
        return 0;
    // ICU gives a negative value for a character without a digit value. U+0663 gives 3 and so the
    // character '3'; a zero digit gives '0', which is not the 0 that means none.
    const int32_t value = u_charDigitValue(static_cast<UChar32>(c));
    return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : 0;
}

// The stripped text with digits of any script as ASCII and underscores between digits
// dropped, as int() and float() read it; no value when an underscore is misplaced or a
// character cannot take part in a number.
std::optional<std::string> numeric_ascii(const QString &text)
{
    // Only outer whitespace goes. Blank text gives an empty result, which both readers refuse.
    const std::u32string points = code_points_of(py::strip(text));
    std::string out;
    out.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == U'_') {
            // The position tests come first and keep the neighbours within the text. "1_000"
            // becomes "1000", while "_1", "1_" and "1__0" give no value.
            const bool between =
                i > 0 && i + 1 < points.size() && ascii_digit(points[i - 1]) != 0 && ascii_digit(points[i + 1]) != 0;
            if (!between)
                return std::nullopt;
            continue;
        }
        if (const char digit = ascii_digit(c)) {
            out.push_back(digit);
        } else if (c < 0x80) {
            // Signs, points, letters and inner spaces pass unchecked; whether they are in a legal
            // place is for the callers to decide.
            out.push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

bool py_truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (is_integer_metatype(type))
        return value.toLongLong() != 0;
    // NaN differs from zero and so counts as true, as in Python.
    if (is_real_metatype(type))
        return value.toDouble() != 0.0;
    // Only the length matters: the texts "0" and "False" are true.
    if (type == QMetaType::QString)
        return !value.toString().isEmpty();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return !value.toList().isEmpty();
    if (type == QMetaType::QVariantMap)
        return !value.toMap().isEmpty();
    if (type == QMetaType::QByteArray)
        return !value.toByteArray().isEmpty();
    // Any other valid type is true, like a Python object that defines no truth value of its own.
    return true;
}

std::optional<std::int64_t> py_int_of_text(const QString &text)
{
    const std::optional<std::string> ascii = numeric_ascii(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    size_t i = 0;
    if ((*ascii)[0] == '+' || (*ascii)[0] == '-')
        i = 1;
    // A sign alone is not a number.
    if (i == ascii->size())
        return std::nullopt;
    // Every character is checked first because strtoll stops quietly at the first one it cannot
    // use: "12 3" would be read as 12.
    for (size_t j = i; j < ascii->size(); ++j) {
        if ((*ascii)[j] < '0' || (*ascii)[j] > '9')
            return std::nullopt;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // taken for this call's. 9223372036854775808, one above the largest value, gives no value.
    errno = 0;
    char *end = nullptr;
    const long long parsed = std::strtoll(ascii->c_str(), &end, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return static_cast<std::int64_t>(parsed);
}

std::optional<double> py_float_of_text(const QString &text)
{
    const std::optional<std::string> ascii = numeric_ascii(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    std::string body = *ascii;
    // The sign is taken off so that the word tests and the grammar below see an unsigned text; a
    // second sign, as in "--1", then fails for want of digits.
    double sign = 1.0;
    if (body[0] == '+' || body[0] == '-') {
        sign = body[0] == '-' ? -1.0 : 1.0;
        body.erase(0, 1);
    }
    std::string lowered;
    for (char c : body)
        lowered.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (lowered == "nan")
        return sign * std::numeric_limits<double>::quiet_NaN();
    if (lowered == "inf" || lowered == "infinity")
        return sign * std::numeric_limits<double>::infinity();
    // Python's grammar: digits, an optional point with digits on at least one side, an
    // optional exponent. strtod would also take hexadecimal and "infinity" spellings.
    size_t i = 0;
    // Counts digits on both sides of the point together: "5." and ".5" pass, "." and "e5" do not.
    size_t digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        // An exponent needs a digit of its own, so "1e" and "1e+" are refused.
        const size_t exponent_start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i;
        if (i == exponent_start)
            return std::nullopt;
    }
    // Anything left over spoils the whole text: "0x10" stops at the x.
    if (i != body.size())
        return std::nullopt;
    // Multiplying by the sign keeps a negative zero: "-0" gives -0.0.
    return sign * veldran::py::strtod_c(body.c_str());
}

std::optional<std::int64_t> py_int(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Tested ahead of the general integer case, since an unsigned value above the signed maximum
    // would turn negative in toLongLong().
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        const qulonglong unsigned_value = value.toULongLong();
        if (unsigned_value > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (is_integer_metatype(type))
        return value.toLongLong();
    if (is_real_metatype(type)) {
        const double real = value.toDouble();
        // Casting a real that does not fit the integer type is undefined, so NaN, infinities and
        // magnitudes from 2 to the power 63 are turned away first. What remains is cut toward
        // zero: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(real) || std::fabs(real) >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(real));
    }
    if (type == QMetaType::QString)
        return py_int_of_text(value.toString());
    return std::nullopt;
}

std::optional<double> py_float(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const int type = value.userType();
    // Python counts True and False as 1 and 0, so a boolean is a number here too.
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (is_integer_metatype(type) || is_real_metatype(type))
        return value.toDouble();
    if (type == QMetaType::QString)
        return py_float_of_text(value.toString());
    return std::nullopt;
}

QString py_str(const QVariant &value)
{
    // A missing value becomes an empty text, not Python's "None", so it shows as an empty cell in
    // an export.
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (is_integer_metatype(type))
        return value.toString();
    // Qt's own conversion would write 1.0 as "1", so reals go through repr instead.
    if (is_real_metatype(type))
        return QString::fromStdString(py::repr(value.toDouble()));
    return value.toString();
}

QString casefolded(const QString &text) { return qstring_from_code_points(casefolded_code_points(text)); }

bool is_ascii_text(const QString &text)
{
    // Surrogates are above this limit too, so true also means one unit for each code point.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

std::u32string casefolded_code_points(const QString &text)
{
    // For ASCII, lowering A to Z is the whole of case folding, so the general conversion is
    // skipped. 'A' is 65 and becomes 97, which is 'a'.
    if (is_ascii_text(text)) {
        std::u32string out(static_cast<size_t>(text.size()), U'\0');
        for (int i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            out[static_cast<size_t>(i)] = (c >= u'A' && c <= u'Z') ? static_cast<char32_t>(c + 32) : c;
        }
        return out;
    }
    return unicode::casefold(code_points_of(text));
}

}  // namespace veldran::models
