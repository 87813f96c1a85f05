#include "entry/veldran_startup.h"

#include "base/error.h"
#include "base/uncaught_error_hooks.h"
#include "entry/release_smoke_test.h"
#include "entry/termination_signals.h"
#include "entry/veldran_application.h"
#include "window/concordance/concordance_part.h"
#include "window/core/main_window.h"
#include "window/core/main_window_paths.h"
#include "window/core/services_shared.h"
#include "window/core/window_closing.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "worker/failure_trail.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cxxabi.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <system_error>

namespace {

void tell(StartupObserver *observer, StartupStep step, Main &window, const QString &path = QString())
{
    if (observer != nullptr) {
        observer->before(step, window, path);
    }
}

// Set when the session ends before the main loop runs: start-up goes no further.
using StartupStopped = std::function<bool()>;

// The project on the command line, then those the desktop asked to open before the
// window existed, each once; true when one of them opened.
bool open_startup_projects(VeldranApplication &app, Main &window, StartupObserver *observer,
                           const StartupStopped &stopped)
{
    // From here on a request to open a file opens it at once.
    QObject::connect(&app, &VeldranApplication::file_open_requested, &window,
                     [&window](const QString &path) { window.load_state(path); });
    QStringList startup_files;
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1) {
        const QFileInfo candidate(arguments.at(1));
        if (has_project_extension(arguments.at(1)) && candidate.isFile()) {
            startup_files.append(arguments.at(1));
        }
    }
    startup_files.append(app.pending_open_files);
    QStringList opened_files;
    bool opened_project = false;
    for (const QString &path : startup_files) {
        QString resolved = python_abspath(path);
        try {
            resolved = python_realpath(resolved);
        } catch (const std::system_error &) {
            // An unreadable link: the path is tried as it is written.
        }
        if (stopped()) {
            break;
        }
        if (opened_files.contains(resolved)) {
            continue;
        }
        tell(observer, StartupStep::OpenStartupProject, window, resolved);
        opened_project = window.load_state(resolved) || opened_project;
        opened_files.append(resolved);
    }
    app.pending_open_files.clear();
    return opened_project;
}

// With the reopen option on, the first recent project whose file still exists is opened
// (its outcome ends the walk); entries whose file is gone before it leave the list. The
// list is read once, so the removals do not disturb the walk.
bool reopen_last_project(Main &window, StartupObserver *observer)
{
    const QStringList recent = window.recent_projects();
    for (const QString &entry : recent) {
        if (QFileInfo(entry).isFile()) {
            tell(observer, StartupStep::ReopenRecentProject, window, entry);
            return window.load_state(entry);
        }
        tell(observer, StartupStep::ForgetRecentProject, window, entry);
        window.project_part().forget_recent_project(entry);
    }
    return false;
}

// Hands an error escaping a start-up step to the crash diagnostics session while the
// window that owns the session still exists.
void record_startup_error(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &escaped) {
        veldran::report_uncaught_error(&escaped, nullptr, veldran::take_failure_trail(&escaped));
    } catch (...) {
        veldran::report_uncaught_error(nullptr, abi::__cxa_current_exception_type(), {});
    }
}

// The steps between the start of the crash diagnostics session and the event loop; false
// when the session ended before the window was shown.
bool start_window(VeldranApplication &app, Main &window, StartupObserver *observer, const StartupStopped &stopped)
{
    const bool release_smoke_test = qEnvironmentVariable("VELDRAN_RELEASE_SMOKE_TEST") == QLatin1String("1");
    tell(observer, StartupStep::PlaceWindow, window);
    window.services_part().restore_window_placement();
    bool opened_project = open_startup_projects(app, window, observer, stopped);
    if (!opened_project && !release_smoke_test && !stopped()) {
        tell(observer, StartupStep::OfferRecovery, window);
        opened_project = window.project_part().check_for_recovery_at_startup();
    }
    if (!opened_project && !release_smoke_test && !stopped() && window.reopen_last_project_enabled()) {
        opened_project = reopen_last_project(window, observer);
    }
    if (stopped()) {
        return false;
    }
    tell(observer, StartupStep::ScheduleCacheCleanup, window);
    window.concordance_part().schedule_analysis_cache_cleanup();
    tell(observer, StartupStep::ShowWindow, window);
    if (window.services_part().restore_window_maximized()) {
        window.showMaximized();
    } else {
        window.show();
    }
    // Registered in this order, they fire by their delays: the visibility check, the smoke
    // test, the crash offer, the update check. Once the event loop has shown the window, a
    // placement from a screen that is gone is brought back.
    QTimer::singleShot(0, &window, [&window, observer] {
        tell(observer, StartupStep::CheckWindowVisibility, window);
        window.services_part().ensure_window_is_visible();
    });
    QTimer::singleShot(Main::AUTOMATIC_UPDATE_LAUNCH_DELAY_MS, &window, [&window, observer] {
        tell(observer, StartupStep::StartLaunchUpdateCheck, window);
        window.housekeeping_part().start_launch_update_check();
    });
    QTimer::singleShot(350, &window, [&window, observer] {
        tell(observer, StartupStep::OfferCrashDiagnostic, window);
        window.offer_pending_crash_diagnostic();
    });
    if (release_smoke_test) {
        QTimer::singleShot(250, &window, [&window, observer] {
            tell(observer, StartupStep::RunReleaseSmokeTest, window);
            run_release_smoke_test(window);
        });
    }
    return true;
}

}  // namespace

