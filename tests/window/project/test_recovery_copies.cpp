#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "support/window/stand_in_window.h"
#include "window/project/recovery_copies.h"

#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "window/recovery_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

using namespace veldran::recovery;

// Lets QTest hold the optional in a QVariant, which the data column in folder_data() and the
// QFETCH in folder() need.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Gives just the permission bits: a regular file's 0100600 becomes 0600. The struct starts zeroed,
// so a path that stat cannot read gives 0 and fails a comparison with 0600 or 0700 instead of
// passing on leftover memory.
mode_t mode_of(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

}  // namespace

// Qt runs init() and cleanup() around each test, and around each row of a data table, so nothing
// in the window carries over. Files placed directly in home_ do carry over, which is why several
// tests remove theirs.
class TestRecoveryCopies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folder_data();
    void folder();
    void file_names_data();
    void file_names();
    void listed_names_data();
    void listed_names();
    void stored_integers_data();
    void stored_integers();
    void rejected_integers_data();
    void rejected_integers();

    void clean_project_writes_nothing();
    void copy_of_an_untitled_project();
    void copy_of_a_saved_project_keeps_its_name();
    void a_copy_removes_what_killed_copies_left();
    void one_write_at_a_time_without_waiting();
    void uncreatable_folder_and_failing_write();
    void clearing_during_a_slow_write_retries();
    void clearing_a_copy_that_is_gone();
    void changes_drive_the_idle_timer();
    void typed_query_copies_from_the_same_corpus();
    void close_clears_only_a_settled_copy();

private:
    // Blocks until the running write ends and then collects its result on this thread.
    void wait_for_copy();

    // Lives for the whole run and removes its contents when destroyed.
    QTemporaryDir home_;
    // A path only: init() picks it but does not create the folder.
    QString recovery_dir_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    // Messages in the order the window showed them; a test that expects silence compares this with
    // an empty list.
    QStringList toasts_;
};

// Redirects the home, config and data locations before the first window exists, so that neither
// settings nor copies reach the real user's folders. folder() later verifies that the data
// location really lies under home_.
void TestRecoveryCopies::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    veldran_init_resources();
}

