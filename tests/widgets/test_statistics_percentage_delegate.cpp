// The percentage bar: value reading and limiting, the worked cell geometry, the fill
// share and the locale-free text.

#include "widgets/statistics_percentage_delegate.h"

#include "support/recording_paint.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <limits>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

// The static helpers are checked first on plain values. geometry() then runs the whole paint() and
// compares what was drawn with the same helpers' results.
class StatisticsPercentageDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << QVariant() << "0.00%";
        QTest::newRow("zero") << QVariant(0) << "0.00%";
        QTest::newRow("false") << QVariant(false) << "0.00%";
        QTest::newRow("empty string") << QVariant(QString()) << "0.00%";
        QTest::newRow("quarter") << QVariant(12.5) << "12.50%";
        // Spaces around the number and an exponent are both accepted: 3.25e1 is 32.5.
        QTest::newRow("numeric string") << QVariant(QStringLiteral(" 3.25e1 ")) << "32.50%";
        QTest::newRow("above 100") << QVariant(250) << "100.00%";
        QTest::newRow("negative") << QVariant(-4.0) << "0.00%";
        QTest::newRow("not a number text") << QVariant(QStringLiteral("abc")) << "0.00%";
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "0.00%";
        // Infinity is limited to 100 like any large value, while NaN in the row above counts as 0.
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "100.00%";
        // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13, and the even last
        // digit wins.
        QTest::newRow("half even on binary value") << QVariant(0.125) << "0.12%";
    }
    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        const QLocale before;
        // German writes a decimal comma. With it as the default locale, text that followed the
        // locale would read 12,50% and fail.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(StatisticsPercentageDelegate::percentage_text(StatisticsPercentageDelegate::percentage_of(value)),
                 text);
        QLocale::setDefault(before);
    }

    void geometry_data()
    {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("track");
        QTest::addColumn<double>("fill_width");
        QTest::addColumn<QRect>("text_box");
        // The track takes 200 - 84 = 116 pixels from x = 10. The centre row is (0 + 29) / 2 = 14,
        // so a bar 4 high starts at 12. The fill is 25% of 116 = 29, and the text box starts at
        // 200 - 67 = 133.
        QTest::newRow("worked cell") << QRect(0, 0, 200, 30) << 25.0 << QRectF(10, 12, 116, 4) << 29.0
                                     << QRect(133, 0, 58, 30);
        QTest::newRow("offset row") << QRect(40, 30, 200, 31) << 100.0 << QRectF(50, 43, 116, 4) << 116.0
                                    << QRect(173, 30, 58, 31);
        // 60 - 84 would be negative, so the track stops at its smallest width of 18, half of which
        // is 9. The text box has no such limit and starts at 60 - 67 = -7, left of the cell.
        QTest::newRow("narrow keeps 18") << QRect(0, 0, 60, 20) << 50.0 << QRectF(10, 7, 18, 4) << 9.0
                                         << QRect(-7, 0, 58, 20);
        QTest::newRow("zero fill paints nothing") << QRect(0, 0, 200, 30) << 0.0 << QRectF(10, 12, 116, 4) << 0.0
                                                  << QRect(133, 0, 58, 30);
    }
    void geometry()
    {
        QFETCH(QRect, cell);
        QFETCH(double, value);
        QFETCH(QRectF, track);
        QFETCH(double, fill_width);
        QFETCH(QRect, text_box);
        QCOMPARE(StatisticsPercentageDelegate::bar_rect(cell), track);
        QCOMPARE(StatisticsPercentageDelegate::text_rect(cell), text_box);

        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), value, Qt::UserRole);
        // The display text differs from the number on purpose: the painted text must come from the
        // value under Qt::UserRole.
        model.setData(model.index(0, 0), QStringLiteral("model text"), Qt::DisplayRole);
        StatisticsPercentageDelegate delegate;
        const QColor track_colour(QStringLiteral("#010203"));
        const QColor fill_colour(QStringLiteral("#040506"));
        const QColor ink(QStringLiteral("#070809"));
        delegate.set_colours(track_colour, fill_colour, ink);
        QStyleOptionViewItem option;
        option.rect = cell;
        // The cell is painted as focused, and the exact counts of bars and texts below must still
        // hold.
        option.state |= QStyle::State_HasFocus;
        RecordingPaintDevice device(QSize(400, 100));
        {
            QPainter painter(&device);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        std::vector<PaintOp> bars;
        std::vector<PaintOp> texts;
        for (const PaintOp &op : device.ops()) {
            // Bars are told apart as paths with no pen and a brush that is not pure black. The
            // test colours are nearly black but not equal to it, so they pass this filter.
            if (op.kind == PaintOp::Path && op.brush.color() != QColor(Qt::black) && op.pen.style() == Qt::NoPen)
                bars.push_back(op);
            if (op.kind == PaintOp::Text) texts.push_back(op);
        }
        // A fill of width 0 must not be drawn at all, which leaves only the track. Otherwise the
        // track comes first and the fill is painted over it.
        QCOMPARE(bars.size(), std::size_t(fill_width > 0 ? 2 : 1));
        QCOMPARE(bars[0].rect, track);
        QCOMPARE(bars[0].brush.color(), track_colour);
        QVERIFY(bars[0].hints & QPainter::Antialiasing);
        if (fill_width > 0) {
            QCOMPARE(bars[1].rect, QRectF(track.x(), track.y(), fill_width, 4));
            QCOMPARE(bars[1].brush.color(), fill_colour);
        }
        QCOMPARE(texts.size(), 1u);
        QCOMPARE(texts[0].text, StatisticsPercentageDelegate::percentage_text(value));
        QCOMPARE(texts[0].pen.color(), ink);
    }
};

QTEST_MAIN(StatisticsPercentageDelegateTest)
#include "test_statistics_percentage_delegate.moc"
