/*
 * Drives the custom window frame through Qt Test: the title bar, the menu strip, resizing at the
 * edges, sRGB handling and the round window buttons. Before a test function or data row runs, a
 * fresh owner window gets the frame installed, and afterwards the window is torn down again. Tests
 * feed input in two ways, either as events sent straight to a widget or as presses on the native
 * window handle, and then read back state, geometry, style sheets or grabbed pixels. The resize
 * controller filters events for the whole application, so it has to be taken off the application
 * before its window goes. Sizes and colours are written out as literals, so a change to a metric
 * or palette of the frame shows up here as a failed comparison.
 */
#include "shell/frameless_resize_controller.h"
#include "shell/mac_window_control.h"
#include "shell/shell_owner.h"
#include "shell/veldran_colour_management.h"
#include "shell/veldran_title_bar.h"
#include "shell/veldran_window_chrome.h"
#include "shell/veldran_windows_menu_bar.h"

#include "support/test_support.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using veldran::shell::install_veldran_titlebar;

namespace {

// Main window that also answers the frame's questions about appearance. The answers are plain
// fields without any change signal, so a test that alters them has to call apply_appearance()
// before it looks at colours.
class OwnerWindow : public QMainWindow, public ShellOwner {
public:
    QString mode = QStringLiteral("light");
    QString style = QStringLiteral("calm");
    // Keeps call order and duplicates, so a menu styled twice appears twice.
    QList<QMenu *> styled_menus;

    QString effective_appearance_mode() const override { return mode; }
    QString visual_style() const override { return style; }
    void style_popup_menu(QMenu *menu) override { styled_menus << menu; }
};

// Counts paint events and still forwards them, because the same test also reads the drawn pixels.
class CountingControl : public MacWindowControl {
public:
    using MacWindowControl::MacWindowControl;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        MacWindowControl::paintEvent(event);
    }
};

// Records the hand-overs to the window system's move, which the offscreen platform always
// refuses, and answers them as a window manager would.
class RecordingTitleBar : public VeldranTitleBar {
public:
    using VeldranTitleBar::VeldranTitleBar;
    int system_moves = 0;
    bool system_takes_moves = false;

protected:
    // The answer picks the branch in the title bar: true leaves the move to the system, false
    // makes the bar go on moving the window by hand.
    bool begin_system_move() override
    {
        ++system_moves;
        return system_takes_moves;
    }
};

// Delivers the event at once and to this very widget, without going through the native window;
// filters on the application still see it. A move passes no button of its own, only the held ones
// in buttons. The global position is worked out from where the widget is now, so the same local
// point means another screen point once the window has moved.
void send_mouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row where a
// function has a matching _data slot. No window state therefore carries over from one row to the
// next.
class TestWindowChrome : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installation();
    void chrome_heights_and_strips();
    void title_bar_widgets_and_project_state_data();
    void title_bar_widgets_and_project_state();
    void title_bar_colours_data();
    void title_bar_colours();
    void title_bar_surface_shape();
    void full_screen_transition_is_guarded();
    void restore_drag_arithmetic_data();
    void restore_drag_arithmetic();
    void dragging_a_maximised_title_bar_restores_under_the_pointer();
    void manual_drag_and_double_click();
    void only_a_drag_hands_the_window_to_the_system_data();
    void only_a_drag_hands_the_window_to_the_system();
    void menu_strip_titles_and_styling();
    void menu_strip_colours_data();
    void menu_strip_colours();
    void resize_hit_test_data();
    void resize_hit_test();
    void resize_geometry_data();
    void resize_geometry();
    void resize_by_hand_and_cursors();
    void resize_leaves_owned_windows_and_maximised_windows_alone();
    void srgb_management();
    void traffic_light_control();
    void title_bar_screenshots();

private:
    // Owns the window and, through Qt's parent tree, the frame inside it. title_bar_ is only a
    // borrowed pointer, valid between init() and cleanup().
    std::unique_ptr<OwnerWindow> window_;
    VeldranTitleBar *title_bar_ = nullptr;
};

void TestWindowChrome::init()
{
    window_ = std::make_unique<OwnerWindow>();
    window_->setCentralWidget(new QWidget);
    // The size matters to later tests: the hit-test rows assume 800 by 600, and column 400 is
    // taken as the middle of the title bar.
    window_->setGeometry(100, 50, 800, 600);
    title_bar_ = install_veldran_titlebar(window_.get(), qApp);
}

void TestWindowChrome::cleanup()
{
    // The controller is a child of the window, so it has to be fetched and unhooked while the
    // window still exists; after reset() the pointer would dangle.
    if (window_ && window_->veldran_resize_controller() != nullptr) {
        qApp->removeEventFilter(window_->veldran_resize_controller());
    }
    window_.reset();
}

void TestWindowChrome::installation()
{
    // A separate window is used because the shared one already has its frame. This one starts with
    // a menu bar and an extra flag, to show what installing does to both.
    OwnerWindow window;
    QMenuBar *old_bar = window.menuBar();
    // QPointer turns null when its object is destroyed, which lets the test ask later whether the
    // old bar and menu are gone without touching freed memory.
    QPointer<QMenu> old_menu = old_bar->addMenu(QStringLiteral("&File"));
    QPointer<QMenuBar> old = old_bar;
    // The stay-on-top hint is there to be lost: the comparison after the install expects an exact
    // set of flags, so the old ones are replaced and not added to.
    window.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    VeldranTitleBar *title_bar = install_veldran_titlebar(&window, qApp);
    QCOMPARE(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!window.autoFillBackground());
    QCOMPARE(window.veldran_title_bar(), title_bar);
    QCOMPARE(window.menuWidget(), window.veldran_window_chrome());
    QCOMPARE(window.veldran_window_chrome()->title_bar(), title_bar);
    QCOMPARE(window.veldran_resize_controller()->parent(), &window);
    QCOMPARE(title_bar->objectName(), QStringLiteral("veldranTitleBar"));
    // The former menu bar and its menus go with the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    QVERIFY(old_menu.isNull());
    // The window is local and ends with this function while the application lives on, so its
    // filter is taken off by hand, as cleanup() does for the shared window.
    qApp->removeEventFilter(window.veldran_resize_controller());

    // A window without the owner interface still gets its frame, with the fallbacks.
    QMainWindow plain;
    VeldranTitleBar *plain_bar = install_veldran_titlebar(&plain, qApp);
    // With nobody to ask, the mode falls back to dark, and the surface is the same colour that the
    // calm dark row of title_bar_colours_data() expects.
    QCOMPARE(plain_bar->effective_mode(), QStringLiteral("dark"));
    QCOMPARE(plain_bar->surface_colour(), QColor(59, 66, 65, 232));
    qApp->removeEventFilter(plain.findChild<FramelessResizeController *>());
}