void TestRecoveryCopies::init()
{
    // A new random name per test keeps copies of an earlier test out of the directory listings.
    // The folder is left uncreated so that clean_project_writes_nothing() can tell whether the
    // window made it.
    recovery_dir_ = home_.filePath(QStringLiteral("copies-") + QString::number(QRandomGenerator::global()->generate()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery_dir_));
    window_ = std::make_unique<veldran::test::StandInWindow>();
    toasts_.clear();
    // The observer writes into this object's list, so the window must not outlive it; cleanup()
    // destroys the window after each test.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

// The window goes first, while the variable still names this test's folder.
void TestRecoveryCopies::cleanup()
{
    window_.reset();
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

void TestRecoveryCopies::wait_for_copy()
{
    // The optional is dereferenced on the next line, so an empty one has to stop here. A failed
    // check returns from this helper alone: the calling test is marked as failed but continues
    // with its next statement.
    QVERIFY(window_->project_part().project_area().recovery_future());
    window_->project_part().project_area().recovery_future()->waitForFinished();
    // Finishing is not enough, because the window keeps the finished future until it is collected.
    // typed_query_copies_from_the_same_corpus() relies on the future being gone afterwards: it
    // then waits for has_value() to notice the next write.
    window_->_consume_recovery_future(false);
}

// The optional column separates a variable that is unset from one that is set but empty; both must
// lead to the same folder.
void TestRecoveryCopies::folder_data()
{
    QTest::addColumn<std::optional<QString>>("variable");
    QTest::addColumn<QString>("app_data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unset") << std::optional<QString>() << "/home/u/.local/share/VELDRAN"
                           << "/home/u/.local/share/VELDRAN/Recovery";
    QTest::newRow("empty counts as unset") << std::optional<QString>("") << "/home/u/.local/share/VELDRAN"
                                           << "/home/u/.local/share/VELDRAN/Recovery";
    QTest::newRow("set: used as it is") << std::optional<QString>("/srv/copies") << "/home/u/.local/share/VELDRAN"
                                        << "/srv/copies";
    // With no data folder the result falls back to a hidden folder in the home directory that
    // folder() passes in, /home/u.
    QTest::newRow("no data folder") << std::optional<QString>() << ""
                                    << "/home/u/.veldran/Recovery";
}

// Tests the rule twice: first as a plain function on the row's values, then through the window
// with the real environment. The second half ignores app_data and expected, as it depends on where
// this run's data folder is.
void TestRecoveryCopies::folder()
{
    QFETCH(std::optional<QString>, variable);
    QFETCH(QString, app_data);
    QFETCH(QString, expected);
    // value_or turns an unset variable into a null string, so the function sees unset and empty
    // alike.
    QCOMPARE(recovery_directory_from(variable.value_or(QString()), app_data, QStringLiteral("/home/u")), expected);

    // The window reads the variable and the data folder of this user.
    if (variable) {
        // An empty value is still written to the environment here, which makes the window meet a
        // variable that exists without content.
        qputenv("VELDRAN_RECOVERY_DIR", variable->toUtf8());
    } else {
        qunsetenv("VELDRAN_RECOVERY_DIR");
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Guards the redirection from initTestCase(); without it the comparison below could pass
    // against the real user's data folder.
    QVERIFY(data.startsWith(home_.path()));
    const QString window_folder = Main::recovery_directory();
    if (variable && !variable->isEmpty()) {
        QCOMPARE(window_folder, *variable);
    } else {
        QCOMPARE(window_folder, data + QStringLiteral("/Recovery"));
    }
}

// A saved project's name is 24 hexadecimal digits derived from its path and does not contain the
// session, although the session is passed for each row. An untitled project has no path to derive
// from, so the session id alone keeps its copies apart. The fixed digits make a change in the
// derivation or in the path's encoding show up, since copies under the earlier names would no
// longer be matched to their project.
void TestRecoveryCopies::file_names_data()
{
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("expected");
    const QString session = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("untitled") << ""
                              << "untitled-" + session + ".recovery.veldran";
    QTest::newRow("saved project") << "/data/projects/thesis.veldran"
                                   << "6adce61d16a1dea4d268dd83.recovery.veldran";
    QTest::newRow("non-ASCII path as UTF-8") << "/data/Prøjekt ä.veldran"
                                             << "81a5c2f5e3463fc23fd9995a.recovery.veldran";
}

void TestRecoveryCopies::file_names()
{
    QFETCH(QString, normalized);
    QFETCH(QString, expected);
    QCOMPARE(recovery_file_name(normalized, QStringLiteral("0123456789abcdef0123456789abcdef")), expected);
}

// Two conditions are separated here: the name must end in .recovery.veldran and must not start
// with a dot. ".x.recovery.veldran" fails on the dot alone, "a.recovery.veldran-journal" on the
// ending alone, and the writer's temporary on both.
void TestRecoveryCopies::listed_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("hashed copy") << "6adce61d16a1dea4d268dd83.recovery.veldran" << true;
    QTest::newRow("untitled copy") << "untitled-0123.recovery.veldran" << true;
    QTest::newRow("writer's temporary") << ".6adce61d16a1dea4d268dd83.recovery.0a1b.saving.veldran" << false;
    QTest::newRow("hidden name with the suffix") << ".x.recovery.veldran" << false;
    QTest::newRow("project file") << "thesis.veldran" << false;
    QTest::newRow("journal") << "a.recovery.veldran-journal" << false;
}

void TestRecoveryCopies::listed_names()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(is_recovery_copy_name(name), listed);
}

// Values that Python's int() would take, plus empty ones that count as 0.
void TestRecoveryCopies::stored_integers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("expected");
    // Doubles of this size lie 256 apart, so this odd number would change if it passed through
    // one. It has to be read as an integer throughout.
    QTest::newRow("nanoseconds beyond double precision") << "1733412345678901567" << Q_INT64_C(1733412345678901567);
    QTest::newRow("float truncated") << "12.9" << Q_INT64_C(12);
    // Truncation goes towards zero: rounding down would give -13.
    QTest::newRow("negative float truncated") << "-12.9" << Q_INT64_C(-12);
    QTest::newRow("true") << "true" << Q_INT64_C(1);
    // After the C++ and JSON escapes the text is a space, 42 and a line feed; white space at both
    // ends is ignored.
    QTest::newRow("text with white space") << "\" 42\\n\"" << Q_INT64_C(42);
    QTest::newRow("text with sign and underscores") << "\"-1_000\"" << Q_INT64_C(-1000);
    QTest::newRow("null counts as 0") << "null" << Q_INT64_C(0);
    // Empty text is 0, yet text of two blanks is rejected further down, so emptiness has to be
    // tested before the white space is stripped.
    QTest::newRow("empty text counts as 0") << "\"\"" << Q_INT64_C(0);
    QTest::newRow("empty list counts as 0") << "[]" << Q_INT64_C(0);
}

