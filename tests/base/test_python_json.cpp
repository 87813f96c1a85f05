// JSON text byte for byte as Python's json module writes it, and read back as it reads it.
// Every expected string below is what Python 3 printed for the same value.

#include "base/python_json.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace veldran;

// Lets a JSON value be a column of the truth table.
Q_DECLARE_METATYPE(ordered_json)

namespace {
// Converts UTF-8 to QString so that QCOMPARE can show the two texts when they differ.
QString q(const std::string &s) { return QString::fromStdString(s); }
// Input is built with the reader under test, so a fault in loads() can also show up in the tests
// of the writer.
ordered_json parse(const char *text) { return py::loads(text); }

// A small document with nesting, empty containers, both number kinds and non-ASCII keys.
ordered_json sample() { return parse(R"({"b": [1, 2.0, {}], "a": [], "c": {"x": null, "y": true}})"); }
}  // namespace

// Pairs of slots cover truth values, layout, numbers, strings and error messages; the single slots
// cover key order, surrogates, failures and depth. Several of them write what loads() has just
// read, so reader and writer are checked together.
class PythonJsonTest : public QObject {
    Q_OBJECT
private slots:
    // Stored flags are read back as Python's bool() reads them.
    void truth_data()
    {
        QTest::addColumn<ordered_json>("value");
        QTest::addColumn<bool>("truth");
        QTest::newRow("null") << ordered_json(nullptr) << false;
        QTest::newRow("false") << ordered_json(false) << false;
        QTest::newRow("0") << ordered_json(0) << false;
        QTest::newRow("0.0") << ordered_json(0.0) << false;
        QTest::newRow("-0.0") << ordered_json(-0.0) << false;
        QTest::newRow("empty text") << ordered_json("") << false;
        QTest::newRow("empty list") << ordered_json::array() << false;
        QTest::newRow("empty map") << ordered_json::object() << false;
        // Text is true when it has any characters, whatever it says, so "0" and "false" are both
        // true.
        QTest::newRow("text 0 is true") << ordered_json("0") << true;
        QTest::newRow("text false is true") << ordered_json("false") << true;
        QTest::newRow("negative") << ordered_json(-1) << true;
        QTest::newRow("small float") << ordered_json(0.001) << true;
        // NaN is not equal to zero, so it counts as true.
        QTest::newRow("NaN") << ordered_json(std::nan("")) << true;
        // The library keeps numbers like this as an unsigned kind of its own, which the truth test
        // must also handle.
        QTest::newRow("above the signed range") << ordered_json(std::numeric_limits<std::uint64_t>::max()) << true;
        // The length of a list counts, not its contents: one null makes it true.
        QTest::newRow("list of null") << ordered_json::array({nullptr}) << true;
    }
    void truth()
    {
        QFETCH(ordered_json, value);
        QFETCH(bool, truth);
        QCOMPARE(py::truth(value), truth);
    }
    void layout_data()
    {
        // The mode is a number that layout() turns into options; a new row needs a matching case
        // there, or it runs with the defaults.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default separators") << 0 << R"({"b": [1, 2.0, {}], "a": [], "c": {"x": null, "y": true}})";
        QTest::newRow("compact") << 1 << R"({"b":[1,2.0,{}],"a":[],"c":{"x":null,"y":true}})";
        // Sorting moves "a" before "b" but leaves the items of the list in their order.
        QTest::newRow("sorted compact") << 2 << R"({"a":[],"b":[1,2.0,{}],"c":{"x":null,"y":true}})";
        // Empty lists and maps stay on one line even when an indent is set.
        QTest::newRow("indent 2") << 3
                                  << "{\n  \"b\": [\n    1,\n    2.0,\n    {}\n  ],\n  \"a\": [],\n  \"c\": {\n"
                                     "    \"x\": null,\n    \"y\": true\n  }\n}";
        // An indent of 0 still breaks lines, just without leading spaces, so it must remain
        // distinct from having no indent at all.
        QTest::newRow("indent 0") << 4
                                  << "{\n\"b\": [\n1,\n2.0,\n{}\n],\n\"a\": [],\n\"c\": {\n\"x\": null,\n"
                                     "\"y\": true\n}\n}";
        // Explicit separators with an indent keep their trailing space before the newline.
        QTest::newRow("indent 3 with old separators")
            << 5
            << "{\n   \"b\": [\n      1, \n      2.0, \n      {}\n   ], \n   \"a\": [], \n   \"c\": {\n"
               "      \"x\": null, \n      \"y\": true\n   }\n}";
    }
    void layout()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        py::DumpOptions options;
        switch (mode) {
        case 1:
            options = py::DumpOptions::compact();
            break;
        case 2:
            // Sorting is added on top of the compact separators; the two settings are independent.
            options = py::DumpOptions::compact();
            options.sort_keys = true;
            break;
        case 3:
            options.indent = 2;
            break;
        case 4:
            options.indent = 0;
            break;
        case 5:
            options.indent = 3;
            // Set by hand, the separator keeps its space. In the indent rows without it, the comma
            // is followed directly by the newline.
            options.item_separator = ", ";
            options.key_separator = ": ";
            break;
        default:
            break;
        }
        // Mode 0 reaches this call with the options as constructed, which covers the default
        // separators.
        QCOMPARE(q(py::dumps(sample(), options)), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("int and float kept apart") << "[12, 12.0]"
                                                  << "[12, 12.0]";
        // The exponent has at least two digits, as in 1e-05. 1e16 is written with an exponent,
        // while 123456789012345.0 stays in plain form.
        QTest::newRow("float repr") << "[1e-5, 1e16, -0.0, 0.1, 1.5e300, 123456789012345.0]"
                                    << "[1e-05, 1e+16, -0.0, 0.1, 1.5e+300, 123456789012345.0]";
        // An exponent makes a number a float even without a decimal point, so 1e5 comes back as
        // 100000.0.
        QTest::newRow("exponent forms read as floats") << "[1e5, 1E+2, 2e-3]"
                                                       << "[100000.0, 100.0, 0.002]";
        QTest::newRow("non-finite") << "[NaN, Infinity, -Infinity]"
                                    << "[NaN, Infinity, -Infinity]";
        // Values out of range do not raise an error: they become infinity or zero and keep their
        // sign.
        QTest::newRow("overflow and underflow") << "[1e400, -1e400, 1e-400, -1e-400]"
                                                << "[Infinity, -Infinity, 0.0, -0.0]";
        // An integer has no negative zero, so the sign is lost here, while the float -0.0 above
        // keeps it.
        QTest::newRow("minus zero integer") << "-0"
                                            << "0";
        // The lower limit is that of a signed 64-bit integer, the upper that of an unsigned one,
        // so both kinds are needed to hold the range.
        QTest::newRow("64-bit limits") << "[-9223372036854775808, 18446744073709551615]"
                                       << "[-9223372036854775808, 18446744073709551615]";
        // All 17 digits are needed, since the shorter 0.3 would read back as a different double.
        QTest::newRow("shortest repr") << "0.30000000000000004"
                                       << "0.30000000000000004";
    }
    void numbers()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The text is read and written with default options, so a number must survive both
        // directions.
        QCOMPARE(q(py::dumps(py::loads(input.toStdString()))), expected);
    }

    void number_types()
    {
        const ordered_json value = parse("[12, 12.0, -3]");
        // is_number_integer() is true for signed and unsigned numbers alike, so 12 and -3 can
        // share this check.
        QVERIFY(value[0].is_number_integer());
        QVERIFY(value[1].is_number_float());
        QVERIFY(value[2].is_number_integer());
        // NaN does not equal itself, so isnan() is used in place of a comparison.
        QVERIFY(std::isnan(parse("NaN").get<double>()));
    }

    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ensure_ascii");
        QTest::addColumn<QString>("expected");
        // Combines a slash, which stays unescaped, a two-byte letter, a character beyond U+FFFF,
        // control characters with and without a short escape, a quote and a backslash.
        const QString mixed = QString::fromUtf8("a/b\u00e9\U0001F600\x01\x1f\b\f\n\r\t\"\\");
        QTest::newRow("ascii escapes") << mixed << true
                                       << "\"a/b\\u00e9\\ud83d\\ude00\\u0001\\u001f\\b\\f\\n\\r\\t\\\"\\\\\"";
        QTest::newRow("raw utf-8") << mixed << false
                                   << QString::fromUtf8("\"a/b\u00e9\U0001F600\\u0001\\u001f\\b\\f\\n\\r\\t\\\"\\\\\"");
        // DEL is an ASCII character but not a printable one, so ensure_ascii escapes it and the
        // raw mode leaves it alone.
        QTest::newRow("DEL escaped with ensure_ascii") << QStringLiteral("\x7f") << true << R"("\u007f")";
        QTest::newRow("DEL raw without") << QStringLiteral("\x7f") << false << QStringLiteral("\"\x7f\"");
        // U+FFFF is the last code point that fits a single escape.
        QTest::newRow("BMP edge") << QString(QChar(0xFFFF)) << true << R"("\uffff")";
        // Built from a QChar, as a plain C string would end at the NUL and leave empty text.
        QTest::newRow("NUL") << QString(QChar(0)) << true << R"("\u0000")";
    }
    void strings()
    {
        QFETCH(QString, text);
        QFETCH(bool, ensure_ascii);
        QFETCH(QString, expected);
        py::DumpOptions options;
        options.ensure_ascii = ensure_ascii;
        const QByteArray utf8 = text.toUtf8();
        // The length is passed explicitly so that the string with the NUL is not cut short.
        const std::string value(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        const std::string written = py::dumps(ordered_json(value), options);
        // Here too the size is given, so the whole output is compared.
        QCOMPARE(QString::fromUtf8(written.data(), static_cast<int>(written.size())), expected);
        // Whatever the escapes, reading gives the same text back.
        QCOMPARE(py::loads(written).get<std::string>(), value);
    }

    void sort_keys_by_code_point()
    {
        const ordered_json value = parse(R"({"\u00e9": 1, "z": 2, "\ud83d\ude00": 3, "\uffff": 4, "A": 5})");
        py::DumpOptions options;
        options.sort_keys = true;
        QCOMPARE(q(py::dumps(value, options)),
                 QStringLiteral(R"({"A": 5, "z": 2, "\u00e9": 1, "\uffff": 4, "\ud83d\ude00": 3})"));
    }

    void member_order_and_repeated_keys()
    {
        // A repeated key keeps its first place and takes its last value, so zebra stays in front
        // with 3.
        const ordered_json value = parse(R"({"zebra": 1, "apple": 2, "zebra": 3})");
        QCOMPARE(q(py::dumps(value)), QStringLiteral(R"({"zebra": 3, "apple": 2})"));
    }

    void surrogate_escapes_on_read()
    {
        // Two escapes that form a surrogate pair are joined into one character.
        QCOMPARE(parse(R"("\ud83d\ude00")").get<std::string>(), std::string("\U0001F600"));
        // UTF-8 cannot carry a lone surrogate; it reads as the replacement character.
        QCOMPARE(parse(R"("\ud800x")").get<std::string>(), std::string("\uFFFDx"));
        // The reader accepts the escaped slash although the writer puts out a plain one.
        QCOMPARE(parse(R"("\/")").get<std::string>(), std::string("/"));
    }

    void write_failures()
    {
        py::DumpOptions strict;
        // The default options write Infinity and NaN, as the number tests show, so the refusal has
        // to be switched on.
        strict.allow_nan = false;
        QVERIFY_EXCEPTION_THROWN(py::dumps(ordered_json(std::numeric_limits<double>::infinity()), strict), JsonError);
        // Strict mode must leave finite numbers alone.
        QCOMPARE(q(py::dumps(ordered_json(1.5), strict)), QStringLiteral("1.5"));
        // The byte FF does not occur in valid UTF-8, so there is no character to write and the
        // writer throws.
        QVERIFY_EXCEPTION_THROWN(py::dumps(ordered_json(std::string("bad \xff byte"))), JsonError);
        // C0 AF spells the slash (2F) in two bytes. UTF-8 forbids such longer forms, so it must be
        // refused and not written as a slash.
        QVERIFY_EXCEPTION_THROWN(py::dumps(ordered_json(std::string("overlong \xc0\xaf"))), JsonError);
    }

    void read_errors_data()
    {
        // Messages give a position in two ways: line and column count from 1, char counts from 0.
        // On the first line the column is therefore char + 1.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Expecting value: line 1 column 1 (char 0)";
        // The position is that of the closing bracket, where a value was expected, not that of the
        // comma.
        QTest::newRow("trailing comma in array") << "[1,]"
                                                 << "Expecting value: line 1 column 4 (char 3)";
        // Spaces are skipped before the error is placed: the quote ends at char 3, the space is 4
        // and the reported 1 is at 5.
        QTest::newRow("missing colon") << R"({"a" 1})"
                                       << "Expecting ':' delimiter: line 1 column 6 (char 5)";
        QTest::newRow("unquoted key") << "{1:2}"
                                      << "Expecting property name enclosed in double quotes: line 1 column 2 (char 1)";
        QTest::newRow("trailing comma in object")
            << R"({"a":1,})"
            << "Expecting property name enclosed in double quotes: line 1 column 8 (char 7)";
        QTest::newRow("missing comma") << "[1 2]"
                                       << "Expecting ',' delimiter: line 1 column 4 (char 3)";
        // The error points to the opening quote, not to the end of the input where the text ran
        // out.
        QTest::newRow("unterminated") << "\"abc"
                                      << "Unterminated string starting at: line 1 column 1 (char 0)";
        QTest::newRow("control character") << "\"a\x01\""
                                           << "Invalid control character at: line 1 column 3 (char 2)";
        QTest::newRow("bad escape") << R"("\x")"
                                    << "Invalid \\escape: line 1 column 2 (char 1)";
        QTest::newRow("bad unicode escape") << R"("\u12g4")"
                                            << "Invalid \\uXXXX escape: line 1 column 3 (char 2)";
        QTest::newRow("extra data") << "[1] x"
                                    << "Extra data: line 1 column 5 (char 4)";
        // A leading 0 is a complete number, so the digit after it counts as extra data.
        QTest::newRow("leading zero") << "01"
                                      << "Extra data: line 1 column 2 (char 1)";
        // A point without digits does not belong to the number: 1 is read and the point at char 1
        // is left over.
        QTest::newRow("dangling point") << "1."
                                        << "Extra data: line 1 column 2 (char 1)";
        QTest::newRow("bare point") << ".5"
                                    << "Expecting value: line 1 column 1 (char 0)";
        // A byte order mark is refused, not skipped, even when valid JSON follows it.
        QTest::newRow("BOM") << QString(QChar(0xFEFF)) + QStringLiteral("[]")
                             << "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)";
        // The x is at char 5 when code points are counted. Counting UTF-16 units would give 6 and
        // counting bytes 9, because the two characters take two and four bytes.
        QTest::newRow("columns count code points")
            << QString::fromUtf8("\"\u00e9\U0001F600\" x") << "Extra data: line 1 column 6 (char 5)";
        // The bracket is at char 7 and the last newline at 5, so the column is 7 - 5 = 2.
        QTest::newRow("lines") << "[\n 1,\n ]"
                               << "Expecting value: line 3 column 2 (char 7)";
        // A number too large for 64 bits is an error and is not turned into a float, which would
        // lose digits.
        QTest::newRow("integer beyond 64 bits") << "123456789012345678901"
                                                << "Integer too large for 64 bits: line 1 column 1 (char 0)";
    }
    void read_errors()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        // The macro for thrown exceptions checks the type alone; catching the error here lets its
        // message be compared.
        try {
            py::loads(input.toStdString());
            // Reached when loads() accepts the input; QFAIL records the failure and leaves the
            // function.
            QFAIL("no error");
        } catch (const JsonError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void deep_nesting_fails_cleanly()
    {
        // So many open brackets must end in a JsonError, not in an exhausted call stack.
        const std::string deep(100000, '[');
        QVERIFY_EXCEPTION_THROWN(py::loads(deep), JsonError);
        // Ordinary deep input must still work, so a depth limit has to lie above 500 levels.
        const std::string fine = std::string(500, '[') + std::string(500, ']');
        // Nested empty lists contain nothing to separate, so the compact output equals the input.
        QCOMPARE(py::dumps(py::loads(fine), py::DumpOptions::compact()), fine);
    }
};

// Runs the slots under a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(PythonJsonTest)
#include "test_python_json.moc"