// The chrome is as high as the title bar plus the strip that is installed and not hidden: 30
// alone, 30 + 29 = 59 with the menu strip, 30 + 40 = 70 with the taller replacement.
void TestWindowChrome::chrome_heights_and_strips()
{
    VeldranWindowChrome *chrome = window_->veldran_window_chrome();
    QCOMPARE(chrome->height(), 30);
    QVERIFY(chrome->menu_strip() == nullptr);
    // Asking for a strip before one is installed must not reserve room for it.
    chrome->set_menu_strip_visible(true);
    QCOMPARE(chrome->height(), 30);

    auto *strip = new VeldranWindowsMenuBar(window_.get(), {}, chrome);
    // A new child widget starts out with its hidden flag set. Showing it first makes it plainly a
    // visible strip, in contrast to the one hidden on purpose at the end.
    strip->show();
    chrome->install_menu_strip(strip);
    QCOMPARE(chrome->height(), 59);
    chrome->set_menu_strip_visible(false);
    // isHidden() is asked instead of isVisible() because the window itself is never shown in this
    // test, and a child of an unshown window is not visible in any case.
    QVERIFY(strip->isHidden());
    QCOMPARE(chrome->height(), 30);
    chrome->set_menu_strip_visible(true);
    QCOMPARE(chrome->height(), 59);
    // Installing the strip that is already there must not add it again: the layout keeps its two
    // items, title bar and strip.
    chrome->install_menu_strip(strip);
    QCOMPARE(chrome->layout()->count(), 2);

    // A second strip replaces the first, which leaves the layout and stays out of sight.
    auto *second = new QWidget(chrome);
    second->setFixedHeight(40);
    second->show();
    chrome->install_menu_strip(second);
    QCOMPARE(chrome->menu_strip(), second);
    QCOMPARE(chrome->layout()->count(), 2);
    // An index of -1 means that the layout no longer knows the widget. The strip still exists as a
    // child of the chrome, which is why its hidden state is checked as well.
    QCOMPARE(chrome->layout()->indexOf(strip), -1);
    QVERIFY(strip->isHidden());
    QCOMPARE(chrome->height(), 70);

    // A strip hidden on purpose stays hidden.
    auto *hidden = new QWidget(chrome);
    hidden->setFixedHeight(29);
    hidden->hide();
    chrome->install_menu_strip(hidden);
    QCOMPARE(chrome->height(), 30);
}

void TestWindowChrome::title_bar_widgets_and_project_state_data()
{
    // The first two columns are the input to set_project_state(), the last two the label texts it
    // should give. An empty name becomes "Untitled", and the dirty flag affects only the status
    // text, not the title.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::newRow("no name") << QString() << false << QStringLiteral("Untitled \u2014 VELDRAN")
                             << QStringLiteral("Saved");
    QTest::newRow("unsaved project") << QStringLiteral("Field notes") << true
                                     << QStringLiteral("Field notes \u2014 VELDRAN") << QStringLiteral("Unsaved");
    QTest::newRow("saved project") << QStringLiteral("Field notes") << false
                                   << QStringLiteral("Field notes \u2014 VELDRAN") << QStringLiteral("Saved");
}

void TestWindowChrome::title_bar_widgets_and_project_state()
{
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QCOMPARE(title_bar_->height(), VeldranTitleBar::HEIGHT);
    QVERIFY(title_bar_->more_button->isHidden());
    QCOMPARE(title_bar_->more_button->text(), QStringLiteral("\u2022\u2022\u2022"));
    // The three lists run in parallel, so the order here has to match the order of the texts and
    // tips.
    const QList<QToolButton *> buttons{title_bar_->minimize_button, title_bar_->zoom_button, title_bar_->close_button};
    const QStringList texts{QStringLiteral("\u2212"), QStringLiteral("\u25A1"), QStringLiteral("\u00D7")};
    const QStringList tips{QStringLiteral("Minimize"), QStringLiteral("Maximize or restore"), QStringLiteral("Close")};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons.at(i)->text(), texts.at(i));
        QCOMPARE(buttons.at(i)->toolTip(), tips.at(i));
        QCOMPARE(buttons.at(i)->size(), QSize(38, 28));
        QCOMPARE(buttons.at(i)->focusPolicy(), Qt::NoFocus);
    }
    // 114 is the width of three buttons of 38 pixels.
    QCOMPARE(title_bar_->findChild<QFrame *>(QStringLiteral("veldranTitleSide"))->width(), 114);
    // Mouse events pass through the label to the title bar beneath it, so the window can also be
    // dragged by its title text.
    QVERIFY(title_bar_->title_label->testAttribute(Qt::WA_TransparentForMouseEvents));

    title_bar_->set_project_state(name, dirty);
    QCOMPARE(title_bar_->title_label->text(), title);
    QCOMPARE(title_bar_->status_label->text(), status);
    // The label also follows the window's own title and takes it over word for word, star
    // included, in place of the text composed from name and state.
    window_->setWindowTitle(QStringLiteral("Field notes * \u2014 VELDRAN"));
    QCOMPARE(title_bar_->title_label->text(), QStringLiteral("Field notes * \u2014 VELDRAN"));
}

