// The performance record: content-free timing records, their display per workspace and
// the JSON-lines log.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"

#include "analysis/statistics/corpus_statistics.h"
#include "resources/veldran_resources.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Comparing serialised text is stricter than comparing JSON values: it also pins the number format
// and the member order, so "2.0" and "2" count as different.
QString text_of(const veldran::ordered_json &value) { return QString::fromStdString(veldran::py::dumps(value)); }

}  // namespace

// Each test builds its own Main, calls record_performance and then checks where the record ends
// up: the returned JSON, the services area's history, display entries and diagnostic action, and
// the log file when one is configured. The windows are separate, but the scratch folder and the
// process environment are shared, so a test must not rely on what an earlier one left there.
class TestPerformanceRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void golden_log_line();
    void corpus_words_come_from_the_last_statistics();
    // Qt Test pairs the two slots by name: the one ending in _data fills the rows, then its
    // partner runs once for each row. Renaming only one of them breaks the pairing.
    void values_are_bounded_data();
    void values_are_bounded();
    void project_size_data();
    void project_size();
    void display_goes_to_the_operations_workspace_data();
    void display_goes_to_the_operations_workspace();
    void display_false_keeps_the_entries();
    void details_text();
    void history_keeps_the_last_200();
    void unwritable_log_loses_only_the_line();

private:
    // One folder serves the whole run and is deleted with the test object. Files written by one
    // test are still there for the next, hence the different file names and the removal of old
    // logs.
    QTemporaryDir scratch_;
};

void TestPerformanceRecord::initTestCase()
{
    QVERIFY(scratch_.isValid());
    // This has to come before the first Main is built, so that whatever looks up the XDG
    // configuration folder finds the scratch one and not the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch_.filePath("config")));
    veldran_init_resources();
}

// Runs before each test and each data row. An environment variable outlives the test that set it,
// so without this a later test would go on appending to an earlier test's log.
void TestPerformanceRecord::init() { qunsetenv("VELDRAN_PERFORMANCE_LOG"); }

// Pins the log byte for byte: member order, spacing, number format, raw UTF-8 and one line per
// record. The log is read while the window still exists, so each line must have reached the file
// by the time record_performance returns.
void TestPerformanceRecord::golden_log_line()
{
    const QString log_path = scratch_.filePath("perf.jsonl");
    QFile::remove(log_path);
    qputenv("VELDRAN_PERFORMANCE_LOG", QFile::encodeName(log_path));
    QFile project(scratch_.filePath("Study.veldran"));
    QVERIFY(project.open(QIODevice::WriteOnly));
    // Five bytes, which come back as "project_size_bytes": 5 in both lines.
    project.write("12345");
    project.close();

    Main window;
    // A fixed clock makes the timestamp predictable; both records carry the same second.
    window.shared_state._local_now = [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 30, 7)); };
    window.shared_state.veldran_file_name = project.fileName();
    window.listview_files_conc->addItems({"a.txt", "b.txt"});
    window.shared_state.actual_speaker_code_names = QStringList{"INT"};
    // "tokenise" is given twice. The later value replaces the earlier one but keeps its first
    // position, and -1 is raised to 0, so the log shows 0.0 ahead of "zählen". The elapsed 2 is
    // written as 2.0, and the count 7.9 is cut to 7.
    const auto record = window.record_performance(
        "Word list", 2, {{"tokenise", 0.00001}, {"z\u00e4hlen", 0.25}, {"tokenise", -1}}, true, QString(), true, 7.9);
    // Leaves out the count, which is logged as null, and passes no phases, which gives an empty
    // object and not a missing member. The dash and the accented letter must reach the file
    // unescaped.
    window.record_performance("Dududividur \u2014 \u00e9", 0.1, {}, false);

    QFile log(log_path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The non-ASCII letters are spelled as UTF-8 bytes. A hex escape swallows every hex digit that
    // follows it, so when editing, make sure the next character is not one of 0-9 or a-f; "h"
    // after \xa4 is fine.
    const QByteArray expected =
        "{\"timestamp\": \"2026-01-05T09:30:07\", \"operation\": \"Word list\", \"elapsed_seconds\": 2.0, "
        "\"success\": true, \"phases\": {\"tokenise\": 0.0, \"z\xc3\xa4hlen\": 0.25}, \"corpus_rows\": 0, "
        "\"corpus_words\": null, \"text_files\": 2, \"speakers\": 1, \"result_count\": 7, "
        "\"project_size_bytes\": 5}\n"
        "{\"timestamp\": \"2026-01-05T09:30:07\", \"operation\": \"Dududividur \xe2\x80\x94 \xc3\xa9\", "
        "\"elapsed_seconds\": 0.1, \"success\": false, \"phases\": {}, \"corpus_rows\": 0, \"corpus_words\": null, "
        "\"text_files\": 2, \"speakers\": 1, \"result_count\": null, \"project_size_bytes\": 5}\n";
    QCOMPARE(log.readAll(), expected);
    // The history holds the same record that is returned.
    QCOMPARE(text_of(window.services_part().services_area().performance_history().front()), text_of(record));
    // The second operation is not a recognised one, so the diagnostic action left by "Word list"
    // is replaced by "unknown" and not kept.
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("unknown"));
}

