/*
 * Tests a newly built Main window and the rules by which stored settings and paths are read. One
 * group builds windows without showing them and reads their state through the accessors of the
 * window's parts and areas; the other calls the static settings functions of Main and the free
 * function expand_user_path. The settings tests share one store on disk, which initTestCase()
 * moves to a temporary folder and init() empties before each test function and each data row.
 * Values go in through store_value() and are read back through Main::stored_setting() on a handle
 * opened afterwards. The redirection has to come before the first use of the store, or the tests
 * would work on the account's own settings.
 */
#include "window/appearance/appearance_part.h"
#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/import/import_part.h"
#include "window/project/project_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_part.h"

#include "window/appearance/appearance_area.h"
#include "window/concordance/concordance_area.h"
#include "window/project/project_area.h"
#include "window/transcript/transcript_area.h"

#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "window/core/main_window_paths.h"
#include "window/core/word_index_caches.h"
#include "window/diagnostics/diagnostics_area.h"
#include "window/import/import_area.h"
#include "window/statistics/statistics_area.h"
#include "window/word_list/word_list_area.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data supplies the rows for the slot of the same name without that ending, which then runs once
// per row. A helper such as store_value() has to stay out of the slots section, or it would count
// as a test.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of all test functions, and runs none of them if it fails.
    void initTestCase();
    // Qt Test calls this ahead of every test function, and for data-driven ones ahead of every
    // row, so no row sees what an earlier one stored.
    void init();

    void starts_clean_with_an_empty_corpus();
    void keeps_the_startup_appearance();
    void word_index_caches_key_by_value();
    void timers_are_parented_and_idle_data();
    void timers_are_parented_and_idle();
    void each_window_has_its_own_recovery_session();
    void window_surface_icon_and_title();
    void performance_log_path_from_environment_data();
    void performance_log_path_from_environment();

    void expand_user_path_data();
    void expand_user_path();

    void store_is_the_veldran_ini_file();
    void fresh_store_gives_every_default();
    void settings_table_holds_every_key_once();
    void reading_rules_data();
    void reading_rules();
    void single_recent_project_survives_the_store();

private:
    void store_value(const QString &key, const QVariant &value);

    // Holds the settings files of the whole run. It has to live as long as the test object,
    // because its destructor removes the folder with the store in it.
    QTemporaryDir config_home_;
};

void TestMainWindow::initTestCase()
{
    // A failure here ends the run before init() can clear a store that was not redirected.
    QVERIFY(config_home_.isValid());
    // Before any settings store exists: the store's folder is fixed on first use.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    // Done once before any window is built; the icon test later looks up a file under the
    // ":/icons" resource path.
    veldran_init_resources();
}

void TestMainWindow::init()
{
    // The variable may come from the calling shell or from an earlier row of the performance log
    // test. The "unset" row sets nothing itself and relies on this line.
    qunsetenv("VELDRAN_PERFORMANCE_LOG");
    const auto store = Main::window_preferences();
    // Empties the store completely, so a test that needs a key has to write it itself. This is
    // also what makes "every key missing" true for the defaults test.
    store->clear();
    store->sync();
}

// Puts the store into the state a test row describes and writes it out. An invalid variant means
// that the key is to be missing.
void TestMainWindow::store_value(const QString &key, const QVariant &value)
{
    const auto store = Main::window_preferences();
    // A null QString inside a variant is still valid, so it is stored as a value. Only QVariant()
    // takes the other branch. The crash prompt rows depend on the difference: stored null text
    // reads as off, a missing key as on.
    if (value.isValid()) {
        store->setValue(key, value);
    } else {
        // Removing is not the same as storing an invalid variant, which would leave an entry under
        // the key.
        store->remove(key);
    }
    // Brings the change to the file before this handle goes away, so that the handle the test
    // opens next finds it.
    store->sync();
}

