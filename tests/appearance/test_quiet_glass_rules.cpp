/*
 * Checks the style sheet text generated for named push buttons in their rest, hover, checked,
 * checked hover, pressed and disabled states. Each test starts from the palette in calm_colours,
 * changes at most a few fields, generates a sheet and compares either the whole text or single
 * declaration blocks cut out by block_after. One test pins the exact text, and the others cover
 * the aurora surfaces, the shades derived from the selection, the selector order and the contrast
 * of the label. Expected shades are worked out with QColor, so they don't depend on the sheet
 * under test.
 */
#include "appearance/quiet_glass_rules.h"

#include "appearance/colour_blending.h"

#include <QColor>
#include <QRegularExpression>
#include <QtTest>

#include <utility>

using namespace veldran::appearance;

namespace {

// The shared palette. It leaves aurora at its default, and the aurora test switches it on. The hex
// values are distinct, so a colour found in a sheet points to the field it came from.
QuietGlassColours calm_colours(bool light)
{
    QuietGlassColours colours;
    colours.light = light;
    colours.accent = QStringLiteral("#b53464");
    colours.selected = QStringLiteral("#f5e5eb");
    colours.ink = QStringLiteral("#202124");
    colours.muted = QStringLiteral("#5f6672");
    colours.border = QStringLiteral("#d8dce3");
    colours.base_surface = QStringLiteral("#ffffff");
    colours.hover_surface = QStringLiteral("#f1f3f6");
    return colours;
}

// The declaration block of the rule whose selector list ends with `selector_end`.
QString block_after(const QString &sheet, const QString &selector_end)
{
    const int at = sheet.indexOf(selector_end + QStringLiteral(" {"));
    if (at < 0) {
        return QString();
    }
    const int open = sheet.indexOf(QLatin1Char('{'), at);
    return sheet.mid(open + 1, sheet.indexOf(QLatin1Char('}'), open) - open - 1).simplified();
}

}  // namespace

class TestQuietGlassRules : public QObject {
    Q_OBJECT

private slots:
    void golden_text();
    void aurora_replaces_the_surfaces_data();
    void aurora_replaces_the_surfaces();
    void opaque_shades_of_the_selection_data();
    void opaque_shades_of_the_selection();
    void selectors_keep_the_name_order();
    void checked_label_reads_on_its_fills_data();
    void checked_label_reads_on_its_fills();
};

void TestQuietGlassRules::golden_text()
{
    // The whitespace is part of the expected text, including the leading newline and the eight
    // spaces at the end. Three colours are derived and not copied from the palette. The label
    // #912a50 is the accent #b53464 at about four fifths per channel (181 to 145, 52 to 42, 100 to
    // 80). The checked hover fill is #f5e5eb made 4 percent lighter (245 to 255), and the pressed
    // fill is the same colour divided by 1.12 (245 to 219).
    const QString expected =
        QStringLiteral("\n            QPushButton#calmImportClear[quietGlassControl=\"true\"] {\n"
                       "                background:#ffffff; color:#5f6672;\n"
                       "                border:1px solid #d8dce3; font-weight:400;\n"
                       "            }\n"
                       "            QPushButton#calmImportClear[quietGlassControl=\"true\"]:hover {\n"
                       "                background:#f1f3f6; color:#202124;\n"
                       "                border:1px solid #b53464;\n"
                       "            }\n"
                       "            QPushButton#calmImportClear[quietGlassControl=\"true\"]:checked {\n"
                       "                background:#f5e5eb; color:#912a50;\n"
                       "                border:1px solid #b53464;\n"
                       "            }\n"
                       "            QPushButton#calmImportClear[quietGlassControl=\"true\"]:checked:hover {\n"
                       "                background:#ffeef4; color:#912a50;\n"
                       "                border:1px solid #b53464;\n"
                       "            }\n"
                       "            QPushButton#calmImportClear[quietGlassControl=\"true\"]:pressed {\n"
                       "                background:#dbccd2; color:#912a50;\n"
                       "                border:1px solid #b53464;\n"
                       "            }\n"
                       "            QPushButton#calmImportClear[quietGlassControl=\"true\"]:disabled {\n"
                       "                background:#ffffff; color:#5f6672;\n"
                       "                border:1px solid #d8dce3;\n"
                       "            }\n"
                       "        ");
    const QString sheet = quiet_glass_control_qss({QStringLiteral("calmImportClear")}, calm_colours(true));
    QCOMPARE(sheet, expected);
    // Outside aurora the mode is not read.
    QCOMPARE(quiet_glass_control_qss({QStringLiteral("calmImportClear")}, calm_colours(false)), expected);
}

