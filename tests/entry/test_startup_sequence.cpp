// Start-up as `main` runs it, one child process per case. The test program starts itself
// again with VELDRAN_STARTUP_CHILD set, in its own home, configuration, data, cache and
// runtime folders; the child runs `run_veldran` exactly as `main` does, with a start-up
// observer that prints each step as it begins (and, for the failure cases, throws at the
// step named). The parent judges the child by the steps it printed, its exit code, the
// crash files and the session marker it left behind.

#include "base/item_roles_and_limits.h"
#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "resources/veldran_resources.h"
#include "shell/veldran_colour_management.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/recovery_copies.h"
#include "window/recovery_test_support.h"
#include "window/services/services_part.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace {

// When this variable is set, `main` takes the child path, and its value becomes the observer's
// mode. `run_child_process` sets it on the child's environment alone, so the parent never turns
// into a child.
const char *const CHILD_VARIABLE = "VELDRAN_STARTUP_CHILD";
// This program, started again as the child.
QString self_path;

// The names are the vocabulary shared by both processes: the child prints them, the tables expect
// them, and the "throw:" modes are matched against them. `before` looks a step up with `at`, which
// throws for a step not listed here, so a new `StartupStep` that reaches the observer needs an
// entry.
const std::map<StartupStep, QString> STEP_NAMES{
    {StartupStep::PlaceWindow, QStringLiteral("PlaceWindow")},
    {StartupStep::OpenStartupProject, QStringLiteral("OpenStartupProject")},
    {StartupStep::OfferRecovery, QStringLiteral("OfferRecovery")},
    {StartupStep::ReopenRecentProject, QStringLiteral("ReopenRecentProject")},
    {StartupStep::ForgetRecentProject, QStringLiteral("ForgetRecentProject")},
    {StartupStep::ScheduleCacheCleanup, QStringLiteral("ScheduleCacheCleanup")},
    {StartupStep::ShowWindow, QStringLiteral("ShowWindow")},
    {StartupStep::CheckWindowVisibility, QStringLiteral("CheckWindowVisibility")},
    {StartupStep::OfferCrashDiagnostic, QStringLiteral("OfferCrashDiagnostic")},
    {StartupStep::RunReleaseSmokeTest, QStringLiteral("RunReleaseSmokeTest")},
    {StartupStep::StartLaunchUpdateCheck, QStringLiteral("StartLaunchUpdateCheck")},
    {StartupStep::RunEventLoop, QStringLiteral("RunEventLoop")},
    {StartupStep::FinishCrashDiagnostics, QStringLiteral("FinishCrashDiagnostics")},
};

// ---- The child ---------------------------------------------------------------------------

// An event that the child's application lets escape its dispatch, so that the event loop
// itself fails.
const QEvent::Type LOOP_BREAKER = static_cast<QEvent::Type>(QEvent::User + 17);

// Used in the "break-loop" mode only. The exception is thrown before the event is handed to
// `VeldranApplication::notify`, so it does not pass through that function and leaves the dispatch
// directly.
class LoopBreakingApplication : public VeldranApplication {
public:
    using VeldranApplication::VeldranApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == LOOP_BREAKER) {
            throw std::runtime_error("the event loop broke");
        }
        return VeldranApplication::notify(receiver, event);
    }
};

// Writes one line of the protocol that `run_child_process` reads back: a tag word, a space, then
// the rest. Standard output is a pipe here and would be buffered in blocks, so the flush keeps the
// lines already said even when the child is killed or ends abruptly.
void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The child's mode: "close" (closes the window at the crash offer), "recover" (answers the
// recovery offer with Recover, then closes), "all-timers" (keeps the event loop running
// until the update check has run), "throw:<step>" (fails that step), "break-loop".
class ChildObserver : public StartupObserver {
public:
    explicit ChildObserver(QString mode) : mode_(std::move(mode)) { clock_.start(); }