void TestRecoveryCopies::stored_integers()
{
    QFETCH(QString, json);
    QFETCH(qint64, expected);
    QCOMPARE(python_int_or_zero(veldran::ordered_json::parse(json.toStdString())), expected);
}

// Counterparts of the accepted rows: an underscore may stand only between two digits, [1] is
// refused although [] counts as 0, and "12.5" is refused as text although the number 12.9 is
// truncated.
void TestRecoveryCopies::rejected_integers_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("not a number") << "\"soon\"";
    QTest::newRow("decimal text") << "\"12.5\"";
    QTest::newRow("leading underscore") << "\"_12\"";
    QTest::newRow("double underscore") << "\"1__2\"";
    QTest::newRow("trailing underscore") << "\"12_\"";
    QTest::newRow("sign alone") << "\"-\"";
    QTest::newRow("blank text") << "\"  \"";
    QTest::newRow("list") << "[1]";
    QTest::newRow("mapping") << "{\"a\":1}";
    // About 10^20, while the largest signed 64-bit value is 9223372036854775807; it must throw and
    // not wrap round or be clipped.
    QTest::newRow("beyond 64 bits") << "\"99999999999999999999\"";
}

void TestRecoveryCopies::rejected_integers()
{
    QFETCH(QString, json);
    // The JSON parser can throw inside the same try block, so a new row must be valid JSON;
    // otherwise it would pass without reaching the function under test.
    bool thrown = false;
    try {
        python_int_or_zero(veldran::ordered_json::parse(json.toStdString()));
    } catch (const std::exception &) {
        thrown = true;
    }
    QVERIFY(thrown);
}

void TestRecoveryCopies::clean_project_writes_nothing()
{
    QVERIFY(!window_->shared_state.project_dirty);
    // Started by hand, since a clean project would not have it running; the refused call below
    // must also stop it.
    window_->project_part().project_area().idle_timer()->start();
    QVERIFY(!window_->create_recovery_snapshot());
    QVERIFY(!window_->project_part().project_area().idle_timer()->isActive());
    QVERIFY(!QFileInfo::exists(recovery_dir_));
    // The periodic timer keeps running on a clean project, so a later change is still picked up.
    // Its interval is 60 seconds, against 5 seconds for the idle timer.
    QVERIFY(window_->project_part().project_area().periodic_timer()->isActive());
    QCOMPARE(window_->project_part().project_area().periodic_timer()->interval(), 60000);
    QCOMPARE(window_->project_part().project_area().idle_timer()->interval(), 5000);
}

