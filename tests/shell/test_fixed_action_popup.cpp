/*
 * Drives the action popup inside a real, active window and checks its entries, size, placement,
 * activation, dismissal, keys and painting. Before each test or data row, init() builds a window
 * with a popup, a target button and an opener button, and cleanup() tears them down. Tests add
 * actions first, then call popup() with a global position, because layout, focus and visibility
 * are settled on opening. Activating an entry hides the popup at once and triggers the action from
 * the event loop, so results that depend on a trigger are awaited, while hiding is checked
 * directly.
 */
#include "shell/calm_fixed_action_popup.h"

#include "support/test_support.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Counts the application-wide presses the popup's filter is offered, to show it is
// installed once however often the popup opens.
class CountingPopup : public CalmFixedActionPopup {
public:
    using CalmFixedActionPopup::CalmFixedActionPopup;
    int offered_presses = 0;

    // Counts and then hands the event on, so the popup behaves exactly as the base class does.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        offered_presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return CalmFixedActionPopup::eventFilter(watched, event);
    }
};

}  // namespace

class TestFixedActionPopup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void item_text_data();
    void item_text();
    void items_follow_their_actions();
    void null_action_is_refused();
    void size_follows_the_visible_entries();
    void placement_inside_the_parent_data();
    void placement_inside_the_parent();
    void activation_hides_first_and_triggers_once();
    void activation_edge_cases();
    void real_clicks_outside_inside_and_on_exclusions();
    void presses_to_other_objects_and_deactivation();
    void filter_installed_once();
    void keys_data();
    void keys();
    void keys_without_usable_entries();
    void painted_card_and_style_sheet();
    void screenshot();

private:
    // Makes an action without a parent and records it in actions_, which cleanup() deletes. A test
    // that deletes one itself must take it out of the list first.
    QAction *action(const QString &text);

    std::unique_ptr<QWidget> window_;
    // Plain pointers to children of window_, which owns them. They dangle once cleanup() has run,
    // until init() assigns new ones.
    QPushButton *target_ = nullptr;
    QPushButton *exclusion_ = nullptr;
    CalmFixedActionPopup *popup_ = nullptr;
    QList<QAction *> actions_;
};

// The buttons sit along the bottom edge of a 600 by 400 window: the opener from x 10, the target
// from x 500, both from y 350. A popup with a few entries opened near the top leaves them
// uncovered, so clicks at their centres reach them.
void TestFixedActionPopup::init()
{
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 400);
    target_ = new QPushButton(QStringLiteral("Target"), window_.get());
    target_->setGeometry(500, 350, 90, 40);
    exclusion_ = new QPushButton(QStringLiteral("Opener"), window_.get());
    exclusion_->setGeometry(10, 350, 90, 40);
    popup_ = new CalmFixedActionPopup(window_.get());
    window_->show();
    window_->activateWindow();
    // Focus and key tests need an active window. If activation fails here, the test function is
    // not run.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Resetting the window destroys the popup and its items first, while the actions they refer to
// still exist; the actions go afterwards.
void TestFixedActionPopup::cleanup()
{
    window_.reset();
    qDeleteAll(actions_);
    actions_.clear();
}

QAction *TestFixedActionPopup::action(const QString &text)
{
    auto *made = new QAction(text);
    actions_ << made;
    return made;
}

void TestFixedActionPopup::item_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Each ampersand is dropped, doubled ones too, where Qt would show "&&" as one "&". "Fish &&
    // Chips" therefore keeps the two blanks that stood around the pair.
    QTest::newRow("mnemonic before a letter") << QStringLiteral("&File") << QStringLiteral("File");
    QTest::newRow("doubled ampersand removed entirely")
        << QStringLiteral("Fish && Chips") << QStringLiteral("Fish  Chips");
    QTest::newRow("no ampersand") << QStringLiteral("Save As\u2026") << QStringLiteral("Save As\u2026");
}

void TestFixedActionPopup::item_text()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QAction *made = action(text);
    made->setToolTip(QStringLiteral("a tooltip that never shows"));
    popup_->addAction(made);
    auto *item = qobject_cast<QPushButton *>(popup_->action_widget(made));
    QVERIFY(item != nullptr);
    QCOMPARE(item->text(), shown);
    // The action has a tooltip, but the item must not take it over.
    QCOMPARE(item->toolTip(), QString());
    QCOMPARE(item->objectName(), QStringLiteral("calmFixedActionPopupItem"));
    QCOMPARE(item->height(), 30);
    QVERIFY(!item->autoDefault());
}