    // The order inside matters: the step is printed first, then the marker path, and only then may
    // the step throw. A failing step is therefore still the last one the parent sees, and a run
    // that fails at PlaceWindow has already told where its marker and crash files are.
    void before(StartupStep step, Main &window, const QString &path) override
    {
        const QString name = STEP_NAMES.at(step);
        // Gives, for example, "step 412 OpenStartupProject /home/a.veldran". Name and path are
        // filled in by one `arg` call, so a percent sign in a path is not taken for a placeholder.
        // Without a path the trailing space is trimmed, which lets the parent compare plain step
        // names.
        say(QStringLiteral("step %1 %2 %3").arg(clock_.elapsed()).arg(name, path).trimmed());
        if (step == StartupStep::PlaceWindow) {
            // The parent does not work out this path itself; both the marker checks and
            // `crash_files` start from the line printed here.
            say(QStringLiteral("marker ") + Main::crash_diagnostics_session_marker());
        }
        // "throw:ShowWindow" matches at the ShowWindow step and nowhere else. The message text is
        // searched for again in `failures`, which checks that it does not reach the crash file.
        if (mode_ == QStringLiteral("throw:") + name) {
            throw std::runtime_error("failing start-up step");
        }
        switch (step) {
        case StartupStep::OpenStartupProject:
            // The answerer is installed before the project is read, so it is in place whenever the
            // warning comes. The prompt is printed in the form of a step, with a time, so that its
            // position can be compared with ShowWindow in one list. The observer outlives the
            // lambda's use, as it is declared outside the guarded call in `run_child`.
            if (mode_ == QLatin1String("large-clipboard")) {
                window.services_part().set_prompt_answerer([this, &window](VeldranPopupWindow &popup) {
                    say(QStringLiteral("step %1 Prompt %2 visible=%3")
                            .arg(clock_.elapsed())
                            .arg(popup.title_label->text())
                            .arg(window.isVisible() ? 1 : 0));
                    // `click` returns an answerer, which is called at once with this popup, so
                    // nobody has to press the button.
                    PromptScript::click(QStringLiteral("Keep for Now"))(popup);
                });
            }
            break;
        case StartupStep::OfferRecovery:
            // Set just before the offer is made. In the other modes this answerer is not
            // installed; of the rows in the tables, only one with a recovery copy on disk uses
            // "recover".
            if (mode_ == QLatin1String("recover")) {
                window.services_part().set_prompt_answerer(PromptScript::click(QStringLiteral("Recover")));
            }
            break;
        case StartupStep::CheckWindowVisibility:
            // Posted and not sent: `sendEvent` would call `notify` here and throw inside this
            // step, which is the case of a failing step. A posted event is delivered later by the
            // event loop, so the error comes out of the loop itself.
            if (mode_ == QLatin1String("break-loop")) {
                QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(LOOP_BREAKER));
            }
            break;
        // The smoke test is due after 250 ms and the crash offer after 350 ms, so the flag is set
        // by the time the offer looks at it.
        case StartupStep::RunReleaseSmokeTest:
            // The smoke test closes the window itself.
            smoke_test_ran_ = true;
            if (mode_ == QLatin1String("all-timers")) {
                // The loop has to live on for the update check.
                QGuiApplication::setQuitOnLastWindowClosed(false);
            }
            break;
        case StartupStep::OfferCrashDiagnostic:
            // `arg` fills the lowest number left, whatever its place in the text, so the values
            // follow in the order maximized, marker, project, on_screen. A window with no file
            // name but with lines counts as "(restored)", one with neither as "(none)". The text
            // must agree with the `state` lambda in `edge_cases_data`.
            say(QStringLiteral("state maximized=%1 on_screen=%4 marker=%2 project=%3")
                    .arg(window.isMaximized() ? 1 : 0)
                    .arg(QFileInfo::exists(Main::crash_diagnostics_session_marker()) ? 1 : 0)
                    .arg(window.shared_state.veldran_file_name.value_or(
                        window.shared_state.combined_files_lines->row_count() > 0 ? QStringLiteral("(restored)")
                                                                                  : QStringLiteral("(none)")))
                    .arg(window.frameGeometry().width() <= window.screen()->availableGeometry().width() &&
                                 window.frameGeometry().height() <= window.screen()->availableGeometry().height()
                             ? 1
                             : 0));
            // Outside the smoke test nothing else in the child closes the window, so this ends the
            // run. The zero timer puts the close after the current step has returned, and the
            // dirty flag is cleared first so that the close finds no unsaved changes.
            if (!smoke_test_ran_) {
                QTimer::singleShot(0, &window, [&window] {
                    window.shared_state.project_dirty = false;
                    window.close();
                });
            }
            break;
        // In "all-timers" closing the window no longer ends the loop, so this exit does. It is
        // queued, which lets the step itself finish first.
        case StartupStep::StartLaunchUpdateCheck:
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            break;
        // Printed at the last step, so the list shows what start-up left in it, including entries
        // removed by the reopen walk.
        case StartupStep::FinishCrashDiagnostics:
            for (const QString &entry : window.recent_projects()) {
                say(QStringLiteral("recent ") + entry);
            }
            break;
        default:
            break;
        }
    }

