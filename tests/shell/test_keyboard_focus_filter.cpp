/*
 * Drives VeldranKeyboardFocusFilter with simulated clicks, keys and focus changes on an active
 * window and checks which control carries the keyboardFocus property. init() builds a window with
 * a line edit, a button and a list and installs the filter on the application; cleanup() takes
 * both down again. The main cases are short text scripts that scripts() interprets step by step;
 * separate tests cover window switching, a destroyed control and events passing through. The ring
 * and the filter's navigation flag are checked separately, since either can be on without the
 * other.
 */
#include "shell/veldran_keyboard_focus_filter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts the events that reach a widget, to show the filter stops none.
class Arrivals : public QObject {
public:
    int key_presses = 0;
    int mouse_presses = 0;

protected:
    // Qt runs application-wide filters before those of the receiving object, so an event counted
    // here has already passed the filter under test. The base class returns false, which lets it
    // go on to the widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        key_presses += event->type() == QEvent::KeyPress ? 1 : 0;
        mouse_presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// A property that was never set yields an invalid QVariant, whose toBool() is false, so "never
// ringed" and "ring cleared" look the same here.
bool ring(const QWidget *widget) { return widget->property("keyboardFocus").toBool(); }

}  // namespace

class TestKeyboardFocusFilter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scripts_data();
    void scripts();
    void window_deactivation_and_return();
    void destroyed_decorated_widget_is_forgotten();
    void property_is_kept_once_set_and_events_pass();

private:
    void build();
    QWidget *named(const QString &name) const;

    // Owns the three controls through Qt's parent link, so their raw pointers hold from build()
    // until cleanup() resets the window.
    std::unique_ptr<QWidget> window_;
    QLineEdit *edit_ = nullptr;
    QPushButton *button_ = nullptr;
    QListWidget *list_ = nullptr;
    std::unique_ptr<VeldranKeyboardFocusFilter> filter_;
};

void TestKeyboardFocusFilter::init() { build(); }

void TestKeyboardFocusFilter::cleanup()
{
    // The filter goes before the window, so the events of the window's teardown no longer run
    // through it.
    qApp->removeEventFilter(filter_.get());
    filter_.reset();
    window_.reset();
}

void TestKeyboardFocusFilter::build()
{
    window_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window_.get());
    // The margins keep the points (5, 5) and (2, 2) of the window clear of the laid-out controls,
    // so a click there hits an empty spot.
    layout->setContentsMargins(40, 40, 40, 40);
    edit_ = new QLineEdit(window_.get());
    button_ = new QPushButton(QStringLiteral("Button"), window_.get());
    list_ = new QListWidget(window_.get());
    list_->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    layout->addWidget(edit_);
    layout->addWidget(button_);
    layout->addWidget(list_);
    filter_ = std::make_unique<VeldranKeyboardFocusFilter>();
    qApp->installEventFilter(filter_.get());
    window_->show();
    window_->activateWindow();
    // Without an active window QApplication::focusWidget() stays null. A failed wait leaves
    // build() early, and Qt Test then skips the test function.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Start from a clean state: no focus, navigation off.
    if (QWidget *focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(5, 5));
    for (QWidget *widget :
         {static_cast<QWidget *>(edit_), static_cast<QWidget *>(button_), static_cast<QWidget *>(list_)}) {
        // An invalid QVariant removes a dynamic property. This comes last because the steps above
        // may write it, and the test of the kept property begins by checking that it is absent.
        widget->setProperty("keyboardFocus", QVariant());
    }
}

QWidget *TestKeyboardFocusFilter::named(const QString &name) const
{
    if (name == QLatin1String("edit")) {
        return edit_;
    }
    if (name == QLatin1String("button")) {
        return button_;
    }
    if (name == QLatin1String("list")) {
        return list_;
    }
    // Any other name, a misspelt one included, resolves to the window.
    return window_.get();
}

void TestKeyboardFocusFilter::scripts_data()
{
    // Steps separated by ";": "click W" (mouse click on W, which takes the focus),
    // "press" (mouse press on an empty spot), "key K" (key on the focus widget),
    // "focus W tab|other" (setFocus with that reason), "clear" (focus cleared);
    // checks: "ring W" (W alone carries the ring), "noring", "focus W", "active", "inactive".
    QTest::addColumn<QString>("script");
    QTest::newRow("a click shows no ring, Tab moves a ring onto the next control")
        << QStringLiteral("click edit; noring; key Tab; focus button; ring button; active");
    QTest::newRow("an arrow in a clicked list rings the list where the focus is")
        << QStringLiteral("click list; noring; key Down; focus list; ring list");
    QTest::newRow("a press on an empty spot takes the ring, the focus stays")
        << QStringLiteral("click edit; key Tab; ring button; press; noring; focus button; inactive");
    // The same keys are tried in both states: before Tab they must not start a ring, after it they
    // must not end one.
    QTest::newRow("letters, Return and Escape neither show nor take a ring")
        << QStringLiteral("click edit; key A; key Return; key Escape; noring; inactive; "
                          "key Tab; ring button; key A; key Return; key Escape; ring button");
    QTest::newRow("Home and End count as navigation") << QStringLiteral("click list; key End; ring list; active");
    // With the focus cleared, Tab is sent to the window. Navigation goes on with no control to
    // ring, and the later focus change is ringed although its reason alone would not do it.
    QTest::newRow("a navigation key without focus activates and decorates nothing, the next focus is ringed")
        << QStringLiteral("clear; key Tab; active; focus edit other; ring edit");
    // The ring comes from the reason alone: navigation is off before and after the focus change.
    QTest::newRow("a Tab reason rings even right after a click")
        << QStringLiteral("click edit; inactive; focus button tab; ring button; inactive");
    QTest::newRow("a Backtab reason rings too") << QStringLiteral("click edit; focus list backtab; ring list");
    QTest::newRow("another reason rings only while navigating")
        << QStringLiteral("click edit; focus button other; noring; key Down; focus edit other; ring edit");
}

