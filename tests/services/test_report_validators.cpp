// The field checks of outbound reports: each row gives a value as JSON text and either the
// value that goes on the wire or the exact message the user would read.

#include "services/report_validators.h"

#include <QtTest>

#include <functional>

using namespace veldran;
using namespace veldran::services;

namespace {

using Check = std::function<Json(const Json &)>;

// What a check returns, or its message prefixed with "!".
QString outcome(const Check &check, const Json &value)
{
    // Results are compared as JSON text, so 3 and 3.0, or null and "", stay distinct. Only
    // InvalidValueError becomes an expected message; any other exception escapes and fails the
    // test.
    try {
        return QString::fromStdString(py::dumps(check(value)));
    } catch (const InvalidValueError &error) {
        return QStringLiteral("!") + QString::fromUtf8(error.what());
    }
}

// The two text checks word their refusals differently: rows for plain_text expect this one, rows
// for multiline_text the next. The remaining checks name the field they were given, which is
// "thing" throughout.
const QString DIAGNOSTIC = QStringLiteral("!The diagnostic report contains an invalid value.");
const QString PROBLEM = QStringLiteral("!The problem report contains an invalid value.");

// Goes through py::loads because the rows include NaN and Infinity, which standard JSON does not
// have.
Json json(const QString &text) { return py::loads(text.toStdString()); }

}  // namespace