private:
    // Compared as a whole string; a mode that matches nothing in `before` adds no special
    // behaviour, as with "close".
    QString mode_;
    // Started in the constructor, before the application object exists. The times are milliseconds
    // from that moment, and the tests use only differences between them.
    QElapsedTimer clock_;
    bool smoke_test_ran_ = false;
};

// What `main` does, with the child's observer, settings and queued file-open requests.
int run_child(int argc, char *argv[])
{
    const QString mode = qEnvironmentVariable(CHILD_VARIABLE);
    ChildObserver observer(mode);
    // Set-up and run both happen inside the guard, so an exception that escapes either one becomes
    // an exit code the parent can check. The application object is local to the lambda and is
    // destroyed before the guard returns.
    return exit_code_guarded([&]() {
        veldran_init_resources();
        veldran::shell::configure_default_srgb_surface();
        const bool breaking = mode == QLatin1String("break-loop");
        // Both branches convert to the base pointer, so the rest of the function is the same for
        // the two kinds of application.
        std::unique_ptr<VeldranApplication> app = breaking ? std::make_unique<LoopBreakingApplication>(argc, argv)
                                                           : std::make_unique<VeldranApplication>(argc, argv);
        {
            // The settings are written before `run_veldran` is called, so start-up finds them as
            // if left by an earlier session. The inner block lets go of the store before start-up
            // begins.
            const auto store = Main::window_preferences();
            for (const QString &line :
                 qEnvironmentVariable("VELDRAN_STARTUP_SETTINGS").split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // The line is cut at its first equals sign, and later ones stay in the value.
                // "startup/reopen_last_project=true" gives that key with the string "true".
                const QString key = line.section(QLatin1Char('='), 0, 0);
                const QString value = line.section(QLatin1Char('='), 1);
                if (key == Main::RECENT_PROJECTS_KEY) {
                    // The recent projects are stored as a list: "c.veldran|d.veldran" becomes two
                    // entries, in the order in which the reopen walk tries them.
                    store->setValue(key, value.split(QLatin1Char('|')));
                } else {
                    store->setValue(key, value);
                }
            }
        }
        // File-open requests that arrive before the window exists wait in the queue.
        for (const QString &path :
             qEnvironmentVariable("VELDRAN_STARTUP_QUEUED").split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // `sendEvent` delivers at once, so the event may live on the stack, and the requests
            // are in the queue, in the given order, before `run_veldran` starts.
            QFileOpenEvent request(path);
            QCoreApplication::sendEvent(app.get(), &request);
        }
        return run_veldran(*app, &observer);
    });
}

// ---- The parent --------------------------------------------------------------------------

struct ChildRun {
    // Stays false when the child could not be started or ran past the waiting time, so the tests
    // check it before anything else.
    bool finished = false;
    // Stays -1 unless the child ended normally; a crash or a kill therefore matches none of the
    // expected codes.
    int exit_code = -1;
    QStringList steps;  // "<name> <path>", the home folder written as "~"
    // Runs parallel to `steps`: the entry at an index is the time of the step at the same index.
    QList<qint64> step_times;
    QString state;
    QStringList recent;
    // Kept as the full path and not shortened, because the parent looks it up on disk.
    QString marker;
    QString standard_error;
};

