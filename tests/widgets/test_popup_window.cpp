// The popup base: finishing once, Escape and Return, the Tab route, the initial focus,
// dragging by the title strip and the painted card.

#include "widgets/screen_areas.h"
#include "widgets/veldran_compact_action_popup.h"
#include "widgets/veldran_popup_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using veldran::widgets::ScreenArea;

// Lets QTest columns carry the modifiers. The macro specialises a Qt template and so has to stand
// at global scope, outside the unnamed namespace, and before the first use of the type.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// A popup whose default button the test chooses.
class TestPopup : public VeldranPopupWindow {
public:
    using VeldranPopupWindow::VeldranPopupWindow;
    // Null means no default button, as in the base class. The pointer is borrowed: the button is a
    // child of the popup.
    QPushButton *preferred = nullptr;
    QPushButton *default_button() const override { return preferred; }
    using VeldranPopupWindow::focusNextPrevChild;
    // The hand-overs to the window system's move, which the offscreen platform refuses.
    int system_moves = 0;
    // The answer begin_system_move() gives. False makes the popup follow the pointer itself, true
    // leaves the moving to the system.
    bool system_takes_moves = false;
    // Counts each attempt, refused or not, and moves nothing. With system_takes_moves set the
    // popup therefore stays where it is.
    bool begin_system_move() override
    {
        ++system_moves;
        return system_takes_moves;
    }
};

// A body of fixed size whose controls the test places by hand.
QWidget *add_canvas(VeldranPopupWindow &popup, const QSize &size)
{
    // The canvas has no layout, so the positions given to its children are kept exactly as set.
    auto *canvas = new QWidget(&popup);
    canvas->setFixedSize(size);
    popup.body_layout->addWidget(canvas);
    return canvas;
}

QPushButton *button_at(QWidget *canvas, const QString &name, const QRect &geometry)
{
    auto *button = new QPushButton(name, canvas);
    // The name serves as the button's text and as its object name; focus_name() and findChild() go
    // by the latter.
    button->setObjectName(name);
    // The rectangle is relative to the canvas, not to the popup.
    button->setGeometry(geometry);
    return button;
}

// Keyboard focus takes effect in the active window, so tests that read or move the focus go
// through here first.
void show_active(QWidget &popup)
{
    popup.show();
    popup.activateWindow();
    // QVERIFY returns from the function it stands in. A failure is recorded for the running test
    // but ends this helper, not its caller.
    QVERIFY(QTest::qWaitForWindowActive(&popup));
}

// An empty name means that nothing has the focus, or a widget that was given no name.
QString focus_name() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

// Delivers one event straight to the widget, so a test can choose freely which buttons count as
// held. For a move, button is NoButton and buttons holds the pressed ones. The real pointer stays
// where it is.
void send_mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                const QPoint &global, bool *accepted = nullptr)
{
    // The local position is worked out at the time of sending, because the popup may have moved
    // since the last event. The global position is what the test fixes.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    // sendEvent() returns once the event has been handled, so the results can be checked on the
    // next line.
    QApplication::sendEvent(target, &event);
    if (accepted != nullptr) {
        *accepted = event.isAccepted();
    }
}

}  // namespace

// A new popup is built in each test, so no result, focus or drag carries over from one to the
// next.
class TestPopupWindow : public QObject {
    Q_OBJECT

private slots:
    void starts_hidden_unfinished_without_result();
    void finish_with_keeps_the_first_result();
    void closing_gives_the_escape_result_once();
    void escape_finishes_whatever_the_modifiers_data();
    void escape_finishes_whatever_the_modifiers();
    void return_and_enter_leave_the_popup_open_data();
    void return_and_enter_leave_the_popup_open();
    void tab_follows_rows_and_wraps_data();
    void tab_follows_rows_and_wraps();
    void tab_passes_over_disabled_and_hidden_controls();
    void views_and_editors_pass_tab_on();
    void tab_without_candidates_keeps_the_focus();
    void marked_buttons_keep_their_focus_policy();
    void initial_focus_data();
    void initial_focus();
    void dragging_stops_at_each_edge_data();
    void dragging_stops_at_each_edge();
    void a_popup_wider_than_the_screen_stays_pinned_left();
    void moves_need_the_left_button_held();
    void only_a_drag_hands_the_popup_to_the_system();
    void releases_are_swallowed_and_right_presses_pass();
    void drag_position_on_two_screens_data();
    void drag_position_on_two_screens();
    void card_is_transparent_outside_and_strip_on_top();
    void compact_popup_keeps_the_bottom_gap();
    void fit_wrapped_label_data();
    void fit_wrapped_label();
};