void TestQuietGlassRules::aurora_replaces_the_surfaces_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("state");
    // In aurora the fills and the resting and disabled borders come from fixed translucent colours
    // chosen by the light flag. The text colours and the accent border on hover still come from
    // the caller, so #5f6672, #202124 and #b53464 appear in both modes.
    QTest::addColumn<QString>("declarations");

    QTest::newRow("light at rest") << true << ""
                                   << "background:rgba(248,251,255,218); color:#5f6672; border:1px solid "
                                      "rgba(112,146,220,118); font-weight:400;";
    QTest::newRow("light hover") << true << ":hover"
                                 << "background:rgba(255,255,255,242); color:#202124; border:1px solid #b53464;";
    QTest::newRow("light disabled") << true << ":disabled"
                                    << "background:rgba(248,251,255,126); color:#5f6672; border:1px solid "
                                       "rgba(112,146,220,72);";
    QTest::newRow("dark at rest") << false << ""
                                  << "background:rgba(52,63,96,214); color:#5f6672; border:1px solid "
                                     "rgba(147,174,242,96); font-weight:400;";
    QTest::newRow("dark hover") << false << ":hover"
                                << "background:rgba(67,80,120,246); color:#202124; border:1px solid #b53464;";
    QTest::newRow("dark disabled") << false << ":disabled"
                                   << "background:rgba(45,56,88,130); color:#5f6672; border:1px solid "
                                      "rgba(147,174,242,56);";
}

void TestQuietGlassRules::aurora_replaces_the_surfaces()
{
    QFETCH(bool, light);
    QFETCH(QString, state);
    QFETCH(QString, declarations);
    QuietGlassColours colours = calm_colours(light);
    colours.aurora = true;
    const QString sheet = quiet_glass_control_qss({QStringLiteral("calmWordRuleButton")}, colours);
    // With an empty state the search text ends at the bracket, which matches the rest rule alone,
    // since in the other rules a colon follows the bracket.
    QCOMPARE(block_after(sheet, QStringLiteral("[quietGlassControl=\"true\"]") + state), declarations);
    // The caller's surfaces and border appear nowhere.
    QVERIFY(!sheet.contains(QStringLiteral("#d8dce3")));
    // The search covers the whole sheet, so it also reaches the checked and pressed blocks that no
    // row names.
    QVERIFY(!sheet.contains(QStringLiteral("#f1f3f6")));
}

void TestQuietGlassRules::opaque_shades_of_the_selection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("pink selection") << "#f5e5eb";
    QTest::newRow("dark selection") << "#3e2736";
    // Black and white are the ends of the range. Scaling black's value of 0 leaves it at 0, and
    // lightening white is capped at 255, so black keeps its colour in both states and white
    // changes only when pressed.
    QTest::newRow("black") << "#000000";
    QTest::newRow("white") << "#ffffff";
    // Eight digits are read as alpha first, so this is the pink selection at half opacity.
    // QColor::name() omits the alpha, and the expected fills are therefore the opaque #ffeef4 and
    // #dbccd2 of the first row.
    QTest::newRow("with alpha") << "#80f5e5eb";
}

void TestQuietGlassRules::opaque_shades_of_the_selection()
{
    QFETCH(QString, selected);
    QuietGlassColours colours = calm_colours(true);
    colours.selected = selected;
    const QString sheet = quiet_glass_control_qss({QStringLiteral("b")}, colours);
    // lighter(104) multiplies the HSV value by 1.04 and darker(112) divides it by 1.12. The
    // generator must use the same factors, or the names differ.
    const QColor colour(selected);
    QVERIFY(block_after(sheet, QStringLiteral("\"]:checked:hover"))
                .startsWith(QStringLiteral("background:") + colour.lighter(104).name() + QStringLiteral(";")));
    QVERIFY(block_after(sheet, QStringLiteral("\"]:pressed"))
                .startsWith(QStringLiteral("background:") + colour.darker(112).name() + QStringLiteral(";")));
}