// A fresh folder tree for one child, removed again with the object. Marker and crash files lie
// inside it, so a `Home` must live until the checks on them are done.
class Home {
public:
    Home()
    {
        // The canonical path has symbolic links resolved. Should the child report resolved paths,
        // they still begin with this root and `shorten` can replace it.
        root_ = QFileInfo(dir_.path()).canonicalFilePath();
        // "x.veldran" is deliberately a folder with a project's suffix, and "sub" has to exist for
        // the row that goes through "sub/..".
        for (const char *folder : {"config", "data", "cache", "runtime", "recovery", "sub", "x.veldran"}) {
            QDir(root_).mkpath(QString::fromLatin1(folder));
        }
        // A runtime folder is expected to be open to its owner only, and Qt complains about one
        // with wider permissions.
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The names "gone-a" and "gone-b" used in the tables are not created, which is what makes
        // the reopen walk forget them.
        for (const char *name : {"Capital.VELDRAN", "a.veldran", "b.veldran", "c.veldran", "d.veldran"}) {
            veldran::storage::save_project(path(name), recovery_test::project_with(QString::fromLatin1(name).left(1)));
        }
    }
    QString path(const QString &relative) const { return root_ + QLatin1Char('/') + relative; }
    QString path(const char *relative) const { return path(QString::fromLatin1(relative)); }
    // "~/" stands for the home folder in the tables.
    QString expand(const QString &value) const
    {
        // Replaces each "~/" in the text, not just a leading one, so a setting such as
        // "files/recent_projects=~/c.veldran|~/d.veldran" is expanded in one go. `shorten` is the
        // reverse, applied to what the child prints.
        QString text = value;
        return text.replace(QStringLiteral("~/"), root_ + QLatin1Char('/'));
    }
    QString shorten(const QString &value) const
    {
        QString text = value;
        return text.replace(root_ + QLatin1Char('/'), QStringLiteral("~/"));
    }
    QStringList expand(const QStringList &values) const
    {
        QStringList out;
        for (const QString &value : values) {
            out.append(expand(value));
        }
        return out;
    }
    // Has to be called before the child starts. The copy goes into the folder that
    // `run_child_process` passes as VELDRAN_RECOVERY_DIR.
    void write_recovery_copy() const
    {
        recovery_test::write_copy(
            path("recovery/untitled.recovery.veldran"), QStringLiteral("rescued"),
            {QString(), veldran::ordered_json(veldran::recovery::now_ns()), QStringLiteral("Untitled")});
    }

private:
    QTemporaryDir dir_;
    QString root_;
};

// Runs one child to its end and turns its output into a `ChildRun`. Arguments, queued paths and
// settings may use "~/"; lists travel through the environment joined by newlines, so no entry may
// contain one.
ChildRun run_child_process(const Home &home, const QString &mode, const QStringList &arguments,
                           const QStringList &queued, const QStringList &settings, const QString &smoke,
                           int wait_ms = 20000)
{
    // Starts from the parent's environment so the child can still find what it needs to run, then
    // points each folder variable into the test's home, away from the user's own settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path("."));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path("data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path("runtime"));
    environment.insert(QStringLiteral("VELDRAN_RECOVERY_DIR"), home.path("recovery"));
    environment.insert(QString::fromLatin1(CHILD_VARIABLE), mode);
    environment.insert(QStringLiteral("VELDRAN_STARTUP_QUEUED"), home.expand(queued).join(QLatin1Char('\n')));
    environment.insert(QStringLiteral("VELDRAN_STARTUP_SETTINGS"), home.expand(settings).join(QLatin1Char('\n')));
    // A value inherited from the parent's environment would switch the smoke test for all cases,
    // so it is removed first. A null `smoke` leaves the variable unset, while an empty one sets it
    // to an empty value; the tables use both.
    environment.remove(QStringLiteral("VELDRAN_RELEASE_SMOKE_TEST"));
    if (!smoke.isNull()) {
        environment.insert(QStringLiteral("VELDRAN_RELEASE_SMOKE_TEST"), smoke);
    }
    if (mode == QLatin1String("break-loop")) {
        // Qt's own dispatcher: the error unwinds through C++ frames only.
        environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(self_path, home.expand(arguments));
    ChildRun run;
    // The untouched `ChildRun` is returned, so `finished` is false and the calling test fails
    // there.
    if (!child.waitForStarted(10000)) {
        return run;
    }
    run.finished = child.waitForFinished(wait_ms);
    if (!run.finished) {
        // After the kill the process is waited for again, so that it has ended before its output
        // is read and the `QProcess` is destroyed.
        child.kill();
        child.waitForFinished(10000);
    } else if (child.exitStatus() == QProcess::NormalExit) {
        run.exit_code = child.exitCode();
    }
    run.standard_error = QString::fromUtf8(child.readAllStandardError());
    // "step 412 ShowWindow" is split into the tag, the time 412 and the step "ShowWindow"; a path
    // stays attached to its step. Lines with another first word are skipped, so other output of
    // the child does no harm.
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("step")) {
            run.step_times.append(rest.section(QLatin1Char(' '), 0, 0).toLongLong());
            run.steps.append(home.shorten(rest.section(QLatin1Char(' '), 1)));
        } else if (word == QLatin1String("state")) {
            run.state = home.shorten(rest);
        } else if (word == QLatin1String("recent")) {
            run.recent.append(home.shorten(rest));
        } else if (word == QLatin1String("marker")) {
            run.marker = rest;
        }
    }
    return run;
}

