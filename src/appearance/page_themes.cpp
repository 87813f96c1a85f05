/*
 * Turns one set of inputs (light or dark, the visual style, the accent and the surface roles) into
 * the style sheet text and separate colours of three pages. The page functions work alike: they
 * read the roles, derive tints from the accent, choose the fills of the aurora style or of the
 * others, and paste the results into a rule list that write_style_rules makes into text. That
 * order counts, because a rule copies its texts as it is built, so a theme field changed
 * afterwards no longer reaches the sheet. Nothing is remembered between calls, and each theme is
 * returned by value.
 */
#include "appearance/page_themes.h"

#include "appearance/colour_blending.h"
#include "appearance/quiet_glass_rules.h"
#include "appearance/style_rules.h"

namespace veldran::appearance {

namespace {

// Makes an ordinary rule from selectors and "property:value" texts, leaving the third member of
// StyleRule empty. The declarations carry no closing semicolon, since the writer supplies it.
StyleRule rule(const QStringList &selectors, const QStringList &declarations)
{
    return StyleRule{selectors, declarations, QString()};
}

// Chooses between two texts that go into a style sheet as they stand. They are read as Latin-1, so
// a value outside that range would come out garbled.
QString pick(bool light, const char *light_value, const char *dark_value)
{
    return QString::fromLatin1(light ? light_value : dark_value);
}

// Mixes the accent into a surface and returns "#rrggbb" text. Both texts must be ones QColor can
// read: style sheet forms such as "rgba(240,244,255,226)" are not, and an invalid colour blends as
// black. This is why callers pass surface roles here and never the translucent aurora fills. The
// result is opaque whatever alpha went in.
QString tint(const QString &surface, const QString &accent_name, double amount)
{
    return blend_colors(QColor(surface), QColor(accent_name), amount).name();
}

// Built when the program starts, like other namespace-scope objects. A theme must therefore not be
// made from the initialiser of a static object in another source file, which might run before this
// text exists.
const QString TRANSPARENT = QStringLiteral("transparent");

}  // namespace

// The fill of selected rows and checked controls, shared by the three pages so that a selection is
// mixed in the same proportion on each. A light theme takes 13% of the accent and a dark one 22%.
// With reading "#FFFFFF" and accent "#3478D4" on light, red is 255 × 0.87 + 52 × 0.13 = 228.61,
// rounded to 229; green gives 237 and blue 249, so the text is "#e5edf9".
QString page_selection_colour(const QString &reading, const QColor &accent, bool light)
{
    return tint(reading, accent.name(), light ? 0.13 : 0.22);
}

// ---- Concordance page ---------------------------------------------------------------------

ConcordancePageTheme concordance_page_theme(const PageThemeInputs &inputs)
{
    const bool light = inputs.light;
    const bool aurora = inputs.style == VisualStyle::aurora;
    // These names are references into the inputs and hold only during the call. Whatever the theme
    // keeps is copied into its own fields.
    const SurfaceRoles &roles = inputs.surface_roles;
    const QString &reading = roles.reading;
    const QString &panel = roles.panel;
    const QString &field = roles.field;
    const QString &group = roles.group;
    const QString &header = roles.header;
    const QString &border = roles.border;
    const QString &ink = roles.ink;
    const QString &muted = roles.muted;

    ConcordancePageTheme t;
    // QColor::name() drops alpha, so a translucent accent becomes opaque in the sheet and in the
    // tints made from this text.
    t.accent_name = inputs.accent.name();
    t.selected = page_selection_colour(reading, inputs.accent, light);
    // Text on the selection follows the accent on light themes only. On dark ones it is a fixed
    // pale colour, the same for every accent.
    t.selected_ink = light ? inputs.accent_roles.deep_text.name() : QStringLiteral("#F7EEF2");
    // Hover and pressed are mixed from the group fill, whereas the selection is mixed from the
    // reading surface. Pressed takes about twice as much accent as hover (0.2 against 0.1 on
    // light, 0.26 against 0.14 on dark), which keeps the two states apart.
    t.hover = tint(group, t.accent_name, light ? 0.1 : 0.14);
    t.pressed = tint(group, t.accent_name, light ? 0.2 : 0.26);
    t.muted = muted;
    t.reading_colour = QColor(reading);
    // Under aurora the three broad surfaces share the header gradient, pasted directly after
    // "background:", so it has to be a complete style sheet value. The control fill and the
    // outline are translucent and let the gradient show through them.
    if (aurora) {
        t.search_surface = inputs.aurora_header_gradient;
        t.pager_surface = inputs.aurora_header_gradient;
        t.structural_surface = inputs.aurora_header_gradient;
        t.control_surface = pick(light, "rgba(240,244,255,226)", "rgba(44,55,86,230)");
        t.outline = pick(light, "rgba(112,146,220,150)", "rgba(147,174,242,118)");
        // The same red, green and blue as the outline text above, but with a lower alpha: 118
        // against 150 on light, 96 against 118 on dark. The two are separate values, so a new hue
        // has to be entered in both.
        t.outline_colour = light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96);
    } else {
        // The other styles take their surfaces straight from the roles. Controls are filled with
        // the group colour here, the same one the hover and pressed tints start from, so those
        // states read as steps away from the resting fill.
        t.search_surface = panel;
        t.pager_surface = reading;
        t.structural_surface = header;
        t.control_surface = group;
        t.outline = border;
        t.outline_colour = QColor(border);
    }
    // Kept as a list because the results bar is styled twice, once in the page sheet and once in a
    // sheet of its own, and both have to round the same two corners.
    const QStringList corners{QStringLiteral("border-top-left-radius:12px"),
                              QStringLiteral("border-top-right-radius:12px")};
    // Another name for the theme's field, not a copy. The fields used from here on must already
    // have their final values.
    const QString &accent = t.accent_name;
    // The outline follows the visual style, so it is translucent under aurora. The hairline below
    // uses the border role in every style; it draws the pager's top edge and the lines of the
    // table header.
    const QString outline = QStringLiteral("1px solid ") + t.outline;
    const QString hairline = QStringLiteral("1px solid ") + border;
    const QString size12 = QStringLiteral("font-size:12px");
    const QString size13 = QStringLiteral("font-size:13px");
    const QString weight = QStringLiteral("font-weight:400");
    const QString clear_fill = QStringLiteral("background:transparent");
    const QString no_border = QStringLiteral("border:none");

