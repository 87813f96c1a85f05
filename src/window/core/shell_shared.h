#pragma once

// What the shell/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class StatisticsPrimaryDelegate;

class Main::ShellShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // Shows the current workspace's performance entry on the project header.
    void refresh_current_workspace_performance();
    void add_toolbar_popup_entries();
    void normalize_toolbar_items();
    void configure_toolbar_popup_labels();
    // The accent bar of selected rows on column 0 of `table`.
    StatisticsPrimaryDelegate *_install_calm_selected_row_delegate(QAbstractItemView *table);
    // The project and product commands the rail's menus list.
    RailActionSections calm_application_action_sections() const;
    void open_calm_workspace(int index);
    QString current_workspace_key() const;
    void fit_window_minimum_to_workspaces();
    void settle_window_least_size();
    void _sync_context_unit_keyboard_focus();
};
