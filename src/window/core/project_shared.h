#pragma once

// What the project/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::ProjectShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // "name[ *] — VELDRAN" in the window title and the project's name and state wherever
    // the window shows them.
    void update_project_title();
    // The recovery copy is pending while this session has one.
    bool recovery_copy_pending() const;
    // Before the user's removal of every copy: no idle copy starts, a running one ends.
    void hold_recovery_copies();
    // After it: none is this session's, and the project as it is now counts as copied.
    void forget_removed_recovery_copies();
    // An import ended: the copy it held back is asked for.
    void recovery_after_import();
    // While suspended, changes do not mark the project dirty.
    void set_project_tracking_suspended(bool suspended);
    // The workspace back to an empty project, without a question. It never marks the
    // project dirty itself: its changes reach the tracking, which callers suspend when the
    // project must stay as they set it.
    void clear_all_data();
    // The workspace emptied for another project, a new or an opened one: as clear_all_data,
    // and every option a project saves and every input of a workspace as a new window has it.
    void clear_for_another_project();
    // Refills Open Recent's slots from the store; nothing before the menus exist.
    void rebuild_recent_projects_menu();
    // Opens the project of a picked slot; a missing file is forgotten and reported.
    bool open_recent_project(const QString &path);
    // What would change the project an open is about to replace (an import) is refused,
    // with a toast, while the open runs: true when refused.
    bool refuse_while_project_opens();
};