void TestPopupWindow::starts_hidden_unfinished_without_result()
{
    VeldranPopupWindow popup(QStringLiteral("Title"));
    QVERIFY(popup.isHidden());
    QVERIFY(!popup.is_finished());
    QVERIFY(!popup.result_value().isValid());
    QCOMPARE(popup.objectName(), QStringLiteral("veldranPopupWindow"));
    QVERIFY(popup.windowFlags().testFlag(Qt::Tool));
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(popup.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    // Closing must not delete the popup: the result is read after it has closed, and the popups in
    // these tests live on the stack.
    QVERIFY(!popup.testAttribute(Qt::WA_DeleteOnClose));
    // Window modality blocks the windows the popup belongs to, not the whole application.
    QCOMPARE(popup.windowModality(), Qt::WindowModal);
    QCOMPARE(popup.title_label->text(), QStringLiteral("Title"));
    QCOMPARE(popup.title_label->height(), 28);
    // Left, top, right, bottom. The compact popup widens the bottom margin; see
    // compact_popup_keeps_the_bottom_gap().
    QCOMPARE(popup.body_layout->contentsMargins(), QMargins(18, 12, 18, 14));
    QCOMPARE(popup.body_layout->spacing(), 6);
    QVERIFY(popup.action_buttons().isEmpty());
    // The base class offers no actions and no default; derived popups override both.
    QVERIFY(popup.default_button() == nullptr);
    QVERIFY(!popup.is_resizable_popup());
}

void TestPopupWindow::finish_with_keeps_the_first_result()
{
    VeldranPopupWindow popup(QStringLiteral("Title"));
    QSignalSpy finished(&popup, &VeldranPopupWindow::finished);
    popup.show();
    popup.finish_with(QStringLiteral("replace"));
    QVERIFY(popup.isHidden());
    // Shown again so that a second hide could be seen at the end of the test.
    popup.show();
    // A value of another type, so that an overwritten result could not be mistaken for the first
    // one.
    popup.finish_with(false);
    QCOMPARE(popup.result_value(), QVariant(QStringLiteral("replace")));
    QCOMPARE(finished.count(), 1);
    // The second call does not hide the popup again.
    QVERIFY(popup.isVisible());
}

void TestPopupWindow::closing_gives_the_escape_result_once()
{
    VeldranPopupWindow before(QStringLiteral("Title"));
    QSignalSpy before_finished(&before, &VeldranPopupWindow::finished);
    before.show();
    // close() returns true when the window agreed to close. A close by the window system has to
    // finish the popup as Escape does.
    QVERIFY(before.close());
    QVERIFY(!before.result_value().isValid());
    QVERIFY(before.is_finished());
    QCOMPARE(before_finished.count(), 1);

    VeldranPopupWindow after(QStringLiteral("Title"));
    QSignalSpy after_finished(&after, &VeldranPopupWindow::finished);
    after.show();
    // The popup is finished before it is closed, so the close must neither replace 7 by the escape
    // result nor emit finished a second time.
    after.finish_with(7);
    after.show();
    QVERIFY(after.close());
    QCOMPARE(after.result_value(), QVariant(7));
    QCOMPARE(after_finished.count(), 1);
}

void TestPopupWindow::escape_finishes_whatever_the_modifiers_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The conversion is needed: Qt::NoModifier on its own is a single enum value, and QTest
    // insists that the type of the data matches that of the column.
    QTest::newRow("plain") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("control and alt") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
}

