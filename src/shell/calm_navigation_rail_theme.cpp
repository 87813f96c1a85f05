// The rail's colour roles and style sheet for the calm, clarity and aurora styles.

#include "shell/calm_fixed_action_popup.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_workspace_row.h"
#include "shell/shell_colours.h"

#include "appearance/colour_blending.h"

#include <QLabel>

using veldran::appearance::blend_colors;
using veldran::appearance::LEGIBLE_GLYPH_CONTRAST;
using veldran::appearance::legible_on;
using veldran::appearance::LEGIBLE_TEXT_CONTRAST;
using veldran::shell::_mix;
using veldran::shell::_name;

namespace {

// Runs from the top left to the bottom right corner. The middle stop is passed as text and goes
// into the style sheet unchanged, so "0.50" gives ",stop:0.50 " followed by the middle colour.
QString diagonal_gradient(const QString &first, const QString &middle_stop, const QString &middle, const QString &last)
{
    return QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 ") + first + QStringLiteral(",stop:") +
           middle_stop + QLatin1Char(' ') + middle + QStringLiteral(",stop:1 ") + last + QStringLiteral(")");
}

}  // namespace

// Works out all colours for one combination of mode, accent and style without touching a widget. A
// style name other than "aurora" or "clarity" gets the calm look. The order matters: base values,
// aurora's replacements, the active colours mixed from them, and last the contrast corrections,
// which need the final backgrounds.
RailThemeRoles CalmNavigationRail::theme_roles(bool light, const QColor &accent_colour, const QString &visual_style)
{
    RailThemeRoles r;
    // The accent is read back from its own name, so the mixes below and the style sheet start from
    // the same value.
    r.accent = _name(accent_colour);
    const QColor accent(r.accent);
    const QColor white(QStringLiteral("#FFFFFF"));

    // Defaults for each style. Clarity keeps these neutrals and differs further down, while aurora
    // replaces most of them.
    r.ink = light ? QStringLiteral("#20242C") : QStringLiteral("#F3F5F8");
    r.muted = light ? QStringLiteral("#7D8795") : QStringLiteral("#8C97A4");
    r.surface = light ? QStringLiteral("#F1F3F6") : QStringLiteral("#20252B");
    r.hover = light ? QStringLiteral("#E6E9EE") : QStringLiteral("#2B3138");
    r.border = light ? QStringLiteral("#D9DEE6") : QStringLiteral("#39424C");
    r.menu_option = light ? QStringLiteral("#596574") : QStringLiteral("#AAB4C0");
    // The same hover colour in two forms: text for the style sheet, and a QColor for the rows and
    // the contrast sums. Whoever changes one must change the other, as the aurora branch does.
    r.hover_paint = QColor(r.hover);
    r.icon_hover_border = QStringLiteral("transparent");
    r.icon_hover_surface = r.hover;
    r.v_hover_surface = _mix(accent, white, light ? 0.1 : 0.06);
    r.v_border = QStringLiteral("transparent");

    const bool aurora = visual_style == QLatin1String("aurora");
    const bool clarity = visual_style == QLatin1String("clarity");
    // Clarity in light mode takes a darker amber; all other combinations share the second one.
    r.update_action_color = clarity && light ? QStringLiteral("#8A4B00") : QStringLiteral("#D58A22");

    if (aurora) {
        // From here on surface holds gradient text, from which no QColor can be made. Code shared
        // by the styles therefore has to use active_base instead.
        r.surface = light ? QStringLiteral("qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(234,241,255,248),"
                                           "stop:0.52 rgba(224,235,255,246),stop:1 rgba(240,230,255,246))")
                          : QStringLiteral("qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(25,34,57,248),"
                                           "stop:0.52 rgba(27,37,62,246),stop:1 rgba(38,29,61,246))");
        r.ink = light ? QStringLiteral("#20263A") : QStringLiteral("#F4F6FF");
        r.muted = light ? QStringLiteral("#71809D") : QStringLiteral("#A2ACC6");
        r.hover = light ? QStringLiteral("rgba(218,227,251,190)") : QStringLiteral("rgba(67,78,116,180)");
        // Given as numbers because QColor does not parse the rgba() notation used in the style
        // sheet. The four components must match the text above.
        r.hover_paint = light ? QColor(218, 227, 251, 190) : QColor(67, 78, 116, 180);
        r.border = light ? QStringLiteral("#C5D0EE") : QStringLiteral("#4A587D");
        r.menu_option = light ? QStringLiteral("#596985") : QStringLiteral("#BAC3DB");
        r.icon_hover_border = light ? QStringLiteral("rgba(255,255,255,220)") : QStringLiteral("rgba(186,205,255,120)");
        // Set here for aurora alone; the clarity and calm branches below assign their own. The
        // aurora branch also copies it into v_border.
        r.icon_active_border =
            light ? QStringLiteral("rgba(255,255,255,238)") : QStringLiteral("rgba(205,218,255,150)");
    }

    // The aurora surface is a gradient and cannot be blended; a solid colour stands in.
    r.active_base = aurora ? (light ? QStringLiteral("#EEF3FF") : QStringLiteral("#242D49")) : r.surface;
    // The accent's weight is higher in dark mode, 0.24 against 0.14. The aurora highlight and the
    // calm border are mixed from this result, so it has to be ready before the branches.
    r.active = _mix(QColor(r.active_base), accent, light ? 0.14 : 0.24);
    const QColor active(r.active);

    if (aurora) {
        r.icon_hover_surface = light
                                   ? QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(255,255,255,220),"
                                                    "stop:0.48 rgba(237,243,255,174),stop:1 rgba(207,221,255,138))")
                                   : QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(124,143,199,128),"
                                                    "stop:0.48 rgba(71,84,132,154),stop:1 rgba(46,57,96,168))");
        // Filled for aurora only; it is the first stop of the active icon's gradient and one of
        // the backgrounds checked for the active glyph.
        r.active_highlight = _mix(active, white, light ? 0.34 : 0.12);
        // Goes from the highlight through the active colour to a corner with more accent in it.
        r.icon_active_surface =
            diagonal_gradient(r.active_highlight, QStringLiteral("0.52"), r.active, _mix(active, accent, 0.18));
        r.v_hover_surface =
            diagonal_gradient(_mix(accent, white, 0.42), QStringLiteral("0.50"), _mix(accent, white, 0.08), r.accent);
        r.v_border = r.icon_active_border;
    } else if (clarity) {
        // Clarity marks the current icon more strongly than calm: weight 0.22 or 0.34 in place of
        // 0.14 or 0.24, with the plain accent as border. Surface is still a solid colour in this
        // branch, so it can be mixed.
        r.icon_active_surface = _mix(QColor(r.surface), accent, light ? 0.22 : 0.34);
        r.icon_active_border = r.accent;
    } else {
        r.icon_active_surface = r.active;
        r.icon_active_border = _mix(active, accent, light ? 0.28 : 0.38);
    }

    // What the icons and names are drawn on, solid: aurora's gradients by their stops.
    const QColor rest(r.active_base);
    // Flattens a translucent hover onto the resting colour, as contrast needs solid colours. In
    // light aurora, rest is (238,243,255) and hover (218,227,251) at alpha 190, about 0.745, which
    // gives roughly (223,231,252). In the other styles the hover is opaque and comes out
    // unchanged.
    const QColor hover = blend_colors(rest, QColor(r.hover_paint.rgb()), r.hover_paint.alphaF());
    // One glyph colour serves both states of a row, so it is checked against the resting and the
    // hover background together.
    r.glyph_muted = legible_on(QColor(r.muted), {rest, hover}, LEGIBLE_GLYPH_CONTRAST).name();
    if (aurora) {
        // Repeats the mix used for the last stop of icon_active_surface; if that weight changes,
        // this one must follow, or the check runs against a colour that is not drawn.
        const QColor deepest(_mix(active, accent, 0.18));
        r.glyph_active =
            legible_on(accent, {active, QColor(r.active_highlight), deepest}, LEGIBLE_GLYPH_CONTRAST).name();
    } else {
        // Outside aurora the active icon's fill is a single solid colour, so one background is
        // enough.
        r.glyph_active = legible_on(accent, {QColor(r.icon_active_surface)}, LEGIBLE_GLYPH_CONTRAST).name();
    }
    // Checked against the row's backgrounds and not the active fill, because the active row itself
    // stays transparent and only its icon is filled. Text has its own contrast threshold, separate
    // from the one for glyphs.
    r.active_label = legible_on(accent, {rest, hover}, LEGIBLE_TEXT_CONTRAST).name();
    // The project card's state and menu, on the card's hover fill.
    r.menu_option = legible_on(QColor(r.menu_option), {rest, hover}, LEGIBLE_TEXT_CONTRAST).name();
    return r;
}

