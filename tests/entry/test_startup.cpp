#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "models/clipboard_table_model.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_popup_window.h"
#include "window/appearance/appearance_part.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "window/appearance/appearance_area.h"
#include "window/project/recovery_copies.h"
#include "window/recovery_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The main window once it is shown, else none.
Main *shown_main_window()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<Main *>(widget);
        if (window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

// The start-up is tested in two halves. In this process, the same start-up function that
// `main` calls runs with a real application object: the window appears, is closed, and the
// event loop ends with 0. The built program is then started on its own with an empty
// settings folder and seen running; without a window manager on the offscreen platform
// nothing outside the process can close its window, so the test ends it.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void main_window_shows_and_closing_it_ends_with_zero();
    void error_before_the_event_loop_gives_exit_code_one();
    void built_program_starts_and_keeps_running();
    void built_program_passes_over_an_unusable_temporary_folder_data();
    void built_program_passes_over_an_unusable_temporary_folder();
    void built_program_cleans_the_cache_after_start();
    void built_program_ends_in_order_on_a_termination_signal_data();
    void built_program_ends_in_order_on_a_termination_signal();
    void termination_keeps_unsaved_work_for_recovery_data();
    void termination_keeps_unsaved_work_for_recovery();
    void a_file_size_limit_fails_the_write_and_keeps_the_program();
    void termination_during_an_import_question_ends_the_program_data();
    void termination_during_an_import_question_ends_the_program();
    void termination_during_a_start_up_question_ends_at_once_data();
    void termination_during_a_start_up_question_ends_at_once();
    void a_project_another_window_has_open_asks_first_data();
    void a_project_another_window_has_open_asks_first();
    void two_windows_saving_one_project_lose_no_work();

private:
    QTemporaryDir config_home_;
};

void TestStartup::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

void TestStartup::main_window_shows_and_closing_it_ends_with_zero()
{
    int argc = 1;
    char program[] = "veldran";
    char *argv[] = {program, nullptr};
    VeldranApplication app(argc, argv);
    {
        const auto store = Main::window_preferences();
        store->setValue(Main::APPEARANCE_MODE_KEY, QStringLiteral("LIGHT"));
        store->setValue(Main::APPEARANCE_STYLE_KEY, QStringLiteral("Aurora"));
        store->setValue(Main::APPEARANCE_ACCENT_KEY, QStringLiteral("#1e90ff"));
    }

    int windows_seen = 0;
    QString title;
    std::optional<Main::AppearancePreferences> startup_appearance;
    // The window's construction already runs the event loop (its appearance lets pending
    // events through while it is hidden), so a timer may fire before it is shown: wait for
    // the shown window.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (Main *window = shown_main_window()) {
            poll.stop();
            // Counted only once shown.
            ++windows_seen;
            title = window->windowTitle();
            startup_appearance = window->appearance_part().appearance_area().startup_appearance();
            window->close();
        }
    });
    poll.start(10);
    const int exit_code = run_veldran(app);

    QCOMPARE(exit_code, 0);
    QCOMPARE(windows_seen, 1);
    QCOMPARE(title, QStringLiteral("Untitled \u2014 VELDRAN"));
    // The stored appearance was read before the window and handed to it.
    QVERIFY(startup_appearance.has_value());
    QCOMPARE(startup_appearance->mode, QStringLiteral("light"));
    QCOMPARE(startup_appearance->visual_style, QStringLiteral("aurora"));
    QCOMPARE(startup_appearance->custom_accent.value_or(QString()), QStringLiteral("#1E90FF"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("VELDRAN"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tormel Brackin"));
}

void TestStartup::error_before_the_event_loop_gives_exit_code_one()
{
    QCOMPARE(exit_code_guarded([]() -> int { throw std::runtime_error("before the loop"); }), 1);
    QCOMPARE(exit_code_guarded([]() -> int { throw 42; }), 1);
    QCOMPARE(exit_code_guarded([]() { return 0; }), 0);
    QCOMPARE(exit_code_guarded([]() { return 3; }), 3);
}

namespace {

// The built program's surroundings: offscreen, every folder of its own inside `home`,
// and `temporary` as its temporary folder.
QProcessEnvironment program_environment(const QTemporaryDir &home, const QString &temporary)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    return environment;
}

}  // namespace

void TestStartup::built_program_starts_and_keeps_running()
{
    QTemporaryDir empty_config;
    QVERIFY(empty_config.isValid());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), empty_config.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), empty_config.filePath(QStringLiteral("cache")));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELDRAN_EXECUTABLE), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    // Still running after a while: start-up went through to the event loop.
    QVERIFY2(!program.waitForFinished(1500), program.readAllStandardError().constData());
    QCOMPARE(program.state(), QProcess::Running);

    // Ended as a session's end would end it, so it leaves nothing behind.
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        QVERIFY(program.waitForFinished(10000));
    }
    QVERIFY(!program.readAllStandardError().contains("start-up failed"));
}

