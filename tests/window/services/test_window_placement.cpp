// Where the window goes at start: the saved placement, or centred on the primary screen,
// and back onto a connected screen when the saved one is gone.

#include "window/core/main_window.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "window/common/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks the placement rules twice: as plain functions fed from tables of rectangles, and through
// real Main windows that write and read a settings store. Closing a window saves its geometry and
// maximised flag; a later window calls restore_window_placement() first, then asks
// restore_window_maximized() whether to open maximised, and ensure_window_is_visible() brings it
// back if it lies off the screens. The store sits in a temporary folder that lasts for the whole
// run, so init() empties it before each test.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void centring_data();
    void centring();
    void visibility_data();
    void visibility();
    void popup_placement_data();
    void popup_placement();
    void maximised_flag_data();
    void maximised_flag();
    void first_start_is_centred_on_the_primary_screen();
    void closed_maximised_reopens_maximised();
    void closed_normal_reopens_where_it_was();
    void a_size_no_screen_holds_is_cut_before_the_first_show();

private:
    QTemporaryDir config_home_;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first settings object or window exists, so that the store emptied by init()
    // is the one in the temporary folder and not the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    veldran_init_resources();
}

// Qt Test runs this before each test function and also before each data row. Without it a flag
// stored by one row would still be there for the next, and the first-start test would find an old
// record.
void TestWindowPlacement::init()
{
    const auto store = Main::window_preferences();
    store->clear();
    store->sync();
}

void TestWindowPlacement::centring_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    // Half of what is left over on each axis: (1920 - 1390) / 2 = 265 and (1040 - 838) / 2 = 101.
    QTest::newRow("the form's size on a full HD screen")
        << QSize(1390, 838) << QRect(0, 0, 1920, 1040) << QRect(265, 101, 1390, 838);
    QTest::newRow("one more pixel of width: the remainder is dropped")
        << QSize(1390, 838) << QRect(0, 0, 1921, 1040) << QRect(265, 101, 1390, 838);
    // The area's own corner is added: 1920 + (1280 - 200) / 2 = 2460 and 40 + (984 - 100) / 2 =
    // 482.
    QTest::newRow("an area that does not start at the origin")
        << QSize(200, 100) << QRect(1920, 40, 1280, 984) << QRect(2460, 482, 200, 100);
    QTest::newRow("larger than the area: it fills the area exactly")
        << QSize(3000, 2000) << QRect(10, 20, 1280, 720) << QRect(10, 20, 1280, 720);
    // Each axis is cut by itself. The height drops to 720 and starts at 0, while the width keeps
    // its 800 and is centred at (1280 - 800) / 2 = 240.
    QTest::newRow("only too high") << QSize(800, 2000) << QRect(0, 0, 1280, 720) << QRect(240, 0, 800, 720);
}

void TestWindowPlacement::centring()
{
    QFETCH(QSize, window);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(veldran::window::centred_geometry(window, available), expected);
}

void TestWindowPlacement::visibility_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addColumn<QRect>("expected");  // a null rectangle: centre on the primary screen

    const QVector<QRect> one{QRect(0, 0, 1920, 1040)};
    const QVector<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("wholly inside: left alone") << QRect(100, 100, 800, 600) << one << QRect(100, 100, 800, 600);
    QTest::newRow("saved on a monitor that is gone") << QRect(2500, 100, 800, 600) << one << QRect();
    // From 1840 to 1920 and from 1000 to 1040 leaves 80 x 40 on the screen, the least that still
    // counts as visible. The frame is then pushed in by its far edges: 1920 - 800 = 1120 and 1040
    // - 600 = 440.
    QTest::newRow("a strip of 80 x 40 stays and is clamped in")
        << QRect(1840, 1000, 800, 600) << one << QRect(1120, 440, 800, 600);
    QTest::newRow("a strip of 79 x 40 is centred instead") << QRect(1841, 1000, 800, 600) << one << QRect();
    // 100 x 100 px of the frame still show, enough to keep it, so it moves to the nearest corner
    // and is not centred.
    QTest::newRow("above and left of the area") << QRect(-700, -500, 800, 600) << one << QRect(0, 0, 800, 600);
    QTest::newRow("wider than the area: narrowed to it at its left edge")
        << QRect(300, 100, 2500, 600) << one << QRect(0, 100, 1920, 600);
    // The frame has 120 px of its width on the first screen and 680 on the second, so the second
    // one wins and x is raised to its left edge at 1920.
    QTest::newRow("the screen it overlaps most") << QRect(1800, 100, 800, 600) << two << QRect(1920, 100, 800, 600);
    // 400 px lie on each screen. The first in the list is kept, so the order of the screens
    // decides a tie.
    QTest::newRow("equal overlaps keep the earlier screen")
        << QRect(1520, 100, 800, 600) << two << QRect(1120, 100, 800, 600);
    QTest::newRow("no screens at all") << QRect(0, 0, 800, 600) << QVector<QRect>() << QRect();
}