class ReportValidatorsTest : public QObject {
    Q_OBJECT
private slots:
    void checks_data()
    {
        // Has to match a key of the map in checks(), which turns the name into a call with fixed
        // limits.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // plain text, maximum 3
        QTest::newRow("plain: stripped before the length test") << "plain3"
                                                                << R"("  abc  ")"
                                                                << R"("abc")";
        // Together with the row above this fixes the order of the steps: seven characters with
        // their blanks pass because three remain, while four real ones do not.
        QTest::newRow("plain: one over the maximum") << "plain3"
                                                     << R"("abcd")" << DIAGNOSTIC;
        // In a raw string the backslash reaches the JSON parser, so the value holds a real tab.
        // Two letters and a tab fit the maximum of 3, which leaves the control character as the
        // reason for the refusal.
        QTest::newRow("plain: tab inside") << "plain3"
                                           << R"("a\tb")" << DIAGNOSTIC;
        // The control test does not extend to U+007F and the range after it. The output shows them
        // as escapes because the encoder writes them that way.
        QTest::newRow("plain: DEL and C1 pass") << "plain3"
                                                << R"("\u007f\u0080\u009f")"
                                                << "\"\\u007f\\u0080\\u009f\"";
        // Zero and false are treated as no value and end up as empty text, which is refused. Any
        // other integer is printed, as the 5 below shows.
        QTest::newRow("plain: zero reduces to empty") << "plain3"
                                                      << "0" << DIAGNOSTIC;
        QTest::newRow("plain: false reduces to empty") << "plain3"
                                                       << "false" << DIAGNOSTIC;
        QTest::newRow("plain: integer printed") << "plain3"
                                                << "5"
                                                << R"("5")";
        QTest::newRow("plain: NBSP and ideographic space stripped") << "plain3"
                                                                    << R"("\u00a0ab\u3000")"
                                                                    << R"("ab")";
        // U+200B is not white space, so it is neither stripped nor ignored: with the two letters
        // it makes exactly 3 characters.
        QTest::newRow("plain: zero-width space kept") << "plain3"
                                                      << R"("\u200bab")"
                                                      << R"("\u200bab")";
        // U+001C to U+001F count as white space here, as they do for Python's strip. They vanish
        // at the ends before the control test could refuse them.
        QTest::newRow("plain: separator controls stripped") << "plain3"
                                                            << R"("\u001cab\u001f")"
                                                            << R"("ab")";
        // The emoji is one code point written as a surrogate pair. The text has 3 code points but
        // 4 UTF-16 units and 8 UTF-8 bytes, so counting either of those would refuse it.
        QTest::newRow("plain: length counts code points") << "plain3"
                                                          << R"("\ud83d\ude00\u00e9\u00e9")"
                                                          << R"("\ud83d\ude00\u00e9\u00e9")";

        // multiline text, maximum 5
        QTest::newRow("multi: null") << "multi5"
                                     << "null" << PROBLEM;
        // Stripping removes the line feeds as well, so nothing is left and a required text fails.
        QTest::newRow("multi: blank lines only") << "multi5"
                                                 << R"(" \n \n ")" << PROBLEM;
        // The line feed and the tab are allowed and both count towards the length: a, line feed,
        // b, tab and c make exactly 5.
        QTest::newRow("multi: line feed and tab") << "multi5"
                                                  << R"("a\nb\tc")"
                                                  << R"("a\nb\tc")";
        // Only four characters long, so it is the carriage return that is refused; it is not
        // converted to a plain line feed.
        QTest::newRow("multi: carriage return") << "multi5"
                                                << R"("a\r\nb")" << PROBLEM;
        QTest::newRow("multi: exactly the maximum") << "multi5"
                                                    << R"("abcde")"
                                                    << R"("abcde")";
        QTest::newRow("multi: one over") << "multi5"
                                         << R"("abcdef")" << PROBLEM;
        // The optional form turns null into empty text instead of passing null on, unlike the
        // optional integer and number below.
        QTest::newRow("multi optional: null") << "multi5opt"
                                              << "null"
                                              << R"("")";
        QTest::newRow("multi optional: empty") << "multi5opt"
                                               << R"("")"
                                               << R"("")";
        QTest::newRow("multi optional: blank lines") << "multi5opt"
                                                     << R"(" \n\n ")"
                                                     << R"("")";
        // Being optional lifts only the rule against empty text; the maximum still applies.
        QTest::newRow("multi optional: still bounded") << "multi5opt"
                                                       << R"("abcdef")" << PROBLEM;

        // exact mapping of {a, b}
        QTest::newRow("mapping: exact") << "mapping"
                                        << R"({"b": 1, "a": [2]})"
                                        << R"({"b": 1, "a": [2]})";
        // The key set has to match in both directions: an extra key is refused just like a missing
        // one, and neither is dropped or filled in.
        QTest::newRow("mapping: one more") << "mapping"
                                           << R"({"a": 1, "b": 2, "c": 3})"
                                           << "!The diagnostic thing is not valid.";
        QTest::newRow("mapping: one fewer") << "mapping"
                                            << R"({"a": 1})"
                                            << "!The diagnostic thing is not valid.";
        // The list holds the right names but is not an object, so the type has to be tested before
        // the keys.
        QTest::newRow("mapping: a list") << "mapping"
                                         << R"(["a", "b"])"
                                         << "!The diagnostic thing is not valid.";

        // False is a proper value here, not a missing one, in contrast to the plain text check
        // above.
        QTest::newRow("boolean: false") << "boolean"
                                        << "false"
                                        << "false";
        // No conversion takes place: neither 1 nor the text "true" stands in for a boolean.
        QTest::newRow("boolean: 1") << "boolean"
                                    << "1"
                                    << "!The diagnostic thing is not valid.";
        QTest::newRow("boolean: text true") << "boolean"
                                            << R"("true")"
                                            << "!The diagnostic thing is not valid.";
        QTest::newRow("boolean: null") << "boolean"
                                       << "null"
                                       << "!The diagnostic thing is not valid.";

        // choice among light, dark
        QTest::newRow("choice: member") << "choice"
                                        << R"("light")"
                                        << R"("light")";
        // Unlike the text checks, a choice is compared as it is, without stripping or folding of
        // case.
        QTest::newRow("choice: leading space") << "choice"
                                               << R"(" light")"
                                               << "!The diagnostic thing is not valid.";
        QTest::newRow("choice: capital") << "choice"
                                         << R"("Light")"
                                         << "!The diagnostic thing is not valid.";
        QTest::newRow("choice: null") << "choice"
                                      << "null"
                                      << "!The diagnostic thing is not valid.";
        QTest::newRow("choice: boolean") << "choice"
                                         << "true"
                                         << "!The diagnostic thing is not valid.";

        QTest::newRow("runtime: stripped") << "runtime"
                                           << R"("  5.15.8 ")"
                                           << R"("5.15.8")";
        QTest::newRow("runtime: 40 characters")
            << "runtime" << ('"' + QString(40, 'x') + '"') << ('"' + QString(40, 'x') + '"');
        // Excess length gives the general message of the text check, while a forbidden character
        // gives the one naming the field. The two rules are therefore told apart by their
        // messages.
        QTest::newRow("runtime: 41 characters") << "runtime" << ('"' + QString(41, 'x') + '"') << DIAGNOSTIC;
        // The letter after the closing parenthesis is needed by C++: a parenthesis followed
        // directly by a quote would end the raw string early.
        QTest::newRow("runtime: parentheses") << "runtime"
                                              << R"("12 (GCC)a")"
                                              << "!The diagnostic thing is not valid.";
        QTest::newRow("runtime: plus") << "runtime"
                                       << R"("5.15+dfsg")"
                                       << "!The diagnostic thing is not valid.";

        // integer with the default bounds
        QTest::newRow("integer: 0") << "integer"
                                    << "0"
                                    << "0";
        // The upper bound itself is allowed; one more, two rows below, is not.
        QTest::newRow("integer: maximum") << "integer"
                                          << "10000000000"
                                          << "10000000000";
        QTest::newRow("integer: -1") << "integer"
                                     << "-1"
                                     << "!The diagnostic thing is not valid.";
        QTest::newRow("integer: maximum + 1") << "integer"
                                              << "10000000001"
                                              << "!The diagnostic thing is not valid.";
        // This is 2^64 - 1, which turns into -1 when squeezed into a signed 64-bit integer. It has
        // to be refused as too large rather than wrap round.
        QTest::newRow("integer: beyond 64 bits unsigned") << "integer"
                                                          << "18446744073709551615"
                                                          << "!The diagnostic thing is not valid.";
        // A float with no fractional part is accepted and changed to an integer, so the output has
        // no ".0"; 3.5 is refused rather than rounded.
        QTest::newRow("integer: 3.0 becomes 3") << "integer"
                                                << "3.0"
                                                << "3";
        QTest::newRow("integer: 3.5") << "integer"
                                      << "3.5"
                                      << "!The diagnostic thing is not valid.";
        // Text is not parsed for integers, although number() does accept numeric text.
        QTest::newRow("integer: text 3") << "integer"
                                         << R"("3")"
                                         << "!The diagnostic thing is not valid.";
        // JSON true must not slip through as 1, which a plain numeric conversion would allow.
        QTest::newRow("integer: true") << "integer"
                                       << "true"
                                       << "!The diagnostic thing is not valid.";
        QTest::newRow("integer: null") << "integer"
                                       << "null"
                                       << "!The diagnostic thing is not valid.";
        QTest::newRow("integer: infinity") << "integer"
                                           << "Infinity"
                                           << "!The diagnostic thing is not valid.";
        QTest::newRow("integer: NaN") << "integer"
                                      << "NaN"
                                      << "!The diagnostic thing is not valid.";
        // A whole number, yet far beyond 64 bits. Converting such a double to an integer type is
        // undefined in C++, so the range has to be tested on the float first.
        QTest::newRow("integer: huge float") << "integer"
                                             << "1e300"
                                             << "!The diagnostic thing is not valid.";
        QTest::newRow("integer optional: null") << "integer_opt"
                                                << "null"
                                                << "null";
        QTest::newRow("integer optional: text 3") << "integer_opt"
                                                  << R"("3")"
                                                  << "!The diagnostic thing is not valid.";

        // number with the default bounds
        QTest::newRow("number: rounded") << "number"
                                         << "1.23456"
                                         << "1.235";
        // 0.3125 is exactly 5/16, so it lies truly halfway between 0.312 and 0.313. The tie goes
        // to the even last digit; rounding half up would give 0.313.
        QTest::newRow("number: half to even by exact value") << "number"
                                                             << "0.3125"
                                                             << "0.312";
        QTest::newRow("number: text") << "number"
                                      << R"("0.5")"
                                      << "0.5";
        QTest::newRow("number: padded text with exponent") << "number"
                                                           << R"(" 5e-1 ")"
                                                           << "0.5";
        // Underscores between digits are accepted as in Python's float(), so a parser limited to
        // standard C number syntax would fail this row.
        QTest::newRow("number: text with underscores") << "number"
                                                       << R"("1_000")"
                                                       << "1000.0";
        // The C function strtod would read this as 16, so hexadecimal text has to be kept out
        // explicitly if such a parser is used.
        QTest::newRow("number: hexadecimal text") << "number"
                                                  << R"("0x10")"
                                                  << "!The diagnostic thing is not valid.";
        // Many parsers accept "inf" and "nan" as numbers, so the result has to be tested for being
        // finite as well.
        QTest::newRow("number: text inf") << "number"
                                          << R"("inf")"
                                          << "!The diagnostic thing is not valid.";
        QTest::newRow("number: text nan") << "number"
                                          << R"("nan")"
                                          << "!The diagnostic thing is not valid.";
        // The highest value allowed by default, and it comes back as a float even when it was
        // given as an integer.
        QTest::newRow("number: integer becomes float") << "number"
                                                       << "604800"
                                                       << "604800.0";
        // Rounded to three places this would be 604800.0 and pass, so the bounds have to be
        // applied to the value as it was given.
        QTest::newRow("number: bound tested before rounding") << "number"
                                                              << "604800.0004"
                                                              << "!The diagnostic thing is not valid.";
        QTest::newRow("number: NaN") << "number"
                                     << "NaN"
                                     << "!The diagnostic thing is not valid.";
        QTest::newRow("number: infinity") << "number"
                                          << "Infinity"
                                          << "!The diagnostic thing is not valid.";
        QTest::newRow("number: true") << "number"
                                      << "true"
                                      << "!The diagnostic thing is not valid.";
        QTest::newRow("number: null") << "number"
                                      << "null"
                                      << "!The diagnostic thing is not valid.";
        QTest::newRow("number optional: null") << "number_opt"
                                               << "null"
                                               << "null";
        // Passes bounds of its own, 0.5 to 8.0, in place of the defaults. Both ends are included.
        QTest::newRow("scale: minimum passes") << "scale"
                                               << "0.5"
                                               << "0.5";
        QTest::newRow("scale: maximum passes") << "scale"
                                               << "8.0"
                                               << "8.0";
        QTest::newRow("scale: just above") << "scale"
                                           << "8.0005"
                                           << "!The diagnostic thing is not valid.";
    }
    void checks()
    {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Each entry wraps its result in Json so that one signature serves all checks. The limits
        // behind names such as "plain3" are set here and have to agree with the rows.
        const std::map<QString, Check> checks{
            {"plain3", [](const Json &v) { return Json(plain_text(v, 3)); }},
            {"multi5", [](const Json &v) { return Json(multiline_text(v, 5)); }},
            {"multi5opt", [](const Json &v) { return Json(multiline_text(v, 5, true)); }},
            {"mapping",
             [](const Json &v) {
                 // The lambda returns by value, so this entry copies the mapping; identity of the
                 // object is tested separately below.
                 return exact_mapping(v, {"a", "b"}, "thing");
             }},
            {"boolean", [](const Json &v) { return Json(boolean(v, "thing")); }},
            {"choice",
             [](const Json &v) {
                 return Json(choice(v, {"light", "dark"}, "thing"));
             }},
            {"runtime", [](const Json &v) { return Json(safe_runtime_text(v, "thing")); }},
            {"integer", [](const Json &v) { return integer(v, "thing"); }},
            {"integer_opt", [](const Json &v) { return integer(v, "thing", 0, DEFAULT_INTEGER_MAXIMUM, true); }},
            {"number", [](const Json &v) { return number(v, "thing"); }},
            {"number_opt", [](const Json &v) { return number(v, "thing", 0.0, DEFAULT_NUMBER_MAXIMUM, true); }},
            {"scale", [](const Json &v) { return number(v, "thing", 0.5, 8.0); }},
        };
        // at() throws for a name that is not in the map, so a mistyped row fails instead of
        // calling an empty function.
        QCOMPARE(outcome(checks.at(check), json(value)), expected);
    }

    // The mapping check hands back the caller's own object: the sanitiser reads on from it.
    void exact_mapping_returns_the_same_object()
    {
        // Kept in a named variable because the check returns a reference into its argument; a
        // temporary would be gone before a later statement could use it.
        const Json value = json(R"({"a": 1, "b": 2})");
        // Compares addresses, not contents, so a check that returned an equal copy would fail.
        QCOMPARE(&exact_mapping(value, {"a", "b"}, "thing"), &value);
    }
};

QTEST_GUILESS_MAIN(ReportValidatorsTest)
#include "test_report_validators.moc"