void TestStartup::built_program_passes_over_an_unusable_temporary_folder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a plain file") << "file";
    QTest::newRow("a folder since removed") << "missing";
}

// A stale TMPDIR (a plain file, a folder since removed) is passed over for the next
// temporary folder that takes files, as Python's tempfile does; the program starts, and
// nothing lands in the root of the file system.
void TestStartup::built_program_passes_over_an_unusable_temporary_folder()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString stale = home.filePath(QStringLiteral("stale-temporary"));
    if (kind == QLatin1String("file")) {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    }
    const QString next = home.filePath(QStringLiteral("next-temporary"));
    QVERIFY(QDir().mkpath(next));
    const QString store_name = QStringLiteral("veldran-%1").arg(::geteuid());
    const bool in_root_before = QFileInfo::exists(QStringLiteral("/") + store_name);

    QProcess program;
    QProcessEnvironment environment = program_environment(home, stale);
    environment.insert(QStringLiteral("TEMP"), next);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELDRAN_EXECUTABLE), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QDir(next).filePath(store_name)).isDir() || program.state() != QProcess::Running,
                             20000);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        QVERIFY(program.waitForFinished(10000));
    }
    QVERIFY(!program.readAllStandardError().contains("start-up failed"));
    QCOMPARE(QFileInfo::exists(QStringLiteral("/") + store_name), in_root_before);
}

void TestStartup::built_program_cleans_the_cache_after_start()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("cache/Tormel Brackin/VELDRAN/analysis-indexes"));
    QVERIFY(QDir().mkpath(folder));
    const QString expired = folder + QStringLiteral("/word-0123456789abcdef0123-0123456789abcdef.sqlite3");
    const QString young = folder + QStringLiteral("/word-0123456789abcdef0123-fedcba9876543210.sqlite3");
    const QString journal = expired + QStringLiteral("-journal");
    const QString other = folder + QStringLiteral("/notes.txt");
    const time_t now = ::time(nullptr);
    for (const QString &path : {expired, young, journal, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
        file.close();
        // 91 days old, the young file 89: the limit is 90.
        const time_t when = now - (path == young ? 89 : 91) * 86400;
        const utimbuf times{when, when};
        QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELDRAN_EXECUTABLE), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const auto stop = qScopeGuard([&] {
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(10000);
        }
    });

    // The cleanup starts two seconds after start-up, on its own thread.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(expired), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(QFile::exists(young));
    QVERIFY(QFile::exists(journal));
    QVERIFY(QFile::exists(other));
}

namespace {

// Every file below `folder` whose name matches `pattern`.
QStringList files_named(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator files(folder, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found << files.next();
    }
    return found;
}

}  // namespace

void TestStartup::built_program_ends_in_order_on_a_termination_signal_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("log-out (SIGTERM)") << SIGTERM;
    QTest::newRow("Ctrl+C (SIGINT)") << SIGINT;
    QTest::newRow("terminal closed (SIGHUP)") << SIGHUP;
}