// Pins the initial value of the state that the window's parts share or own. A new piece of shared
// state with a meaningful start value belongs in this list. The window is never shown, so anything
// that happens only on first show must still be pending.
void TestMainWindow::starts_clean_with_an_empty_corpus()
{
    Main window;
    QVERIFY(!window.isVisible());

    QVERIFY(!window.shared_state.project_dirty);
    QVERIFY(!window.shared_state._project_tracking_suspended);
    QVERIFY(!window.shared_state.veldran_file_name.has_value());
    QVERIFY(!window.project_part().project_upgraded_from.has_value());
    QVERIFY(!window.shared_state.keep_apostrophe_forms);

    // QVERIFY returns from the test when it fails, so the null check has to stand before the lines
    // that go through the pointer.
    QVERIFY(window.shared_state.combined_files_lines != nullptr);
    QVERIFY(window.shared_state.combined_files_lines->empty());
    // The comparison covers the order of the columns as well as their names, and it holds although
    // the table has no rows yet.
    QCOMPARE(window.shared_state.combined_files_lines->column_names(),
             (QStringList{"file_name", "line_number", "speaker_name", "pre_line", "current_line", "next_line"}));

    QCOMPARE(window.project_revision(), 0);
    QCOMPARE(window.shared_state._corpus_revision, 0);
    // "Never saved" is an empty optional and not 0, because 0 is already the current corpus
    // revision at this point and the two could not be told apart.
    QVERIFY(!window.shared_state._last_saved_corpus_revision.has_value());
    // Never equal to a corpus revision, so the first speaker search builds its cache.
    QCOMPARE(window.concordance_shared()._speaker_scope_file_cache_revision, -1);
    // The same idea as above: -1 differs from the project revision 0 of a new window.
    QCOMPARE(window.project_part().project_area().last_recovery_revision(), -1);

    QVERIFY(!window.services_part().services_area().active_heavy_operation().has_value());
    QVERIFY(window.services_part().services_area().heavy_operation_queue().empty());
    QVERIFY(!window.services_part().services_area().heavy_operations_shutting_down());
    // The construction shows the first workspace, which is a navigation.
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QStringLiteral("navigate"));

    QCOMPARE(window.concordance_part().concordance_area().request_id(), 0);
    QVERIFY(!window.concordance_part().concordance_area().request_active());
    QVERIFY(!window.shared_state.conc_selected_files.has_value());
    QVERIFY(!window.shared_state.wordlist_selected_speakers.has_value());
    QVERIFY(window.word_list_part().word_list_area().typeahead_text().isEmpty());

    // The rest of the shared state, at its initial value.
    QVERIFY(!window.appearance_part().appearance_area().first_show_appearance_finalized());
    QVERIFY(window.services_part().services_area().performance_history().empty());
    QVERIFY(window.shared_state.import_metadata.empty());
    QVERIFY(window.transcript_shared()._transcript_undo_history.empty());
    QVERIFY(window.transcript_shared()._speaker_code_report_cache.isEmpty());
    QVERIFY(window.transcript_part().transcript_area().speaker_figures().empty());
    // Several conditions joined in one QVERIFY are reported as one expression, so a failure here
    // doesn't say which of them was false. Split the line when you need to know.
    QVERIFY(!window.transcript_part().transcript_area().speaker_figures_key() &&
            !window.transcript_part().transcript_area().speaker_figures_build_key());
    QVERIFY(!window.transcript_part().transcript_area().speaker_figures_cancel_event() &&
            !window.transcript_part().transcript_area().speaker_figures_thread());
    // The first comparison only shows that the window uses the default scope. The lines after it
    // pin what that default is, so a change to default_active_analysis_scope() doesn't pass
    // unnoticed.
    QCOMPARE(window.shared_state.active_analysis_scope, Main::default_active_analysis_scope());
    QCOMPARE(window.shared_state.active_analysis_scope.mode, QStringLiteral("all"));
    QCOMPARE(window.shared_state.active_analysis_scope.detail_kind, QStringLiteral("files"));
    QVERIFY(window.shared_state.active_analysis_scope.details.isEmpty() &&
            window.shared_state.active_analysis_scope.source_labels.isEmpty() &&
            window.shared_state.active_analysis_scope.group_ids.isEmpty());
    QVERIFY(!window.concordance_shared().last_concordance_request.has_value());
    QVERIFY(window.word_index_caches().indexes().empty() && window.word_index_caches().corpus_baselines().empty());
    QVERIFY(window.word_index_caches().scheduled_index_writes().empty() &&
            window.word_index_caches().scheduled_postings_writes().empty());
    QVERIFY(window.word_index_caches().running_writers() == 0);
    // Taking the lock without waiting shows that nobody holds it. It is given back at once, so
    // that the window can use it again and isn't destroyed with the lock held.
    QVERIFY(window.word_index_caches().writer_lock().try_lock());
    window.word_index_caches().writer_lock().unlock();
    // Until a cleanup has finished the report is all zeros.
    QVERIFY(window.word_index_caches().cleanup_report() != nullptr);
    QCOMPARE(window.word_index_caches().cleanup_report()->scanned_files, std::int64_t(0));
    QCOMPARE(window.word_index_caches().cleanup_report()->removed_bytes, std::int64_t(0));
    QCOMPARE(window.word_index_caches().cleanup_report()->error_count, std::int64_t(0));
    QVERIFY(!window.word_index_caches().cleanup_thread());
    QVERIFY(window.clipboard_part().clipboard_area().csv_export_job() == nullptr &&
            window.statistics_part().statistics_area().export_job() == nullptr &&
            !window.import_part().import_area().file_import_job());
    // No background work may start with the window itself. The block after this one checks the
    // matching results and sending flags, so a thread and its outcome are both known to be absent.
    QVERIFY(!window.project_part().project_area().has_recovery_thread() &&
            !window.project_part().project_area().has_save_thread() &&
            !window.concordance_part().concordance_area().has_word_context_thread() &&
            !window.diagnostics_part().diagnostics_area().has_report_send_thread());
    QVERIFY(!window.project_part().project_area().recovery_future() &&
            !window.project_part().project_area().save_future() &&
            !window.concordance_part().concordance_area().word_context_outcome() &&
            !window.diagnostics_part().diagnostics_area().crash_report_sending() &&
            !window.diagnostics_part().diagnostics_area().problem_report_sending());
}

