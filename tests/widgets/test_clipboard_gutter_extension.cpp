// The strip below the clipboard's row numbers: its outline at any size, what it paints
// (fill, divider, the transparent corner), and its colours.

#include "widgets/clipboard_gutter_extension.h"

#include "support/test_support.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The path's elements as "x,y" (rounded to tenths), control points included.
QString describe(const QPainterPath &path)
{
    QStringList points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        points << QStringLiteral("%1,%2").arg(qRound(element.x * 10) / 10.0).arg(qRound(element.y * 10) / 10.0);
    }
    return points.join(' ');
}

QImage painted(ClipboardGutterExtension &strip, const QSize &size)
{
    strip.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    strip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

class TestClipboardGutterExtension : public QObject {
    Q_OBJECT

private slots:
    void outline_data();
    void outline();
    void painting();
    void default_look();
};

void TestClipboardGutterExtension::outline_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("points");
    // Start, three corners, then the curve's two control points and its end. Narrower than
    // the radius, the bottom edge shrinks to the corner point and is left out.
    QTest::newRow("wide") << 24.0 << 80.0 << "0,0 24,0 24,80 12,80 6,80 1.5,44 0,0";
    QTest::newRow("narrower than the radius") << 4.0 << 10.0 << "0,0 4,0 4,10 4,10 1.5,5.5 0,0";
    QTest::newRow("at most 1.5 wide") << 1.0 << 10.0 << "0,0 1,0 1,10 1,10 1,5.5 0,0";
    QTest::newRow("no width") << 0.0 << 10.0 << "";
    QTest::newRow("no height") << 24.0 << 0.0 << "";
}

void TestClipboardGutterExtension::outline()
{
    QFETCH(double, width);
    QFETCH(double, height);
    ClipboardGutterExtension strip;
    QTEST(describe(strip.strip_path(width, height)), "points");
}

void TestClipboardGutterExtension::painting()
{
    ClipboardGutterExtension strip;
    QVERIFY(strip.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!strip.autoFillBackground());
    strip.set_colours(QColor(QStringLiteral("#ffffff")), QColor(QStringLiteral("black")));
    const QImage image = painted(strip, QSize(24, 80));
    // Inside the fill, the divider over the whole rightmost column, and the curved corner
    // showing what lies behind.
    QCOMPARE(QColor(image.pixel(12, 10)).name(), QStringLiteral("#ffffff"));
    for (const int y : {0, 40, 79}) {
        QCOMPARE(QColor::fromRgba(image.pixel(23, y)), QColor(Qt::black));
    }
    QCOMPARE(qAlpha(image.pixel(1, 78)), 0);
    QCOMPARE(qAlpha(image.pixel(22, 79)), 255);

    // Repainting with the same colours gives the same pixels; an empty strip paints nothing.
    strip.set_colours(QColor(QStringLiteral("#ffffff")), QColor(QStringLiteral("black")));
    QCOMPARE(painted(strip, QSize(24, 80)), image);
    QImage empty(QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    strip.resize(0, 10);
    QPainter painter(&empty);
    strip.render(&painter);
    painter.end();
    QCOMPARE(empty.pixel(0, 0), 0u);
}

void TestClipboardGutterExtension::default_look()
{
    ClipboardGutterExtension strip;
    QCOMPARE(strip.background().name(), QStringLiteral("#252c33"));
    QCOMPARE(strip.divider().name(), QStringLiteral("#35424d"));
    QCOMPARE(strip.curve_radius(), 12.0);
    const QImage image = painted(strip, QSize(24, 80));
    QCOMPARE(QColor(image.pixel(12, 10)).name(), QStringLiteral("#252c33"));
    QCOMPARE(QColor(image.pixel(23, 10)).name(), QStringLiteral("#35424d"));
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("clipboard-gutter.png"))));
}

QTEST_MAIN(TestClipboardGutterExtension)
#include "test_clipboard_gutter_extension.moc"
