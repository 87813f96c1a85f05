// The readable crash report: exact lines for the shapes a report can take, the value
// rules where Python and C++ differ, and the reports that must fail as a whole.

#include "base/python_json.h"
#include "window/diagnostics/crash_diagnostic_text.h"

#include <QtTest>

using veldran::ordered_json;
using veldran::diagnostics::crash_diagnostic_text;

namespace {

// Blank separator lines stay in the list as empty strings, because the split drops nothing. The
// tests below can therefore count lines and compare slices by position.
QStringList lines_of(const QByteArray &report)
{
    return crash_diagnostic_text(veldran::py::loads(report.toStdString())).split(QLatin1Char('\n'));
}

// The line that starts with `label`, without it.
QString value_after(const QStringList &lines, const QString &label)
{
    // The first match wins and the match is anchored at the start, so a label must carry its
    // two-space indent and its closing ": ".
    for (const QString &line : lines) {
        if (line.startsWith(label)) {
            return line.mid(label.size());
        }
    }
    // A visible marker keeps an absent line apart from a line whose value is empty.
    return QStringLiteral("<missing>");
}

}  // namespace

// Qt Test runs each slot that has a "_data" partner once per row of that partner; the other slots
// run once.
class TestDiagnosticsCrashText : public QObject {
    Q_OBJECT

private slots:
    void without_diagnostics();
    void empty_diagnostics_give_every_default();
    void values_data();
    void values();
    void recent_operations_and_failures();
    void failures_data();
    void failures();
};

void TestDiagnosticsCrashText::without_diagnostics()
{
    // Without diagnostics the report is eight lines: five of header, a blank, and the stack
    // heading with its placeholder.
    QCOMPARE(lines_of("{}"),
             (QStringList{"VELDRAN version: Unknown", "System: Unknown", "Time: Unknown", "Reason: Unexpected shutdown",
                          "Error type: Unavailable", "", "Technical stack:", "  Unavailable"}));
    // A null "diagnostics" counts as absent. In the stack, the entry 3 is skipped because it is
    // not an object, while an object lacking a file or function still gets its line, with "?" in
    // the gap.
    const QString text = crash_diagnostic_text(veldran::py::loads(
        R"({"diagnostics": null, "stack": [{"line": 12}, 3, {"file": "a.cpp", "line": 4, "function": "go"}]})"));
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(text.endsWith(QStringLiteral("Technical stack:\n  ?:12 \u2014 ?\n  a.cpp:4 \u2014 go")));
    QVERIFY(!text.contains(QStringLiteral("Recent operations:")));
    // Text in place of the stack gives the placeholder, whereas null or a number there makes the
    // whole report fail, as failures_data() lists.
    QCOMPARE(lines_of(R"({"stack": "text"})").last(), QStringLiteral("  Unavailable"));
}

void TestDiagnosticsCrashText::empty_diagnostics_give_every_default()
{
    const QStringList lines = lines_of(R"({"diagnostics": {}})");
    // The sum is 65: the header takes indexes 0 to 4, the state sections 5 to 58, and the six
    // closing lines compared at the end 59 to 64. Adding or removing a state line changes the 54.
    QCOMPARE(lines.size(), 5 + 54 + 2 + 1 + 3);
    QCOMPARE(lines.mid(5, 11), (QStringList{"", "Application state:", "  Workspace: unknown", "  Last action: unknown",
                                            "  Active operation: idle", "  Stage / status: unknown / unknown",
                                            "  Elapsed: Unavailable", "  Queued operations: 0",
                                            "  Cancellation requested: False", "  Last background failure: None", ""}));
    // Zero takes the plural. The defaults below differ by field: "Unavailable", "None" or
    // "unknown", and a missing size still keeps its unit, as "None bytes".
    QCOMPARE(value_after(lines, "  Query size: "), QStringLiteral("0 characters / 0 words"));
    QCOMPARE(value_after(lines, "  Results: "), QStringLiteral("Unavailable"));
    QCOMPARE(value_after(lines, "  Between-marker limit: "), QStringLiteral("None"));
    QCOMPARE(value_after(lines, "  Project size: "), QStringLiteral("None bytes"));
    QCOMPARE(value_after(lines, "  C++ compiler: "), QStringLiteral("unknown"));
    QCOMPARE(value_after(lines, "  Qt / Qt build: "), QStringLiteral("unknown / unknown"));
    QCOMPARE(value_after(lines, "  Analysis cache cleanup: "),
             QStringLiteral("0 entries / 0 bytes reclaimed; errors: 0"));
    QCOMPARE(lines.mid(lines.size() - 6),
             (QStringList{"", "Recent operations:", "  Unavailable", "", "Technical stack:", "  Unavailable"}));
}