void TestPopupWindow::escape_finishes_whatever_the_modifiers()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TestPopup popup(QStringLiteral("Title"));
    // The key is sent to a focused field and not to the popup, which checks that a child does not
    // keep Escape to itself.
    auto *field = new QLineEdit(&popup);
    field->setObjectName(QStringLiteral("field"));
    popup.body_layout->addWidget(field);
    QSignalSpy finished(&popup, &VeldranPopupWindow::finished);
    show_active(popup);
    // After show_active(), since the popup chooses its own initial focus when it opens.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape, modifiers);
    QCOMPARE(finished.count(), 1);
    QVERIFY(popup.isHidden());
    // None: a popup that sets no escape result of its own finishes without one.
    QVERIFY(!popup.result_value().isValid());
}

void TestPopupWindow::return_and_enter_leave_the_popup_open_data()
{
    // The key travels as an int and is turned back into Qt::Key when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("return in a field") << int(Qt::Key_Return) << QStringLiteral("field");
    QTest::newRow("enter in a field") << int(Qt::Key_Enter) << QStringLiteral("field");
    // The hardest case: the button is both the default and in focus, yet Return must not press it.
    QTest::newRow("return on the default button") << int(Qt::Key_Return) << QStringLiteral("ok");
}

void TestPopupWindow::return_and_enter_leave_the_popup_open()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    TestPopup popup(QStringLiteral("Title"));
    auto *field = new QLineEdit(&popup);
    field->setObjectName(QStringLiteral("field"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &popup);
    ok->setObjectName(QStringLiteral("ok"));
    // Set before the popup is shown, so that it is already in place when the popup prepares its
    // keyboard handling.
    popup.preferred = ok;
    popup.body_layout->addWidget(field);
    popup.body_layout->addWidget(ok);
    QSignalSpy finished(&popup, &VeldranPopupWindow::finished);
    // Watched separately from finished, because the button here is connected to nothing: a click
    // on it would not finish the popup and would otherwise go unnoticed.
    QSignalSpy clicked(ok, &QPushButton::clicked);
    show_active(popup);
    QWidget *target = popup.findChild<QWidget *>(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(popup.isVisible());
}

void TestPopupWindow::tab_follows_rows_and_wraps_data()
{
    QTest::addColumn<int>("second_row_top");
    QTest::addColumn<QStringList>("order");
    // Buttons 20 px high: "a" at top 0 (centre 10), "b" left of it and lower down, "c" below.
    QTest::newRow("12 px apart: one row, left to right") << 12 << QStringList{"b", "a", "c"};
    // With its top at 13, "b" has its centre at 23, which is 13 from the centre of "a" at 10, and
    // starts a row of its own. At 12 the centres are 12 apart and still share a row, where "b" at
    // x = 10 comes before "a" at x = 100.
    QTest::newRow("13 px apart: two rows") << 13 << QStringList{"a", "b", "c"};
}

void TestPopupWindow::tab_follows_rows_and_wraps()
{
    QFETCH(int, second_row_top);
    QFETCH(QStringList, order);
    TestPopup popup(QStringLiteral("Title"));
    QWidget *canvas = add_canvas(popup, QSize(300, 120));
    // Created in an order unlike the screen order, so Qt's own chain would differ.
    button_at(canvas, QStringLiteral("c"), QRect(10, 80, 60, 20));
    button_at(canvas, QStringLiteral("b"), QRect(10, second_row_top, 60, 20));
    button_at(canvas, QStringLiteral("a"), QRect(100, 0, 60, 20));
    show_active(popup);
    // Starts at the first control of the expected order, so the recorded route can be compared
    // with it directly.
    popup.findChild<QWidget *>(order.first())->setFocus();
    QStringList forward{focus_name()};
    // As many steps as there are controls: with three of them the record holds four names, and the
    // last one shows the wrap to the start.
    for (int step = 0; step < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focus_name();
    }
    QCOMPARE(forward, order + QStringList{order.first()});
    // The focus is back on the first control here, so one step backwards has to wrap to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focus_name(), order.last());
}

void TestPopupWindow::tab_passes_over_disabled_and_hidden_controls()
{
    TestPopup popup(QStringLiteral("Title"));
    QWidget *canvas = add_canvas(popup, QSize(400, 40));
    button_at(canvas, QStringLiteral("a"), QRect(0, 0, 60, 20));
    button_at(canvas, QStringLiteral("disabled"), QRect(80, 0, 60, 20))->setEnabled(false);
    // Hidden explicitly before the popup is shown, so showing the popup does not bring the button
    // back.
    button_at(canvas, QStringLiteral("hidden"), QRect(160, 0, 60, 20))->hide();
    button_at(canvas, QStringLiteral("d"), QRect(240, 0, 60, 20));
    show_active(popup);
    popup.findChild<QWidget *>(QStringLiteral("a"))->setFocus();
    // The four buttons lie in one row, and the step from "a" at x = 0 must reach "d" at x = 240,
    // past both controls in between.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("d"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("a"));
}

void TestPopupWindow::views_and_editors_pass_tab_on()
{
    TestPopup popup(QStringLiteral("Title"));
    auto *list = new QListWidget(&popup);
    list->setObjectName(QStringLiteral("list"));
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    // Switched on deliberately, so that the check below shows the popup switching it off.
    list->setTabKeyNavigation(true);
    auto *editor = new QPlainTextEdit(&popup);
    editor->setObjectName(QStringLiteral("editor"));
    auto *notes = new QTextEdit(&popup);
    notes->setObjectName(QStringLiteral("notes"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &popup);
    ok->setObjectName(QStringLiteral("ok"));
    popup.body_layout->addWidget(list);
    popup.body_layout->addWidget(editor);
    popup.body_layout->addWidget(notes);
    popup.body_layout->addWidget(ok);
    show_active(popup);
    // Views and editors would otherwise use Tab themselves, to change the current item or to
    // insert a tab character, and the focus would be trapped.
    QVERIFY(!list->tabKeyNavigation());
    QVERIFY(editor->tabChangesFocus());
    QVERIFY(notes->tabChangesFocus());
    list->setFocus();
    // With the first row current, a list that still took Tab for itself would move on to row 1.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("editor"));
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("notes"));
    QTest::keyClick(notes, Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("ok"));
    // An editor that had handled the key would now contain a tab character.
    QVERIFY(editor->toPlainText().isEmpty());
    QVERIFY(notes->toPlainText().isEmpty());
}

void TestPopupWindow::tab_without_candidates_keeps_the_focus()
{
    TestPopup popup(QStringLiteral("Title"));
    auto *only = new QPushButton(QStringLiteral("Off"), &popup);
    popup.body_layout->addWidget(only);
    show_active(popup);
    // Disabled once the popup is open, so the route has to be judged by the present state of the
    // controls and not by a list made at opening.
    only->setEnabled(false);
    // False tells Qt that there was nowhere to go. The method is called directly, which the using
    // declaration in TestPopup makes possible.
    QVERIFY(!popup.focusNextPrevChild(true));
    QVERIFY(!popup.focusNextPrevChild(false));
    QVERIFY(popup.initial_keyboard_focus_widget() == nullptr);
}

void TestPopupWindow::marked_buttons_keep_their_focus_policy()
{
    TestPopup popup(QStringLiteral("Title"));
    auto *plain = new QCheckBox(QStringLiteral("plain"), &popup);
    // An ordinary control is raised from Tab alone to StrongFocus, which accepts clicks as well.
    plain->setFocusPolicy(Qt::TabFocus);
    auto *skipped = new QPushButton(QStringLiteral("skipped"), &popup);
    skipped->setFocusPolicy(Qt::NoFocus);
    // This mark takes a button out of the Tab route; its policy must stay NoFocus and not be
    // raised like that of the check box.
    skipped->setProperty("veldranSkipTab", true);
    auto *managed = new QPushButton(QStringLiteral("managed"), &popup);
    managed->setFocusPolicy(Qt::ClickFocus);
    // For a group that manages its own focus: the button keeps ClickFocus, so that Tab does not
    // stop at it separately.
    managed->setProperty("veldranManagedFocusGroup", true);
    // Called by hand, so the policies can be checked without showing the popup.
    popup.prepare_keyboard_navigation();
    QCOMPARE(plain->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(skipped->focusPolicy(), Qt::NoFocus);
    QCOMPARE(managed->focusPolicy(), Qt::ClickFocus);
}

void TestPopupWindow::initial_focus_data()
{
    QTest::addColumn<QStringList>("controls");  // kind:name, top to bottom
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<bool>("preferred_enabled");
    QTest::addColumn<QString>("expected");
    // The field wins although a check box stands above it and the popup has an enabled default
    // button.
    QTest::newRow("line edit under a check box")
        << QStringList{"check:agree", "edit:field", "button:cancel", "button:ok"} << "ok" << true << "field";
    QTest::newRow("buttons only: the default") << QStringList{"button:cancel", "button:ok"} << "ok" << true << "ok";
    // A disabled default cannot take the focus, so the choice falls back to the first button and
    // not to none.
    QTest::newRow("disabled default: the first")
        << QStringList{"button:cancel", "button:ok"} << "ok" << false << "cancel";
    QTest::newRow("no default: the first") << QStringList{"button:cancel", "button:ok"} << "" << true << "cancel";
    // The mark puts a plain widget on a level with line edits: it is chosen before the default
    // button, though it stands below it.
    QTest::newRow("a marked widget counts as a field")
        << QStringList{"button:cancel", "marked:picker"} << "cancel" << true << "picker";
    QTest::newRow("nothing to focus") << QStringList{"label:text"} << "" << true << "";
}

void TestPopupWindow::initial_focus()
{
    QFETCH(QStringList, controls);
    QFETCH(QString, preferred);
    QFETCH(bool, preferred_enabled);
    QFETCH(QString, expected);
    TestPopup popup(QStringLiteral("Title"));
    for (const QString &control : controls) {
        const QString kind = control.section(QLatin1Char(':'), 0, 0);
        const QString name = control.section(QLatin1Char(':'), 1);
        QWidget *widget = nullptr;
        if (kind == QLatin1String("check")) {
            widget = new QCheckBox(name, &popup);
        } else if (kind == QLatin1String("edit")) {
            widget = new QLineEdit(&popup);
        } else if (kind == QLatin1String("button")) {
            widget = new QPushButton(name, &popup);
        } else if (kind == QLatin1String("marked")) {
            widget = new QWidget(&popup);
            // A plain QWidget has no size of its own to suggest; the fixed height gives it room in
            // the layout.
            widget->setFixedHeight(20);
            widget->setFocusPolicy(Qt::StrongFocus);
            // The property is what makes the popup treat this widget as a field.
            widget->setProperty("veldranKeyboardFocusable", true);
        } else {
            widget = new QLabel(name, &popup);
        }
        widget->setObjectName(name);
        popup.body_layout->addWidget(widget);
    }
    popup.preferred = popup.findChild<QPushButton *>(preferred);
    if (popup.preferred != nullptr) {
        popup.preferred->setEnabled(preferred_enabled);
    }
    // Shown but not activated: the method names the widget to focus, and the choice can be read
    // without any focus having moved.
    popup.show();
    QWidget *chosen = popup.initial_keyboard_focus_widget();
    // A null answer is turned into an empty name, so rows that expect no widget can say so in the
    // same column.
    QCOMPARE(chosen != nullptr ? chosen->objectName() : QString(), expected);
}

void TestPopupWindow::dragging_stops_at_each_edge_data()
{
    QTest::addColumn<QPoint>("pull");  // how far the pointer travels from the press
    QTest::addColumn<QString>("edge");
    // 5000 px is meant to reach well past the edge of the screen, so the popup must be stopped by
    // it. The last row moves a short way and must not be held back.
    QTest::newRow("right") << QPoint(5000, 0) << "right";
    QTest::newRow("bottom") << QPoint(0, 5000) << "bottom";
    QTest::newRow("left") << QPoint(-5000, 0) << "left";
    QTest::newRow("top") << QPoint(0, -5000) << "top";
    QTest::newRow("inside") << QPoint(30, 20) << "none";
}

void TestPopupWindow::dragging_stops_at_each_edge()
{
    QFETCH(QPoint, pull);
    QFETCH(QString, edge);
    TestPopup popup(QStringLiteral("Drag me"));
    popup.resize(300, 160);
    // Away from the edges, so that the short pull of (30, 20) fits on the screen.
    popup.move(200, 150);
    show_active(popup);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint start_top_left = popup.frameGeometry().topLeft();
    // Taken in global coordinates before anything moves; once the popup follows, the same point of
    // the title lies elsewhere.
    const QPoint press = popup.title_label->mapToGlobal(QPoint(40, 10));
    QTest::mousePress(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // The press alone starts no drag. The offset appears with the first real move.
    QVERIFY(!popup.popup_drag_offset());
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + pull);
    // The system refuses the move: the popup follows the pointer itself.
    QCOMPARE(popup.system_moves, 1);
    // The offset is the distance from the popup's corner to the press: (40, 10) in the title,
    // which itself begins at (1, 1), gives (41, 11). Keeping it constant is what holds the popup
    // under the pointer.
    QCOMPARE(popup.popup_drag_offset(), std::optional<QPoint>(press - start_top_left));
    // The title grabs the mouse so that it still receives moves when the pointer runs ahead of the
    // popup, as it does at an edge.
    QCOMPARE(QWidget::mouseGrabber(), popup.title_label);
    const QRect placed = popup.frameGeometry();
    if (edge == QLatin1String("right")) {
        QCOMPARE(placed.right(), area.right());
    } else if (edge == QLatin1String("bottom")) {
        QCOMPARE(placed.bottom(), area.bottom());
    } else if (edge == QLatin1String("left")) {
        QCOMPARE(placed.left(), area.left());
    } else if (edge == QLatin1String("top")) {
        QCOMPARE(placed.top(), area.top());
    } else {
        // With no edge in the way the popup travels exactly as far as the pointer.
        QCOMPARE(placed.topLeft(), start_top_left + pull);
    }
    // Tells Qt that the position was chosen explicitly, so that it is not placed afresh when shown
    // again.
    QVERIFY(popup.testAttribute(Qt::WA_Moved));
    QTest::mouseRelease(popup.title_label, Qt::LeftButton, Qt::NoModifier, popup.title_label->mapFromGlobal(press));
    QVERIFY(!popup.popup_drag_offset());
    // The release has to end the grab as well as the drag, or the title would go on receiving all
    // mouse events.
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

void TestPopupWindow::a_popup_wider_than_the_screen_stays_pinned_left()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TestPopup popup(QStringLiteral("Wide"));
    // 200 px wider than the usable area, so both edges cannot be on the screen at once.
    popup.setFixedSize(area.width() + 200, 120);
    popup.move(area.left(), area.top() + 40);
    show_active(popup);
    const QPoint press = popup.title_label->mapToGlobal(QPoint(100, 10));
    QTest::mousePress(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    // Pulled both ways: the right edge would ask for a position 200 px further left, but the left
    // edge has the last word, so the start of the title stays visible.
    for (const QPoint &pull : {QPoint(300, 0), QPoint(-300, 0)}) {
        send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + pull);
        QCOMPARE(popup.frameGeometry().left(), area.left());
    }
    QTest::mouseRelease(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
}

void TestPopupWindow::moves_need_the_left_button_held()
{
    TestPopup popup(QStringLiteral("Title"));
    popup.resize(300, 160);
    popup.move(100, 100);
    show_active(popup);
    const QPoint before = popup.frameGeometry().topLeft();
    const QPoint press = popup.title_label->mapToGlobal(QPoint(40, 10));
    // No press: a move with the button held does nothing.
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(50, 50));
    QCOMPARE(popup.frameGeometry().topLeft(), before);
    QTest::mousePress(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // Pressed, but the button is no longer held.
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, press + QPoint(50, 50));
    // Such a move is ignored, but it does not forget the press: the next one, with the button
    // held, drags the popup by the full (50, 50).
    QCOMPARE(popup.frameGeometry().topLeft(), before);
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(50, 50));
    QCOMPARE(popup.frameGeometry().topLeft(), before + QPoint(50, 50));
    QTest::mouseRelease(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
}

void TestPopupWindow::only_a_drag_hands_the_popup_to_the_system()
{
    // A window manager handed the pointer at a press keeps it: a click on the title would
    // move the popup and lose the next click, on one of its buttons.
    TestPopup popup(QStringLiteral("Title"));
    popup.system_takes_moves = true;
    popup.resize(300, 160);
    popup.move(100, 100);
    show_active(popup);
    const QPoint before = popup.frameGeometry().topLeft();
    const QPoint press = popup.title_label->mapToGlobal(QPoint(40, 10));
    // A complete click first, then a new press. The count checked below covers both.
    QTest::mouseClick(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    QTest::mousePress(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // 2 + 1 = 3 px is the small jitter of a click and stays below the distance at which a drag
    // begins; 30 + 20 = 50 px is clearly above it.
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(2, 1));
    QCOMPARE(popup.system_moves, 0);
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(30, 20));
    QCOMPARE(popup.system_moves, 1);
    // The system moves it from here on; the popup neither follows nor grabs the pointer.
    QVERIFY(!popup.popup_drag_offset());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(60, 40));
    // Once handed over, further moves of the same press do not ask the system again.
    QCOMPARE(popup.system_moves, 1);
    // Nothing moves the popup in this test, since the override merely counts. Any change of place
    // would come from the popup following the pointer as well.
    QCOMPARE(popup.frameGeometry().topLeft(), before);
    QTest::mouseRelease(popup.title_label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
}

void TestPopupWindow::releases_are_swallowed_and_right_presses_pass()
{
    TestPopup popup(QStringLiteral("Title"));
    popup.resize(300, 160);
    show_active(popup);
    const QPoint point = popup.title_label->mapToGlobal(QPoint(40, 10));
    bool accepted = false;
    // No press came before it: the release is accepted all the same and leaves no drag behind.
    send_mouse(popup.title_label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, point, &accepted);
    QVERIFY(accepted);
    QVERIFY(!popup.popup_drag_offset());
    // The variable is still true from the release, so the false expected next has to come from
    // this event being refused.
    send_mouse(popup.title_label, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, point, &accepted);
    QVERIFY(!accepted);
    QVERIFY(!popup.popup_drag_offset());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
    // A right-button release ends nothing but is swallowed as well.
    send_mouse(popup.title_label, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, point, &accepted);
    QVERIFY(accepted);
}

void TestPopupWindow::drag_position_on_two_screens_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("expected");
    // Offset (20, 10), popup 400 × 300. Left screen 0..999 × 0..799 (a 40 px task bar at
    // the bottom); right screen 1000..1799 × 0..599 (a 24 px menu bar at the top).
    QTest::newRow("inside the left screen") << QPoint(300, 200) << QPoint(280, 190);
    // The pointer asks for x = 900 − 20 = 880, but a popup 400 wide has to start at 1000 − 400 =
    // 600 at the latest.
    QTest::newRow("flush right on the left screen") << QPoint(900, 200) << QPoint(600, 190);
    // Asked for y = 700 − 10 = 690; the usable area ends at 760, so 760 − 300 = 460 is the lowest
    // place.
    QTest::newRow("flush above the task bar") << QPoint(300, 700) << QPoint(280, 460);
    // The pointer is on the right screen, so that screen's limits apply. With the left screen's
    // limits, x would have stopped at 600.
    QTest::newRow("onto the right screen") << QPoint(1100, 300) << QPoint(1080, 290);
    // 5 − 10 = −5 would lie under the menu bar, so y is raised to 24.
    QTest::newRow("under the right screen's menu bar") << QPoint(1100, 5) << QPoint(1080, 24);
    // 1790 − 20 = 1770 is limited to 1800 − 400 = 1400.
    QTest::newRow("flush right on the right screen") << QPoint(1790, 300) << QPoint(1400, 290);
    // The pointer is on neither screen: about 100 px below the right one, but some 500 px to the
    // right of the left one. On the right screen, x = 1480 is limited to 1400 and y = 690 to 600 −
    // 300 = 300.
    QTest::newRow("below the right screen: nearest is it") << QPoint(1500, 700) << QPoint(1400, 300);
    // −50 − 20 = −70 is raised to 0, while y = 100 − 10 = 90 needs no limit.
    QTest::newRow("left of everything: the left screen") << QPoint(-50, 100) << QPoint(0, 90);
}

void TestPopupWindow::drag_position_on_two_screens()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, expected);
    // Each entry holds the whole screen first and then the part free of bars, within which the
    // popup is kept. The right screen's 576 is 600 less the 24 of the menu bar.
    const QVector<ScreenArea> screens = {
        {QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 760)},
        {QRect(1000, 0, 800, 600), QRect(1000, 24, 800, 576)},
    };
    // The screens are passed in as data, so an arrangement of two can be tested on a machine that
    // has one.
    QCOMPARE(VeldranPopupWindow::drag_position(pointer, QPoint(20, 10), QSize(400, 300), screens), expected);
}