// The constructor's second argument is optional. Without it the startup appearance stays an empty
// optional; with it the three values are kept exactly as given, including the upper-case letters
// of the accent colour.
void TestMainWindow::keeps_the_startup_appearance()
{
    Main plain;
    QVERIFY(!plain.appearance_part().appearance_area().startup_appearance().has_value());

    Main window(nullptr, Main::AppearancePreferences{QStringLiteral("light"), QStringLiteral("#1E90FF"),
                                                     QStringLiteral("aurora")});
    QVERIFY(window.appearance_part().appearance_area().startup_appearance().has_value());
    QCOMPARE(window.appearance_part().appearance_area().startup_appearance()->mode, QStringLiteral("light"));
    // The accent is itself optional. If it were missing, value_or() would give a null string, and
    // the comparison would fail with a readable message instead of reading an empty optional.
    QCOMPARE(window.appearance_part().appearance_area().startup_appearance()->custom_accent.value_or(QString()),
             QStringLiteral("#1E90FF"));
    QCOMPARE(window.appearance_part().appearance_area().startup_appearance()->visual_style, QStringLiteral("aurora"));
    // Handing over an appearance doesn't count as the first show; the flag stays false as long as
    // the window hasn't been shown.
    QVERIFY(!window.appearance_part().appearance_area().first_show_appearance_finalized());
}

// Checks that cache entries are found by the contents of their key, not by its identity, and that
// a change in the first or the last argument of the key leads to a different entry. The stored
// pair 10 and 4 only fills the entry and isn't read back.
void TestMainWindow::word_index_caches_key_by_value()
{
    using veldran::analysis_index::CacheKeyValue;
    using veldran::analysis_index::word_list_baseline_key;
    Main window;
    window.word_index_caches().corpus_baselines()[word_list_baseline_key(3, true, false, true, true, true, 1)] = {10,
                                                                                                                  4};
    // A flag given as the number 1 names the same entry, as the keys compare.
    veldran::analysis_index::CacheKey same = word_list_baseline_key(3, true, false, true, true, true, 1);
    // Replaces the flag true in slot 1 by the integer 1. Both must compare equal, so the lookup
    // below finds the entry made with true. The slot number depends on the layout that
    // word_list_baseline_key() produces.
    same[1] = CacheKeyValue::integer(1);
    // The lookups use count() and not operator[], which would insert a missing entry and so change
    // the cache being tested.
    QCOMPARE(window.word_index_caches().corpus_baselines().count(same), size_t(1));
    QCOMPARE(window.word_index_caches().corpus_baselines().count(
                 word_list_baseline_key(4, true, false, true, true, true, 1)),
             size_t(0));
    QCOMPARE(window.word_index_caches().corpus_baselines().count(
                 word_list_baseline_key(3, true, false, true, true, true, 2)),
             size_t(0));
}

// One row per timer. The name has to match a key of the hash in timers_are_parented_and_idle().
void TestMainWindow::timers_are_parented_and_idle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("single_shot");
    QTest::addColumn<int>("interval");  // -1: left at Qt's default, the delay comes later

    QTest::newRow("context token") << "_context_token_timer" << false << 25;
    QTest::newRow("crash report send") << "_crash_report_send_timer" << false << 50;
    QTest::newRow("problem report send") << "_problem_report_send_timer" << false << 50;
    QTest::newRow("heartbeat") << "_crash_diagnostics_heartbeat_timer" << false << 3000;
    QTest::newRow("manual save poll") << "_manual_save_poll_timer" << false << 25;
    QTest::newRow("cache cleanup") << "_analysis_cache_cleanup_timer" << true << -1;
    QTest::newRow("speaker tooltip") << "_speaker_tooltip_timer" << true << 250;
    QTest::newRow("concordance completion") << "_concordance_completion_timer" << true << 250;
}

