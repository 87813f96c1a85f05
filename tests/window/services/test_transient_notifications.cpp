// Toasts: the floating lane's widgets, width and place, the fade sequence and its timer.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "analysis/corpus/corpus_table.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "widgets/calm_notification_lane_frame.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <string>

// Drives the toast of a real Main window and checks what it leaves in the lane, the label, the two
// animations and the timer. show_toast() sizes and places the lane and starts the fade-in and the
// timer; when the timer ends, fade_out_transient_notification() takes over, and the end of the
// fade-out hides the lane and clears notification_active. The fading tests push the animations on
// with setCurrentTime() and call the fade-out themselves, so they need not wait for real time.
// Each test builds its own Main, while the environment set in initTestCase() and the temporary
// folder are shared by all of them.
class TestTransientNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void lane_is_built_hidden_over_the_workspace_shell();
    void width_and_place_data();
    void width_and_place();
    void duration_data();
    void duration();
    void markup_in_a_message_is_shown_as_written();
    void fading_sequence();
    void a_new_toast_during_the_fade_out();
    void a_new_toast_with_the_same_text_starts_over();
    void resizing_the_parent_recentres_the_lane();
    void a_toast_from_before_the_first_layout_shows_whole();
    void the_open_time_reads_with_a_point_in_a_comma_locale();
    void colours_follow_the_mode_data();
    void colours_follow_the_mode();
    void closing_hides_the_toast();

private:
    // A project of one short text saved under `name` in the test's own folder; its path.
    QString saved_one_text_project(const QString &name)
    {
        // The row is built under the same name that file_names lists, so the saved project holds
        // one file and the text belonging to it. The two start-up tests need a project that
        // load_state() can open, because the toast they read is the one raised by opening it.
        veldran::storage::ProjectPayload payload;
        payload.file_names = QStringList{QStringLiteral("Stored")};
        payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("Stored"), {QStringLiteral("[Ann] hello")});
        const QString path = config_home_.filePath(name);
        veldran::storage::save_project(path, payload);
        return path;
    }

    // Held as a member so the folder outlives each single test; QTemporaryDir deletes it with its
    // contents when the test object is destroyed.
    QTemporaryDir config_home_;
};

void TestTransientNotifications::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Must come before the first Main is built. Qt takes the place of settings from
    // XDG_CONFIG_HOME on Linux, so a window built earlier could read and write the settings of
    // whoever runs the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    veldran_init_resources();
}

