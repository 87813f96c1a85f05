// The crash-diagnostics session of the real window: the marker and crash files byte for
// byte, what a left-behind marker becomes, a second instance beside the first, the
// background failure records, and that everything written passes the report checks and
// holds nothing of the user's project.

#include "base/uncaught_error_hooks.h"
#include "base/veldran_version.h"
#include "resources/veldran_resources.h"
#include "services/outbound_report.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/settings/settings_part.h"
#include "window/shell/shell_part.h"
#include "window/word_list/word_list_part.h"

#include "window/concordance/concordance_area.h"
#include "window/diagnostics/diagnostics_area.h"
#include "window/word_list/word_list_area.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QListWidget>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

#include <sys/utsname.h>

#include <thread>

using veldran::ordered_json;

namespace {

// A file that cannot be opened gives JSON null instead of stopping the test here, so the caller's
// checks on the fields have to notice it.
ordered_json read_json(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    // The bytes are held in a named variable because the string view below only points into them.
    const QByteArray bytes = file.readAll();
    return veldran::py::loads(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A missing file and an empty one both give an empty array; callers that need to know the
// difference have to check for existence.
QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    // The data directory of a test is new and may not exist yet, so the parents are created first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY leaves just this helper. The failure is recorded, but the calling test goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives bare names, sorted, so callers put the directory in front. The session identifier comes
// before the time in a name and therefore decides the order first. A directory that does not exist
// yet gives an empty list.
QStringList crash_files()
{
    return QDir(Main::crash_diagnostics_directory())
        .entryList({QStringLiteral("crash-*.json")}, QDir::Files, QDir::Name);
}

QString random_marker(QRandomGenerator &random)
{
    // The number is padded to eight hexadecimal digits, so 0x1a2b gives "zq00001a2bx". The letters
    // z, q and x are no hexadecimal digits, so a marker cannot turn up by chance inside a session
    // identifier.
    return QStringLiteral("zq%1x").arg(random.generate(), 8, 16, QLatin1Char('0'));
}

}  // namespace

// Runs real Main windows against a throwaway home directory and reads what they leave on disk. A
// session opens with prepare_crash_diagnostics_session(), which writes the marker, and ends with
// finish_crash_diagnostics_session(), which removes it if it is still the session's own. A marker
// found at the next prepare becomes a crash file, so tests create one by hand or leave one lying
// to play a crash. The tests share no windows, only the two directory fields.
class TestDiagnosticsCrashSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each row of a data-driven test as well, so one
    // row's marker cannot be found by the next.
    void init();
    void cleanup();
    void marker_and_crash_file_bytes();
    void crash_files_and_marker_are_owner_only();
    void left_behind_marker_data();
    void left_behind_marker();
    void second_instance_keeps_the_first_marker();
    void crash_files_fit_the_receiver_data();
    void crash_files_fit_the_receiver();
    void background_failures_data();
    void background_failures();
    void analysis_failure_slot();
    void uncaught_error_of_a_slot_is_recorded();
    void snapshots_pass_the_report_checks();
    void offer_copies_and_marks_the_file();

private:
    // Lives as long as the test object and deletes the whole tree at the end, including the data
    // directories of the single tests.
    QTemporaryDir home_;
    // Data directory of the running test or row, set anew in init(). Tests compare paths with it
    // and search it for leaked text.
    QString data_;
};

void TestDiagnosticsCrashSession::initTestCase()
{
    QVERIFY(home_.isValid());
    // Both variables have to be set before the first Main is built, or a window could read and
    // write the settings of the person running the tests.
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    veldran_init_resources();
}

void TestDiagnosticsCrashSession::init()
{
    // A random suffix gives a directory without a marker or crash files, on which the exact file
    // counts in the tests depend.
    data_ = home_.filePath(QStringLiteral("data-") + QString::number(QRandomGenerator::global()->generate()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_));
}

void TestDiagnosticsCrashSession::cleanup()
{
    // The windows of a test are local to it and gone by now. An error hook still set here would
    // carry over into the next test.
    QVERIFY(!veldran::process_error_hook());
    QVERIFY(!veldran::thread_error_hook());
}

void TestDiagnosticsCrashSession::marker_and_crash_file_bytes()
{
    // Two-space indentation, sorted keys, ASCII escapes (a pair for U+1F600), Python's
    // float form and no line break at the end.
    ordered_json value = ordered_json::object();
    // "b" goes in before "a" on purpose: ordered_json keeps the order of insertion, so the sorted
    // output has to come from the writer.
    value["b"] = ordered_json::array({1, 2.0, nullptr, true});
    value["a"] = "\u00e9\U0001F600";
    // Empty containers are written as {} and [] on one line, without the line breaks that filled
    // ones get.
    value["c"] = ordered_json::object();
    value["d"] = ordered_json::array();
    QCOMPARE(QByteArray::fromStdString(DiagnosticsArea::crash_diagnostics_json(value)),
             QByteArray("{\n  \"a\": \"\\u00e9\\ud83d\\ude00\",\n  \"b\": [\n    1,\n    2.0,\n    null,\n    "
                        "true\n  ],\n  \"c\": {},\n  \"d\": []\n}"));

    // The payload carries just what the caller knows. The writer adds the time, the offered flag,
    // the report version, the session identifier, the system and the program version.
    ordered_json payload = ordered_json::object();
    payload["reason"] = "Unhandled application error";
    payload["error_type"] = "std.bad_alloc";
    payload["stack"] = ordered_json::array({ordered_json{{"file", "a.cpp"}, {"function", "run"}, {"line", 7}}});
    payload["diagnostics"] = ordered_json{{"x", 1.5}};
    // The identifier is cleaned before use: "AB-CD" loses its hyphen and becomes lower case, so
    // "abcd" stands in the file name and in the record.
    const QString path = DiagnosticsArea::write_crash_diagnostic(payload, QStringLiteral("AB-CD"));
    QVERIFY(
        QFileInfo(path).fileName().contains(QRegularExpression(QStringLiteral("^crash-abcd-\\d{8}T\\d{6}Z\\.json$"))));
    const ordered_json written = read_json(path);
    struct utsname names {};
    ::uname(&names);
    // The creation time cannot be known beforehand, so it is taken from the written file and
    // checked on its own further down. The rest is spelled out, with the system as the name and
    // release that uname() reports.
    const std::string expected =
        std::string("{\n  \"created_at\": \"") + written["created_at"].get<std::string>() +
        "\",\n  \"diagnostics\": {\n    \"x\": 1.5\n  },\n  \"error_type\": \"std.bad_alloc\",\n  \"offered\": false,\n"
        "  \"reason\": \"Unhandled application error\",\n  \"report_version\": 3,\n  \"session_id\": \"abcd\",\n"
        "  \"stack\": [\n    {\n      \"file\": \"a.cpp\",\n      \"function\": \"run\",\n      \"line\": 7\n    }\n"
        "  ],\n  \"system\": \"" +
        names.sysname + " " + names.release + "\",\n  \"veldran_version\": \"" + VELDRAN_VERSION + "\"\n}";
    QCOMPARE(read_bytes(path), QByteArray::fromStdString(expected));
    QVERIFY(
        QDateTime::fromString(QString::fromStdString(written["created_at"].get<std::string>()), Qt::ISODate).isValid());
    // The time inside the record carries the offset as "+00:00", while the file name uses the
    // compact form ending in "Z".
    QVERIFY(QString::fromStdString(written["created_at"].get<std::string>()).endsWith(QStringLiteral("+00:00")));

    // The marker of a prepared session: its fields, and gone after a normal end.
    Main window;
    QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
    const QString marker = Main::crash_diagnostics_session_marker();
    // Proves that the path follows the XDG_DATA_HOME set in init(); otherwise the test would be
    // working on real user data.
    QVERIFY(marker.startsWith(data_ + QLatin1Char('/')));
    QVERIFY(marker.endsWith(QStringLiteral("/Diagnostics/active-session.json")));
    const ordered_json record = read_json(marker);
    QCOMPARE(record["report_version"].get<int>(), 3);
    QVERIFY(veldran::services::is_session_identifier(record["session_id"].get<std::string>()));
    QCOMPARE(record["veldran_version"].get<std::string>(), std::string(VELDRAN_VERSION));
    QVERIFY(record["diagnostics"].is_object());
    // The heartbeat timer runs exactly as long as the session: active after prepare, stopped after
    // finish.
    QVERIFY(window.diagnostics_part().diagnostics_area().heartbeat_timer()->isActive());
    // The marker is written through a temporary file whose name starts with a dot. None may remain
    // beside it once prepare has returned.
    QCOMPARE(QDir(QFileInfo(marker).path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).size(), 0);
    window.diagnostics_part().finish_crash_diagnostics_session();
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!window.diagnostics_part().diagnostics_area().heartbeat_timer()->isActive());
}

