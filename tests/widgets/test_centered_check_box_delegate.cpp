// The centred check box: its rectangle, the cell painted without the left-edge box, and
// the indicator's state for each check state.

#include "widgets/centered_check_box_delegate.h"

#include "support/recording_paint.h"

#include <QImage>
#include <QPainter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using veldran::test::RecordingPaintDevice;
using veldran::test::RecordingStyle;
using veldran::test::StyleCall;

namespace {

// Joins a one-cell model, a view and the delegate to a recording style with a fixed 13 by 13
// indicator, so the expected rectangles do not depend on the platform. The style is declared
// before the view because the view uses it without owning it, and so must be destroyed first.
struct Fixture {
    Fixture()
    {
        style.indicator_size = QSize(13, 13);
        view.setStyle(&style);
        view.setModel(&model);
        model.setRowCount(1);
        model.setColumnCount(1);
        view.setItemDelegate(&delegate);
    }
    QStyleOptionViewItem option(const QRect &rect) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        // initFrom does not fill in the widget. It is set here because the delegate is expected to
        // draw with this view's style, the one that records the calls.
        option.widget = &view;
        option.rect = rect;
        return option;
    }
    void paint(const QStyleOptionViewItem &option)
    {
        // Calls made earlier, while the view was set up, would otherwise be counted with those of
        // this paint.
        style.calls.clear();
        RecordingPaintDevice device;
        QPainter painter(&device);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    RecordingStyle style;
    QStandardItemModel model;
    QTableView view;
    CenteredCheckBoxDelegate delegate;
};

}  // namespace

class CenteredCheckBoxDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void indicator_rect_data()
    {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<QRect>("expected");
        // Across, 40 - 13 leaves 27, split into 13 on the left and 14 on the right. Down, 27 - 13
        // leaves 14, so the top is at 7. An odd pixel goes to the right or the bottom.
        QTest::newRow("worked cell") << QRect(0, 0, 40, 27) << QRect(13, 7, 13, 13);
        QTest::newRow("wider") << QRect(0, 0, 120, 27) << QRect(53, 7, 13, 13);
        // The box is neither shrunk nor clipped to a small cell: (9 - 13) / 2 = -2, so it sticks
        // out by two pixels on every side.
        QTest::newRow("narrower than indicator") << QRect(0, 0, 9, 9) << QRect(-2, -2, 13, 13);
        // The cell's own position is added: 200 + (41 - 13) / 2 = 214. Down, 15 pixels are left
        // over, 7 above and 8 below, so the top is 54 + 7 = 61.
        QTest::newRow("offset cell") << QRect(200, 54, 41, 28) << QRect(214, 61, 13, 13);
    }
    void indicator_rect()
    {
        QFETCH(QRect, cell);
        QFETCH(QRect, expected);
        Fixture f;
        QCOMPARE(CenteredCheckBoxDelegate::indicator_rect(f.option(cell)), expected);
    }

    void check_states_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<int>("state");
        QTest::newRow("checked") << QVariant(int(Qt::Checked)) << int(QStyle::State_On);
        QTest::newRow("partial") << QVariant(int(Qt::PartiallyChecked)) << int(QStyle::State_NoChange);
        QTest::newRow("unchecked") << QVariant(int(Qt::Unchecked)) << int(QStyle::State_Off);
        // 7 is none of the Qt::CheckState values and is drawn as unchecked.
        QTest::newRow("other value") << QVariant(7) << int(QStyle::State_Off);
    }
    void check_states()
    {
        QFETCH(QVariant, data);
        QFETCH(int, state);
        Fixture f;
        f.model.setData(f.model.index(0, 0), QStringLiteral("label"), Qt::DisplayRole);
        f.model.setData(f.model.index(0, 0), data, Qt::CheckStateRole);
        QStyleOptionViewItem option = f.option(QRect(0, 0, 40, 27));
        // A stale check state on the incoming option must not survive.
        option.state |= QStyle::State_On | QStyle::State_Selected;
        f.paint(option);

        const auto cells = f.style.of(StyleCall::Control, QStyle::CE_ItemViewItem);
        QCOMPARE(cells.size(), 1u);
        // Without this feature flag the style draws no check box of its own at the left edge,
        // while the label is still painted. The cell would otherwise show two boxes.
        QVERIFY(!(cells[0].item_features & QStyleOptionViewItem::HasCheckIndicator));
        QCOMPARE(cells[0].item_text, QStringLiteral("label"));

        const auto boxes = f.style.of(StyleCall::Primitive, QStyle::PE_IndicatorItemViewItemCheck);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].rect, QRect(13, 7, 13, 13));
        const QStyle::State checks = QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange;
        // The mask keeps just the three check bits. Comparing for equality then proves that the
        // expected one is set and the other two are not, so On together with NoChange would fail.
        QCOMPARE(int(boxes[0].state & checks), state);
        QVERIFY(boxes[0].state & QStyle::State_Selected);
    }

    void cell_without_check_state_is_the_base_painting()
    {
        Fixture f;
        f.model.setData(f.model.index(0, 0), QStringLiteral("plain"), Qt::DisplayRole);
        // No check state was stored in this cell, which is different from storing Unchecked: here
        // no box is drawn at all, not an empty one.
        f.paint(f.option(QRect(0, 0, 40, 27)));
        QVERIFY(f.style.of(StyleCall::Primitive, QStyle::PE_IndicatorItemViewItemCheck).empty());
        const auto cells = f.style.of(StyleCall::Control, QStyle::CE_ItemViewItem);
        QCOMPARE(cells.size(), 1u);
        QCOMPARE(cells[0].item_text, QStringLiteral("plain"));
    }

    void screenshot_of_three_states_is_centred()
    {
        Fixture f;
        f.model.setRowCount(3);
        const Qt::CheckState states[] = {Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked};
        for (int row = 0; row < 3; ++row) {
            f.model.setData(f.model.index(row, 0), int(states[row]), Qt::CheckStateRole);
        }
        f.view.resize(200, 150);
        f.view.setColumnWidth(0, 80);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // Showing the view has already painted the cells. The list is cleared so that it holds one
        // pass only, and repaint() paints before it returns, so the calls can be read straight
        // after it.
        f.style.calls.clear();
        f.view.viewport()->repaint();
        const auto boxes = f.style.of(StyleCall::Primitive, QStyle::PE_IndicatorItemViewItemCheck);
        QCOMPARE(boxes.size(), 3u);
        for (int row = 0; row < 3; ++row) {
            const QRect cell = f.view.visualRect(f.model.index(row, 0));
            // The boxes are matched to the rows by position, which relies on the view painting its
            // rows from top to bottom. Both centres are rounded the same way by QRect, so they can
            // be compared exactly.
            QCOMPARE(boxes[row].rect.center(), cell.center());
        }
    }

    // A style sheet on the view (every theme sets one) hands the indicator to the
    // style-sheet style, which places it inside the probe it is given: the box keeps the
    // platform's size and stays centred, with or without rules of the theme's kind.
    void indicator_keeps_its_size_under_a_style_sheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("background only") << QStringLiteral("QTableView { background: transparent; }");
        QTest::newRow("item padding") << QStringLiteral("QTableView::item { padding: 0 6px; border: none; }");
    }
    void indicator_keeps_its_size_under_a_style_sheet()
    {
        QFETCH(QString, sheet);
        QStandardItemModel model(1, 1);
        QTableView view;
        view.setModel(&model);
        view.setStyleSheet(sheet);
        // Applies the style sheet now. The view is never shown in this test, and showing is what
        // would normally polish it.
        view.ensurePolished();
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = QRect(0, 0, 40, 27);
        const QRect box = CenteredCheckBoxDelegate::indicator_rect(option);
        // The expected size is asked from the view's own style, because this test uses no
        // recording style and the platform decides the indicator's size.
        const QSize platform(view.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view),
                             view.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &view));
        QCOMPARE(box.size(), platform);
        QCOMPARE(box.center(), option.rect.center());
    }

    // A click anywhere in the check cell toggles it, the painted box and the bare cell
    // around it alike; the style's left-edge box is no target of its own.
    void clicks_on_the_painted_box_data()
    {
        // A word that the test turns into a point once the cell has been laid out, since the box's
        // position is not known while the rows are being set up.
        QTest::addColumn<QString>("where");
        QTest::addColumn<Qt::ItemFlags>("flags");
        QTest::addColumn<int>("expected");
        const Qt::ItemFlags checkable = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        QTest::newRow("centre of painted box") << "box" << checkable << int(Qt::Checked);
        QTest::newRow("corner of painted box") << "box corner" << checkable << int(Qt::Checked);
        QTest::newRow("left edge of cell") << "left" << checkable << int(Qt::Checked);
        QTest::newRow("beside the box") << "beside" << checkable << int(Qt::Checked);
        // The point lies 10 pixels under the only row, so it hits no cell and the item keeps its
        // state.
        QTest::newRow("below the cell") << "below" << checkable << int(Qt::Unchecked);
        QTest::newRow("not user checkable")
            << "box" << (Qt::ItemIsEnabled | Qt::ItemIsSelectable) << int(Qt::Unchecked);
        // One click moves a tristate item from unchecked to partly checked, not straight to
        // checked.
        QTest::newRow("tristate steps to partial")
            << "box" << (checkable | Qt::ItemIsUserTristate) << int(Qt::PartiallyChecked);
    }
    void clicks_on_the_painted_box()
    {
        QFETCH(QString, where);
        QFETCH(Qt::ItemFlags, flags);
        QFETCH(int, expected);
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem;
        item->setFlags(flags);
        item->setCheckState(Qt::Unchecked);
        // The model takes ownership of the item. The raw pointer stays good for reading the state
        // at the end, as the model lives until the test returns.
        model.setItem(0, 0, item);
        CenteredCheckBoxDelegate delegate;
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        // Toggling must not depend on the view's edit triggers, so all of them are switched off.
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.setColumnWidth(0, 120);
        view.setRowHeight(0, 30);
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = view.visualRect(model.index(0, 0));
        const QRect box = CenteredCheckBoxDelegate::indicator_rect(option);
        // Makes sure that the gap to the left of the painted box is wider than the box. Otherwise
        // the "left" point, 4 pixels into the cell, might hit the painted box and the row would
        // prove nothing about the bare cell.
        QVERIFY(box.left() > option.rect.left() + box.width());
        // bottomRight() is the last pixel inside the box, so that click still lands on it. A word
        // matched by none of the comparisons, here "beside", gives a point 6 pixels past the box's
        // right edge.
        const QPoint point = where == QLatin1String("box")          ? box.center()
                             : where == QLatin1String("box corner") ? box.bottomRight()
                             : where == QLatin1String("left")       ? QPoint(option.rect.left() + 4, box.center().y())
                             : where == QLatin1String("below") ? QPoint(box.center().x(), option.rect.bottom() + 10)
                                                               : QPoint(box.right() + 6, box.center().y());
        // The click goes to the viewport, which receives the view's mouse events and whose
        // coordinates visualRect uses.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(int(item->checkState()), expected);
    }

    // A transparent style-sheet background gives the view an opaque black base; an empty
    // box filled with it looked checked. It takes its window's base, in either theme.
    void empty_box_on_a_transparent_view_takes_the_window_base_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::newRow("light") << QColor(QStringLiteral("#FFFFFF"));
        QTest::newRow("dark") << QColor(QStringLiteral("#2B2D33"));
    }
    void empty_box_on_a_transparent_view_takes_the_window_base()
    {
        QFETCH(QColor, base);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Base, base);
        // The base colour is set on the window only. The view inside gets a style sheet and no
        // palette of its own, so a match at the end shows that the box looked to the window for
        // its fill.
        window.setPalette(palette);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
        CenteredCheckBoxDelegate delegate;
        QTableView view(&window);
        // This has to be the name used in the style sheet's selector below, or the transparent
        // background would not apply to the view.
        view.setObjectName(QStringLiteral("results"));
        view.setStyleSheet(QStringLiteral("QTableView#results { background: transparent; }"));
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setColumnWidth(0, 80);
        view.setGeometry(0, 0, 200, 100);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage image = window.grab().toImage();
        // The grabbed image covers the whole window, so the cell's centre is moved from the
        // viewport's coordinates to the window's.
        const QPoint centre = view.viewport()->mapTo(&window, view.visualRect(model.index(0, 0)).center());
        // The image is measured in device pixels: at a ratio of 2, the point (40, 15) is found at
        // (80, 30). An unchecked box has no mark at its centre, so the pixel there is the box's
        // fill.
        QCOMPARE(QColor(image.pixel(centre * image.devicePixelRatio())), base);
    }
};

QTEST_MAIN(CenteredCheckBoxDelegateTest)
#include "test_centered_check_box_delegate.moc"