    // Three kinds of button share one look but differ in widget class, so each needs a selector of
    // its own.
    const QString action_kinds[] = {QStringLiteral("QToolButton#calmContextControl"),
                                    QStringLiteral("QPushButton#calmResultAction"),
                                    QStringLiteral("QToolButton#calmResultActionMenu")};
    // Adds a state to each button kind and returns the selectors of one rule. An empty state gives
    // the resting look; ":hover" gives "QToolButton#calmContextControl:hover" and its two
    // companions. With with_context false the context control is left out. The disabled rule asks
    // for that, so this sheet gives the context control no disabled look and it keeps its resting
    // colours.
    auto actions = [&](const QString &state, bool with_context = true) {
        QStringList selectors;
        for (const QString &kind : action_kinds) {
            // The context control is recognised by its object name inside the selector text, so
            // renaming it in the list above means renaming it here as well.
            if (with_context || !kind.contains(QLatin1String("calmContextControl"))) {
                selectors << kind + state;
            }
        }
        return selectors;
    };

    // Between equally specific rules the later one wins in a Qt style sheet, so the order here is
    // part of the look. A pressed button is also hovered, hence pressed follows hover; a checked
    // option keeps its selected fill under the pointer because checked comes last. The wider
    // paddings of the context control and the action menu must follow the shared action rule,
    // which sets "0 9px" for all three kinds. A checked option's text is the accent passed through
    // legible_on, since the accent on a tint of itself can be too faint to read.
    StyleRules rules{
        rule({QStringLiteral("QWidget#calmConcordancePage")}, {clear_fill, no_border, "color:" + ink}),
        rule({QStringLiteral("QFrame#calmSearchCard")},
             {"background:" + t.search_surface, "border:" + outline, QStringLiteral("border-radius:12px")}),
        rule({QStringLiteral("QFrame#calmQueryControl"), QStringLiteral("QFrame#calmMatchControl")},
             {"background:" + field, "color:" + ink, "border:" + outline, QStringLiteral("border-radius:8px")}),
        rule({QStringLiteral("QFrame#calmQueryControl[focused=\"true\"]")}, {"border:1px solid " + accent}),
        rule({QStringLiteral("QLineEdit[calmSearchQuery=\"true\"]")},
             {clear_fill, "color:" + ink, no_border, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:4px 9px"), size12, weight}),
        // The drop-down alone keeps the text from the chevron: a right padding as wide again
        // came off the text's room too.
        rule({QStringLiteral("QComboBox#calmMatchCombo")},
             {clear_fill, "color:" + ink, no_border, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:4px 4px 4px 10px"), size12, weight}),
        rule({QStringLiteral("QComboBox#calmMatchCombo::drop-down")},
             {clear_fill, no_border, QStringLiteral("width:22px")}),
        rule({QStringLiteral("QToolButton#calmQueryClear")},
             {clear_fill, "color:" + muted, no_border, QStringLiteral("border-radius:7px"), QStringLiteral("padding:0"),
              QStringLiteral("font-size:18px"), weight}),
        rule({QStringLiteral("QToolButton#calmQueryClear:hover")}, {"background:" + t.hover, "color:" + ink}),
        // The search button follows the accent's own roles, not the blended control fills.
        rule({QStringLiteral("QPushButton#calmSearchButton")},
             {"background:" + accent, ink_on(accent), no_border, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:0 15px"), size12, weight}),
        rule({QStringLiteral("QPushButton#calmSearchButton:hover")},
             {"background:" + inputs.accent_roles.pressed.name(), ink_on(inputs.accent_roles.pressed.name())}),
        rule(
            {QStringLiteral("QPushButton#calmSearchButton:pressed")},
            {"background:" + inputs.accent_roles.deep_pressed.name(), ink_on(inputs.accent_roles.deep_pressed.name())}),
        rule({QStringLiteral("QPushButton#calmSearchButton:disabled")},
             {"background:" + t.control_surface, "color:" + muted, "border:" + outline}),
        rule({QStringLiteral("QFrame#calmSearchOptions")}, {clear_fill, no_border}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton")},
             {"background:" + t.control_surface, "color:" + muted, "border:" + outline,
              QStringLiteral("border-radius:8px"), QStringLiteral("padding:0 9px"), size12, weight}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton[calmIconOnly=\"true\"]")},
             {QStringLiteral("padding:0")}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton:hover")},
             {"background:" + t.hover, "color:" + ink, "border-color:" + accent}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton:checked")},
             {"background:" + t.selected,
              "color:" + legible_on(QColor(accent), {QColor(t.selected)}, LEGIBLE_TEXT_CONTRAST).name(),
              "border-color:" + accent}),
        rule({QStringLiteral("QWidget#calmSearchStatus")}, {clear_fill, "color:" + muted, no_border, size12, weight}),
        rule({QStringLiteral("QLabel#label_concordance_original_order"),
              QStringLiteral("QLabel#label_concordance_order")},
             {clear_fill, "color:" + ink, no_border, size12, weight}),
        rule({QStringLiteral("QFrame#calmScopePill")},
             {"background:" + t.selected, no_border, QStringLiteral("border-radius:8px")}),
        rule({QStringLiteral("QToolButton#calmScopeDetails"), QStringLiteral("QToolButton#calmScopeArrow")},
             {clear_fill, "color:" + t.selected_ink, no_border, QStringLiteral("padding:0"), size12, weight}),
        rule({QStringLiteral("QFrame#calmResultsCard")}, {clear_fill, no_border}),
        rule({QStringLiteral("QFrame#calmResultsActions")},
             QStringList{"background:" + t.structural_surface, no_border} + corners),
        rule({QStringLiteral("QFrame#calmConcordancePager")},
             {"background:" + t.pager_surface, no_border, "border-top:" + hairline,
              QStringLiteral("border-bottom-left-radius:12px"), QStringLiteral("border-bottom-right-radius:12px")}),
        rule({QStringLiteral("QLabel#calmConcordancePageLabel")},
             {clear_fill, "color:" + ink, no_border, size12, weight}),
        rule({QStringLiteral("QProgressBar#calmConcordanceProgress")}, {clear_fill, no_border}),
        rule({QStringLiteral("QProgressBar#calmConcordanceProgress::chunk")}, {"background:" + accent, no_border}),
        rule(actions(QString()), {"background:" + t.control_surface, "color:" + ink, "border:" + outline,
                                  QStringLiteral("border-radius:7px"), QStringLiteral("min-height:25px"),
                                  QStringLiteral("max-height:25px"), QStringLiteral("padding:0 9px"), size12, weight}),
        rule({QStringLiteral("QPushButton#calmResultAction[compactOrderAction=\"true\"]")},
             {QStringLiteral("min-height:22px"), QStringLiteral("max-height:22px")}),
        rule({QStringLiteral("QToolButton#calmContextControl")},
             {QStringLiteral("padding:0 20px 0 9px"), QStringLiteral("text-align:left")}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu")}, {QStringLiteral("padding:0 20px 0 8px")}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu[calmChevronVisible=\"false\"]")},
             {QStringLiteral("padding:0 9px")}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu::menu-indicator")}, {QStringLiteral("image:none")}),
        rule(actions(QStringLiteral(":hover")), {"background:" + t.hover, "color:" + ink, "border-color:" + accent}),
        rule(actions(QStringLiteral(":pressed")), {"background:" + t.pressed, "color:" + ink}),
        // The page's own looks outrank the window's focus rings: each stop here draws its own.
        rule(actions(QStringLiteral("[keyboardFocus=\"true\"]:focus")), {"border:2px solid " + accent}),
        rule(actions(QStringLiteral(":disabled"), false),
             {"background:" + t.control_surface, "color:" + muted, "border:" + outline}),
        rule({QStringLiteral("QLabel#calmResultsSelectionLabel")},
             {clear_fill, "color:" + muted, no_border, size12, weight}),
        rule({QStringLiteral("QTableView#calmResultsTable")},
             {clear_fill, QStringLiteral("alternate-background-color:transparent"), "color:" + ink, no_border,
              QStringLiteral("border-radius:0"), "gridline-color:" + border, "selection-background-color:" + t.selected,
              "selection-color:" + t.selected_ink, QStringLiteral("outline:none"), size13, weight}),
        rule({QStringLiteral("QTableView#calmResultsTable QHeaderView::section")},
             {"background:" + header, "color:" + ink, no_border, "border-right:" + hairline,
              "border-bottom:" + hairline, QStringLiteral("padding:4px 6px"), size13, weight}),
    };
    // From here the page sheet is plain text; it does not follow later changes to the theme's
    // fields.
    t.page_qss = write_style_rules(rules);
    // The results bar's rule again, as a sheet of its own. Its fill, border and corners repeat
    // those in the page sheet, so a change to one has to be made in the other or the bar will
    // differ with the sheet applied.
    t.results_actions_qss =
        write_style_rules({rule({QStringLiteral("QFrame#calmResultsActions")},
                                QStringList{"background:" + t.structural_surface, no_border} + corners)});
    return t;
}

// ---- Sequences page -----------------------------------------------------------------------

SequencesPageTheme sequences_page_theme(const PageThemeInputs &inputs)
{
    const bool light = inputs.light;
    const bool aurora = inputs.style == VisualStyle::aurora;
    const SurfaceRoles &roles = inputs.surface_roles;
    // The page lies on the canvas role and its card on the reading role. The selection below is
    // mixed from the card's colour, not the page's.
    const QString &surface = roles.canvas;
    const QString &card = roles.reading;
    const QString &field = roles.field;
    const QString &header = roles.header;
    const QString &group_fill = roles.group;
    const QString &border = roles.border;
    const QString &ink = roles.ink;
    const QString &muted = roles.muted;

    SequencesPageTheme t;
    t.accent_name = inputs.accent.name();
    t.selected = page_selection_colour(card, inputs.accent, light);
    t.ink = ink;
    t.muted = muted;
    t.card_colour = QColor(card);

    // The members are filled by position and most are plain texts, so two that change places still
    // compile and only the colours come out wrong. The last one is the header role here, whereas
    // the Statistics page passes its control fill.
    const QuietGlassColours quiet{light, aurora, t.accent_name, t.selected, ink, muted, border, group_fill, header};
    // This comes back as finished style sheet text, not as a StyleRule. It enters the list below
    // through verbatim_rule, after the rule that sets the same button's padding, radius and font.
    const QString quiet_sequence_qss = quiet_glass_control_qss({QStringLiteral("calmSequenceRuleButton")}, quiet);

    if (aurora) {
        // Under aurora the page paints no fill of its own, so what lies behind it shows through,
        // and the header gradient is used for the primary bar alone.
        t.page_surface = TRANSPARENT;
        t.glass_border = pick(light, "rgba(255,255,255,230)", "rgba(183,203,255,104)");
        t.glass_control = pick(light, "rgba(250,252,255,210)", "rgba(55,68,105,196)");
        t.structural_glass = pick(light, "rgba(255,255,255,176)", "rgba(45,56,88,220)");
        t.primary_surface = inputs.aurora_header_gradient;
        // Both corners in a single text that ends in a semicolon. The code that builds the primary
        // rule relies on that last character being there.
        t.primary_corners = QStringLiteral("border-top-left-radius:12px;border-top-right-radius:12px;");
        t.structural_divider = pick(light, "rgba(111,139,194,156)", "rgba(147,174,242,132)");
        // The same pair of colours as the outline colour of the Concordance page and of the
        // Statistics page under aurora; the three are written out separately and agree only while
        // they are changed together.
        t.outline_colour = light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96);
        t.sequence_header = pick(light, "rgba(218,229,249,232)", "rgba(54,66,101,232)");
    } else {
        // Outside aurora the controls and bars are transparent and the canvas or card beneath
        // gives them their colour. The corners are not set on this branch, which is how the
        // primary bar stays square.
        t.page_surface = surface;
        t.glass_border = border;
        t.glass_control = TRANSPARENT;
        t.structural_glass = TRANSPARENT;
        // Copies the value assigned one line earlier, so these two lines cannot change places.
        t.primary_surface = t.structural_glass;
        t.structural_divider = border;
        t.outline_colour = QColor(border);
        t.sequence_header = header;
    }

    const QString &accent = t.accent_name;
    const QString clear_fill = QStringLiteral("background:transparent");
    const QString no_border = QStringLiteral("border:none");
    const QString weight = QStringLiteral("font-weight:400");
    // The divider follows the style: translucent under aurora, the border role otherwise. It also
    // outlines the filter, the minimum box and the filter mode control, so those match the lines
    // between the bars.
    const QString divider_line = QStringLiteral("1px solid ") + t.structural_divider;
    // The corners text ends in its own semicolon; the writer adds the last one.
    QStringList primary{"background:" + t.primary_surface, no_border, "border-bottom:" + divider_line};
    // The test keeps an empty declaration out of the rule when there are no corners.
    if (!t.primary_corners.isEmpty()) {
        // Cuts the last character without looking at it.
        // "border-top-left-radius:12px;border-top-right-radius:12px;" becomes one list entry
        // holding two declarations, joined by the inner semicolon. A text without the final
        // semicolon would lose the "x" of "12px" instead.
        primary << t.primary_corners.left(t.primary_corners.size() - 1);
    }

    // Hover comes before disabled and checked, so those states win when several apply. An action
    // button's fill is transparent or translucent, so its hover text is tested against the card,
    // the group and the header colours that may lie beneath; the card comes first and decides
    // whether the accent is darkened or lightened. Aurora asks for a contrast of 5.6 and the other
    // styles for 5.0. The length buttons carry a transparent 1px border at rest, so the accent
    // border of the checked state takes no extra room and the row does not shift.
    StyleRules rules{
        rule({QStringLiteral("QWidget#calmSequencesPage")}, {"background:" + t.page_surface, no_border}),
        rule({QStringLiteral("QFrame#calmSequencesCard")}, {clear_fill, no_border}),
        rule({QStringLiteral("QFrame#calmSequencesPrimary")}, primary),
        rule({QStringLiteral("QFrame#calmSequencesRules")},
             {"background:" + t.structural_glass, no_border, "border-bottom:" + divider_line}),
        rule({QStringLiteral("QPushButton#calmGenerateSequences")},
             {"background:" + accent, ink_on(accent), no_border, QStringLiteral("border-radius:9px"),
              QStringLiteral("padding:0 13px"), QStringLiteral("font-weight:normal")}),
        rule({QStringLiteral("QPushButton#calmGenerateSequences:disabled")}, {QStringLiteral("opacity:.55")}),
        rule({QStringLiteral("QLineEdit#calmSequenceFilter"), QStringLiteral("QSpinBox#calmSequenceMinimum")},
             {"background:" + field, "color:" + ink, "border:" + divider_line, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:0 10px")}),
        rule({QStringLiteral("QFrame#calmSequenceFilterModeControl")},
             {"background:" + field, "color:" + ink, "border:" + divider_line, QStringLiteral("border-radius:8px")}),
        // As the match combo box's.
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode")},
             {clear_fill, "color:" + ink, no_border, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:0 4px 0 10px"), QStringLiteral("font-size:12px"), weight}),
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode::drop-down")},
             {clear_fill, no_border, QStringLiteral("width:25px")}),
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode::down-arrow")},
             {QStringLiteral("image:none"), QStringLiteral("width:0"), QStringLiteral("height:0")}),
        rule({QStringLiteral("QPushButton#calmSequenceAction")},
             {"background:" + t.glass_control, "color:" + ink, "border:1px solid " + t.glass_border,
              QStringLiteral("border-radius:8px"), QStringLiteral("padding:0 10px"), QStringLiteral("font-size:12px"),
              weight}),
        rule({QStringLiteral("QPushButton#calmSequenceAction:hover")},
             {"color:" + legible_on(QColor(accent), {QColor(card), QColor(group_fill), QColor(header)},
                                    aurora ? 5.6 : LEGIBLE_TEXT_CONTRAST)
                             .name(),
              "background:" + t.glass_control, "border:1px solid " + accent}),
        rule({QStringLiteral("QPushButton#calmSequenceAction:disabled")}, {"color:" + muted}),
        rule({QStringLiteral("QLabel#calmSequenceTimeLabel")},
             {clear_fill, "color:" + ink, no_border, QStringLiteral("font-size:12px"), weight,
              QStringLiteral("padding:0")}),
        rule({QStringLiteral("QLabel#calmSequenceRuleLabel")},
             {clear_fill, "color:" + muted, no_border, QStringLiteral("font-size:12px"), weight,
              QStringLiteral("padding:0 3px 0 2px"), QStringLiteral("margin-right:4px")}),
        rule({QStringLiteral("QLabel#calmSequenceBoundaryNote")},
             {"color:" + muted, QStringLiteral("font-size:12px"), weight}),
        rule({QStringLiteral("QPushButton#calmSequenceLength")},
             {clear_fill, "color:" + muted, QStringLiteral("border:1px solid transparent"),
              QStringLiteral("border-radius:8px"), QStringLiteral("font-size:13px"), weight}),
        rule({QStringLiteral("QPushButton#calmSequenceLength:hover")}, {"background:" + group_fill, "color:" + ink}),
        rule({QStringLiteral("QPushButton#calmSequenceLength:checked")},
             {"background:" + t.selected,
              "color:" + legible_on(QColor(accent), {QColor(t.selected)}, aurora ? 5.6 : 5.0).name(),
              "border:1px solid " + accent, weight}),
        rule({QStringLiteral("QPushButton#calmSequenceRuleButton")},
             {QStringLiteral("border-radius:8px"), QStringLiteral("padding:0 9px"), QStringLiteral("font-size:13px"),
              weight}),
        verbatim_rule(quiet_sequence_qss),
        rule({QStringLiteral("QProgressBar#calmSequenceProgress")}, {no_border, clear_fill}),
        rule({QStringLiteral("QProgressBar#calmSequenceProgress::chunk")}, {"background:" + accent, no_border}),
        rule({QStringLiteral("QTableView#calmSequenceTable")},
             {clear_fill, QStringLiteral("alternate-background-color:transparent"), "color:" + ink, no_border,
              QStringLiteral("border-radius:0"), "gridline-color:" + border, "selection-background-color:" + t.selected,
              "selection-color:" + ink}),
        rule({QStringLiteral("QTableView#calmSequenceTable QHeaderView::section")},
             {"background:" + t.sequence_header, "color:" + ink, no_border, "border-right:1px solid " + border,
              "border-bottom:1px solid " + border, QStringLiteral("padding:4px 6px"), QStringLiteral("font-size:13px"),
              weight}),
        rule({QStringLiteral("QLabel#calmSequenceEmpty")}, {"color:" + muted, clear_fill, no_border}),
    };
    t.page_qss = write_style_rules(rules);
    // Takes the primary bar's rule by its position, the third in the list. A rule inserted above
    // it would make this sheet style something else, without any error, so new rules belong
    // further down.
    t.primary_qss = write_style_rules({rules[2]});
    return t;
}

// ---- Statistics page ----------------------------------------------------------------------

StatisticsPageTheme statistics_page_theme(const PageThemeInputs &inputs)
{
    // The theme keeps field, ink and muted itself, and the rules below read them from there. The
    // remaining roles are used through references into the inputs.
    const bool light = inputs.light;
    const SurfaceRoles &roles = inputs.surface_roles;
    const QString &surface = roles.canvas;
    const QString &card = roles.reading;
    const QString &header = roles.header;
    const QString &group_fill = roles.group;
    const QString &border = roles.border;

    StatisticsPageTheme t;
    t.field = roles.field;
    t.ink = roles.ink;
    t.muted = roles.muted;
    t.accent_name = inputs.accent.name();
    t.aurora = inputs.style == VisualStyle::aurora;
    // True for dark themes outside aurora only. A light theme keeps filled cards in every style,
    // and so does dark aurora.
    t.transparent_cards = !light && !t.aurora;
    t.selected = page_selection_colour(card, inputs.accent, light);
    // Exactly the opposite of aurora, matching the branch below: the page has a canvas fill of its
    // own in the other styles and is transparent here under aurora.
    t.owns_calm_canvas = !t.aurora;
    if (t.aurora) {
        t.page_surface = TRANSPARENT;
        t.control_surface = pick(light, "rgba(250,252,255,210)", "rgba(55,68,105,196)");
        // The divider exists as text for the sheet and, three lines down, as a QColor with the
        // same four numbers. Change both, or lines drawn from one will not match lines drawn from
        // the other.
        t.divider = pick(light, "rgba(111,139,194,156)", "rgba(147,174,242,132)");
        t.outline = light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96);
        // The Sequences page's aurora header colour without its alpha: "#DAE5F9" is 218, 229, 249
        // and "#364265" is 54, 66, 101. It has to be opaque because its text form is made with
        // name(), which would drop an alpha.
        t.table_header_colour = QColor(light ? QStringLiteral("#DAE5F9") : QStringLiteral("#364265"));
        t.table_divider_colour = light ? QColor(111, 139, 194, 156) : QColor(147, 174, 242, 132);
        // This colour keeps its alpha all the way into the sheet, where it is written as
        // "#AARRGGBB". The light value 193, 207, 224 at alpha 178 becomes "#b2c1cfe0"; plain
        // name() would turn the track solid.
        t.percentage_track = light ? QColor(193, 207, 224, 178) : QColor(105, 124, 155, 156);
        // The group and hover fills are translucent, so the colour a reader sees depends on the
        // card below them. The segment inks further down are worked out with that in mind.
        t.segment_group = light ? QColor(237, 244, 255, 205) : QColor(39, 55, 84, 218);
        t.segment_hover = light ? QColor(221, 232, 249, 220) : QColor(51, 70, 101, 225);
        t.segment_border = light ? QColor(111, 139, 194, 175) : QColor(113, 150, 197, 185);
    } else {
        t.page_surface = surface;
        // Set on this branch only. Under aurora the field keeps its default, so the canvas colour
        // is meaningful only when owns_calm_canvas is true.
        t.surface_colour = QColor(surface);
        t.control_surface = group_fill;
        t.divider = border;
        t.outline = QColor(border);
        t.table_header_colour = QColor(header);
        t.table_divider_colour = QColor(border);
        t.percentage_track = QColor(light ? QStringLiteral("#DCE4EC") : QStringLiteral("#415264"));
        // Opaque here, unlike the aurora values, so laying these fills over the card later returns
        // them unchanged.
        t.segment_group = QColor(group_fill);
        t.segment_hover = QColor(header);
        t.segment_border = QColor(border);
    }
    // Made after both branches so that the text and the colour of the table header cannot differ.
    t.table_header = t.table_header_colour.name();
    // A valid colour with alpha 0, which paints nothing; it is not the same as a default QColor,
    // which is invalid. Otherwise the cards take the reading role.
    t.panel_fill = t.transparent_cards ? QColor(0, 0, 0, 0) : QColor(card);

    // Filled by position, as on the Sequences page. The last member is the control fill, so it
    // must be set by the branches above first.
    const QuietGlassColours quiet{light,   t.aurora, t.accent_name, t.selected,       t.ink,
                                  t.muted, border,   group_fill,    t.control_surface};
    const QString quiet_statistics_qss =
        quiet_glass_control_qss({QStringLiteral("calmStatisticsApostropheRule")}, quiet);

    const QString &accent = t.accent_name;
    // The accent as a text colour, tested against the three surfaces that names and hovered
    // controls may lie on; the card decides the direction. The plain accent stays in use for bars,
    // borders and button fills, where a shifted shade would no longer match the chosen colour.
    t.accent_text =
        legible_on(QColor(accent), {QColor(card), QColor(header), QColor(group_fill)}, t.aurora ? 5.6 : 5.0).name();
    const QString &accent_text = t.accent_text;
    // The segments are tints laid over the card: each name against the tints it shows on.
    const auto over_card = [&card](const QColor &tint) {
        // Gives the opaque colour seen when a translucent tint lies on the card, using its alpha
        // as the mixing ratio. The contrast functions ignore alpha and would otherwise judge the
        // bare tint. For 237, 244, 255 at alpha 205 over a white card the ratio is 205 / 255 =
        // 0.804, so red is 255 − 18 × 0.804 = 240.5, rounded to 241; green gives 246 and blue 255.
        return blend_colors(QColor(card), QColor(tint.rgb()), tint.alphaF());
    };
    // The chosen segment's name has to read on the field colour as well as on the group tint. The
    // field comes first and so decides whether the accent goes darker or lighter.
    t.segment_selected_ink = legible_on(QColor(accent), {QColor(t.field), over_card(t.segment_group)},
                                        t.aurora ? 5.6 : LEGIBLE_TEXT_CONTRAST);
    // The other segments start from the muted ink and must stay readable both at rest and under
    // the pointer, so both fills are tested together and one ink serves the two states.
    t.segment_ink = legible_on(QColor(t.muted), {over_card(t.segment_group), over_card(t.segment_hover)},
                               t.aurora ? 5.6 : LEGIBLE_TEXT_CONTRAST);
    const QString &ink = t.ink;
    const QString &muted = t.muted;
    const QString clear_fill = QStringLiteral("background:transparent");
    const QString no_border = QStringLiteral("border:none");
    const QString weight = QStringLiteral("font-weight:400");
    // One line for control outlines, row separators and the header's lower edge, so these agree
    // with each other in either style.
    const QString divider_line = QStringLiteral("1px solid ") + t.divider;
    // The main tables' scroll bars: the descendant part on a line of its own.
    const QString main_table =
        QStringLiteral("QTableView#calmStatisticsTable[statisticsMainTable=\"true\"]\n            ");

    // The generate button is filled with the accent until its state is "current"; the attribute
    // then makes a more specific rule that turns it into a quiet outlined control. The export
    // menu's second padding rule must follow its first, because it replaces "0 12px" with "0 20px
    // 0 10px". Rules built on main_table also carry an attribute, so the slim scroll bars and the
    // lighter header weight apply to main tables alone. Setting the add-line and sub-line heights
    // to 0 removes the scroll bar's arrow buttons.
    StyleRules rules{
        rule({QStringLiteral("QWidget#calmStatisticsPage")}, {"background:" + t.page_surface, no_border}),
        rule({QStringLiteral("QWidget#calmStatisticsGlobalSection"), QStringLiteral("QWidget#calmStatisticsTopFive"),
              QStringLiteral("QWidget#calmStatisticsWorkspace"), QStringLiteral("QWidget#calmStatisticsContainer")},
             {clear_fill, no_border}),
        rule({QStringLiteral("QFrame#calmStatisticsOverview"), QStringLiteral("QFrame#calmStatisticsTopCard"),
              QStringLiteral("QFrame#calmStatisticsCard"), QStringLiteral("QFrame#calmStatisticsDetailCard")},
             {clear_fill, no_border}),
        rule({QStringLiteral("QFrame#calmStatisticsGlobalControls")}, {clear_fill, no_border}),
        rule({QStringLiteral("QLabel#calmStatisticsStatus"), QStringLiteral("QLabel#calmStatisticsTime")},
             {"color:" + ink, clear_fill, weight}),
        rule({QStringLiteral("QLabel#calmStatisticsStatusDot")},
             {"color:" + muted, clear_fill, QStringLiteral("font-size:12px")}),
        rule({QStringLiteral("QLabel#calmStatisticsStatusDot[statisticsState=\"current\"]"),
              QStringLiteral("QLabel#calmStatisticsStatusDot[statisticsState=\"stale\"]")},
             {"color:" + accent_text}),
        rule({QStringLiteral("QLabel#calmStatisticsOverviewTitle")},
             {"color:" + ink, clear_fill, QStringLiteral("font-size:17px"), weight}),
        rule({QStringLiteral("QFrame#calmStatisticsMetric")}, {clear_fill, no_border}),
        rule({QStringLiteral("QLabel#calmStatisticsMetricIcon")},
             {"color:" + accent, "background:" + t.control_surface, "border:" + divider_line,
              QStringLiteral("border-radius:8px"), QStringLiteral("font-size:16px"),
              QStringLiteral("font-weight:500")}),
        rule({QStringLiteral("QLabel#calmStatisticsMetricValue")},
             {"color:" + ink, clear_fill, QStringLiteral("font-size:18px"), weight}),
        rule({QStringLiteral("QLabel#calmStatisticsMetricLabel")}, {"color:" + muted, clear_fill}),
        rule({QStringLiteral("QLabel#calmStatisticsTopTitle")},
             {"color:" + ink, clear_fill, QStringLiteral("font-size:15px"), weight}),
        rule({QStringLiteral("QLabel#calmStatisticsTopNote"), QStringLiteral("QLabel#calmStatisticsTopRank")},
             {"color:" + muted, clear_fill, weight}),
        rule({QStringLiteral("QLabel#calmStatisticsTopName"), QStringLiteral("QLabel#calmStatisticsTopWords"),
              QStringLiteral("QLabel#calmStatisticsTopShare")},
             {"color:" + ink, clear_fill, QStringLiteral("font-size:11px"), weight}),
        rule({QStringLiteral("QFrame#calmStatisticsTopRow")}, {clear_fill, no_border}),
        rule(
            {QStringLiteral("QProgressBar#calmStatisticsTopBar")},
            {"background:" + t.percentage_track.name(QColor::HexArgb), no_border, QStringLiteral("border-radius:2px")}),
        rule({QStringLiteral("QProgressBar#calmStatisticsTopBar::chunk")},
             {"background:" + accent, no_border, QStringLiteral("border-radius:2px")}),
        rule({QStringLiteral("QFrame#calmStatisticsToolbar")}, {clear_fill, no_border}),
        rule({QStringLiteral("QPushButton#calmGenerateStatistics")},
             {"background:" + accent, ink_on(accent), no_border, QStringLiteral("border-radius:9px"),
              QStringLiteral("padding:0 13px"), QStringLiteral("font-weight:normal")}),
        rule({QStringLiteral("QPushButton#calmGenerateStatistics:hover")}, {"background:" + accent, ink_on(accent)}),
        rule({QStringLiteral("QPushButton#calmGenerateStatistics:disabled")},
             {QStringLiteral("color:rgba(255,255,255,150)")}),
        rule({QStringLiteral("QPushButton#calmGenerateStatistics[statisticsState=\"current\"]")},
             {"background:" + t.control_surface, "color:" + ink, "border:" + divider_line}),
        rule({QStringLiteral("QPushButton#calmGenerateStatistics[statisticsState=\"current\"]:hover")},
             {"color:" + accent_text, "border:1px solid " + accent}),
        rule({QStringLiteral("QLineEdit#calmStatisticsFilter")},
             {"background:" + t.field, "color:" + ink, "border:" + divider_line, QStringLiteral("border-radius:8px"),
              QStringLiteral("padding:0 10px")}),
        rule({QStringLiteral("QLineEdit#calmStatisticsFilter[keyboardFocus=\"true\"]:focus")},
             {"border:1px solid " + accent}),
        rule({QStringLiteral("QToolButton#calmStatisticsExportMenu")},
             {"background:" + t.control_surface, "color:" + ink, "border:" + divider_line,
              QStringLiteral("border-radius:8px"), QStringLiteral("padding:0 12px"), weight}),
        rule({QStringLiteral("QToolButton#calmStatisticsExportMenu")}, {QStringLiteral("padding:0 20px 0 10px")}),
        rule({QStringLiteral("QToolButton#calmStatisticsExportMenu::menu-indicator")}, {QStringLiteral("image:none")}),
        rule({QStringLiteral("QToolButton#calmStatisticsExportMenu:hover")},
             {"color:" + accent_text, "border:1px solid " + accent}),
        rule({QStringLiteral("QToolButton#calmStatisticsExportMenu:disabled")}, {"color:" + muted}),
        rule({QStringLiteral("QTabBar#calmStatisticsViewTabs")}, {clear_fill, no_border}),
        rule({QStringLiteral("QPushButton#calmStatisticsApostropheRule")},
             {QStringLiteral("border-radius:8px"), QStringLiteral("padding:0 9px"), QStringLiteral("font-size:13px"),
              weight}),
        verbatim_rule(quiet_statistics_qss),
        rule({QStringLiteral("QProgressBar#calmStatisticsProgress")}, {no_border, clear_fill}),
        rule({QStringLiteral("QProgressBar#calmStatisticsProgress::chunk")}, {"background:" + accent, no_border}),
        rule({QStringLiteral("QTabWidget#calmStatisticsTabs"), QStringLiteral("QTabWidget#calmStatisticsTabs::pane"),
              QStringLiteral("QStackedWidget#calmStatisticsDetailStack"), QStringLiteral("QWidget#calmStatisticsTab"),
              QStringLiteral("QWidget#calmStatisticsDetail")},
             {no_border, clear_fill}),
        rule({QStringLiteral("QTableView#calmStatisticsTable")},
             {clear_fill, QStringLiteral("alternate-background-color:transparent"), "color:" + ink, no_border, weight,
              "selection-background-color:" + t.selected, "selection-color:" + ink}),
        rule({QStringLiteral("QTableView#calmStatisticsTable::item")}, {no_border, "border-bottom:" + divider_line}),
        rule({main_table + QStringLiteral("QScrollBar:vertical")},
             {clear_fill, no_border, QStringLiteral("width:8px"), QStringLiteral("margin:12px 1px 3px 1px")}),
        rule({main_table + QStringLiteral("QScrollBar::handle:vertical")},
             {"background:" + t.divider, no_border, QStringLiteral("border-radius:3px"),
              QStringLiteral("min-height:26px")}),
        rule({main_table + QStringLiteral("QScrollBar::add-line:vertical"),
              main_table + QStringLiteral("QScrollBar::sub-line:vertical")},
             {QStringLiteral("height:0"), no_border, clear_fill}),
        rule({main_table + QStringLiteral("QScrollBar::add-page:vertical"),
              main_table + QStringLiteral("QScrollBar::sub-page:vertical")},
             {clear_fill}),
        rule({QStringLiteral("QTableView#calmStatisticsTable QHeaderView::section")},
             {"background:" + t.table_header, "color:" + ink, no_border, "border-bottom:" + divider_line,
              QStringLiteral("padding:6px"), QStringLiteral("font-weight:normal")}),
        rule({QStringLiteral("QTableView#calmStatisticsTable QHeaderView")}, {clear_fill, no_border}),
        rule({main_table + QStringLiteral("QHeaderView::section")}, {QStringLiteral("font-weight:300")}),
        rule({QStringLiteral("QLabel#calmStatisticsDetailTitle")},
             {"color:" + muted, clear_fill, QStringLiteral("font-size:14px"), QStringLiteral("font-weight:500")}),
        rule({QStringLiteral("QLabel#calmStatisticsDetailName")},
             {"color:" + accent_text, clear_fill, QStringLiteral("font-size:14px"), QStringLiteral("font-weight:500")}),
        rule({QStringLiteral("QLabel#calmStatisticsDetailSummary")}, {"color:" + muted, clear_fill, weight}),
    };
    // The sheet is written last because it draws on nearly everything above, including the inks
    // found by contrast.
    t.page_qss = write_style_rules(rules);
    return t;
}

}  // namespace veldran::appearance
