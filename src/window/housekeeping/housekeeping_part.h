#pragma once

// The window's own code of the housekeeping: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class HousekeepingArea;

class Main::HousekeepingPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    // Runs the removal of every selected category in the prompt's order; unknown keys and
    // none mean nothing. Shows nothing.
    LocalDataClearingReport clear_local_research_data(const std::optional<QStringList> &selected_categories);
    bool start_launch_update_check();
    std::unique_ptr<HousekeepingArea> make_housekeeping_area();

    // The area that owns the update check and the offer; the operations below hand over
    // to it and are described there.
    HousekeepingArea &housekeeping_area() { return *_housekeeping_area; }
    std::unique_ptr<HousekeepingArea> _housekeeping_area;

    // Each removes one kind of disposable data and reports what went and what stayed.
    RemovalResult clear_analysis_cache_files();
    // Only recovery copies, their writer's temporaries and companions: the folder may be a
    // user's own (VELDRAN_RECOVERY_DIR). The default folder goes when it is left empty.
    RemovalResult clear_all_recovery_copies();
    RemovalResult clear_local_history_and_folders();
    // Spares this window's clipboard store and every store another instance holds.
    RemovalResult clear_orphaned_temporary_research_files();
    RemovalResult clear_crash_diagnostic_reports();

private:
    const HousekeepingArea &housekeeping_area() const { return *_housekeeping_area; }
};