// Builds a new window for each row, picks the timer by name and checks its owner, state and
// settings.
void TestMainWindow::timers_are_parented_and_idle()
{
    QFETCH(QString, name);
    QFETCH(bool, single_shot);
    QFETCH(int, interval);

    Main window;
    const QHash<QString, QTimer *> timers{
        {"_context_token_timer", window.concordance_part().concordance_area().word_context_timer()},
        {"_crash_report_send_timer", window.diagnostics_part().diagnostics_area().crash_report_send_timer()},
        {"_problem_report_send_timer", window.diagnostics_part().diagnostics_area().problem_report_send_timer()},
        {"_crash_diagnostics_heartbeat_timer", window.diagnostics_part().diagnostics_area().heartbeat_timer()},
        {"_manual_save_poll_timer", window.project_part().project_area().save_poll_timer()},
        {"_analysis_cache_cleanup_timer", window.word_index_caches().cleanup_timer()},
        {"_speaker_tooltip_timer", window.transcript_part().transcript_area().speaker_figures_timer()},
        {"_concordance_completion_timer", window.concordance_part().concordance_area().completion_timer()},
    };
    // value() gives a null pointer for a name that isn't in the hash, so a misspelt row fails on
    // the next line instead of passing silently.
    QTimer *timer = timers.value(name);
    QVERIFY(timer != nullptr);
    // As a child of the window the timer is deleted together with it. That also means the pointers
    // in the hash are good only while the window lives.
    QCOMPARE(timer->parent(), &window);
    // The constructor starts none of them; their owners do.
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->isSingleShot(), single_shot);
    if (interval >= 0) {
        QCOMPARE(timer->interval(), interval);
    } else {
        // Compares with a newly made QTimer instead of a fixed number, so the test follows Qt's
        // own default.
        QCOMPARE(timer->interval(), QTimer().interval());
    }
}

// Both windows exist at the same time in one process, so a session id that was made once per
// process, or taken from the process id alone, would fail the last check.
void TestMainWindow::each_window_has_its_own_recovery_session()
{
    Main first;
    Main second;
    // Exactly 32 lower-case hexadecimal digits; the anchors reject separators, braces and longer
    // texts.
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    // The id is passed as the message, so a failure shows the text that didn't match.
    QVERIFY2(hex32.match(first.project_part().project_area().session_id()).hasMatch(),
             qPrintable(first.project_part().project_area().session_id()));
    QVERIFY(hex32.match(second.project_part().project_area().session_id()).hasMatch());
    QVERIFY(first.project_part().project_area().session_id() != second.project_part().project_area().session_id());
}

void TestMainWindow::window_surface_icon_and_title()
{
    Main window;
    QVERIFY(window.testAttribute(Qt::WA_NoSystemBackground));
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Untitled \u2014 VELDRAN"));

    // The clipboard model belongs to the window.
    QVERIFY(window.shared_state.table_results_to_export_model != nullptr);
    // With the window as its parent, the model is deleted with the window and nobody else has to
    // free it.
    QCOMPARE(window.shared_state.table_results_to_export_model->parent(), &window);

    // Stands after the other checks on purpose of order: QSKIP leaves the function at once, so
    // anything placed below it goes untested in a build without the icons.
    if (!QFile::exists(QStringLiteral(":/icons/veldran_icon_16x16.png"))) {
        QSKIP("the application icons are not embedded in this build");
    }
    // The list is compared in order, so the sizes have to come out as 16, 32, 64.
    QCOMPARE(window.windowIcon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
}

// Lists what the environment variable may hold and the path the window should take from it. Unset,
// empty and blank text all mean that there is no log.
void TestMainWindow::performance_log_path_from_environment_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    // The null string is the marker, not just any empty one: QString("") would be taken as an
    // expected path.
    QTest::addColumn<QString>("expected");  // null: no log

    const QString home = QDir::homePath();
    QTest::newRow("unset") << false << QString() << QString();
    QTest::newRow("empty") << true << QString("") << QString();
    QTest::newRow("only blanks") << true << QString(" \t ") << QString();
    QTest::newRow("absolute path, blanks stripped")
        << true << QString("  /tmp/perf.jsonl\n") << QString("/tmp/perf.jsonl");
    // The blank in front shows the order of the steps. The text is stripped first and the tilde
    // expanded second; the other way round the tilde wouldn't be the first character and would
    // stay in the path.
    QTest::newRow("home folder prefix") << true << QString(" ~/logs/perf.jsonl") << QString(home + "/logs/perf.jsonl");
    QTest::newRow("tilde inside is kept") << true << QString("/tmp/~perf") << QString("/tmp/~perf");
}