// Crash files and the marker describe the user's session: no other local user reads them.
void TestDiagnosticsCrashSession::crash_files_and_marker_are_owner_only()
{
    // lstat() reads the mode of the path itself, not of a link's target. The mask removes the file
    // type, so 0100600 becomes 0600. A failed call gives 0, which matches none of the expected
    // modes.
    const auto mode = [](const QString &path) {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    const QString crash =
        DiagnosticsArea::write_crash_diagnostic(ordered_json{{"reason", "Unexpected shutdown"}}, "ab");
    QCOMPARE(mode(crash), 0600u);
    // The directories are checked besides the files: 0700 on the crash directory and on its parent
    // keeps other users from even listing the names.
    QCOMPARE(mode(Main::crash_diagnostics_directory()), 0700u);
    QCOMPARE(mode(QFileInfo(Main::crash_diagnostics_directory()).path()), 0700u);
    Main window;
    QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
    // Has to be read while the session is open, since finishing removes the marker.
    QCOMPARE(mode(Main::crash_diagnostics_session_marker()), 0600u);
    window.diagnostics_part().finish_crash_diagnostics_session();
}

void TestDiagnosticsCrashSession::left_behind_marker_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("already_recorded");
    QTest::addColumn<QString>("session");  // the cleaned identifier, empty: a fresh one
    QTest::addColumn<int>("version");      // of the new file, 0: no new file

    const QByteArray session = "0123456789abcdef0123456789abcdef";
    // A marker whose "diagnostics" is an object gives a version 3 record that carries it. Where it
    // is absent or of another type, the record is version 1 and has no such field.
    QTest::newRow("no file yet") << QByteArray("{\"session_id\": \"" + session + "\", \"diagnostics\": {\"a\": 1}}")
                                 << false << QString::fromLatin1(session) << 3;
    // A crash file for this session is already there, so the marker must not produce a second one.
    QTest::newRow("file exists") << QByteArray("{\"session_id\": \"" + session + "\", \"diagnostics\": {}}") << true
                                 << QString() << 0;
    QTest::newRow("cleaned") << QByteArray("{\"session_id\": \"AB-CD\"}") << false << QStringLiteral("abcd") << 1;
    // 32 digits plus "ffff" make 36 characters; the first 32 are kept.
    QTest::newRow("cut to 32") << QByteArray("{\"session_id\": \"" + session + "ffff\", \"diagnostics\": {}}") << false
                               << QString::fromLatin1(session) << 3;
    // An empty marker, broken JSON and a JSON array still prove that a run did not end normally.
    // Each gives a record, but under a fresh identifier because none can be read.
    QTest::newRow("empty") << QByteArray() << false << QString() << 1;
    QTest::newRow("not json") << QByteArray("{oops") << false << QString() << 1;
    QTest::newRow("an array") << QByteArray("[1, 2]") << false << QString() << 1;
    // The parts are judged separately: the identifier is good and kept, the array is dropped, and
    // the version falls to 1.
    QTest::newRow("diagnostics not an object")
        << QByteArray("{\"session_id\": \"" + session + "\", \"diagnostics\": [1]}") << false
        << QString::fromLatin1(session) << 1;
}

