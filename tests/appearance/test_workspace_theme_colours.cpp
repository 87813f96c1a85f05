/*
 * Checks the colour and style-sheet texts that workspace_theme_colours() derives from a visual
 * style, a light or dark mode and an accent. The tests get their result through colours_for(), so
 * their inputs differ only in those three values. Two slots run on data rows: one pins exact
 * texts, the other compares the surfaces of aurora with those of the other styles. The remaining
 * two check how the accent is spelled and that equal inputs repeat their result. Expected values
 * are literals, sibling fields, or values from the same role functions that feed the inputs, and
 * no state passes between tests.
 */
#include "appearance/colour_blending.h"
#include "appearance/workspace_theme_colours.h"

#include <QtTest>

using namespace veldran::appearance;

namespace {

// The default accent must stay the same colour as the one vocabulary() passes to
// accent_colors_for_base(), or the inks expected there belong to another accent.
WorkspaceThemeColours colours_for(VisualStyle style, bool light, const QColor &accent = QColor("#B53464"))
{
    WorkspaceThemeInputs inputs;
    inputs.light = light;
    inputs.style = style;
    inputs.accent = accent;
    // QColor(QRgb) ignores alpha, so the roles come from the opaque accent, while inputs.accent
    // above keeps the alpha it was given.
    inputs.accent_roles = accent_colors_for_base(QColor(accent.rgb()));
    inputs.surface_roles = appearance_surface_roles(style, light);
    // A marker rather than a usable gradient: glass_follows_the_style() looks for this very text
    // in table_top_surface, which shows that aurora passes the header gradient through unchanged.
    inputs.aurora_header_gradient = QStringLiteral("qlineargradient(header)");
    return workspace_theme_colours(inputs);
}

}  // namespace

// QTest::addColumn and QFETCH carry the style in a meta-type, so it is declared before the first
// use and at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(VisualStyle)

class TestWorkspaceThemeColours : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once for each row.
    void vocabulary_data();
    void vocabulary();
    void glass_follows_the_style_data();
    void glass_follows_the_style();
    void accent_name_is_lower_case_without_alpha();
    void equal_inputs_give_equal_texts();
};

void TestWorkspaceThemeColours::vocabulary_data()
{
    // QFETCH finds columns by these names and types, and each row streams its values in this
    // order, so a column added here needs a value in every row and a fetch in vocabulary().
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("chip_fill");
    QTest::addColumn<QString>("chip_border");
    QTest::addColumn<QString>("scroll_thumb");
    QTest::addColumn<QString>("scroll_hover");
    QTest::addColumn<QString>("find_border");
    QTest::addColumn<QString>("scope_divider");

    // selected: the reading role blended 0.13 (light) or 0.22 (dark) toward #b53464.
    QTest::newRow("calm light") << VisualStyle::calm << true << "#f5e5eb"
                                << "#f5e5eb"
                                << "#f5e5eb"
                                << "#A6AFBC"
                                << "#8793A2"
                                << "#D3DCE1"
                                << "#FFFFFF";
    // For calm and clarity the chip fill and border are the selection colour itself, so these
    // three columns move together when the blend changes.
    QTest::newRow("calm dark") << VisualStyle::calm << false << "#3e2736"
                               << "#3e2736"
                               << "#3e2736"
                               << "#66727F"
                               << "#808C99"
                               << "#526875"
                               << "#35414A";
    // Dark clarity's green channel is exactly 32.5, which goes to the even 32.
    QTest::newRow("clarity light") << VisualStyle::clarity << true << "#f5e5eb"
                                   << "#f5e5eb"
                                   << "#f5e5eb"
                                   << "#657687"
                                   << "#344454"
                                   << "#D3DCE1"
                                   << "#FFFFFF";
    // Worked through for green: a reading role of 27 gives 0.78 * 27 + 0.22 * 52 = 32.5. Rounded
    // to even that is 32, hex 20, the middle pair of #372031; rounding halves up would give 21.
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << "#372031"
                                  << "#372031"
                                  << "#372031"
                                  << "#8C9AAA"
                                  << "#D6DEE8"
                                  << "#526875"
                                  << "#35414A";
    // Aurora has a chip fill and border of its own, each different from the selection.
    QTest::newRow("aurora light") << VisualStyle::aurora << true << "#f4e4eb"
                                  << "#e5c9d8"
                                  << "#dbabc1"
                                  << "#9AA6BE"
                                  << "#7F8CA6"
                                  << "rgba(112,146,220,118)"
                                  << "rgba(112,146,220,118)";
    // These are compared as text, so the spaces after the commas in the find border count, as does
    // their absence in the scope divider. Only the alpha differs between the two colours, 176
    // against 96.
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << "#3a2238"
                                 << "#563552"
                                 << "#6f3557"
                                 << "#66738F"
                                 << "#7885A0"
                                 << "rgba(147, 174, 242, 176)"
                                 << "rgba(147,174,242,96)";
}