void TestWindowChrome::title_bar_colours_data()
{
    // The surface column is a QColor because its alpha is compared too; the other colours are
    // strings, matched by name or as part of the style sheet. The save-state colour depends on the
    // mode alone: both light styles share one value and both dark styles another.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("ink");
    QTest::addColumn<QString>("save_state");
    QTest::newRow("calm light") << "light"
                                << "calm" << QColor(227, 229, 233, 232) << "#aeb3ba"
                                << "#1c1c1e"
                                << "#4b535e";
    QTest::newRow("clarity light is calm light") << "light"
                                                 << "clarity" << QColor(227, 229, 233, 232) << "#aeb3ba"
                                                 << "#1c1c1e"
                                                 << "#4b535e";
    QTest::newRow("calm dark") << "dark"
                               << "calm" << QColor(59, 66, 65, 232) << "#151719"
                               << "#f7f7f8"
                               << "#a5aeb8";
    QTest::newRow("aurora light") << "light"
                                  << "aurora" << QColor(231, 236, 252, 226) << "#c5d0ee"
                                  << "#20263a"
                                  << "#4b535e";
    QTest::newRow("aurora dark") << "dark"
                                 << "aurora" << QColor(27, 33, 55, 232) << "#4a587d"
                                 << "#f4f6ff"
                                 << "#a5aeb8";
    QTest::newRow("any mode but light is dark") << "system"
                                                << "calm" << QColor(59, 66, 65, 232) << "#151719"
                                                << "#f7f7f8"
                                                << "#a5aeb8";
}

void TestWindowChrome::title_bar_colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    QFETCH(QColor, surface);
    QFETCH(QString, border);
    QFETCH(QString, ink);
    QFETCH(QString, save_state);
    // Both fields are set before the refresh, because apply_appearance() is the moment when the
    // bar is made to take up the new values.
    window_->mode = mode;
    window_->style = style;
    title_bar_->apply_appearance();
    QCOMPARE(title_bar_->surface_colour(), surface);
    // name() gives only #rrggbb, so the alpha of the border is not part of this comparison.
    QCOMPARE(title_bar_->border_colour().name(), border);
    const QString sheet = title_bar_->styleSheet();
    QVERIFY(sheet.contains(QStringLiteral("QLabel#veldranWindowTitle { background: transparent; color: ") + ink));
    QVERIFY(sheet.contains(QStringLiteral("QLabel#veldranSaveStatus { background: transparent; color: ") + save_state));
    // The rule finds the close button by its text, so changing the multiplication sign on the
    // button without changing the sheet would lose the red hover colour.
    QVERIFY(sheet.contains(
        QStringLiteral("QToolButton[text=\"\u00D7\"]:hover { background-color: #C42B1C; color: white; }")));
}

// Checks the outline first as a bare path and then as painted pixels. The second argument of
// surface_path() asks for square corners, as used for a maximised window.
void TestWindowChrome::title_bar_surface_shape()
{
    const QPainterPath rounded = VeldranTitleBar::surface_path(QSizeF(400, 30), false);
    QVERIFY(!rounded.contains(QPointF(1, 1)));
    QVERIFY(!rounded.contains(QPointF(399, 1)));
    // The bottom corner belongs to the surface: only the top corners are rounded, since the bar
    // joins the rest of the window below.
    QVERIFY(rounded.contains(QPointF(1, 29)));
    QVERIFY(rounded.contains(QPointF(200, 1)));
    const QPainterPath square = VeldranTitleBar::surface_path(QSizeF(400, 30), true);
    QVERIFY(square.contains(QPointF(1, 1)));

    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QImage image = window_->grab(title_bar_->geometry()).toImage();
    // An alpha of 0 outside the rounded corner needs the translucent window background as well as
    // the path; with an opaque background the corner would be filled.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Within a step of premultiplied rounding.
    const QColor surface = image.pixelColor(400, 10);
    // The expected 227, 229, 233 with alpha 232 is the calm light surface, which follows from the
    // starting values of OwnerWindow. Alpha is compared exactly because premultiplying rounds the
    // colour channels and leaves alpha as it is.
    QCOMPARE(surface.alpha(), 232);
    QVERIFY(std::abs(surface.red() - 227) <= 1 && std::abs(surface.green() - 229) <= 1 &&
            std::abs(surface.blue() - 233) <= 1);
    // The border line on the last row, antialiased across it.
    QVERIFY(image.pixelColor(400, 29).lightness() < surface.lightness());
    window_->showMaximized();
    QTRY_VERIFY(window_->isMaximized());
    // The window is grabbed anew on each try, as the maximised state can be reported before the
    // bar has its new size and shape.
    QTRY_VERIFY(window_->grab(title_bar_->geometry()).toImage().pixelColor(0, 0).alpha() > 0);
}

// Two requests in a row have to count as one. If the second got through, it would switch the
// window straight back, and the watcher would count more than one state change.
void TestWindowChrome::full_screen_transition_is_guarded()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    int state_changes = 0;
    struct Watcher : QObject {
        int *count;
        // Only counts and returns false, so the window still receives its state change and the
        // title bar can react to it.
        bool eventFilter(QObject *, QEvent *event) override
        {
            *count += event->type() == QEvent::WindowStateChange ? 1 : 0;
            return false;
        }
    } watcher;
    watcher.count = &state_changes;
    // Installed after the window is shown, so that only changes caused by the toggles are counted.
    window_->installEventFilter(&watcher);

    title_bar_->toggle_full_screen();
    title_bar_->toggle_full_screen();
    QVERIFY(title_bar_->full_screen_transition_pending());
    // The zoom button is disabled during the transition, so a click cannot change the window state
    // halfway through.
    QVERIFY(!title_bar_->zoom_button->isEnabled());
    QTRY_VERIFY(window_->isFullScreen());
    QTRY_VERIFY(!title_bar_->full_screen_transition_pending());
    QVERIFY(title_bar_->zoom_button->isEnabled());
    // Gives a late second change time to arrive; checking the count at once could pass too early.
    QTest::qWait(50);
    QCOMPARE(state_changes, 1);
    QVERIFY(window_->isFullScreen());

    // No move or restore from the title bar in full screen.
    const QRect before = window_->geometry();
    QTest::mousePress(title_bar_, Qt::LeftButton, {}, QPoint(300, 15));
    QVERIFY(!title_bar_->drag_offset());
    QTest::mouseRelease(title_bar_, Qt::LeftButton, {}, QPoint(300, 15));
    QCOMPARE(window_->geometry(), before);

    // Leaving uses the same call and gets through because the first transition is no longer
    // pending.
    title_bar_->toggle_full_screen();
    QTRY_VERIFY(!window_->isFullScreen());
    // The watcher lives on this function's stack, while the window lasts until cleanup().
    window_->removeEventFilter(&watcher);
}

