#pragma once

// How the window closes: the ordered shutdown of its background services and analyses,
// each step run even when one before it failed. It reaches the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::WindowClosing : public WindowPart {
public:
    using WindowPart::WindowPart;

    // Stops or waits for every per-window background service, in a fixed order; each step
    // runs even when one before it failed.
    void shutdown_runtime_services();
    // Cancels every running analysis and waits for its thread, still delivering the
    // blocking failure reports meanwhile; nothing they send afterwards is shown.
    void shutdown_running_analyses();
    // The orderly close for a session that ends (log-out, a closed terminal): nobody can
    // answer the save question, so unsaved work is written to its recovery copy, which
    // the next start offers, and the window closes without asking.
    void close_keeping_recovery_copy();
    // Runs one close step; a failure is recorded and the close goes on.
    void run_close_step(const char *name, const std::function<void()> &step);
    // "step: message" for every close step that failed, oldest first.
    QStringList _close_step_failures;
    // Set by close_keeping_recovery_copy: the close asks nothing.
    bool _closing_without_question = false;
    // While the window's close event runs: a close asked for meanwhile, from inside one of
    // its questions, is one Qt drops.
    bool _in_close_event = false;
};