void TestRecoveryCopies::copy_of_an_untitled_project()
{
    window_->shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(recovery_test::corpus_with("alpha"));
    // Storage refuses a copy whose corpus lines name a text the lists do not hold.
    window_->import_shared().add_corpus_file_item(QStringLiteral("interview.txt"));
    // An import's record with its speaker-code resolutions goes into the copy as it reads.
    const veldran::ordered_json record = {
        {"source_type", "txt"},
        {"speaker_code_resolutions", veldran::ordered_json::array({{{"imported_code", "INT"},
                                                                    {"resolution", "same"},
                                                                    {"resulting_code", "INT"},
                                                                    {"existing_files", {"a", "b", "c"}}}})},
        {"content_sha256", "ab"}};
    window_->shared_state.import_metadata.insert_or_assign(QStringLiteral("interview.txt"),
                                                           veldran::window::ImportMetadataRecord(record));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    const QString path = recovery_dir_ + QStringLiteral("/untitled-") +
                         window_->project_part().project_area().session_id() + QStringLiteral(".recovery.veldran");
    QCOMPARE(window_->project_part().project_area().snapshot_path(), std::optional<QString>(path));
    // Both modes are checked because a copy holds the project's full content: the folder is open
    // to its owner alone, and so is the file.
    QCOMPARE(mode_of(recovery_dir_), mode_t(0700));
    QCOMPARE(mode_of(path), mode_t(0600));
    // Beside the copy only the mark that a running window writes it.
    QCOMPARE(QDir(recovery_dir_).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QFileInfo(path).fileName(), QFileInfo(path).fileName() + QStringLiteral(".lock")}));

    const veldran::storage::ProjectPayload copy = veldran::storage::load_project(path);
    QCOMPARE(recovery_test::marker_of(copy), QStringLiteral("alpha"));
    const veldran::ordered_json &state = copy.project_state;
    QCOMPARE(state["__recovery_source_path"], veldran::ordered_json(""));
    QCOMPARE(state["__recovery_project_name"], veldran::ordered_json("Untitled"));
    // A project without a file has no modification time, which is stored as 0 and not left out.
    QCOMPARE(state["__recovery_source_mtime_ns"], veldran::ordered_json(0));
    QVERIFY(state["__recovery_upgraded_from"].is_null());
    QVERIFY(state["__recovery_created_ns"].is_number_integer());
    // The bound is 1.5 × 10^18. Nanoseconds since 1970 passed it in 2017, whereas a present-day
    // time in milliseconds is near 1.7 × 10^12 and would fail, so the check also catches a wrong
    // unit.
    QVERIFY(state["__recovery_created_ns"].get<std::int64_t>() > Q_INT64_C(1500000000000000000));
    QCOMPARE(QString::fromStdString(veldran::py::dumps(state["import_metadata"])),
             QString::fromStdString(veldran::py::dumps(veldran::ordered_json{{"interview.txt", record}})));

    // Nothing changed since: no second write.
    QVERIFY(!window_->create_recovery_snapshot());
    // The project was dirty during the refused call too, so the flag is not what blocks a repeat.
    // Marking it again moves the project's revision past the one last copied, and that allows
    // another write.
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    QCOMPARE(toasts_, QStringList());
}