void TestWindowChrome::restore_drag_arithmetic_data()
{
    QTest::addColumn<int>("press_x");
    QTest::addColumn<int>("title_width");
    QTest::addColumn<int>("restored_width");
    QTest::addColumn<QPoint>("global");
    QTest::addColumn<QPoint>("origin");
    // The press at 300 of 1200 is a quarter of the way along, so it belongs at 200 of 800. The
    // window's left is then 700 - 200 = 500. Vertically a fixed 12 is taken off the pointer: 5 -
    // 12 = -7.
    QTest::newRow("a quarter of 1200 keeps a quarter of 800")
        << 300 << 1200 << 800 << QPoint(700, 5) << QPoint(500, -7);
    // 333 * 777 / 1000 is 258.741, cut to 258, and 333 - 258 = 75. Rounding to 259 would give 74.
    // The top is 20 - 12 = 8.
    QTest::newRow("the restored offset truncates") << 333 << 1000 << 777 << QPoint(333, 20) << QPoint(75, 8);
    // With the divisor raised to 1 the offset is 10 * 800 = 8000, so the left is 10 - 8000 =
    // -7990. The result is of no use on a screen, but there is no division by zero.
    QTest::newRow("a title bar of width 0 divides by 1") << 10 << 0 << 800 << QPoint(10, 12) << QPoint(-7990, 0);
}

void TestWindowChrome::restore_drag_arithmetic()
{
    QFETCH(int, press_x);
    QFETCH(int, title_width);
    QFETCH(int, restored_width);
    QFETCH(QPoint, global);
    QFETCH(QPoint, origin);
    QCOMPARE(VeldranTitleBar::restored_window_origin(press_x, title_width, restored_width, global), origin);
}

void TestWindowChrome::dragging_a_maximised_title_bar_restores_under_the_pointer()
{
    // Narrower than the shared default, so that the title bar clearly grows when the window is
    // maximised; the wait for a width above 500 depends on that.
    window_->setGeometry(100, 50, 500, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->showMaximized();
    QTRY_VERIFY(window_->isMaximized());
    // The state can change before the layout has run, and the width read next must be the
    // maximised one.
    QTRY_VERIFY(title_bar_->width() > 500);
    // Read before the drag, because restoring the window shrinks the title bar and the calculation
    // needs the width at the time of the press.
    const int title_width = title_bar_->width();
    QTest::mousePress(title_bar_, Qt::LeftButton, {}, QPoint(300, 15));
    // A press alone leaves the window as it is: it may be the first of a double click.
    QVERIFY(window_->isMaximized());
    // Taken before the move is sent: the move restores and shifts the window, after which the same
    // local point would map to another place on the screen.
    const QPoint global = title_bar_->mapToGlobal(QPoint(340, 35));
    send_mouse(title_bar_, QEvent::MouseMove, QPoint(340, 35), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!window_->isMaximized());
    // The press position 300 sets the share of the width, while the pointer's position at the move
    // sets where the window lands. Using 340 for both would let the title bar slip under the
    // pointer.
    QCOMPARE(window_->pos(), VeldranTitleBar::restored_window_origin(300, title_width, window_->width(), global));
    // The offscreen platform refuses a system move, so the drag goes on by hand.
    QVERIFY(title_bar_->drag_offset().has_value());
    QTest::mouseRelease(title_bar_, Qt::LeftButton, {}, QPoint(300, 15));
    QVERIFY(!title_bar_->drag_offset());
}

// Follows one drag by hand from press to release, then the double clicks and the zoom button that
// switch between normal and maximised.
void TestWindowChrome::manual_drag_and_double_click()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QPoint start = window_->pos();
    send_mouse(title_bar_, QEvent::MouseButtonPress, QPoint(200, 15), Qt::LeftButton, Qt::LeftButton);
    // A press is only remembered at first. The drag offset appears with the first move that goes
    // far enough, which keeps a click apart from a drag.
    QVERIFY(title_bar_->press_pending());
    QVERIFY(!title_bar_->drag_offset());
    send_mouse(title_bar_, QEvent::MouseMove, QPoint(260, 45), Qt::NoButton, Qt::LeftButton);
    QVERIFY(title_bar_->drag_offset().has_value());
    // From (200, 15) to (260, 45) the pointer travels (60, 30), and the window moves by the same
    // amount, including the stretch needed to start the drag.
    QCOMPARE(window_->pos(), start + QPoint(60, 30));
    // A move without the left button changes nothing.
    send_mouse(title_bar_, QEvent::MouseMove, QPoint(100, 15), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window_->pos(), start + QPoint(60, 30));
    // Any release ends the drag.
    send_mouse(title_bar_, QEvent::MouseButtonRelease, QPoint(100, 15), Qt::RightButton, Qt::LeftButton);
    QVERIFY(!title_bar_->drag_offset());

    // A right double click does nothing; a left one maximises, then restores.
    QTest::mouseDClick(title_bar_, Qt::RightButton, {}, QPoint(200, 15));
    QVERIFY(!window_->isMaximized());
    QTest::mouseDClick(title_bar_, Qt::LeftButton, {}, QPoint(200, 15));
    QTRY_VERIFY(window_->isMaximized());
    QTest::mouseDClick(title_bar_, Qt::LeftButton, {}, QPoint(200, 15));
    QTRY_VERIFY(!window_->isMaximized());
    title_bar_->zoom_button->click();
    QTRY_VERIFY(window_->isMaximized());
}

