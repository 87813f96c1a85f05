/*
 * Checks the text of the generated style sheets for calm, aurora and clarity in light and dark.
 * colours_for turns a style, a mode and an accent into a colour set; the sheet functions turn that
 * set into text, which is mostly parsed back into ordered rules with selectors and declarations.
 * The tests look rules up by their selector list and compare values, positions and counts, so the
 * order of rules, and of declarations inside a rule, is part of what they hold fixed. The short
 * sheets at the end are compared as raw text.
 */
#include "appearance/workspace_style_sheet.h"

#include "appearance/colour_blending.h"
#include "support/style_sheet_rules.h"

#include <QtTest>

using namespace veldran::appearance;

namespace {

// Builds the colour set that the tests feed to the sheet functions. The default accent #B53464 is
// behind literals such as rgba(181,52,100,128) further down, so changing it changes those
// expectations.
WorkspaceThemeColours colours_for(VisualStyle style, bool light, const QColor &accent = QColor("#B53464"))
{
    WorkspaceThemeInputs inputs;
    inputs.light = light;
    inputs.style = style;
    inputs.accent = accent;
    // Passing accent.rgb() through QColor drops any transparency, so the accent roles are derived
    // from an opaque colour.
    inputs.accent_roles = accent_colors_for_base(QColor(accent.rgb()));
    inputs.surface_roles = appearance_surface_roles(style, light);
    inputs.aurora_header_gradient = QStringLiteral("qlineargradient(header)");
    return workspace_theme_colours(inputs);
}

// Rules are matched by their full selector list, so a rule for one selector needs a list of one.
// This keeps the menu button's own rule apart from the one it shares with the result action
// button.
QStringList one(const char *selector) { return {QString::fromLatin1(selector)}; }

// Reduces each rule to one string, such as "A|B" for two selectors, so that comparing two sheets
// covers the number, order and grouping of their rules at once.
QStringList selector_lists(const QVector<ParsedStyleRule> &rules)
{
    QStringList lists;
    for (const ParsedStyleRule &rule : rules) {
        lists << rule.selectors.join(QLatin1Char('|'));
    }
    return lists;
}

}  // namespace

// Lets VisualStyle travel through QVariant, which addColumn and QFETCH rely on. The macro
// specialises a Qt template and has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(VisualStyle)

class TestWorkspaceStyleSheet : public QObject {
    Q_OBJECT

private slots:
    void sheet_layout_is_fixed_across_styles();
    void surfaces_follow_the_style_data();
    void surfaces_follow_the_style();
    void accent_filled_buttons_darken_the_accent_data();
    void accent_filled_buttons_darken_the_accent();
    void transcript_edit_button_rules_stand_twice();
    void quiet_rules_stand_once_in_place();
    void later_rules_override_earlier_ones();
    void own_sheets_of_the_buttons_data();
    void own_sheets_of_the_buttons();
    void top_bars();
    void whole_sheets_given_as_text();
};

void TestWorkspaceStyleSheet::sheet_layout_is_fixed_across_styles()
{
    const auto reference = parse_style_rules(workspace_style_sheet(colours_for(VisualStyle::calm, true)));
    // The first part ends with the tab pane's rule; the group box rule opens the second.
    QCOMPARE(rule_index(reference, one("QTabWidget::pane")), 104);
    QCOMPARE(rule_index(reference, one("QGroupBox")), 105);
    QCOMPARE(reference.first().selectors, one("QFrame#calmWorkspaceShell"));
    QCOMPARE(reference.last().declarations, QStringList("border:1px solid #b53464"));
    for (const VisualStyle style : {VisualStyle::calm, VisualStyle::aurora, VisualStyle::clarity}) {
        for (const bool light : {true, false}) {
            const auto rules = parse_style_rules(workspace_style_sheet(colours_for(style, light)));
            // This comparison has to come before the loop: a different number of rules ends the
            // test here, which keeps reference[i] in range below.
            QCOMPARE(selector_lists(rules), selector_lists(reference));
            for (int i = 0; i < rules.size(); ++i) {
                // Values may differ between styles, but the number of declarations may not. Calm's
                // sidebar footer, for example, still writes its border, as transparent.
                QCOMPARE(rules[i].declarations.size(), reference[i].declarations.size());
            }
        }
    }
    QCOMPARE(workspace_style_sheet(colours_for(VisualStyle::aurora, false)),
             workspace_style_sheet(colours_for(VisualStyle::aurora, false)));
}

