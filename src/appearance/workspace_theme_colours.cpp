/*
 * Turns the mode, the visual style, the accent and the role colours into one filled record of
 * colour texts that the style sheets paste in. The work is a single pass from top to bottom: the
 * role colours are copied first, then the glass, scroll bar, accent, chip, text and word list
 * colours are built on them. Later steps read fields that earlier ones have set, so the order of
 * the blocks matters. Nothing is kept between calls, so a change of mode or style needs a new
 * call.
 */
#include "appearance/workspace_theme_colours.h"

#include "appearance/colour_blending.h"
#include "appearance/quiet_glass_rules.h"

namespace veldran::appearance {

namespace {

// A per-mode pair: the light value first.
QString by_mode(bool light, const char *light_value, const char *dark_value)
{
    // Both values are plain ASCII literals, so the Latin-1 conversion keeps them character for
    // character.
    return QString::fromLatin1(light ? light_value : dark_value);
}

}  // namespace

WorkspaceThemeColours workspace_theme_colours(const WorkspaceThemeInputs &inputs)
{
    const bool light = inputs.light;
    const bool aurora = inputs.style == VisualStyle::aurora;
    const SurfaceRoles &roles = inputs.surface_roles;
    const AccentColors &accent_roles = inputs.accent_roles;
    WorkspaceThemeColours c;

    // These copies come first because the non-aurora branch, the selection blend and the contrast
    // checks below read them back from `c`.
    c.surface = roles.canvas;
    c.panel = roles.panel;
    c.card = roles.reading;
    c.field = roles.field;
    c.group_fill = roles.group;
    c.header = roles.header;
    c.header_ink = by_mode(light, "#373C46", "#C7CDD6");
    c.border = roles.border;
    c.ink = roles.ink;
    c.muted = roles.muted;

    if (aurora) {
        // The fourth number of each rgba text is an alpha from 0 to 255, not a fraction: 232 is
        // about 91 per cent opaque.
        c.sidebar_reading = by_mode(light, "rgba(252,254,255,232)", "rgba(23,29,44,238)");
        c.sidebar_glass = by_mode(light,
                                  "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(255,255,255,232),stop:0.48 "
                                  "rgba(248,251,255,210),stop:1 rgba(222,233,255,190))",
                                  "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(63,76,116,208),stop:0.48 "
                                  "rgba(34,43,70,220),stop:1 rgba(27,34,58,232))");
        // The same colour is held twice, as a QColor here and as a text on the next line, because
        // QColor does not parse the rgba(...) form. A change to one set of numbers needs the same
        // change in the other.
        c.sidebar_glass_border_colour = light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96);
        c.sidebar_glass_border = by_mode(light, "rgba(112,146,220,118)", "rgba(147,174,242,96)");
        c.workspace_surface = QStringLiteral("transparent");
        c.glass_panel = by_mode(light,
                                "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(255,255,255,235),stop:0.48 "
                                "rgba(247,250,255,224),stop:1 rgba(225,235,255,211))",
                                "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(55,68,105,224),stop:0.48 "
                                "rgba(32,41,67,231),stop:1 rgba(25,32,54,238))");
        c.glass_group = by_mode(light, "rgba(240,245,255,218)", "rgba(39,48,76,226)");
        c.glass_control = by_mode(light,
                                  "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(255,255,255,224),stop:1 "
                                  "rgba(225,235,255,190))",
                                  "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(73,88,132,174),stop:1 "
                                  "rgba(39,49,82,202))");
        c.structural_glass = by_mode(light, "rgba(255,255,255,176)", "rgba(45,56,88,220)");
        c.table_top_surface = inputs.aurora_header_gradient;
        c.structural_divider = by_mode(light, "rgba(111,139,194,156)", "rgba(147,174,242,132)");
        c.table_header = by_mode(light, "rgba(218,229,249,232)", "rgba(54,66,101,232)");
        c.sidebar_list_surface = c.sidebar_reading;
        c.sidebar_list_border = c.sidebar_glass_border;
    } else {
        // Without glass, the glass names fall back to the plain role colours, so the sheets can
        // use the same names in each style. Fields with nothing to paint become transparent
        // instead of staying empty, which would leave a broken rule in a sheet.
        c.sidebar_reading = c.card;
        c.sidebar_glass = c.panel;
        c.sidebar_glass_border_colour = QColor(c.border);
        c.sidebar_glass_border = c.border;
        c.workspace_surface = c.surface;
        c.glass_panel = c.panel;
        c.glass_group = c.group_fill;
        c.glass_control = QStringLiteral("transparent");
        c.structural_glass = c.panel;
        // Reads the field set just above, so it must stay after it; the caller's header gradient
        // is used by aurora alone.
        c.table_top_surface = c.structural_glass;
        c.structural_divider = c.border;
        c.table_header = c.header;
        c.sidebar_list_surface = QStringLiteral("transparent");
        c.sidebar_list_border = QStringLiteral("transparent");
    }

    if (aurora) {
        c.sidebar_scroll_thumb = by_mode(light, "#9AA6BE", "#66738F");
        c.sidebar_scroll_hover = by_mode(light, "#7F8CA6", "#7885A0");
    } else if (inputs.style == VisualStyle::clarity) {
        c.sidebar_scroll_thumb = by_mode(light, "#657687", "#8C9AAA");
        c.sidebar_scroll_hover = by_mode(light, "#344454", "#D6DEE8");
    } else {
        // Catches each style that is neither aurora nor clarity, so a style added later gets these
        // greys until it has a branch of its own.
        c.sidebar_scroll_thumb = by_mode(light, "#A6AFBC", "#66727F");
        c.sidebar_scroll_hover = by_mode(light, "#8793A2", "#808C99");
    }