void TestWindowChrome::only_a_drag_hands_the_window_to_the_system_data()
{
    // The first three columns set the scene. The rest are what should follow: how often the bar
    // asked the system for a move, the final state, and whether the bar moved the window itself.
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("system_takes_moves");
    QTest::addColumn<int>("system_moves");
    QTest::addColumn<bool>("maximised_after");
    QTest::addColumn<bool>("moved_by_hand");

    // A window manager handed the pointer at a press keeps it: the release, the second
    // click of a double click and the next click elsewhere then never reach the window.
    QTest::newRow("a click") << false << "click" << true << 0 << false << false;
    QTest::newRow("a travel under the drag distance") << false << "nudge" << true << 0 << false << false;
    QTest::newRow("a drag the system takes") << false << "drag" << true << 1 << false << false;
    // The system is still asked once. Its refusal is what turns the drag into one by hand, so the
    // count is 1 here just as when it accepts.
    QTest::newRow("a drag the system refuses") << false << "drag" << false << 1 << false << true;
    QTest::newRow("a double click maximises") << false << "double click" << true << 0 << true << false;
    QTest::newRow("a click on a maximised window") << true << "click" << true << 0 << true << false;
    QTest::newRow("a double click restores") << true << "double click" << true << 0 << false << false;
    QTest::newRow("a drag restores") << true << "drag" << true << 1 << false << false;
}

void TestWindowChrome::only_a_drag_hands_the_window_to_the_system()
{
    QFETCH(bool, maximised);
    QFETCH(QString, gesture);
    QFETCH(bool, system_takes_moves);
    QFETCH(int, system_moves);
    QFETCH(bool, maximised_after);
    QFETCH(bool, moved_by_hand);

    // A bar of its own, laid over the installed one and given its events directly. It is made
    // before the window is shown, so it appears together with it. As a local it is destroyed, and
    // leaves its parent, before cleanup() deletes the window.
    RecordingTitleBar bar(window_.get());
    bar.setGeometry(0, 0, 500, 40);
    bar.system_takes_moves = system_takes_moves;
    window_->setGeometry(100, 50, 500, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    if (maximised) {
        window_->showMaximized();
        QTRY_VERIFY(window_->isMaximized());
    }
    const QPoint before = window_->pos();
    // At y 15 the press lies below the resize band, which ends at 6, so the application-wide
    // resize controller does not take it.
    const QPoint press(200, 15);
    if (gesture == QLatin1String("double click")) {
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, press);
    } else {
        QTest::mousePress(&bar, Qt::LeftButton, {}, press);
        // The drag goes (40, 25) and counts as one; the nudge of (2, 1) stays within the distance
        // that still counts as a click. A plain click gets a null point, for which no move is
        // sent.
        const QPoint travel = gesture == QLatin1String("drag")    ? QPoint(40, 25)
                              : gesture == QLatin1String("nudge") ? QPoint(2, 1)
                                                                  : QPoint();
        if (!travel.isNull()) {
            send_mouse(&bar, QEvent::MouseMove, press + travel, Qt::NoButton, Qt::LeftButton);
        }
        QCOMPARE(bar.drag_offset().has_value(), moved_by_hand);
        // A drag on a maximised window also restores it to another place, so the position before
        // is only a fair reference for a window that started out normal.
        if (!maximised) {
            // Moved by hand, the pointer stays where it took the title bar; the system's
            // own move starts from where the window is.
            QCOMPARE(window_->pos(), before + (moved_by_hand ? travel : QPoint()));
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, press + travel);
    }
    QCOMPARE(bar.system_moves, system_moves);
    // The change of state may arrive after the gesture, hence the retry. The press and the drag
    // must be over whatever the gesture was.
    QTRY_COMPARE(window_->isMaximized(), maximised_after);
    QVERIFY(!bar.press_pending());
    QVERIFY(!bar.drag_offset());
}

// The strip shows existing menus under its own action texts: menu_titles() gives the titles
// without ampersands, while the actions may carry a mnemonic.
void TestWindowChrome::menu_strip_titles_and_styling()
{
    QList<QMenu *> menus;
    for (const QString &title : {QStringLiteral("VELDRAN"), QStringLiteral("&File"), QStringLiteral("Edit"),
                                 QStringLiteral("View"), QStringLiteral("Win&dow"), QStringLiteral("Help")}) {
        menus << new QMenu(title, window_.get());
    }
    VeldranWindowsMenuBar strip(window_.get(), menus);
    QCOMPARE(strip.objectName(), QStringLiteral("veldranWindowsMenuStrip"));
    QVERIFY(!strip.isNativeMenuBar());
    QCOMPARE(strip.height(), 29);
    QCOMPARE(strip.menu_titles(),
             (QStringList{QStringLiteral("VELDRAN"), QStringLiteral("File"), QStringLiteral("Edit"),
                          QStringLiteral("View"), QStringLiteral("Window"), QStringLiteral("Help")}));
    // The menu came in as "Win&dow", yet the action reads "&Window": the strip sets its own
    // mnemonic here and does not take over the one from the menu.
    QCOMPARE(strip.actions().at(4)->text(), QStringLiteral("&Window"));
    // The action carries the very menu that was passed in, not a copy, so changes to that menu
    // also show in the strip.
    QCOMPARE(strip.actions().at(4)->menu(), menus.at(4));

    // Emitting the signal stands in for opening the menu, without a popup. The second menu is
    // announced twice and must be styled twice, since the appearance may have changed between two
    // openings.
    emit menus.at(1)->aboutToShow();
    emit menus.at(1)->aboutToShow();
    emit menus.at(5)->aboutToShow();
    QCOMPARE(window_->styled_menus, (QList<QMenu *>{menus.at(1), menus.at(1), menus.at(5)}));

    // Without menus the strip keeps its height of 29, so the chrome's height does not depend on
    // what the strip holds.
    VeldranWindowsMenuBar empty(window_.get(), {});
    QVERIFY(empty.menu_titles().isEmpty());
    QCOMPARE(empty.height(), 29);
}

