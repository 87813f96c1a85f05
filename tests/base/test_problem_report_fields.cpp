// The reply-address rule and the category keys that the problem report form and the
// outbound report checks share.

#include "base/problem_report_fields.h"

#include <QtTest>

using namespace veldran;

// QtTest stores column values in QVariant, which needs the JSON type to be declared as a metatype.
Q_DECLARE_METATYPE(ordered_json)

class ProblemReportFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void email_data()
    {
        QTest::addColumn<ordered_json>("value");
        QTest::addColumn<bool>("valid");
        const std::string local64(64, 'a');
        QTest::newRow("null is no address") << ordered_json(nullptr) << true;
        // Leaving the address out is allowed: null, empty text and text of spaces all pass.
        QTest::newRow("empty") << ordered_json("") << true;
        QTest::newRow("spaces only") << ordered_json("   ") << true;
        QTest::newRow("plain") << ordered_json("someone@example.org") << true;
        // The non-breaking space U+00A0 is trimmed along with the ASCII tab, so trimming is not
        // limited to ASCII characters.
        QTest::newRow("spaces around are ignored") << ordered_json(" \u00a0someone@example.org\t") << true;
        QTest::newRow("dots anywhere in local part") << ordered_json(".a..b.@example.org") << true;
        QTest::newRow("punctuation in local part") << ordered_json("a!#$%&'*+/=?^_`{|}~-@x-1.example") << true;
        // The local part may have up to 64 characters; the next row goes one over.
        QTest::newRow("64-character local part") << ordered_json(local64 + "@example.org") << true;
        QTest::newRow("65-character local part") << ordered_json(local64 + "a@example.org") << false;
        // The domain needs at least two labels separated by a dot.
        QTest::newRow("single-label domain") << ordered_json("someone@localhost") << false;
        QTest::newRow("label begins with hyphen") << ordered_json("someone@-example.org") << false;
        QTest::newRow("label ends with hyphen") << ordered_json("someone@example-.org") << false;
        QTest::newRow("empty label") << ordered_json("someone@example..org") << false;
        QTest::newRow("trailing dot") << ordered_json("someone@example.org.") << false;
        // The limit applies to a single label, not to the whole domain: 63 characters pass and 64
        // fail.
        QTest::newRow("63-character label") << ordered_json("a@" + std::string(63, 'b') + ".org") << true;
        QTest::newRow("64-character label") << ordered_json("a@" + std::string(64, 'b') + ".org") << false;
        QTest::newRow("non-ASCII letter") << ordered_json("jos\u00e9@example.org") << false;
        QTest::newRow("two at signs") << ordered_json("a@b@example.org") << false;
        QTest::newRow("space inside") << ordered_json("some one@example.org") << false;
        QTest::newRow("quoted local part") << ordered_json("\"a\"@example.org") << false;
        QTest::newRow("address literal") << ordered_json("a@[127.0.0.1]") << false;
        // Unlike null, true turns into the text "True", which is not empty and has no at sign.
        QTest::newRow("true reads as True") << ordered_json(true) << false;
    }
    void email()
    {
        QFETCH(ordered_json, value);
        QFETCH(bool, valid);
        QCOMPARE(valid_problem_report_email(value), valid);
        if (value.is_string()) {
            // The QString overload must agree with the JSON one. Null and true have no string to
            // pass on, so they are checked through JSON alone.
            QCOMPARE(valid_problem_report_email(QString::fromStdString(value.get<std::string>())), valid);
        }
    }

    void categories_are_matched_exactly()
    {
        QVERIFY(is_problem_report_category("import_open_save"));
        QVERIFY(!is_problem_report_category("Other"));
        // Neither letter case nor a trailing space is forgiven, in contrast to the trimming done
        // for the address.
        QVERIFY(!is_problem_report_category("other "));
        // Fixes which category comes first in the list. Both sides are string_view, as QCOMPARE
        // wants equal types.
        QCOMPARE(PROBLEM_REPORT_CATEGORIES.front().label, std::string_view("Unexpected behaviour"));
    }

    // Python's str() of a value after its truth test: what every text check starts from.
    void value_text_data()
    {
        QTest::addColumn<ordered_json>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << ordered_json(nullptr) << "";
        QTest::newRow("false") << ordered_json(false) << "";
        QTest::newRow("true") << ordered_json(true) << "True";
        // Values that Python counts as false become empty text, so 0 and 0.0 do not give "0" or
        // "0.0".
        QTest::newRow("zero") << ordered_json(0) << "";
        QTest::newRow("float zero") << ordered_json(0.0) << "";
        QTest::newRow("integer") << ordered_json(5) << "5";
        // A whole float keeps its fraction and so stays different from the integer 2.
        QTest::newRow("whole float keeps .0") << ordered_json(2.0) << "2.0";
        QTest::newRow("float repr") << ordered_json(0.1) << "0.1";
        QTest::newRow("empty list") << ordered_json::array() << "";
        // Text comes back with its spaces; trimming is not part of this conversion.
        QTest::newRow("text unchanged") << ordered_json(" a ") << " a ";
    }
    void value_text()
    {
        QFETCH(ordered_json, value);
        QFETCH(QString, text);
        // Both strings are compared as QString, so a mismatch prints readable text.
        QCOMPARE(QString::fromStdString(report_value_text(value)), text);
    }
};

QTEST_GUILESS_MAIN(ProblemReportFieldsTest)
#include "test_problem_report_fields.moc"