void TestWorkspaceThemeColours::vocabulary()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, selected);
    QFETCH(QString, chip_fill);
    QFETCH(QString, chip_border);
    QFETCH(QString, scroll_thumb);
    QFETCH(QString, scroll_hover);
    QFETCH(QString, find_border);
    QFETCH(QString, scope_divider);

    const WorkspaceThemeColours c = colours_for(style, light);
    // The same call as in colours_for(), so these are the roles the colours under test were built
    // from.
    const AccentColors roles = accent_colors_for_base(QColor("#B53464"));
    QCOMPARE(c.selected, selected);
    QCOMPARE(c.speaker_chip_fill, chip_fill);
    QCOMPARE(c.speaker_chip_border, chip_border);
    // The chips' ink is the accent role's hue, as dark or light as it must be to read 5:1.
    const QColor role = light ? roles.deep_text : roles.token_dark;
    const QColor chip_ink(c.speaker_chip_ink);
    QVERIFY2(contrast_ratio(chip_ink, QColor(c.speaker_chip_fill)) >= 5.0, qPrintable(c.speaker_chip_ink));
    // Hues are compared as plain degrees without wrapping at 360. This accent lies near 338, clear
    // of the jump from 359 to 0; a red accent close to 0 could fail here with hardly any visible
    // difference.
    QVERIFY2(std::abs(chip_ink.hslHue() - role.hslHue()) <= 3, qPrintable(c.speaker_chip_ink));
    // Where the role itself reads well on both the chip and the card, it must be used unchanged.
    // The bar is 5.6 and not 5.0, so a role at, say, 5.3 is held only to the contrast and hue
    // checks above.
    if (contrast_ratio(role, QColor(c.speaker_chip_fill)) >= 5.6 && contrast_ratio(role, QColor(c.card)) >= 5.6) {
        QCOMPARE(c.speaker_chip_ink, role.name());
    }
    QCOMPARE(c.sidebar_scroll_thumb, scroll_thumb);
    QCOMPARE(c.sidebar_scroll_hover, scroll_hover);
    QCOMPARE(c.transcript_find_border, find_border);
    QCOMPARE(c.overview_scope_divider, scope_divider);
    // The header and comparison inks depend on light or dark alone, so one pair of values serves
    // all three styles.
    QCOMPARE(c.header_ink, light ? QStringLiteral("#373C46") : QStringLiteral("#C7CDD6"));
    QCOMPARE(c.comparison_b, light ? QStringLiteral("#556E7F") : QStringLiteral("#9BB4C3"));
    // In light mode the ink on a selection follows the accent; in dark mode it is one fixed
    // colour.
    QCOMPARE(c.selected_ink, light ? roles.deep_text.name() : QStringLiteral("#F7EEF2"));
    // The selection comes from the reading role, never from the card role.
    QCOMPARE(c.card, appearance_surface_roles(style, light).reading);
    // The quiet rules carry the workspace's selection and group surface.
    QVERIFY(c.quiet_workspace_qss.contains(QStringLiteral("background:") + selected + QStringLiteral("; color:") +
                                           c.quiet_checked_ink + QLatin1Char(';')));
    // Pins the opening of the sheet to the character, with its leading newline and the indent
    // before the first selector.
    QVERIFY(c.quiet_workspace_qss.startsWith(
        QStringLiteral("\n            QPushButton#calmSearchOptionButton[quietGlassControl=\"true\"],\n"
                       "QPushButton#calmWordRuleButton[quietGlassControl=\"true\"],\n"
                       "QPushButton#calmImportClear[quietGlassControl=\"true\"] {")));
}

