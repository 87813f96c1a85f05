// The filled grid against the view's own grid lines: the same table is painted once with
// the view drawing its grid and once with the filler, and every pixel must agree, for the
// whole viewport and for a region of several rectangles.

#include "widgets/filled_table_grid.h"

#include "support/pixel_difference.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

enum Variant : int {
    plain = 0,
    scrolled = 1,         // scrolled to a row and column that start part-way
    hidden = 2,           // a row and a column hidden
    alternating = 4,      // alternating row colours
    mirrored = 8,         // laid out right to left
    translucent = 16,     // a grid colour with alpha: crossings are blended twice
    short_table = 32,     // fewer rows and columns than the viewport holds
    focused = 64,         // the view has the focus, whose sheet colours the grid apart
};

const QString SHEET = QStringLiteral(
    "QTableView { background: transparent; color: #1d2430; border: none; gridline-color: %1;"
    " selection-background-color: #cfe3f7; font-size: 13px; }"
    " QTableView:focus { gridline-color: #c03030; }");

struct Table {
    explicit Table(int variant)
    {
        const int rows = variant & short_table ? 3 : 60;
        const int columns = variant & short_table ? 2 : 9;
        model.setRowCount(rows);
        model.setColumnCount(columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1 c%2 and some words").arg(r).arg(c)));
            }
        }
        view.setModel(&model);
        view.setStyleSheet(SHEET.arg(variant & translucent ? QStringLiteral("rgba(40, 60, 200, 110)")
                                                           : QStringLiteral("#d5dae1")));
        view.verticalHeader()->hide();
        view.verticalHeader()->setDefaultSectionSize(27);
        view.horizontalHeader()->setDefaultSectionSize(83);
        view.setShowGrid(true);
        view.setAlternatingRowColors((variant & alternating) != 0);
        if (variant & mirrored) {
            view.setLayoutDirection(Qt::RightToLeft);
        }
        if (variant & hidden) {
            view.setRowHidden(2, true);
            view.setColumnHidden(1, true);
        }
        view.resize(520, 330);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (variant & focused) {
            QApplication::setActiveWindow(&view);
            view.setFocus();
            QTRY_VERIFY(view.hasFocus());
        }
        if (variant & scrolled) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3 + 11);
            view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2 + 7);
        }
    }

    QImage paint(const QRegion &region)
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.viewport()->render(&image, QPoint(), region, QWidget::DrawWindowBackground);
        return image;
    }

    QStandardItemModel model;
    QTableView view;
};

}  // namespace

class FilledTableGridTest : public QObject {
    Q_OBJECT

private slots:
    void grid_matches_the_views_lines_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("plain") << int(plain);
        QTest::newRow("scrolled") << int(scrolled);
        QTest::newRow("hidden row and column, scrolled") << int(hidden | scrolled);
        QTest::newRow("alternating, hidden, scrolled") << int(alternating | hidden | scrolled);
        QTest::newRow("right to left, scrolled") << int(mirrored | scrolled);
        QTest::newRow("right to left, hidden") << int(mirrored | hidden);
        QTest::newRow("translucent grid") << int(translucent | scrolled);
        QTest::newRow("translucent grid, hidden row and column") << int(translucent | hidden);
        QTest::newRow("short table") << int(short_table);
        QTest::newRow("short table, right to left") << int(short_table | mirrored);
        QTest::newRow("focused") << int(focused);
    }
    void grid_matches_the_views_lines()
    {
        QFETCH(int, variant);
        Table table(variant);
        const QRect whole = table.view.viewport()->rect();
        // A region of separate rectangles, as a few updated cells give: each is walked apart.
        QRegion pieces(QRect(5, 3, 140, 40));
        pieces += QRect(200, 90, 60, 120);
        pieces += QRect(whole.width() - 50, whole.height() - 30, 50, 30);

        const QImage expected_whole = table.paint(whole);
        const QImage expected_pieces = table.paint(pieces);
        // The grid is really there: a viewport without it would match itself too.
        table.view.setGridStyle(Qt::NoPen);
        QVERIFY(expected_whole != table.paint(whole));
        table.view.setGridStyle(Qt::SolidLine);
        FilledTableGrid::install(&table.view);
        QCOMPARE(table.view.gridStyle(), Qt::NoPen);
        QVERIFY(table.view.showGrid());
        const QImage actual_whole = table.paint(whole);
        const QImage actual_pieces = table.paint(pieces);

        QCOMPARE(veldran::test::first_pixel_difference(expected_whole, actual_whole), QString());
        QCOMPARE(veldran::test::first_pixel_difference(expected_pieces, actual_pieces), QString());
    }

    // A view whose grid is turned off, or given another style later, draws it as it would alone.
    void other_grids_are_left_to_the_view()
    {
        Table dashed(plain);
        dashed.view.setGridStyle(Qt::DashLine);
        FilledTableGrid::install(&dashed.view);
        QCOMPARE(dashed.view.gridStyle(), Qt::DashLine);

        Table table(plain);
        const QRect whole = table.view.viewport()->rect();
        table.view.setGridStyle(Qt::DotLine);
        const QImage dotted = table.paint(whole);
        table.view.setShowGrid(false);
        const QImage without = table.paint(whole);
        table.view.setShowGrid(true);
        table.view.setGridStyle(Qt::SolidLine);

        FilledTableGrid::install(&table.view);
        table.view.setGridStyle(Qt::DotLine);
        QCOMPARE(veldran::test::first_pixel_difference(dotted, table.paint(whole)), QString());
        table.view.setShowGrid(false);
        QCOMPARE(veldran::test::first_pixel_difference(without, table.paint(whole)), QString());
    }
};

QTEST_MAIN(FilledTableGridTest)
#include "test_filled_table_grid.moc"