void TestDiagnosticsCrashText::values_data()
{
    QTest::addColumn<QByteArray>("diagnostics");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("grouped results") << QByteArray(R"({"analysis": {"result_count": 1234567}})")
                                     << QStringLiteral("  Results: ") << QStringLiteral("1,234,567");
    // Grouping is chosen per field: corpus words print plain, while results and corpus rows get
    // thousands separators.
    QTest::newRow("words not grouped") << QByteArray(R"({"corpus": {"words": 1234567}})")
                                       << QStringLiteral("  Corpus words: ") << QStringLiteral("1234567");
    QTest::newRow("negative grouped") << QByteArray(R"({"corpus": {"rows": -1234}})")
                                      << QStringLiteral("  Corpus rows: ") << QStringLiteral("-1,234");
    // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13, and the even last digit
    // wins. Rounding half up would give 0.13.
    QTest::newRow("half to even") << QByteArray(R"({"operation": {"elapsed_seconds": 0.125}})")
                                  << QStringLiteral("  Elapsed: ") << QStringLiteral("0.12 seconds");
    // Zero is a measured time, so it must not fall back to the "Unavailable" that a missing value
    // gives.
    QTest::newRow("zero elapsed") << QByteArray(R"({"operation": {"elapsed_seconds": 0}})")
                                  << QStringLiteral("  Elapsed: ") << QStringLiteral("0.00 seconds");
    QTest::newRow("float kept") << QByteArray(R"({"runtime": {"display_scale": 1.0}})")
                                << QStringLiteral("  Display scale: ") << QStringLiteral("1.0");
    // Python's truth rule applies: any non-empty string is true, even one that reads "False".
    QTest::newRow("truth of text") << QByteArray(R"({"project": {"loaded": "False"}})")
                                   << QStringLiteral("  Saved project loaded: ") << QStringLiteral("True");
    // A stored null prints as "None"; only a missing key gives "unknown".
    QTest::newRow("null as stored") << QByteArray(R"({"workspace": {"current_workspace": null}})")
                                    << QStringLiteral("  Workspace: ") << QStringLiteral("None");
    QTest::newRow("singular") << QByteArray(R"({"analysis": {"query_character_count": 1, "query_word_count": 1}})")
                              << QStringLiteral("  Query size: ") << QStringLiteral("1 character / 1 word");
    // Whole numbers are read from text as Python's int() does, ignoring the spaces around them.
    QTest::newRow("whole from text") << QByteArray(R"({"operation": {"queued_operations": " -3 "}})")
                                     << QStringLiteral("  Queued operations: ") << QStringLiteral("-3");
    // Truncation goes towards zero, so -2.9 becomes -2; rounding down would give -3.
    QTest::newRow("whole truncates") << QByteArray(R"({"operation": {"queued_operations": -2.9}})")
                                     << QStringLiteral("  Queued operations: ") << QStringLiteral("-2");
    QTest::newRow("versions") << QByteArray(R"({"runtime": {"runtime_version": "12.2.0", "qt_version": "5.15.8",
                                                            "qt_binding_version": "5.15.8"}})")
                              << QStringLiteral("  Qt / Qt build: ") << QStringLiteral("5.15.8 / 5.15.8");
}

