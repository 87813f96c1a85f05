#include "appearance/colour_blending.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace veldran::appearance;

class TestColourBlending : public QObject {
    Q_OBJECT

private slots:
    void blend_colors_data();
    void blend_colors();
    void readable_text_color_data();
    void readable_text_color();
    void normalize_custom_accent_data();
    void normalize_custom_accent();
    void indicator_inks_stand_out_data();
    void indicator_inks_stand_out();
};

void TestColourBlending::blend_colors_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("expected");

    const QColor accent(QStringLiteral("#B53464"));
    const QColor white(QStringLiteral("#FFFFFF"));
    const QColor black(QStringLiteral("#000000"));
    QTest::newRow("ratio 0 gives the first") << accent << white << 0.0 << "#b53464";
    QTest::newRow("ratio 1 gives the second") << accent << white << 1.0 << "#ffffff";
    QTest::newRow("below 0 acts as 0") << accent << white << -0.5 << "#b53464";
    QTest::newRow("above 1 acts as 1") << accent << white << 2.0 << "#ffffff";
    QTest::newRow("NaN acts as 1") << accent << black << std::numeric_limits<double>::quiet_NaN() << "#000000";
    // 0.5 rounds to 0 and 1.5 to 2: halves go to the even neighbour, unlike qRound.
    QTest::newRow("half of 0 and 1 rounds down to even") << QColor(0, 0, 0) << QColor(1, 1, 1) << 0.5 << "#000000";
    QTest::newRow("half of 1 and 2 rounds up to even") << QColor(1, 1, 1) << QColor(2, 2, 2) << 0.5 << "#020202";
    QTest::newRow("half of 2 and 3 rounds down to even") << QColor(2, 4, 6) << QColor(3, 5, 7) << 0.5 << "#020406";
    QTest::newRow("hover of the accent") << accent << white << 0.82 << "#f2dae3";
    QTest::newRow("pressed of the accent") << accent << black << 0.4 << "#6d1f3c";
    QTest::newRow("deep text of the accent") << accent << black << 0.55 << "#51172d";
    QTest::newRow("translucent inputs give an opaque blend")
        << QColor(181, 52, 100, 40) << QColor(255, 255, 255, 0) << 0.62 << "#e3b2c4";
    QTest::newRow("a colour that is no colour counts as black")
        << QColor(QStringLiteral("no colour")) << white << 0.5 << "#808080";
}

void TestColourBlending::blend_colors()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    QFETCH(QString, expected);

    const QColor blended = veldran::appearance::blend_colors(first, second, ratio);
    QCOMPARE(blended.name(QColor::HexRgb), expected);
    QCOMPARE(blended.alpha(), 255);
}

void TestColourBlending::readable_text_color_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("expected");

    QTest::newRow("white") << QColor(QStringLiteral("#FFFFFF")) << "#000000";
    QTest::newRow("clarity dark accent, luminance 0.508") << QColor(QStringLiteral("#5CC8FF")) << "#000000";
    QTest::newRow("black") << QColor(QStringLiteral("#000000")) << "#ffffff";
    QTest::newRow("native accent, luminance 0.132") << QColor(QStringLiteral("#B53464")) << "#ffffff";
    QTest::newRow("clarity light accent, luminance 0.108") << QColor(QStringLiteral("#005EA8")) << "#ffffff";
    // The crossover lies between these two greys (0.1779 and 0.1812).
    QTest::newRow("grey just below the crossover") << QColor(QStringLiteral("#757575")) << "#ffffff";
    QTest::newRow("grey just above the crossover") << QColor(QStringLiteral("#767676")) << "#000000";
    QTest::newRow("alpha is ignored") << QColor(255, 255, 255, 0) << "#000000";
    // A channel of 10/255 lies below 0.04045 and takes the linear branch.
    QTest::newRow("dark channels take the linear branch") << QColor(10, 10, 10) << "#ffffff";
}