// The crash files lie in "Crash Reports" beside the marker. The tests check that the marker is not
// empty before they call this, since the folder is derived from it. A folder that does not exist
// gives an empty list.
QStringList crash_files(const ChildRun &run)
{
    const QDir folder(QFileInfo(run.marker).path() + QStringLiteral("/Crash Reports"));
    QStringList paths;
    for (const QString &name : folder.entryList({QStringLiteral("crash-*.json")}, QDir::Files)) {
        paths.append(folder.filePath(name));
    }
    return paths;
}

// An unreadable file or invalid JSON gives an empty object, so the caller's comparison of "reason"
// fails instead of the read being passed over.
QJsonObject read_json(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Both ends are left out: with PlaceWindow at 0 and ScheduleCacheCleanup at 3, entries 1 and 2 are
// returned. The names must match whole entries, so steps printed with a path cannot serve as ends.
// An absent end and two neighbouring ends both give an empty list.
QStringList steps_between(const QStringList &steps, const QString &first, const QString &last)
{
    const int from = steps.indexOf(first);
    const int to = steps.indexOf(last);
    return from < 0 || to < from ? QStringList() : steps.mid(from + 1, to - from - 1);
}

const QString REOPEN_ON = QStringLiteral("startup/reopen_last_project=true");
const QString NO_CRASH_OFFER = QStringLiteral("privacy/ask_after_crash=false");
// Added to each child run by the tests here. The StartLaunchUpdateCheck step is announced even so,
// which is why `deferred_steps_fire_by_delay` can still wait for it.
const QString NO_UPDATE_CHECK = QStringLiteral("updates/automatic_check_enabled=false");

}  // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void edge_cases_data();
    void edge_cases();
    void deferred_steps_fire_by_delay();
    void a_large_clipboard_is_warned_of_over_the_shown_window();
    void failures_data();
    void failures();
};

// The parent saves projects of its own through `Home`, and the call in `run_child` takes effect
// only in the child's process.
void TestStartupSequence::initTestCase() { veldran_init_resources(); }

