/*
 * Checks the shell's colour helpers: blending two colours, writing a colour as hex or rgba text,
 * and building the four-stop aurora header gradient. For the table-driven checks Qt Test calls the
 * slot with the _data suffix first, then runs the slot of the same name once per row, where QFETCH
 * reads the cell by column name and type. Text results are compared exactly, letter case included.
 * The rows share no state, so their order does not matter.
 */
#include "shell/shell_colours.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace veldran::shell;

class TestShellColours : public QObject {
    Q_OBJECT

private slots:
    void mix_data();
    void mix();
    void name_data();
    void name();
    void rgba_text_form_data();
    void rgba_text_form();
    void aurora_gradient_stops();
    void aurora_gradient_css_data();
    void aurora_gradient_css();
};

void TestShellColours::mix_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    const QColor accent(QStringLiteral("#B53464"));
    const QColor white(QStringLiteral("#FFFFFF"));
    // NaN fails ordered comparisons, so a clamp built on < and > can let it through; the row that
    // uses it fixes the outcome as the second colour.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("black and white halfway: 127.5 rounds to 128")
        << QColor(0, 0, 0) << white << 0.5 << QStringLiteral("#808080");
    QTest::newRow("amount 0 keeps the first") << accent << white << 0.0 << QStringLiteral("#b53464");
    QTest::newRow("amount below 0 keeps the first") << accent << white << -2.0 << QStringLiteral("#b53464");
    QTest::newRow("amount 1 gives the second") << accent << QColor(16, 32, 48) << 1.0 << QStringLiteral("#102030");
    QTest::newRow("amount above 1 gives the second")
        << accent << QColor(16, 32, 48) << 7.5 << QStringLiteral("#102030");
    QTest::newRow("NaN reads 1") << accent << QColor(16, 32, 48) << nan << QStringLiteral("#102030");
    // Halves tell the rounding rules apart: 127.5 gives 128 under both half-up and half-to-even,
    // but the 126.5 of the next row gives 127 under half-up and 126 under half-to-even.
    QTest::newRow("half up to the even 128")
        << QColor(127, 127, 127) << QColor(128, 128, 128) << 0.5 << QStringLiteral("#808080");
    QTest::newRow("half down to the even 126")
        << QColor(126, 126, 126) << QColor(127, 127, 127) << 0.5 << QStringLiteral("#7e7e7e");
    QTest::newRow("a gradient text is no colour and counts as black")
        << QColor(QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #fff)")) << white << 0.5
        << QStringLiteral("#808080");
    QTest::newRow("alpha of a translucent colour is dropped")
        << QColor(10, 20, 30, 40) << white << 0.0 << QStringLiteral("#0a141e");
    // The amount is the share of the second colour. For red: 241 * 0.86 + 181 * 0.14 = 232.6,
    // which rounds to 233, or e9.
    QTest::newRow("rail active tint, calm light")
        << QColor(QStringLiteral("#F1F3F6")) << accent << 0.14 << QStringLiteral("#e9d8e2");
    QTest::newRow("rail logo hover, calm light") << accent << white << 0.1 << QStringLiteral("#bc4874");
}

void TestShellColours::mix()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(_mix(first, second, amount), expected);
}

void TestShellColours::name_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper-case accent comes back lower-case")
        << QColor(QStringLiteral("#B53464")) << QStringLiteral("#b53464");
    QTest::newRow("alpha dropped") << QColor(1, 2, 3, 4) << QStringLiteral("#010203");
    // The fallback keeps its capitals while a valid accent comes back in lower case, so the text
    // alone shows which of the two happened.
    QTest::newRow("text that names no colour falls back to the accent as written")
        << QColor(QStringLiteral("not a colour")) << QStringLiteral("#B53464");
    QTest::newRow("default colour is invalid too") << QColor() << QStringLiteral("#B53464");
}

void TestShellColours::name()
{
    QFETCH(QColor, colour);
    QFETCH(QString, expected);
    QCOMPARE(_name(colour), expected);
}

void TestShellColours::rgba_text_form_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("expected");
    QTest::newRow("opaque from a name") << QColor(QStringLiteral("#E3E5E9")) << QStringLiteral("rgba(227,229,233,255)");
    // Alpha is written as an integer from 0 to 255, not as a fraction.
    QTest::newRow("translucent title bar surface") << QColor(59, 66, 65, 232) << QStringLiteral("rgba(59,66,65,232)");
    QTest::newRow("fully transparent") << QColor(0, 0, 0, 0) << QStringLiteral("rgba(0,0,0,0)");
}

void TestShellColours::rgba_text_form()
{
    QFETCH(QColor, colour);
    QFETCH(QString, expected);
    QCOMPARE(rgba_text(colour), expected);
}

void TestShellColours::aurora_gradient_stops()
{
    for (const bool light : {true, false}) {
        const auto stops = aurora_header_gradient_stops(light);
        QCOMPARE(stops.size(), 4);
        QCOMPARE(stops.first().first, 0.0);
        QCOMPARE(stops.last().first, 1.0);
        QList<int> alphas;
        for (int i = 0; i < stops.size(); ++i) {
            alphas << stops.at(i).second.alpha();
            if (i > 0) {
                // Positions must strictly rise; a repeated or falling stop fails here even when
                // the count and both ends are right.
                QVERIFY(stops.at(i).first > stops.at(i - 1).first);
            }
        }
        QCOMPARE(alphas, (QList<int>{246, 244, 246, 244}));
    }
}

void TestShellColours::aurora_gradient_css_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("expected");
    // The whole string is compared, so the spacing, the stop order and the short end positions 0
    // and 1 are fixed as well.
    QTest::newRow("light") << true
                           << QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 rgba(231,239,255,246),"
                                             "stop:0.34 rgba(242,232,255,244),stop:0.68 rgba(220,244,255,246),"
                                             "stop:1 rgba(237,229,255,244))");
    QTest::newRow("dark") << false
                          << QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 rgba(25,35,59,246),"
                                            "stop:0.34 rgba(43,31,67,244),stop:0.68 rgba(24,54,73,246),"
                                            "stop:1 rgba(42,31,64,244))");
}

void TestShellColours::aurora_gradient_css()
{
    QFETCH(bool, light);
    QFETCH(QString, expected);
    QCOMPARE(aurora_header_gradient_css(light), expected);
}

// Supplies main(), so this file builds into its own executable. The .moc include below is needed
// because Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestShellColours)
#include "test_shell_colours.moc"