// Turns the roles into style sheet text. The order of the rules counts: where two selectors are
// equally specific, Qt lets the later one win, and several rules below rely on that.
QString CalmNavigationRail::theme_style_sheet(const RailThemeRoles &r)
{
    QStringList rules;
    const auto rule = [&rules](const QString &selector, const QString &declarations) {
        rules << selector + QStringLiteral(" { ") + declarations + QStringLiteral(" }");
    };
    // The values go in through one arg call with several arguments, which fills all the
    // placeholders in a single pass.
    rule(QStringLiteral("QFrame#calmNavigationRail"),
         QStringLiteral("background:%1; border:none; border-right:1px solid %2; border-bottom-left-radius:%3px;")
             .arg(r.surface, r.border, QString::number(BOTTOM_CORNER_RADIUS)));
    rule(QStringLiteral("QWidget#calmRailRow"), QStringLiteral("background:transparent; border:none;"));
    rule(QStringLiteral("QWidget#calmFooterRow"),
         QStringLiteral("background:transparent; border:none; border-radius:10px;"));
    rule(QStringLiteral("QWidget#calmFooterRow[hovered=\"true\"]"), QStringLiteral("background:transparent;"));
    // With compact false the whole row is filled on hover; with compact true the row stays clear
    // and the button inside it takes the fill, by the rule two steps below.
    rule(QStringLiteral("QWidget#calmFooterRow[compact=\"false\"][hovered=\"true\"]"),
         QStringLiteral("background:%1;").arg(r.hover));
    // Keeps the button from drawing a second hover shape on top of the filled row.
    rule(QStringLiteral("QWidget#calmFooterRow[hovered=\"true\"] QToolButton"),
         QStringLiteral("background:transparent; color:%1; border:1px solid transparent;").arg(r.ink));
    rule(QStringLiteral("QWidget#calmFooterRow[compact=\"true\"][hovered=\"true\"] QToolButton"),
         QStringLiteral("background:%1; color:%2; border:1px solid %3;").arg(r.hover, r.ink, r.icon_hover_border));
    rule(QStringLiteral("QWidget#calmWorkspaceRow"),
         QStringLiteral("background:transparent; border:none; border-radius:10px;"));
    // The sheet leaves the row transparent under the pointer because the row gets its hover colour
    // through set_hover_colour in apply_theme. A fill here would add a second layer.
    rule(QStringLiteral("QWidget#calmWorkspaceRow:hover"), QStringLiteral("background:transparent;"));
    rule(QStringLiteral("QWidget#calmWorkspaceRow[active=\"true\"]"), QStringLiteral("background:transparent;"));
    rule(QStringLiteral("QLabel#calmRailLabel"),
         QStringLiteral("color:%1; background:transparent; font-size:13px; font-weight:400;").arg(r.ink));
    rule(QStringLiteral("QWidget#calmWorkspaceRow[active=\"true\"] QLabel#calmRailLabel"),
         QStringLiteral("color:%1;").arg(r.active_label));
    // The base for all tool buttons in the rail. Rules that name a button by its id are more
    // specific and override it.
    rule(QStringLiteral("QToolButton"),
         QStringLiteral("color:%1; background:transparent; border:1px solid transparent; border-radius:10px;")
             .arg(r.muted));
    rule(QStringLiteral("QToolButton:hover"), QStringLiteral("background:%1; color:%2; border:1px solid %3;")
                                                  .arg(r.icon_hover_surface, r.ink, r.icon_hover_border));
    // The ring depends on the keyboardFocus property as well as on focus, so focus alone does not
    // draw it.
    rule(QStringLiteral("QToolButton[keyboardFocus=\"true\"]:focus"),
         QStringLiteral("border:2px solid %1;").arg(r.accent));
    rule(QStringLiteral("QToolButton#calmWorkspaceIcon"), QStringLiteral("background:transparent;"));
    // Beside a label the icon shows no hover of its own. The next rule adds the compact condition,
    // which makes it more specific and brings the hover back where the icon stands alone.
    rule(QStringLiteral("QWidget#calmWorkspaceRow QToolButton#calmWorkspaceIcon:hover"),
         QStringLiteral("background:transparent; border:1px solid transparent;"));
    rule(QStringLiteral("QWidget#calmWorkspaceRow QToolButton#calmWorkspaceIcon[compact=\"true\"]:hover"),
         QStringLiteral("background:%1; border:1px solid %2;").arg(r.icon_hover_surface, r.icon_hover_border));
    rule(QStringLiteral("QToolButton#calmWorkspaceIcon:checked"),
         QStringLiteral("background:%1; border:1px solid %2;").arg(r.icon_active_surface, r.icon_active_border));
    // Keeps the active fill while the ring replaces the thin border.
    rule(QStringLiteral("QToolButton#calmWorkspaceIcon[keyboardFocus=\"true\"]:checked:focus"),
         QStringLiteral("background:%1; border:2px solid %2;").arg(r.icon_active_surface, r.accent));
    // Without this rule the current icon would lose its fill under the pointer. It names the row
    // so as to outrank the plain hover rule, and it ties with the compact hover rule on
    // specificity, so it must stay after it.
    rule(QStringLiteral("QWidget#calmWorkspaceRow QToolButton#calmWorkspaceIcon:checked:hover"),
         QStringLiteral("background:%1; border:1px solid %2;").arg(r.icon_active_surface, r.icon_active_border));
    rule(QStringLiteral("QToolButton#calmVButton"),
         QStringLiteral("background:transparent; border:1px solid transparent; padding:1px;"));
    rule(QStringLiteral("QToolButton#calmVButton:hover"),
         QStringLiteral("background:%1; border:1px solid %2;").arg(r.v_hover_surface, r.v_border));
    // One id and one attribute weigh the same as one id and :hover, so this has to come after the
    // hover rule for the amber look to hold under the pointer.
    rule(QStringLiteral("QToolButton#calmVButton[updateAvailable=\"true\"]"),
         QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #FFE0A3,stop:0.52 #F2A93B,"
                        "stop:1 #C9712B); color:#24180B; border:1px solid #FFF0C8;"));
    // The button's own look outranks the rail's focus ring, which it must show all the same:
    // it is the first stop of the window's route.
    rule(QStringLiteral("QToolButton#calmVButton[keyboardFocus=\"true\"]:focus"),
         QStringLiteral("border:2px solid %1; padding:0px;").arg(r.accent));
    rule(QStringLiteral("QPushButton#calmUpdateAction"),
         QStringLiteral("color:%1; background:transparent; border:none; border-radius:7px; text-align:left; "
                        "padding:0 1px; font-size:13px; font-weight:400;")
             .arg(r.update_action_color));
    rule(QStringLiteral("QPushButton#calmUpdateAction:hover"),
         QStringLiteral("color:%1; background:%2;").arg(r.ink, r.hover));
    rule(QStringLiteral("QToolButton#calmUpdateDismiss"),
         QStringLiteral("color:%1; background:transparent; border:none; border-radius:7px; font-size:16px; "
                        "font-weight:400;")
             .arg(r.menu_option));
    rule(QStringLiteral("QToolButton#calmUpdateDismiss:hover"),
         QStringLiteral("color:%1; background:%2;").arg(r.ink, r.hover));
    rule(QStringLiteral("QFrame#calmInlineMenu"), QStringLiteral("background:transparent; border:none;"));
    // The card wears the hover colour at rest, which is why the texts on it use roles checked
    // against that fill.
    rule(QStringLiteral("QFrame#calmProjectCard"),
         QStringLiteral("background:%1; border:none; border-radius:10px;").arg(r.hover));
    rule(QStringLiteral("QWidget#calmProjectCopy"), QStringLiteral("background:transparent; border:none;"));
    rule(QStringLiteral("QLabel#calmProjectName"),
         QStringLiteral("color:%1; background:transparent; font-size:12px; font-weight:500;").arg(r.ink));
    rule(QStringLiteral("QLabel#calmProjectState"),
         QStringLiteral("color:%1; background:transparent; font-size:12px; font-weight:400;").arg(r.menu_option));
    rule(QStringLiteral("QToolButton#calmProjectActions"),
         QStringLiteral("color:%1; background:transparent; border:none; border-radius:7px; font-size:13px; "
                        "font-weight:500;")
             .arg(r.menu_option));
    // The card already has the hover colour, so this button takes the active colour to stand out
    // from it.
    rule(QStringLiteral("QToolButton#calmProjectActions:hover"),
         QStringLiteral("color:%1; background:%2; border:none;").arg(r.ink, r.active));
    rule(QStringLiteral("QFrame#calmSidebarFooterDivider"),
         QStringLiteral("background:transparent; border:none; border-top:1px solid %1; margin:4px 5px 0 5px;")
             .arg(r.border));
    return rules.join(QLatin1Char('\n'));
}

