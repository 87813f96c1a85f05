#pragma once

// The check a release build runs on itself when VELDRAN_RELEASE_SMOKE_TEST is "1": one
// pasted text goes through the Import workspace, its worker threads and the corpus table,
// then the window closes. Success ends the event loop with 0. A failure is thrown as a
// ReleaseSmokeTestError (so the uncaught-error handler records it like any other error
// escaping an event handler), its message goes to standard error, and the event loop ends
// with 1 after the window closed without a save question: a release check never hangs.

#include "base/error.h"

#include <QString>

class Main;

namespace veldran::release_smoke {

VELDRAN_DECLARE_ERROR(ReleaseSmokeTestError, Error);

inline const QString FILE_NAME = QStringLiteral("Release Smoke Test");
inline const QString TEXT = QStringLiteral("[TEST] Compiled callback check.");
inline const char *const TIMED_OUT_MESSAGE = "Compiled import smoke test timed out";
inline const char *const WRONG_DATA_MESSAGE = "Compiled import smoke test produced wrong data";
constexpr double IMPORT_SECONDS = 10.0;
constexpr int POLL_MS = 20;

// Seconds on the steady clock, the clock of the import deadline.
double steady_seconds();

}  // namespace veldran::release_smoke

// Starts the test on `window` and returns at once; the rest runs on 20 ms timers.
void run_release_smoke_test(Main &window);

// One poll: waits for the running import (re-arming itself), then checks the corpus table
// and closes the window, or fails.
void finish_when_ready(Main &window);