// Logging out sends the program SIGTERM: it ends as after a close, leaving neither its
// clipboard store nor a session marker that the next start would take for a crash.
void TestStartup::built_program_ends_in_order_on_a_termination_signal()
{
    QFETCH(int, signal_number);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    QProcess program;
    QProcessEnvironment environment = program_environment(home, temporary);
    environment.remove(QStringLiteral("VELDRAN_RECOVERY_DIR"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELDRAN_EXECUTABLE), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    // Running: its store and its session marker exist.
    QTRY_VERIFY_WITH_TIMEOUT(!files_named(temporary, QStringLiteral("veldran-clipboard-*")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!files_named(home.path(), QStringLiteral("active-session.json")).isEmpty(), 20000);
    // The event loop is running once the crash offer's timer has had its turn.
    QTest::qWait(1000);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal_number), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(files_named(temporary, QStringLiteral("veldran-clipboard-*")), QStringList());
    QCOMPARE(files_named(home.path(), QStringLiteral("active-session.json")), QStringList());
    QCOMPARE(files_named(home.path(), QStringLiteral("crash-*")), QStringList());
}

void TestStartup::termination_keeps_unsaved_work_for_recovery_data()
{
    QTest::addColumn<bool>("while_asking");
    QTest::newRow("while working") << false;
    // The user clicked the close button and "Unsaved Changes" waits for an answer that
    // nobody will give once the session ends.
    QTest::newRow("while the close asks about unsaved changes") << true;
}

// Unsaved work at the moment of the signal goes into its recovery copy instead of being
// lost, and the next start offers it as such.
void TestStartup::termination_keeps_unsaved_work_for_recovery()
{
    QFETCH(bool, while_asking);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString recovery = home.filePath(QStringLiteral("recovery"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery));
    const auto restore = qScopeGuard([] { qunsetenv("VELDRAN_RECOVERY_DIR"); });
    int argc = 1;
    char program[] = "veldran";
    char *argv[] = {program, nullptr};
    VeldranApplication app(argc, argv);
    QString store;
    QStringList asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (Main *window = shown_main_window()) {
            poll.stop();
            store = window->shared_state.table_results_to_export_model->database_path();
            window->mark_project_dirty();
            if (!while_asking) {
                ::kill(::getpid(), SIGTERM);
                return;
            }
            window->services_part().set_prompt_answerer([&asked](VeldranPopupWindow &popup) {
                asked << popup.title_label->text();
                ::kill(::getpid(), SIGTERM);
            });
            window->close();
        }
    });
    poll.start(10);
    QCOMPARE(run_veldran(app), 0);
    QCOMPARE(asked, while_asking ? QStringList{QStringLiteral("Unsaved Changes")} : QStringList());
    QVERIFY(!store.isEmpty());
    QVERIFY(!QFileInfo::exists(store));
    QCOMPARE(files_named(recovery, QStringLiteral("*.recovery.veldran")).size(), 1);
    QCOMPARE(files_named(home.path(), QStringLiteral("active-session.json")), QStringList());
}

// A file-size limit smaller than the recovery copy of the work: the copy fails and says
// why, and the program, with the work, goes on.
void TestStartup::a_file_size_limit_fails_the_write_and_keeps_the_program()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString recovery = home.filePath(QStringLiteral("recovery"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery));
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto restore = qScopeGuard([&before] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        qunsetenv("VELDRAN_RECOVERY_DIR");
    });
    int argc = 1;
    char program[] = "veldran";
    char *argv[] = {program, nullptr};
    VeldranApplication app(argc, argv);
    QStringList toasts;
    bool still_dirty = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (Main *window = shown_main_window()) {
            poll.stop();
            window->services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
            window->mark_project_dirty();
            // Smaller than any project file: every page of one is 4,096 bytes.
            struct rlimit limit = before;
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            window->create_recovery_snapshot();
            window->_consume_recovery_future(true);
            ::setrlimit(RLIMIT_FSIZE, &before);
            still_dirty = window->shared_state.project_dirty;
            window->window_closing().close_keeping_recovery_copy();
        }
    });
    poll.start(10);
    QCOMPARE(run_veldran(app), 0);
    QVERIFY(still_dirty);
    QCOMPARE(toasts.size(), 1);
    QVERIFY2(toasts.front().startsWith(QStringLiteral("Automatic recovery copy could not be saved: ")),
             qPrintable(toasts.front()));
}

namespace {

// This test program, which runs the children below; set by `main`.
QString test_program;

// The program as `main` runs it, a project named on its command line, for the tests that
// need two windows each in a process of its own: every question it asks is told on
// standard output and answered as `answers` says (title, then the button; Escape for the
// others), and it takes commands from standard input: "edit <text>" types the text into the
// search field (a change of the project), "save" saves and tells the outcome.
class ProgramChild : public StartupObserver {
public:
    explicit ProgramChild(QHash<QString, QString> answers) : answers_(std::move(answers)) {}

