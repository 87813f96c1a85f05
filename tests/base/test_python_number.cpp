// Python's number rules, pinned with the texts Python itself prints. Results are compared
// through repr so that the sign of zero and the last digit both count.

#include "base/python_number.h"

#include <QtTest>

#include <clocale>
#include <limits>

using namespace veldran;

namespace {
QString r(double x) { return QString::fromStdString(py::repr(x)); }
// A quiet NaN compares unequal even to itself, so the tests look at its repr or at the exception
// it causes. Rows that need a NaN with the other sign bit write -nan_value.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();
}  // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once per row, with QFETCH reading the columns by the names given to addColumn. A
// column renamed in one place only ends the test at run time, not at compile time.
class PythonNumberTest : public QObject {
    Q_OBJECT
private slots:
    // Ties go to the even neighbour: 0.5 and -0.5 to zero, 1.5 and 2.5 both to 2. The two expected
    // columns part at -0.5, where the integer is a plain 0 while the float keeps its sign as -0.0.
    void round_half_even_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("as_int");
        QTest::addColumn<QString>("as_float");
        QTest::newRow("0.5") << 0.5 << qint64(0) << "0.0";
        QTest::newRow("1.5") << 1.5 << qint64(2) << "2.0";
        QTest::newRow("2.5") << 2.5 << qint64(2) << "2.0";
        QTest::newRow("-0.5") << -0.5 << qint64(0) << "-0.0";
        QTest::newRow("-1.5") << -1.5 << qint64(-2) << "-2.0";
        QTest::newRow("-2.5") << -2.5 << qint64(-2) << "-2.0";
        // This is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in double
        // arithmetic, so an implementation that took floor(x + 0.5) would return 1 here instead of
        // 0.
        QTest::newRow("just below half") << 0.49999999999999994 << qint64(0) << "0.0";
        QTest::newRow("3.7") << 3.7 << qint64(4) << "4.0";
        QTest::newRow("-3.7") << -3.7 << qint64(-4) << "-4.0";
        // From 2^52 on doubles are whole numbers, and x + 0.5 cannot be stored: for this odd value
        // it would round to the even 4503599627370498. The value has to come back untouched.
        QTest::newRow("odd above 2^52") << 4503599627370497.0 << qint64(4503599627370497LL) << "4503599627370497.0";
        // Above 2^53 neighbouring doubles are 2 apart, so this value is already whole. Its text
        // changes to exponent form because repr leaves fixed notation at 1e16.
        QTest::newRow("above 2^53") << 10000000000000002.0 << qint64(10000000000000002LL) << "1.0000000000000002e+16";
    }
    // Three entry points have to agree on each row: the integer result, the float result, and
    // round with zero digits. The qint64 cast gives QCOMPARE operands of one type, since qint64 is
    // long long and std::int64_t is long on some platforms.
    void round_half_even()
    {
        QFETCH(double, x);
        QFETCH(qint64, as_int);
        QFETCH(QString, as_float);
        QCOMPARE(qint64(py::round_to_int(x)), as_int);
        QCOMPARE(r(py::round_half_even(x)), as_float);
        QCOMPARE(r(py::round(x, 0)), as_float);
    }

    // A half is judged on the exact binary value, not on the decimal text in the source. Positive
    // ndigits count places after the point; negative ones count places before it, so -2 rounds to
    // hundreds.
    void round_digits_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("ndigits");
        QTest::addColumn<QString>("expected");
        // The double nearest to 2.675 is about 2.67499999999999982, below the half, so it goes
        // down to 2.67. Multiplying by 100 first could round the product onto the tie and lose
        // that difference. 0.125 in the next row is stored exactly and is a true tie.
        QTest::newRow("2.675 is below the half") << 2.675 << 2 << "2.67";
        QTest::newRow("0.125 tie to even") << 0.125 << 2 << "0.12";
        QTest::newRow("0.375 tie to even") << 0.375 << 2 << "0.38";
        QTest::newRow("1.005 is below the half") << 1.005 << 2 << "1.0";
        QTest::newRow("negative to zero keeps sign") << -0.001 << 2 << "-0.0";
        QTest::newRow("-0.4") << -0.4 << 0 << "-0.0";
        QTest::newRow("three digits") << 1234.5678 << 3 << "1234.568";
        QTest::newRow("more digits than stored") << 0.1 << 17 << "0.1";
        // 10^400 does not fit in a double, so scaling by a power of ten would give infinity here.
        // With more places than the value has digits, the result is the value itself.
        QTest::newRow("subnormal, huge ndigits") << 5e-324 << 400 << "5e-324";
        // Rounding in two steps would fail here: 250.4 cut to 250 first becomes a tie and goes to
        // 200. Taken in one step it is above the half and goes to 300.
        QTest::newRow("hundreds, fraction above tie") << 250.4 << -2 << "300.0";
        QTest::newRow("hundreds, tie to even down") << 250.0 << -2 << "200.0";
        QTest::newRow("hundreds, tie to even up") << 350.0 << -2 << "400.0";
        QTest::newRow("tens negative to zero") << -4.0 << -1 << "-0.0";
        // The tie lies between 0 and 10, that is 0 and 1 tens, and 0 is the even one. For 15.0 the
        // choice is between 1 and 2 tens, so it goes up to 20.
        QTest::newRow("tens tie to zero") << 5.0 << -1 << "0.0";
        QTest::newRow("tens tie up") << 15.0 << -1 << "20.0";
        QTest::newRow("below the unit") << 0.5 << -1 << "0.0";
        QTest::newRow("far below the unit") << 123.456 << -5 << "0.0";
        // 99.5 is 0.995 hundreds and rounds to 1 hundred, although the number has no digit in the
        // hundreds place. The result must not be cut to 0 just because the unit is larger than the
        // value.
        QTest::newRow("carry adds a digit") << 99.5 << -2 << "100.0";
        // -95 lies halfway between -90 and -100. Nine tens is odd and ten is even, so the carry
        // runs into a new digit.
        QTest::newRow("negative carry") << -95.0 << -1 << "-100.0";
        QTest::newRow("carry at the top place") << 9999.5 << -4 << "10000.0";
        // In units of 1e300 the largest double is 179769313.486..., which rounds down to 179769313
        // and stays in range. At -308 digits the same value leaves it, as rounding_errors checks.
        QTest::newRow("huge") << 1.7976931348623157e308 << -300 << "1.79769313e+308";
        QTest::newRow("huge tie-free") << 1.5e300 << -300 << "2e+300";
        // The unit would be 1e400, beyond the double range, so it cannot be computed as a double.
        // Any finite value is far below half of it and becomes zero.
        QTest::newRow("ndigits below range") << 3.0 << -400 << "0.0";
        // With digits asked for, NaN and infinity pass through unchanged, whereas round_to_int
        // throws for them because no integer can stand for either.
        QTest::newRow("nan") << nan_value << 2 << "nan";
        QTest::newRow("inf") << -inf_value << 2 << "-inf";
    }
    void round_digits()
    {
        QFETCH(double, x);
        QFETCH(int, ndigits);
        QFETCH(QString, expected);
        QCOMPARE(r(py::round(x, ndigits)), expected);
    }

    // NaN and infinity raise different exception types, as ValueError and OverflowError do in
    // Python. A finite value outside 64 bits, such as 1e19 against a maximum of about 9.22e18,
    // counts as overflow too.
    void rounding_errors()
    {
        QVERIFY_EXCEPTION_THROWN(py::round_to_int(nan_value), std::invalid_argument);
        QVERIFY_EXCEPTION_THROWN(py::round_to_int(inf_value), std::overflow_error);
        QVERIFY_EXCEPTION_THROWN(py::to_int(-inf_value), std::overflow_error);
        QVERIFY_EXCEPTION_THROWN(py::to_int(1e19), std::overflow_error);
        // Rounding the largest double up to the next power of ten leaves the double range.
        QVERIFY_EXCEPTION_THROWN(py::round(1.7976931348623157e308, -308), std::overflow_error);
        // -2^63 is exact as a double and is a valid 64-bit integer, so the lower bound is
        // inclusive. The upper one is not: 2^63 is also exact as a double but one more than the
        // largest integer.
        QCOMPARE(py::to_int(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    }

    void truncation_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("positive") << 3.99 << qint64(3);
        QTest::newRow("negative toward zero") << -3.99 << qint64(-3);
        QTest::newRow("negative small") << -0.5 << qint64(0);
        // Near 1e15 doubles are 0.125 apart, so the added 0.5 is really stored and there is a
        // fraction to cut off.
        QTest::newRow("large") << 1e15 + 0.5 << qint64(1000000000000000LL);
    }
    void truncation()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        QCOMPARE(qint64(py::to_int(x)), expected);
    }

    // The quotient is floored, so the remainder takes the divisor's sign and a == b * quotient +
    // remainder holds. For -1 and 360 that is 360 * -1 + 359, where the C++ operators give 0 and
    // -1.
    void integer_division_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("quotient");
        QTest::addColumn<qint64>("remainder");
        QTest::newRow("-1 % 360") << qint64(-1) << qint64(360) << qint64(-1) << qint64(359);
        QTest::newRow("-7 // 2") << qint64(-7) << qint64(2) << qint64(-4) << qint64(1);
        QTest::newRow("7 % -3") << qint64(7) << qint64(-3) << qint64(-3) << qint64(-2);
        QTest::newRow("-7 // -2") << qint64(-7) << qint64(-2) << qint64(3) << qint64(-1);
        // A zero remainder needs no correction. Lowering the quotient whenever the signs differ
        // would turn -2 into -3 here.
        QTest::newRow("exact negative") << qint64(-6) << qint64(3) << qint64(-2) << qint64(0);
        QTest::newRow("720 % 360") << qint64(720) << qint64(360) << qint64(2) << qint64(0);
        // The C++ % operator is undefined for this pair, since the matching quotient 2^63 does not
        // fit, yet the remainder is plainly 0. The quotient column holds a filler that
        // integer_division does not compare.
        QTest::newRow("smallest % -1") << std::numeric_limits<qint64>::min() << qint64(-1) << qint64(0) << qint64(0);
    }
    void integer_division()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, quotient);
        QFETCH(qint64, remainder);
        QCOMPARE(qint64(py::mod(a, b)), remainder);
        // Leaves out the row whose quotient overflows. That call throws, which
        // integer_division_mixed_types checks.
        if (a != std::numeric_limits<qint64>::min()) {
            QCOMPARE(qint64(py::floordiv(a, b)), quotient);
        }
    }

    void integer_division_mixed_types()
    {
        // Plain int literals pick the integer rules, never the float ones.
        QCOMPARE(py::mod(-1, 360), 359);
        QCOMPARE(py::floordiv(-7, 2), -4);
        // The operands have different widths, short and long long, and the result is compared as
        // long long. -30 is one turn below 330, since -30 = 360 * -1 + 330.
        const short hue = -30;
        QCOMPARE(py::mod(hue, 360LL), 330LL);
        QVERIFY_EXCEPTION_THROWN(py::mod(5, 0), py::ZeroDivisionError);
        // The same pair gives two outcomes: mod returns 0 for it, while floordiv has no 64-bit
        // result to return and throws.
        QVERIFY_EXCEPTION_THROWN(py::floordiv(std::numeric_limits<qint64>::min(), qint64(-1)), std::overflow_error);
    }

    void float_division_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("quotient");
        QTest::addColumn<QString>("remainder");
        QTest::newRow("7.5, 2") << 7.5 << 2.0 << "3.0"
                                << "1.5";
        QTest::newRow("-7.5, 2") << -7.5 << 2.0 << "-4.0"
                                 << "0.5";
        QTest::newRow("7.5, -2") << 7.5 << -2.0 << "-4.0"
                                 << "-0.5";
        QTest::newRow("-1, 360") << -1.0 << 360.0 << "-1.0"
                                 << "359.0";
        // A zero remainder carries the divisor's sign, so 0.0 with -5.0 leaves -0.0, and -0.0 with
        // 5.0 in the next row leaves 0.0.
        QTest::newRow("zero remainder takes divisor sign") << 0.0 << -5.0 << "-0.0"
                                                           << "-0.0";
        QTest::newRow("negative zero dividend") << -0.0 << 5.0 << "-0.0"
                                                << "0.0";
        // The exact remainder is 1 - 1e-300, which rounds to 1.0 as a double. So the remainder can
        // equal the divisor, and callers cannot count on it being strictly smaller.
        QTest::newRow("tiny negative wraps to divisor") << -1e-300 << 1.0 << "-1.0"
                                                        << "1.0";
        // The stored 0.1 is slightly more than a tenth, so it fits into 6.0 only 59 whole times
        // and nearly a full 0.1 remains. The plain division 6.0 / 0.1 rounds to 60.0, so the
        // quotient cannot come from flooring that.
        QTest::newRow("inexact divisor") << 6.0 << 0.1 << "59.0"
                                         << "0.09999999999999967";
    }
    void float_division()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, quotient);
        QFETCH(QString, remainder);
        QCOMPARE(r(py::floordiv(a, b)), quotient);
        QCOMPARE(r(py::mod(a, b)), remainder);
        // Floating-point division by zero throws as well, instead of giving the NaN that fmod
        // returns. The check runs for each dividend in the table, both zeros included.
        QVERIFY_EXCEPTION_THROWN(py::mod(a, 0.0), py::ZeroDivisionError);
    }

    // repr gives the shortest digits that read back as the same double. Fixed notation runs from
    // 0.0001 up to, but not including, 1e16; the pairs of rows around both limits hold the switch
    // in place.
    void repr_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.0") << 2.0 << "2.0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("1e-05") << 1e-05 << "1e-05";
        QTest::newRow("0.0001 stays fixed") << 0.0001 << "0.0001";
        QTest::newRow("1e+16") << 1e16 << "1e+16";
        QTest::newRow("16 digits stay fixed") << 1234567890123456.0 << "1234567890123456.0";
        QTest::newRow("123456789012345.0") << 123456789012345.0 << "123456789012345.0";
        QTest::newRow("1.2345678901234568e+16") << 12345678901234568.0 << "1.2345678901234568e+16";
        QTest::newRow("1.5e+300") << 1.5e300 << "1.5e+300";
        QTest::newRow("negative exponent with digits") << -1.25e-10 << "-1.25e-10";
        QTest::newRow("smallest subnormal") << 5e-324 << "5e-324";
        QTest::newRow("largest") << 1.7976931348623157e308 << "1.7976931348623157e+308";
        QTest::newRow("nan") << nan_value << "nan";
        // The sign bit of a NaN never shows in the text, while that of zero and of infinity does.
        QTest::newRow("negative nan") << -nan_value << "nan";
        QTest::newRow("inf") << inf_value << "inf";
        QTest::newRow("-inf") << -inf_value << "-inf";
        QTest::newRow("-0.0") << -0.0 << "-0.0";
        QTest::newRow("0.0") << 0.0 << "0.0";
    }
    void repr()
    {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(r(x), expected);
        // An empty format spec has to give the same text as repr, so each row serves for both.
        QCOMPARE(QString::fromStdString(py::format(x, "")), expected);
    }

    // The specs follow Python's order: fill and alignment, sign, zero, width, grouping, precision,
    // type. The rows mostly combine parts whose effects meet, such as padding with a sign or
    // grouping with rounding.
    void format_float_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("format_spec");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.125 .2f") << 0.125 << ".2f"
                                   << "0.12";
        QTest::newRow("0.375 .2f") << 0.375 << ".2f"
                                   << "0.38";
        QTest::newRow("-0.001 .2f") << -0.001 << ".2f"
                                    << "-0.00";
        QTest::newRow("0 +.2f") << 0.0 << "+.2f"
                                << "+0.00";
        QTest::newRow("-0.0 .2f") << -0.0 << ".2f"
                                  << "-0.00";
        QTest::newRow("2.5 .0f") << 2.5 << ".0f"
                                 << "2";
        QTest::newRow("1.5 .0f") << 1.5 << ".0f"
                                 << "2";
        QTest::newRow("0.5 .0f") << 0.5 << ".0f"
                                 << "0";
        QTest::newRow("grouped") << 1234567.891 << ",.2f"
                                 << "1,234,567.89";
        QTest::newRow("grouped negative") << -1234567.891 << ",.2f"
                                          << "-1,234,567.89";
        // Separators go in after rounding: 999.995 first becomes 1000.00 and only then has a
        // fourth digit that calls for a comma. Grouping the unrounded digits would leave it out.
        QTest::newRow("rounding adds a group") << 999.995 << ",.2f"
                                               << "1,000.00";
        // Twenty places show the stored value itself, past the 17 significant digits that are
        // enough to identify a double.
        QTest::newRow("exact digits") << 0.1 << ".20f"
                                      << "0.10000000000000000555";
        QTest::newRow("plus positive") << 12.5 << "+.1f"
                                       << "+12.5";
        QTest::newRow("plus negative") << -12.5 << "+.1f"
                                       << "-12.5";
        QTest::newRow("space sign") << 5.5 << " .1f"
                                    << " 5.5";
        QTest::newRow("percent") << 0.0012 << ".1%"
                                 << "0.1%";
        // Separators count towards the width: "1,234.57" takes 8 of the 12 columns and leaves 4
        // spaces.
        QTest::newRow("width and grouping") << 1234.5678 << ">12,.2f"
                                            << "    1,234.57";
        // The "=" alignment puts the padding between sign and digits: one sign, six spaces and
        // "3.5" make 10. A zero before the width, as in the next row, does the same with zeros.
        QTest::newRow("pad after sign") << -3.5 << "=+10.1f"
                                        << "-      3.5";
        QTest::newRow("zero padding") << -3.5 << "010.1f"
                                      << "-0000003.5";
        QTest::newRow("left") << 3.14159 << "<8.2f"
                              << "3.14    ";
        QTest::newRow("centre") << 3.14159 << "^9.1f"
                                << "   3.1   ";
        QTest::newRow("fill") << 3.14159 << "*>8.2f"
                              << "****3.14";
        // With an alignment but no fill character, the zero becomes the fill and the alignment
        // stays, so zeros land on the right. In the next row they even stand before the minus
        // sign.
        QTest::newRow("zeros fill a left alignment") << 2.5 << "<06.1f"
                                                     << "2.5000";
        QTest::newRow("zeros fill a centre alignment") << -2.5 << "^08.1f"
                                                       << "00-2.500";
        // Here a fill is already named, so the zero is just the first digit of the width 10. That
        // is also why grouping is accepted with it, while "010,.1f" is refused in
        // unsupported_specs.
        QTest::newRow("after a fill a zero starts the width") << 1234.5 << "*<010,.1f"
                                                              << "1,234.5***";
        QTest::newRow("exponent") << 1e-7 << ".3e"
                                  << "1.000e-07";
        QTest::newRow("exponent grouped") << 12345.678 << ",e"
                                          << "1.234568e+04";
        QTest::newRow("upper exponent") << 12.3456 << "E"
                                        << "1.234560E+01";
        QTest::newRow("default precision") << 3.0 << "F"
                                           << "3.000000";
        QTest::newRow("repr grouped") << 1234567.0 << ","
                                      << "1,234,567.0";
        // Without a type the digits come from repr, which writes 1e16 with an exponent. One digit
        // stands before it, so there is nothing to group.
        QTest::newRow("repr grouped exponent") << 1e16 << ","
                                               << "1e+16";
        QTest::newRow("underscore grouping") << 1234.5 << "_.1f"
                                             << "1_234.5";
        QTest::newRow("large fixed") << 1e22 << ".1f"
                                     << "10000000000000000000000.0";
        QTest::newRow("inf plus") << inf_value << "+.2f"
                                  << "+inf";
        QTest::newRow("-inf grouped") << -inf_value << ",.2f"
                                      << "-inf";
        // A NaN's sign bit is dropped before the sign option is applied: no minus appears here,
        // yet "+" in the next row still puts a plus in front.
        QTest::newRow("nan hides sign") << -nan_value << ".2f"
                                        << "nan";
        QTest::newRow("nan percent") << nan_value << "+.1%"
                                     << "+nan%";
    }
    void format_float()
    {
        QFETCH(double, x);
        QFETCH(QString, format_spec);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(py::format(x, format_spec.toStdString())), expected);
    }

    // The third argument asks for a plus sign on values that are not negative. -0.001 rounds to
    // zero digits but keeps its minus, so no plus replaces it.
    void format_fixed_shortcut()
    {
        QCOMPARE(QString::fromStdString(py::format_fixed(0.125, 2)), QStringLiteral("0.12"));
        QCOMPARE(QString::fromStdString(py::format_fixed(0.0, 2, true)), QStringLiteral("+0.00"));
        QCOMPARE(QString::fromStdString(py::format_fixed(-0.001, 2, true)), QStringLiteral("-0.00"));
        QCOMPARE(QString::fromStdString(py::format_fixed(-inf_value, 2, true)), QStringLiteral("-inf"));
    }

    void format_integer_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("format_spec");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << qint64(1234567) << ","
                                 << "1,234,567";
        QTest::newRow("grouped negative") << qint64(-1234567) << ","
                                          << "-1,234,567";
        QTest::newRow("three digits") << qint64(999) << ","
                                      << "999";
        QTest::newRow("four digits") << qint64(1000) << ",d"
                                     << "1,000";
        QTest::newRow("zero") << qint64(0) << ","
                              << "0";
        QTest::newRow("underscore") << qint64(1234) << "_"
                                    << "1_234";
        // The magnitude 2^63 is one more than the largest qint64, so negating the number before
        // splitting it into groups would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << ","
                                  << "-9,223,372,036,854,775,808";
        QTest::newRow("plus") << qint64(5) << "+"
                              << "+5";
        QTest::newRow("centre fill") << qint64(5) << "*^9"
                                     << "****5****";
        QTest::newRow("width") << qint64(-42) << "6"
                               << "   -42";
        // As with floats, the zeros follow the alignment and land behind the number, so 5 reads as
        // 50000.
        QTest::newRow("zeros fill a left alignment") << qint64(5) << "<05"
                                                     << "50000";
        QTest::newRow("after a fill a zero starts the width") << qint64(-3) << "x>05"
                                                              << "xxx-3";
        QTest::newRow("as float") << qint64(3) << ".2f"
                                  << "3.00";
    }
    void format_integer()
    {
        QFETCH(qint64, n);
        QFETCH(QString, format_spec);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(py::format(n, format_spec.toStdString())), expected);
    }

    void grouping_ignores_the_locale()
    {
        // A locale with "." as thousands separator and "," as decimal point must not leak in.
        const char *previous = std::setlocale(LC_ALL, nullptr);
        // setlocale returns a pointer into storage that a later call may overwrite, so the name is
        // copied before the locale changes.
        const std::string saved = previous ? previous : "C";
        const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German));
        // The results are gathered first and compared after the locale is restored. A failing
        // QCOMPARE returns from the slot at once and would otherwise leave the German locale on
        // for the slots that follow.
        const std::string grouped = py::group_thousands(1234567);
        const std::string fixed = py::format(1234.5, ",.2f");
        const std::string shortest = py::repr(0.5);
        char *end = nullptr;
        const char *written = "1234.5e1";
        const double read = py::strtod_c(written, &end);
        std::setlocale(LC_ALL, saved.c_str());
        QLocale::setDefault(QLocale::c());
        QCOMPARE(QString::fromStdString(grouped), QStringLiteral("1,234,567"));
        QCOMPARE(QString::fromStdString(fixed), QStringLiteral("1,234.50"));
        QCOMPARE(QString::fromStdString(shortest), QStringLiteral("0.5"));
        QCOMPARE(read, 12345.0);
        // The end pointer shows that all eight characters were read. A parser following the German
        // locale would stop at the point, after four.
        QCOMPARE(end, written + 8);
        if (!switched) {
            qInfo("de_DE.UTF-8 is not installed; only the Qt default locale was switched");
        }
    }

    // These specs must throw rather than be formatted approximately. Python itself accepts ".3"
    // and "010,.1f", so this is the edge of what py::format supports and not of what the notation
    // allows.
    void unsupported_specs_data()
    {
        QTest::addColumn<QString>("format_spec");
        QTest::newRow("general with precision") << ".3";
        QTest::newRow("unknown type") << "q";
        QTest::newRow("trailing text") << ".2fx";
        QTest::newRow("missing precision") << ".f";
        QTest::newRow("zero padding with grouping") << "010,.1f";
    }
    void unsupported_specs()
    {
        QFETCH(QString, format_spec);
        QVERIFY_EXCEPTION_THROWN(py::format(1.5, format_spec.toStdString()), std::invalid_argument);
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(PythonNumberTest)
#include "test_python_number.moc"