void TestPopupWindow::card_is_transparent_outside_and_strip_on_top()
{
    VeldranPopupWindow popup(QStringLiteral("Card"));
    auto *body = new QWidget(&popup);
    // Makes the card large enough for the probes below: 80 px of body under the title and the top
    // margin of 12 reach past row 110.
    body->setMinimumSize(200, 80);
    popup.body_layout->addWidget(body);
    popup.show();
    const QImage image = popup.grab().toImage();
    // The strip leaves 1 px free at the top and on both sides, which is where the border of the
    // card is painted.
    QCOMPARE(popup.title_label->geometry(), QRect(1, 1, popup.width() - 2, 28));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    // Rows 0–27 are the strip, row 28 the line under it, the card below.
    QCOMPARE(image.pixelColor(120, 10), QColor(QStringLiteral("#E3E5E9")));
    // The line under the strip has the colour of the border. No appearance was applied, so these
    // are the light colours a popup starts with.
    QCOMPARE(image.pixelColor(120, 28), QColor(QStringLiteral("#AEB3BA")));
    QCOMPARE(image.pixelColor(120, 29), QColor(QStringLiteral("#F2F2F7")));
    QCOMPARE(image.pixelColor(120, 110), QColor(QStringLiteral("#F2F2F7")));
    // Column 0, far from the rounded corners, is the border itself.
    QCOMPARE(image.pixelColor(0, 60), QColor(QStringLiteral("#AEB3BA")));
}