    void before(StartupStep step, Main &window, const QString &) override
    {
        if (step == StartupStep::PlaceWindow) {
            window.services_part().set_prompt_answerer([this](VeldranPopupWindow &popup) {
                const QString title = popup.title_label->text();
                say(QStringLiteral("prompt ") + title);
                const QString answer = answers_.value(title);
                QTimer::singleShot(0, &popup, [&popup, answer] {
                    if (answer.isEmpty()) {
                        popup.finish_with(popup.escape_result());
                    } else {
                        PromptScript::click(answer)(popup);
                    }
                });
            });
        } else if (step == StartupStep::RunEventLoop) {
            commands_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
            QObject::connect(commands_, &QSocketNotifier::activated, &window,
                             [this, &window] { read_commands(window); });
            say(QStringLiteral("ready ") + window.windowTitle());
        }
    }

    static void say(const QString &line)
    {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

private:
    void read_commands(Main &window)
    {
        char bytes[4096];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            commands_->setEnabled(false);
            return;
        }
        pending_.append(bytes, static_cast<int>(got));
        while (pending_.contains('\n')) {
            const int end = pending_.indexOf('\n');
            const QString command = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            if (command.startsWith(QLatin1String("edit "))) {
                window.lineEdit->setText(command.mid(5));
                say(QStringLiteral("edited"));
            } else if (command == QLatin1String("save")) {
                const bool saved = window.save(false, true);
                say(QStringLiteral("saved %1 dirty %2").arg(int(saved)).arg(int(window.shared_state.project_dirty)));
            }
        }
    }

    QHash<QString, QString> answers_;
    QSocketNotifier *commands_ = nullptr;
    QByteArray pending_;
};

// argv: the program, "--program-child", the project, then "title=button" answers.
int run_program_child(int argc, char *argv[])
{
    QHash<QString, QString> answers;
    for (int i = 3; i < argc; ++i) {
        const QString answer = QString::fromUtf8(argv[i]);
        answers.insert(answer.section(QLatin1Char('='), 0, 0), answer.section(QLatin1Char('='), 1));
    }
    veldran_init_resources();
    static int app_argc = 2;
    static char *app_argv[] = {argv[0], argv[2], nullptr};
    VeldranApplication app(app_argc, app_argv);
    ProgramChild child(answers);
    return run_veldran(app, &child);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--program-child") == 0) {
        return run_program_child(argc, argv);
    }
    test_program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // No application object here: the start-up test makes its own.
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

void TestStartup::termination_during_an_import_question_ends_the_program_data()
{
    QTest::addColumn<QString>("signalled_at");  // the title of the prompt open at the signal
    QTest::addColumn<QStringList>("asked");
    const QString question = QStringLiteral("Speaker Code Already in Corpus");
    QTest::newRow("the import's question") << question << QStringList{question};
    // "Review Occurrences" shows them over the question, which is asked again once they close.
    QTest::newRow("the occurrences shown from the question")
        << QStringLiteral("Occurrences of PAT") << QStringList{question, QStringLiteral("Occurrences of PAT")};
}

// The session ends while an import waits on the user: the program ends, whatever prompts
// it had open, and does not go on asking with no window behind the questions.
void TestStartup::termination_during_an_import_question_ends_the_program()
{
    QFETCH(QString, signalled_at);
    QFETCH(QStringList, asked);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home.filePath(QStringLiteral("recovery"))));
    const auto restore = qScopeGuard([] { qunsetenv("VELDRAN_RECOVERY_DIR"); });
    QStringList files;
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile file(home.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[PAT] words of the patient in " + QByteArray(name) + "\n");
        files << file.fileName();
    }
    int argc = 1;
    char program[] = "veldran";
    char *argv[] = {program, nullptr};
    VeldranApplication app(argc, argv);
    QStringList shown;
    bool signalled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        Main *window = shown_main_window();
        if (window == nullptr) {
            return;
        }
        poll.stop();
        window->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
            const QString title = popup.title_label->text();
            shown << title;
            if (title == signalled_at && !signalled) {
                signalled = true;
                ::kill(::getpid(), SIGTERM);
                return;
            }
            QString answer = QStringLiteral("OK");
            if (title == QLatin1String("Speaker Code Already in Corpus")) {
                answer = signalled ? QStringLiteral("Same Person") : QStringLiteral("Review Occurrences");
            }
            QTimer::singleShot(0, &popup, [&popup, answer] { PromptScript::click(answer)(popup); });
        });
        QVERIFY(window->start_file_import(files));
    });
    poll.start(10);
    // A program that lives on without its window is ended here, and the test fails.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "FAIL: still running 20 s after the signal\n");
        std::_Exit(1);
    });
    watchdog.start(20000);
    QCOMPARE(run_veldran(app), 0);
    QCOMPARE(shown, asked);
}