void TestWorkspaceStyleSheet::surfaces_follow_the_style_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("card_fill");
    QTest::addColumn<QString>("card_border");
    QTest::addColumn<QString>("control_fill");
    QTest::addColumn<QString>("footer_border");

    // The calm and clarity rows use flat card colours with transparent controls and footer
    // borders; aurora uses gradients and translucent lines. The strings must match the sheet's
    // spelling exactly, including the missing spaces after commas.
    QTest::newRow("calm light") << VisualStyle::calm << true << "#FFFFFF"
                                << "#D7DCE4"
                                << "transparent"
                                << "transparent";
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << "#141B23"
                                  << "#8C9AAA"
                                  << "transparent"
                                  << "transparent";
    QTest::newRow("aurora dark")
        << VisualStyle::aurora << false
        << "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(63,76,116,208),stop:0.48 rgba(34,43,70,220),stop:1 "
           "rgba(27,34,58,232))"
        << "rgba(147,174,242,96)"
        << "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(73,88,132,174),stop:1 rgba(39,49,82,202))"
        << "rgba(147,174,242,96)";
}

void TestWorkspaceStyleSheet::surfaces_follow_the_style()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, card_fill);
    QFETCH(QString, card_border);
    QFETCH(QString, control_fill);
    QFETCH(QString, footer_border);

    const WorkspaceThemeColours c = colours_for(style, light);
    const auto rules = parse_style_rules(workspace_style_sheet(c));
    // The body takes the canvas role in every style, also where the workspace is glass.
    QCOMPARE(rule_declarations(rules, one("QWidget#calmWorkspaceBody")).first(), "background:" + c.surface);
    for (const char *card : {"QFrame#calmSearchCard", "QFrame#calmCorpusCard", "QFrame#calmActiveSelectionCard"}) {
        QCOMPARE(rule_declarations(rules, one(card)),
                 QStringList({"background:" + card_fill, "border:1px solid " + card_border, "border-radius:12px"}));
    }
    QCOMPARE(
        rule_declarations(rules, QStringList({"QPushButton#calmTranscriptGoToLine", "QPushButton#calmTranscriptClear"}))
            .first(),
        "background:" + control_fill);
    QCOMPARE(rule_declarations(rules, one("QFrame#calmSidebarFooter")).at(1), "border:1px solid " + footer_border);
    // The find field and the import name field share the find border and the focus border.
    for (const char *field : {"QLineEdit#fileViewFindField", "QLineEdit#calmImportName"}) {
        // Positions count from 0: the border is the third declaration in both field rules and
        // font-size the sixth, so a declaration inserted earlier shifts these lookups.
        QCOMPARE(rule_declarations(rules, one(field)).at(2), "border:1px solid " + c.transcript_find_border);
    }
    QCOMPARE(rule_declarations(rules, one("QLineEdit#fileViewFindField")).at(5), QStringLiteral("font-size:12px"));
    QCOMPARE(rule_declarations(rules, one("QLineEdit#calmImportName")).at(5), QStringLiteral("font-size:13px"));
}

// Each fill carries the ink that reads on it: white on the built-in accent and its darker
// states, black on a light accent such as dark Clarity's.
void TestWorkspaceStyleSheet::accent_filled_buttons_darken_the_accent_data()
{
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("ink");
    QTest::newRow("built-in accent") << QColor("#B53464") << "color:#FFFFFF";
    QTest::newRow("light accent") << QColor("#5CC8FF") << "color:#000000";
}