void TestPopupWindow::compact_popup_keeps_the_bottom_gap()
{
    VeldranCompactActionPopup popup(QStringLiteral("Compact"));
    // The bottom margin is 24, where the plain popup has 14; the other three are unchanged.
    QCOMPARE(popup.body_layout->contentsMargins(), QMargins(18, 12, 18, 24));
    // The gap is measured to the edge of the window, so the outer layout's margin counts too. If
    // either margin changes, the other has to make up for it.
    QCOMPARE(popup.body_layout->contentsMargins().bottom() + popup.layout()->contentsMargins().bottom(),
             VeldranCompactActionPopup::ACTION_BOTTOM_GAP);
}

void TestPopupWindow::fit_wrapped_label_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("asked_width");  // -1: the label keeps its height
    // The fraction is dropped, not rounded: 120.9 asks for the height at 120 and not at 121.
    QTest::newRow("a wrapped label at 120.9") << true << 120.9 << 120;
    // A width below 1 is raised to 1, so the label still gets a usable height.
    QTest::newRow("width 0 asks at 1") << true << 0.0 << 1;
    QTest::newRow("a negative width asks at 1") << true << -40.0 << 1;
    // A label with a picture gives no height for a width, and its limits must then be left alone,
    // not set to a negative number.
    QTest::newRow("a picture label answers no height") << false << 120.0 << -1;
}