void TestDiagnosticsCrashSession::left_behind_marker()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, already_recorded);
    QFETCH(QString, session);
    QFETCH(int, version);
    // The marker has to be on disk before prepare is called, as that is the moment when a
    // left-behind one is looked for.
    write_bytes(Main::crash_diagnostics_session_marker(), marker);
    // A temporary of a write the run never finished.
    write_bytes(QFileInfo(Main::crash_diagnostics_session_marker()).path() +
                    QStringLiteral("/.active-session.json.0123456789abcdef0123456789abcdef.writing"),
                "{");
    // The older crash file holds just "{}", so only its name can tie it to the marker's session.
    if (already_recorded) {
        write_bytes(Main::crash_diagnostics_directory() +
                        QStringLiteral("/crash-0123456789abcdef0123456789abcdef-20250301T141502Z.json"),
                    "{}");
    }
    // The names are noted first and taken out of the later list, so what remains was added by this
    // start, also in the row where a file already exists.
    const QStringList before = crash_files();
    Main window;
    QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
    QStringList added = crash_files();
    for (const QString &name : before) {
        added.removeAll(name);
    }
    QCOMPARE(added.size(), version == 0 ? 0 : 1);
    if (version != 0) {
        const ordered_json record = read_json(Main::crash_diagnostics_directory() + QLatin1Char('/') + added.first());
        // A marker tells that a run ended but not why, hence the fixed reason, the type
        // "Unavailable" and an empty stack.
        QCOMPARE(record["reason"].get<std::string>(), std::string("Unexpected shutdown"));
        QCOMPARE(record["error_type"].get<std::string>(), std::string("Unavailable"));
        QCOMPARE(record["stack"], ordered_json::array());
        QCOMPARE(record["offered"], ordered_json(false));
        QCOMPARE(record["report_version"].get<int>(), version);
        QCOMPARE(record.contains("diagnostics"), version == 3);
        const QString id = QString::fromStdString(record["session_id"].get<std::string>());
        // With an expected identifier the record has to match it exactly. For a fresh one, which
        // is random, only its form can be checked.
        if (!session.isEmpty()) {
            QCOMPARE(id, session);
        } else {
            QVERIFY(veldran::services::is_session_identifier(id.toStdString()));
        }
        QVERIFY(added.first().startsWith(QStringLiteral("crash-") + id + QLatin1Char('-')));
        QVERIFY(!record.contains("started_at"));
    }
    // The new run's marker replaced the old one; no temporary is left.
    QCOMPARE(
        QString::fromStdString(read_json(Main::crash_diagnostics_session_marker())["session_id"].get<std::string>()),
        window.diagnostics_part().diagnostics_area().session_id());
    // Also covers the half-written temporary placed at the top: prepare clears away what an
    // interrupted write left behind.
    QVERIFY(QDir(QFileInfo(Main::crash_diagnostics_session_marker()).path())
                .entryList({QStringLiteral("*.writing")}, QDir::Files | QDir::Hidden)
                .isEmpty());
    window.diagnostics_part().finish_crash_diagnostics_session();
}

