#pragma once

// What the diagnostics/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include <exception>

class Main::DiagnosticsShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // Rewrites the crash-diagnostics session marker; false while there is none.
    bool refresh_crash_diagnostics_marker();
    // An error a background thread caught; safe on any thread, it reads no widgets.
    void record_background_error(std::exception_ptr failure);
    // The user's problem report text, kept for another attempt.
    std::optional<QString> problem_report_draft() const;
    void keep_problem_report_draft(const QString &draft);
    // The content-free state of the window: counts, flags and labels from fixed lists.
    veldran::ordered_json build_crash_diagnostic_snapshot();
    bool start_problem_report_send(const veldran::ordered_json &report);
    // Enters the failed timing of an analysis once per run.
    void record_failed_background_timing(const QString &operation);
    // Seconds of the monotonic clock that every elapsed time of the program is read from.
    static double monotonic_seconds();
};
