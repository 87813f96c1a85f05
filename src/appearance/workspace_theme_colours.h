#pragma once

// The colour vocabulary of the main workspace's theme: every named colour the workspace's
// direct styling and style sheet use, derived afresh from the surface roles, the accent
// roles, the mode and the visual style. Values are style-sheet colour texts, pasted into
// the sheets character for character, except where a member is a QColor.

#include "appearance/appearance_roles.h"

#include <QColor>
#include <QString>

namespace veldran::appearance {

struct WorkspaceThemeInputs {
    bool light = false;
    VisualStyle style = VisualStyle::calm;
    QColor accent;  // the accent as the caller has it
    AccentColors accent_roles;
    SurfaceRoles surface_roles;  // of `style` and the mode
    // The header band's aurora gradient for the mode, from the shell.
    QString aurora_header_gradient;
};

struct WorkspaceThemeColours {
    // From the surface roles.
    QString surface, panel, card, field, group_fill, header, border, ink, muted, header_ink;
    // Glass and structure.
    QString sidebar_reading, sidebar_glass;
    QColor sidebar_glass_border_colour;
    QString sidebar_glass_border, workspace_surface, glass_panel, glass_group, glass_control, structural_glass;
    QString table_top_surface, structural_divider, table_header, sidebar_list_surface, sidebar_list_border;
    // Sidebar scroll bar.
    QString sidebar_scroll_thumb, sidebar_scroll_hover;
    // Accent.
    QString accent_name, on_accent;
    double blend = 0.0;
    QString selected, selected_ink, result_action_accent;
    // The accent as a text colour, made as dark or light as the surfaces it is drawn on need.
    QString accent_text;
    // Transcript speaker chips.
    QString speaker_chip_fill, speaker_chip_border, speaker_chip_ink;
    // Word list overview.
    QString overview_card, overview_border, overview_divider, overview_row_divider, overview_scope_divider;
    QString overview_ink, overview_muted, overview_track, overview_progress, overview_scope;
    // Others.
    QString transcript_find_border, comparison_b;
    // The quiet glass rules of the search option, word rule and import clear buttons, and
    // the ink of those buttons when checked, for their icons too.
    QString quiet_workspace_qss;
    QString quiet_checked_ink;
};

WorkspaceThemeColours workspace_theme_colours(const WorkspaceThemeInputs &inputs);

}  // namespace veldran::appearance