void TestTransientNotifications::lane_is_built_hidden_over_the_workspace_shell()
{
    Main window;
    CalmNotificationLaneFrame *lane = window.services_part().services_area().toast().notification_lane;
    QVERIFY(lane != nullptr);
    QCOMPARE(lane->objectName(), QString("veldranNotificationLane"));
    // Floating over the workspace, beside the rail, in no layout.
    QCOMPARE(lane->parentWidget(), window.controls().calm_workspace_shell.data());
    // This is the size before any toast. The first show_toast() replaces the 180 with a width
    // worked out from the message, so 180 appears in no later test.
    QCOMPARE(lane->size(), QSize(180, 32));
    // Equal minimum and maximum sizes make the lane's size fixed, so it changes when the code sets
    // it and not through a size hint.
    QCOMPARE(lane->minimumSize(), lane->maximumSize());
    QCOMPARE(lane->radius(), 12.0);
    QVERIFY(lane->testAttribute(Qt::WA_StyledBackground));
    // Clicks over a toast go through to the workspace below. The label needs the same attribute,
    // checked further down, since it covers the inside of the lane.
    QVERIFY(lane->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(window.controls().calm_workspace_shell->layout()->indexOf(lane) < 0);
    // The 16 px on each side are the 32 px that width_and_place() takes off the lane's width to
    // get the room left for the text.
    QCOMPARE(lane->layout()->contentsMargins(), QMargins(16, 0, 16, 0));
    QCOMPARE(lane->layout()->spacing(), 0);
    // The background is transparent here because the lane's colours are not in the style sheet;
    // colours_follow_the_mode() reads them from fill_colour() and outline_colour(). The rule
    // selects by object name, so renaming the lane without changing the selector would lose the
    // style.
    QCOMPARE(lane->styleSheet(), QString("QFrame#veldranNotificationLane {background-color: transparent;border: "
                                         "none;padding: 0; margin: 0;}"));

    QLabel *label = window.services_part().services_area().toast().toast_label;
    QCOMPARE(label->parentWidget(), lane);
    QCOMPARE(label->objectName(), QString("veldranToast"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    // A message too long for one line goes on in further lines.
    QVERIFY(label->wordWrap());
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(label->styleSheet(), QString("QLabel#veldranToast {background-color: transparent;color: #FFFFFF;border: "
                                          "none;padding: 0;font-size: 11px; font-weight: 400;}"));

    // isHidden() tells whether the widget itself is hidden. isVisible() would prove nothing here,
    // being false for each child of a window that has not been shown.
    QVERIFY(lane->isHidden() && label->isHidden());
    QVERIFY(!window.services_part().services_area().toast().notification_active);
    QCOMPARE(window.services_part().services_area().toast().toast_opacity_effect->opacity(), 0.0);
    // The effect sits on the lane and not on the label, so one opacity fades the frame and its
    // text together.
    QCOMPARE(lane->graphicsEffect(), window.services_part().services_area().toast().toast_opacity_effect.data());
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->duration(), 140);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->easingCurve().type(),
             QEasingCurve::OutCubic);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->startValue(), QVariant(0.0));
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->endValue(), QVariant(1.0));
    // No start value is checked for the fade-out, because it is set each time a fade-out begins;
    // see fading_sequence().
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->duration(), 190);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->easingCurve().type(),
             QEasingCurve::InCubic);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->endValue(), QVariant(0.0));
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->parent(), &window);
    QCOMPARE(window.services_part().services_area().toast().toast_timer->parent(), &window);
    // A repeating timer would call for another fade-out after each interval, so one toast must
    // give one timeout.
    QVERIFY(window.services_part().services_area().toast().toast_timer->isSingleShot());
    QVERIFY(!window.services_part().services_area().toast().toast_timer->isActive());
}

void TestTransientNotifications::width_and_place_data()
{
    QTest::addColumn<QSize>("parent");
    QTest::addColumn<QString>("message");  // "long" for a text wider than the parent
    QTest::addColumn<int>("width");        // -1: 42 more than the text's advance
    QTest::addColumn<QPoint>("place");     // -1 for x: centred

    // An empty text has an advance of 0, and 0 + 42 is raised to the minimum of 160. The place
    // follows from that: x is (900 - 160) / 2 = 370, and y is 600 - 32 - 14 = 554, which leaves 14
    // px under the lane.
    QTest::newRow("an empty message shows the bare frame") << QSize(900, 600) << "" << 160 << QPoint(370, 554);
    QTest::newRow("a short message") << QSize(900, 600) << "Saved." << 160 << QPoint(370, 554);
    // The width depends on the font of the machine, so it is worked out in the test. The row holds
    // while the advance plus 42 lies between 160 and 520; a font that takes 40 letters past either
    // limit would need another count.
    QTest::newRow("a message wider than the minimum") << QSize(900, 600) << QString(40, 'W') << -1 << QPoint(-1, 554);
    QTest::newRow("never wider than 520") << QSize(2000, 600) << "long" << 520 << QPoint(740, 554);
    QTest::newRow("a parent 300 wide, short") << QSize(300, 200) << "Saved." << 160 << QPoint(70, 154);
    // The lane keeps 14 px free on both sides, and 300 - 28 = 272 is less than 520, so the parent
    // sets the limit here.
    QTest::newRow("a parent 300 wide, long") << QSize(300, 200) << "long" << 272 << QPoint(14, 154);
    // 100 - 28 gives 72, which is below the 80 px the lane keeps at the least, so it is 80 wide
    // and x is (100 - 80) / 2 = 10.
    QTest::newRow("a parent 100 wide") << QSize(100, 200) << "Saved." << 80 << QPoint(10, 154);
    // 46 is exactly the lane's 32 px and the 14 px under it, so y comes to 0; the next row, one
    // pixel higher, gives 1.
    QTest::newRow("a parent 46 high") << QSize(300, 46) << "Saved." << 160 << QPoint(70, 0);
    QTest::newRow("a parent 47 high") << QSize(300, 47) << "Saved." << 160 << QPoint(70, 1);
    // Centring would give x = (60 - 80) / 2 = -10 and y = 40 - 46 = -6. Both are raised to 0, so
    // the lane starts at the parent's corner and runs over its right edge.
    QTest::newRow("a parent narrower than the lane") << QSize(60, 40) << "Saved." << 80 << QPoint(0, 0);
}