// The word count is taken from the cached statistics result. Until there is one the member is
// null, which keeps "not counted yet" apart from a corpus of 0 words.
void TestPerformanceRecord::corpus_words_come_from_the_last_statistics()
{
    Main window;
    QVERIFY(window.record_performance("Open", 1.0, {}, true)["corpus_words"].is_null());
    auto statistics = std::make_shared<veldran::CorpusStatisticsRecord>();
    statistics->overview.words = 1234567;
    window.statistics_part().statistics_area().set_cached_result(statistics, -1, std::nullopt);
    QCOMPARE(window.record_performance("Open", 1.0, {}, true)["corpus_words"], veldran::ordered_json(1234567));
}

void TestPerformanceRecord::values_are_bounded_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("phase");
    QTest::addColumn<double>("count");  // NaN: none given
    QTest::addColumn<QString>("expected");

    // The column holds plain doubles, so NaN stands for a count that was not given; 0 and negative
    // numbers are real inputs here. NaN never equals itself, so the test has to use std::isnan to
    // recognise it.
    const double none = std::nan("");
    QTest::newRow("a negative time") << -0.5 << -1.0 << none
                                     << R"({"elapsed_seconds": 0.0, "phases": {"p": 0.0}, "result_count": null})";
    QTest::newRow("a tiny time keeps its digits")
        << 1e-05 << 123456789.125 << 3.0
        << R"({"elapsed_seconds": 1e-05, "phases": {"p": 123456789.125}, "result_count": 3})";
    // A negative count becomes 0, not null: null is kept for a count that was not given.
    QTest::newRow("a negative count") << 1.0 << 0.5 << -3.0
                                      << R"({"elapsed_seconds": 1.0, "phases": {"p": 0.5}, "result_count": 0})";
    // Cutting gives 7 where rounding would give 8.
    QTest::newRow("a fractional count is cut")
        << 1.0 << 0.5 << 7.9 << R"({"elapsed_seconds": 1.0, "phases": {"p": 0.5}, "result_count": 7})";
}

void TestPerformanceRecord::values_are_bounded()
{
    QFETCH(double, elapsed);
    QFETCH(double, phase);
    QFETCH(double, count);
    QFETCH(QString, expected);

    Main window;
    const auto record = window.record_performance("Open", elapsed, {{"p", phase}}, true, QString(), true,
                                                  std::isnan(count) ? std::nullopt : std::optional<double>(count));
    // Only the three bounded members are compared, so the rows need not repeat the timestamp and
    // the corpus figures.
    const veldran::ordered_json picked = {{"elapsed_seconds", record["elapsed_seconds"]},
                                          {"phases", record["phases"]},
                                          {"result_count", record["result_count"]}};
    QCOMPARE(text_of(picked), expected);
    // With no project open and no path given, the member is left out altogether and is not null.
    QVERIFY(!record.contains("project_size_bytes"));
}