// A copy killed while it was written leaves its hidden temporary file, as large as the
// project, in a folder the user never sees; one of a project never saved has a name no
// later copy shares. The next copy removes such files once no save can still be writing them.
void TestRecoveryCopies::a_copy_removes_what_killed_copies_left()
{
    // Created by hand because the leftovers must be in place before the window makes its first
    // copy.
    QVERIFY(QDir().mkpath(recovery_dir_));
    const QString killed = QStringLiteral("..untitled-0123456789abcdef01234567.recovery.") +
                           QStringLiteral("0123456789abcdef0123456789abcdef.saving.veldran");
    const QString recent = QStringLiteral(".interview.recovery.fedcba9876543210fedcba9876543210.saving.veldran");
    const QString stranger = QStringLiteral("notes.txt");
    for (const QString &name : {killed, killed + QStringLiteral("-journal"), recent, stranger}) {
        QFile planted(recovery_dir_ + QLatin1Char('/') + name);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("left behind");
        planted.close();
        // The prefix test also matches the "-journal" companion, so both killed files are dated
        // two minutes back, while the other two keep the present time.
        if (name.startsWith(killed)) {
            const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
            // Setting a file time needs an open file. It is reopened after close() has flushed the
            // text, because a later flush would bring the modification time back to now.
            QVERIFY(planted.open(QIODevice::ReadWrite));
            QVERIFY(planted.setFileTime(before, QFileDevice::FileModificationTime));
        }
    }
    window_->shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(recovery_test::corpus_with("alpha"));
    window_->import_shared().add_corpus_file_item(QStringLiteral("interview.txt"));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    // The leftovers start with a dot, so without QDir::Hidden they would be missing from the list
    // and the check below would pass whatever happened.
    const QStringList left = QDir(recovery_dir_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QVERIFY2(!left.contains(killed) && !left.contains(killed + QStringLiteral("-journal")),
             qPrintable(left.join(", ")));
    // One written a moment ago may still be a running copy's; a file of another kind stays.
    QVERIFY(left.contains(recent));
    // This file is as new as the recent temporary; it shows that the cleaning does not empty the
    // folder, not that it spares old files of other kinds.
    QVERIFY(left.contains(stranger));
}

// Follows one project through two sessions, the second simulated by giving the same window a new
// session id and making it forget its copy.
void TestRecoveryCopies::copy_of_a_saved_project_keeps_its_name()
{
    const QString project = home_.filePath(QStringLiteral("thesis.veldran"));
    veldran::storage::save_project(project, recovery_test::project_with("saved"));
    // Through a link: the copy names the resolved file.
    const QString link = home_.filePath(QStringLiteral("link.veldran"));
    // QFile::link fails when the name is already taken.
    QFile::remove(link);
    QVERIFY(QFile::link(project, link));
    window_->shared_state.veldran_file_name = link;
    // Zero must come back as the number 0. The untitled project, where nothing is set, stores null
    // instead, so the two cases have to stay distinct.
    window_->project_part().project_upgraded_from = 0;
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    // The session argument can be empty here because a name derived from a path does not use it.
    const QString expected_name = recovery_file_name(QFileInfo(project).canonicalFilePath(), QString());
    QCOMPARE(QFileInfo(*window_->project_part().project_area().snapshot_path()).fileName(), expected_name);
    const veldran::ordered_json state =
        veldran::storage::load_project(*window_->project_part().project_area().snapshot_path()).project_state;
    QCOMPARE(QString::fromStdString(state["__recovery_source_path"].get<std::string>()),
             QFileInfo(project).canonicalFilePath());
    QCOMPARE(state["__recovery_project_name"], veldran::ordered_json("thesis.veldran"));
    QCOMPARE(state["__recovery_source_mtime_ns"].get<std::int64_t>(), *modification_time_ns(project));
    QCOMPARE(state["__recovery_upgraded_from"], veldran::ordered_json(0));

    // Another session of the same project (another window, or this one after the first
    // crashed) leaves the first copy as it is: it holds that session's work, which a copy
    // under the same name replaced within seconds. Its own copy takes the session's name;
    // a deleted project file gives modification time 0.
    const QString first = *window_->project_part().project_area().snapshot_path();
    window_->project_part().project_area().set_snapshot_path(std::nullopt);
    const QString session = QStringLiteral("ffffffffffffffffffffffffffffffff");
    window_->project_part().project_area().set_session_id(session);
    const QString own_name = session_recovery_file_name(QFileInfo(project).canonicalFilePath(), session);
    // The first 24 characters are the path's digits without the suffix, so the name reads digits,
    // dash, session, suffix. Both copies of a project thus share a prefix that links them.
    QCOMPARE(own_name, expected_name.left(24) + QStringLiteral("-") + session + QStringLiteral(".recovery.veldran"));
    QCOMPARE(QFileInfo(window_->project_part().recovery_path_for_current_project()).fileName(), own_name);
    // Removed only now: canonicalFilePath() returns an empty string for a file that does not
    // exist, so the expected names had to be computed earlier.
    QVERIFY(QFile::remove(project));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    QCOMPARE(QFileInfo(*window_->project_part().project_area().snapshot_path()).fileName(), own_name);
    const veldran::ordered_json later =
        veldran::storage::load_project(*window_->project_part().project_area().snapshot_path()).project_state;
    QCOMPARE(later["__recovery_source_mtime_ns"], veldran::ordered_json(0));
    // An equal creation time shows that the first copy was not rewritten by the second session.
    QCOMPARE(veldran::storage::load_project(first).project_state["__recovery_created_ns"],
             state["__recovery_created_ns"]);
    QFile::remove(first);
    QFile::remove(link);
}

// The writer blocks on a semaphore with no permits, so the test decides when a write may end. Both
// counter and window state are read after waiting for the future, which keeps the worker and this
// thread from touching the counter at once.
void TestRecoveryCopies::one_write_at_a_time_without_waiting()
{
    auto gate = std::make_shared<QSemaphore>(0);
    int writes = 0;
    window_->recovery_writer = [gate, &writes](const QString &path, const veldran::storage::ProjectPayload &payload) {
        gate->acquire();
        ++writes;
        veldran::storage::save_project(path, payload);
    };
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    window_->mark_project_dirty();
    // The write is still held: no second write, and the call returns at once.
    QVERIFY(!window_->create_recovery_snapshot());
    QVERIFY(!window_->create_recovery_snapshot());
    // A pending manual save holds recovery back too.
    gate->release();
    // Waits but does not collect, so the finished first write is still waiting to be picked up
    // when the later calls come.
    window_->project_part().project_area().recovery_future()->waitForFinished();
    // Stands for a manual save that has started and stays unfinished for as long as the test
    // wants, without a thread of its own.
    QFutureInterface<QVariant> manual_save;
    manual_save.reportStarted();
    window_->project_part().project_area().set_save_future(manual_save.future());
    QVERIFY(!window_->create_recovery_snapshot());
    manual_save.reportFinished();
    window_->project_part().project_area().set_save_future(std::nullopt);
    // The permit is given before the write starts, so the second write passes the gate without
    // blocking.
    gate->release();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    // One write from the first call and one from the last; the three refused calls in between
    // added none.
    QCOMPARE(writes, 2);
    // The change made while the first write was held is not lost: the second write covers it, so
    // the copied revision has caught up with the project's.
    QCOMPARE(window_->project_part().project_area().last_recovery_revision(), window_->project_revision());
}

// Covers two failures that are reported at different moments: a folder that cannot be made is
// reported within the call itself, a failed write not until its future is collected.
void TestRecoveryCopies::uncreatable_folder_and_failing_write()
{
    // A file stands where the folder would be.
    const QString blocker = home_.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(blocker + QStringLiteral("/copies")));
    window_->mark_project_dirty();
    QVERIFY(!window_->create_recovery_snapshot());
    QCOMPARE(toasts_.size(), 1);
    QVERIFY(toasts_.first().startsWith(QStringLiteral("Automatic recovery copy could not be saved: ")));
    // No path may remain, since no write was started and there is no copy to delete later.
    QVERIFY(!window_->project_part().project_area().snapshot_path());

    // The folder is fine now, but the write fails: the toast comes when it is collected,
    // and the next call writes again.
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery_dir_));
    bool fail = true;
    window_->recovery_writer = [&fail](const QString &path, const veldran::storage::ProjectPayload &payload) {
        if (fail) {
            throw std::runtime_error("disk full");
        }
        veldran::storage::save_project(path, payload);
    };
    // Returns true without another change: the attempt that failed on the folder did not count as
    // a copy of this revision.
    QVERIFY(window_->create_recovery_snapshot());
    window_->project_part().project_area().recovery_future()->waitForFinished();
    // Still the one toast from the folder. The write has already thrown, but the exception stays
    // in the future.
    QCOMPARE(toasts_.size(), 1);
    // Changed only after the worker has finished, as the writer reads this flag on another thread.
    fail = false;
    // This one call does two things: it collects the failed write, which shows the toast checked
    // next, and starts a new write of the same revision.
    QVERIFY(window_->create_recovery_snapshot());
    QCOMPARE(toasts_.last(), QStringLiteral("Automatic recovery copy could not be saved: disk full"));
    wait_for_copy();
    QVERIFY(QFileInfo::exists(*window_->project_part().project_area().snapshot_path()));
    QFile::remove(blocker);
}