void TestWindowPlacement::visibility()
{
    QFETCH(QRect, frame);
    QFETCH(QVector<QRect>, screens);
    QFETCH(QRect, expected);

    const std::optional<QRect> placed = veldran::window::visible_geometry(frame, screens);
    // An empty result stands for "centre it instead"; turning it into a null rectangle lets the
    // table hold both outcomes in one column.
    QCOMPARE(placed.value_or(QRect()), expected);
}

void TestWindowPlacement::popup_placement_data()
{
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QPoint>("requested");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<QPoint>("expected");

    const QRect full_hd(0, 0, 1920, 1040);
    // The margin of 8 is taken off both sides for the usable size, 1920 - 16 = 1904. The furthest
    // origin is 1920 - 8 - 200 = 1712 and 1040 - 8 - 300 = 732, and the requested point lies
    // beyond both.
    QTest::newRow("50 px from the lower right corner")
        << QSize(200, 300) << QPoint(1870, 990) << full_hd << 8 << QSize(1904, 1024) << QPoint(1712, 732);
    QTest::newRow("fits where it was asked")
        << QSize(200, 300) << QPoint(500, 400) << full_hd << 8 << QSize(1904, 1024) << QPoint(500, 400);
    QTest::newRow("exactly the usable size")
        << QSize(1904, 1024) << QPoint(700, 700) << full_hd << 8 << QSize(1904, 1024) << QPoint(8, 8);
    // The right edge would ask for x = 1920 - 8 - 2000 = -88. The left margin is applied last, so
    // the popup starts at 8 and runs over on the right.
    QTest::newRow("wider than the room: the left margin wins")
        << QSize(2000, 300) << QPoint(1500, 100) << full_hd << 8 << QSize(1904, 1024) << QPoint(8, 100);
    QTest::newRow("left of and above the area")
        << QSize(200, 300) << QPoint(-40, -60) << full_hd << 8 << QSize(1904, 1024) << QPoint(8, 8);
    QTest::newRow("a second screen to the right") << QSize(200, 300) << QPoint(3190, 10) << QRect(1920, 0, 1280, 1024)
                                                  << 8 << QSize(1264, 1008) << QPoint(2992, 10);
    // 12 - 16 and 10 - 16 are negative, so the usable size is held at 1 x 1 and never becomes an
    // invalid QSize.
    QTest::newRow("an area smaller than twice the margin")
        << QSize(5, 5) << QPoint(100, 100) << QRect(0, 0, 12, 10) << 8 << QSize(1, 1) << QPoint(8, 8);
    QTest::newRow("no margin") << QSize(200, 300) << QPoint(1900, 1000) << full_hd << 0 << QSize(1920, 1040)
                               << QPoint(1720, 740);
}

void TestWindowPlacement::popup_placement()
{
    QFETCH(QSize, popup);
    QFETCH(QPoint, requested);
    QFETCH(QRect, area);
    QFETCH(int, margin);
    QFETCH(QSize, usable);
    QFETCH(QPoint, expected);

    QCOMPARE(veldran::window::usable_popup_size(area, margin), usable);
    QCOMPARE(veldran::window::popup_origin(popup, requested, area, margin), expected);
}

void TestWindowPlacement::maximised_flag_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("a boolean") << QVariant(true) << true;
    // Capitals are accepted for the words, but the list of words is short: the rows below show
    // that "on" and a value with a leading blank count as false.
    QTest::newRow("TRUE in capitals") << QVariant("TRUE") << true;
    QTest::newRow("YES") << QVariant("YES") << true;
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("on is not enough") << QVariant("on") << false;
    QTest::newRow("blanks are not stripped") << QVariant(" true") << false;
    QTest::newRow("false") << QVariant("false") << false;
}

void TestWindowPlacement::maximised_flag()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, maximised);

    // An invalid QVariant marks the "absent" row: nothing is written, so the key is really missing
    // and not stored as an empty value.
    if (stored.isValid()) {
        const auto store = Main::window_preferences();
        store->setValue(Main::WINDOW_MAXIMIZED_KEY, stored);
        store->sync();
    }
    Main window;
    window.services_part().restore_window_placement();
    QCOMPARE(window.services_part().restore_window_maximized(), maximised);
}