void TestFixedActionPopup::items_follow_their_actions()
{
    QAction *a = action(QStringLiteral("A"));
    QAction *b = action(QStringLiteral("B"));
    popup_->addAction(a);
    QAction *separator = popup_->addSeparator();
    popup_->addAction(b);
    QCOMPARE(popup_->actions(), (QList<QAction *>{a, separator, b}));
    QVERIFY(separator->isSeparator());
    // The popup owns the separators it makes, which is why this one is not in actions_.
    QCOMPARE(separator->parent(), popup_);
    QCOMPARE(popup_->action_widget(separator)->objectName(), QStringLiteral("calmFixedActionPopupSeparator"));
    // The qualified call reads the list kept by QWidget itself. It stays empty because the popup
    // keeps its own list, so Qt's handling of a widget's actions does not see these entries.
    QVERIFY(popup_->QWidget::actions().isEmpty());

    // Children of a hidden widget are never visible, so the check on entry A further down would
    // prove nothing unless the popup were open.
    popup_->popup(window_->mapToGlobal(QPoint(20, 20)));
    // Later changes to an action reach its item too, with the ampersand removed just as when it
    // was added.
    b->setText(QStringLiteral("&Renamed"));
    b->setEnabled(false);
    QCOMPARE(qobject_cast<QPushButton *>(popup_->action_widget(b))->text(), QStringLiteral("Renamed"));
    QVERIFY(!popup_->action_widget(b)->isEnabled());
    a->setVisible(false);
    QVERIFY(!popup_->action_widget(a)->isVisible());

    QCOMPARE(popup_->actionGeometry(b), popup_->action_widget(b)->geometry());
    QAction stranger;
    QCOMPARE(popup_->actionGeometry(&stranger), QRect(0, 0, 0, 0));
    QCOMPARE(popup_->actionGeometry(nullptr), QRect(0, 0, 0, 0));
}

void TestFixedActionPopup::null_action_is_refused()
{
    popup_->addAction(action(QStringLiteral("A")));
    try {
        popup_->addAction(nullptr);
        QFAIL("a null action was accepted");
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("CalmFixedActionPopup requires an existing QAction"));
    }
    // The refusal must leave nothing behind: neither an entry in the list nor a button among the
    // children.
    QCOMPARE(popup_->actions().size(), 1);
    QCOMPARE(popup_->findChildren<QPushButton *>().size(), 1);
}

void TestFixedActionPopup::size_follows_the_visible_entries()
{
    // This minimum holds only until the popup first opens. From then on popup() fits the size to
    // the entries, overriding even the 400 set below.
    QCOMPARE(popup_->minimumWidth(), 218);
    QVERIFY(popup_->isHidden());
    popup_->addAction(action(QStringLiteral("A")));
    popup_->addSeparator();
    QAction *b = action(QStringLiteral("B"));
    popup_->addAction(b);
    popup_->setMinimumWidth(400);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    // 5 + 30 + 2 + 9 + 2 + 30 + 5, and narrow items keep it below the old minimum width.
    QCOMPARE(popup_->height(), 83);
    QVERIFY(popup_->width() < 218);
    QCOMPARE(popup_->size(), popup_->sizeHint());

    // The hidden entry takes its 30 px and the 2 px gap before it out of the height, while the
    // separator, now last, still counts: 83 becomes 51. The size is worked out afresh by the
    // second popup() call.
    b->setVisible(false);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    QCOMPARE(popup_->height(), 5 + 30 + 2 + 9 + 5);
}