// A copy cannot be deleted while it is being written, because the writer would put the file back
// afterwards. The clear request therefore returns false and repeats itself until the write is
// over.
void TestRecoveryCopies::clearing_during_a_slow_write_retries()
{
    auto gate = std::make_shared<QSemaphore>(0);
    window_->recovery_writer = [gate](const QString &path, const veldran::storage::ProjectPayload &payload) {
        gate->acquire();
        veldran::storage::save_project(path, payload);
    };
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    // The path is known as soon as the write starts, before the file exists.
    const QString path = *window_->project_part().project_area().snapshot_path();
    QVERIFY(!window_->clear_recovery_snapshot(false));
    // Retries find the write still running and wait again.
    QTest::qWait(120);
    // The path must survive the early retries; dropping it would leave the finished copy with
    // nothing to delete it.
    QVERIFY(window_->project_part().project_area().snapshot_path());
    gate->release();
    // The macro runs the event loop while it waits, which the window's retries need in order to
    // fire.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->project_part().project_area().snapshot_path(), 5000);
    // The copy that the write made is the one deleted.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!window_->project_part().project_area().recovery_future());
    QCOMPARE(toasts_, QStringList());
}

// A missing file counts as cleared: the call returns true, forgets the path and shows no message.
void TestRecoveryCopies::clearing_a_copy_that_is_gone()
{
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    wait_for_copy();
    // A copy of another session stays.
    const QString other = recovery_dir_ + QStringLiteral("/untitled-other.recovery.veldran");
    // Copied from the real one before that is removed, so the folder holds a valid copy under
    // another session's name.
    QVERIFY(QFile::copy(*window_->project_part().project_area().snapshot_path(), other));
    QVERIFY(QFile::remove(*window_->project_part().project_area().snapshot_path()));
    QVERIFY(window_->clear_recovery_snapshot());
    QVERIFY(!window_->project_part().project_area().snapshot_path());
    QCOMPARE(toasts_, QStringList());
    QVERIFY(QFileInfo::exists(other));
}

