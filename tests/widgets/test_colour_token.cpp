// The two readings of theme colour texts, side by side on the texts where they part ways.

#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/word_list_overview_card.h"

#include <QtTest>

class TestColourToken : public QObject {
    Q_OBJECT

private slots:
    void both_rules_data()
    {
        QTest::addColumn<QVariant>("token");
        QTest::addColumn<QColor>("card");
        QTest::addColumn<QColor>("frame");
        const QColor white38(255, 255, 255, 38);
        QTest::newRow("theme token") << QVariant("rgba(255,255,255,38)") << white38 << white38;
        QTest::newRow("blanks everywhere") << QVariant("  rgba( 255 , 255 ,255, 38 ) ") << white38 << white38;
        QTest::newRow("fraction alpha") << QVariant("rgba(255,255,255,0.5)") << QColor(255, 255, 255, 0) << QColor();
        QTest::newRow("three parts") << QVariant("rgba(255,255,255)") << QColor() << QColor();
        QTest::newRow("capitals") << QVariant("RGBA(255,255,255,38)") << QColor() << QColor();
        QTest::newRow("component 300") << QVariant("rgba(300,0,0,255)") << QColor() << QColor();
        QTest::newRow("letters") << QVariant("rgba(a,b,c,d)") << QColor() << QColor();
        QTest::newRow("not a number: nan") << QVariant("rgba(nan,0,0,255)") << QColor() << QColor();
        QTest::newRow("not finite: inf") << QVariant("rgba(inf,0,0,255)") << QColor() << QColor();
        QTest::newRow("sign and exponent")
            << QVariant("rgba(+1e2,-0.9,2.5E1,255)") << QColor(100, 0, 25, 255) << QColor();
        QTest::newRow("underscores between digits")
            << QVariant("rgba(1_0,0,0,255)") << QColor(10, 0, 0, 255) << QColor();
        QTest::newRow("stray underscore") << QVariant("rgba(10_,0,0,255)") << QColor() << QColor();
        QTest::newRow("negative") << QVariant("rgba(-1,0,0,255)") << QColor() << QColor();
        QTest::newRow("space before parenthesis") << QVariant("rgba (1,2,3,4)") << QColor() << QColor();
        QTest::newRow("hex with blanks") << QVariant("  #1D2329 ") << QColor("#1D2329") << QColor("#1D2329");
        QTest::newRow("eight-digit hex carries alpha first")
            << QVariant("#801D2329") << QColor(29, 35, 41, 128) << QColor(29, 35, 41, 128);
        QTest::newRow("transparent") << QVariant("transparent") << QColor(0, 0, 0, 0) << QColor(0, 0, 0, 0);
        QTest::newRow("rgb form") << QVariant("rgb(1,2,3)") << QColor() << QColor();
        QTest::newRow("empty") << QVariant("") << QColor() << QColor();
        QTest::newRow("colour value") << QVariant(QColor(1, 2, 3, 4)) << QColor(1, 2, 3, 4) << QColor(1, 2, 3, 4);
        QTest::newRow("Arabic-Indic digits")
            << QVariant(QStringLiteral("rgba(\u0661\u0662,0,0,255)")) << QColor(12, 0, 0, 255) << QColor(12, 0, 0, 255);
    }
    void both_rules()
    {
        QFETCH(QVariant, token);
        QFETCH(QColor, card);
        QFETCH(QColor, frame);
        const QColor by_card = WordListOverviewCard::_colour(token);
        const QColor by_frame = CalmTranscriptWorkspaceFrame::_colour(token);
        QCOMPARE(by_card.isValid(), card.isValid());
        QCOMPARE(by_frame.isValid(), frame.isValid());
        if (card.isValid())
            QCOMPARE(by_card.rgba(), card.rgba());
        if (frame.isValid())
            QCOMPARE(by_frame.rgba(), frame.rgba());
    }
};

QTEST_MAIN(TestColourToken)
#include "test_colour_token.moc"