void TestFixedActionPopup::placement_inside_the_parent_data()
{
    QTest::addColumn<QPoint>("requested");  // in the window's coordinates
    QTest::addColumn<int>("entries");
    // A coordinate of -1 stands for the far edge. The popup's width depends on the font, so the
    // real value can only be worked out once it is open.
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("fits: where asked") << QPoint(40, 30) << 2 << QPoint(40, 30);
    QTest::newRow("right of the window: back to its right edge") << QPoint(900, 30) << 2 << QPoint(-1, 30);
    QTest::newRow("below the window: back to its bottom edge") << QPoint(40, 900) << 2 << QPoint(40, -1);
    QTest::newRow("left of and above the window: 0") << QPoint(-50, -20) << 2 << QPoint(0, 0);
    // Fourteen entries need 14 * 30 + 13 * 2 + 10 = 456 px, more than the 400 of the window.
    // Moving back to the bottom edge would give -56, so the top edge wins and the lower part is
    // cut off.
    QTest::newRow("taller than the window: 0 on that axis") << QPoint(40, 100) << 14 << QPoint(40, 0);
}

void TestFixedActionPopup::placement_inside_the_parent()
{
    QFETCH(QPoint, requested);
    QFETCH(int, entries);
    QFETCH(QPoint, expected);
    for (int i = 0; i < entries; ++i) {
        popup_->addAction(action(QStringLiteral("Entry %1").arg(i)));
    }
    QSignalSpy shown(popup_, &CalmFixedActionPopup::aboutToShow);
    popup_->popup(window_->mapToGlobal(requested));
    const QSize size = popup_->size();
    // For the request at x 900 this gives 600 minus the popup's width, so that its right side
    // touches the window's.
    const QPoint wanted(expected.x() < 0 ? window_->width() - size.width() : expected.x(),
                        expected.y() < 0 ? window_->height() - size.height() : expected.y());
    QCOMPARE(popup_->pos(), wanted);
    QCOMPARE(shown.count(), 1);
    QVERIFY(popup_->isVisible());
    QVERIFY(popup_->hasFocus());
}

void TestFixedActionPopup::activation_hides_first_and_triggers_once()
{
    QAction *a = action(QStringLiteral("A"));
    QAction *b = action(QStringLiteral("B"));
    popup_->addAction(a);
    popup_->addAction(b);
    QStringList events;
    connect(popup_, &CalmFixedActionPopup::aboutToHide, this, [&events]() { events << QStringLiteral("hide"); });
    connect(a, &QAction::triggered, this, [&events]() { events << QStringLiteral("a"); });
    connect(b, &QAction::triggered, this, [&events]() { events << QStringLiteral("b"); });
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));

    // Two clicks in one turn of the event loop: only the first entry's action runs.
    qobject_cast<QPushButton *>(popup_->action_widget(a))->click();
    // click() works on a hidden button as long as it is enabled, so hiding the popup does not stop
    // this second click by itself; the popup has to turn it down while the first activation is
    // pending.
    qobject_cast<QPushButton *>(popup_->action_widget(b))->click();
    QVERIFY(!popup_->isVisible());
    // The event loop has not run since the clicks, so only the hiding is recorded. The trigger is
    // queued and arrives while QTRY_COMPARE processes events, which fixes the order: hide first,
    // then the action.
    QCOMPARE(events, QStringList{QStringLiteral("hide")});
    QVERIFY(popup_->activation_pending());
    QTRY_COMPARE(events, (QStringList{QStringLiteral("hide"), QStringLiteral("a")}));
    QVERIFY(!popup_->activation_pending());
}

void TestFixedActionPopup::activation_edge_cases()
{
    QAction *disabled = action(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    QAction *doomed = action(QStringLiteral("Doomed"));
    QAction *kept = action(QStringLiteral("Kept"));
    popup_->addAction(disabled);
    popup_->addAction(doomed);
    popup_->addAction(kept);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));

    // A disabled item ignores the click and the popup stays.
    QTest::mouseClick(popup_->action_widget(disabled), Qt::LeftButton);
    QVERIFY(popup_->isVisible());

    // An item whose action is gone does nothing.
    QWidget *orphan = popup_->action_widget(doomed);
    // Without this, cleanup() would delete the action a second time.
    actions_.removeAll(doomed);
    delete doomed;
    qobject_cast<QPushButton *>(orphan)->click();
    QVERIFY(popup_->isVisible());
    // A destroyed action drops out of the list by itself and the order of the others is kept.
    QCOMPARE(popup_->actions(), (QList<QAction *>{disabled, kept}));

    // A popup destroyed while the trigger is queued still triggers the action.
    QSignalSpy triggered(kept, &QAction::triggered);
    qobject_cast<QPushButton *>(popup_->action_widget(kept))->click();
    // A deleted child leaves its parent's list, so the window will not delete the popup again in
    // cleanup(). The queued trigger must not depend on the popup to deliver it.
    delete popup_;
    popup_ = nullptr;
    QTRY_COMPARE(triggered.count(), 1);
}

