#pragma once

// Python's number rules where they differ from C++: rounding half to even on the exact
// binary value, int() truncation, floor division and modulo with the divisor's sign,
// format() specifiers with "," grouping that ignores the locale, and float repr (the
// shortest text that reads back to the same double). Every number the program shows or
// writes goes through these, never printf or QString::number, whose output depends on
// the locale and on a different rounding.

#include "base/error.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace veldran::py {

// Division or modulo by zero. Other failures use the standard types that failure reports
// already name the Python way: std::invalid_argument (ValueError) and std::overflow_error
// (OverflowError).
VELDRAN_DECLARE_ERROR(ZeroDivisionError, ::veldran::Error);

// ---- rounding and truncation -------------------------------------------------------------

// The integral value nearest to x, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), as a double;
// the sign of zero is kept (-0.4 -> -0.0). NaN and infinities come back unchanged.
double round_half_even(double x);

// round(x): the same value as an integer. Throws std::invalid_argument for NaN and
// std::overflow_error for infinities and values beyond the 64-bit range.
std::int64_t round_to_int(double x);

// round(x, ndigits): rounds the exact decimal value of the double, so round(2.675, 2) is
// 2.67 and round(0.125, 2) is 0.12; negative ndigits round to tens, hundreds...
// (round(250.4, -2) is 300.0). A zero result keeps the sign of x. Throws std::overflow_error
// when the rounded value does not fit a double.
double round(double x, int ndigits);

// int(x): truncation toward zero. Throws like round_to_int.
std::int64_t to_int(double x);

// ---- floor division and modulo -------------------------------------------------------------

namespace detail {
template <class A, class B>
using integer_result_t = std::enable_if_t<std::is_integral_v<A> && std::is_integral_v<B> && !std::is_same_v<A, bool> &&
                                              !std::is_same_v<B, bool>,
                                          std::common_type_t<A, B>>;
[[noreturn]] void throw_zero_division(const char *what);
[[noreturn]] void throw_division_overflow();
}  // namespace detail

// a // b for integers: the quotient rounded toward minus infinity (-7 // 2 == -4).
template <class A, class B>
detail::integer_result_t<A, B> floordiv(A a, B b)
{
    using T = detail::integer_result_t<A, B>;
    const T x = static_cast<T>(a);
    const T y = static_cast<T>(b);
    if (y == 0) {
        detail::throw_zero_division("integer division or modulo by zero");
    }
    if constexpr (std::is_signed_v<T>) {
        if (y == T(-1)) {
            if (x == std::numeric_limits<T>::min()) {
                detail::throw_division_overflow();
            }
            return static_cast<T>(-x);
        }
        T q = static_cast<T>(x / y);
        if ((x % y != 0) && ((x < 0) != (y < 0))) {
            --q;
        }
        return q;
    } else {
        return static_cast<T>(x / y);
    }
}

// a % b for integers: the result takes the divisor's sign (-1 % 360 == 359, 7 % -3 == -2).
template <class A, class B>
detail::integer_result_t<A, B> mod(A a, B b)
{
    using T = detail::integer_result_t<A, B>;
    const T x = static_cast<T>(a);
    const T y = static_cast<T>(b);
    if (y == 0) {
        detail::throw_zero_division("integer division or modulo by zero");
    }
    if constexpr (std::is_signed_v<T>) {
        if (y == T(-1)) {
            return T(0);
        }
        T r = static_cast<T>(x % y);
        if (r != 0 && ((r < 0) != (y < 0))) {
            r = static_cast<T>(r + y);
        }
        return r;
    } else {
        return static_cast<T>(x % y);
    }
}

// a // b and a % b for floats, with Python's sign rules: the remainder takes the divisor's
// sign (-1.0 % 360.0 == 359.0), a zero remainder carries the divisor's sign, and the
// quotient is corrected so that a == b * (a // b) + a % b as closely as doubles allow.
double floordiv(double a, double b);
double mod(double a, double b);

// ---- text ----------------------------------------------------------------------------------

// repr(x) and str(x) for a float: the shortest text that reads back to x, with Python's
// layout: "2.0", "0.1", "1e-05", "1e+16", "123456789012345.0", "nan", "inf", "-0.0".
std::string repr(double x);

// format(x, format_spec) with the parts of Python's format mini-language the program uses:
// [[fill]align][sign][0][width][,|_][.precision][type], type one of f F % e E or none.
// Without a type and without a precision the text is repr(x) (with grouping if asked).
// Throws std::invalid_argument for a format outside that subset.
std::string format(double x, std::string_view format_spec);

// format(n, format_spec) for integers: [[fill]align][sign][0][width][,|_][d].
std::string format_integer(long long n, std::string_view format_spec);
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string format(T n, std::string_view format_spec)
{
    return format_integer(static_cast<long long>(n), format_spec);
}

// format(x, ".Nf") and format(x, "+.Nf"), the common cases, without parsing a format_spec.
std::string format_fixed(double x, int precision, bool plus_sign = false);

// "{:,}".format(n): digits in groups of three separated by ",", whatever the locale.
std::string group_thousands(long long n);

// strtod read with "." as the decimal point whatever the locale, as Python reads numbers:
// the program runs under the user's locale, where strtod may want a comma.
double strtod_c(const char *text, char **end = nullptr);

}  // namespace veldran::py