void TestMainWindow::performance_log_path_from_environment()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    if (set) {
        qputenv("VELDRAN_PERFORMANCE_LOG", value.toUtf8());
    }
    // Built only after the variable is set, so the value is in place when the window looks for it.
    Main window;
    if (expected.isNull()) {
        QVERIFY(!window.services_part().services_area().performance_log_path().has_value());
    } else {
        QCOMPARE(window.services_part().services_area().performance_log_path().value_or(QString()), expected);
    }
}

// Rows for the tilde expansion: each gives a HOME value, or none at all, a path and the expected
// result. The row data is built before the test changes HOME.
void TestMainWindow::expand_user_path_data()
{
    QTest::addColumn<bool>("home_set");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("home alone") << true << "/home/u"
                                << "~"
                                << "/home/u";
    QTest::newRow("home prefix") << true << "/home/u"
                                 << "~/logs/p.jsonl"
                                 << "/home/u/logs/p.jsonl";
    // Trailing slashes of HOME are dropped before the rest is added: "/home/u//" with "~/p" gives
    // "/home/u/p".
    QTest::newRow("home with trailing slashes") << true << "/home/u//"
                                                << "~/p"
                                                << "/home/u/p";
    // With the root as home the result is "/p", not "//p".
    QTest::newRow("home is the root") << true << "/"
                                      << "~/p"
                                      << "/p";
    // The counterpart to the row above: dropping the trailing slash must not turn a lone "~" into
    // an empty path.
    QTest::newRow("home is the root, tilde alone") << true << "/"
                                                   << "~"
                                                   << "/";
    // HOME set but empty still wins over the account database.
    QTest::newRow("empty home") << true << ""
                                << "~/p"
                                << "/p";
    // getpwuid() returns null when the account has no entry, hence the check before pw_dir is
    // read. The row copies the text into a QString, because the result lives in static storage
    // that later calls may overwrite.
    const passwd *account = ::getpwuid(::getuid());
    QTest::newRow("no HOME: the account database")
        << false << QString() << "~/p" << QString(QString::fromLocal8Bit(account ? account->pw_dir : "") + "/p");
    // A tilde is special only as the first character of the path.
    QTest::newRow("tilde not first") << true << "/home/u"
                                     << "/tmp/~p"
                                     << "/tmp/~p";
    // A name without an account leaves the path as it is, tilde included.
    QTest::newRow("unknown user") << true << "/home/u"
                                  << "~no_such_user_veldran/p"
                                  << "~no_such_user_veldran/p";
    // "~name" takes the home folder from the account database, so the HOME value of this row must
    // have no influence.
    QTest::newRow("named user") << true << "/home/u"
                                << "~root/p"
                                << QString(QDir::cleanPath(QString::fromLocal8Bit(
                                               ::getpwnam("root") ? ::getpwnam("root")->pw_dir : "/root")) +
                                           "/p");
}

// Changes HOME for the whole process for the length of one call and then puts it back.
void TestMainWindow::expand_user_path()
{
    QFETCH(bool, home_set);
    QFETCH(QString, home);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    const QByteArray saved = qgetenv("HOME");
    // Asked separately, because qgetenv() returns an empty array both for an unset variable and
    // for an empty one, and the two must be restored differently.
    const bool was_set = qEnvironmentVariableIsSet("HOME");
    if (home_set) {
        qputenv("HOME", home.toLocal8Bit());
    } else {
        qunsetenv("HOME");
    }
    const QString result = ::expand_user_path(path);
    // HOME is restored before the comparison. QCOMPARE returns when it fails, and the changed HOME
    // would then reach the tests that follow.
    if (was_set) {
        qputenv("HOME", saved);
    } else {
        qunsetenv("HOME");
    }
    QCOMPARE(result, expected);
}

void TestMainWindow::store_is_the_veldran_ini_file()
{
    const auto store = Main::window_preferences();
    // The platform's own format, an INI file on Linux.
    QCOMPARE(store->format(), QSettings::NativeFormat);
    QCOMPARE(store->organizationName(), QStringLiteral("VELDRAN"));
    QCOMPARE(store->applicationName(), QStringLiteral("VELDRAN"));
    // The path is the organization name as a folder and the application name as the file, below
    // XDG_CONFIG_HOME. This also proves that the redirection in initTestCase() took effect.
    QCOMPARE(store->fileName(), QDir(config_home_.path()).filePath(QStringLiteral("VELDRAN/VELDRAN.conf")));
}