void TestFixedActionPopup::real_clicks_outside_inside_and_on_exclusions()
{
    popup_->addAction(action(QStringLiteral("A")));
    // A null among the exclusions is accepted and matches nothing.
    popup_->setDismissalExclusions({nullptr, exclusion_});
    QSignalSpy hidden(popup_, &CalmFixedActionPopup::aboutToHide);
    QSignalSpy opener_clicked(exclusion_, &QPushButton::clicked);
    QSignalSpy target_clicked(target_, &QPushButton::clicked);
    // Clicks sent to the native window are routed by Qt to the widget under the point, passing the
    // application's event filters on the way, as real input does. The handle is there because
    // init() has shown the window.
    QWindow *native = window_->windowHandle();
    popup_->popup(window_->mapToGlobal(QPoint(200, 50)));

    // On the popup's own margin: it stays.
    QTest::mouseClick(native, Qt::LeftButton, {}, popup_->mapTo(window_.get(), QPoint(2, 2)));
    QVERIFY(popup_->isVisible());
    // On the exclusion: it stays, and the opener gets its click. The press reaches the
    // filter for the native window first, then for the button.
    QTest::mouseClick(native, Qt::LeftButton, {}, exclusion_->geometry().center());
    QVERIFY(popup_->isVisible());
    QCOMPARE(opener_clicked.count(), 1);
    QCOMPARE(hidden.count(), 0);
    // Anywhere else: it hides, once, and the press still reaches its target.
    QTest::mouseClick(native, Qt::LeftButton, {}, target_->geometry().center());
    QVERIFY(!popup_->isVisible());
    QCOMPARE(hidden.count(), 1);
    // Dismissal must not swallow the press: the same click both closes the popup and works the
    // button.
    QCOMPARE(target_clicked.count(), 1);
}

void TestFixedActionPopup::presses_to_other_objects_and_deactivation()
{
    popup_->addAction(action(QStringLiteral("A")));
    auto *excluded_child = new QWidget(exclusion_);
    {
        // Destroyed at the end of this block while still listed as an exclusion. The presses that
        // follow are checked against that list, so a dead entry must be passed over, not
        // dereferenced.
        QWidget doomed;
        popup_->setDismissalExclusions({exclusion_, &doomed});
    }
    popup_->popup(window_->mapToGlobal(QPoint(200, 50)));
    QSignalSpy hidden(popup_, &CalmFixedActionPopup::aboutToHide);
    // Not a widget, so it can't lie inside an exclusion; the popup can judge such a press only by
    // its global position.
    QObject plain;

    // Sent directly, the event goes through the application's filters before this returns, so the
    // effect can be checked on the next line. Only the global position varies; the local one is
    // the same for each press.
    const auto press = [](QObject *receiver, const QPoint &global) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &event);
    };
    // Delivered to a widget inside an exclusion: kept. To a plain object inside the popup's
    // rectangle: kept. Outside: hidden.
    press(excluded_child, QPoint(-500, -500));
    QVERIFY(popup_->isVisible());
    press(&plain, popup_->mapToGlobal(QPoint(10, 10)));
    QVERIFY(popup_->isVisible());
    // Near the bottom right corner of the window, well away from the popup at (200, 50).
    press(&plain, window_->mapToGlobal(QPoint(590, 390)));
    QVERIFY(!popup_->isVisible());
    QCOMPARE(hidden.count(), 1);

    // Opened again so that the second hide can only come from the deactivation event sent to the
    // application.
    popup_->popup(window_->mapToGlobal(QPoint(200, 50)));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    QVERIFY(!popup_->isVisible());
    QCOMPARE(hidden.count(), 2);
}

