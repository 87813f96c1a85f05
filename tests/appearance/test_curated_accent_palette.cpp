#include "appearance/colour_blending.h"
#include "appearance/curated_accent_palette.h"

#include <QtTest>

using namespace veldran::appearance;

class TestCuratedAccentPalette : public QObject {
    Q_OBJECT

private slots:
    void families_in_order();
};

void TestCuratedAccentPalette::families_in_order()
{
    const std::vector<QColor> palette = curated_accent_palette();
    QStringList rows;
    for (size_t family = 0; family < 8; ++family) {
        QStringList levels;
        for (size_t level = 0; level < 6; ++level) {
            levels << upper_hex(palette.at(family * 6 + level));
        }
        rows << levels.join(QLatin1Char(' '));
    }
    QCOMPARE(palette.size(), size_t(48));
    QCOMPARE(rows, QStringList({
                       "#1C1C1E #3A3A3C #636366 #8E8E93 #C7C7CC #F2F2F7",
                       "#4A1028 #7D1F45 #A9164E #B53464 #E56B9A #F6D6E3",
                       "#4A210B #7A3511 #B45309 #EA6A0A #F5A45D #FBE0C5",
                       "#3D3000 #6B5200 #9A7600 #C99A00 #E8C34A #F8E8A0",
                       "#123A27 #1F6042 #27855A #2FA66D #72C89A #D1EFDF",
                       "#0D3B3B #116363 #168585 #1AA6A6 #65CACA #CFEEEE",
                       "#142D59 #1D4A8A #2867B2 #3478D4 #78A7E3 #D4E3F6",
                       "#30164D #55287D #7439A3 #8F4CBD #B88ADD #E7D7F3",
                   }));
    QCOMPARE(upper_hex(palette.at(9)), QStringLiteral("#B53464"));
    for (const QColor &colour : palette) {
        QVERIFY(colour.isValid());
    }
}

QTEST_GUILESS_MAIN(TestCuratedAccentPalette)
#include "test_curated_accent_palette.moc"