void TestTransientNotifications::width_and_place()
{
    QFETCH(QSize, parent);
    QFETCH(QString, message);
    QFETCH(int, width);
    QFETCH(QPoint, place);

    Main window;
    QWidget holder;
    holder.resize(parent);
    // Moving the lane into a plain widget lets each row choose the parent's size without the
    // window's layout having a say. It has to happen before show_toast(), which measures the
    // parent; setParent() also hides the lane, and the toast shows it again. The holder owns the
    // lane from here on and deletes it at the end of the test, before the window goes.
    window.services_part().services_area().toast().notification_lane->setParent(&holder);
    if (message == "long") {
        message = QString(200, 'M');
    }
    window.show_toast(message);

    const int advance =
        QFontMetrics(window.services_part().services_area().toast().toast_label->font()).horizontalAdvance(message);
    // The advance is measured in the label's own font. This check makes sure the 11 px of the
    // style sheet have reached that font, as the expected widths would otherwise rest on another
    // size.
    QCOMPARE(window.services_part().services_area().toast().toast_label->font().pixelSize(), 11);
    const int expected_width = width < 0 ? advance + 42 : width;
    QWidget *lane = window.services_part().services_area().toast().notification_lane;
    QLabel *label = window.services_part().services_area().toast().toast_label;
    QCOMPARE(lane->width(), expected_width);
    // What does not fit one line goes on in further lines, the lane as tall as they are and
    // 8 px more above and below; it is placed by its height.
    const int room = expected_width - 32;
    const int height = advance <= room ? 32 : label->heightForWidth(room) + 16;
    // Guards the line above: the height is taken from the label itself, so a label that did not
    // wrap would agree with its own wrong answer. More than 48 means that the text alone takes
    // over 32 px, which is several lines of an 11 px font.
    QVERIFY2(advance <= room || height > 32 + 16, qPrintable(QString::number(height)));
    QCOMPARE(lane->height(), height);
    const int x = place.x() < 0 ? (parent.width() - expected_width) / 2 : place.x();
    // The bottom edge stays where it is and the lane grows upwards. With a height of 96 in the
    // parent 200 high, y is 154 - 64 = 90, and 90 + 96 = 186 still leaves 14 px below.
    const int y = place.y() > 0 ? place.y() - (height - 32) : 0;
    QCOMPARE(lane->pos(), QPoint(x, std::max(0, y)));
    // The holder is never shown, so isVisible() would be false; isVisibleTo() asks whether the
    // lane would be seen if the holder were.
    QVERIFY(lane->isVisibleTo(&holder));
    QCOMPARE(label->text(), message);
}

void TestTransientNotifications::duration_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("timer");

    // -1.0 is a mark for the test and not a duration: it selects the call without a second
    // argument. That is why the negative row uses -5.0.
    QTest::newRow("the default") << -1.0 << 3000;
    QTest::newRow("0") << 0.0 << 500;
    // Everything below 500 is raised to 500, zero and negative values included. The rows 499 and
    // 500 stand on both sides of that limit.
    QTest::newRow("negative") << -5.0 << 500;
    QTest::newRow("499") << 499.0 << 500;
    QTest::newRow("500") << 500.0 << 500;
    QTest::newRow("a fraction is cut") << 3000.9 << 3000;
    QTest::newRow("4000") << 4000.0 << 4000;
}

void TestTransientNotifications::duration()
{
    QFETCH(double, duration);
    QFETCH(int, timer);

    Main window;
    if (duration == -1.0) {
        window.show_toast("Saved.");
    } else {
        window.show_toast("Saved.", duration);
    }
    QVERIFY(window.services_part().services_area().toast().toast_timer->isActive());
    QCOMPARE(window.services_part().services_area().toast().toast_timer->interval(), timer);
}

