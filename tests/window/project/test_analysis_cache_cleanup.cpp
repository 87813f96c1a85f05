// The word-index cache folder, the anonymous project digest that names the project's
// cache files, the files a cleanup keeps, and the one cleanup thread of a run.

#include "window/concordance/concordance_part.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"

#include "resources/veldran_resources.h"
#include "window/core/main_window_paths.h"
#include "window/core/word_index_caches.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Twenty hex digits, the length the digest test requires of a real project digest, so this one
// names another project's index. With OPTIONS_A behind it a file is called
// word-0123456789abcdef0123-0123456789abcdef.sqlite3.
const QString DIGEST_A = QStringLiteral("0123456789abcdef0123");
const QString OPTIONS_A = QStringLiteral("0123456789abcdef");

// QVERIFY leaves this helper and not its caller: a failed open marks the test as failed, yet the
// calling test runs on. An existing file is truncated first, and the bytes reach the disk when
// `file` closes at the end of the scope.
void write_file(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Moves the file's modification time `days` into the past.
void age_file(const QString &path, int days)
{
    // The cast comes before the multiplication so that the product is computed as time_t. For 91
    // days it is 91 * 86400 = 7862400 seconds before now.
    const time_t when = ::time(nullptr) - static_cast<time_t>(days) * 86400;
    // utime takes both times at once, so the access time moves back together with the modification
    // time.
    utimbuf times{when, when};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// SHA-256 gives 32 bytes or 64 hex digits, of which the first 20 stay. It is worked out here apart
// from the window's own code, so that the digest test has something independent to compare with.
QString sha_prefix(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(20));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. The tests share the one cache folder, which init()
// empties between them, and most build a window of their own.
class TestAnalysisCacheCleanup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and, in a table-driven test, before each row.
    void init();

    void folder_is_in_the_user_cache();
    void realpath_without_strictness_data();
    void realpath_without_strictness();
    void digest_data();
    void digest();
    void protected_paths_are_the_open_projects_files();
    void one_cleanup_runs_at_a_time();
    void report_is_replaced_then_announced();
    void failing_cleanup_keeps_the_last_report();
    void closing_before_the_delay_runs_no_cleanup();
    void closing_during_a_cleanup_waits_for_it();
    void cleanup_removes_expired_files_and_keeps_the_projects();

private:
    // Lives as long as the test object and removes its tree on destruction; the settings and
    // caches of the windows are sent into it.
    QTemporaryDir home_;
    // The expected folder, spelled out by hand in initTestCase() and not asked of the window, so
    // that a change in the real location shows up.
    QString cache_folder_;
};

void TestAnalysisCacheCleanup::initTestCase()
{
    QVERIFY(home_.isValid());
    // Both variables are set before the first window is built. Set later, a window could already
    // have looked up the user's own folders, and a cleanup would then work on real cache files.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath("cache")));
    // QStandardPaths puts the organization and the application name into the cache location, which
    // is where the two middle folders of cache_folder_ come from.
    QCoreApplication::setOrganizationName(QStringLiteral("Tormel Brackin"));
    QCoreApplication::setApplicationName(QStringLiteral("VELDRAN"));
    veldran_init_resources();
    cache_folder_ = home_.filePath("cache/Tormel Brackin/VELDRAN/analysis-indexes");
}

void TestAnalysisCacheCleanup::init()
{
    // The result is not checked, since before the first test there is no folder yet. Files left by
    // an earlier test would upset later ones, which compare whole sets of paths and exact counts
    // of scanned files.
    QDir(cache_folder_).removeRecursively();
    QVERIFY(QDir().mkpath(cache_folder_));
}

void TestAnalysisCacheCleanup::folder_is_in_the_user_cache()
{
    QCOMPARE(Main::analysis_cache_directory(), cache_folder_);
    // Without a standard cache location the folder lies in the temporary folder.
    QCOMPARE(WordIndexCaches::directory_for(QString()),
             QDir(QDir::tempPath()).filePath("VELDRAN-Zel-cache/analysis-indexes"));
    // A given cache location gets the one folder name appended, and need not exist for that.
    QCOMPARE(WordIndexCaches::directory_for("/var/cache/x"), QString("/var/cache/x/analysis-indexes"));
}

void TestAnalysisCacheCleanup::realpath_without_strictness_data()
{
    // Paths are relative to a fresh folder R holding: real/ (a folder), real/file,
    // to_real -> real, to_file -> real/file, chain -> to_real, up -> real/.., dangling ->
    // missing, loop_a -> loop_b, loop_b -> loop_a, relative_up -> ../R/real.
    QTest::addColumn<QString>("path");
    // Both columns are relative to the same base, which the test puts in front of them, so the
    // rows stay free of the random name of the temporary folder.
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain file") << "R/real/file"
                                << "R/real/file";
    QTest::newRow("dot and repeated slashes") << "R//./real/./file"
                                              << "R/real/file";
    QTest::newRow("link to a folder") << "R/to_real/file"
                                      << "R/real/file";
    QTest::newRow("link to a file") << "R/to_file"
                                    << "R/real/file";
    QTest::newRow("chain of links") << "R/chain/file"
                                    << "R/real/file";
    // The link is followed before the dot-dot is applied: R/to_real becomes R/real, its parent is
    // R, and real/file is then looked up from there.
    QTest::newRow("dot-dot after a link leaves its target") << "R/to_real/../real/file"
                                                            << "R/real/file";
    // The target real/.. is itself resolved, so R/up stands for R and the rest of the path
    // continues from that folder.
    QTest::newRow("link whose target climbs") << "R/up/real/file"
                                              << "R/real/file";
    QTest::newRow("relative target") << "R/relative_up/file"
                                     << "R/real/file";
    // From the first part that does not exist there is nothing to resolve, so new/Project.veldran
    // is joined to the resolved folder. A project about to be saved for the first time has such a
    // path.
    QTest::newRow("missing tail joined as written") << "R/to_real/new/Project.veldran"
                                                    << "R/real/new/Project.veldran";
    // The link is replaced by its target although the target does not exist, and x is then joined
    // on.
    QTest::newRow("dangling link") << "R/dangling/x"
                                   << "R/missing/x";
    // Following loop_a leads to loop_b and back again. The call has to end, and it hands the path
    // back as given.
    QTest::newRow("loop left unresolved") << "R/loop_a/x"
                                          << "R/loop_a/x";
}

void TestAnalysisCacheCleanup::realpath_without_strictness()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The scratch folder itself may lie behind a link (a temporary folder often does).
    const QString root = QDir(scratch.path()).canonicalPath() + "/R";
    QVERIFY(QDir().mkpath(root + "/real"));
    write_file(root + "/real/file");
    // The target is stored as written, relative, and the system resolves it from the folder that
    // holds the link. "real" therefore means R/real whatever the current folder is.
    QVERIFY(QFile::link("real", root + "/to_real"));
    QVERIFY(QFile::link("real/file", root + "/to_file"));
    QVERIFY(QFile::link("to_real", root + "/chain"));
    QVERIFY(QFile::link("real/..", root + "/up"));
    QVERIFY(QFile::link("missing", root + "/dangling"));
    // A link may be made before its target exists, which is what lets the two halves of the loop
    // be created one after the other.
    QVERIFY(QFile::link("loop_b", root + "/loop_a"));
    QVERIFY(QFile::link("loop_a", root + "/loop_b"));
    QVERIFY(QFile::link("../R/real", root + "/relative_up"));

    const QString base = QDir(scratch.path()).canonicalPath() + "/";
    QCOMPARE(python_realpath(base + path), base + expected);
    // A relative path is taken from the current folder.
    const QString saved = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back before the result is
    // compared, because a failing QCOMPARE returns at once and would leave the later tests in a
    // folder that is about to be deleted.
    QVERIFY(QDir::setCurrent(base));
    const QString relative = python_realpath(path);
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(relative, base + expected);
}