void TestPopupWindow::fit_wrapped_label()
{
    QFETCH(bool, text);
    QFETCH(double, width);
    QFETCH(int, asked_width);
    QLabel label(QStringLiteral("Several words that wrap over more than one line at narrow widths"));
    label.setWordWrap(true);
    if (!text) {
        QPixmap picture(30, 30);
        picture.fill(Qt::red);
        // Setting the picture removes the text, although word wrap stays switched on.
        label.setPixmap(picture);
    }
    // Kept for the picture row, where the maximum has to come out unchanged.
    const int before = label.maximumHeight();
    VeldranCompactActionPopup::fit_wrapped_label(&label, width);
    if (asked_width < 0) {
        QCOMPARE(label.maximumHeight(), before);
        return;
    }
    // The label is asked for the height itself, so the test does not depend on the font of the
    // machine.
    const int expected = label.heightForWidth(asked_width);
    // Makes sure there was an answer at all; a negative one would make the two comparisons below
    // meaningless.
    QVERIFY(expected > 0);
    // Minimum and maximum agree, so the height is fixed and a layout cannot cut off the last line.
    QCOMPARE(label.minimumHeight(), expected);
    QCOMPARE(label.maximumHeight(), expected);
}

QTEST_MAIN(TestPopupWindow)
#include "test_popup_window.moc"