void TestWindowChrome::menu_strip_colours_data()
{
    // The first column decides where the colours come from: an installed title bar, or the strip's
    // own fallback for the owner's mode.
    QTest::addColumn<bool>("with_title_bar");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("selected_ink");
    // Selected: the surface blended 13 % (light) or 24 % (dark) toward the accent, opaque.
    QTest::newRow("light without a title bar") << false << "light"
                                               << "rgba(227,229,233,255)"
                                               << "#aeb3ba"
                                               << "#ddced8"
                                               << "#51172d";
    QTest::newRow("dark without a title bar") << false << "dark"
                                              << "rgba(59,66,65,255)"
                                              << "#151719"
                                              << "#583f49"
                                              << "#ffffff";
    // Only the background takes over the bar's alpha of 232 in place of 255. The selected colour
    // is the same as without a title bar, because it is blended from the surface's red, green and
    // blue and then made opaque.
    QTest::newRow("light title bar keeps its alpha") << true << "light"
                                                     << "rgba(227,229,233,232)"
                                                     << "#aeb3ba"
                                                     << "#ddced8"
                                                     << "#51172d";
    QTest::newRow("dark title bar") << true << "dark"
                                    << "rgba(59,66,65,232)"
                                    << "#151719"
                                    << "#583f49"
                                    << "#ffffff";
}

void TestWindowChrome::menu_strip_colours()
{
    QFETCH(bool, with_title_bar);
    QFETCH(QString, mode);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(QString, selected);
    QFETCH(QString, selected_ink);
    // An owner on which no frame was installed, so the strip finds no title bar to take its
    // colours from.
    OwnerWindow bare;
    OwnerWindow *owner = with_title_bar ? window_.get() : &bare;
    owner->mode = mode;
    // The bar is refreshed before the strip is made, because the strip's sheet is read right after
    // construction and has to be based on the bar's new colours.
    if (with_title_bar) {
        title_bar_->apply_appearance();
    }
    VeldranWindowsMenuBar strip(owner, {});
    const QString sheet = strip.styleSheet();
    // The sheet is passed as the failure message, since a failed contains() alone would not show
    // which colour was there.
    QVERIFY2(sheet.contains(QStringLiteral("background: %1; ").arg(background)), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("border-bottom: 1px solid %1; ").arg(border)), qPrintable(sheet));
    QVERIFY2(
        sheet.contains(QStringLiteral("::item:selected { background: %1; color: %2; }").arg(selected, selected_ink)),
        qPrintable(sheet));
    QVERIFY(
        sheet.contains(QStringLiteral("::item:pressed { background: %1; color: %2; }").arg(selected, selected_ink)));
    // A colour given as #rrggbb has full alpha, and it is still written out: E3, E5 and E9 are
    // 227, 229 and 233, followed by 255.
    QCOMPARE(VeldranWindowsMenuBar::_rgba(QColor(QStringLiteral("#E3E5E9"))), QStringLiteral("rgba(227,229,233,255)"));
}

void TestWindowChrome::resize_hit_test_data()
{
    // Points are in window coordinates for a window of 800 by 600. The rows sit on both sides of
    // each limit in x: 6 is in and 7 is out on the left, 793 is out and 794 is in on the right.
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("cursor");
    const int L = FramelessResizeController::LEFT;
    const int T = FramelessResizeController::TOP;
    const int R = FramelessResizeController::RIGHT;
    const int B = FramelessResizeController::BOTTOM;
    QTest::newRow("x 6 is the left band") << QPoint(6, 300) << L << int(Qt::SizeHorCursor);
    QTest::newRow("x 7 is none") << QPoint(7, 300) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("x 793 is none") << QPoint(793, 300) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("x 794 is the right band") << QPoint(794, 300) << R << int(Qt::SizeHorCursor);
    QTest::newRow("y 6 is the top band") << QPoint(300, 6) << T << int(Qt::SizeVerCursor);
    QTest::newRow("y 594 is the bottom band") << QPoint(300, 594) << B << int(Qt::SizeVerCursor);
    // A corner is the two edge flags joined by a bitwise or. Opposite corners share a cursor,
    // because the window stretches along the same diagonal from either of them.
    QTest::newRow("top-left corner") << QPoint(3, 3) << (L | T) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << QPoint(797, 3) << (R | T) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left corner") << QPoint(3, 597) << (L | B) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right corner") << QPoint(797, 597) << (R | B) << int(Qt::SizeFDiagCursor);
    // Points outside the window still count as the nearest edge. The position alone therefore
    // cannot tell that a press was meant for this window, which matters for owned windows beside
    // it.
    QTest::newRow("left of the window counts as left") << QPoint(-40, 300) << L << int(Qt::SizeHorCursor);
    QTest::newRow("beyond the right edge counts as right") << QPoint(900, 300) << R << int(Qt::SizeHorCursor);
}

void TestWindowChrome::resize_hit_test()
{
    QFETCH(QPoint, local);
    QFETCH(int, edges);
    QFETCH(int, cursor);
    // The form with a size works on local points alone; the one further down takes a global point
    // and consults the window itself. Both have to agree on the same spot.
    QCOMPARE(FramelessResizeController::edge_at(local, QSize(800, 600)), edges);
    QCOMPARE(int(FramelessResizeController::cursor_for_edges(edges)), cursor);
    FramelessResizeController *controller = window_->veldran_resize_controller();
    QCOMPARE(controller->edge_at(window_->mapToGlobal(local)), edges);
}

void TestWindowChrome::resize_geometry_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    const int L = FramelessResizeController::LEFT;
    const int T = FramelessResizeController::TOP;
    const int R = FramelessResizeController::RIGHT;
    const int B = FramelessResizeController::BOTTOM;
    // The window lies at (100, 50), 800 × 600 (right 899, bottom 649), minimum 600 × 400.
    QTest::newRow("left edge 300 to the right stops at the minimum")
        << L << QPoint(300, 0) << QRect(QPoint(300, 50), QPoint(899, 649));
    QTest::newRow("left edge 50 to the left") << L << QPoint(-50, 0) << QRect(QPoint(50, 50), QPoint(899, 649));
    // Here the left edge is the fixed one, so the limit is 100 + 600 - 1 = 699.
    QTest::newRow("right edge 500 to the left stops at the minimum")
        << R << QPoint(-500, 0) << QRect(QPoint(100, 50), QPoint(699, 649));
    QTest::newRow("right edge without an upper limit")
        << R << QPoint(2000, 0) << QRect(QPoint(100, 50), QPoint(2899, 649));
    // Moving down by 260 would leave 340 of height. The edge stops at 649 - 400 + 1 = 250, which
    // keeps the minimum of 400.
    QTest::newRow("top edge down to the minimum") << T << QPoint(0, 260) << QRect(QPoint(100, 250), QPoint(899, 649));
    QTest::newRow("bottom-right corner") << (R | B) << QPoint(30, 40) << QRect(QPoint(100, 50), QPoint(929, 689));
    // Both moving edges follow the pointer, from 100 to 80 and from 50 to 40, while the opposite
    // corner does not move.
    QTest::newRow("top-left corner up and out")
        << (L | T) << QPoint(-20, -10) << QRect(QPoint(80, 40), QPoint(899, 649));
}

