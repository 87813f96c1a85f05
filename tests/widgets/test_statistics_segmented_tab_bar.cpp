// The segmented statistics switch: the worked 188 × 29 geometry, the look of the current,
// hovered and other tabs, the label font, and repaints only when the hover changes.

#include "widgets/statistics_segmented_tab_bar.h"

#include "glyph_recording.h"

#include <QMouseEvent>
#include <QtTest>

using veldran::test::PaintOp;
using veldran::test::render_ops;

namespace {

struct Segment {
    QRectF rect;
    QColor brush;
    bool outlined = false;
};

// Delivers the move directly and at once, in the bar's own coordinates. No button is held, as with
// plain hovering, and the real pointer stays where it is.
void move_to(QTabBar &bar, const QPoint &point)
{
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
}

void configure(StatisticsSegmentedTabBar &bar, int tabs, int width = 188)
{
    // Without this the tabs could stretch to fill a bar wider than 188 pixels, and the hover test
    // relies on empty space beyond the second tab.
    bar.setExpanding(false);
    bar.setDrawBase(false);
    bar.setUsesScrollButtons(false);
    // Asking for a name past the end gives an empty string, so a third tab would have no label
    // instead of failing.
    const QStringList names{QStringLiteral("Texts"), QStringLiteral("Speakers")};
    for (int i = 0; i < tabs; ++i)
        bar.addTab(names.value(i));
    bar.setFixedSize(width, 29);
}

}  // namespace

class StatisticsSegmentedTabBarTest : public QObject {
    Q_OBJECT
private slots:
    void segments_data()
    {
        QTest::addColumn<int>("current");
        // A value of -1 sends no move at all. 150 falls in the second tab, which covers 94 to 187.
        QTest::addColumn<int>("hovered_x");
        QTest::addColumn<QList<int>>("segments");  // tab of each segment drawn, in order
        QTest::newRow("first current, no hover") << 0 << -1 << QList<int>{0};
        QTest::newRow("second current, no hover") << 1 << -1 << QList<int>{1};
        QTest::newRow("hover over the other tab") << 0 << 150 << QList<int>{0, 1};
        // The current tab is not drawn a second time for the hover, so one segment is expected.
        QTest::newRow("hover over the current tab") << 1 << 150 << QList<int>{1};
    }
    void segments()
    {
        QFETCH(int, current);
        QFETCH(int, hovered_x);
        QFETCH(QList<int>, segments);
        StatisticsSegmentedTabBar bar;
        configure(bar, 2);
        bar.setCurrentIndex(current);
        if (hovered_x >= 0)
            move_to(bar, QPoint(hovered_x, 14));
        // Two tabs of 94 pixels fill the 188 exactly, and all the positions below build on this.
        QCOMPARE(bar.tabRect(0), QRect(0, 0, 94, 29));
        QCOMPARE(bar.tabRect(1), QRect(94, 0, 94, 29));

        const std::vector<PaintOp> ops = render_ops(bar);
        std::vector<PaintOp> shapes;
        std::vector<PaintOp> texts;
        // Sorts the recording by kind, keeping the drawing order within each: rounded shapes
        // arrive as paths, labels as text.
        for (const PaintOp &op : ops) {
            if (op.kind == PaintOp::Path)
                shapes.push_back(op);
            if (op.kind == PaintOp::Text)
                texts.push_back(op);
        }
        // The first path is the group behind the tabs, the rest are segments. With the other tab
        // hovered that makes three.
        QCOMPARE(int(shapes.size()), 1 + segments.size());
        // Half a pixel is taken off each side: 188 - 1 = 187 and 29 - 1 = 28.
        QCOMPARE(shapes[0].rect, QRectF(0.5, 0.5, 187, 28));
        QCOMPARE(shapes[0].pen.style(), Qt::NoPen);
        QCOMPARE(shapes[0].brush.color(), bar.group_colour());
        QVERIFY(shapes[0].hints.testFlag(QPainter::Antialiasing));
        QVERIFY(shapes[0].hints.testFlag(QPainter::TextAntialiasing));
        for (int i = 0; i < segments.size(); ++i) {
            const PaintOp &segment = shapes[std::size_t(i) + 1];
            const int tab = segments[i];
            // Each segment is inset by 2 pixels on every side of its tab, so the second one starts
            // at 2 + 94 = 96 and measures 94 - 4 = 90 by 29 - 4 = 25.
            QCOMPARE(segment.rect, QRectF(2 + 94 * tab, 2, 90, 25));
            // Being current outranks being hovered: such a tab keeps the selected fill and the
            // border, while a merely hovered one has no outline.
            if (tab == current) {
                QCOMPARE(segment.brush.color(), bar.selected_colour());
                QCOMPARE(segment.pen.color(), bar.border_colour());
                QCOMPARE(segment.pen.widthF(), 1.0);
                QCOMPARE(segment.pen.capStyle(), Qt::RoundCap);
            } else {
                QCOMPARE(segment.brush.color(), bar.hover_colour());
                QCOMPARE(segment.pen.style(), Qt::NoPen);
            }
        }
        QCOMPARE(texts.size(), 2u);
        for (int tab = 0; tab < 2; ++tab) {
            const PaintOp &label = texts[std::size_t(tab)];
            QCOMPARE(label.text, bar.tabText(tab));
            // Hovering changes only the fill. The label of a hovered tab that is not current stays
            // muted.
            QCOMPARE(label.pen.color(), tab == current ? bar.accent_colour() : bar.muted_colour());
            QCOMPARE(label.font.pixelSize(), 13);
            QCOMPARE(label.font.weight(), int(QFont::Normal));
            // Centred on the whole 94 px tab, not on the inset segment.
            const double advance = QFontMetricsF(label.font).horizontalAdvance(label.text);
            // A label 50 pixels wide on the second tab should start near 94 + (94 - 50) / 2 = 116.
            // The one pixel of tolerance allows for rounding.
            QVERIFY(std::abs(label.rect.x() - (94 * tab + (94 - advance) / 2)) <= 1.0);
        }
    }