void TestWindowPlacement::first_start_is_centred_on_the_primary_screen()
{
    Main window;
    // Lowers the form's own minimum, which would otherwise enlarge the small size set next and
    // spoil the comparison.
    window.setMinimumSize(1, 1);
    window.resize(640, 480);
    window.services_part().restore_window_placement();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.geometry(), veldran::window::centred_geometry(QSize(640, 480), available));
    QVERIFY(!window.services_part().restore_window_maximized());

    // An unusable geometry record is centred too.
    const auto store = Main::window_preferences();
    store->setValue(Main::WINDOW_GEOMETRY_KEY, QByteArray("not a geometry"));
    store->sync();
    Main damaged;
    damaged.setMinimumSize(1, 1);
    damaged.resize(300, 200);
    // A place far from the centre, so that a window simply left where it was cannot pass for a
    // centred one.
    damaged.move(3, 4);
    damaged.services_part().restore_window_placement();
    QCOMPARE(damaged.geometry(), veldran::window::centred_geometry(QSize(300, 200), available));
}

void TestWindowPlacement::closed_maximised_reopens_maximised()
{
    {
        Main window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window system applies the maximised state in its own time, so it is awaited; closing
        // too early could save the flag as false.
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(window.close());
    }
    const auto store = Main::window_preferences();
    QCOMPARE(Main::stored_setting(*store, Main::WINDOW_MAXIMIZED_KEY), QVariant(true));
    QVERIFY(!store->value(Main::WINDOW_GEOMETRY_KEY).toByteArray().isEmpty());

    Main reopened;
    reopened.services_part().restore_window_placement();
    QVERIFY(reopened.services_part().restore_window_maximized());
    // The test does this step itself, after asking for the flag: the placement comes first, then
    // the maximised state on top of it.
    reopened.showMaximized();
    QTRY_VERIFY(reopened.isMaximized());
    // The visibility check leaves a maximised window alone.
    const QRect before = reopened.geometry();
    reopened.services_part().ensure_window_is_visible();
    QCOMPARE(reopened.geometry(), before);
}

void TestWindowPlacement::closed_normal_reopens_where_it_was()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Counted from the corner of the available area, so the test also holds on a screen whose
    // panel pushes that corner away from the origin.
    const QRect placed(available.x() + 40, available.y() + 30, 500, 400);
    // The form asks for more room than the test screen has; a smaller window shows the rule.
    {
        Main window;
        window.setMinimumSize(1, 1);
        window.setGeometry(placed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.close());
    }
    // A normal close writes false and does not just leave the key out, so a true from an earlier
    // session cannot survive it.
    QCOMPARE(Main::stored_setting(*Main::window_preferences(), Main::WINDOW_MAXIMIZED_KEY), QVariant(false));
    Main reopened;
    reopened.setMinimumSize(1, 1);
    reopened.services_part().restore_window_placement();
    QVERIFY(!reopened.services_part().restore_window_maximized());
    QCOMPARE(reopened.geometry(), placed);
    reopened.services_part().ensure_window_is_visible();
    QCOMPARE(reopened.geometry(), placed);

    // Placed off every screen, it comes back centred.
    reopened.setGeometry(QRect(available.right() + 5000, available.bottom() + 5000, 500, 400));
    reopened.services_part().ensure_window_is_visible();
    // With no part on a screen the place is given up but the size is kept, so the same 500 x 400
    // is centred.
    QCOMPARE(reopened.geometry(), veldran::window::centred_geometry(QSize(500, 400), available));
}

void TestWindowPlacement::a_size_no_screen_holds_is_cut_before_the_first_show()
{
    // A record of a window far larger than any screen here, as a larger display or a hand
    // edit leaves it: shown at that size, the display first makes room for all of it.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        Main window;
        window.setMinimumSize(1, 1);
        window.setGeometry(QRect(available.x() + 40, available.y() + 30, 20000, 20000));
        // Saved directly, without showing or closing the window, because showing it is just what
        // must not happen at 20000 x 20000.
        window.services_part().save_window_placement();
    }
    Main reopened;
    reopened.setMinimumSize(1, 1);
    reopened.services_part().restore_window_placement();
    // Confirms that the size was cut by restoring alone, while the window was still hidden. Both
    // sides exceed the screen, so the result is exactly the available area.
    QVERIFY(!reopened.isVisible());
    QCOMPARE(reopened.geometry(), available);
}

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
