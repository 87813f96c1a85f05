#pragma once

// The window's own code of the crash diagnostics: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::DiagnosticsPart : public WindowPart {
public:
    using WindowPart::WindowPart;

    bool prepare_crash_diagnostics_session();
    void finish_crash_diagnostics_session();
    std::unique_ptr<DiagnosticsArea> make_diagnostics_area();
};