void TestWindowChrome::resize_geometry()
{
    QFETCH(int, edges);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    // The place of the press is arbitrary, even away from the edge: only the distance from it to
    // the current pointer enters the result.
    const QPoint press(500, 500);
    QCOMPARE(FramelessResizeController::resized_geometry(QRect(100, 50, 800, 600), press, edges, QSize(600, 400),
                                                         press + delta),
             expected);
    // The controller's own integer flags have to be translated before Qt can use them as
    // Qt::Edges.
    QCOMPARE(FramelessResizeController::qt_edges(FramelessResizeController::LEFT | FramelessResizeController::TOP),
             Qt::LeftEdge | Qt::TopEdge);
}

// Walks through hovering, a resize by hand, and the presses that must not start one. The two child
// buttons lie against the left side of the window, so the band and the buttons overlap.
void TestWindowChrome::resize_by_hand_and_cursors()
{
    auto *left_child = new QPushButton(QStringLiteral("left"), window_->centralWidget());
    left_child->setGeometry(0, 100, 100, 40);
    auto *other_child = new QPushButton(QStringLiteral("other"), window_->centralWidget());
    other_child->setGeometry(0, 200, 100, 40);
    // Leaves 200 pixels between the starting width of 800 and the minimum, so the limit does not
    // interfere with the resize below.
    window_->setMinimumSize(600, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    FramelessResizeController *controller = window_->veldran_resize_controller();
    QSignalSpy clicked(left_child, &QPushButton::clicked);

    // Hovering the band sets the cursor on the child under the pointer; moving to another
    // child in the band moves it there.
    const QPoint in_band(3, 20);
    // The same two spots are needed in window coordinates for presses on the native handle. They
    // stay valid after the resize, as the button keeps its distance from the window's top-left
    // corner.
    const QPoint band_in_window = left_child->mapTo(window_.get(), in_band);
    const QPoint inside_in_window = left_child->mapTo(window_.get(), QPoint(50, 20));
    send_mouse(left_child, QEvent::MouseMove, in_band, Qt::NoButton, Qt::NoButton);
    QCOMPARE(controller->cursor_widget(), left_child);
    QCOMPARE(left_child->cursor().shape(), Qt::SizeHorCursor);
    send_mouse(other_child, QEvent::MouseMove, QPoint(3, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(controller->cursor_widget(), other_child);
    // Without this attribute the widget has no cursor of its own and inherits one again. Leaving
    // it set would leave a resize cursor behind on the first button.
    QVERIFY(!left_child->testAttribute(Qt::WA_SetCursor));

    // A left press in the band is consumed and, without a system resize, resizes by hand.
    const QRect start = window_->geometry();
    // The press goes in at the native window, as it would from the platform, so it has to pass the
    // controller's filter before any button can see it.
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, band_in_window);
    QCOMPARE(controller->edges(), FramelessResizeController::LEFT);
    // The geometry at the press is kept, and the later size is measured from it.
    QCOMPARE(controller->start_geometry(), start);
    // The pointer goes 40 to the left. The left edge follows by 40 and the right edge stays, so
    // the window grows and does not shift.
    send_mouse(left_child, QEvent::MouseMove, in_band - QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window_->geometry().left(), start.left() - 40);
    QCOMPARE(window_->geometry().right(), start.right());
    // Leaving keeps the cursor while the resize lasts.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(other_child, &leave);
    QVERIFY(controller->cursor_widget() != nullptr);
    // The release clears both the edges and the cursor. The count of 0 clicks afterwards shows
    // that neither press nor release of the resize reached the button below.
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, band_in_window);
    QCOMPARE(controller->edges(), 0);
    QVERIFY(controller->cursor_widget() == nullptr);
    QCOMPARE(clicked.count(), 0);

    // A right press in the band goes on to the widget; a left press outside starts nothing.
    QSignalSpy pressed(left_child, &QPushButton::pressed);
    QTest::mousePress(window_->windowHandle(), Qt::RightButton, {}, band_in_window);
    QTest::mouseRelease(window_->windowHandle(), Qt::RightButton, {}, band_in_window);
    // At x 50 the point is on the button but outside the band, so this click gets through and
    // makes the single one that is counted.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, inside_in_window);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(controller->edges(), 0);

    // A press in the top band over the title bar resizes, and the title bar never sees it.
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, QPoint(400, 3));
    QCOMPARE(controller->edges(), FramelessResizeController::TOP);
    QVERIFY(!title_bar_->press_pending());
    // Ends the resize before the next press, which has to start from a clean state.
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, QPoint(400, 3));
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, QPoint(400, 15));
    QVERIFY(title_bar_->press_pending());
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, QPoint(400, 15));
}