    // name() gives #RRGGBB and drops any alpha, so an accent passed in half transparent is used as
    // an opaque colour from here on.
    c.accent_name = inputs.accent.name();
    c.on_accent = accent_roles.on_active.name();
    c.blend = light ? 0.13 : 0.22;
    // Blends towards the accent with the weight 0.13 in light mode and 0.22 in dark. The weight
    // stays in the record, so other code can tint by the same amount.
    c.selected = blend_colors(QColor(c.card), QColor(c.accent_name), c.blend).name();
    c.selected_ink = light ? accent_roles.deep_text.name() : QStringLiteral("#F7EEF2");

    // The members are filled by position, and most are neighbouring QStrings: two swapped values
    // would still compile and only show as wrong colours. The accent, the selection and the role
    // colours must already be set here.
    const QuietGlassColours quiet{light,   aurora,   c.accent_name, c.selected, c.ink,
                                  c.muted, c.border, c.group_fill,  c.header};
    c.quiet_workspace_qss =
        quiet_glass_control_qss({QStringLiteral("calmSearchOptionButton"), QStringLiteral("calmWordRuleButton"),
                                 QStringLiteral("calmImportClear")},
                                quiet);
    // Made from the same `quiet` as the rules above, so that an icon drawn in this ink matches its
    // button's text.
    c.quiet_checked_ink = quiet_glass_checked_ink(quiet).name();

    if (aurora) {
        const QColor chip_base(light ? QStringLiteral("#F4F8FD") : QStringLiteral("#29354A"));
        const QColor chip_accent(c.accent_name);
        const QColor fill = blend_colors(chip_base, chip_accent, light ? 0.24 : 0.32);
        // The border is mixed from the finished fill, not from the chip base, so it goes one step
        // further towards the accent than the fill does.
        const QColor chip_border = blend_colors(fill, chip_accent, light ? 0.2 : 0.26);
        c.speaker_chip_fill = fill.name();
        c.speaker_chip_border = chip_border.name();
    } else {
        // Fill and border are the same here, so the chip shows no outline of its own.
        c.speaker_chip_fill = c.selected;
        c.speaker_chip_border = c.selected;
    }
    // Accent-coloured text stands out 5:1 from the cards, bars, selections and chips it is
    // drawn on; over aurora's glass, whose tint runs a shade past the roles, a little more.
    const double text_contrast = aurora ? 5.6 : 5.0;
    // The lambda holds `c` by reference and reads the card, header, selection and chip fill when
    // it is called. It may only be called once all four are set, and a change to one of them
    // afterwards would leave the text colours checked against the old surface.
    const auto accent_text = [&c, text_contrast](const QColor &colour) {
        return legible_on(colour, {QColor(c.card), QColor(c.header), QColor(c.selected), QColor(c.speaker_chip_fill)},
                          text_contrast)
            .name();
    };
    c.result_action_accent = accent_text(light ? accent_roles.deep_text : accent_roles.token_dark);
    c.accent_text = accent_text(QColor(c.accent_name));
    c.speaker_chip_ink = c.result_action_accent;

    // Sets the values for the plain styles; the aurora block below then overwrites all but the
    // first-set fields it does not name, so it has to follow.
    c.overview_card = by_mode(light, "#FFFFFF", "#1D252C");
    c.overview_border = by_mode(light, "#D3DCE1", "#3B4953");
    c.overview_divider = by_mode(light, "#E2E7EA", "#35414A");
    c.overview_row_divider = c.overview_divider;
    c.overview_scope_divider = by_mode(light, "#FFFFFF", "#35414A");
    c.overview_ink = by_mode(light, "#263039", "#F6F8F9");
    c.overview_muted = by_mode(light, "#606D74", "#8FA2AA");
    c.overview_track = by_mode(light, "#E7ECEF", "#2E383F");
    if (aurora) {
        c.overview_card = by_mode(light, "rgba(255,255,255,176)", "rgba(45,56,88,220)");
        c.overview_border = c.sidebar_glass_border;
        c.overview_divider = c.sidebar_glass_border;
        c.overview_row_divider = by_mode(light, "rgba(71,100,139,52)", "rgba(255,255,255,38)");
        c.overview_scope_divider = c.sidebar_glass_border;
        c.overview_ink = c.ink;
        c.overview_muted = c.muted;
        c.overview_track = by_mode(light, "#DFE6F5", "rgba(255,255,255,46)");
    }
    // Reads the border after the aurora block may have replaced it: light aurora gets
    // rgba(112,146,220,118), the other light styles #D3DCE1. Dark aurora uses its glass border's
    // tint at alpha 176 instead of 96, so the find border is stronger there.
    if (light) {
        c.transcript_find_border = c.overview_border;
    } else {
        c.transcript_find_border = aurora ? QStringLiteral("rgba(147, 174, 242, 176)") : QStringLiteral("#526875");
    }
    c.comparison_b = by_mode(light, "#556E7F", "#9BB4C3");
    // Progress takes the accent unchanged, while the scope colour takes the version already
    // adjusted for contrast as text.
    c.overview_progress = c.accent_name;
    c.overview_scope = c.result_action_accent;
    return c;
}

}  // namespace veldran::appearance
