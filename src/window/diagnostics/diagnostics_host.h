#pragma once

// What the diagnostics area needs of the rest of the window beyond the shared context: the
// snapshot of the window's counts (it reads every workspace) and the user's choice to be
// asked after a crash.

#include "base/python_json.h"

#include <QString>
#include <QVariant>

class DiagnosticsHost {
public:
    DiagnosticsHost() = default;
    DiagnosticsHost(const DiagnosticsHost &) = delete;
    DiagnosticsHost &operator=(const DiagnosticsHost &) = delete;
    virtual ~DiagnosticsHost();

    // The content-free state of the window: counts, flags and labels from fixed lists.
    virtual veldran::ordered_json build_crash_diagnostic_snapshot() = 0;
    // Offer a crash report after a crashed session (on unless stored).
    virtual bool crash_diagnostics_prompt_enabled() const = 0;
};