    void no_tabs_paint_the_group_alone()
    {
        StatisticsSegmentedTabBar bar;
        configure(bar, 0);
        const std::vector<PaintOp> ops = render_ops(bar);
        // Counts every recorded operation, so a stray label or segment would fail as well.
        QCOMPARE(ops.size(), 1u);
        QCOMPARE(ops[0].rect, QRectF(0.5, 0.5, 187, 28));
    }

    void every_tab_asks_for_94_by_29()
    {
        StatisticsSegmentedTabBar bar;
        bar.setExpanding(false);
        // One very long label and one empty label: the tab size must not depend on the text in
        // either direction.
        bar.addTab(QStringLiteral("A label far wider than any tab of this bar"));
        bar.addTab(QString());
        QCOMPARE(bar.tabRect(0).size(), QSize(94, 29));
        QCOMPARE(bar.tabRect(1).size(), QSize(94, 29));
        bar.resize(188, 29);
        // A long label is drawn whole, overflowing its tab.
        for (const PaintOp &op : render_ops(bar)) {
            if (op.kind == PaintOp::Text) {
                // U+2026 is the ellipsis that Qt puts in place of cut text.
                QVERIFY(!op.text.contains(QChar(0x2026)));
                // Centred on the first tab, a text wider than 94 pixels gets a negative start: at
                // 300 pixels it would be (94 - 300) / 2 = -103.
                QVERIFY(op.rect.x() < 0);
            }
        }
    }

