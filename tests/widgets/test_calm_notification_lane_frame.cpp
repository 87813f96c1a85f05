// The rounded card the toast lane paints for itself.

#include "widgets/calm_notification_lane_frame.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The frame painted on a transparent image of its own size.
QImage painted(CalmNotificationLaneFrame &frame)
{
    // Sized from the frame, so a caller has to resize the frame before calling this. The format
    // keeps an alpha channel, and the transparent fill gives every pixel the frame leaves alone an
    // alpha of 0.
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's own background out of the
    // image. With it, a frame that has no parent could fill the corners and hide the rounding.
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

class TestCalmNotificationLaneFrame : public QObject {
    Q_OBJECT

private slots:
    void starts_dark_without_outline();
    void paints_a_rounded_filled_card_data();
    void paints_a_rounded_filled_card();
    void keeps_copies_of_its_colours();
};

void TestCalmNotificationLaneFrame::starts_dark_without_outline()
{
    QWidget parent;
    CalmNotificationLaneFrame frame(12, &parent);
    QCOMPARE(frame.parentWidget(), &parent);
    QCOMPARE(frame.radius(), 12.0);
    QCOMPARE(frame.fill_colour(), QColor("#171B20"));
    QCOMPARE(frame.outline_colour().alpha(), 0);
}

void TestCalmNotificationLaneFrame::paints_a_rounded_filled_card_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("corner_clear");  // the very corner pixel stays transparent

    QTest::newRow("the toast lane") << 12.0 << QSize(180, 32) << true;
    // 400 is far beyond half of either side of a 60 by 20 frame, so this row shows that the card
    // is still drawn, with its corner cut.
    QTest::newRow("a radius larger than the frame is bounded by it") << 400.0 << QSize(60, 20) << true;
    QTest::newRow("no radius: a square card") << 0.0 << QSize(60, 20) << false;
}

void TestCalmNotificationLaneFrame::paints_a_rounded_filled_card()
{
    QFETCH(double, radius);
    QFETCH(QSize, size);
    QFETCH(bool, corner_clear);

    CalmNotificationLaneFrame frame(radius);
    frame.resize(size);
    const QColor fill(43, 50, 58);
    const QColor outline(255, 255, 255);
    frame.set_colours(fill, outline);
    const QImage image = painted(frame);

    // Inside: the fill, whatever the frame's style would have painted.
    QCOMPARE(QColor(image.pixel(size.width() / 2, size.height() / 2)), fill);
    // The outline runs along the edges, half a pixel in.
    const QColor top(image.pixel(size.width() / 2, 0));
    // The fill's red is 43, so the top pixel needs more than 103. White gives 255, which leaves
    // room for antialiasing to blend the line with what lies under it.
    QVERIFY2(top.red() > fill.red() + 60, qPrintable(top.name()));
    // fromRgba keeps the alpha. The plain QColor constructor used above makes the colour opaque,
    // so both corner checks would read 255.
    const QColor corner = QColor::fromRgba(image.pixel(0, 0));
    if (corner_clear) {
        QVERIFY2(corner.alpha() < 40, qPrintable(QString::number(corner.alpha())));
    } else {
        QVERIFY(corner.alpha() > 100);
    }
}

void TestCalmNotificationLaneFrame::keeps_copies_of_its_colours()
{
    CalmNotificationLaneFrame frame;
    QColor fill(55, 62, 70, 224);
    QColor outline(255, 255, 255, 105);
    frame.set_colours(fill, outline);
    // The caller's colours change after the call. A frame that held references to them would now
    // report red 0 and alpha 0.
    fill.setRed(0);
    outline.setAlpha(0);
    QCOMPARE(frame.fill_colour(), QColor(55, 62, 70, 224));
    QCOMPARE(frame.outline_colour(), QColor(255, 255, 255, 105));
}

QTEST_MAIN(TestCalmNotificationLaneFrame)
#include "test_calm_notification_lane_frame.moc"