// Covers what stored_setting() returns for a missing key. Some keys have a default; others give an
// invalid variant, so a caller has to test isValid() before using the value.
void TestMainWindow::fresh_store_gives_every_default()
{
    // A first start: every key missing.
    const auto store = Main::window_preferences();
    QVERIFY(!Main::stored_setting(*store, Main::WINDOW_GEOMETRY_KEY).isValid());
    QCOMPARE(Main::stored_setting(*store, Main::WINDOW_MAXIMIZED_KEY), QVariant(false));
    QVERIFY(!Main::stored_setting(*store, Main::LAST_OUTPUT_DIRECTORY_KEY).isValid());
    QVERIFY(!Main::stored_setting(*store, Main::DEFAULT_FILE_DIRECTORY_KEY).isValid());
    QCOMPARE(Main::stored_setting(*store, Main::RECENT_PROJECTS_KEY), QVariant(QStringList()));
    QCOMPARE(Main::stored_setting(*store, Main::REOPEN_LAST_PROJECT_KEY), QVariant(false));
    QCOMPARE(Main::stored_setting(*store, Main::CRASH_DIAGNOSTICS_PROMPT_KEY), QVariant(true));
    QCOMPARE(Main::stored_setting(*store, Main::AUTOMATIC_UPDATE_CHECK_KEY), QVariant(true));
    QCOMPARE(Main::stored_setting(*store, Main::LAST_UPDATE_CHECK_KEY), QVariant(qlonglong(0)));
    QVERIFY(!Main::stored_setting(*store, Main::AVAILABLE_UPDATE_MANIFEST_KEY).isValid());
    QCOMPARE(Main::stored_setting(*store, Main::UPDATE_REMIND_AFTER_KEY), QVariant(qlonglong(0)));
    QCOMPARE(Main::stored_setting(*store, Main::UPDATE_SNOOZED_VERSION_KEY), QVariant(QString("")));
    QCOMPARE(Main::stored_setting(*store, Main::UPDATE_SKIPPED_VERSION_KEY), QVariant(QString("")));
    QVERIFY(!Main::stored_setting(*store, Main::APPEARANCE_MODE_KEY).isValid());
    QVERIFY(!Main::stored_setting(*store, Main::APPEARANCE_ACCENT_KEY).isValid());
    QCOMPARE(Main::stored_setting(*store, Main::APPEARANCE_STYLE_KEY), QVariant(QString("calm")));
    QCOMPARE(Main::stored_setting(*store, QStringLiteral("appearance/custom_colours")), QVariant(QStringList()));
    QCOMPARE(Main::stored_setting(*store, Main::WINDOWS_MENU_PREVIEW_KEY), QVariant(true));
    QVERIFY(!Main::stored_setting(*store, Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY).isValid());
    // A key that isn't in the settings table also gives an invalid variant, not an error.
    QVERIFY(!Main::stored_setting(*store, QStringLiteral("files/no_such_key")).isValid());
}

// Compares the whole table with a list written out by hand. Order and length count, so a key that
// is new, missing, moved or entered twice fails the test. Whoever adds a key to settings_keys()
// has to add it here at the same position.
void TestMainWindow::settings_table_holds_every_key_once()
{
    const QStringList constants{
        Main::WINDOW_GEOMETRY_KEY,
        Main::WINDOW_MAXIMIZED_KEY,
        Main::LAST_OUTPUT_DIRECTORY_KEY,
        Main::DEFAULT_FILE_DIRECTORY_KEY,
        Main::RECENT_PROJECTS_KEY,
        Main::REOPEN_LAST_PROJECT_KEY,
        Main::CRASH_DIAGNOSTICS_PROMPT_KEY,
        Main::AUTOMATIC_UPDATE_CHECK_KEY,
        Main::LAST_UPDATE_CHECK_KEY,
        Main::AVAILABLE_UPDATE_MANIFEST_KEY,
        Main::UPDATE_REMIND_AFTER_KEY,
        Main::UPDATE_SNOOZED_VERSION_KEY,
        Main::UPDATE_SKIPPED_VERSION_KEY,
        Main::APPEARANCE_MODE_KEY,
        Main::APPEARANCE_ACCENT_KEY,
        Main::APPEARANCE_STYLE_KEY,
        QStringLiteral("appearance/custom_colours"),
        Main::WINDOWS_MENU_PREVIEW_KEY,
        Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY,
    };
    QStringList table;
    for (const Main::SettingsKey &entry : Main::settings_keys()) {
        table.append(entry.key);
    }
    QCOMPARE(table, constants);
}

