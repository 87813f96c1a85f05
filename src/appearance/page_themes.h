#pragma once

// The colours and style sheets of the concordance, sequences and statistics pages. Each
// page theme derives its own colours from the surface roles of the style and mode and from
// the accent; the window hands the results to the page's widgets.

#include "appearance/appearance_roles.h"

#include <QColor>
#include <QString>

namespace veldran::appearance {

// What every page theme is built from.
struct PageThemeInputs {
    bool light = false;
    VisualStyle style = VisualStyle::calm;
    QColor accent;
    AccentColors accent_roles;
    SurfaceRoles surface_roles;  // of `style` and the mode
    // The shell's aurora title-glass gradient for the mode.
    QString aurora_header_gradient;
};

// The reading surface tinted toward the accent: 13 % in light mode, 22 % in dark mode.
QString page_selection_colour(const QString &reading, const QColor &accent, bool light);

// ---- Concordance page ---------------------------------------------------------------------

struct ConcordancePageTheme {
    QString accent_name, selected, selected_ink, hover, pressed;
    QString search_surface, pager_surface, structural_surface, control_surface, outline;
    QColor outline_colour;  // the results card's border
    QColor reading_colour;  // the results card's fill
    QString muted;          // the query clear button's cross
    QString results_actions_qss;
    // The page's forty rules, set on the page and on both pagers.
    QString page_qss;
};

ConcordancePageTheme concordance_page_theme(const PageThemeInputs &inputs);

// ---- Sequences page -----------------------------------------------------------------------

struct SequencesPageTheme {
    QString accent_name, selected;
    QString page_surface, glass_border, glass_control, structural_glass, primary_surface, primary_corners;
    QString structural_divider, sequence_header;
    QColor card_colour, outline_colour;
    QString ink, muted;
    QString page_qss;
    // The top bar's own rule, kept whatever sheet the page carries.
    QString primary_qss;
};

SequencesPageTheme sequences_page_theme(const PageThemeInputs &inputs);

// ---- Statistics page ----------------------------------------------------------------------

struct StatisticsPageTheme {
    QString accent_name, selected, page_surface, control_surface, divider, table_header, field, ink, muted;
    // The accent as text on the page's cards and bars, as dark or light as they need.
    QString accent_text;
    bool aurora = false;
    bool transparent_cards = false;  // dark calm and clarity: the cards paint no fill
    bool owns_calm_canvas = true;    // the page paints its canvas; aurora shows through
    QColor surface_colour;           // the canvas, outside aurora only
    QColor outline, table_header_colour, table_divider_colour, percentage_track;
    QColor segment_group, segment_hover, segment_border;
    // The view tabs' names: the chosen one's in the accent, the others' muted, each made as
    // dark or light as the segments under them need.
    QColor segment_selected_ink, segment_ink;
    QColor panel_fill;
    QString page_qss;
};

StatisticsPageTheme statistics_page_theme(const PageThemeInputs &inputs);

}  // namespace veldran::appearance