void TestTransientNotifications::markup_in_a_message_is_shown_as_written()
{
    Main window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString message = "Exported <b>a</b>.txt & <i>b</i>";
    window.show_toast(message);
    QCOMPARE(window.services_part().services_area().toast().toast_label->text(), message);
    // The text alone would not show the difference, since a QLabel returns the string it was given
    // even when it draws it as rich text. Its default format guesses from the content and would
    // take these tags for markup.
    QCOMPARE(window.services_part().services_area().toast().toast_label->textFormat(), Qt::PlainText);
    // Laid out as plain text, the tags take their room.
    QVERIFY(
        window.services_part().services_area().toast().toast_label->sizeHint().width() >=
        QFontMetrics(window.services_part().services_area().toast().toast_label->font()).horizontalAdvance(message));
}

void TestTransientNotifications::fading_sequence()
{
    Main window;
    window.show();
    window.show_toast("Saved.", 800);
    QVERIFY(window.services_part().services_area().toast().notification_active);
    QVERIFY(window.services_part().services_area().toast().notification_lane->isVisible() &&
            window.services_part().services_area().toast().toast_label->isVisible());
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->state(), QAbstractAnimation::Running);

    // The timer's end begins the fade-out from where the fade-in stands.
    window.services_part().services_area().toast().toast_fade_in->setCurrentTime(70);
    // Half of the time is not half of the opacity: OutCubic at 70 of 140 ms gives 1 - 0.5³ =
    // 0.875. The test reads the value instead of assuming it, and needs it strictly between the
    // two ends so that it can be told from a fixed start value.
    const qreal halfway = window.services_part().services_area().toast().toast_opacity_effect->opacity();
    QVERIFY(halfway > 0.0 && halfway < 1.0);
    window.services_part().services_area().fade_out_transient_notification();
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->state(), QAbstractAnimation::Stopped);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->state(), QAbstractAnimation::Running);
    // Starting from the present opacity avoids a jump: a fixed start of 1.0 would flash the toast
    // brighter just before it goes. The duration stays 190 ms even though there is less to fade.
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->startValue().toReal(), halfway);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->duration(), 190);
    // A toast that is fading out still counts as active; the flag falls when the fade-out has
    // finished.
    QVERIFY(window.services_part().services_area().toast().notification_active);

    // The end of the fade-out hides everything.
    window.services_part().services_area().toast().toast_fade_out->setCurrentTime(190);
    // Setting the time to the full 190 ms ends the animation at once and emits its finished
    // signal, so the hiding has been done by the time this line runs.
    QVERIFY(!window.services_part().services_area().toast().notification_active);
    QVERIFY(window.services_part().services_area().toast().notification_lane->isHidden() &&
            window.services_part().services_area().toast().toast_label->isHidden());
    QVERIFY(!window.services_part().services_area().toast().toast_timer->isActive());

    // Without an active toast the fade-out does nothing; hiding twice is harmless.
    window.services_part().services_area().fade_out_transient_notification();
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->state(), QAbstractAnimation::Stopped);
    window.services_part().hide_transient_notification();
    QVERIFY(window.services_part().services_area().toast().notification_lane->isHidden());

    // Left to the event loop, a short toast runs its course.
    window.show_toast("Again.", 0);
    // The 0 becomes 500 ms, and the fade-out adds 190, so the toast should be gone after about 700
    // ms. The 5000 ms are room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(window.services_part().services_area().toast().notification_lane->isHidden(), 5000);
    QVERIFY(!window.services_part().services_area().toast().notification_active);
}

