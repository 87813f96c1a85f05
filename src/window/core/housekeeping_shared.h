#pragma once

// What the housekeeping/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::HousekeepingShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    bool skip_available_update_version();
    void refresh_calm_update_actions();
};