// Rows for the conversion of stored values. Three rules for switches exist side by side and differ
// in stripping and in the words they accept, so the same text can read differently under two keys.
// The default of a key applies only when the key is missing.
void TestMainWindow::reading_rules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");    // invalid: missing
    QTest::addColumn<QVariant>("expected");  // what the rule reads from the file written

    const QString reopen = Main::REOPEN_LAST_PROJECT_KEY;
    const QString crash = Main::CRASH_DIAGNOSTICS_PROMPT_KEY;
    const QString updates = Main::AUTOMATIC_UPDATE_CHECK_KEY;
    const QString maximized = Main::WINDOW_MAXIMIZED_KEY;
    const QString preview = Main::WINDOWS_MENU_PREVIEW_KEY;
    const QVariant on(true);
    const QVariant off(false);

    // Start-up, privacy and update options: stripped and case-folded.
    QTest::newRow("reopen missing is off") << reopen << QVariant() << off;
    QTest::newRow("reopen boolean true") << reopen << QVariant(true) << on;
    QTest::newRow("reopen ' Yes ' with blanks") << reopen << QVariant(" Yes ") << on;
    QTest::newRow("reopen 'on'") << reopen << QVariant("on") << on;
    QTest::newRow("reopen '1'") << reopen << QVariant("1") << on;
    // A word outside the accepted ones counts as off, as does empty text.
    QTest::newRow("reopen 'enabled'") << reopen << QVariant("enabled") << off;
    QTest::newRow("reopen empty") << reopen << QVariant("") << off;
    // A stored empty text is a value, not a missing key, even when it is a null QString.
    QTest::newRow("crash prompt stored null text") << crash << QVariant(QString()) << off;
    QTest::newRow("updates stored empty text") << updates << QVariant(QString("")) << off;
    // Same stored value as for the crash prompt above, opposite result: this switch goes off only
    // for certain words, and empty text isn't one of them.
    QTest::newRow("preview stored null text") << preview << QVariant(QString()) << on;
    QTest::newRow("crash prompt missing is on") << crash << QVariant() << on;
    QTest::newRow("crash prompt 'false'") << crash << QVariant("false") << off;
    QTest::newRow("crash prompt '  TRUE'") << crash << QVariant("  TRUE") << on;
    QTest::newRow("crash prompt boolean false") << crash << QVariant(false) << off;
    QTest::newRow("updates missing is on") << updates << QVariant() << on;
    QTest::newRow("updates 'no'") << updates << QVariant("no") << off;
    QTest::newRow("updates 'ON' tab") << updates << QVariant("\tON") << on;

    // Maximised: case-folded, never stripped, no "on".
    QTest::newRow("maximized missing is off") << maximized << QVariant() << off;
    QTest::newRow("maximized 'TRUE'") << maximized << QVariant("TRUE") << on;
    QTest::newRow("maximized 'Yes'") << maximized << QVariant("Yes") << on;
    QTest::newRow("maximized 'on'") << maximized << QVariant("on") << off;
    // The leading blank is kept, so " true" doesn't equal "true" and reads as off. Under the
    // start-up rule the same text would be on.
    QTest::newRow("maximized ' true'") << maximized << QVariant(" true") << off;
    QTest::newRow("maximized boolean true") << maximized << QVariant(true) << on;

    // Windows menu preview: off only for the four words, never stripped.
    QTest::newRow("preview missing is on") << preview << QVariant() << on;
    // Here the unstripped blank works the other way: " false" isn't one of the words for off, so
    // the switch stays on.
    QTest::newRow("preview ' false'") << preview << QVariant(" false") << on;
    QTest::newRow("preview 'false'") << preview << QVariant("false") << off;
    QTest::newRow("preview 'OFF'") << preview << QVariant("OFF") << off;
    QTest::newRow("preview 'No'") << preview << QVariant("No") << off;
    QTest::newRow("preview '0'") << preview << QVariant("0") << off;
    QTest::newRow("preview 'maybe'") << preview << QVariant("maybe") << on;
    QTest::newRow("preview boolean false") << preview << QVariant(false) << off;

    // Recent projects: a list of at most ten project paths.
    const QString recent = Main::RECENT_PROJECTS_KEY;
    QStringList twelve;
    for (int i = 1; i <= 12; ++i) {
        twelve.append(QStringLiteral("/p/project-%1.veldran").arg(i));
    }
    QTest::newRow("recent single text") << recent << QVariant("/p/one.veldran")
                                        << QVariant(QStringList{"/p/one.veldran"});
    // A number is no project path, so the result is an empty list and not a list holding "42".
    QTest::newRow("recent not a project") << recent << QVariant(42) << QVariant(QStringList());
    // Two of the six entries remain. The suffix is matched without regard to case, but
    // "/p/B.VELDRAN" keeps its spelling; "/p/.veldran" is dropped because nothing stands before
    // the suffix.
    QTest::newRow("recent blanks and other files skipped")
        << recent << QVariant(QStringList{"  ", "/p/a.veldran", "/p/notes.txt", "/p/B.VELDRAN", "/p/.veldran", ""})
        << QVariant(QStringList{"/p/a.veldran", "/p/B.VELDRAN"});
    // Of project-1 to project-12 the first ten are kept, in their order; the last two are cut off.
    QTest::newRow("recent at most ten") << recent << QVariant(twelve) << QVariant(QStringList(twelve.mid(0, 10)));

    // Texts, numbers and choices.
    QTest::newRow("snoozed version stripped")
        << Main::UPDATE_SNOOZED_VERSION_KEY << QVariant(" 2.1.0\n") << QVariant(QString("2.1.0"));
    QTest::newRow("last check as integer")
        << Main::LAST_UPDATE_CHECK_KEY << QVariant(qlonglong(1767225600)) << QVariant(qlonglong(1767225600));
    // Text that can't be read as a number gives 0, the same value as for a missing key.
    QTest::newRow("last check no integer counts as 0")
        << Main::LAST_UPDATE_CHECK_KEY << QVariant("soon") << QVariant(qlonglong(0));
    QTest::newRow("remind after with blanks")
        << Main::UPDATE_REMIND_AFTER_KEY << QVariant(" 42 ") << QVariant(qlonglong(42));
    QTest::newRow("mode case-folded") << Main::APPEARANCE_MODE_KEY << QVariant("Dark") << QVariant(QString("dark"));
    // An unknown mode counts as not set, while an unknown style further down falls back to "calm".
    // The mode has no default to fall back to.
    QTest::newRow("mode unknown is missing") << Main::APPEARANCE_MODE_KEY << QVariant("dim") << QVariant();
    QTest::newRow("style case-folded") << Main::APPEARANCE_STYLE_KEY << QVariant("AURORA")
                                       << QVariant(QString("aurora"));
    QTest::newRow("style unknown is calm")
        << Main::APPEARANCE_STYLE_KEY << QVariant("neon") << QVariant(QString("calm"));
    QTest::newRow("custom colours single text")
        << QStringLiteral("appearance/custom_colours") << QVariant("#AABBCC") << QVariant(QStringList{"#AABBCC"});
    // The length is given explicitly so that the array is built from exactly two raw bytes and not
    // from a terminated text.
    QTest::newRow("geometry bytes") << Main::WINDOW_GEOMETRY_KEY << QVariant(QByteArray("\x01\x02", 2))
                                    << QVariant(QByteArray("\x01\x02", 2));
    QTest::newRow("geometry empty is missing") << Main::WINDOW_GEOMETRY_KEY << QVariant(QByteArray()) << QVariant();
    // A stored folder that is no longer there reads as missing, so the caller never gets this
    // path.
    QTest::newRow("folder that does not exist")
        << Main::DEFAULT_FILE_DIRECTORY_KEY << QVariant("/no/such/folder/veldran") << QVariant();
    QTest::newRow("folder stripped") << Main::LAST_OUTPUT_DIRECTORY_KEY << QVariant(" /tmp ")
                                     << QVariant(QString("/tmp"));
    QTest::newRow("home folder expanded")
        << Main::LAST_OUTPUT_DIRECTORY_KEY << QVariant("~") << QVariant(QDir::homePath());
    // The text comes back unchanged; splitting it into numbers isn't part of this rule.
    QTest::newRow("proportions as stored")
        << Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY << QVariant("[1,2]") << QVariant(QString("[1,2]"));
}

