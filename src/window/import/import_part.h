#pragma once

// The window's own code of the import: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class ImportArea;

class Main::ImportPart : public WindowPart {
public:
    using WindowPart::WindowPart;

    ImportArea &import_area() { return *_import_area; }
    std::unique_ptr<ImportHostAdapter> _import_host;
    std::unique_ptr<ImportArea> _import_area;
    // Steady-clock seconds at which a running release smoke-test import counts as timed out.
    double _release_smoke_deadline = 0.0;

private:
    const ImportArea &import_area() const { return *_import_area; }
};
