// The overview glyphs: their boxes at the workspace's 40 × 40 and the mapping of design
// units, the cosmetic line, the letters' fonts and the unknown kinds.

#include "widgets/statistics_metric_icon.h"

#include "support/recording_paint.h"

#include <QtTest>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

namespace {

// Renders the icon off screen into a device of the icon's own size, so a test must resize the icon
// first. Passing only DrawChildren leaves out the window background, and the empty region stands
// for the whole widget.
std::vector<PaintOp> paint(StatisticsMetricIcon &icon)
{
    RecordingPaintDevice device(icon.size());
    icon.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.ops();
}

}  // namespace

// The line glyphs are checked through the transform recorded with each operation, the letter
// glyphs through the font and text recorded. Both go through paint() above, so no window is
// needed.
class StatisticsMetricIconTest : public QObject {
    Q_OBJECT
private slots:
    void centred_rect_data()
    {
        QTest::addColumn<QRect>("widget");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("expected");
        // The centre is QRect's whole-number one: for a side of 40 it is (0 + 39) / 2 = 19, not
        // 20. So x = 19 - 14.5 = 4.5 and y = 19 - 15 = 4.
        QTest::newRow("texts at 40") << QRect(0, 0, 40, 40) << QSizeF(29, 30) << QRectF(4.5, 4, 29, 30);
        QTest::newRow("speakers at 40") << QRect(0, 0, 40, 40) << QSizeF(30, 27) << QRectF(4, 5.5, 30, 27);
        QTest::newRow("sparkles at 40") << QRect(0, 0, 40, 40) << QSizeF(32, 32) << QRectF(3, 3, 32, 32);
        // With a side of 41 the centre is exactly 20, so the same box moves by a full pixel, to
        // 5.5 and 5.
        QTest::newRow("odd side 41") << QRect(0, 0, 41, 41) << QSizeF(29, 30) << QRectF(5.5, 5, 29, 30);
    }
    void centred_rect()
    {
        QFETCH(QRect, widget);
        QFETCH(QSizeF, box);
        QFETCH(QRectF, expected);
        QCOMPARE(StatisticsMetricIcon::_centred_rect(widget, box.width(), box.height()), expected);
    }

    void line_glyphs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<QPointF>("design");
        QTest::addColumn<QPointF>("pixel");
        // The page's first corner (5, 2.5) with a 29/28 stretch from (4.5, 4).
        QTest::newRow("texts") << "texts" << 6 << QPointF(5, 2.5) << QPointF(4.5 + 5 * 29.0 / 28.0, 6.5);
        // The design point (32, 28) lands on the far corner of the glyph's box: 4 + 30 = 34 and
        // 5.5 + 27 = 32.5. The two axes are stretched separately, by 30/32 and 27/28.
        QTest::newRow("speakers") << "speakers" << 4 << QPointF(32, 28) << QPointF(34, 32.5);
        // This glyph is only shifted by 3 on both axes, not stretched: 12.5 + 3 = 15.5 and 2.5 + 3
        // = 5.5.
        QTest::newRow("lexical diversity") << "lexical_diversity" << 1 << QPointF(12.5, 2.5) << QPointF(15.5, 5.5);
    }
    void line_glyphs()
    {
        QFETCH(QString, kind);
        QFETCH(int, shapes);
        QFETCH(QPointF, design);
        QFETCH(QPointF, pixel);
        StatisticsMetricIcon icon(kind);
        icon.resize(40, 40);
        const QColor colour(QStringLiteral("#123456"));
        icon.set_colour(colour);
        int drawn = 0;
        for (const PaintOp &op : paint(icon)) {
            if (op.kind == PaintOp::Text || op.kind == PaintOp::Rect) continue;
            ++drawn;
            QCOMPARE(op.pen.color(), colour);
            QCOMPARE(op.pen.widthF(), 1.45);
            // A cosmetic pen keeps its width in device pixels. Without it the uneven stretch would
            // make a line's thickness depend on its direction.
            QVERIFY(op.pen.isCosmetic());
            QCOMPARE(op.brush.style(), Qt::NoBrush);
            const QPointF mapped = op.transform.map(design);
            // A small tolerance is needed because factors such as 29/28 have no exact binary form.
            QVERIFY2(qAbs(mapped.x() - pixel.x()) < 1e-9 && qAbs(mapped.y() - pixel.y()) < 1e-9,
                     qPrintable(QStringLiteral("%1,%2").arg(mapped.x()).arg(mapped.y())));
        }
        QCOMPARE(drawn, shapes);
        // Glyphs made of lines have no letters, so the optional font must be empty.
        QVERIFY(!icon.letters_font());
    }

    void letter_glyphs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixel_size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("georgia");
        QTest::newRow("words") << "words" << "T" << 25 << int(QFont::Normal) << true;
        QTest::newRow("unique") << "unique" << "Aa" << 19 << int(QFont::Medium) << false;
    }
    void letter_glyphs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, pixel_size);
        QFETCH(int, weight);
        QFETCH(bool, georgia);
        StatisticsMetricIcon icon(kind);
        icon.resize(40, 40);
        QFont own(QStringLiteral("DejaVu Sans"));
        icon.setFont(own);
        std::vector<PaintOp> texts;
        for (const PaintOp &op : paint(icon))
            if (op.kind == PaintOp::Text) texts.push_back(op);
        QCOMPARE(texts.size(), 1u);
        QCOMPARE(texts[0].text, text);
        // No colour has been set on this icon, so this is the default one.
        QCOMPARE(texts[0].pen.color(), QColor(QStringLiteral("#00B6AD")));
        QCOMPARE(texts[0].font.pixelSize(), pixel_size);
        QCOMPARE(texts[0].font.weight(), weight);
        // family() returns the name asked for, not the font the system found, so the check holds
        // where Georgia is not installed. The other glyph keeps the family of the icon's own font.
        QCOMPARE(texts[0].font.family(), georgia ? QStringLiteral("Georgia") : own.family());
        // The letters' font the icon names, and holds between paints, is the one drawn in.
        const std::optional<QFont> letters = icon.letters_font();
        QVERIFY(letters);
        QCOMPARE(letters->family(), texts[0].font.family());
        QCOMPARE(letters->pixelSize(), pixel_size);
        QCOMPARE(letters->weight(), weight);

        // The letters follow a later change of the icon's font.
        QFont italic = own;
        // The change comes after a first paint, when the icon already holds a letters' font. That
        // font has to be made anew, with the italic taken over and the glyph's own pixel size
        // kept.
        italic.setItalic(true);
        icon.setFont(italic);
        texts.clear();
        for (const PaintOp &op : paint(icon))
            if (op.kind == PaintOp::Text) texts.push_back(op);
        QCOMPARE(texts.size(), 1u);
        QVERIFY(texts[0].font.italic());
        QCOMPARE(texts[0].font.pixelSize(), pixel_size);
    }

    void unknown_kinds_draw_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        // Kinds are matched by exact case, so "TEXTS" is not "texts".
        QTest::newRow("capitals") << "TEXTS";
        QTest::newRow("empty") << "";
    }
    void unknown_kinds_draw_nothing()
    {
        QFETCH(QString, kind);
        StatisticsMetricIcon icon(kind);
        icon.resize(40, 40);
        for (const PaintOp &op : paint(icon)) {
            // Only paths, lines and text are ruled out; a rectangle operation would be accepted.
            QVERIFY(op.kind != PaintOp::Path && op.kind != PaintOp::Line && op.kind != PaintOp::Text);
        }
    }
};

QTEST_MAIN(StatisticsMetricIconTest)
#include "test_statistics_metric_icon.moc"