void TestWorkspaceStyleSheet::accent_filled_buttons_darken_the_accent()
{
    QFETCH(QColor, accent);
    QFETCH(QString, ink);
    const WorkspaceThemeColours c = colours_for(VisualStyle::calm, true, accent);
    const auto rules = parse_style_rules(workspace_style_sheet(c));
    // darker(108) divides the HSV value by 1.08 and darker(120) by 1.2. For #B53464 the largest
    // channel, 181, drops to about 168 on hover and about 151 when pressed.
    const QString hover = accent.darker(108).name();
    const QString pressed = accent.darker(120).name();
    // name() gives lower-case hex and the sheet is expected to carry the fills that way, while the
    // ink is written in capitals.
    QCOMPARE(hover, hover.toLower());
    for (const char *button :
         {"QPushButton#calmSearchButton", "QPushButton#calmImportSubmit", "QPushButton#editFileViewTranscriptButton"}) {
        const QString name = QString::fromLatin1(button);
        QCOMPARE(rule_declarations(rules, {name}).at(1), ink);
        QCOMPARE(rule_declarations(rules, {name + ":hover"}), QStringList({"background:" + hover, ink}));
        QCOMPARE(rule_declarations(rules, {name + ":pressed"}), QStringList({"background:" + pressed, ink}));
    }
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmGenerateWordList")).at(1), ink);
    // A result of -1 means there is no such rule: unlike the three buttons above, this one has no
    // hover rule in the workspace sheet.
    QCOMPARE(rule_index(rules, one("QPushButton#calmGenerateWordList:hover")), -1);
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmImportSubmit")).last(),
             QStringLiteral("font-weight:normal"));
}

void TestWorkspaceStyleSheet::transcript_edit_button_rules_stand_twice()
{
    const WorkspaceThemeColours c = colours_for(VisualStyle::clarity, false);
    const auto own = parse_style_rules(transcript_edit_button_qss(c));
    const auto sheet = parse_style_rules(workspace_style_sheet(c));
    QCOMPARE(own.size(), 4);
    // Finds where the button's own four rules begin in the large sheet; from there they must run
    // on without a gap and in the same order.
    const int start = rule_index(sheet, own.first().selectors);
    // A rule that is not found gives -1, which must not be used as an index below; position 0 is
    // taken by the workspace shell's rule.
    QVERIFY(start > 0);
    for (int i = 0; i < own.size(); ++i) {
        QCOMPARE(sheet[start + i].selectors, own[i].selectors);
        QCOMPARE(sheet[start + i].declarations, own[i].declarations);
    }
    QCOMPARE(own.last().declarations, QStringList({"background:" + c.header, "color:" + c.muted}));
}

void TestWorkspaceStyleSheet::quiet_rules_stand_once_in_place()
{
    const auto rules = parse_style_rules(workspace_style_sheet(colours_for(VisualStyle::aurora, true)));
    const QStringList at_rest{"QPushButton#calmSearchOptionButton[quietGlassControl=\"true\"]",
                              "QPushButton#calmWordRuleButton[quietGlassControl=\"true\"]",
                              "QPushButton#calmImportClear[quietGlassControl=\"true\"]"};
    QCOMPARE(count_rules(rules, at_rest), 1);
    const int quiet = rule_index(rules, at_rest);
    QCOMPARE(rule_index(rules, one("QPushButton#calmWordRuleButton")), quiet - 1);
    // The quiet block takes six places, quiet to quiet + 5, right after the plain word rule
    // button: if it began at 40, the compare action would stand at 46. An extra rule inside the
    // block breaks this.
    QCOMPARE(rule_index(rules, one("QPushButton#calmWordCompareAction")), quiet + 6);
    QCOMPARE(rules[quiet].declarations.first(), QStringLiteral("background:rgba(248,251,255,218)"));
}