void TestWorkspaceThemeColours::glass_follows_the_style_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    // Calm and clarity share the else branch of the test, so one row each is enough to reach it in
    // light and in dark.
    QTest::newRow("calm light") << VisualStyle::calm << true;
    QTest::newRow("clarity dark") << VisualStyle::clarity << false;
    QTest::newRow("aurora light") << VisualStyle::aurora << true;
    QTest::newRow("aurora dark") << VisualStyle::aurora << false;
}

void TestWorkspaceThemeColours::glass_follows_the_style()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    const WorkspaceThemeColours c = colours_for(style, light);
    const SurfaceRoles roles = appearance_surface_roles(style, light);
    if (style == VisualStyle::aurora) {
        // Aurora leaves the workspace itself see-through, while the plain surface text still holds
        // the canvas colour.
        QCOMPARE(c.workspace_surface, QStringLiteral("transparent"));
        QCOMPARE(c.surface, roles.canvas);
        QCOMPARE(c.table_top_surface, QStringLiteral("qlineargradient(header)"));
        QCOMPARE(c.sidebar_list_surface, c.sidebar_reading);
        QCOMPARE(c.sidebar_list_border, c.sidebar_glass_border);
        // Only the direction of the gradient and the start of its first stop are fixed; the stops
        // themselves may change freely.
        QVERIFY(c.glass_control.startsWith(QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(")));
        // QColor equality includes alpha. These are the numbers the aurora rows of
        // vocabulary_data() expect as rgba() text for the scope divider.
        QCOMPARE(c.sidebar_glass_border_colour, light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96));
        QCOMPARE(c.overview_ink, roles.ink);
        QCOMPARE(c.overview_border, c.sidebar_glass_border);
    } else {
        QCOMPARE(c.workspace_surface, roles.canvas);
        QCOMPARE(c.glass_control, QStringLiteral("transparent"));
        QCOMPARE(c.sidebar_list_surface, QStringLiteral("transparent"));
        QCOMPARE(c.sidebar_list_border, QStringLiteral("transparent"));
        QCOMPARE(c.sidebar_reading, roles.reading);
        QCOMPARE(c.sidebar_glass, roles.panel);
        QCOMPARE(c.table_top_surface, roles.panel);
        // The role is text and the field a QColor, so the role is parsed before comparing.
        QCOMPARE(c.sidebar_glass_border_colour, QColor(roles.border));
        QCOMPARE(c.overview_row_divider, c.overview_divider);
    }
}

void TestWorkspaceThemeColours::accent_name_is_lower_case_without_alpha()
{
    // Alpha 0x40 must not show in the names: they stay six lower-case digits, with no alpha pair
    // in front.
    const WorkspaceThemeColours c = colours_for(VisualStyle::calm, true, QColor(0xB5, 0x34, 0x64, 0x40));
    QCOMPARE(c.accent_name, QStringLiteral("#b53464"));
    QCOMPARE(c.overview_progress, QStringLiteral("#b53464"));
}

void TestWorkspaceThemeColours::equal_inputs_give_equal_texts()
{
    // Two separate calls must agree to the character, so nothing kept from the first may alter the
    // second.
    const WorkspaceThemeColours a = colours_for(VisualStyle::aurora, false);
    const WorkspaceThemeColours b = colours_for(VisualStyle::aurora, false);
    QCOMPARE(a.quiet_workspace_qss, b.quiet_workspace_qss);
    QCOMPARE(a.selected, b.selected);
    QCOMPARE(a.glass_panel, b.glass_panel);
}

// Supplies main() with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestWorkspaceThemeColours)
#include "test_workspace_theme_colours.moc"