// Goes from a change that starts the timer, through a clean mark that stops it, to an expiry that
// makes a copy with no direct call.
void TestRecoveryCopies::changes_drive_the_idle_timer()
{
    QVERIFY(!window_->project_part().project_area().idle_timer()->isActive());
    window_->mark_project_dirty();
    QVERIFY(window_->project_part().project_area().idle_timer()->isActive());
    window_->project_part().mark_project_clean();
    QVERIFY(!window_->project_part().project_area().idle_timer()->isActive());
    // A user's edit through the window counts as a change.
    window_->lineEdit->setText(QStringLiteral("sea"));
    QVERIFY(window_->project_part().project_area().idle_timer()->isActive());
    // Ten milliseconds in place of five seconds, so that the test does not have to sit through the
    // real pause.
    window_->project_part().project_area().idle_timer()->setInterval(10);
    window_->project_part().project_area().idle_timer()->start();
    QTRY_VERIFY_WITH_TIMEOUT(window_->project_part().project_area().snapshot_path().has_value(), 5000);
    // The copy may still be in progress at this point. Afterwards the future is gone and the file
    // exists, so shutting down waits for the write and keeps its result.
    window_->project_part().shutdown_recovery();
    QVERIFY(!window_->project_part().project_area().periodic_timer()->isActive());
    QVERIFY(!window_->project_part().project_area().recovery_future());
    QVERIFY(QFileInfo::exists(*window_->project_part().project_area().snapshot_path()));
}