#include "test_startup.moc"

namespace {

// The next line the process writes, once it comes; empty when none comes in time.
QString next_line(QProcess &process, int timeout_ms = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine()) {
        if (process.state() != QProcess::Running || waited.elapsed() > timeout_ms) {
            return QString();
        }
        process.waitForReadyRead(100);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Ends a process as a session's end would, and waits for it.
bool terminated(QProcess &process)
{
    if (process.state() == QProcess::NotRunning || process.processId() <= 0) {
        return true;
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    return process.waitForFinished(20000);
}

// The program in a child of this test: the project on its command line, its questions
// answered as `answers` says, its data (crash diagnostics, recovery copies) under `data`.
void start_program_child(QProcess &process, const QTemporaryDir &home, const QString &data, const QString &project,
                         const QStringList &answers = {})
{
    QDir().mkpath(home.filePath(QStringLiteral("tmp")));
    QProcessEnvironment environment = program_environment(home, home.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("VELDRAN_RECOVERY_DIR"), data + QStringLiteral("/recovery"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(test_program, QStringList{QStringLiteral("--program-child"), project} + answers);
    process.waitForStarted(10000);
}

// A project of one text whose search field holds "saved".
QString saved_project(const QTemporaryDir &home)
{
    const QString file = home.filePath(QStringLiteral("Study.veldran"));
    veldran::storage::ProjectPayload payload;
    payload.file_names = QStringList{QStringLiteral("A.txt")};
    payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("A.txt"), {QStringLiteral("[S1] hello")});
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    payload.project_state = veldran::ordered_json{{"workspace_state_version", 2}, {"lineEdit", "saved"}};
    veldran::storage::save_project(file, payload);
    return file;
}

}  // namespace

void TestStartup::termination_during_a_start_up_question_ends_at_once_data()
{
    QTest::addColumn<bool>("recovery_copy");  // one waits from an earlier run
    QTest::addColumn<bool>("killed_before");  // an earlier run was killed: a crash to offer
    QTest::newRow("the recovery offer") << true << false;
    QTest::newRow("the crash offer") << false << true;
    QTest::newRow("the recovery offer after a crash") << true << true;
}

// A log-out sends SIGTERM and, soon after, SIGKILL. A question of the start-up (a recovery
// copy to offer, a crash to report) nobody will answer now must not keep the program: it
// ends at once, keeping the copy for the next start, and leaves no session marker behind
// that the next start would take for a crash.
void TestStartup::termination_during_a_start_up_question_ends_at_once()
{
    QFETCH(bool, recovery_copy);
    QFETCH(bool, killed_before);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    const QString recovery = home.filePath(QStringLiteral("recovery"));
    QVERIFY(QDir().mkpath(temporary));
    QVERIFY(QDir().mkpath(recovery));
    QProcessEnvironment environment = program_environment(home, temporary);
    environment.insert(QStringLiteral("VELDRAN_RECOVERY_DIR"), recovery);
    const auto start = [&](QProcess &program) {
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VELDRAN_EXECUTABLE), QStringList());
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!files_named(home.path(), QStringLiteral("active-session.json")).isEmpty(), 20000);
    };
    if (killed_before) {
        QProcess earlier;
        start(earlier);
        QTest::qWait(500);
        earlier.kill();
        QVERIFY(earlier.waitForFinished(10000));
    }
    const QString copy = recovery + QStringLiteral("/untitled-0123456789abcdef0123456789abcdef.recovery.veldran");
    if (recovery_copy) {
        recovery_test::write_copy(
            copy, QStringLiteral("unsaved"),
            {std::nullopt, veldran::ordered_json(veldran::recovery::now_ns()), QStringLiteral("Field notes")});
    }
    const QByteArray copy_bytes = [&copy] {
        QFile file(copy);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QProcess program;
    start(program);
    if (QTest::currentTestFailed()) {
        return;
    }
    const auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    // The killed run's marker becomes a crash to offer.
    const int crashes = killed_before ? 1 : 0;
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(files_named(home.path(), QStringLiteral("crash-*")).size()), crashes,
                              20000);
    // The question is up: the recovery offer before the window shows, the crash offer a
    // moment after.
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(10000), "still waiting for an answer after the session ended");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(files_named(home.path(), QStringLiteral("active-session.json")), QStringList());
    // Nothing was answered: the crash stays to be offered, and no new one is recorded.
    QCOMPARE(static_cast<int>(files_named(home.path(), QStringLiteral("crash-*")).size()), crashes);
    if (recovery_copy) {
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), copy_bytes);
    }
}