void TestColourBlending::readable_text_color()
{
    QFETCH(QColor, background);
    QFETCH(QString, expected);
    QCOMPARE(veldran::appearance::readable_text_color(background).name(QColor::HexRgb), expected);
}

void TestColourBlending::normalize_custom_accent_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");  // empty: none

    QTest::newRow("none") << QVariant() << "";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("text that is no colour") << QVariant(QStringLiteral("accent")) << "";
    QTest::newRow("native accent") << QVariant(QStringLiteral("#B53464")) << "";
    QTest::newRow("native accent in lower case") << QVariant(QStringLiteral("#b53464")) << "";
    QTest::newRow("colour of the native accent") << QVariant(QColor(181, 52, 100)) << "";
    QTest::newRow("a colour name Qt knows") << QVariant(QStringLiteral("red")) << "#FF0000";
    QTest::newRow("lower-case digits") << QVariant(QStringLiteral("#ff0000")) << "#FF0000";
    QTest::newRow("alpha is dropped") << QVariant(QStringLiteral("#80123abc")) << "#123ABC";
    QTest::newRow("a colour with alpha") << QVariant(QColor(0x12, 0x3a, 0xbc, 17)) << "#123ABC";
    QTest::newRow("an invalid colour") << QVariant(QColor()) << "";
    QTest::newRow("a number") << QVariant(5) << "";
    QTest::newRow("false") << QVariant(false) << "";
    // A store may hand back a list; its text is never a colour.
    QTest::newRow("a list of one colour") << QVariant(QStringList{QStringLiteral("#123456")}) << "";
}

void TestColourBlending::normalize_custom_accent()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    const std::optional<QString> accent = veldran::appearance::normalize_custom_accent(value);
    QCOMPARE(accent.value_or(QString()), expected);
    if (value.userType() == QMetaType::QString) {
        QCOMPARE(veldran::appearance::normalize_custom_accent(value.toString()), accent);
    }
}

// A painted box or ring stands out from the card it sits on and from its own field, checked
// or not, and its mark reads on the checked fill, whatever the accent.
void TestColourBlending::indicator_inks_stand_out_data()
{
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<QColor>("field");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("accent");
    QTest::newRow("light card, a divider's border")
        << QColor("#f2f2f7") << QColor("#ffffff") << QColor("#c7cbd1") << QColor("#b53464");
    QTest::newRow("dark card, a border darker than it")
        << QColor("#303030") << QColor("#26323d") << QColor("#151719") << QColor("#b53464");
    QTest::newRow("dark card, a light accent")
        << QColor("#1c2530") << QColor("#26323d") << QColor("#3a4654") << QColor("#5cc8ff");
    QTest::newRow("light card, a pale accent")
        << QColor("#ffffff") << QColor("#ffffff") << QColor("#d9dee6") << QColor("#f2c94c");
}

void TestColourBlending::indicator_inks_stand_out()
{
    QFETCH(QColor, surface);
    QFETCH(QColor, field);
    QFETCH(QColor, border);
    QFETCH(QColor, accent);
    const IndicatorInks inks = indicator_inks(surface, field, border, accent);
    QCOMPARE(inks.field, field);
    for (const QColor &under : {surface, field}) {
        QVERIFY2(contrast_ratio(inks.outline, under) >= COMPONENT_CONTRAST_MINIMUM, qPrintable(inks.outline.name()));
        QVERIFY2(contrast_ratio(inks.checked, under) >= COMPONENT_CONTRAST_MINIMUM, qPrintable(inks.checked.name()));
    }
    QVERIFY2(contrast_ratio(inks.mark, inks.checked) >= COMPONENT_CONTRAST_MINIMUM, qPrintable(inks.mark.name()));
    // The checked fill keeps the accent's hue.
    QVERIFY(std::abs(inks.checked.hslHue() - accent.hslHue()) <= 2);
}

QTEST_GUILESS_MAIN(TestColourBlending)
#include "test_colour_blending.moc"