// Follows the file from which each write starts. While the corpus is unchanged a copy can build on
// a file that already holds it, first the project and then the previous copy; a different corpus
// rules that out.
void TestRecoveryCopies::typed_query_copies_from_the_same_corpus()
{
    const QString project = home_.filePath(QStringLiteral("typed.veldran"));
    QFile::remove(project);
    veldran::storage::save_project(project, recovery_test::project_with("saved"));
    // Gives the project mode 0644, wider than a copy may have. A copy that starts from this file
    // must still end up as 0600.
    QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    veldran::test::StandInWindow &window = *window_;
    // The file each copy was started from, in order.
    QStringList sources;
    window.recovery_written = [&sources](const QString &reuse_source, const veldran::storage::ProjectPayload &) {
        sources << reuse_source;
    };
    QVERIFY(window.load_state(project));
    QVERIFY(!window.shared_state.project_dirty);
    // Drops whatever loading showed, so the empty list expected at the end speaks for the copies
    // alone.
    toasts_.clear();
    window.project_part().project_area().idle_timer()->setInterval(10);

    // A typed query is part of the project: it is copied, from the project file, since the
    // corpus is the one the file holds.
    QTest::keyClicks(window.lineEdit, QStringLiteral("sea"));
    QVERIFY(window.shared_state.project_dirty);
    // The idle timer starts the write, so the test has to let the event loop run until a future
    // appears; wait_for_copy() would fail without one.
    QTRY_VERIFY_WITH_TIMEOUT(window.project_part().project_area().recovery_future().has_value(), 5000);
    wait_for_copy();
    const QString path = *window.project_part().project_area().snapshot_path();
    QCOMPARE(sources, QStringList{project});
    QCOMPARE(mode_of(path), mode_t(0600));
    veldran::storage::ProjectPayload copy = veldran::storage::load_project(path);
    QCOMPARE(copy.project_state["lineEdit"], veldran::ordered_json("sea"));
    QCOMPARE(recovery_test::marker_of(copy), QStringLiteral("saved"));
    // The marker checks the content and this the amount: reusing the project file must carry over
    // the whole corpus.
    QCOMPARE(copy.corpus_rows.row_count(), window.shared_state.combined_files_lines->row_count());

    // More typing: the copy starts from itself.
    QTest::keyClicks(window.lineEdit, QStringLiteral("l"));
    QTRY_VERIFY_WITH_TIMEOUT(window.project_part().project_area().recovery_future().has_value(), 5000);
    wait_for_copy();
    QCOMPARE(sources, (QStringList{project, path}));
    copy = veldran::storage::load_project(path);
    QCOMPARE(copy.project_state["lineEdit"], veldran::ordered_json("seal"));
    QCOMPARE(mode_of(path), mode_t(0600));

    // Another corpus of the same text and speakers is written whole.
    window.shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(recovery_test::corpus_with("edited"));
    // Replacing the table by assignment does not tell the window anything, so the change is
    // announced by this call and the one after it.
    window.mark_corpus_statistics_stale(true);
    window.mark_project_dirty();
    QTRY_VERIFY_WITH_TIMEOUT(window.project_part().project_area().recovery_future().has_value(), 5000);
    wait_for_copy();
    // The third entry is an empty path: this write had no file to start from.
    QCOMPARE(sources, (QStringList{project, path, QString()}));
    QCOMPARE(recovery_test::marker_of(veldran::storage::load_project(path)), QStringLiteral("edited"));
    QCOMPARE(toasts_, QStringList());
}

void TestRecoveryCopies::close_clears_only_a_settled_copy()
{
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    // The copy is written in the background; the close below must find it on disk.
    wait_for_copy();
    const QString path = *window_->project_part().project_area().snapshot_path();
    // A close the user cancels keeps the window, its unsaved changes and their copy.
    PromptScript script;
    // Installed before close(), so that the prompt is answered by the script and does not wait for
    // a user.
    window_->services_part().set_prompt_answerer(script.answerer());
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Cancel"));
    QVERIFY(!window_->close());
    QVERIFY(QFileInfo::exists(path));
    // The script gathers mismatches instead of stopping, so they have to be looked at here.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QStringLiteral("; "))));
    // Reset by hand so that the next close has no unsaved changes to ask about; the script was
    // given a single answer.
    window_->shared_state.project_dirty = false;
    window_->close();

    // The new window is built before the assignment destroys the old one. It has made no copy
    // itself, so it is told the path by hand, and no file may be left there after it closes.
    window_ = std::make_unique<veldran::test::StandInWindow>();
    window_->project_part().project_area().set_snapshot_path(path);
    window_->close();
    QVERIFY(!QFileInfo::exists(path));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestRecoveryCopies)
#include "test_recovery_copies.moc"