void TestAnalysisCacheCleanup::digest_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("same_as");  // another spelling of the same project, or empty
    QTest::addColumn<QString>("folded");   // the resolved path as hashed

    QTest::newRow("plain path") << "/srv/Field notes.veldran" << QString() << "/srv/field notes.veldran";
    QTest::newRow("letter case folded") << "/Srv/FIELD Notes.VELDRAN"
                                        << "/srv/field notes.veldran"
                                        << "/srv/field notes.veldran";
    // Full folding turns ß into ss, so Straße and STRASSE meet in strasse. Plain lower-casing
    // would leave the ß and give the two spellings different digests.
    QTest::newRow("full case folding") << "/srv/Straße.veldran"
                                       << "/SRV/STRASSE.veldran"
                                       << "/srv/strasse.veldran";
    QTest::newRow("dot-dot and dots resolved") << "/srv/a/../b/./c.veldran"
                                               << "/srv/b/c.veldran"
                                               << "/srv/b/c.veldran";
    QTest::newRow("repeated slashes") << "/srv//b///c.veldran"
                                      << "/srv/b/c.veldran"
                                      << "/srv/b/c.veldran";
}

void TestAnalysisCacheCleanup::digest()
{
    QFETCH(QString, project);
    QFETCH(QString, same_as);
    QFETCH(QString, folded);

    Main window;
    // A new window has no project name, and the digest is then an empty optional. Callers have to
    // test it before using it.
    QVERIFY(!window.concordance_part().analysis_cache_project_digest());
    window.shared_state.veldran_file_name = QString("");
    QVERIFY(!window.concordance_part().analysis_cache_project_digest());

    window.shared_state.veldran_file_name = project;
    const std::optional<QString> digest = window.concordance_part().analysis_cache_project_digest();
    QVERIFY(digest);
    QVERIFY(QRegularExpression("^[0-9a-f]{20}$").match(*digest).hasMatch());
    // Ties the digest to the resolved and folded path. For /srv/a/../b/./c.veldran the text that
    // is hashed is /srv/b/c.veldran.
    QCOMPARE(*digest, sha_prefix(folded));
    if (!same_as.isEmpty()) {
        window.shared_state.veldran_file_name = same_as;
        QCOMPARE(window.concordance_part().analysis_cache_project_digest().value_or(QString()), *digest);
    }
}