void TestStartup::a_project_another_window_has_open_asks_first_data()
{
    QTest::addColumn<bool>("holder_killed");
    QTest::addColumn<QString>("answer");  // empty: no question
    QTest::addColumn<QString>("title");   // the second window's once started
    const QString asked = QStringLiteral("Project Open in Another Window=");
    QTest::newRow("declined") << false << asked + QStringLiteral("Cancel") << QStringLiteral("Untitled \u2014 VELDRAN");
    QTest::newRow("opened anyway") << false << asked + QStringLiteral("Open Anyway")
                                   << QStringLiteral("Study.veldran \u2014 VELDRAN");
    // A crashed window leaves its lock file, but holds it no more.
    QTest::newRow("the other window was killed") << true << QString() << QStringLiteral("Study.veldran \u2014 VELDRAN");
}

// A second program opening a project that a running one has open says so first.
void TestStartup::a_project_another_window_has_open_asks_first()
{
    QFETCH(bool, holder_killed);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString project = saved_project(home);
    QProcess first;
    start_program_child(first, home, home.filePath(QStringLiteral("first")), project);
    const auto stop_first = qScopeGuard([&] { terminated(first) || (first.kill(), first.waitForFinished(10000)); });
    QCOMPARE(next_line(first), QStringLiteral("ready Study.veldran \u2014 VELDRAN"));
    if (holder_killed) {
        first.kill();
        QVERIFY(first.waitForFinished(10000));
    }

    QProcess second;
    start_program_child(second, home, home.filePath(QStringLiteral("second")), project,
                        answer.isEmpty() ? QStringList() : QStringList{answer});
    const auto stop_second = qScopeGuard([&] { terminated(second) || (second.kill(), second.waitForFinished(10000)); });
    if (!answer.isEmpty()) {
        QCOMPARE(next_line(second), QStringLiteral("prompt Project Open in Another Window"));
    }
    QCOMPARE(next_line(second), QStringLiteral("ready ") + title);
}

// Two programs with one project open each save their own change: the later save asks
// before it replaces the other's on disk, and kept from doing so, its own change stays,
// dirty, and goes into its recovery copy when the session ends.
void TestStartup::two_windows_saving_one_project_lose_no_work()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString project = saved_project(home);
    const QString second_data = home.filePath(QStringLiteral("second"));
    QProcess first;
    start_program_child(first, home, home.filePath(QStringLiteral("first")), project);
    const auto stop_first = qScopeGuard([&] { terminated(first) || (first.kill(), first.waitForFinished(10000)); });
    QCOMPARE(next_line(first), QStringLiteral("ready Study.veldran \u2014 VELDRAN"));
    QProcess second;
    start_program_child(second, home, second_data, project,
                        {QStringLiteral("Project Open in Another Window=Open Anyway"),
                         QStringLiteral("Project Changed on Disk=Cancel")});
    const auto stop_second = qScopeGuard([&] { terminated(second) || (second.kill(), second.waitForFinished(10000)); });
    QCOMPARE(next_line(second), QStringLiteral("prompt Project Open in Another Window"));
    QCOMPARE(next_line(second), QStringLiteral("ready Study.veldran \u2014 VELDRAN"));

    first.write("edit the first window's work\nsave\n");
    QCOMPARE(next_line(first), QStringLiteral("edited"));
    QCOMPARE(next_line(first), QStringLiteral("saved 1 dirty 0"));
    second.write("edit the second window's work\nsave\n");
    QCOMPARE(next_line(second), QStringLiteral("edited"));
    QCOMPARE(next_line(second), QStringLiteral("prompt Project Changed on Disk"));
    QCOMPARE(next_line(second), QStringLiteral("saved 0 dirty 1"));
    QCOMPARE(veldran::storage::load_project(project).project_state["lineEdit"],
             veldran::ordered_json("the first window's work"));

    QVERIFY(terminated(second));
    QCOMPARE(second.exitCode(), 0);
    const QStringList copies =
        files_named(second_data + QStringLiteral("/recovery"), QStringLiteral("*.recovery.veldran"));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(veldran::storage::load_project(copies.front()).project_state["lineEdit"],
             veldran::ordered_json("the second window's work"));
}
