/*
 * Sorts a result value into a kind and lets both the hash and the equality branch on it. Numbers
 * of any type are first reduced to an exact integer where possible and compared as doubles
 * otherwise. The two functors must follow the same steps, since a hashed lookup finds a key only
 * if equal values hash alike.
 */
#include "widgets/decision_result.h"

#include "base/variant_numbers.h"

#include <QMetaType>

#include <cmath>
#include <functional>
#include <limits>

namespace veldran::widgets {

namespace {

enum class KeyKind { none, number, text, other };

KeyKind kind_of(const QVariant &value)
{
    // A null QString is still a valid variant, so it counts as text and not as none.
    if (!value.isValid()) {
        return KeyKind::none;
    }
    const int type = value.userType();
    if (type == QMetaType::Bool || is_integer_metatype(type) || is_real_metatype(type)) {
        return KeyKind::number;
    }
    if (type == QMetaType::QString) {
        return KeyKind::text;
    }
    // Enumerations (such as QMessageBox's buttons) are the integers they stand for.
    return (QMetaType::typeFlags(type) & QMetaType::IsEnumeration) ? KeyKind::number : KeyKind::other;
}

bool is_floating(const QVariant &value) { return is_real_metatype(value.userType()); }

// An integral value exactly, or none for a floating value with a fraction or out of range.
bool exact_integer(const QVariant &value, long long &out)
{
    if (!is_floating(value)) {
        if (value.userType() == QMetaType::ULongLong || value.userType() == QMetaType::ULong) {
            const qulonglong unsigned_value = value.toULongLong();
            // Past the signed range the caller falls back to the value as a double.
            if (unsigned_value > static_cast<qulonglong>(std::numeric_limits<long long>::max())) {
                return false;
            }
            out = static_cast<long long>(unsigned_value);
            return true;
        }
        out = value.toLongLong();
        return true;
    }
    const double number = value.toDouble();
    // The bound lies just below 2^63, about 9.223e18, so the cast below cannot overflow; 3.0 gives
    // 3, while 2.5, infinities and NaN are refused.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18) {
        return false;
    }
    out = static_cast<long long>(number);
    return true;
}

}  // namespace

std::size_t ResultKeyHash::operator()(const QVariant &value) const
{
    switch (kind_of(value)) {
    case KeyKind::none:
        return 0x9e3779b9u;
    case KeyKind::number: {
        long long integer = 0;
        if (exact_integer(value, integer)) {
            return std::hash<long long>()(integer);
        }
        return std::hash<double>()(value.toDouble());
    }
    case KeyKind::text:
        return qHash(value.toString());
    case KeyKind::other:
        break;
    }
    // Values of one type share a bucket here and equality tells them apart; equal ones have the
    // same type, so their hashes agree.
    return std::hash<int>()(value.userType());
}

bool ResultKeyEqual::operator()(const QVariant &a, const QVariant &b) const
{
    const KeyKind kind = kind_of(a);
    if (kind != kind_of(b)) {
        return false;
    }
    switch (kind) {
    case KeyKind::none:
        return true;
    case KeyKind::number: {
        long long first = 0;
        long long second = 0;
        const bool first_integral = exact_integer(a, first);
        const bool second_integral = exact_integer(b, second);
        if (first_integral && second_integral) {
            return first == second;
        }
        // An integral and a non-integral number never match, as with 2 and 2.5; a float 2.5 and a
        // double 2.5 do.
        return !first_integral && !second_integral && a.toDouble() == b.toDouble();
    }
    case KeyKind::text:
        return a.toString() == b.toString();
    case KeyKind::other:
        break;
    }
    return a.userType() == b.userType() && a == b;
}

}  // namespace veldran::widgets
