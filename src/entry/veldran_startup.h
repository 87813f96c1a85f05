#pragma once

#include <QString>

#include <functional>

class Main;
class VeldranApplication;

// The steps of start-up that a test may watch, in the order they run.
enum class StartupStep {
    PlaceWindow,
    OpenStartupProject,
    OfferRecovery,
    ReopenRecentProject,
    ForgetRecentProject,
    ScheduleCacheCleanup,
    ShowWindow,
    CheckWindowVisibility,
    OfferCrashDiagnostic,
    RunReleaseSmokeTest,
    StartLaunchUpdateCheck,
    RunEventLoop,
    FinishCrashDiagnostics,
};

// Test hook: told just before each step runs (`path` names the project a step opens or
// forgets, else it is empty). Throwing from it makes that step fail. The program passes none.
class StartupObserver {
public:
    virtual ~StartupObserver() = default;
    virtual void before(StartupStep step, Main &window, const QString &path) = 0;
};

// Runs the program in an application object that the caller has made: names and icon,
// the main window at its saved placement, the projects named at launch, the word-index cache cleanup scheduled, its
// first show (maximised when it closed so), then the event loop. Returns the event loop's exit
// code, 0 once the last window has closed.
//
// An error escaping a step once the crash diagnostics session has started is recorded by
// the session (a crash file) and passed on; the session's marker then stays for the next
// start. An error escaping the event loop ends the session first, then is passed on.
int run_veldran(VeldranApplication &app, StartupObserver *observer = nullptr);

// Calls `body` and returns its result; an exception that escapes it is noted on standard
// error (its type, never its message) and gives exit code 1.
int exit_code_guarded(const std::function<int()> &body);