void TestAnalysisCacheCleanup::protected_paths_are_the_open_projects_files()
{
    QTemporaryDir projects;
    QVERIFY(projects.isValid());
    // The canonical path takes links in the temporary folder itself out of play, so that
    // Shortcut.veldran is the one link the digest has to follow.
    const QString real = QDir(projects.path()).canonicalPath();
    write_file(real + "/Study.veldran");
    QVERIFY(QFile::link(real + "/Study.veldran", real + "/Shortcut.veldran"));

    Main window;
    // No project open and no cached index: nothing to keep.
    write_file(cache_folder_ + "/word-" + DIGEST_A + "-" + OPTIONS_A + ".sqlite3");
    QVERIFY(window.concordance_part().protected_analysis_cache_paths().isEmpty());

    window.shared_state.veldran_file_name = real + "/Shortcut.veldran";
    const QString digest = window.concordance_part().analysis_cache_project_digest().value_or(QString());
    // A link opens the same project as its target.
    window.shared_state.veldran_file_name = real + "/Study.veldran";
    QCOMPARE(window.concordance_part().analysis_cache_project_digest().value_or(QString()), digest);

    const QStringList ours{"word-" + digest + "-" + OPTIONS_A + ".sqlite3",
                           "word-" + digest + "-fedcba9876543210.sqlite3",
                           // the pattern's star also takes odd option parts
                           "word-" + digest + "-.sqlite3", "word-" + digest + "-x-y.sqlite3"};
    // Near misses that must stay unprotected: another project's digest, a suffix after .sqlite3, a
    // capital W, which shows that letter case counts, and an unrelated name.
    const QStringList others{"word-" + DIGEST_A + "-" + OPTIONS_A + ".sqlite3",
                             "word-" + digest + "-" + OPTIONS_A + ".sqlite3-journal",
                             "Word-" + digest + "-" + OPTIONS_A + ".sqlite3", "notes.txt"};
    for (const QString &name : ours + others) {
        write_file(cache_folder_ + "/" + name);
    }
    QSet<QString> expected;
    for (const QString &name : ours) {
        expected.insert(cache_folder_ + "/" + name);
    }
    // Compared as sets of full paths, so the order in which the folder is listed does not matter.
    QCOMPARE(window.concordance_part().protected_analysis_cache_paths(), expected);

    // A missing folder adds nothing.
    QVERIFY(QDir(cache_folder_).removeRecursively());
    QVERIFY(window.concordance_part().protected_analysis_cache_paths().isEmpty());
}