void TestDiagnosticsCrashSession::second_instance_keeps_the_first_marker()
{
    Main first;
    QVERIFY(first.diagnostics_part().prepare_crash_diagnostics_session());
    const QString marker = Main::crash_diagnostics_session_marker();
    {
        // The inner scope destroys the second window while the first session is still open, so the
        // checks after it also cover the second window's destruction.
        Main second;
        // Prepare succeeds for the second instance too; it merely does not take over the marker.
        QVERIFY(second.diagnostics_part().prepare_crash_diagnostics_session());
        // The first run is alive: its marker is no left-behind one and stays its own.
        QVERIFY(crash_files().isEmpty());
        QCOMPARE(QString::fromStdString(read_json(marker)["session_id"].get<std::string>()),
                 first.diagnostics_part().diagnostics_area().session_id());
        // A refresh by an instance that does not own the marker writes nothing and says so by
        // returning false.
        QVERIFY(!second.diagnostics_shared().refresh_crash_diagnostics_marker());
        second.diagnostics_part().finish_crash_diagnostics_session();
        QVERIFY(QFileInfo::exists(marker));
    }
    QVERIFY(first.diagnostics_shared().refresh_crash_diagnostics_marker());
    // Another run's marker stays at the finish.
    ordered_json other = read_json(marker);
    // Putting in another identifier makes the marker look as if a different run had written it.
    // The first window's finish must compare identifiers before it deletes.
    other["session_id"] = "ffffffffffffffffffffffffffffffff";
    Main::_write_json_atomically(marker, other);
    first.diagnostics_part().finish_crash_diagnostics_session();
    QVERIFY(QFileInfo::exists(marker));
    // Once nobody runs, the next start takes it for what it is.
    Main third;
    // The first window object still exists here, but its session is finished. It is the finish,
    // not the destruction of the window, that lets the next start treat the marker as left behind.
    QVERIFY(third.diagnostics_part().prepare_crash_diagnostics_session());
    QCOMPARE(crash_files().size(), 1);
    QVERIFY(crash_files().first().startsWith(QStringLiteral("crash-ffffffffffffffffffffffffffffffff-")));
    third.diagnostics_part().finish_crash_diagnostics_session();
}

void TestDiagnosticsCrashSession::crash_files_fit_the_receiver_data()
{
    QTest::addColumn<QString>("demangled");
    QTest::addColumn<QString>("type_name");
    QTest::newRow("std") << QStringLiteral("std::bad_alloc") << QStringLiteral("std.bad_alloc");
    // Template arguments go together with their nested brackets, which leaves "std::vector::oops",
    // and "::" then becomes a dot. The next row drops the anonymous namespace in the same way.
    QTest::newRow("template") << QStringLiteral("std::vector<std::pair<int, char>, std::allocator<int> >::oops")
                              << QStringLiteral("std.vector.oops");
    QTest::newRow("anonymous") << QStringLiteral("veldran::(anonymous namespace)::Failure")
                               << QStringLiteral("veldran.Failure");
    QTest::newRow("empty") << QString() << QStringLiteral("UnknownError");
    // A type name may not begin with a digit, so the leading 9 is cut off. A name with nothing
    // left becomes "UnknownError", and a long one is cut to 80 characters.
    QTest::newRow("digits first") << QStringLiteral("9lives") << QStringLiteral("lives");
    QTest::newRow("long") << QString(120, QLatin1Char('a')) << QString(80, QLatin1Char('a'));
}

void TestDiagnosticsCrashSession::crash_files_fit_the_receiver()
{
    QFETCH(QString, demangled);
    QFETCH(QString, type_name);
    QCOMPARE(QString::fromStdString(veldran::crash_type_name(demangled.toStdString())), type_name);

    // A deep stack keeps its innermost 40 frames and the file is sendable.
    ordered_json stack = ordered_json::array();
    // The line number doubles as the frame's position, so the checks below can tell which frames
    // were kept.
    for (int i = 0; i < 60; ++i) {
        stack.push_back(ordered_json{{"file", "deep.cpp"}, {"function", "level"}, {"line", i}});
    }
    ordered_json payload{{"reason", "Unhandled application error"},
                         {"error_type", veldran::crash_type_name(demangled.toStdString())},
                         {"stack", stack}};
    const ordered_json record = read_json(DiagnosticsArea::write_crash_diagnostic(payload, QStringLiteral("f00d")));
    QCOMPARE(record["stack"].size(), std::size_t(40));
    QCOMPARE(record["stack"][0]["line"].get<int>(), 20);
    QCOMPARE(record["stack"][39]["line"].get<int>(), 59);
    ordered_json sendable = record;
    // The record was written under the short identifier "f00d"; the copy gets one of full length,
    // 32 hexadecimal digits, before the report is built.
    sendable["session_id"] = "0123456789abcdef0123456789abcdef";
    // There is no result to compare. A report that breaks the rules is refused with an exception,
    // so returning is the pass.
    veldran::services::build_outbound_report(sendable);
}

