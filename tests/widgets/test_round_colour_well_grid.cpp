/*
 * Checks a grid's size, hit testing, key and mouse choice, hover and painting, mostly through
 * events sent to a grid that make_grid builds. The slots ending in _data fill the rows, which the
 * slots of the same name fetch by column name. Expected numbers follow from wells 18 wide at a
 * pitch of 24, filled row by row. Colours are computed from the index, so the colour a signal
 * carries tells which well it came from. Tests build a grid of their own, so no keyboard well or
 * hover state carries over.
 */
#include "widgets/round_colour_well_grid.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Well i has the colour (i, 2i, 100) unless it is listed as invalid.
std::unique_ptr<RoundColourWellGrid> make_grid(int count, int columns = 8, int padding = 0,
                                               std::vector<int> invalid = {})
{
    // The list is captured by copy, since the grid keeps asking for colours after make_grid has
    // returned and its parameter is gone.
    return std::make_unique<RoundColourWellGrid>(
        [invalid](int index) {
            for (int bad : invalid) {
                if (bad == index) {
                    return QColor();
                }
            }
            // Well 9 gives (9, 18, 100), which is "#091264". The green part has to stay within
            // 255, so this formula serves indexes up to 127.
            return QColor(index, 2 * index, 100);
        },
        count, columns, nullptr, padding);
}

// Sends the move straight to the widget, so the real pointer plays no part. With no button held, a
// QWidget gets moves only while mouse tracking is on, which settings_of_the_control checks.
void move_to(QWidget *widget, const QPoint &point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Joins the announced colours in order, as lower-case "#rrggbb" separated by spaces. With no
// signal the result is empty, and a second, unwanted signal would lengthen the string and fail the
// comparison.
QString chosen(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &call : spy) {
        names << call.at(0).value<QColor>().name();
    }
    return names.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs a slot once for each row of its _data slot, so the names must match except for that
// suffix.
class TestRoundColourWellGrid : public QObject {
    Q_OBJECT

private slots:
    void fixed_size_data();
    void fixed_size();
    void squares_and_hits_data();
    void squares_and_hits();
    void keys_data();
    void keys();
    void mouse_choice_data();
    void mouse_choice();
    void hover_tool_tip();
    void painting_and_focus_ring();
    void settings_of_the_control();
};

void TestRoundColourWellGrid::fixed_size_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QSize>("size");

    // Eight columns take 8 * 24 - 6 = 186, as no gap follows the last well. 48 wells make six
    // rows: 6 * 24 - 6 = 138.
    QTest::newRow("48 wells") << 48 << 0 << QSize(186, 138);
    // Padding counts on both sides: 186 + 2 * 2 = 190 wide, and two rows give 42 + 4 = 46 high.
    QTest::newRow("16 wells, padding 2") << 16 << 2 << QSize(190, 46);
    QTest::newRow("one well still counts eight columns") << 1 << 0 << QSize(186, 18);
    QTest::newRow("a partly filled last row") << 9 << 0 << QSize(186, 42);
    QTest::newRow("negative padding is none") << 8 << -4 << QSize(186, 18);
}

void TestRoundColourWellGrid::fixed_size()
{
    QFETCH(int, count);
    QFETCH(int, padding);
    QFETCH(QSize, size);
    const auto grid = make_grid(count, 8, padding);
    // Minimum and maximum must agree, otherwise a layout could stretch or squeeze the grid.
    QCOMPARE(grid->minimumSize(), size);
    QCOMPARE(grid->maximumSize(), size);
}

void TestRoundColourWellGrid::squares_and_hits_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("index");

    // Hits go by the well's square, not its circle, and the far edge at 18 still counts. The gap
    // runs from there up to 24, where the next well starts.
    QTest::newRow("a corner outside the circle") << 0 << QPointF(0, 0) << 0;
    QTest::newRow("the square's far edge") << 0 << QPointF(18, 18) << 0;
    QTest::newRow("just past the edge") << 0 << QPointF(19, 0) << -1;
    QTest::newRow("in the gap") << 0 << QPointF(23, 0) << -1;
    QTest::newRow("next well") << 0 << QPointF(24, 0) << 1;
    QTest::newRow("well 9") << 0 << QPointF(30, 30) << 9;
    QTest::newRow("in the padding") << 2 << QPointF(1, 1) << -1;
    // Well 9 is in row 1, column 1, so with padding 2 its corner is at 2 + 24 = 26.
    QTest::newRow("well 9 with padding") << 2 << QPointF(26, 26) << 9;
    QTest::newRow("outside") << 0 << QPointF(-1, 5) << -1;
}