// Three outcomes are told apart: no path leaves the member out, a path whose file does not exist
// gives null, and an existing file gives its size in bytes.
void TestPerformanceRecord::project_size_data()
{
    QTest::addColumn<QString>("open_project");  // "file": an existing 5-byte file
    QTest::addColumn<QString>("given_path");
    QTest::addColumn<QString>("expected");  // the member's JSON, or "absent"

    QTest::newRow("no path at all") << ""
                                    << ""
                                    << "absent";
    QTest::newRow("the open project") << "file"
                                      << ""
                                      << "5";
    QTest::newRow("a project file that is gone") << "missing"
                                                 << ""
                                                 << "null";
    // The open project exists and has 5 bytes, yet null is expected: a given path that fails does
    // not fall back to the open project.
    QTest::newRow("a given path wins") << "file"
                                       << "missing"
                                       << "null";
    QTest::newRow("a given path without a project") << ""
                                                    << "file"
                                                    << "5";
}

void TestPerformanceRecord::project_size()
{
    QFETCH(QString, open_project);
    QFETCH(QString, given_path);
    QFETCH(QString, expected);

    const QString file = scratch_.filePath("sized.veldran");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("abcde");
    out.close();
    // Turns a row's word into a path inside the scratch folder, whose name differs from run to
    // run. An empty word gives an empty path, meaning none was given.
    const auto resolve = [&](const QString &which) {
        return which == "file" ? file : which == "missing" ? scratch_.filePath("gone.veldran") : QString();
    };

    Main window;
    if (!open_project.isEmpty()) {
        window.shared_state.veldran_file_name = resolve(open_project);
    }
    const auto record = window.record_performance("Save", 1.0, {}, true, resolve(given_path));
    if (expected == "absent") {
        QVERIFY(!record.contains("project_size_bytes"));
    } else {
        QCOMPARE(text_of(record["project_size_bytes"]), expected);
    }
}

// The workspace and the diagnostic action are looked up independently: "Transcript" has a
// workspace but an unknown action, while "Save" has an action but no workspace. The workspace
// lookup is case-sensitive, so "concordance" goes to the global entry.
void TestPerformanceRecord::display_goes_to_the_operations_workspace_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("workspace");  // empty: the global entry
    QTest::addColumn<QString>("diagnostic");

    QTest::newRow("Dududividur") << "Dududividur"
                                 << "search"
                                 << "unknown";
    QTest::newRow("Word list") << "Word list"
                               << "words"
                               << "word_list";
    QTest::newRow("Sequences") << "Sequences"
                               << "sequences"
                               << "sequences";
    QTest::newRow("Statistics") << "Statistics"
                                << "stats"
                                << "statistics";
    QTest::newRow("Transcript") << "Transcript"
                                << "file"
                                << "unknown";
    QTest::newRow("Import") << "Import"
                            << "import"
                            << "import";
    QTest::newRow("a lower-case name is no workspace's") << "concordance"
                                                         << ""
                                                         << "concordance";
    QTest::newRow("Save") << "Save"
                          << ""
                          << "save";
    QTest::newRow("CSV export") << "CSV export"
                                << ""
                                << "csv_export";
    QTest::newRow("Clipboard add") << "Clipboard add"
                                   << ""
                                   << "clipboard_add";
}

void TestPerformanceRecord::display_goes_to_the_operations_workspace()
{
    QFETCH(QString, operation);
    QFETCH(QString, workspace);
    QFETCH(QString, diagnostic);

    Main window;
    window.record_performance(operation, 1.234);
    // The summary shows two decimals, so 1.234 becomes "1.23 s".
    const QString summary = operation + ": 1.23 s";
    if (workspace.isEmpty()) {
        // An operation fills either the global entry or exactly one workspace's entry, so each
        // branch also checks that the other place stayed empty.
        QVERIFY(window.services_part().services_area().global_performance_display());
        QCOMPARE(window.services_part().services_area().global_performance_display()->first, summary);
        QVERIFY(window.services_part().services_area().performance_display_by_workspace().isEmpty());
    } else {
        QVERIFY(!window.services_part().services_area().global_performance_display());
        QCOMPARE(window.services_part().services_area().performance_display_by_workspace().keys(),
                 QStringList{workspace});
        QCOMPARE(window.services_part().services_area().performance_display_by_workspace().value(workspace).first,
                 summary);
    }
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), diagnostic);
}