void TestDiagnosticsCrashText::values()
{
    QFETCH(QByteArray, diagnostics);
    QFETCH(QString, label);
    QFETCH(QString, value);
    // Rows hold only the inner object, and the wrapper is added here.
    QCOMPARE(value_after(lines_of("{\"diagnostics\": " + diagnostics + "}"), label), value);
}

void TestDiagnosticsCrashText::recent_operations_and_failures()
{
    // The second record has no name, time or success flag, so it shows "unknown", 0.00 and
    // "failed". Its count stays ungrouped, unlike the "Results" line, and its phases keep their
    // stored order.
    const QStringList lines = lines_of(R"({"diagnostics": {
        "recent_operations": [{"operation": "save", "elapsed_seconds": 1.5, "success": true},
                              {"result_count": 1234567, "phases": {"read": 0.5, "write": 1}}],
        "background_failure": {"operation": "word_list", "error_type": "ValueError", "stack": [5]}}})");
    const int recent = static_cast<int>(lines.indexOf(QStringLiteral("Recent operations:")));
    // The failure's stack holds only the number 5, which is skipped, so its heading stands with
    // nothing beneath.
    QCOMPARE(lines.mid(recent, 7),
             (QStringList{"Recent operations:", "  save: 1.50 seconds (completed, results: None)",
                          "  unknown: 0.00 seconds (failed, results: 1234567) \u2014 read 0.50s, write 1.00s", "",
                          "Last background failure locations:", "", "Technical stack:"}));
    QCOMPARE(value_after(lines, "  Last background failure: "), QStringLiteral("word_list / ValueError"));
}

void TestDiagnosticsCrashText::failures_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("stack null") << QByteArray(R"({"stack": null})");
    QTest::newRow("stack number") << QByteArray(R"({"stack": 3})");
    // Null is accepted for "diagnostics" itself but not for a section inside it.
    QTest::newRow("section not an object") << QByteArray(R"({"diagnostics": {"runtime": null}})");
    QTest::newRow("queued null") << QByteArray(R"({"diagnostics": {"operation": {"queued_operations": null}}})");
    // Text must spell a whole number, though the JSON number -2.9 is accepted and truncated.
    QTest::newRow("whole from 2.5 text") << QByteArray(R"({"diagnostics": {"corpus": {"rows": "2.5"}}})");
    QTest::newRow("grouped list") << QByteArray(R"({"diagnostics": {"storage": {"clipboard_rows": []}}})");
    QTest::newRow("recent not a list") << QByteArray(R"({"diagnostics": {"recent_operations": "text"}})");
    // One bad element fails the report even after a good one, unlike the stack, where such entries
    // are skipped.
    QTest::newRow("recent element") << QByteArray(R"({"diagnostics": {"recent_operations": [{}, 1]}})");
    QTest::newRow("phases list") << QByteArray(R"({"diagnostics": {"recent_operations": [{"phases": [1]}]}})");
    QTest::newRow("failure not object") << QByteArray(R"({"diagnostics": {"background_failure": "x"}})");
    QTest::newRow("failure stack true") << QByteArray(R"({"diagnostics": {"background_failure": {"stack": true}}})");
    QTest::newRow("elapsed text") << QByteArray(R"({"diagnostics": {"operation": {"elapsed_seconds": "soon"}}})");
}

void TestDiagnosticsCrashText::failures()
{
    QFETCH(QByteArray, report);
    // An exception of another type fails the row too.
    QVERIFY_EXCEPTION_THROWN(crash_diagnostic_text(veldran::py::loads(report.toStdString())),
                             veldran::diagnostics::CrashDiagnosticTextError);
}

// No application object is needed, since the tests only turn JSON into text.
QTEST_APPLESS_MAIN(TestDiagnosticsCrashText)
#include "test_diagnostics_crash_text.moc"