// The column names and types must match the `QFETCH` calls in `edge_cases`, and each row gives its
// values in the order of the columns.
void TestStartupSequence::edge_cases_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("smoke");
    QTest::addColumn<bool>("recovery_copy");
    // The steps between placing the window and scheduling the cache cleanup.
    QTest::addColumn<QStringList>("opening");
    // What the window shows at the crash offer: maximised and its project.
    QTest::addColumn<QString>("state");
    // The recent projects at the end; null when the row does not look.
    QTest::addColumn<QStringList>("recent");

    const QString close = QStringLiteral("close");
    const QString unset;
    const QStringList unchecked;
    const QStringList offer{QStringLiteral("OfferRecovery")};
    // Expected entries are written with "~/", just as `shorten` leaves them in `ChildRun::steps`.
    auto opens = [](const QString &path) { return QStringLiteral("OpenStartupProject ") + path; };
    auto state = [](bool maximised, const QString &project) {
        // The test's screen, 800 x 600, is narrower than the widest workspace and shorter
        // than the sidebar and the rail: the window opens within it all the same.
        return QStringLiteral("maximized=%1 on_screen=1 marker=1 project=%2").arg(maximised ? 1 : 0).arg(project);
    };

    // With no project named and the reopen option not set, the recovery offer is the one step in
    // the opening, and no reopen walk follows.
    QTest::newRow("nothing named") << close << QStringList() << QStringList() << QStringList() << unset << false
                                   << offer << state(false, "(none)") << unchecked;
    QTest::newRow("capital suffix") << close << QStringList{"~/Capital.VELDRAN"} << QStringList() << QStringList()
                                    << unset << false << QStringList{opens("~/Capital.VELDRAN")}
                                    << state(false, "~/Capital.VELDRAN") << unchecked;
    // The suffix alone is not enough: the folder is not opened, and start-up continues as if
    // nothing had been named, down to the recovery offer.
    QTest::newRow("folder named x.veldran") << close << QStringList{"~/x.veldran"} << QStringList() << QStringList()
                                            << unset << false << offer << state(false, "(none)") << unchecked;
    QTest::newRow("second argument ignored")
        << close << QStringList{"~/a.veldran", "~/b.veldran"} << QStringList() << QStringList() << unset << false
        << QStringList{opens("~/a.veldran")} << state(false, "~/a.veldran") << unchecked;
    // The argument and the first queued request are two spellings of a.veldran, which is opened
    // once under its cleaned path. b.veldran is opened after it and is the project the window
    // shows in the end.
    QTest::newRow("one project named twice")
        << close << QStringList{"~/sub/../a.veldran"} << QStringList{"~/./a.veldran", "~/b.veldran"} << QStringList()
        << unset << false << QStringList{opens("~/a.veldran"), opens("~/b.veldran")} << state(false, "~/b.veldran")
        << unchecked;
    // Smoke test on: a named project still opens, no recovery offer, no reopen walk.
    QTest::newRow("smoke test 1") << close << QStringList() << QStringList()
                                  << QStringList{REOPEN_ON, "files/recent_projects=~/c.veldran"} << "1" << true
                                  << QStringList() << QString() << QStringList{"~/c.veldran"};
    // Only the exact text "1" turns the smoke test on; even " 1 " with spaces does not. These rows
    // therefore go through the recovery offer and the reopen walk like an ordinary start.
    for (const char *value : {"true", "yes", " 1 ", ""}) {
        QTest::addRow("smoke test \"%s\" is off", value)
            << close << QStringList() << QStringList() << QStringList{REOPEN_ON, "files/recent_projects=~/c.veldran"}
            << QString::fromLatin1(value) << false << QStringList{"OfferRecovery", "ReopenRecentProject ~/c.veldran"}
            << state(false, "~/c.veldran") << QStringList{"~/c.veldran"};
    }
    // The recovered text fills the window, so c.veldran is not reopened although the option is on,
    // and it keeps its place in the recent list.
    QTest::newRow("restored recovery copy skips the walk")
        << "recover" << QStringList() << QStringList() << QStringList{REOPEN_ON, "files/recent_projects=~/c.veldran"}
        << unset << true << offer << state(false, "(restored)") << QStringList{"~/c.veldran"};
    // The walk goes from the front: the two absent projects are forgotten, c.veldran opens and
    // ends the walk. d.veldran is never tried and stays in the list.
    QTest::newRow("reopen walk")
        << close << QStringList() << QStringList()
        << QStringList{REOPEN_ON, "files/recent_projects=~/gone-a.veldran|~/gone-b.veldran|~/c.veldran|~/d.veldran"}
        << unset << false
        << QStringList{"OfferRecovery", "ForgetRecentProject ~/gone-a.veldran", "ForgetRecentProject ~/gone-b.veldran",
                       "ReopenRecentProject ~/c.veldran"}
        << state(false, "~/c.veldran") << QStringList{"~/c.veldran", "~/d.veldran"};
    // Without the walk nothing is checked against the disk, so the absent gone-a.veldran stays in
    // the recent list.
    QTest::newRow("reopen option off") << close << QStringList() << QStringList()
                                       << QStringList{"files/recent_projects=~/gone-a.veldran|~/c.veldran"} << unset
                                       << false << offer << state(false, "(none)")
                                       << QStringList{"~/gone-a.veldran", "~/c.veldran"};
    QTest::newRow("maximised placement") << close << QStringList() << QStringList()
                                         << QStringList{"window/maximized=true"} << unset << false << offer
                                         << state(true, "(none)") << unchecked;
}

