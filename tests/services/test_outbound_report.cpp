// The exact objects that leave the machine and their bytes on the wire.

#include "diagnostics_fixture.h"
#include "services/outbound_report.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::services;
using Pointer = Json::json_pointer;

namespace {

// Marks a member to delete, as it is not valid JSON and so cannot clash with a value.
const QString REMOVE = QStringLiteral("<remove>");
const QString DIAGNOSTIC = QStringLiteral("!The diagnostic report contains an invalid value.");
// Messages carry a leading exclamation mark, as outcome adds it to the text of a caught error.
// Problem reports use this text for their own free fields, and the one above for some shared
// fields.
const QString PROBLEM = QStringLiteral("!The problem report contains an invalid value.");
// The crash report below spells the same identifier partly in capitals, so a match proves that it
// was lower-cased.
const char *SESSION = "0123456789abcdef0123456789abcdef";

// Gives a local crash report for versions 1 to 3. It deliberately carries more than may go out:
// the member offered, the locals of a stack frame and, for version 1, the diagnostics.
Json crash_report(int version = 1)
{
    Json report =
        py::loads("{\"report_version\": 1, \"session_id\": \"0123456789ABCDEF0123456789abcdef\", "
                  "\"error_type\": \"std.bad_alloc\", \"created_at\": \"2026-12-18T03:00:00+00:00\", "
                  "\"veldran_version\": \"2.0.0\", "
                  "\"system\": \"Linux 6.1.0\", \"reason\": \"Unhandled application error\", \"offered\": false, "
                  "\"stack\": [{\"file\": \"main.cpp\", \"function\": \"run\", \"line\": 12, \"locals\": \"x\"}]}");
    report["report_version"] = version;
    // Version 2 needs the smaller snapshot without a background failure. Version 1 receives a
    // version 3 snapshot, which does not reach the wire.
    report["diagnostics"] = test::valid_snapshot(version == 2 ? 2 : 3);
    return report;
}

// Gives a valid local problem report with its eleven members. The capitals in the identifier, the
// blanks around the email address and the null steps are there to be normalised on the way out.
Json problem_report()
{
    Json report = py::loads(
        "{\"report_type\": \"manual_problem\", \"report_version\": 1, "
        "\"report_id\": \"ABCDEF0123456789ABCDEF0123456789\", \"category\": \"performance\", "
        "\"description\": \"Caf\\u00e9 list\\nfroze\", \"steps\": null, \"reply_email\": \" someone@example.org \", "
        "\"created_at\": \"2026-12-18T03:00:00+00:00\", \"veldran_version\": \"2.0.0\", \"system\": \"Linux 6.1.0\", "
        "\"diagnostics\": null}");
    return report;
}

// Runs one of the two report builders and returns either the dumped wire value at the place or the
// marked message. The lookup stands inside the try block too, but just InvalidValueError is
// caught, so a place missing from the wire report ends the test with the JSON library's exception.
QString outcome(const std::function<Json(const Json &)> &build, const Json &local, const QString &place)
{
    try {
        const Json wire = build(local);
        return QString::fromStdString(py::dumps(wire.at(Pointer(place.toStdString()))));
    } catch (const InvalidValueError &error) {
        return QStringLiteral("!") + QString::fromUtf8(error.what());
    }
}

// Changes the report in place. Assigning through a pointer creates a missing member, which the row
// "twelve keys" uses, while erasing has to go through the parent.
void change(Json &local, const QString &place, const QString &value)
{
    const Pointer pointer(place.toStdString());
    if (value == REMOVE) {
        local[pointer.parent_pointer()].erase(pointer.back());
    } else {
        local[pointer] = py::loads(value.toStdString());
    }
}

// The frames have exactly the three members that are sent, so the same value serves as input and
// as expected output.
Json frames(int count)
{
    return Json(std::vector<Json>(static_cast<std::size_t>(count),
                                  py::loads("{\"file\": \"a.cpp\", \"function\": \"f\", \"line\": 1}")));
}

}  // namespace

// The data slots feed crash and problem, which share change and outcome and differ in the report
// they start from and in its builder. The first and last slots look at whole reports: which
// members they hold, and which bytes they become.
class OutboundReportTest : public QObject {
    Q_OBJECT
private slots:
    void version_one_carries_exactly_eight_members()
    {
        const Json wire = build_outbound_report(crash_report(1));
        // The local report has ten members; without diagnostics and offered, eight remain.
        QCOMPARE(wire.size(), std::size_t(8));
        QVERIFY(!wire.contains("diagnostics"));
        QVERIFY(!wire.contains("offered"));
        QCOMPARE(wire["session_id"], Json(SESSION));
        // The frame started with four members, and locals must be gone.
        QCOMPARE(wire["stack"][0].size(), std::size_t(3));
        for (const int version : {2, 3}) {
            // Versions 2 and 3 add the diagnostics as the ninth member. The snapshots differ
            // between the two versions, but the count of top-level members does not.
            QCOMPARE(build_outbound_report(crash_report(version)).size(), std::size_t(9));
        }
    }

