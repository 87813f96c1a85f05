/*
 * Checks painted icons by reading their pixels back, so a wrong size, pixel ratio, colour or mark
 * shows up as a plain value. Where a test has a _data slot, Qt Test calls that slot first and then
 * runs the test once per row. The search option drawings are summed up by ink_of, while the import
 * actions and the swatch are probed at fixed device pixels. QTEST_MAIN supplies the application
 * object that QPixmap needs.
 */
#include "appearance/painted_icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

using namespace veldran::appearance;

namespace {

// The colours of a drawing's fully opaque pixels, and how many of its pixels are drawn at
// all.
struct Ink {
    QSet<QRgb> strong;
    int drawn = 0;
};

Ink ink_of(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0) {
                ++ink.drawn;
            }
            // Antialiased edge pixels are partly transparent and their colour can be off by
            // rounding, so they count as drawn but give no evidence of the colour.
            if (qAlpha(pixel) == 255) {
                ink.strong.insert(pixel);
            }
        }
    }
    return ink;
}

}  // namespace

class TestPaintedIcons : public QObject {
    Q_OBJECT

private slots:
    void search_option_drawings_data();
    void search_option_drawings();
    void search_option_states();
    void import_action_drawings_data();
    void import_action_drawings();
    void accent_swatch_data();
    void accent_swatch();
};

void TestPaintedIcons::search_option_drawings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("case") << "case" << true;
    QTest::newRow("comments") << "comments" << true;
    QTest::newRow("links") << "links" << true;
    // Kinds are matched with their case. The blank result must still have the full size and ratio,
    // because the test compares those for every row.
    QTest::newRow("an unknown kind stays transparent") << "Case" << false;
    QTest::newRow("empty kind") << "" << false;
}

void TestPaintedIcons::search_option_drawings()
{
    QFETCH(QString, kind);
    QFETCH(bool, drawn);

    const QPixmap pixmap = calm_search_option_pixmap(kind, QColor(QStringLiteral("#1A7F5A")));
    // 30 device pixels at ratio 2 make a drawing of 15 by 15 logical units.
    QCOMPARE(pixmap.size(), QSize(30, 30));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    const Ink ink = ink_of(pixmap);
    QCOMPARE(ink.drawn > 0, drawn);
    if (drawn) {
        // The set must hold exactly this one colour, so a second opaque colour fails, and so does
        // a drawing made of nothing but faint pixels.
        QCOMPARE(ink.strong, QSet<QRgb>({QColor(QStringLiteral("#1A7F5A")).rgb()}));
    }
}

void TestPaintedIcons::search_option_states()
{
    const QColor off(QStringLiteral("#788291"));
    const QColor on(QStringLiteral("#B53464"));
    const QIcon icon = calm_search_option_icon(QStringLiteral("links"), off, on);
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({QSize(30, 30)}));
    // Only an unchecked toggle at rest shows the off colour; under the pointer it is on.
    const auto colour_of = [&icon](QIcon::Mode mode, QIcon::State state) {
        // No opaque pixel at all also gives "mixed", which can't equal a colour name, so an empty
        // pixmap fails the comparisons below.
        const Ink ink = ink_of(icon.pixmap(QSize(30, 30), mode, state));
        return ink.strong.size() == 1 ? QColor(*ink.strong.begin()).name() : QStringLiteral("mixed");
    };
    QCOMPARE(colour_of(QIcon::Normal, QIcon::Off), off.name());
    QCOMPARE(colour_of(QIcon::Normal, QIcon::On), on.name());
    QCOMPARE(colour_of(QIcon::Active, QIcon::Off), on.name());
    QCOMPARE(colour_of(QIcon::Active, QIcon::On), on.name());
    // An empty list means that the icon holds no pixmap of its own for the disabled mode, which
    // leaves Qt to derive one.
    QVERIFY(icon.availableSizes(QIcon::Disabled, QIcon::Off).isEmpty());
}

void TestPaintedIcons::import_action_drawings_data()
{
    QTest::addColumn<QString>("kind");
    // At ratio 2 a logical position doubles: (8, 8) is device pixel (16, 16), and y 13.7 becomes
    // 27.4, which lies in pixel row 27.
    QTest::addColumn<QPoint>("inked");  // device pixels on the drawing
    QTest::addColumn<QPoint>("blank");

    // The plus crosses at (8, 8); the eraser's base line runs along y 13.7.
    QTest::newRow("plus") << "plus" << QPoint(16, 16) << QPoint(16, 27);
    QTest::newRow("eraser") << "eraser" << QPoint(22, 27) << QPoint(4, 4);
    // Unlike the search options, an unknown kind here still draws something, so the row expects
    // the same pixels as "eraser".
    QTest::newRow("any other kind is the eraser") << "Plus" << QPoint(22, 27) << QPoint(4, 4);
}

void TestPaintedIcons::import_action_drawings()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, inked);
    QFETCH(QPoint, blank);

    const QPixmap pixmap = calm_import_action_pixmap(kind, QColor(Qt::black));
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage();
    // A thin antialiased line may cover a pixel only in part, so the test asks for clear ink and
    // not for full alpha.
    QVERIFY(qAlpha(image.pixel(inked)) > 100);
    QCOMPARE(qAlpha(image.pixel(blank)), 0);
    QCOMPARE(calm_import_action_icon(kind, QColor(Qt::black)).availableSizes(), QList<QSize>({QSize(32, 32)}));
}

void TestPaintedIcons::accent_swatch_data()
{
    QTest::addColumn<QString>("colour");
    // Compared as text with QColor::name(), which writes lower case, so the marks must be lower
    // case. The colour column goes through QColor first and may use either case.
    QTest::addColumn<QString>("mark");

    QTest::newRow("white takes a black mark") << "#FFFFFF"
                                              << "#000000";
    QTest::newRow("black takes a white mark") << "#000000"
                                              << "#ffffff";
    QTest::newRow("the native accent takes a white mark") << "#B53464"
                                                          << "#ffffff";
}

void TestPaintedIcons::accent_swatch()
{
    QFETCH(QString, colour);
    QFETCH(QString, mark);

    const QPixmap pixmap = accent_swatch_pixmap(QColor(colour));
    QCOMPARE(pixmap.size(), QSize(16, 16));
    QCOMPARE(pixmap.devicePixelRatio(), 1.0);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                                 // outside the rounded square
    QCOMPARE(QColor(image.pixel(3, 12)).name(), QColor(colour).name());     // the fill
    // Building a QColor from a QRgb drops the alpha, so the half covered edge still compares as
    // its plain grey.
    QCOMPARE(QColor(image.pixel(0, 8)).name(), QStringLiteral("#707070"));  // the grey edge, half covered
    QCOMPARE(QColor(image.pixel(7, 10)).name(), mark);                      // on the check mark
}

QTEST_MAIN(TestPaintedIcons)
#include "test_painted_icons.moc"