void TestWorkspaceStyleSheet::later_rules_override_earlier_ones()
{
    const auto rules = parse_style_rules(workspace_style_sheet(colours_for(VisualStyle::calm, false)));
    // Where selectors weigh the same, the later rule wins. The shared rule and the menu rule both
    // select the menu button by type and id, so their order decides which one takes effect where
    // they overlap.
    const int shared =
        rule_index(rules, QStringList({"QPushButton#calmResultAction", "QToolButton#calmResultActionMenu"}));
    const int menu = rule_index(rules, one("QToolButton#calmResultActionMenu"));
    const int hidden_chevron = rule_index(rules, one("QToolButton#calmResultActionMenu[calmChevronVisible=\"false\"]"));
    const int primary = rule_index(rules, one("QFrame#calmWordListPrimaryActions QPushButton#calmResultAction"));
    const int compact = rule_index(rules, one("QPushButton#calmResultAction[compactOrderAction=\"true\"]"));
    QVERIFY(shared < compact && compact < menu && menu < hidden_chevron && hidden_chevron < primary);
    QCOMPARE(rules[menu].declarations, QStringList("padding:0 20px 0 8px"));
    // With the chevron hidden, the uneven side paddings of 8px and 20px give way to 9px on both
    // sides.
    QCOMPARE(rules[hidden_chevron].declarations, QStringList("padding:0 9px"));
    QCOMPARE(rules[primary].declarations, QStringList({"min-height:30px", "max-height:30px", "border-radius:8px"}));
    // A muted order row keeps its line, painted transparent.
    QCOMPARE(rule_declarations(rules, one("QFrame[calmSidebarOrderRow=\"true\"][calmDividerMuted=\"true\"]")),
             QStringList("border-bottom-color:transparent"));
}

void TestWorkspaceStyleSheet::own_sheets_of_the_buttons_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("hover");
    QTest::addColumn<QString>("disabled");

    QTest::newRow("calm light") << VisualStyle::calm << true << "transparent"
                                << "#EAEBEF"
                                << "transparent";
    QTest::newRow("aurora light") << VisualStyle::aurora << true << "rgba(248,251,255,218)"
                                  << "rgba(225,236,255,246)"
                                  << "rgba(240,245,255,218)";
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << "rgba(52,63,96,214)"
                                 << "rgba(67,80,120,246)"
                                 << "rgba(39,48,76,226)";
}

void TestWorkspaceStyleSheet::own_sheets_of_the_buttons()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, fill);
    QFETCH(QString, hover);
    QFETCH(QString, disabled);

    const WorkspaceThemeColours c = colours_for(style, light);
    const auto actions = parse_style_rules(result_action_button_qss(c, style == VisualStyle::aurora, light));
    QCOMPARE(actions.size(), 6);
    QCOMPARE(rule_declarations(actions, one("QPushButton")).first(), "background:" + fill);
    QCOMPARE(rule_declarations(actions, one("QPushButton:hover")).first(), "background:" + hover);
    QCOMPARE(rule_declarations(actions, one("QPushButton:disabled")).first(), "background:" + disabled);
    // A destructive action's accent reads on the hover fill it is drawn on.
    const QString destructive = rule_declarations(actions, one("QPushButton[destructive=\"true\"]:hover")).first();
    QVERIFY(destructive.startsWith(QStringLiteral("color:#")));
    // Aurora's fill is rgba() text, which QColor does not read as a colour name, so the channels
    // are cut out by hand: "rgba(225,236,255,246)" gives 225, 236 and 255. Alpha is left out, so
    // contrast is measured against the opaque colour.
    const QColor hover_fill =
        style == VisualStyle::aurora
            ? QColor(hover.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt(),
                     hover.section(QLatin1Char(','), 1, 1).toInt(), hover.section(QLatin1Char(','), 2, 2).toInt())
            : QColor(hover);
    // mid(6) skips "color:" and leaves the hex value, which the check for "color:#" above has made
    // sure is there.
    QVERIFY2(contrast_ratio(QColor(destructive.mid(6)), hover_fill) >= 4.5, qPrintable(destructive));

    // Disabled accent buttons show the accent at alpha 128.
    QCOMPARE(disabled_accent_fill(QStringLiteral("#b53464")), QStringLiteral("rgba(181,52,100,128)"));
    const auto generate = parse_style_rules(generate_button_qss(c));
    // The two accent buttons share the faded fill when disabled but not the text: here it is white
    // at alpha 210, for import submit the muted colour.
    QCOMPARE(rule_declarations(generate, one("QPushButton:disabled")),
             QStringList({"background:rgba(181,52,100,128)", "color:rgba(255,255,255,210)", "border:none"}));
    const auto submit = parse_style_rules(import_submit_qss(c));
    QCOMPARE(rule_declarations(submit, one("QPushButton#calmImportSubmit:disabled")),
             QStringList({"background:rgba(181,52,100,128)", "color:" + c.muted, "border:none"}));
    // The import clear button: its quiet rules, then its geometry.
    const auto clear = parse_style_rules(import_clear_qss(c, style == VisualStyle::aurora, light));
    // Six quiet rules and one for geometry, in line with the six places the quiet block takes in
    // the large sheet.
    QCOMPARE(clear.size(), 7);
    QCOMPARE(clear.first().selectors, one("QPushButton#calmImportClear[quietGlassControl=\"true\"]"));
    QCOMPARE(clear.last().declarations, QStringList({"border-radius:7px", "padding:2px"}));
}

