// The sidebar's and settings' small inputs: the spin box's painted step buttons, the scope
// field's reset button, the equal-width tabs and the sidebar's sideways scrolling.

#include "widgets/calm_spin_step_button.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/equal_width_tab_bar.h"
#include "widgets/responsive_sidebar_scroll_area.h"
#include "widgets/scope_line_edit.h"

#include "support/recording_paint.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <climits>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

// Checks the small input widgets against exact numbers: button rectangles, chevron points,
// colours, tab widths and scroll bar policies. Tests that depend on layout, focus or the pointer
// show the widget and wait for its window first, while the chevron points and tab shares are also
// checked through static functions that need no window. Painting is checked by rendering a button
// into a RecordingPaintDevice and reading the recorded operations, not pixels. Most tests reach
// straight for the widgets' public child buttons, and many take their rows from a matching _data
// slot.
class TestSmallInputs : public QObject {
    Q_OBJECT

private slots:
    void step_button_geometry_data()
    {
        QTest::addColumn<QSize>("field");
        QTest::addColumn<QRect>("up");
        QTest::addColumn<QRect>("down");
        // The buttons are 16 px wide and start 19 px before the right edge: 64 - 19 = 45. They
        // share the height less 1 px at top and bottom: (22 - 2) / 2 = 10.
        QTest::newRow("settings 64 x 22") << QSize(64, 22) << QRect(45, 1, 16, 10) << QRect(45, 11, 16, 10);
        QTest::newRow("86 x 30") << QSize(86, 30) << QRect(67, 1, 16, 14) << QRect(67, 15, 16, 14);
        // (14 - 2) / 2 would be 6, but 8 is the least height, so the lower button ends at 17, past
        // the 14 px field.
        QTest::newRow("low field keeps 8 px buttons") << QSize(64, 14) << QRect(45, 1, 16, 8) << QRect(45, 9, 16, 8);
        // (31 - 2) / 2 rounds down to 14, and the odd pixel is left over below the lower button.
        QTest::newRow("odd height") << QSize(64, 31) << QRect(45, 1, 16, 14) << QRect(45, 15, 16, 14);
    }
    void step_button_geometry()
    {
        QFETCH(QSize, field);
        QFETCH(QRect, up);
        QFETCH(QRect, down);
        ElegantSpinBox spin;
        spin.resize(field);
        spin.show();
        // Qt holds back the resize event of a hidden widget until it is shown, so the button
        // places are read only after this.
        QVERIFY(QTest::qWaitForWindowExposed(&spin));
        QCOMPARE(spin.up_button->geometry(), up);
        QCOMPARE(spin.down_button->geometry(), down);
        QCOMPARE(spin.buttonSymbols(), QAbstractSpinBox::NoButtons);
        // The right margin equals the buttons' width and keeps the typed number from running under
        // them.
        QCOMPARE(spin.findChild<QLineEdit *>()->textMargins(), QMargins(0, 0, 16, 0));
    }