int run_veldran(VeldranApplication &app, StartupObserver *observer)
{
    apply_veldran_application_identity(app);
    // Under a file-size limit (ulimit -f) the system's default for a write past it ends
    // the process on the spot, unsaved work and all, the first time a save or a recovery
    // copy grows that large. Ignored, the write fails with "File too large" instead, and
    // the program says so as it does for a full disk.
    ::signal(SIGXFSZ, SIG_IGN);

    // The stored appearance is read before any window exists, and the window starts in it.
    Main window(nullptr, Main::stored_appearance_preferences());
    // A request to terminate closes the window in order, so the run ends as after a close:
    // the session marker goes, and the clipboard store with the window. Before the main
    // loop runs, start-up is stopped instead: the signal comes inside the loop of a
    // start-up question (a recovery copy to offer) or of an open's read, and a log-out
    // that finds the program still waiting on an answer kills it, marker and all, so the
    // next start offers a crash. Nobody will answer now: each question goes as its Escape
    // would (a recovery copy stays for the next start), the read stops, the window is
    // never shown and closes at once.
    TerminationSignals termination;
    bool termination_requested = false;
    bool loop_running = false;
    bool terminating = false;
    const auto terminate = [&window, &terminating] {
        if (!terminating) {
            terminating = true;
            window.window_closing().close_keeping_recovery_copy();
        }
    };
    QObject::connect(&termination, &TerminationSignals::termination_requested, &window, [&] {
        termination_requested = true;
        if (loop_running) {
            terminate();
            return;
        }
        window.services_shared().end_questions();
        window.project_part().cancel_project_open();
    });
    window.diagnostics_part().prepare_crash_diagnostics_session();
    bool shown = false;
    try {
        shown = start_window(app, window, observer, [&termination_requested] { return termination_requested; });
    } catch (...) {
        // The session records it as a crash and is left open: its marker tells the next
        // start that this run did not end normally.
        record_startup_error(std::current_exception());
        throw;
    }
    if (!shown) {
        terminate();
        tell(observer, StartupStep::FinishCrashDiagnostics, window);
        window.diagnostics_part().finish_crash_diagnostics_session();
        return 0;
    }

    // The main loop runs now: a request to terminate that came during start-up is honoured.
    QTimer::singleShot(0, &window, [&] {
        loop_running = true;
        if (termination_requested) {
            terminate();
        }
    });

    int exit_code = 0;
    try {
        tell(observer, StartupStep::RunEventLoop, window);
        exit_code = app.exec();
    } catch (...) {
        // The session still ends; the error then ends the program.
        tell(observer, StartupStep::FinishCrashDiagnostics, window);
        window.diagnostics_part().finish_crash_diagnostics_session();
        throw;
    }
    tell(observer, StartupStep::FinishCrashDiagnostics, window);
    window.diagnostics_part().finish_crash_diagnostics_session();
    return exit_code;
}

int exit_code_guarded(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        // The reason too: a folder that cannot be used says which one and why.
        std::fprintf(stderr, "VELDRAN: start-up failed: %s: %s\n", veldran::error_type_name(error).c_str(),
                     error.what());
    } catch (...) {
        std::fprintf(stderr, "VELDRAN: start-up failed\n");
    }
    return 1;
}