void TestWindowChrome::resize_leaves_owned_windows_and_maximised_windows_alone()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    FramelessResizeController *controller = window_->veldran_resize_controller();

    // A tool window owned by the main window, beyond its right edge: its press is its own.
    QWidget owned(window_.get(), Qt::Tool);
    // Placed where a point, seen from the main window, counts as its right edge. Only a check of
    // which window the event belongs to keeps the controller from claiming the press.
    owned.setGeometry(window_->geometry().right() + 40, window_->y() + 100, 120, 80);
    auto *owned_button = new QPushButton(QStringLiteral("owned"), &owned);
    // The button fills the tool window, so the click at (10, 10) is sure to land on it.
    owned_button->setGeometry(0, 0, 120, 80);
    owned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owned));
    QSignalSpy owned_clicked(owned_button, &QPushButton::clicked);
    const QRect before = window_->geometry();
    QTest::mouseClick(owned.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(owned_clicked.count(), 1);
    QCOMPARE(window_->geometry(), before);
    QCOMPARE(controller->edges(), 0);
    // Hovering follows the same rule as pressing: no resize cursor may appear on a widget of
    // another window.
    send_mouse(owned_button, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    QVERIFY(controller->cursor_widget() == nullptr);

    // Maximised: no cursor, and a press in the band goes on without a resize.
    window_->showMaximized();
    QTRY_VERIFY(window_->isMaximized());
    // The same x of 2 would be the left band in a normal window; while maximised, the answer is 0,
    // meaning no edge.
    QCOMPARE(controller->edge_at(window_->mapToGlobal(QPoint(2, 300))), 0);
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, QPoint(2, 300));
    QCOMPARE(controller->edges(), 0);
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, QPoint(2, 300));
}

void TestWindowChrome::srgb_management()
{
    QSurfaceFormat before = QSurfaceFormat::defaultFormat();
    // Two settings that have nothing to do with colour are set first, to show that configuring the
    // colour space builds on the existing default format and does not start from an empty one.
    before.setSamples(4);
    before.setDepthBufferSize(16);
    QSurfaceFormat::setDefaultFormat(before);
    const QSurfaceFormat installed = veldran::shell::configure_default_srgb_surface();
    QCOMPARE(installed.colorSpace(), QSurfaceFormat::sRGBColorSpace);
    QCOMPARE(QSurfaceFormat::defaultFormat().colorSpace(), QSurfaceFormat::sRGBColorSpace);
    QCOMPARE(QSurfaceFormat::defaultFormat().samples(), 4);
    QCOMPARE(QSurfaceFormat::defaultFormat().depthBufferSize(), 16);

    SrgbWindowEventFilter *filter = veldran::shell::install_srgb_window_management(qApp);
    QVERIFY(filter != nullptr);
    // A second call gives back the filter already installed, even without naming the application.
    // Two filters would each handle the same windows.
    QCOMPARE(veldran::shell::install_srgb_window_management(), filter);
    QCOMPARE(qApp->findChildren<SrgbWindowEventFilter *>().size(), 1);

    // The counter is compared with its value at this point, not with zero, so windows seen earlier
    // do no harm.
    const int offered = filter->offered_windows();
    QWidget top_level;
    top_level.resize(50, 50);
    auto *child = new QWidget(&top_level);
    top_level.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top_level));
    // One more for the top-level window and nothing for the child inside it. Hiding and showing
    // the child again does not count either.
    QCOMPARE(filter->offered_windows(), offered + 1);
    child->hide();
    child->show();
    QCOMPARE(filter->offered_windows(), offered + 1);
    QEvent show(QEvent::Show);
    // The filter only watches: returning true would swallow the show event and keep it from the
    // window.
    QVERIFY(!filter->eventFilter(&top_level, &show));
    QVERIFY(!veldran::shell::apply_srgb_to_native_window(&top_level));
}

void TestWindowChrome::traffic_light_control()
{
    QWidget holder;
    // Lets pixels outside the round control stay fully transparent, which the check of the corner
    // pixel relies on.
    holder.setAttribute(Qt::WA_TranslucentBackground);
    auto *control = new CountingControl(QColor(QStringLiteral("#F0C030")), QStringLiteral("minimize"), &holder);
    holder.resize(20, 20);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QCOMPARE(control->size(), QSize(14, 14));
    QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    QCOMPARE(control->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(MacWindowControl::SYMBOL_COLOURS.value(QStringLiteral("close")), QColor(QStringLiteral("#6B3932")));

    QImage image = holder.grab(control->geometry()).toImage();
    // Near the middle only the body colour shows, because the symbol is drawn only while the group
    // of controls is hovered. The corner pixel lies outside the disc.
    QCOMPARE(image.pixelColor(7, 6), QColor(QStringLiteral("#F0C030")));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    // Works off paints still waiting from the start, which would otherwise be counted after the
    // reset to 0.
    QCoreApplication::processEvents();
    control->paints = 0;
    // The control is not hovered yet, so this changes nothing and must not cause a repaint.
    control->set_group_hovered(false);
    QCoreApplication::processEvents();
    QCOMPARE(control->paints, 0);
    control->set_group_hovered(true);
    // A repaint is only scheduled by the change and comes with a later turn of the event loop,
    // hence the retry.
    QTRY_VERIFY(control->paints > 0);
    image = holder.grab(control->geometry()).toImage();
    // The bar from y 6 to 8 is drawn half a pixel higher: row 6 is covered, row 7 half.
    QCOMPARE(image.pixelColor(7, 6), QColor(QStringLiteral("#736625")));
    QVERIFY(image.pixelColor(7, 7) != QColor(QStringLiteral("#736625")));

    control->setDown(true);
    image = holder.grab(control->geometry()).toImage();
    // Pressing darkens the body and leaves the symbol as it is. (3, 10) lies on the disc below the
    // bar. rgba() compares eight bits per channel, whereas QColor itself keeps finer values that
    // could differ after darker().
    QCOMPARE(image.pixelColor(3, 10).rgba(), QColor(QStringLiteral("#F0C030")).darker(125).rgba());
    QCOMPARE(image.pixelColor(7, 6), QColor(QStringLiteral("#736625")));
}

void TestWindowChrome::title_bar_screenshots()
{
    window_->resize(640, 120);
    window_->setStyleSheet(QStringLiteral("QMainWindow > QWidget#centralwidget { background:transparent; }"));
    // Writes one picture per mode, cut to the chrome and left for a person to look at; the test
    // itself only fails if the window does not appear or the file cannot be saved.
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        window_->mode = mode;
        title_bar_->apply_appearance();
        // A null name gives the "Untitled" title, so the pictures do not depend on any project.
        title_bar_->set_project_state(QString());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QPixmap shot = window_->grab(window_->veldran_window_chrome()->geometry());
        QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("title-bar-%1.png").arg(mode))));
    }
}

// Creates the application object that qApp refers to in init(). The include after it is needed
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestWindowChrome)
#include "test_window_chrome.moc"