void TestQuietGlassRules::selectors_keep_the_name_order()
{
    // Deliberately unsorted, so a generator that sorted the names would fail.
    const QStringList names = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    const QString sheet = quiet_glass_control_qss(names, calm_colours(true));
    // Captures one whole selector list up to its opening brace. Later selectors have to start
    // right after the comma and newline: if they were indented, the match would begin at the last
    // one and the count of three would fail.
    const QRegularExpression rule(QStringLiteral("((?:QPushButton#[^\\n{]+,\\n)*QPushButton#[^\\n{]+) \\{"));
    QStringList states;
    auto matches = rule.globalMatch(sheet);
    while (matches.hasNext()) {
        const QStringList selectors = matches.next().captured(1).split(QStringLiteral(",\n"));
        QCOMPARE(selectors.size(), 3);
        // Everything after the first closing bracket is the state, such as ":checked:hover", or
        // nothing for the rest rule. The other selectors of the list must carry the same one.
        const QString state = selectors.first().section(QLatin1Char(']'), 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(selectors.at(i), QStringLiteral("QPushButton#") + names.at(i) +
                                          QStringLiteral("[quietGlassControl=\"true\"]") + state);
        }
        states << state;
    }
    // Comparing the full list also catches a sheet in which the pattern matched nothing. The order
    // matters to Qt because, between equally specific rules such as :hover and :checked, the later
    // one wins.
    QCOMPARE(states, (QStringList{"", ":hover", ":checked", ":checked:hover", ":pressed", ":disabled"}));
}

// A checked or pressed button's label is the accent made as dark or light as each tinted
// fill of those states needs, whatever the look: the accent itself stood at 2.3:1 on the
// dark looks' tint and at 1.9:1 on dark Clarity's.
void TestQuietGlassRules::checked_label_reads_on_its_fills_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("selected");
    QTest::newRow("Classic light") << "#b53464"
                                   << "#f5e5eb";
    QTest::newRow("Classic dark") << "#b53464"
                                  << "#402938";
    QTest::newRow("Clarity dark") << "#5cc8ff"
                                  << "#22404f";
    QTest::newRow("Clarity light") << "#005ea8"
                                   << "#dceaf4";
    QTest::newRow("a pale custom accent, light") << "#f2c94c"
                                                 << "#fdf6e2";
}

void TestQuietGlassRules::checked_label_reads_on_its_fills()
{
    QFETCH(QString, accent);
    QFETCH(QString, selected);
    // The dark rows pass light as true as well, which makes no difference because the mode is not
    // read outside aurora.
    QuietGlassColours colours = calm_colours(true);
    colours.accent = accent;
    colours.selected = selected;
    const QString sheet = quiet_glass_control_qss({QStringLiteral("b")}, colours);
    const QColor fill(selected);
    // The label has to be judged against the fill of its own state. The hover and pressed fills
    // are computed here with the same factors as in the shades test.
    for (const auto &[state, under] :
         {std::pair{QStringLiteral(":checked"), fill}, std::pair{QStringLiteral(":checked:hover"), fill.lighter(104)},
          std::pair{QStringLiteral(":pressed"), fill.darker(112)}}) {
        const QString block = block_after(sheet, QStringLiteral("\"]") + state);
        // Takes the text between the first "color:" and the next semicolon: "background:#f5e5eb;
        // color:#912a50; ..." gives #912a50. This relies on the fill being written as
        // "background:", since "background-color:" would be found first.
        const QColor ink(block.section(QStringLiteral("color:"), 1).section(QLatin1Char(';'), 0, 0));
        QVERIFY2(contrast_ratio(ink, under) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3").arg(state, ink.name(), under.name())));
        // Still the accent's hue, a shade darker or lighter.
        QVERIFY(std::abs(ink.hslHue() - QColor(accent).hslHue()) <= 2);
    }
}

QTEST_MAIN(TestQuietGlassRules)
#include "test_quiet_glass_rules.moc"