// Hands the solid glyph colours to the buttons, the hover colour to the rows and the rest to the
// style sheet. The footer buttons and the mode label must exist by then; the popups may still be
// missing.
void CalmNavigationRail::apply_theme(bool light, const QColor &accent, const QString &visual_style)
{
    const RailThemeRoles roles = theme_roles(light, accent, visual_style);
    // These are the contrast-checked glyph colours, not the plain muted and accent roles that the
    // style sheet also uses.
    const QColor muted(roles.glyph_muted);
    const QColor accent_colour(roles.glyph_active);
    for (CalmRailButton *button : workspace_buttons) {
        button->set_colours(muted, accent_colour);
    }
    settings_button->set_colours(muted, accent_colour);
    help_button->set_colours(muted, accent_colour);
    for (const auto &row : workspace_rows) {
        row.first->set_hover_colour(roles.hover_paint);
    }
    appearance_button->set_appearance_mode(light);
    appearance_button->set_colours(muted, accent_colour);
    // The popups read their colours from the shell owner, not from these roles, so the owner has
    // to report the new theme's colours before this method is called.
    apply_popup_colours(project_actions_menu.data());
    apply_popup_colours(help_menu.data());
    appearance_mode_label->setText(light ? QStringLiteral("Light mode") : QStringLiteral("Dark mode"));
    // Set as one sheet at the end, since assigning a style sheet makes Qt restyle the rail and its
    // children.
    setStyleSheet(theme_style_sheet(roles));
}
