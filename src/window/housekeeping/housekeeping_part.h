#pragma once

// The window's own code of the housekeeping: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::HousekeepingPart : public WindowPart {
public:
    using WindowPart::WindowPart;

    // Runs the removal of every selected category in the prompt's order; unknown keys and
    // none mean nothing. Shows nothing.
    LocalDataClearingReport clear_local_research_data(const std::optional<QStringList> &selected_categories);
    bool start_launch_update_check();
    std::unique_ptr<HousekeepingArea> make_housekeeping_area();
};