    void hover_repaints_only_on_change()
    {
        StatisticsSegmentedTabBar bar;
        // The tabs end at 188, so the extra width leaves a strip from 188 to 259 that belongs to
        // no tab.
        configure(bar, 2, 260);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        veldran::test::PaintCounter counter(&bar);
        QCoreApplication::processEvents();

        struct Step {
            const char *what;
            QPoint point;  // (-1, -1): the pointer leaves the bar
            int hovered;
            int paints;
        };
        // The steps run on one bar and each starts from the hover left by the one before, so their
        // order matters. Moves within the same tab or the same empty strip cost no paint. A leave
        // costs one even when nothing was hovered.
        const Step steps[] = {
            {"onto the first tab", {10, 10}, 0, 1},       {"within the first tab", {60, 20}, 0, 0},
            {"onto the second tab", {120, 10}, 1, 1},     {"onto space without a tab", {230, 10}, -1, 1},
            {"within that space", {240, 12}, -1, 0},      {"leaving, nothing hovered", {-1, -1}, -1, 1},
            {"back onto the second tab", {100, 5}, 1, 1}, {"leaving", {-1, -1}, -1, 1},
        };
        for (const Step &step : steps) {
            // Reset for each step, which also drops the paints left over from showing the bar.
            counter.paints = 0;
            if (step.point.x() < 0) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(&bar, &leave);
            } else {
                move_to(bar, step.point);
            }
            // An update is only queued until events are handled, so the count is read after this.
            QCoreApplication::processEvents();
            QVERIFY2(bar.hovered() == step.hovered, step.what);
            QVERIFY2(counter.paints == step.paints, step.what);
        }
    }

    void colours_by_name_or_value()
    {
        // Six different colours, so that two arguments swapped inside the bar would show up.
        const QStringList names{"#010203", "#040506", "#070809", "#0A0B0C", "#0D0E0F", "#101112"};
        StatisticsSegmentedTabBar by_name;
        by_name.set_colours(names[0], names[1], names[2], names[3], names[4], names[5]);
        StatisticsSegmentedTabBar by_value;
        by_value.set_colours(QColor(names[0]), QColor(names[1]), QColor(names[2]), QColor(names[3]), QColor(names[4]),
                             QColor(names[5]));
        for (StatisticsSegmentedTabBar *bar : {&by_name, &by_value}) {
            QCOMPARE(bar->group_colour(), QColor(names[0]));
            QCOMPARE(bar->selected_colour(), QColor(names[1]));
            QCOMPARE(bar->hover_colour(), QColor(names[2]));
            QCOMPARE(bar->border_colour(), QColor(names[3]));
            QCOMPARE(bar->accent_colour(), QColor(names[4]));
            QCOMPARE(bar->muted_colour(), QColor(names[5]));
        }

        configure(by_name, 2);
        by_name.show();
        QVERIFY(QTest::qWaitForWindowExposed(&by_name));
        // The first paints are handled before counting starts.
        QCoreApplication::processEvents();
        veldran::test::PaintCounter counter(&by_name);
        // The reversed order gives all six colours a new value, yet the bar may repaint only once.
        by_name.set_colours(names[5], names[4], names[3], names[2], names[1], names[0]);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);
    }

    void defaults()
    {
        StatisticsSegmentedTabBar bar;
        // Without mouse tracking Qt delivers moves only while a button is held, and hovering would
        // go unnoticed.
        QVERIFY(bar.hasMouseTracking());
        QCOMPARE(bar.count(), 0);
        QCOMPARE(bar.hovered(), -1);
        QCOMPARE(bar.group_colour(), QColor(QStringLiteral("#263957")));
        QCOMPARE(bar.selected_colour(), QColor(QStringLiteral("#132941")));
        QCOMPARE(bar.hover_colour(), QColor(QStringLiteral("#304765")));
        QCOMPARE(bar.border_colour(), QColor(QStringLiteral("#42729A")));
        QCOMPARE(bar.accent_colour(), QColor(QStringLiteral("#D95AEF")));
        QCOMPARE(bar.muted_colour(), QColor(QStringLiteral("#A8B8CA")));
    }
};

QTEST_MAIN(StatisticsSegmentedTabBarTest)
#include "test_statistics_segmented_tab_bar.moc"