void TestFixedActionPopup::filter_installed_once()
{
    auto *counting = new CountingPopup(window_.get());
    counting->addAction(action(QStringLiteral("A")));
    QSignalSpy shown(counting, &CalmFixedActionPopup::aboutToShow);
    counting->popup(window_->mapToGlobal(QPoint(10, 10)));
    // Opening a popup that is already visible moves it and announces it again, but must not add
    // another filter.
    counting->popup(window_->mapToGlobal(QPoint(30, 30)));
    QCOMPARE(shown.count(), 2);
    QCOMPARE(counting->pos(), QPoint(30, 30));
    QObject plain;
    // The point is inside the popup, so the press does not dismiss it and the later hide() is the
    // one that ends its watch.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(counting->mapToGlobal(QPoint(3, 3))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Drops whatever was counted while opening, so that exactly one press is measured. A filter
    // installed twice would count 2.
    counting->offered_presses = 0;
    QCoreApplication::sendEvent(&plain, &event);
    QCOMPARE(counting->offered_presses, 1);
    counting->hide();
    QCoreApplication::sendEvent(&plain, &event);
    // Still 1: once hidden, the popup is no longer offered the application's presses.
    QCOMPARE(counting->offered_presses, 1);
}

void TestFixedActionPopup::keys_data()
{
    // Entries A, B, C plus a disabled D, a separator and a hidden E between them.
    // `focus` is where the focus starts ("popup" or an entry); `key` goes to the focus.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    // With the focus on the popup itself there is no current entry, so forward keys start at the
    // first usable one and backward keys at the last.
    QTest::newRow("Down from the popup: first") << "popup" << int(Qt::Key_Down) << "A";
    QTest::newRow("Right from the popup: first") << "popup" << int(Qt::Key_Right) << "A";
    QTest::newRow("Up from the popup: last") << "popup" << int(Qt::Key_Up) << "C";
    QTest::newRow("Left from the popup: last") << "popup" << int(Qt::Key_Left) << "C";
    QTest::newRow("End from the popup") << "popup" << int(Qt::Key_End) << "C";
    QTest::newRow("Home from the popup") << "popup" << int(Qt::Key_Home) << "A";
    QTest::newRow("Down from C wraps to A") << "C" << int(Qt::Key_Down) << "A";
    QTest::newRow("Up from A wraps to C") << "A" << int(Qt::Key_Up) << "C";
    // The entries stand in the order A, B, D, separator, E, C, so from B three of them are passed
    // over before C.
    QTest::newRow("Down from B skips the disabled, separator and hidden") << "B" << int(Qt::Key_Down) << "C";
    QTest::newRow("Up from C skips them too") << "C" << int(Qt::Key_Up) << "B";
    QTest::newRow("End from A") << "A" << int(Qt::Key_End) << "C";
    QTest::newRow("Right from A stays among the entries") << "A" << int(Qt::Key_Right) << "B";
    // Qt's own handling of arrow keys could move the focus to another button of the window; the
    // popup has to keep it among its entries.
    QTest::newRow("Left from A wraps to C, not into the window") << "A" << int(Qt::Key_Left) << "C";
    QTest::newRow("Home from C") << "C" << int(Qt::Key_Home) << "A";
    QTest::newRow("Return on the popup itself does nothing") << "popup" << int(Qt::Key_Return) << "popup";
}

void TestFixedActionPopup::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QMap<QString, QWidget *> widgets;
    // The order of this list is the order on screen, and keys_data() relies on it.
    for (const QString &name :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("C")}) {
        QAction *made = action(name);
        made->setEnabled(name != QLatin1String("D"));
        made->setVisible(name != QLatin1String("E"));
        popup_->addAction(made);
        widgets.insert(name, popup_->action_widget(made));
        if (name == QLatin1String("D")) {
            popup_->addSeparator();
        }
    }
    widgets.insert(QStringLiteral("popup"), popup_);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    // Must follow popup(), which puts the focus on the popup itself and makes the items visible; a
    // hidden widget can't take the focus at once.
    widgets.value(focus)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(QApplication::focusWidget(), widgets.value(expected));
    QVERIFY(popup_->isVisible());
}