void TestKeyboardFocusFilter::scripts()
{
    QFETCH(QString, script);
    for (const QString &raw : script.split(QLatin1Char(';'))) {
        const QStringList step = raw.trimmed().split(QLatin1Char(' '));
        const QString &verb = step.at(0);
        if (verb == QLatin1String("click")) {
            QTest::mouseClick(named(step.at(1)), Qt::LeftButton, {}, QPoint(5, 5));
        } else if (verb == QLatin1String("press")) {
            QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(2, 2));
        } else if (verb == QLatin1String("key")) {
            QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get();
            const QKeySequence sequence = QKeySequence::fromString(step.at(1));
            QTest::keyClick(target, static_cast<Qt::Key>(sequence[0]));
        } else if (verb == QLatin1String("focus") && step.size() == 3) {
            // Three words make "focus" an action; the two-word form falls through to the check
            // further down. A reason word other than tab or backtab counts as other.
            const Qt::FocusReason reason = step.at(2) == QLatin1String("tab")       ? Qt::TabFocusReason
                                           : step.at(2) == QLatin1String("backtab") ? Qt::BacktabFocusReason
                                                                                    : Qt::OtherFocusReason;
            named(step.at(1))->setFocus(reason);
        } else if (verb == QLatin1String("clear")) {
            if (QWidget *focus = QApplication::focusWidget()) {
                focus->clearFocus();
            }
        } else if (verb == QLatin1String("ring") || verb == QLatin1String("noring")) {
            // For "noring" the expected widget is null, which equals none of the controls, so all
            // three must be bare. The pointer held by the filter has to agree with the properties.
            const QWidget *expected = verb == QLatin1String("ring") ? named(step.at(1)) : nullptr;
            for (const QWidget *widget :
                 {static_cast<QWidget *>(edit_), static_cast<QWidget *>(button_), static_cast<QWidget *>(list_)}) {
                QVERIFY2(ring(widget) == (widget == expected), qPrintable(raw));
            }
            QCOMPARE(filter_->decorated_widget(), expected);
        } else if (verb == QLatin1String("focus")) {
            QCOMPARE(QApplication::focusWidget(), named(step.at(1)));
        } else if (verb == QLatin1String("active") || verb == QLatin1String("inactive")) {
            QVERIFY2(filter_->keyboard_navigation_active() == (verb == QLatin1String("active")), qPrintable(raw));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + raw));
        }
    }
}

void TestKeyboardFocusFilter::window_deactivation_and_return()
{
    QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(edit_, Qt::Key_Tab);
    QVERIFY(ring(button_));
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!ring(button_));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Qt hands the focus back with ActiveWindowFocusReason, so the ring returns because the
    // earlier Tab left navigation on, not because of the reason.
    QVERIFY(ring(button_));

    // The same return after a mouse press has ended navigation brings no ring back.
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(2, 2));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // The press left the focus on the button, so it regains the focus here too; the navigation
    // flag makes the difference.
    QVERIFY(!ring(button_));
}

void TestKeyboardFocusFilter::destroyed_decorated_widget_is_forgotten()
{
    auto *doomed = new QPushButton(window_.get());
    doomed->show();
    doomed->setFocus(Qt::TabFocusReason);
    QCOMPARE(filter_->decorated_widget(), doomed);
    // Deletes the control while it carries the ring. The press and the focus change below make the
    // filter use its record again, where a stale pointer would be followed.
    delete doomed;
    QVERIFY(filter_->decorated_widget() == nullptr);
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(2, 2));
    edit_->setFocus(Qt::TabFocusReason);
    QVERIFY(ring(edit_));
}

void TestKeyboardFocusFilter::property_is_kept_once_set_and_events_pass()
{
    auto *untouched = new QPushButton(window_.get());
    untouched->show();
    QVERIFY(!button_->property("keyboardFocus").isValid());
    Arrivals arrivals;
    button_->installEventFilter(&arrivals);
    button_->setFocus(Qt::TabFocusReason);
    QCOMPARE(button_->property("keyboardFocus"), QVariant(true));
    QTest::keyClick(button_, Qt::Key_Home);
    // Sent to the window, so it clears the ring without adding to the button's count of presses.
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(3, 3));
    // Cleared, not removed; and the key and the press both reached the button.
    QCOMPARE(button_->property("keyboardFocus"), QVariant(false));
    QCOMPARE(arrivals.key_presses, 1);
    QCOMPARE(arrivals.mouse_presses, 1);
    // A control that never had the focus must not gain the property, not even as false.
    QVERIFY(!untouched->property("keyboardFocus").isValid());
}

QTEST_MAIN(TestKeyboardFocusFilter)
#include "test_keyboard_focus_filter.moc"