void TestStartupSequence::edge_cases()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, settings);
    QFETCH(QString, smoke);
    QFETCH(bool, recovery_copy);
    QFETCH(QStringList, opening);
    QFETCH(QString, state);
    QFETCH(QStringList, recent);

    Home home;
    if (recovery_copy) {
        home.write_recovery_copy();
    }
    const ChildRun run = run_child_process(home, mode, arguments, queued, settings << NO_UPDATE_CHECK, smoke);
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QVERIFY2(run.exit_code == 0, qPrintable(run.steps.join(", ") + QLatin1Char('\n') + run.standard_error));
    QCOMPARE(steps_between(run.steps, "PlaceWindow", "ScheduleCacheCleanup"), opening);
    // These three must follow one another directly: the deferred steps, even the one with a delay
    // of 0 ms, may not come before the event loop runs.
    QCOMPARE(run.steps.mid(run.steps.indexOf("ScheduleCacheCleanup"), 3),
             (QStringList{"ScheduleCacheCleanup", "ShowWindow", "RunEventLoop"}));
    QCOMPARE(run.steps.last(), QStringLiteral("FinishCrashDiagnostics"));
    const bool smoke_on = smoke == QLatin1String("1");
    QCOMPARE(run.steps.contains("RunReleaseSmokeTest"), smoke_on);
    // In a smoke test the window can close before the crash offer at 350 ms, and then no state
    // line is printed.
    if (!smoke_on) {
        QCOMPARE(run.state, state);
    }
    // An empty list means that the row does not look, so a row cannot use it to expect that no
    // recent projects are left.
    if (!recent.isEmpty()) {
        QCOMPARE(run.recent, recent);
    }
    // A normal end: the session's marker is gone and nothing was recorded as a crash.
    QVERIFY(!run.marker.isEmpty());
    // Useful only after the check above, since an empty path would not exist either.
    QVERIFY(!QFileInfo::exists(run.marker));
    QCOMPARE(crash_files(run), QStringList());
}

// Shows that the deferred steps come in the order of their delays, 0, 250, 350 and 10000 ms, and
// not in the order of registration. The waiting time is raised to 30 seconds to leave room for the
// long timer.
void TestStartupSequence::deferred_steps_fire_by_delay()
{
    Home home;
    // Registered 0, 10000, 350 and 250 ms; the smoke test closes the window but the child
    // keeps the event loop until the update check has run.
    const ChildRun run =
        run_child_process(home, QStringLiteral("all-timers"), {}, {}, {NO_UPDATE_CHECK}, QStringLiteral("1"), 30000);
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QCOMPARE(run.exit_code, 0);
    const QStringList deferred = steps_between(run.steps, "RunEventLoop", "FinishCrashDiagnostics");
    QCOMPARE(deferred, (QStringList{"CheckWindowVisibility", "RunReleaseSmokeTest", "OfferCrashDiagnostic",
                                    "StartLaunchUpdateCheck"}));
    // The timers are registered just after the window is shown; a timer this long may fire
    // up to 5 % early.
    const qint64 shown = run.step_times.at(run.steps.indexOf("ShowWindow"));
    const qint64 update_check = run.step_times.at(run.steps.indexOf("StartLaunchUpdateCheck"));
    // 10000 ms less 5 % is 9500 ms. There is no upper bound, because a busy machine may fire the
    // timer late.
    QVERIFY2(update_check - shown >= 9500, qPrintable(QString::number(update_check - shown)));
}

void TestStartupSequence::a_large_clipboard_is_warned_of_over_the_shown_window()
{
    Home home;
    veldran::storage::ProjectPayload payload = recovery_test::project_with(QStringLiteral("l"));
    auto rows = std::make_shared<veldran::storage::ClipboardRowList>();
    // Exactly the limit is written, so the test also fixes that reaching it is enough for the
    // warning.
    for (int row = 0; row < CLIPBOARD_WARNING_ROW_LIMIT; ++row) {
        rows->rows().push_back(veldran::ordered_json{
            {"values", {"S1", "left", "river", "right", payload.file_names[0].toStdString(), "1"}},
            {"token_start", 0},
            {"token_end", 1},
            {"token_open_ended", false}});
    }
    payload.clipboard_rows = rows;
    veldran::storage::save_project(home.path("large.veldran"), payload);

    // Opened from the command line, the project is read before the window is shown: the
    // warning its clipboard calls for waits for the window.
    const ChildRun run = run_child_process(home, QStringLiteral("large-clipboard"), {"~/large.veldran"}, {},
                                           {NO_UPDATE_CHECK, NO_CRASH_OFFER}, QString(), 60000);
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QCOMPARE(run.exit_code, 0);
    const int shown = run.steps.indexOf("ShowWindow");
    // The text includes "visible=1", so a prompt raised over a window not yet shown is not found.
    // The index is then -1 and the comparison below fails.
    const int prompt = run.steps.indexOf("Prompt Large VELDRAN Clipboard visible=1");
    QVERIFY2(shown >= 0 && prompt > shown, qPrintable(run.steps.join(", ")));
    // Counts prompts of any title and visibility, so a second warning or another prompt fails the
    // test.
    QCOMPARE(run.steps.filter(QStringLiteral("Prompt ")).size(), 1);
}