void TestRoundColourWellGrid::squares_and_hits()
{
    QFETCH(int, padding);
    QFETCH(QPointF, point);
    QFETCH(int, index);
    const auto grid = make_grid(48, 8, padding);
    QCOMPARE(grid->index_at(point), index);
    QCOMPARE(grid->swatch_rect(9), QRectF(24 + padding, 24 + padding, 18, 18));
}

void TestRoundColourWellGrid::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("emitted");

    // Up and Down move by a row of eight and clamp to the ends: 3 - 8 gives 0, and 44 + 8 gives
    // 47.
    QTest::newRow("up from the first row") << 3 << int(Qt::Key_Up) << 0 << 0 << true << "";
    QTest::newRow("down near the end") << 44 << int(Qt::Key_Down) << 0 << 47 << true << "";
    // Left and Right step through the index, so column 0 of row 1 leads to the last column of row
    // 0.
    QTest::newRow("left across a row end") << 8 << int(Qt::Key_Left) << 0 << 7 << true << "";
    QTest::newRow("right at the end stays, accepted") << 47 << int(Qt::Key_Right) << 0 << 47 << true << "";
    QTest::newRow("home") << 20 << int(Qt::Key_Home) << 0 << 0 << true << "";
    QTest::newRow("end") << 20 << int(Qt::Key_End) << 0 << 47 << true << "";
    QTest::newRow("return chooses") << 5 << int(Qt::Key_Return) << 0 << 5 << true << "#050a64";
    QTest::newRow("enter chooses") << 5 << int(Qt::Key_Enter) << 0 << 5 << true << "#050a64";
    QTest::newRow("space with shift chooses")
        << 5 << int(Qt::Key_Space) << int(Qt::ShiftModifier) << 5 << true << "#050a64";
    QTest::newRow("control return chooses")
        << 5 << int(Qt::Key_Return) << int(Qt::ControlModifier) << 5 << true << "#050a64";
    QTest::newRow("an invalid well is accepted but not announced") << 6 << int(Qt::Key_Space) << 0 << 6 << true << "";
    QTest::newRow("escape is left to the parent") << 5 << int(Qt::Key_Escape) << 0 << 5 << false << "";
    QTest::newRow("a letter is left to the parent") << 5 << int(Qt::Key_A) << 0 << 5 << false << "";
}

void TestRoundColourWellGrid::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, end);
    QFETCH(bool, accepted);
    QFETCH(QString, emitted);

    const auto grid = make_grid(48, 8, 0, {6});
    // Walk to the start well with End and Left, which move without announcing anything.
    QTest::keyClick(grid.get(), Qt::Key_End);
    // End lands on 47, so 47 - start steps remain, and none for start 47. The walk crosses invalid
    // well 6 for lower starts, so invalid wells must be steppable.
    for (int step = 47; step > start; --step) {
        QTest::keyClick(grid.get(), Qt::Key_Left);
    }
    QCOMPARE(grid->keyboard_index(), start);
    // Created after the walk, so that only the key under test is counted.
    QSignalSpy spy(grid.get(), &RoundColourWellGrid::colourSelected);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // A new event counts as accepted. Cleared here, the flag can only come back true if handling
    // the key accepts it.
    press.setAccepted(false);
    QCoreApplication::sendEvent(grid.get(), &press);
    QCOMPARE(press.isAccepted(), accepted);
    QCOMPARE(grid->keyboard_index(), end);
    QCOMPARE(chosen(spy), emitted);
}

void TestRoundColourWellGrid::mouse_choice_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("keyboard_index");
    QTest::addColumn<QString>("emitted");

    QTest::newRow("left release over a well") << int(Qt::LeftButton) << QPoint(30, 30) << 9 << "#091264";
    // x = 150 lies in column 6, which spans 144 to 162, and well 6 is the invalid one.
    QTest::newRow("over an invalid well: keyboard well moves, nothing announced")
        << int(Qt::LeftButton) << QPoint(150, 6) << 6 << "";
    QTest::newRow("left release over a gap") << int(Qt::LeftButton) << QPoint(20, 6) << 0 << "";
    QTest::newRow("right release") << int(Qt::RightButton) << QPoint(30, 6) << 0 << "";
    QTest::newRow("middle release") << int(Qt::MiddleButton) << QPoint(30, 6) << 0 << "";
}