void TestWorkspaceStyleSheet::top_bars()
{
    const WorkspaceThemeColours c = colours_for(VisualStyle::calm, true);
    const auto word_list = parse_style_rules(top_bar_qss(c, QStringLiteral("calmWordListPrimaryActions"), 12, true));
    QCOMPARE(word_list.size(), 1);
    // border:none has to come before border-bottom; in the other order it would wipe the divider
    // out. Passing true as the last argument adds that divider, which makes five declarations
    // against the four of the import toolbar.
    QCOMPARE(word_list.first().declarations,
             QStringList({"background:" + c.table_top_surface, "border:none",
                          "border-bottom:1px solid " + c.structural_divider, "border-top-left-radius:12px",
                          "border-top-right-radius:12px"}));
    const auto toolbar = parse_style_rules(top_bar_qss(c, QStringLiteral("calmImportToolbar"), 11, false));
    QCOMPARE(toolbar.first().selectors, one("QFrame#calmImportToolbar"));
    QCOMPARE(toolbar.first().declarations,
             QStringList({"background:" + c.table_top_surface, "border:none", "border-top-left-radius:11px",
                          "border-top-right-radius:11px"}));
}

void TestWorkspaceStyleSheet::whole_sheets_given_as_text()
{
    const WorkspaceThemeColours c = colours_for(VisualStyle::calm, false);
    // These strings are compared unparsed, so spaces, capitals in hex values and the final
    // semicolon all count. The zoom group's sheet has a selector; the other three are bare
    // declarations, which Qt accepts for a sheet set directly on a widget.
    QCOMPARE(zoom_group_qss(c),
             QStringLiteral("QFrame#fileViewZoomGroup { background-color: #1D2329; border: 1px solid "
                            "#3B4953; border-radius: 9px; }"));
    QCOMPARE(overview_row_divider_qss(c),
             QStringLiteral("background-color: #35414A; border: none; min-height: 1px; max-height: 1px;"));
    QCOMPARE(overview_comparison_label_qss(c, c.comparison_b, QStringLiteral("12px")),
             QStringLiteral("background: transparent; border: none; border-bottom: 1px solid #35414A; color: #9BB4C3; "
                            "font-size: 12px; font-weight: 400;"));
    QCOMPARE(sidebar_viewport_qss(QStringLiteral("transparent")),
             QStringLiteral("background:transparent; border:none;"));
}

// Runs without an application object, since the tests handle only colours and text and create no
// widget.
QTEST_APPLESS_MAIN(TestWorkspaceStyleSheet)
#include "test_workspace_style_sheet.moc"
