#pragma once

// The window's own code of the crash diagnostics: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class DiagnosticsArea;

class Main::DiagnosticsPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    bool prepare_crash_diagnostics_session();
    void finish_crash_diagnostics_session();
    std::unique_ptr<DiagnosticsArea> make_diagnostics_area();

    // The area that owns the session and the report sends; the operations below hand over
    // to it and are described there.
    DiagnosticsArea &diagnostics_area() { return *_diagnostics_area; }
    std::unique_ptr<DiagnosticsArea> _diagnostics_area;

private:
    const DiagnosticsArea &diagnostics_area() const { return *_diagnostics_area; }
};