void TestFixedActionPopup::keys_without_usable_entries()
{
    QAction *disabled = action(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    popup_->addAction(disabled);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    // Built by hand because the test reads whether the event was accepted, which keyClick() does
    // not report.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(popup_, &down);
    // With no usable entry the key is left unaccepted for others to handle, and the popup stays
    // open.
    QVERIFY(!down.isAccepted());
    QVERIFY(popup_->isVisible());

    // Escape hides even a popup with no entries at all, and is accepted.
    auto *empty = new CalmFixedActionPopup(window_.get());
    empty->popup(window_->mapToGlobal(QPoint(10, 10)));
    QSignalSpy hidden(empty, &CalmFixedActionPopup::aboutToHide);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(empty, &escape);
    QVERIFY(escape.isAccepted());
    QVERIFY(!empty->isVisible());
    QCOMPARE(hidden.count(), 1);

    // Return on an entry with the focus activates it.
    QAction *enabled = action(QStringLiteral("Enabled"));
    // Added while the popup is still open; the popup() call below lays it out before it is given
    // the focus.
    popup_->addAction(enabled);
    QSignalSpy triggered(enabled, &QAction::triggered);
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    popup_->action_widget(enabled)->setFocus();
    QTest::keyClick(popup_->action_widget(enabled), Qt::Key_Return);
    QTRY_COMPARE(triggered.count(), 1);
}

void TestFixedActionPopup::painted_card_and_style_sheet()
{
    popup_->addAction(action(QStringLiteral("A")));
    popup_->popup(window_->mapToGlobal(QPoint(10, 10)));
    // grab() renders the popup alone, so a corner it does not paint stays transparent instead of
    // showing the window behind it.
    QImage image = popup_->grab().toImage();
    // Inside the 5 px margin: the card; the top-left corner outside the radius: nothing.
    QCOMPARE(image.pixelColor(20, 3), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(popup_->border_colour(), QColor(QStringLiteral("#C7CBD1")));

    // Two colours carry an alpha value to show how each is treated: the card keeps its 128 when
    // painted, while the separator's 77 is dropped in the style sheet, where 200, 100, 50 becomes
    // #c86432.
    popup_->apply_colours(QColor(20, 30, 40, 128), QColor(QStringLiteral("#101010")), QColor(QStringLiteral("#707070")),
                          QColor(200, 100, 50, 77), QColor(QStringLiteral("#AABBCC")),
                          QColor(QStringLiteral("#FFFFFF")));
    image = popup_->grab().toImage();
    QCOMPARE(image.pixelColor(20, 3).alpha(), 128);
    QCOMPARE(popup_->card_colour(), QColor(20, 30, 40, 128));
    const QString sheet = popup_->styleSheet();
    QVERIFY(sheet.contains(QStringLiteral("color:#101010")));
    // The sheet writes colours in lower case whatever the case they were given in, so the text
    // searched for must be lower case too.
    QVERIFY(sheet.contains(QStringLiteral("background:#aabbcc")));
    QVERIFY(sheet.contains(QStringLiteral("border-top:1px solid #c86432")));
    // The focus look depends on a property as well as on :focus, so having the focus is not enough
    // to show it.
    QVERIFY(sheet.contains(QStringLiteral("[keyboardFocus=\"true\"]:focus")));
    QVERIFY(!sheet.contains(QStringLiteral("rgba")));
}

void TestFixedActionPopup::screenshot()
{
    window_->setStyleSheet(QStringLiteral("QWidget { background:#F4F5F7; }"));
    popup_->apply_colours(QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#20242C")),
                          QColor(QStringLiteral("#8C97A4")), QColor(QStringLiteral("#D9DEE6")),
                          QColor(QStringLiteral("#E9D8E2")), QColor(QStringLiteral("#20242C")));
    for (const QString &text : {QStringLiteral("New Project"), QStringLiteral("Open Project\u2026")}) {
        popup_->addAction(action(text));
    }
    popup_->addSeparator();
    QAction *disabled = action(QStringLiteral("Save"));
    disabled->setEnabled(false);
    popup_->addAction(disabled);
    popup_->addAction(action(QStringLiteral("Save As\u2026")));
    popup_->popup(window_->mapToGlobal(QPoint(40, 40)));
    // The popup stands at (40, 40), so starting at (20, 20) and adding 40 to each dimension leaves
    // 20 px of window on every side.
    const QPixmap shot = window_->grab(QRect(20, 20, popup_->width() + 40, popup_->height() + 40));
    // Checks only that the picture was written; its look is not compared with anything.
    QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("action-popup.png"))));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestFixedActionPopup)
#include "test_fixed_action_popup.moc"