void TestDiagnosticsCrashSession::background_failures_data()
{
    QTest::addColumn<QString>("error_type");
    QTest::addColumn<QVariantList>("stack");
    QTest::addColumn<QString>("stored_type");
    QTest::addColumn<QString>("frames");  // file:line:function, joined by " "

    // An invalid QVariant leaves the key out of the frame, whereas an empty QString is a valid
    // value and is put in. This lets a row tell a missing field from one of the wrong type.
    const auto frame = [](const QVariant &file, const QVariant &function, const QVariant &line) {
        QVariantMap map;
        if (file.isValid()) {
            map.insert(QStringLiteral("file"), file);
        }
        if (function.isValid()) {
            map.insert(QStringLiteral("function"), function);
        }
        if (line.isValid()) {
            map.insert(QStringLiteral("line"), line);
        }
        return QVariant(map);
    };
    QVariantList twenty;
    for (int i = 0; i < 20; ++i) {
        twenty.append(frame(QStringLiteral("f.cpp"), QStringLiteral("f"), i));
    }
    QStringList last_twelve;
    // At most twelve frames are kept, the last ones: 20 - 12 = 8 is the first line that survives.
    for (int i = 8; i < 20; ++i) {
        last_twelve << QStringLiteral("f.cpp:%1:f").arg(i);
    }
    QVariantList with_strangers = twenty;
    with_strangers[10] = QStringLiteral("not a frame");
    with_strangers[15] = 42;
    QStringList ten;
    for (int i = 8; i < 20; ++i) {
        if (i != 10 && i != 15) {
            ten << QStringLiteral("f.cpp:%1:f").arg(i);
        }
    }
    // Characters that are not allowed are dropped one by one rather than cutting the text at the
    // first, so the colon, the blank and the quotes vanish and "KeyErrorx" remains.
    QTest::newRow("type with message") << QStringLiteral("KeyError: 'x'") << QVariantList()
                                       << QStringLiteral("KeyErrorx") << QString();
    QTest::newRow("nothing allowed") << QStringLiteral(": ' '") << QVariantList() << QStringLiteral("UnknownError")
                                     << QString();
    QTest::newRow("empty") << QString() << QVariantList() << QStringLiteral("UnknownError") << QString();
    QTest::newRow("100 characters") << QString(100, QLatin1Char('E')) << QVariantList() << QString(80, QLatin1Char('E'))
                                    << QString();
    QTest::newRow("20 frames") << QStringLiteral("E") << twenty << QStringLiteral("E") << last_twelve.join(' ');
    QTest::newRow("non-mappings skipped")
        << QStringLiteral("E") << with_strangers << QStringLiteral("E") << ten.join(' ');
    // The first frame loses its directories, also with backslashes, its line -5 becomes 0 and its
    // function is cut from 100 to 80 characters. The second has no file, no function and an empty
    // text as its line, which gives "unknown:0:unknown". The third lacks just the line, which
    // becomes 0.
    QTest::newRow("defaults and paths")
        << QStringLiteral("E")
        << QVariantList{frame(QStringLiteral("C:\\work\\src\\a.py"), QString(100, QLatin1Char('g')), -5),
                        frame(QVariant(), QVariant(), QString()),
                        frame(QStringLiteral("/x/b.cpp"), QStringLiteral("b"), QVariant())}
        << QStringLiteral("E")
        << QStringLiteral("a.py:0:") + QString(80, QLatin1Char('g')) + QStringLiteral(" unknown:0:unknown b.cpp:0:b");
}

void TestDiagnosticsCrashSession::background_failures()
{
    QFETCH(QString, error_type);
    QFETCH(QVariantList, stack);
    QFETCH(QString, stored_type);
    QFETCH(QString, frames);
    Main window;
    window.note_background_failure(QStringLiteral("Statistics"), error_type, stack);
    // The stored failure may be absent, so it is checked before the next line dereferences it.
    QVERIFY(window.services_part().services_area().last_background_failure());
    const ordered_json &failure = *window.services_part().services_area().last_background_failure();
    // The operation is passed as the label "Statistics" and stored as the key "statistics"; the
    // last diagnostic action below gets the same key.
    QCOMPARE(failure["operation"].get<std::string>(), std::string("statistics"));
    QCOMPARE(QString::fromStdString(failure["error_type"].get<std::string>()), stored_type);
    QStringList seen;
    for (const ordered_json &f : failure["stack"]) {
        seen << QString::fromStdString(f["file"].get<std::string>()) + QLatin1Char(':') +
                    QString::number(f["line"].get<int>()) + QLatin1Char(':') +
                    QString::fromStdString(f["function"].get<std::string>());
    }
    QCOMPARE(seen.join(' '), frames);
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QStringLiteral("statistics"));
    // The snapshot carries it unchanged.
    QCOMPARE(window.diagnostics_shared().build_crash_diagnostic_snapshot()["background_failure"], failure);
}