// The expectations differ by where the error escapes: before the loop, in a step run by the loop,
// or out of the loop itself.
void TestStartupSequence::failures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<int>("crash_file_count");
    QTest::addColumn<bool>("marker_stays");
    // The step after which the child printed nothing more.
    QTest::addColumn<QString>("last_step");

    // Once the crash session has started, an error escaping start-up is recorded, the
    // session stays open (its marker tells the next start) and the program ends with 1.
    QTest::newRow("placing the window fails") << "throw:PlaceWindow" << 1 << 1 << true << "PlaceWindow";
    QTest::newRow("showing the window fails") << "throw:ShowWindow" << 1 << 1 << true << "ShowWindow";
    // Inside the event loop an error is recorded and the loop goes on to the crash offer,
    // which closes the window: a normal end.
    QTest::newRow("a deferred step fails")
        << "throw:CheckWindowVisibility" << 0 << 1 << false << "FinishCrashDiagnostics";
    // The event loop itself fails: the session ends first, then the error ends the program.
    QTest::newRow("the event loop fails") << "break-loop" << 1 << 0 << false << "FinishCrashDiagnostics";
}

void TestStartupSequence::failures()
{
    QFETCH(QString, mode);
    QFETCH(int, exit_code);
    QFETCH(int, crash_file_count);
    QFETCH(bool, marker_stays);
    QFETCH(QString, last_step);

    Home home;
    const ChildRun run = run_child_process(home, mode, {}, {}, {NO_CRASH_OFFER, NO_UPDATE_CHECK}, QString());
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QVERIFY2(run.exit_code == exit_code, qPrintable(run.steps.join(", ") + QLatin1Char('\n') + run.standard_error));
    QCOMPARE(run.steps.last(), last_step);
    // The message goes to standard error when the error ends the program; the row with exit code 0
    // is not checked for it.
    if (exit_code != 0) {
        QVERIFY2(run.standard_error.contains("VELDRAN: start-up failed"), qPrintable(run.standard_error));
    }
    // The crash offer comes 350 ms after the failed step's turn at 0 ms, so its presence shows
    // that the loop went on after the error.
    if (mode.startsWith("throw:CheckWindowVisibility")) {
        QVERIFY(run.steps.contains("OfferCrashDiagnostic"));
    }
    QVERIFY(!run.marker.isEmpty());
    QCOMPARE(QFileInfo::exists(run.marker), marker_stays);
    const QStringList crashes = crash_files(run);
    QCOMPARE(crashes.size(), crash_file_count);
    for (const QString &path : crashes) {
        const QJsonObject record = read_json(path);
        QCOMPARE(record.value("reason").toString(), QStringLiteral("Unhandled application error"));
        // Looks for a part of the type name only, as its full spelling differs between compilers.
        QVERIFY2(record.value("error_type").toString().contains("runtime_error"),
                 qPrintable(record.value("error_type").toString()));
        // Never the message: it may hold what the user typed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("failing start-up step"));
    }
}

int main(int argc, char *argv[])
{
    // Decided before anything of QtTest runs, so a child never starts the tests itself and no
    // further children follow from it.
    if (qEnvironmentVariableIsSet(CHILD_VARIABLE)) {
        return run_child(argc, argv);
    }
    // No application object here: the children make their own.
    self_path = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // The parent waits for its children with the blocking `waitFor` calls of `QProcess`, which
    // need no running event loop.
    TestStartupSequence test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup_sequence.moc"