    void chevrons_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPolygonF>("points");
        // The middle is ((16 - 1) / 2, (10 - 1) / 2) = (7, 4) in whole numbers. The arms reach 2.5
        // px to each side, and the tip and the ends lie 1.25 px above and below.
        QTest::newRow("up 16 x 10") << QSize(16, 10) << -1
                                    << QPolygonF({QPointF(4.5, 5.25), QPointF(7, 2.75), QPointF(9.5, 5.25)});
        QTest::newRow("down 16 x 10") << QSize(16, 10) << 1
                                      << QPolygonF({QPointF(4.5, 2.75), QPointF(7, 5.25), QPointF(9.5, 2.75)});
        // Zero gives the downward shape. The middle row is (8 - 1) / 2 = 3, hence 1.75 and 4.25.
        QTest::newRow("direction 0 is down")
            << QSize(16, 8) << 0 << QPolygonF({QPointF(4.5, 1.75), QPointF(7, 4.25), QPointF(9.5, 1.75)});
        // Odd sides have a true middle pixel, here (8, 5), where the 16 px width above rounds down
        // to 7.
        QTest::newRow("even sides floor")
            << QSize(17, 11) << -1 << QPolygonF({QPointF(5.5, 6.25), QPointF(8, 3.75), QPointF(10.5, 6.25)});
    }
    void chevrons()
    {
        QFETCH(QSize, size);
        QFETCH(int, direction);
        QFETCH(QPolygonF, points);
        CalmSpinStepButton button(direction);
        button.resize(size);
        RecordingPaintDevice device(size);
        // The empty flags leave out the window background and child widgets, so the recording
        // holds the button's own painting.
        button.render(&device, QPoint(), QRegion(), {});
        QCOMPARE(CalmSpinStepButton::chevron(size, direction), points);
        // Without this a button that painted nothing would pass, since the loop would have nothing
        // to compare.
        bool drawn = false;
        for (const PaintOp &op : device.ops()) {
            // The stroke may reach the device as any of these three kinds, depending on how it is
            // drawn, so each is accepted and must have the same pen.
            if (op.kind == PaintOp::Path || op.kind == PaintOp::Line || op.kind == PaintOp::Polygon) {
                QCOMPARE(op.pen.widthF(), 1.15);
                QCOMPARE(op.pen.capStyle(), Qt::RoundCap);
                QCOMPARE(op.pen.color(), QColor("#636366"));
                drawn = true;
            }
        }
        QVERIFY(drawn);
    }

    void spin_looks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("arrow");
        QTest::addColumn<QColor>("hover");
        QTest::newRow("light") << "light" << QColor("#4A5361") << QColor("#EEF0F3");
        QTest::newRow("dark") << "dark" << QColor("#C7CDD6") << QColor("#2B3640");
        // The mode is compared exactly: "Light" with a capital, like the empty string, gives the
        // dark colours.
        QTest::newRow("Light is dark") << "Light" << QColor("#C7CDD6") << QColor("#2B3640");
        QTest::newRow("empty is dark") << "" << QColor("#C7CDD6") << QColor("#2B3640");
    }
    void spin_looks()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, arrow);
        QFETCH(QColor, hover);
        ElegantSpinBox spin;
        spin.setStyleSheet(QStringLiteral("QSpinBox { color: red; }"));
        // Starts from light, so the dark rows prove that a later call replaces colours already
        // set.
        spin.set_appearance_mode(QStringLiteral("light"));
        spin.set_appearance_mode(mode);
        for (CalmSpinStepButton *button : {spin.up_button, spin.down_button}) {
            QCOMPARE(button->arrow_colour, arrow);
            QCOMPARE(button->hover_colour, hover);
            QCOMPARE(button->styleSheet(), QStringLiteral("background:transparent; border:none; padding:0;"));
        }
        // A sheet set on the field from outside must survive a change of mode.
        QCOMPARE(spin.styleSheet(), QStringLiteral("QSpinBox { color: red; }"));
    }

    // The second field holds the focus at the start, and the value is followed through a long
    // press, a single click and a click on a disabled field.
    void steps_repeat_while_held()
    {
        QWidget window;
        auto *spin = new ElegantSpinBox(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        spin->setRange(0, 1000);
        spin->resize(64, 22);
        window.show();
        window.activateWindow();
        // Keyboard focus is given only within an active window, so setFocus() has to wait for
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(spin->up_button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(spin->up_button->autoRepeatDelay(), 350);
        QCOMPARE(spin->up_button->autoRepeatInterval(), 80);

        QTest::mousePress(spin->up_button, Qt::LeftButton);
        // How many steps fit depends on timing, so only a lower bound is checked. With a 350 ms
        // delay and 80 ms between repeats, 5 seconds leave plenty of slack.
        QTRY_VERIFY_WITH_TIMEOUT(spin->value() >= 3, 5000);
        QTest::mouseRelease(spin->up_button, Qt::LeftButton);
        // Read after the release, so a step made on letting go is already counted.
        const int held = spin->value();
        QTest::mouseClick(spin->down_button, Qt::LeftButton);
        QCOMPARE(spin->value(), held - 1);
        // The button never holds the focus; a click focuses the field as any click inside it would.
        QVERIFY(!spin->up_button->hasFocus());
        QVERIFY(!spin->down_button->hasFocus());

        // A disabled field disables its child buttons too, so the click must leave the value as it
        // was.
        spin->setEnabled(false);
        QTest::mouseClick(spin->up_button, Qt::LeftButton);
        QCOMPARE(spin->value(), held - 1);
    }

    void highlight_follows_pointer()
    {
        ElegantSpinBox spin;
        spin.resize(64, 22);
        spin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spin));
        CalmSpinStepButton *button = spin.up_button;
        // With this attribute Qt repaints the button when the pointer enters or leaves it.
        QVERIFY(button->testAttribute(Qt::WA_Hover));
        // Returns the rectangle of the first filled path, or an empty one if there is none. The
        // chevron is stroked without a brush, so it is not mistaken for the highlight.
        auto highlight = [button]() {
            RecordingPaintDevice device(button->size());
            button->render(&device, QPoint(), QRegion(), {});
            for (const PaintOp &op : device.ops()) {
                if (op.kind == PaintOp::Path && op.brush.style() != Qt::NoBrush)
                    return op.rect;
            }
            return QRectF();
        };
        QCOMPARE(highlight(), QRectF());
        QTest::mouseMove(button);
        // The enter event may arrive later than the move, so the test polls for it.
        QTRY_VERIFY(button->underMouse());
        // On a 16 x 10 button the highlight is inset by 1 px at the left and right and takes the
        // full height.
        QCOMPARE(highlight(), QRectF(1, 0, 14, 10));
    }

    void reset_button_place_data()
    {
        QTest::addColumn<QSize>("field");
        QTest::addColumn<QPoint>("at");
        // x = 240 - 22 - 3 = 215, and y = (28 - 22) / 2 = 3 centres the 22 px button.
        QTest::newRow("filter 240 x 28") << QSize(240, 28) << QPoint(215, 3);
        // (20 - 22) / 2 would be -1, but y does not go below 0.
        QTest::newRow("lower than the button") << QSize(240, 20) << QPoint(215, 0);
        QTest::newRow("odd free height") << QSize(240, 29) << QPoint(215, 3);
        // x has no such limit: 20 - 25 = -5 puts the button partly outside the field.
        QTest::newRow("narrow: no clamp") << QSize(20, 28) << QPoint(-5, 3);
    }
    void reset_button_place()
    {
        QFETCH(QSize, field);
        QFETCH(QPoint, at);
        ScopeLineEdit edit;
        // Lifts the minimum size so that the 20 px wide row can take effect; the size check below
        // confirms that it did.
        edit.setMinimumSize(0, 0);
        edit.resize(field);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QCOMPARE(edit.size(), field);
        QCOMPARE(edit.reset_button->pos(), at);
        QCOMPARE(edit.reset_button->size(), QSize(22, 22));
        // isHidden() looks at the button's own flag. The button starts hidden but is placed all
        // the same, so it is in position when it is made visible.
        QVERIFY(edit.reset_button->isHidden());
        QCOMPARE(edit.textMargins(), QMargins(0, 0, 24, 0));
    }

    void reset_click_only_announces()
    {
        QWidget window;
        auto *edit = new ScopeLineEdit(QStringLiteral("All text files"), &window);
        // As the read-only scope display: no focus of its own, so a reset click leaves the focus be.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        edit->resize(240, 28);
        // The button is hidden by default and has to be shown before it can be clicked.
        edit->setResetVisible(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QSignalSpy requested(edit, &ScopeLineEdit::clearScopeRequested);
        QTest::mouseClick(edit->reset_button, Qt::LeftButton);
        // The click sends one signal and leaves the text alone; clearing the scope is up to
        // whoever receives it.
        QCOMPARE(requested.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("All text files"));
        QVERIFY(other->hasFocus());
        QCOMPARE(edit->reset_button->text(), QStringLiteral("\u00D7"));
        QCOMPARE(edit->reset_button->toolTip(), QStringLiteral("Use the entire corpus"));
    }

    void scope_looks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << "light" << true;
        QTest::newRow("Light") << "Light" << false;
        QTest::newRow("empty") << "" << false;
    }
    void scope_looks()
    {
        QFETCH(QString, mode);
        QFETCH(bool, light);
        ScopeLineEdit edit;
        edit.set_appearance_mode(mode);
        // Each colour is found in the sheet of one mode and not in the other, so these three
        // checks tell the modes apart.
        QCOMPARE(edit.styleSheet().contains(QStringLiteral("#FFFFFF")), light);
        QCOMPARE(edit.reset_button->styleSheet().contains(QStringLiteral("#3A3A3C")), light);
        QCOMPARE(edit.styleSheet().contains(QStringLiteral("rgb(39, 44, 54)")), !light);
    }

    void tab_shares_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("widths");
        // 286 = 3 * 95 + 1, and the spare pixel goes to the first tab.
        QTest::newRow("sidebar 286 / 3") << 286 << 3 << QList<int>{96, 95, 95};
        QTest::newRow("even 300 / 3") << 300 << 3 << QList<int>{100, 100, 100};
        // No tab goes below 1 px, so here the shares add up to 3, more than the width of 2.
        QTest::newRow("narrower than the count") << 2 << 3 << QList<int>{1, 1, 1};
        QTest::newRow("zero wide") << 0 << 3 << QList<int>{1, 1, 1};
        QTest::newRow("one tab") << 77 << 1 << QList<int>{77};
    }
    void tab_shares()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QList<int>, widths);
        QList<int> shares;
        for (int i = 0; i < count; ++i)
            shares << EqualWidthTabBar::equal_share(width, count, i);
        QCOMPARE(shares, widths);
    }

    void tab_shares_property()
    {
        // The fixed seed makes each run try the same 500 pairs, so a failure can be repeated.
        QRandomGenerator random(286);
        for (int round = 0; round < 500; ++round) {
            // Gives 1 to 12 tabs and widths from 0 to 1999, as bounded() leaves out its upper
            // limit.
            const int count = 1 + random.bounded(12);
            const int width = random.bounded(2000);
            int sum = 0;
            int low = INT_MAX;
            int high = 0;
            for (int i = 0; i < count; ++i) {
                const int share = EqualWidthTabBar::equal_share(width, count, i);
                sum += share;
                low = std::min(low, share);
                high = std::max(high, share);
            }
            QVERIFY(high - low <= 1);
            // Below one pixel per tab the 1 px minimum makes the sum larger than the width, so the
            // total is compared only from there up.
            if (width >= count)
                QCOMPARE(sum, width);
        }
    }

    void tab_bar_in_use()
    {
        EqualWidthTabBar bar;
        bar.setExpanding(true);
        bar.setUsesScrollButtons(false);
        bar.setElideMode(Qt::ElideNone);
        bar.addTab(QStringLiteral("Files"));
        // Labels of very different lengths would give unequal tabs if the widths followed the
        // text.
        bar.addTab(QStringLiteral("A much longer label"));
        bar.addTab(QStringLiteral("S"));
        bar.resize(286, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTRY_COMPARE(bar.tabRect(0).width(), 96);
        QCOMPARE(bar.tabRect(1).width(), 95);
        QCOMPARE(bar.tabRect(2).width(), 95);
        // A resize after showing must share out the width again: 300 / 3 = 100 each.
        bar.resize(300, 30);
        QTRY_COMPARE(bar.tabRect(2).width(), 100);
        QCOMPARE(bar.tabRect(0).width(), 100);
    }

    void scroll_policy_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("policy");
        // The limit lies between 269 and 270: from 270 px up sideways scrolling is off, below that
        // the bar appears when needed.
        QTest::newRow("270: off") << 270 << int(Qt::ScrollBarAlwaysOff);
        QTest::newRow("269: as needed") << 269 << int(Qt::ScrollBarAsNeeded);
        QTest::newRow("290: off") << 290 << int(Qt::ScrollBarAlwaysOff);
        QTest::newRow("170: as needed") << 170 << int(Qt::ScrollBarAsNeeded);
    }
    void scroll_policy()
    {
        QFETCH(int, width);
        QFETCH(int, policy);
        ResponsiveSidebarScrollArea area;
        // Neither expected value, so the area must have set the policy itself for the row to pass.
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.resize(width, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(int(area.horizontalScrollBarPolicy()), policy);
    }
};

QTEST_MAIN(TestSmallInputs)
#include "test_small_inputs.moc"