void TestRoundColourWellGrid::mouse_choice()
{
    QFETCH(int, button);
    QFETCH(QPoint, point);
    QFETCH(int, keyboard_index);
    QFETCH(QString, emitted);

    const auto grid = make_grid(48, 8, 0, {6});
    QSignalSpy spy(grid.get(), &RoundColourWellGrid::colourSelected);
    // No press comes first: the release alone has to move the keyboard well and announce the
    // colour.
    QTest::mouseRelease(grid.get(), Qt::MouseButton(button), Qt::NoModifier, point);
    QCOMPARE(grid->keyboard_index(), keyboard_index);
    QCOMPARE(chosen(spy), emitted);

    // Only the row that announces a colour goes on to the double click. The spy is cleared so that
    // the first release isn't counted again.
    if (button == Qt::LeftButton && !emitted.isEmpty()) {
        spy.clear();
        // A double click: press, release, double-click press, release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // The buttons argument holds what is still down after the event, so a release passes
            // none.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, point, grid->mapToGlobal(point), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid.get(), &event);
        }
        QCOMPARE(spy.count(), 2);  // one per release
    }
}

void TestRoundColourWellGrid::hover_tool_tip()
{
    RoundColourWellGrid grid([](int index) { return index == 2 ? QColor() : QColor(181, 52, 100); }, 16, 8, nullptr, 0);
    move_to(&grid, QPoint(5, 5));
    QCOMPARE(grid.hovered_index(), 0);
    // The tool tip has upper-case digits, unlike QColor::name(): 181, 52, 100 are B5, 34, 64.
    QCOMPARE(grid.toolTip(), QStringLiteral("#B53464"));
    move_to(&grid, QPoint(20, 5));
    QCOMPARE(grid.hovered_index(), -1);
    QCOMPARE(grid.toolTip(), QString());
    move_to(&grid, QPoint(50, 5));
    QCOMPARE(grid.hovered_index(), 2);
    // The invalid well is still reported as hovered, but the previous well's colour must not
    // linger in the tool tip.
    QCOMPARE(grid.toolTip(), QString());
    move_to(&grid, QPoint(5, 30));
    // y = 30 falls in row 1, which spans 24 to 42, and column 0 there is well 8.
    QCOMPARE(grid.hovered_index(), 8);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&grid, &leave);
    QCOMPARE(grid.hovered_index(), -1);
    QCOMPARE(grid.toolTip(), QString());
}

void TestRoundColourWellGrid::painting_and_focus_ring()
{
    QWidget host;
    auto *grid =
        new RoundColourWellGrid([](int index) { return index == 1 ? QColor() : QColor(Qt::red); }, 16, 8, &host, 2);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, QColor(Qt::blue));
    grid->setPalette(palette);
    host.resize(240, 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Grabs the widget anew on each call, so the QTRY_ macros, which repeat their expression, see
    // the current painting.
    const auto pixel = [grid](int x, int y) { return QColor(grid->grab().toImage().pixel(x, y)); };
    // Well 0 spans (2, 2)-(20, 20): its centre is red, the corner of its square is not.
    QCOMPARE(pixel(11, 11).name(), QStringLiteral("#ff0000"));
    QVERIFY(pixel(3, 3).name() != QStringLiteral("#ff0000"));
    // An invalid well paints nothing.
    QVERIFY(pixel(35, 11).name() != QStringLiteral("#ff0000"));
    // No ring without focus; with focus, a blue ring round the keyboard well.
    grid->clearFocus();
    // Row 0 is in the padding above well 0, so only the ring can colour it. Showing the window may
    // have given the grid focus, hence the clearFocus before this check.
    QTRY_VERIFY(pixel(11, 0).name() != QStringLiteral("#0000ff"));
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QTRY_COMPARE(pixel(11, 0).name(), QStringLiteral("#0000ff"));
    // The keyboard well on an invalid colour shows no ring.
    QTest::keyClick(grid, Qt::Key_Right);
    QTRY_VERIFY(pixel(11, 0).name() != QStringLiteral("#0000ff"));
    // x = 35 is the middle of well 1, which spans 26 to 44. The ring has left well 0 and must not
    // appear here either.
    QVERIFY(pixel(35, 0).name() != QStringLiteral("#0000ff"));
}

void TestRoundColourWellGrid::settings_of_the_control()
{
    const auto grid = make_grid(48);
    QCOMPARE(grid->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(grid->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(grid->accessibleName(), QStringLiteral("Colour palette"));
    QCOMPARE(grid->property("veldranKeyboardFocusable").toBool(), true);
    QVERIFY(grid->hasMouseTracking());
    QVERIFY(grid->objectName().isEmpty());
}

// Creates the QApplication that widgets need. The .moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRoundColourWellGrid)
#include "test_round_colour_well_grid.moc"