void TestTransientNotifications::a_new_toast_during_the_fade_out()
{
    Main window;
    window.show();
    window.show_toast("First.", 3000);
    window.services_part().services_area().toast().toast_fade_in->setCurrentTime(140);
    window.services_part().services_area().fade_out_transient_notification();
    window.services_part().services_area().toast().toast_fade_out->setCurrentTime(95);
    // At 95 of 190 ms InCubic has covered 0.5³ = 0.125 of the way, so the opacity is about 0.875.
    // The check proves that the fade-out was really under way before the second toast comes.
    QVERIFY(window.services_part().services_area().toast().toast_opacity_effect->opacity() < 1.0);

    window.show_toast("Second.", 4000);
    // The fade-out is stopped, not ended: the lane stays and fades in anew from 0.0.
    QCOMPARE(window.services_part().services_area().toast().toast_fade_out->state(), QAbstractAnimation::Stopped);
    QVERIFY(window.services_part().services_area().toast().notification_lane->isVisible());
    QVERIFY(window.services_part().services_area().toast().notification_active);
    QCOMPARE(window.services_part().services_area().toast().toast_label->text(), QString("Second."));
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->state(), QAbstractAnimation::Running);
    // At 1 ms of 140 the fade-in already stands at about 0.02, so a value under 0.01 means that it
    // has only just begun. The 0.875 of the broken-off fade-out must not be carried over.
    QVERIFY(window.services_part().services_area().toast().toast_opacity_effect->opacity() < 0.01);
    QCOMPARE(window.services_part().services_area().toast().toast_timer->interval(), 4000);
}

void TestTransientNotifications::a_new_toast_with_the_same_text_starts_over()
{
    Main window;
    window.show();
    window.show_toast("Same.", 3000);
    window.services_part().services_area().toast().toast_fade_in->setCurrentTime(140);
    // The first toast must stand at full opacity here, or the low value after the second call
    // would not prove a new start.
    QCOMPARE(window.services_part().services_area().toast().toast_opacity_effect->opacity(), 1.0);
    // A timer left running from here would far outlast the toast.
    window.services_part().services_area().toast().toast_timer->start(100000);
    window.show_toast("Same.", 3000);
    QVERIFY(window.services_part().services_area().toast().toast_opacity_effect->opacity() < 0.01);
    QCOMPARE(window.services_part().services_area().toast().toast_fade_in->state(), QAbstractAnimation::Running);
    QVERIFY(window.services_part().services_area().toast().toast_timer->isActive());
    QCOMPARE(window.services_part().services_area().toast().toast_timer->interval(), 3000);
    // Restarted, not left running. A coarse timer may fire up to a twentieth of its interval
    // late, so the time left can read a little over 3000; one left running reads near 100000.
    QVERIFY(window.services_part().services_area().toast().toast_timer->remainingTime() < 10000);
}

void TestTransientNotifications::resizing_the_parent_recentres_the_lane()
{
    Main window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.show_toast("Saved.");
    const QWidget *workspace = window.controls().calm_workspace_shell;
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, which is where the
    // extra 1 beside the 14 px gap comes from.
    QCOMPARE(window.services_part().services_area().toast().notification_lane->geometry().bottom(),
             workspace->height() - 14 - 1);

    window.resize(1000, 760);
    // The new size reaches the workspace through the layout and its events, so the place is tried
    // until it fits. Workspace sizes are read anew at each try.
    QTRY_COMPARE(window.services_part().services_area().toast().notification_lane->pos(),
                 QPoint((workspace->width() - 160) / 2, workspace->height() - 32 - 14));
    QCOMPARE(window.services_part().services_area().toast().notification_lane->width(), 160);

    // Moved into another widget, the lane follows that widget's size instead.
    QWidget other(window.centralwidget);
    other.setGeometry(0, 0, 400, 300);
    other.show();
    window.services_part().services_area().toast().notification_lane->setParent(&other);
    other.resize(500, 320);
    // No waiting is needed here, as resizing a visible child widget delivers its resize event at
    // once. x is (500 - 160) / 2 = 170.
    QCOMPARE(window.services_part().services_area().toast().notification_lane->pos(), QPoint(170, 320 - 32 - 14));
    // Gives the lane back before the other widget goes out of scope, which would delete it along
    // with its children while the window is still there.
    window.services_part().services_area().toast().notification_lane->setParent(window.controls().calm_workspace_shell);
}

