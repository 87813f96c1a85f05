// The painted cards and frames: the overview card's rule and dividers, the inspector's
// outline, the rounded clip frame with its contour overlay, the hairline and the
// transcript workspace frame, stated as the recorded drawing calls.

#include "widgets/calm_attached_inspector_frame.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/rounded_clip_frame.h"
#include "widgets/rounded_clip_outline.h"
#include "widgets/word_list_overview_card.h"

#include "support/recording_paint.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

namespace {

// Renders the widget into a recording device of its own size, so the recorded coordinates are
// widget coordinates. The default flags leave out DrawChildren: only the widget's own painting is
// recorded, never that of an overlay or a button inside it. Passing {} also drops the forced
// window background, which matters where the fills are counted.
std::vector<PaintOp> paint(QWidget &widget, QWidget::RenderFlags flags = QWidget::DrawWindowBackground)
{
    RecordingPaintDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(), flags);
    return device.ops();
}

// Keeps the order of painting. The tests depend on that when they pick an operation by index or
// take back() as the last one painted.
std::vector<PaintOp> of_kind(const std::vector<PaintOp> &ops, PaintOp::Kind kind)
{
    std::vector<PaintOp> found;
    for (const PaintOp &op : ops) {
        if (op.kind == kind)
            found.push_back(op);
    }
    return found;
}