void TestAnalysisCacheCleanup::one_cleanup_runs_at_a_time()
{
    Main window;
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    // The cleaner is a replaceable function that runs on the cleanup thread. This one stays in its
    // loop until `release` is set, which keeps the first cleanup running while a second is asked
    // for; both flags are atomic because two threads use them.
    window.word_index_caches().cleaner() = [&](const QString &, const veldran::storage::CleanupOptions &) {
        ++runs;
        while (!release) {
            QThread::msleep(5);
        }
        return veldran::storage::empty_cleanup_report();
    };
    QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    // A QPointer turns null if the thread object is deleted, so it can still be compared after the
    // second cleanup has taken its place.
    QPointer<QThread> first = window.word_index_caches().cleanup_thread();
    QVERIFY(first);
    QCOMPARE(first->objectName(), QString("veldran-analysis-cache-cleanup"));
    // A start is refused with false while the thread runs, and the running thread stays the
    // current one.
    QVERIFY(!window.concordance_part().start_analysis_cache_cleanup());
    QCOMPARE(window.word_index_caches().cleanup_thread(), first);

    release = true;
    QVERIFY(first->wait(10000));
    // The ended thread stays in place until a new cleanup replaces it.
    QCOMPARE(window.word_index_caches().cleanup_thread(), first);
    QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    QVERIFY(window.word_index_caches().cleanup_thread() != first);
    QVERIFY(window.word_index_caches().cleanup_thread()->wait(10000));
    // One run for each accepted start; the refused one did not reach the cleaner.
    QCOMPARE(runs.load(), 2);
}

void TestAnalysisCacheCleanup::report_is_replaced_then_announced()
{
    Main window;
    window.shared_state.veldran_file_name = QString("/srv/Study.veldran");
    const QString digest = window.concordance_part().analysis_cache_project_digest().value_or(QString());
    // Gives the window one file to protect, so that the list handed to the cleaner is not empty.
    write_file(cache_folder_ + "/word-" + digest + "-" + OPTIONS_A + ".sqlite3");

    QString seen_folder;
    veldran::storage::CleanupOptions seen_options;
    std::shared_ptr<const veldran::storage::CleanupReport> report_when_signalled;
    window.word_index_caches().cleaner() = [&](const QString &folder, const veldran::storage::CleanupOptions &options) {
        seen_folder = folder;
        seen_options = options;
        veldran::storage::CleanupReport report;
        report.scanned_files = 3;
        report.removed_files = 2;
        report.removed_bytes = 4096;
        return report;
    };
    // Delivered on the window's thread, after the report was stored.
    connect(&window, &Main::analysisCacheCleanupFinished, this,
            [&] { report_when_signalled = window.word_index_caches().cleanup_report(); });
    // Set up before the start, as a signal sent earlier would not be counted.
    QSignalSpy finished(&window, &Main::analysisCacheCleanupFinished);
    QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    // A quick cleaner may have announced itself before the wait begins.
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    QTRY_VERIFY(report_when_signalled != nullptr);

    QCOMPARE(seen_folder, cache_folder_);
    QCOMPARE(seen_options.protected_paths,
             QStringList{cache_folder_ + "/word-" + digest + "-" + OPTIONS_A + ".sqlite3"});
    // 7776000 seconds are 90 days of 86400 seconds.
    QCOMPARE(seen_options.max_age_seconds, 7776000.0);
    // 2147483648 bytes are 2 GiB, one more than a signed 32-bit number holds, hence the 64-bit
    // type.
    QCOMPARE(seen_options.max_total_bytes, std::int64_t(2147483648));
    QVERIFY(!seen_options.now);
    QCOMPARE(report_when_signalled->scanned_files, std::int64_t(3));
    QCOMPARE(report_when_signalled->removed_bytes, std::int64_t(4096));
    // The same object and not an equal one: the report was already in place when the signal
    // arrived and was not exchanged afterwards.
    QCOMPARE(window.word_index_caches().cleanup_report(), report_when_signalled);
}

void TestAnalysisCacheCleanup::failing_cleanup_keeps_the_last_report()
{
    Main window;
    const auto before = window.word_index_caches().cleanup_report();
    // The return type is written out because the body only throws. It would otherwise be deduced
    // as void, and the lambda would not fit a cleaner that returns a report.
    window.word_index_caches().cleaner() =
        [](const QString &, const veldran::storage::CleanupOptions &) -> veldran::storage::CleanupReport {
        throw std::runtime_error("unlistable");
    };
    QSignalSpy finished(&window, &Main::analysisCacheCleanupFinished);
    // Has to be announced before the start. Qt Test also fails the test if no such warning
    // arrives, so this checks that the error is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cache cleanup stopped"));
    QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    QVERIFY(window.word_index_caches().cleanup_thread()->wait(10000));
    // The signal could still be waiting in this thread's queue; without this step a count of 0
    // would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(window.word_index_caches().cleanup_report(), before);
    QCOMPARE(*window.word_index_caches().cleanup_report(), veldran::storage::empty_cleanup_report());
}