    // The version column picks the report to start from, and the other three give the place, the
    // JSON text to put there and the expected outcome. Rows that test the version itself start
    // from version 1 and overwrite it.
    void crash_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString unsupported = "!The diagnostic report version is not supported.";
        const QString identifier = "!The diagnostic report identifier is not valid.";
        const QString line = "!The diagnostic line number is not valid.";
        const QString stack = "!The diagnostic stack is not valid.";
        // The versions 1, 2 and 3 are supported, so 0 and 4 are the nearest refused numbers.
        QTest::newRow("version 0") << 1 << "/report_version"
                                   << "0" << unsupported;
        QTest::newRow("version 4") << 1 << "/report_version"
                                   << "4" << unsupported;
        QTest::newRow("version missing") << 1 << "/report_version" << REMOVE << unsupported;
        QTest::newRow("version as text") << 1 << "/report_version"
                                         << "\"1\"" << unsupported;
        // From version 2 on the diagnostics are required, and leaving them out brings the same
        // message as a malformed snapshot.
        QTest::newRow("v2 without diagnostics")
            << 2 << "/diagnostics" << REMOVE << "!The diagnostic snapshot is not valid.";
        // Erasing the background failure leaves version 3 with a section too few.
        QTest::newRow("v3 with v2 diagnostics")
            << 3 << "/diagnostics/background_failure" << REMOVE << "!The diagnostic snapshot is not valid.";
        // Version 1 does not send the diagnostics, so even a bare 42 there does not stop the
        // report.
        QTest::newRow("v1 diagnostics not checked") << 1 << "/diagnostics"
                                                    << "42"
                                                    << "";
        // The identifier must have exactly 32 digits, so one fewer and one more are both refused.
        QTest::newRow("31 digits") << 1 << "/session_id" << ('"' + QString(31, 'a') + '"') << identifier;
        QTest::newRow("33 digits") << 1 << "/session_id" << ('"' + QString(33, 'a') + '"') << identifier;
        // Blanks are not stripped from an identifier, although they are from an email address.
        QTest::newRow("padded session") << 1 << "/session_id" << ("\" " + QString(32, 'a') + "\"") << identifier;
        QTest::newRow("session missing") << 1 << "/session_id" << REMOVE << identifier;
        // A missing error type is replaced by a fixed word. The next rows show that a value which
        // is present but unfit is refused instead.
        QTest::newRow("error type missing") << 1 << "/error_type" << REMOVE << "\"Unavailable\"";
        QTest::newRow("error type empty") << 1 << "/error_type"
                                          << "\"\"" << DIAGNOSTIC;
        QTest::newRow("error type null") << 1 << "/error_type"
                                         << "null" << DIAGNOSTIC;
        // The content of the name is wrong here, so the message names the field; wrong length or
        // kind brings the general one.
        QTest::newRow("error type with digit first") << 1 << "/error_type"
                                                     << "\"9Error\""
                                                     << "!The diagnostic error type is not valid.";
        QTest::newRow("template type name") << 1 << "/error_type"
                                            << "\"std.vector<int>\""
                                            << "!The diagnostic error type is not valid.";
        QTest::newRow("error type of 81") << 1 << "/error_type" << ('"' + QString(81, 'E') + '"') << DIAGNOSTIC;
        // A missing stack becomes an empty list and the report still goes out.
        QTest::newRow("stack missing") << 1 << "/stack" << REMOVE << "[]";
        // The limit is 40 frames here, against 12 in a background failure.
        QTest::newRow("40 frames") << 1 << "/stack" << QString::fromStdString(frames(40).dump())
                                   << QString::fromStdString(py::dumps(frames(40)));
        QTest::newRow("41 frames") << 1 << "/stack" << QString::fromStdString(frames(41).dump()) << stack;
        QTest::newRow("frame not a mapping") << 1 << "/stack/0"
                                             << "[]" << stack;
        QTest::newRow("frame file with slash") << 1 << "/stack/0/file"
                                               << "\"src/main.cpp\""
                                               << "!Diagnostic filenames must not contain paths.";
        // Two levels of escaping apply: four backslashes in the C++ literal become two in the JSON
        // text and one in the parsed name.
        QTest::newRow("frame file with backslash") << 1 << "/stack/0/file"
                                                   << "\"src\\\\main.cpp\""
                                                   << "!Diagnostic filenames must not contain paths.";
        // The name is both too long, at 1 + 100 = 101 characters, and a path. The general message
        // shows that the length is tested first.
        QTest::newRow("frame file of 101 with slash")
            << 1 << "/stack/0/file" << ("\"/" + QString(100, 'f') + '"') << DIAGNOSTIC;
        QTest::newRow("line 0") << 1 << "/stack/0/line"
                                << "0"
                                << "0";
        // The bounds 0 and 10000000 are inclusive, and the two rows after this one step just
        // outside them.
        QTest::newRow("line 10000000") << 1 << "/stack/0/line"
                                       << "10000000"
                                       << "10000000";
        QTest::newRow("line -1") << 1 << "/stack/0/line"
                                 << "-1" << line;
        QTest::newRow("line 10000001") << 1 << "/stack/0/line"
                                       << "10000001" << line;
        // Line numbers are converted leniently, unlike the integers of a snapshot: digits in a
        // string count, with blanks around them.
        QTest::newRow("line padded text") << 1 << "/stack/0/line"
                                          << "\" 12 \""
                                          << "12";
        // The fraction is dropped, not rounded, so 12.9 gives 12 and not 13.
        QTest::newRow("line 12.9") << 1 << "/stack/0/line"
                                   << "12.9"
                                   << "12";
        // A boolean counts as a number here, and true goes out as 1.
        QTest::newRow("line true") << 1 << "/stack/0/line"
                                   << "true"
                                   << "1";
        // Text must spell a whole number. The same fraction given as a JSON number would be cut to
        // 12.
        QTest::newRow("line text 12.5") << 1 << "/stack/0/line"
                                        << "\"12.5\"" << line;
        QTest::newRow("line null") << 1 << "/stack/0/line"
                                   << "null" << line;
        // Infinity is no standard JSON, but py::loads reads it. It has no integer form, so it must
        // be refused before a conversion.
        QTest::newRow("line infinity") << 1 << "/stack/0/line"
                                       << "Infinity" << line;
        // Forty nines exceed a 64-bit integer, so the row covers text that overflows and must end
        // in the ordinary message.
        QTest::newRow("line huge text") << 1 << "/stack/0/line" << ('"' + QString(40, '9') + '"') << line;
        // The reason has no replacement value, in contrast to the error type and the stack.
        QTest::newRow("reason missing") << 1 << "/reason" << REMOVE << DIAGNOSTIC;
        QTest::newRow("system of 121") << 1 << "/system" << ('"' + QString(121, 's') + '"') << DIAGNOSTIC;
    }
    void crash()
    {
        QFETCH(int, version);
        QFETCH(QString, place);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Json local = crash_report(version);
        change(local, place, value);
        // Kept so that the last check can show that neither success nor refusal altered the local
        // report.
        const Json before = local;
        // An empty expectation: the report passes, whatever is at that place.
        const QString got = outcome(build_outbound_report, local, expected.isEmpty() ? QString() : place);
        if (expected.isEmpty()) {
            // The marker of a refusal is all that is looked for, so such a row says that the
            // report passes and nothing about its content.
            QVERIFY2(!got.startsWith('!'), qPrintable(got));
        } else {
            QCOMPARE(got, expected);
        }
        QCOMPARE(local, before);
    }

    // These rows start from the valid problem report, so no version column is needed.
    void problem_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString invalid = "!The problem report is not valid.";
        const QString email = "!The optional reply email address is not valid.";
        // The report must have exactly its eleven members. Taking one away and adding one bring
        // the same message.
        QTest::newRow("ten keys") << "/steps" << REMOVE << invalid;
        QTest::newRow("twelve keys") << "/offered"
                                     << "false" << invalid;
        QTest::newRow("other type") << "/report_type"
                                    << "\"crash\"" << invalid;
        // Problem reports have a version number of their own, and 2 is refused here although crash
        // reports accept it.
        QTest::newRow("version 2") << "/report_version"
                                   << "2"
                                   << "!The problem report version is not supported.";
        QTest::newRow("identifier lower-cased")
            << "/report_id" << ('"' + QString(32, 'A') + '"') << ('"' + QString(32, 'a') + '"');
        QTest::newRow("identifier of 31")
            << "/report_id" << ('"' + QString(31, 'a') + '"') << "!The problem report identifier is not valid.";
        // A category must match to the letter: it is neither lower-cased nor, as the next row
        // shows, stripped.
        QTest::newRow("category in capitals") << "/category"
                                              << "\"PERFORMANCE\""
                                              << "!The problem category is not valid.";
        QTest::newRow("category with space") << "/category"
                                             << "\"other \""
                                             << "!The problem category is not valid.";
        QTest::newRow("email stripped") << "/reply_email"
                                        << "\" a@example.org \""
                                        << "\"a@example.org\"";
        QTest::newRow("email empty") << "/reply_email"
                                     << "\"\""
                                     << "\"\"";
        // The address is optional in content but not in kind, so null and false are refused and do
        // not count as left out.
        QTest::newRow("email null") << "/reply_email"
                                    << "null" << email;
        QTest::newRow("email false") << "/reply_email"
                                     << "false" << email;
        // The part after the at sign needs more than a single label.
        QTest::newRow("email single label") << "/reply_email"
                                            << "\"a@localhost\"" << email;
        // Null is turned into an empty text, so the receiver gets a string in either case. Steps
        // made of blanks and line breaks shrink to the same in the next row.
        QTest::newRow("steps null") << "/steps"
                                    << "null"
                                    << "\"\"";
        QTest::newRow("steps blank") << "/steps"
                                     << "\" \\n \""
                                     << "\"\"";
        // One character more than 2000 is refused, not cut off.
        QTest::newRow("steps of 2001") << "/steps" << ('"' + QString(2001, 's') + '"') << PROBLEM;
        // The description is required, so blanks alone are refused, whereas the steps may be
        // blank.
        QTest::newRow("description blank") << "/description"
                                           << "\"  \"" << PROBLEM;
        // A line feed is allowed, as in the description of the valid report, but a carriage return
        // is not turned into one.
        QTest::newRow("description with CR") << "/description"
                                             << "\"a\\r\\nb\"" << PROBLEM;
        // The creation time brings the diagnostic message even inside a problem report.
        QTest::newRow("created_at empty") << "/created_at"
                                          << "\"\"" << DIAGNOSTIC;
        QTest::newRow("diagnostics null") << "/diagnostics"
                                          << "null"
                                          << "null";
        // The report version is 1, yet the diagnostics must have the version 3 shape; a version 2
        // snapshot lacks the background failure and the cleanup counters.
        QTest::newRow("diagnostics checked as v3")
            << "/diagnostics" << QString::fromStdString(test::valid_snapshot(2).dump())
            << "!The diagnostic snapshot is not valid.";
    }
    // The whole expected text is compared, so a row that passes checks the normalised value and a
    // refused one the exact message.
    void problem()
    {
        QFETCH(QString, place);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Json local = problem_report();
        change(local, place, value);
        QCOMPARE(outcome(build_outbound_problem_report, local, place), expected);
    }

    // Golden bytes: sorted, compact, printable ASCII only, DEL and non-BMP escaped.
    void wire_bytes()
    {
        Json local = problem_report();
        // U+1F600 lies above 0xFFFF and needs a surrogate pair: 0xF600 remains after subtracting
        // 0x10000, which gives d83d and de00. The text also holds DEL, quotes, a backslash, a
        // slash that must stay unescaped, and a line feed.
        local["description"] = "Caf\u00e9 \U0001F600\x7f\"q\"\\/\nend";
        const std::string body = serialise_report(build_outbound_problem_report(local));
        QCOMPARE(QString::fromStdString(body),
                 QStringLiteral(
                     "{\"category\":\"performance\",\"created_at\":\"2026-12-18T03:00:00+00:00\","
                     "\"description\":\"Caf\\u00e9 \\ud83d\\ude00\\u007f\\\"q\\\"\\\\/\\nend\",\"diagnostics\":null,"
                     "\"reply_email\":\"someone@example.org\",\"report_id\":\"abcdef0123456789abcdef0123456789\","
                     "\"report_type\":\"manual_problem\",\"report_version\":1,\"steps\":\"\","
                     "\"system\":\"Linux 6.1.0\",\"veldran_version\":\"2.0.0\"}"));
        // A byte of unescaped UTF-8 fails this test whether char is signed or not: it is then
        // either below 0x20 or above 0x7e.
        QVERIFY(std::all_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }));

        const Json crash = build_outbound_report(crash_report(3));
        const std::string crash_body = serialise_report(crash);
        // The scale must stay a real number in the text, with its decimal, and not shrink to 1.
        QVERIFY(crash_body.find("\"display_scale\":1.0,") != std::string::npos);
        QVERIFY(crash_body.find("\"python_version\":\"12.2.0\"") != std::string::npos);
        // The exact text up to the closing bracket shows that the frame has no fourth member.
        QVERIFY(crash_body.find("\"stack\":[{\"file\":\"main.cpp\",\"function\":\"run\",\"line\":12}]") !=
                std::string::npos);
        // Insertion order does not matter.
        Json reversed = Json::object();
        std::vector<std::pair<std::string, Json>> members;
        for (const auto &item : crash.items()) {
            // Inserting at the front reverses the members, so the copy below is filled from the
            // last one to the first.
            members.emplace(members.begin(), item.key(), item.value());
        }
        for (const auto &[key, value] : members) {
            reversed[key] = value;
        }
        // Equal bytes mean that the order of the output comes from the serialiser and not from how
        // the report was put together.
        QCOMPARE(serialise_report(reversed), crash_body);
    }
};

QTEST_GUILESS_MAIN(OutboundReportTest)
#include "test_outbound_report.moc"
