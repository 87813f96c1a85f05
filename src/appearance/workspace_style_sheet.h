#pragma once

// The style sheets of the main workspace: the one sheet that styles the whole workspace
// and the own sheets of the widgets whose look differs from it. Each sheet is built from
// the colour vocabulary alone, so the style and the mode reach it only through colours.

#include "appearance/workspace_theme_colours.h"

#include <QString>

namespace veldran::appearance {

// The whole workspace sheet: from the workspace shell to the keyboard focus rings.
QString workspace_style_sheet(const WorkspaceThemeColours &c);

// The transcript edit button's own sheet (its rules stand in the workspace sheet too).
QString transcript_edit_button_qss(const WorkspaceThemeColours &c);

// ---- Own sheets set before the workspace sheet ----------------------------------------------

// A workspace page or its container while the window is hidden.
QString hidden_page_qss(const QString &selector, const QString &workspace_surface);
// The workspace tab widget and its pane while the window is hidden.
QString hidden_tab_widget_qss(const QString &workspace_surface);
// The viewport of a main sidebar list (aurora: the reading glass) or of a footer list.
QString sidebar_viewport_qss(const QString &background);
QString sidebar_filter_qss(const WorkspaceThemeColours &c);
QString query_field_qss(const WorkspaceThemeColours &c);
QString match_combo_qss(const WorkspaceThemeColours &c);

// ---- Own sheets set after the workspace sheet -----------------------------------------------

// The export and clear buttons of the result areas.
QString result_action_button_qss(const WorkspaceThemeColours &c, bool aurora, bool light);
QString import_submit_qss(const WorkspaceThemeColours &c);
QString generate_button_qss(const WorkspaceThemeColours &c);
QString import_clear_qss(const WorkspaceThemeColours &c, bool aurora, bool light);
// The accent at alpha 128, as rgba(r,g,b,128): disabled accent-filled buttons.
QString disabled_accent_fill(const QString &accent_name);
QString overview_row_divider_qss(const WorkspaceThemeColours &c);
QString overview_progress_qss(const WorkspaceThemeColours &c);
QString overview_comparison_label_qss(const WorkspaceThemeColours &c, const QString &foreground,
                                      const QString &font_size);
QString context_popover_qss(const WorkspaceThemeColours &c);
QString scope_details_list_qss(const WorkspaceThemeColours &c);
QString transcript_view_qss(const WorkspaceThemeColours &c);
// A filter field: its selector, padding and font size differ between the workspaces.
QString filter_field_qss(const WorkspaceThemeColours &c, const QString &selector, const QString &radius,
                         const QString &padding, const QString &font_size);
QString sequence_filter_mode_control_qss(const WorkspaceThemeColours &c);
QString sequence_filter_mode_combo_qss(const WorkspaceThemeColours &c);
QString import_editor_qss(const WorkspaceThemeColours &c);
// A result area's top bar: top corners of `radius` px, with or without the bottom rule.
QString top_bar_qss(const WorkspaceThemeColours &c, const QString &object_name, int radius, bool bottom_rule);
QString import_footer_qss(const WorkspaceThemeColours &c);
QString zoom_group_qss(const WorkspaceThemeColours &c);

}  // namespace veldran::appearance