// Stores one value, reads it through the rule for its key and compares the result. Only the key of
// the row is in the store, as init() has cleared the rest.
void TestMainWindow::reading_rules()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    store_value(key, stored);
    // A fresh handle reads the file back, as the next start would: the INI store returns text.
    const auto store = Main::window_preferences();
    QCOMPARE(Main::stored_setting(*store, key), expected);
}

// Checks that the list type survives for one entry as well as for two, so a caller can treat the
// setting as a list in both cases. The blank inside "Field notes" must not split or shorten the
// path.
void TestMainWindow::single_recent_project_survives_the_store()
{
    // The INI store writes a one-element list as plain text and gives it back as text.
    store_value(Main::RECENT_PROJECTS_KEY, QStringList{"/work/Field notes.veldran"});
    const auto store = Main::window_preferences();
    QCOMPARE(Main::stored_setting(*store, Main::RECENT_PROJECTS_KEY),
             QVariant(QStringList{"/work/Field notes.veldran"}));

    // Overwrites the first value under the same key, so the result also shows that nothing of the
    // old list is left.
    store_value(Main::RECENT_PROJECTS_KEY, QStringList{"/a.veldran", "/b.veldran"});
    QCOMPARE(Main::stored_setting(*Main::window_preferences(), Main::RECENT_PROJECTS_KEY),
             QVariant(QStringList{"/a.veldran", "/b.veldran"}));
}

// Creates the application object before the test object, as widgets and timers need one. The
// include below brings in the moc code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