void TestDiagnosticsCrashSession::analysis_failure_slot()
{
    Main window;
    window.services_part()._toast_observer = [](const QString &, int) {};
    // Outside the analyses: nothing at all.
    window.handle_analysis_worker_failure(QStringLiteral("statistics"), QStringLiteral("E"), {});
    QVERIFY(!window.services_part().services_area().last_background_failure());

    // Opens the operation by hand, since a worker's failure is recorded only while an analysis is
    // under way.
    window.begin_diagnostic_operation(QStringLiteral("Word list"));
    // Moves the start two seconds into the past instead of waiting. It has to come from the same
    // monotonic clock that the failure handler measures with, or the elapsed time below would mean
    // nothing.
    window.word_list_part().word_list_area().generation_started_at() =
        Main::DiagnosticsShared::monotonic_seconds() - 2.0;
    window.handle_analysis_worker_failure(QStringLiteral("word_list"), QStringLiteral("ValueError"), {});
    QVERIFY(window.word_list_part().word_list_area().failure_pending());
    QVERIFY(!window.services_part().services_area().direct_operation());
    // The start time is cleared with the failure. With none set, the repeated report further down
    // has nothing to measure and the history stays at one entry.
    QVERIFY(!window.word_list_part().word_list_area().generation_started_at());
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QStringLiteral("word_list"));
    QCOMPARE((*window.services_part().services_area().last_background_failure())["error_type"].get<std::string>(),
             std::string("ValueError"));
    QCOMPARE(window.services_part().services_area().performance_history().size(), std::size_t(1));
    QCOMPARE(window.services_part().services_area().performance_history().back()["success"], ordered_json(false));
    // A lower bound, because the time that the calls themselves take is added to the two seconds.
    QVERIFY(window.services_part().services_area().performance_history().back()["elapsed_seconds"].get<double>() >=
            2.0);
    // A second report of the same run times nothing again.
    window.handle_analysis_worker_failure(QStringLiteral("word_list"), QStringLiteral("ValueError"), {});
    QCOMPARE(window.services_part().services_area().performance_history().size(), std::size_t(1));
}

void TestDiagnosticsCrashSession::uncaught_error_of_a_slot_is_recorded()
{
    // What the application's event dispatch does with an error no slot caught (the
    // program's own dispatch is run in the crash tests of whole runs).
    veldran::mark_interface_thread();
    Main window;
    QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
    // The error is really thrown and reported from inside the handler, so it is the current
    // exception at that moment, as it would be in the event dispatch.
    try {
        throw std::bad_alloc();
    } catch (const std::exception &error) {
        QVERIFY(veldran::report_uncaught_error(&error, nullptr, {}));
    }
    QCOMPARE(crash_files().size(), 1);
    const ordered_json record =
        read_json(Main::crash_diagnostics_directory() + QLatin1Char('/') + crash_files().first());
    QCOMPARE(record["reason"].get<std::string>(), std::string("Unhandled application error"));
    QCOMPARE(record["error_type"].get<std::string>(), std::string("std.bad_alloc"));
    // The record belongs to the running session, unlike one made from a left-behind marker, which
    // carries the earlier run's identifier.
    QCOMPARE(QString::fromStdString(record["session_id"].get<std::string>()),
             window.diagnostics_part().diagnostics_area().session_id());
    QCOMPARE(record["report_version"].get<int>(), 3);
    veldran::services::build_outbound_report(record);
    // A background thread's error goes to the thread handler, with the last snapshot
    // the interface thread built; its message is never written.
    std::thread([&window] {
        try {
            throw std::runtime_error("secret text");
        } catch (...) {
            // The exception has to be fetched inside the handler, as std::current_exception() is
            // null outside it. The join that follows ends the thread before the files are read and
            // while the window it refers to still exists.
            window.diagnostics_shared().record_background_error(std::current_exception());
        }
    }).join();
    // At least one file is asked for, not two: a name is built from the session identifier and a
    // time in whole seconds, which two errors of one run can share.
    QVERIFY(crash_files().size() >= 1);
    for (const QString &name : crash_files()) {
        const QByteArray bytes = read_bytes(Main::crash_diagnostics_directory() + QLatin1Char('/') + name);
        QVERIFY(!bytes.contains("secret"));
        QVERIFY(bytes.contains("\"diagnostics\""));
    }
    // The run goes on, so its offer, due a moment after the start, must not say that it
    // closed; the next start offers what this run recorded.
    window.settings_part().set_crash_diagnostics_prompt_enabled(true);
    // The script has no expectation yet, so a prompt opened by the running session would show up
    // among its failures.
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(!window.offer_pending_crash_diagnostic());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    window.diagnostics_part().finish_crash_diagnostics_session();
    // The first session was finished normally and took its marker with it, so what the next window
    // offers comes from the crash files written above.
    Main next;
    QVERIFY(next.diagnostics_part().prepare_crash_diagnostics_session());
    next.settings_part().set_crash_diagnostics_prompt_enabled(true);
    script.expect(QStringLiteral("VeldranExpandableSummaryPrompt"), QStringLiteral("Crash Diagnostic"),
                  PromptScript::key(Qt::Key_Escape));
    // Prompt answerers belong to a window's own services part, so the new window has to be given
    // the script again.
    next.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(next.offer_pending_crash_diagnostic());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    next.diagnostics_part().finish_crash_diagnostics_session();
}