// Start-up opens the command line's project before the window is shown, while the
// workspace shell is still a few pixels wide: the toast must not keep that width.
void TestTransientNotifications::a_toast_from_before_the_first_layout_shows_whole()
{
    const QString path = saved_one_text_project(QStringLiteral("Study.veldran"));

    Main window;
    QVERIFY(window.load_state(path));
    // Taken from the stored message and not from the label, so the label's text can be compared
    // with it after the layout.
    const QString message = window.services_part().services_area().toast().message;
    QVERIFY(message.startsWith(QStringLiteral("Project opened in ")));
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int advance =
        QFontMetrics(window.services_part().services_area().toast().toast_label->font()).horizontalAdvance(message);
    // Retried because the lane gets its full width only once the layout has given the workspace
    // its real size. No limit of 520 is applied, as this message is short.
    QTRY_COMPARE(window.services_part().services_area().toast().notification_lane->width(),
                 std::max(160, advance + 42));
    // With the lane 42 px wider than the text and 32 px of margins, the label has 10 px to spare,
    // so the message stays on one line.
    QVERIFY(window.services_part().services_area().toast().toast_label->width() >= advance);
    QCOMPARE(window.services_part().services_area().toast().toast_label->text(), message);
    const QWidget *workspace = window.controls().calm_workspace_shell;
    QCOMPARE(
        window.services_part().services_area().toast().notification_lane->pos(),
        QPoint((workspace->width() - window.services_part().services_area().toast().notification_lane->width()) / 2,
               workspace->height() - 32 - 14));
}

// A researcher whose system writes decimals with a comma reads the same toast as everyone:
// every other time in the window has a point.
void TestTransientNotifications::the_open_time_reads_with_a_point_in_a_comma_locale()
{
    // Copied into a string because the pointer from setlocale() may be overwritten by the next
    // call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The locale belongs to the whole process, so it has to be put back even when a check fails or
    // the test is skipped, both of which return early. The guard is declared after the string it
    // reads and so runs before that string is destroyed.
    const auto restore = qScopeGuard([&before] { std::setlocale(LC_ALL, before.c_str()); });
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        QSKIP("this machine has no German locale");
    }
    const QString path = saved_one_text_project(QStringLiteral("Comma.veldran"));

    Main window;
    QVERIFY(window.load_state(path));
    const QString message = window.services_part().services_area().toast().message;
    // Matches the whole message with exactly two decimals: 0.12 passes and 0,12 does not.
    QVERIFY2(QRegularExpression(QStringLiteral("^Project opened in \\d+\\.\\d\\d seconds$")).match(message).hasMatch(),
             qPrintable(message));
}

void TestTransientNotifications::colours_follow_the_mode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("outline");

    QTest::newRow("light") << "light" << QColor(55, 62, 70, 224) << QColor(255, 255, 255, 105);
    QTest::newRow("dark") << "dark" << QColor(43, 50, 58, 232) << QColor(125, 139, 151, 105);
    QTest::newRow("anything else is dark") << "system" << QColor(43, 50, 58, 232) << QColor(125, 139, 151, 105);
}

void TestTransientNotifications::colours_follow_the_mode()
{
    QFETCH(QString, mode);
    QFETCH(QColor, fill);
    QFETCH(QColor, outline);

    Main window;
    window.show_toast("Saved.");
    const int width = window.services_part().services_area().toast().notification_lane->width();
    // The mode is written straight into the shared state, so the test asks for the restyling
    // itself. The toast is already showing by then, which lets the last two checks see whether its
    // timer and width were touched.
    window.appearance_shared().appearance.appearance_mode = mode;
    window.services_shared().style_transient_notification();
    QCOMPARE(window.services_part().services_area().toast().notification_lane->fill_colour(), fill);
    QCOMPARE(window.services_part().services_area().toast().notification_lane->outline_colour(), outline);
    // Restyling leaves the toast's timing and size alone.
    QVERIFY(window.services_part().services_area().toast().toast_timer->isActive());
    QCOMPARE(window.services_part().services_area().toast().notification_lane->width(), width);
}

void TestTransientNotifications::closing_hides_the_toast()
{
    Main window;
    window.show();
    // A minute is far longer than the test runs, so it must be the closing that hides the toast
    // and stops the timer, and not the toast's own end.
    window.show_toast("Saved.", 60000);
    QVERIFY(window.close());
    QVERIFY(!window.services_part().services_area().toast().notification_active);
    QVERIFY(window.services_part().services_area().toast().notification_lane->isHidden());
    QVERIFY(!window.services_part().services_area().toast().toast_timer->isActive());
}

// Builds the application object that widgets need before they can be made, then runs the private
// slots. The moc include after it is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestTransientNotifications)
#include "test_transient_notifications.moc"