void TestAnalysisCacheCleanup::closing_before_the_delay_runs_no_cleanup()
{
    Main window;
    std::atomic<int> runs{0};
    window.word_index_caches().cleaner() = [&](const QString &, const veldran::storage::CleanupOptions &) {
        ++runs;
        return veldran::storage::empty_cleanup_report();
    };
    window.concordance_part().schedule_analysis_cache_cleanup();
    QVERIFY(window.word_index_caches().cleanup_timer()->isActive());
    QVERIFY(window.word_index_caches().cleanup_timer()->isSingleShot());
    QCOMPARE(window.word_index_caches().cleanup_timer()->interval(), 2000);
    // Closing stops the pending timer, so no thread is made and the cleaner is not called.
    window.close();
    QVERIFY(!window.word_index_caches().cleanup_timer()->isActive());
    QVERIFY(!window.word_index_caches().cleanup_thread());
    QCOMPARE(runs.load(), 0);

    // Scheduled and left alone, the timer is what starts the cleanup.
    Main running;
    // The copied lambda refers to the same `runs`, which is still 0 here. The count of 1 at the
    // end is therefore the run that this window's timer started.
    running.word_index_caches().cleaner() = window.word_index_caches().cleaner();
    running.concordance_part().schedule_analysis_cache_cleanup();
    QTRY_VERIFY_WITH_TIMEOUT(running.word_index_caches().cleanup_thread(), 10000);
    QVERIFY(running.word_index_caches().cleanup_thread()->wait(10000));
    QCOMPARE(runs.load(), 1);
}

void TestAnalysisCacheCleanup::closing_during_a_cleanup_waits_for_it()
{
    std::atomic<bool> done{false};
    const auto slow = [&](const QString &, const veldran::storage::CleanupOptions &) {
        // Long enough for close() to arrive while the cleaner is at work. `done` is set after the
        // sleep, so it is true after close() only if closing waited for the thread.
        QThread::msleep(300);
        done = true;
        return veldran::storage::empty_cleanup_report();
    };
    {
        Main window;
        window.word_index_caches().cleaner() = slow;
        QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
        window.close();
        QVERIFY(done);
        QVERIFY(!window.word_index_caches().cleanup_thread()->isRunning());
    }
    // Destroying the window waits as closing does.
    done = false;
    {
        Main window;
        window.word_index_caches().cleaner() = slow;
        QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    }
    QVERIFY(done);
}

// The one test here that leaves the window's own cleaner in place and lets it delete real files.
void TestAnalysisCacheCleanup::cleanup_removes_expired_files_and_keeps_the_projects()
{
    Main window;
    window.shared_state.veldran_file_name = QString("/srv/Study.veldran");
    const QString digest = window.concordance_part().analysis_cache_project_digest().value_or(QString());
    const QString expired = cache_folder_ + "/word-" + DIGEST_A + "-" + OPTIONS_A + ".sqlite3";
    const QString young = cache_folder_ + "/word-" + DIGEST_A + "-fedcba9876543210.sqlite3";
    const QString project_expired = cache_folder_ + "/word-" + digest + "-" + OPTIONS_A + ".sqlite3";
    const QString other = cache_folder_ + "/notes.sqlite3";
    for (const QString &path : {expired, young, project_expired, other}) {
        write_file(path);
    }
    // With a limit of 90 days, 91 is expired and 89 is not. notes.sqlite3 is aged as well, so that
    // it is its name and not its age that saves it.
    for (const QString &path : {expired, project_expired, other}) {
        age_file(path, 91);
    }
    age_file(young, 89);

    QSignalSpy finished(&window, &Main::analysisCacheCleanupFinished);
    QVERIFY(window.concordance_part().start_analysis_cache_cleanup());
    // A quick cleaner may have announced itself before the wait begins.
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    QVERIFY(!QFile::exists(expired));
    QVERIFY(QFile::exists(young));
    QVERIFY(QFile::exists(project_expired));
    QVERIFY(QFile::exists(other));
    const auto report = window.word_index_caches().cleanup_report();
    // notes.sqlite3 does not count as scanned, which leaves three: one removed for its age, one
    // too young, and one expired but protected as the open project's.
    QCOMPARE(report->scanned_files, std::int64_t(3));
    QCOMPARE(report->removed_files, std::int64_t(1));
    QCOMPARE(report->age_removed_files, std::int64_t(1));
    QCOMPARE(report->protected_files, std::int64_t(1));
}

// Builds the application object and runs the slots. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestAnalysisCacheCleanup)
#include "test_analysis_cache_cleanup.moc"