void TestDiagnosticsCrashSession::snapshots_pass_the_report_checks()
{
    // A fixed seed makes the rounds repeat exactly, so a failing round number can be run again
    // with the same state.
    QRandomGenerator random(20261218);
    for (int round = 0; round < 25; ++round) {
        Main window;
        QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
        // A project whose texts, names, query, filters and path hold markers.
        QStringList markers;
        // The six markers go to the query (0 and 1), the file name and the analysis scope (2), the
        // speaker code (3), the project path (4) and the free texts of operations and failures
        // (5).
        for (int i = 0; i < 6; ++i) {
            markers << random_marker(random);
        }
        window.lineEdit->setText(markers[0] + QStringLiteral("  ") + markers[1]);
        window.listview_files_conc->addItem(markers[2] + QStringLiteral(".txt"));
        window.shared_state.actual_speaker_code_names = QStringList{markers[3]};
        window.shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
        window.shared_state.active_analysis_scope.details = QStringList{markers[2] + QStringLiteral(".txt")};
        window.shared_state.veldran_file_name = data_ + QLatin1Char('/') + markers[4] + QStringLiteral(".veldran");
        window.shared_state.project_dirty = random.bounded(2) == 0;
        window.shared_state.keep_apostrophe_forms = random.bounded(2) == 0;
        window.concordance_part().concordance_area().set_between_markers_active(random.bounded(2) == 0);
        window.controls().check_case_sensitive->setChecked(random.bounded(2) == 0);
        // The action and its stage are either ordinary words or a marker. In the second case the
        // snapshot has to replace or drop the text, as it must not pass on names it does not know.
        window.begin_diagnostic_operation(random.bounded(2) == 0 ? QStringLiteral("Save") : markers[5],
                                          random.bounded(2) == 0 ? QStringLiteral("writing") : markers[5]);
        // The limit is drawn anew at each pass, so the loop stops at the first draw that is not
        // above i, after seven entries at most. Drawing it once beforehand would shift the random
        // sequence of all later rounds.
        for (int i = 0; i < static_cast<int>(random.bounded(8)); ++i) {
            window.record_performance(random.bounded(2) == 0 ? QStringLiteral("Word list") : markers[5],
                                      random.bounded(100000) / 1000.0, {}, random.bounded(2) == 0);
        }
        if (random.bounded(2) == 0) {
            window.note_background_failure(markers[5], QStringLiteral("ValueError"),
                                           {QVariantMap{{QStringLiteral("file"), QStringLiteral("w.cpp")},
                                                        {QStringLiteral("function"), QStringLiteral("run")},
                                                        {QStringLiteral("line"), 4}}});
        }
        window.shell_part().sync_calm_workspace(static_cast<int>(random.bounded(4)));
        const ordered_json snapshot = window.diagnostics_shared().build_crash_diagnostic_snapshot();
        // Put together by hand around the snapshot, because the check wants a complete report with
        // all its fields. The same report is turned into the readable text below.
        ordered_json report{{"report_version", 3},
                            {"session_id", window.diagnostics_part().diagnostics_area().session_id().toStdString()},
                            {"created_at", Main::_safe_crash_report_time().toStdString()},
                            {"veldran_version", "2.0.0"},
                            {"system", "Linux 6.1"},
                            {"reason", "Unexpected shutdown"},
                            {"error_type", "Unavailable"},
                            {"stack", ordered_json::array()},
                            {"diagnostics", snapshot}};
        try {
            veldran::services::build_outbound_report(report);
        } catch (const std::exception &error) {
            // Without the round and the whole snapshot in the message, a rejected random state
            // would be hard to trace.
            QFAIL(qPrintable(QStringLiteral("round %1: %2\n%3")
                                 .arg(round)
                                 .arg(QString::fromUtf8(error.what()),
                                      QString::fromStdString(DiagnosticsArea::crash_diagnostics_json(snapshot)))));
        }
        // Writes the marker again with the state set up above. The one from prepare was written
        // before the project held any marker text, so searching it would prove nothing.
        QVERIFY(window.diagnostics_shared().refresh_crash_diagnostics_marker());
        // Adds a crash file built from the same state, so the search below covers both kinds of
        // file.
        window.diagnostics_part().diagnostics_area().record_exception_diagnostic(QStringLiteral("std.logic_error"),
                                                                                 ordered_json::array());
        QVERIFY(!Main::crash_diagnostic_text(report).isEmpty());
        // Nothing of the project reaches the marker or a crash file.
        QDirIterator files(data_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // Reads every file below the data directory, hidden ones included. The markers are plain
        // ASCII, so the JSON escapes cannot hide one from the byte search.
        while (files.hasNext()) {
            const QByteArray bytes = read_bytes(files.next());
            for (const QString &marker : markers) {
                QVERIFY2(!bytes.contains(marker.toUtf8()), qPrintable(marker));
            }
        }
        window.diagnostics_part().finish_crash_diagnostics_session();
        // init() ran once for all 25 rounds, so crash files would pile up in the same directory.
        // Removing them lets each round search its own.
        for (const QString &name : crash_files()) {
            QFile::remove(Main::crash_diagnostics_directory() + QLatin1Char('/') + name);
        }
    }
}

void TestDiagnosticsCrashSession::offer_copies_and_marks_the_file()
{
    Main window;
    std::vector<QString> toasts;
    // Collects the toast texts so that the confirmation after copying can be compared at the end.
    window.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts.push_back(message); };
    // Option off: nothing is read or changed.
    const QString older = DiagnosticsArea::write_crash_diagnostic(ordered_json{{"reason", "Unexpected shutdown"},
                                                                               {"error_type", "Unavailable"},
                                                                               {"stack", ordered_json::array()}},
                                                                  QStringLiteral("00000000000000000000000000000001"));
    // The identifiers begin with 0 and f, so this file's name sorts last even when both are
    // written within the same second, and the order of the offers does not depend on the clock.
    const QString newer = DiagnosticsArea::write_crash_diagnostic(ordered_json{{"reason", "Unexpected shutdown"},
                                                                               {"error_type", "Unavailable"},
                                                                               {"stack", ordered_json::array()}},
                                                                  QStringLiteral("f0000000000000000000000000000001"));
    const QByteArray untouched = read_bytes(newer);
    window.settings_part().set_crash_diagnostics_prompt_enabled(false);
    QVERIFY(!window.offer_pending_crash_diagnostic());
    QCOMPARE(read_bytes(newer), untouched);
    window.settings_part().set_crash_diagnostics_prompt_enabled(true);

    PromptScript script;
    QString shown;
    // Two answers are queued, one for each offer: the first reads the prompt and copies the
    // report, the second closes the prompt with Escape.
    script.expect(QStringLiteral("VeldranExpandableSummaryPrompt"), QStringLiteral("Crash Diagnostic"),
                  PromptScript::inspect(
                      [&shown](VeldranPopupWindow &popup) {
                          // The cast relies on the expectation naming this very class, so the
                          // popup handed in is of that type.
                          auto &prompt = static_cast<VeldranExpandableSummaryPrompt &>(popup);
                          shown = prompt.details_view->toPlainText();
                          QVERIFY(!PromptScript::button_of(popup, QStringLiteral("Send Report")));
                      },
                      PromptScript::click(QStringLiteral("Copy Report"))));
    script.expect(QStringLiteral("VeldranExpandableSummaryPrompt"), QStringLiteral("Crash Diagnostic"),
                  PromptScript::key(Qt::Key_Escape));
    window.services_part().set_prompt_answerer(script.answerer());
    // Without an address for the diagnostic service there must be no button to send a report. An
    // address set in the tester's environment would break that check, so it has to be gone before
    // the offer.
    qunsetenv("VELDRAN_DIAGNOSTIC_SERVICE_URL");
    QVERIFY(window.offer_pending_crash_diagnostic());
    QCOMPARE(shown, Main::crash_diagnostic_text(read_json(newer)));
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
    // One offer marks one file. The older report stays unoffered and is therefore still there for
    // the next call.
    QCOMPARE(read_json(newer)["offered"], ordered_json(true));
    QCOMPARE(read_json(older)["offered"], ordered_json(false));
    QCOMPARE(toasts.back(), QStringLiteral("Diagnostic report copied. You can include it when reporting a problem."));
    // The next start offers the other one; Escape marks it too; then nothing is left.
    QVERIFY(window.offer_pending_crash_diagnostic());
    // Closing the prompt counts as an answer as well, so the same report is not offered again.
    QCOMPARE(read_json(older)["offered"], ordered_json(true));
    // Both files are marked now, so there is nothing to offer and no third answer is needed in the
    // script.
    QVERIFY(!window.offer_pending_crash_diagnostic());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
}

// The tests build real windows and use the clipboard, so they need the application object that
// QTEST_MAIN creates before the first test.
QTEST_MAIN(TestDiagnosticsCrashSession)
#include "test_diagnostics_crash_session.moc"