// Turning the display off holds back only what the user sees. The history, the log and the
// diagnostic action still take in each record.
void TestPerformanceRecord::display_false_keeps_the_entries()
{
    const QString log_path = scratch_.filePath("quiet.jsonl");
    QFile::remove(log_path);
    qputenv("VELDRAN_PERFORMANCE_LOG", QFile::encodeName(log_path));
    Main window;
    // Fills the global entry first, so that the quiet calls have something they could wrongly
    // overwrite.
    window.record_performance("Open", 1.0);
    const auto global = window.services_part().services_area().global_performance_display();
    // "Save" would replace the global entry and "Word list" would add one for its workspace, so
    // the two calls cover both display routes.
    window.record_performance("Save", 2.0, {}, true, QString(), false);
    window.record_performance("Word list", 2.0, {}, true, QString(), false);
    QCOMPARE(window.services_part().services_area().global_performance_display(), global);
    QVERIFY(window.services_part().services_area().performance_display_by_workspace().isEmpty());
    QCOMPARE(window.services_part().services_area().performance_history().size(), std::size_t(3));
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("word_list"));
    QFile log(log_path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Each record ends in one newline, so three newlines mean three lines, the two quiet ones
    // included.
    QCOMPARE(log.readAll().count('\n'), 3);
}

void TestPerformanceRecord::details_text()
{
    Main window;
    window.listview_files_conc->addItems({"a.txt", "b.txt", "c.txt"});
    // More than a thousand speakers are needed to show the thousands separator, "1,234".
    for (int i = 0; i < 1234; ++i) {
        window.shared_state.actual_speaker_code_names << QStringLiteral("S%1").arg(i);
    }
    window.record_performance("Sequences", 12.345, {{"count", 10.004}, {"order", 2.3449}}, 1);
    const auto entry = window.services_part().services_area().performance_display_by_workspace().value("sequences");
    QCOMPARE(entry.first, QString("Sequences: 12.35 s"));
    // Phases are listed in the order given, with two decimals: 10.004 becomes 10.00 and 2.3449
    // becomes 2.34. The corpus words, result count and project size have no value in this record
    // and get no line.
    QCOMPARE(entry.second, QString("Sequences: 12.35 seconds\n"
                                   "Status: Completed\n"
                                   "count: 10.00 seconds\n"
                                   "order: 2.34 seconds\n"
                                   "Corpus rows: 0\n"
                                   "Text files: 3\n"
                                   "Speakers: 1,234"));
    // A workspace holds one entry, so this replaces the one above. Only its first two lines are
    // compared, and 0.004 is shown as 0.00.
    window.record_performance("Sequences", 0.004, {}, false);
    QCOMPARE(window.services_part()
                 .services_area()
                 .performance_display_by_workspace()
                 .value("sequences")
                 .second.section('\n', 0, 1),
             QString("Sequences: 0.00 seconds\nStatus: Failed"));
}

// The history runs from oldest to newest and drops from the front: after 201 records "Op 1" is
// gone, "Op 2" comes first and "Op 201" last.
void TestPerformanceRecord::history_keeps_the_last_200()
{
    Main window;
    for (int i = 1; i <= 201; ++i) {
        window.record_performance(QStringLiteral("Op %1").arg(i), 0.0, {}, true, QString(), false);
    }
    QCOMPARE(window.services_part().services_area().performance_history().size(), std::size_t(200));
    QCOMPARE(window.services_part().services_area().performance_history().front()["operation"].get<std::string>(),
             std::string("Op 2"));
    QCOMPARE(window.services_part().services_area().performance_history().back()["operation"].get<std::string>(),
             std::string("Op 201"));
}

void TestPerformanceRecord::unwritable_log_loses_only_the_line()
{
    // The parent folders do not exist and are not created for the log, so the file cannot be
    // opened. The record must still reach the history, the display and the diagnostic action.
    qputenv("VELDRAN_PERFORMANCE_LOG", QFile::encodeName(scratch_.filePath("no/such/folder/perf.jsonl")));
    Main window;
    window.record_performance("Import", 3.0);
    QVERIFY(!QFile::exists(scratch_.filePath("no/such/folder/perf.jsonl")));
    QCOMPARE(window.services_part().services_area().performance_history().size(), std::size_t(1));
    QCOMPARE(window.services_part().services_area().performance_display_by_workspace().value("import").first,
             QString("Import: 3.00 s"));
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("import"));
}

// Supplies main() with the application object that widgets need before a Main can be built. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPerformanceRecord)
#include "test_performance_record.moc"