// Puts the lines into one string in painting order, with two decimals, so that a single comparison
// catches a missing, extra, moved or reordered line. Pens are not part of the text and are checked
// separately.
QString describe_lines(const std::vector<PaintOp> &ops)
{
    QStringList lines;
    for (const PaintOp &op : of_kind(ops, PaintOp::Line)) {
        lines << QStringLiteral("(%1,%2)-(%3,%4)")
                     .arg(op.line.x1(), 0, 'f', 2)
                     .arg(op.line.y1(), 0, 'f', 2)
                     .arg(op.line.x2(), 0, 'f', 2)
                     .arg(op.line.y2(), 0, 'f', 2);
    }
    return lines.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. A QFETCH name
// and type must therefore match the column added there.
class TestPaintedFrames : public QObject {
    Q_OBJECT

private slots:
    // The card is 200 high, so its lines end at 199.5. At width 801 the span from 0.5 to 800.5 is
    // 800: the single list's dividers lie 188, 356 and 564 into it, which is 0.235, 0.445 and
    // 0.705 of the span.
    void overview_card_dividers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("lines");
        QTest::newRow("single list at 801") << 801 << true
                                            << "(0.50,35.50)-(800.50,35.50) (188.50,35.50)-(188.50,199.50) "
                                               "(356.50,35.50)-(356.50,199.50) (564.50,35.50)-(564.50,199.50)";
        QTest::newRow("comparison at 801: two dividers")
            << 801 << false
            << "(0.50,35.50)-(800.50,35.50) (349.80,35.50)-(349.80,199.50) (575.15,35.50)-(575.15,199.50)";
        // Here the span is zero, so each x collapses to 0.5 and the horizontal rule has no length.
        // All four lines are still expected: a narrow card does not skip its drawing.
        QTest::newRow("one pixel wide: all at 0.5")
            << 1 << true
            << "(0.50,35.50)-(0.50,35.50) (0.50,35.50)-(0.50,199.50) (0.50,35.50)-(0.50,199.50) "
               "(0.50,35.50)-(0.50,199.50)";
    }
    void overview_card_dividers()
    {
        QFETCH(int, width);
        QFETCH(bool, single);
        QFETCH(QString, lines);
        WordListOverviewCard card;
        card.resize(width, 200);
        card.set_single_page(single);
        const std::vector<PaintOp> ops = paint(card);
        QCOMPARE(describe_lines(ops), lines);
        // This loop would pass on an empty list; the comparison above has already fixed how many
        // lines there are.
        for (const PaintOp &op : of_kind(ops, PaintOp::Line)) {
            QVERIFY(op.pen.isCosmetic());
            QCOMPARE(op.pen.widthF(), 0.65);
            QCOMPARE(op.pen.color(), QColor("#E2E7EA"));
        }
        // Fill and contour are one path operation with both brush and pen. The half-pixel inset
        // centres a one-pixel pen on the pixel row: height 200 gives 0.5 to 199.5. At width 1 the
        // rectangle has width 0 and must still be recorded.
        const std::vector<PaintOp> contour = of_kind(ops, PaintOp::Path);
        QCOMPARE(contour.size(), size_t(1));
        QCOMPARE(contour[0].rect, QRectF(0.5, 0.5, width - 1, 199));
        QCOMPARE(contour[0].brush.color(), QColor("#FFFFFF"));
        QCOMPARE(contour[0].pen.color(), QColor("#D3DCE1"));
        QVERIFY(contour[0].pen.isCosmetic());
        QVERIFY(contour[0].hints.testFlag(QPainter::Antialiasing));
    }

    // Colours may come as rgba text. The alpha is a whole number from 0 to 255, not a fraction: 38
    // stays 38, while 0.5 becomes 0 rather than half opaque. Three parts instead of four give an
    // invalid colour.
    void overview_style()
    {
        WordListOverviewCard card;
        card.set_overview_style("rgba(255,255,255,38)", "rgba(255,255,255,0.5)", "rgba(1,2,3)", 16);
        QCOMPARE(card.background(), QColor(255, 255, 255, 38));
        QCOMPARE(card.border(), QColor(255, 255, 255, 0));
        QVERIFY(!card.divider().isValid());
        QCOMPARE(card.radius(), 16.0);
        // A piece that is no number gives an invalid colour instead of stopping half-way.
        card.set_overview_style(QColor("#101010"), "rgba(x,0,0,1)", "#202020");
        QCOMPARE(card.background(), QColor("#101010"));
        QVERIFY(!card.border().isValid());
        QCOMPARE(card.divider(), QColor("#202020"));
        // The second call names no radius and gets the default of 11; the 16 set before is not
        // kept.
        QCOMPARE(card.radius(), 11.0);
    }

    // The radius is limited to half the width: at 10 px wide, 11 is cut to 5, so that the corner
    // curve cannot start left of the middle.
    void inspector_outline_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("used");
        QTest::newRow("worked 260 x 400") << QSize(260, 400) << 11.0 << 11.0;
        QTest::newRow("narrow: half the width") << QSize(10, 400) << 11.0 << 5.0;
    }
    // Only the two right-hand corners are rounded; the left side is square, with points at (0, 0)
    // and (0, h).
    void inspector_outline()
    {
        QFETCH(QSize, size);
        QFETCH(double, radius);
        QFETCH(double, used);
        const QPainterPath path = CalmAttachedInspectorFrame::outline(QSizeF(size), radius);
        const double w = size.width();
        const double h = size.height();
        // Move, line, a quadratic corner (stored as a cubic: three elements), line, corner,
        // line, and the closing line.
        QCOMPARE(path.elementCount(), 11);
        // The cubics occupy elements 2 to 4 and 6 to 8, so 4 and 8 are the corners' end points.
        // For 260 x 400 with radius 11, the top edge ends at x 249, the first control point is at
        // 256.33, and the corner ends at (260, 11).
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(w - used, 0));
        // A quadratic's control point at the corner puts the cubic's first one 2/3 of the way.
        QCOMPARE(QPointF(path.elementAt(2)), QPointF(w - used / 3.0, 0));
        QCOMPARE(QPointF(path.elementAt(4)), QPointF(w, used));
        QCOMPARE(QPointF(path.elementAt(5)), QPointF(w, h - used));
        QCOMPARE(QPointF(path.elementAt(8)), QPointF(w - used, h));
        QCOMPARE(QPointF(path.elementAt(9)), QPointF(0, h));
    }

    // The fill has no pen, so the only stroke is the divider, down the left edge at x 0.5 for the
    // full height. Its pen is not cosmetic and thus scales with the device.
    void inspector_paint()
    {
        CalmAttachedInspectorFrame frame;
        frame.resize(260, 400);
        frame.set_colours(QColor("#35424D"), QString("rgba(1,2,3,4)"));
        const std::vector<PaintOp> ops = paint(frame);
        const std::vector<PaintOp> fills = of_kind(ops, PaintOp::Path);
        QCOMPARE(fills.size(), size_t(1));
        QCOMPARE(fills[0].pen.style(), Qt::NoPen);
        QCOMPARE(fills[0].brush.color(), QColor("#35424D"));
        QCOMPARE(describe_lines(ops), QStringLiteral("(0.50,0.00)-(0.50,400.00)"));
        const PaintOp divider = of_kind(ops, PaintOp::Line)[0];
        QVERIFY(!divider.pen.isCosmetic());
        QCOMPARE(divider.pen.widthF(), 1.0);
        // Unlike the overview card, this setter does not read the rgba notation: the text gives an
        // invalid colour. The divider line is recorded all the same.
        QVERIFY(!frame.divider().isValid());
    }

    // The radius is cut towards zero, not rounded (12.9 gives 12, not 13), and is never below
    // zero.
    void clip_frame_radius_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("stored");
        QTest::newRow("default") << 12.0 << 12;
        QTest::newRow("fraction truncated") << 12.9 << 12;
        QTest::newRow("negative is square") << -5.0 << 0;
        QTest::newRow("small negative fraction") << -0.5 << 0;
    }
    void clip_frame_radius()
    {
        QFETCH(double, given);
        QFETCH(int, stored);
        QCOMPARE(RoundedClipFrame(given).clip_radius(), stored);
    }

    // The frame's own contour depends on lightness alone: cosmetic from 128 upwards. The overlay's
    // contour is cosmetic too, except on a dark background with glass. The rows at 127 and 128 sit
    // on either side of that limit.
    void clip_frame_pens_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("glass");
        QTest::addColumn<bool>("frame_cosmetic");
        QTest::addColumn<bool>("overlay_cosmetic");
        QTest::newRow("127 without glass") << 127 << false << false << true;
        QTest::newRow("127 with glass") << 127 << true << false << false;
        QTest::newRow("128 without glass") << 128 << false << true << true;
        QTest::newRow("128 with glass") << 128 << true << true << true;
    }
    void clip_frame_pens()
    {
        QFETCH(int, lightness);
        QFETCH(bool, glass);
        QFETCH(bool, frame_cosmetic);
        QFETCH(bool, overlay_cosmetic);
        RoundedClipFrame frame;
        frame.resize(200, 100);
        frame.set_colours(QColor::fromHsl(0, 0, lightness), QColor("#D7DCE4"));
        frame.set_glass(glass, false);
        // Confirms that the grey really has the lightness of the row. If the HSL conversion were
        // off by one, a row could test the wrong side of the limit unnoticed.
        QCOMPARE(frame.background().lightness(), lightness);

        std::vector<PaintOp> shapes = of_kind(paint(frame), PaintOp::Path);
        QCOMPARE(shapes.size(), size_t(1));
        QCOMPARE(shapes[0].pen.isCosmetic(), frame_cosmetic);
        QCOMPARE(shapes[0].rect, QRectF(0.5, 0.5, 199, 99));

        // Turning the overlay on moves the contour from the frame to the overlay, and the pen may
        // change with it: at 127 without glass it goes from scaling to cosmetic.
        frame.set_foreground_outline(true);
        RoundedClipOutline *overlay = frame.foreground_outline();
        QVERIFY(overlay);
        QCOMPARE(overlay->contour_pen().isCosmetic(), overlay_cosmetic);
        // The frame now paints the fill alone; the overlay the contour alone.
        shapes = of_kind(paint(frame, {}), PaintOp::Path);
        QCOMPARE(shapes.size(), size_t(1));
        QCOMPARE(shapes[0].pen.style(), Qt::NoPen);
        const std::vector<PaintOp> contour = of_kind(paint(*overlay, {}), PaintOp::Path);
        QCOMPARE(contour.size(), size_t(1));
        QCOMPARE(contour[0].brush.style(), Qt::NoBrush);
        QCOMPARE(contour[0].pen.isCosmetic(), overlay_cosmetic);
    }

    // The overlay is made on first use, then hidden and shown again rather than recreated, so a
    // pointer to it stays valid through off and on.
    void clip_frame_overlay_lifecycle()
    {
        RoundedClipFrame frame;
        frame.resize(120, 80);
        // Qt puts off the resize event of a hidden widget until it is shown. The frame has to be
        // visible for the later resize to reach the overlay at once.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Switching off what was never on must not create an overlay.
        frame.set_foreground_outline(false);
        QVERIFY(!frame.foreground_outline());

        frame.set_foreground_outline(true);
        RoundedClipOutline *overlay = frame.foreground_outline();
        frame.set_foreground_outline(true);
        QCOMPARE(frame.foreground_outline(), overlay);
        QCOMPARE(frame.findChildren<RoundedClipOutline *>().size(), 1);
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(overlay->geometry(), QRect(0, 0, 120, 80));

        frame.set_foreground_outline(false);
        QVERIFY(overlay->isHidden());
        frame.set_foreground_outline(true);
        QCOMPARE(frame.foreground_outline(), overlay);
        QVERIFY(!overlay->isHidden());

        // A child added later stacks above the overlay until the next resize raises it again.
        auto *late = new QPushButton(&frame);
        // Among siblings, the last entry in children() is the topmost, and raising a widget moves
        // it to the end. The list therefore shows the stacking order.
        QCOMPARE(frame.children().last(), late);
        frame.resize(150, 90);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 150, 90));
        QCOMPARE(frame.children().last(), overlay);
    }

    // The overlay covers the whole frame, so without its mouse transparency it would take each
    // click meant for the button.
    void clicks_pass_through_overlay_and_hairline()
    {
        QWidget window;
        window.resize(200, 120);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *frame = new RoundedClipFrame(12, &window);
        layout->addWidget(frame);
        auto *inner = new QVBoxLayout(frame);
        auto *button = new QPushButton(QStringLiteral("beneath"), frame);
        inner->addWidget(button);
        auto *hairline = new CalmHairlineFrame(frame);
        inner->addWidget(hairline);
        frame->set_foreground_outline(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(hairline->height(), 1);
        QVERIFY(hairline->testAttribute(Qt::WA_TransparentForMouseEvents));
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint centre = button->mapTo(&window, button->rect().center());
        // childAt passes over widgets that are transparent for mouse events, so it finds the
        // button although the overlay lies above it.
        QCOMPARE(window.childAt(centre), button);
        // The click goes to the window, not to the button, so that Qt has to find the target
        // itself. A click sent straight to the button would succeed even with the overlay in the
        // way.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(clicked.count(), 1);
    }

    // The hairline is a filled rectangle, not a stroked line. Without antialiasing it covers
    // exactly one row instead of blending into its neighbours.
    void hairline_fills_one_row()
    {
        CalmHairlineFrame hairline;
        hairline.resize(90, 1);
        hairline.set_colour(QColor("#123456"));
        const std::vector<PaintOp> fills = of_kind(paint(hairline, {}), PaintOp::Rect);
        QCOMPARE(fills.size(), size_t(1));
        QCOMPARE(fills[0].rect, QRectF(0, 0, 90, 1));
        QCOMPARE(fills[0].brush.color(), QColor("#123456"));
        QVERIFY(!fills[0].hints.testFlag(QPainter::Antialiasing));
    }

    // At 1000 x 600 the split lies 260 from the right, at 740. The lines come in the order gutter
    // edge (x 37.5), toolbar edge (y 49), split (x 740), and the pen checks below rely on that
    // order.
    void workspace_frame_worked_example()
    {
        CalmTranscriptWorkspaceFrame frame;
        frame.resize(1000, 600);
        QCOMPARE(frame.split_x(), 740.0);
        const std::vector<PaintOp> ops = paint(frame, {});
        QCOMPARE(describe_lines(ops), QStringLiteral("(37.50,49.00)-(37.50,599.50) (0.50,49.00)-(740.00,49.00) "
                                                     "(740.00,0.50)-(740.00,599.50)"));
        const std::vector<PaintOp> lines = of_kind(ops, PaintOp::Line);
        QCOMPARE(lines[0].pen.widthF(), 0.75);
        QVERIFY(!lines[0].pen.isCosmetic());
        QVERIFY(lines[1].pen.isCosmetic());
        QCOMPARE(lines[1].pen.widthF(), 0.65);

        QStringList fills;
        for (const PaintOp &op : of_kind(ops, PaintOp::Rect)) {
            fills << QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(op.brush.color().name())
                         .arg(op.rect.x())
                         .arg(op.rect.y())
                         .arg(op.rect.width())
                         .arg(op.rect.height());
        }
        // Painting order is inspector, toolbar, gutter. The toolbar band ends exactly at the split
        // and at the gutter's top: 0.5 + 739.5 = 740 and 0.5 + 48.5 = 49.
        QCOMPARE(fills,
                 QStringList({"#202a30 740,0.5 260.5x599", "#252c33 0.5,0.5 739.5x48.5", "#232831 0.5,49 37x551.5"}));
        // The dark default background: a contour that scales with the device.
        const std::vector<PaintOp> paths = of_kind(ops, PaintOp::Path);
        // The contour is the last path, and it has no brush, as a filled one would cover the bands
        // painted before it.
        QVERIFY(!paths.back().pen.isCosmetic());
        QCOMPARE(paths.back().brush.style(), Qt::NoBrush);
    }

    void workspace_frame_contour_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("cosmetic");
        QTest::newRow("127") << 127 << false;
        QTest::newRow("128") << 128 << true;
    }
    void workspace_frame_contour()
    {
        QFETCH(int, lightness);
        QFETCH(bool, cosmetic);
        CalmTranscriptWorkspaceFrame frame;
        frame.resize(300, 200);
        // With saturation 0 the hue has no effect, so the row's number alone decides the pen. The
        // limit is the same 128 as for the clip frame; the width stays 1 on both sides.
        frame.set_colours(QColor::fromHsl(200, 0, lightness), "#35424D");
        const std::vector<PaintOp> paths = of_kind(paint(frame, {}), PaintOp::Path);
        QCOMPARE(paths.back().pen.isCosmetic(), cosmetic);
        QCOMPARE(paths.back().pen.widthF(), 1.0);
    }

    // Negative geometry becomes 0 and fractions are cut off: 49.9 gives 49, not 50.
    void workspace_frame_setters()
    {
        CalmTranscriptWorkspaceFrame frame;
        frame.set_editor_geometry(-3, -10);
        QCOMPARE(frame.editor_top(), 0);
        QCOMPARE(frame.gutter_width(), 0);
        frame.set_editor_geometry(49.9, 20.7);
        QCOMPARE(frame.editor_top(), 49);
        QCOMPARE(frame.gutter_width(), 20);

        frame.set_colours("#101820", "#35424D");
        QCOMPARE(frame.inspector_background(), QColor("#101820"));
        QCOMPARE(frame.gutter_background(), QColor("#101820"));
        QCOMPARE(frame.toolbar_background(), QColor("#101820"));
        // The optional colours are inspector, gutter and toolbar, in that order. An empty and a
        // null string both fall back to the main background, just as leaving them out does. This
        // frame does read rgba text, here with alpha 4.
        frame.set_colours("#101820", "#35424D", "", "rgba(1,2,3,4)", QString());
        QCOMPARE(frame.inspector_background(), QColor("#101820"));
        QCOMPARE(frame.gutter_background(), QColor(1, 2, 3, 4));
        QCOMPARE(frame.toolbar_background(), QColor("#101820"));
    }

    // With 400 given and a width of only 300, the split stops at the contour's left edge, 0.5,
    // instead of going negative.
    void workspace_frame_degenerate_geometry()
    {
        CalmTranscriptWorkspaceFrame frame(12, 400);
        frame.resize(300, 200);
        frame.set_editor_geometry(-3, -10);
        QCOMPARE(frame.split_x(), 0.5);
        const std::vector<PaintOp> ops = paint(frame, {});
        // No toolbar band; a one-pixel gutter from the top; a divider of length zero at y 0.
        QCOMPARE(describe_lines(ops), QStringLiteral("(1.50,0.00)-(1.50,199.50) (0.50,0.00)-(0.50,0.00) "
                                                     "(0.50,0.50)-(0.50,199.50)"));
        // A band without height must be left out altogether, not recorded as an empty rectangle.
        for (const PaintOp &op : of_kind(ops, PaintOp::Rect)) {
            QVERIFY(op.rect.height() > 0);
        }
    }
};

// Supplies main() with a QApplication, which widgets need before they can be created. The moc
// include below is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPaintedFrames)
#include "test_painted_frames.moc"
