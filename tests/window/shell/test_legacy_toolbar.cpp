/*
 * Checks how the main window's toolbar buttons draw their text under light and dark modes and
 * native and custom accents. The tests build a window through window_with, reach the toolbar
 * through its shell area, and change its look through the appearance area, by direct calls or by
 * hand-made events. Two kinds of label are followed: a permanent one that takes over a button's
 * text, and a temporary one laid over a pressed button, whose earlier look has to come back
 * exactly. Expected colours are literal values, read back from style sheets and palettes. Some
 * steps run only later in the event loop, so several checks depend on when they are made.
 */
#include "appearance_test_support.h"
#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"

#include "window/appearance/appearance_area.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using veldran::test::flush_deferred_deletes;
using veldran::test::window_with;

namespace {

// Gives null when the toolbar has no widget for the action or that widget is no tool button;
// callers use the result unchecked, so the action has to be on the toolbar already.
QToolButton *button_of(Main &window, QAction *action)
{
    return qobject_cast<QToolButton *>(window.toolBar->widgetForAction(action));
}

// "color: X; ..." of a label's sheet: X.
QString label_colour(const QLabel *label)
{
    // For "color: #202124; background: transparent; border: none;" the first cut leaves "#202124;
    // background: transparent; border: none;" and the second leaves "#202124". A sheet without
    // "color: " gives an empty string.
    const QString sheet = label->styleSheet();
    return sheet.section(QStringLiteral("color: "), 1).section(QLatin1Char(';'), 0, 0);
}

// Delivers the event before returning, so a test can look at the state straight after each one.
// Mouse events need a position and buttons and are built separately; other types go out as a bare
// QEvent.
void send(QWidget *widget, QEvent::Type type)
{
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        const QPoint centre = widget->rect().center();
        // The last button argument is what is held after the event: the left button for a press,
        // none for a release.
        QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
        return;
    }
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

// Reduces three colour groups times five text roles, fifteen colours in all, to the distinct names
// in upper case. A result that is one single name therefore proves that all fifteen agree, and a
// stray role shows up as a second name.
QString text_roles(const QPalette &palette)
{
    QStringList colours;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text,
                                         QPalette::HighlightedText, QPalette::BrightText}) {
            colours << palette.color(group, role).name().toUpper();
        }
    }
    colours.removeDuplicates();
    return colours.join(QLatin1Char(' '));
}

}  // namespace

// QtTest runs the private slots in the order they are declared and calls a test once for each row
// of its _data slot. Each test builds its own window, so only the configuration directory is
// shared between them.
class TestLegacyToolbar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void labels_per_appearance_data();
    void labels_per_appearance();
    void labels_follow_a_change_of_appearance();
    void uniform_items_and_frozen_sizes();
    void frozen_widths_fit_the_labels_data();
    void frozen_widths_fit_the_labels();
    void label_states_data();
    void label_states();
    void pressed_overlay_and_exact_restore_data();
    void pressed_overlay_and_exact_restore();
    void pressed_overlay_through_the_event_filter();
    void deferred_steps_and_generations();
    void menus_open_below_their_buttons();
    void a_reset_clears_every_state_data();
    void a_reset_clears_every_state();

private:
    // Has to last as long as the test object, because windows are built in every test; the
    // directory is removed when the object is destroyed.
    QTemporaryDir config_home_;
};

// Runs once before the tests, so that no window is built before the configuration home points at
// the temporary directory.
void TestLegacyToolbar::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
}

void TestLegacyToolbar::labels_per_appearance_data()
{
    // The accent "-" stands for the native one. The resting colour follows the mode alone, while
    // mode and accent together decide whether the ordinary buttons get labels too.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<bool>("every_button");
    QTest::addColumn<QString>("rest");

    QTest::newRow("dark, native: only the popup buttons") << "dark"
                                                          << "-" << false << "#F7F7F8";
    QTest::newRow("light, native: every button") << "light"
                                                 << "-" << true << "#202124";
    QTest::newRow("dark, custom: every button") << "dark"
                                                << "#1A7F5A" << true << "#F7F7F8";
    QTest::newRow("light, custom: every button") << "light"
                                                 << "#1A7F5A" << true << "#202124";
}

// Goes through every toolbar button, checks whether it should have a permanent label, and then
// checks either the label or the button's own text.
void TestLegacyToolbar::labels_per_appearance()
{
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(bool, every_button);
    QFETCH(QString, rest);

    const auto window = window_with(mode, accent);
    int labelled = 0;
    for (QToolButton *button : window->shell_part().shell_area().toolbar_buttons()) {
        QLabel *label = window->shell_part().shell_area().toolbar_popup_label(button);
        // Popup buttons are labelled under each appearance, the others only where the row says so.
        const bool expected = every_button || window->shell_part().shell_area().is_toolbar_popup_button(button);
        QCOMPARE(label != nullptr, expected);
        if (label == nullptr) {
            // Without a label the button still has to show the action's text itself.
            QCOMPARE(button->text(), button->defaultAction()->text());
            continue;
        }
        ++labelled;
        QCOMPARE(label->parent(), button);
        QCOMPARE(label->objectName(), QStringLiteral("toolbarPopupPermanentLabel"));
        QCOMPARE(label->text(), button->defaultAction()->text());
        // The label shows the text now, so the button must hold none, or it would be drawn twice.
        QVERIFY(button->text().isEmpty());
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // The label covers the whole button; if it took mouse events, clicks would not reach the
        // button below.
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(label->geometry(), button->rect());
        QCOMPARE(label->styleSheet(),
                 QStringLiteral("color: ") + rest + QStringLiteral("; background: transparent; border: none;"));
        QCOMPARE(label->font(), button_of(*window, window->actionQuit)->font());
        // While the pressed overlay may be in use, the button's own text rests in the mode's colour.
        if (window->shell_part().shell_area().toolbar_uses_pressed_overlay()) {
            // Passes only if text_roles finds one colour in all its groups and roles, and that
            // colour is the resting one.
            QCOMPARE(text_roles(button->palette()), rest);
        }
    }
    // The total guards against a toolbar list that is too short: in dark mode with the native
    // accent exactly two labels must have been seen, otherwise one for each button.
    QCOMPARE(labelled, every_button ? int(window->shell_part().shell_area().toolbar_buttons().size()) : 2);
}

// Switches one window from dark to light and back. The first switch must add labels to the
// ordinary buttons, the second must take them away again and return the text to the buttons.
void TestLegacyToolbar::labels_follow_a_change_of_appearance()
{
    const auto window = window_with(QStringLiteral("dark"));
    window->appearance_part().appearance_area().select_standard_appearance(QStringLiteral("light"));
    for (QToolButton *button : window->shell_part().shell_area().toolbar_buttons()) {
        QVERIFY(window->shell_part().shell_area().toolbar_popup_label(button) != nullptr);
        QVERIFY(button->text().isEmpty());
    }
    window->appearance_part().appearance_area().select_standard_appearance(QStringLiteral("dark"));
    // A label that waits for deferred deletion is still a child of its button, so the deletions
    // have to be carried out before the children are counted below.
    flush_deferred_deletes();
    for (QToolButton *button : window->shell_part().shell_area().toolbar_buttons()) {
        const bool popup = window->shell_part().shell_area().is_toolbar_popup_button(button);
        QCOMPARE(window->shell_part().shell_area().toolbar_popup_label(button) != nullptr, popup);
        // Counting the children, and not just asking for the label, also catches labels left over
        // from the light appearance or a second one on a popup button.
        QCOMPARE(button->findChildren<QLabel *>().size(), popup ? 1 : 0);
        QCOMPARE(button->text(), popup ? QString() : button->defaultAction()->text());
    }
}

void TestLegacyToolbar::uniform_items_and_frozen_sizes()
{
    const auto window = window_with(QStringLiteral("dark"));
    // The height is dereferenced, so it must have been measured by the time window_with returns.
    const int item_height = *window->shell_part().shell_area().toolbar_item_height();
    QVERIFY(item_height > 0);
    QCOMPARE(window->toolBar->height(), *window->shell_part().shell_area().toolbar_height());
    // Equal minimum and maximum mean a fixed height; the same test is made for the width of each
    // button below.
    QCOMPARE(window->toolBar->minimumHeight(), window->toolBar->maximumHeight());
    QToolButton *reference = button_of(*window, window->actionAdd_File);
    for (QToolButton *button : window->shell_part().shell_area().toolbar_buttons()) {
        QCOMPARE(button->minimumHeight(), item_height);
        QCOMPARE(button->maximumHeight(), item_height);
        QCOMPARE(button->minimumWidth(), button->maximumWidth());
        QCOMPARE(button->font(), reference->font());
        QCOMPARE(button->toolButtonStyle(), reference->toolButtonStyle());
        QVERIFY(button->autoRaise());
    }
    // One frozen width is kept for each toolbar button.
    QCOMPARE(window->shell_part().shell_area().toolbar_frozen_widths()->size(),
             window->shell_part().shell_area().toolbar_buttons().size());
    // A later appearance keeps the measured heights and frozen widths.
    const int quit_width = button_of(*window, window->actionQuit)->width();
    // A font six points larger, say 16 instead of 10, makes a new measurement come out
    // differently. Without it, sizes measured again during the switch could equal the old ones and
    // the checks below would prove nothing.
    QFont larger = reference->font();
    larger.setPointSize(larger.pointSize() + 6);
    reference->setFont(larger);
    window->appearance_part().appearance_area().select_standard_appearance(QStringLiteral("light"));
    QCOMPARE(button_of(*window, window->actionQuit)->maximumWidth(), quit_width);
    QCOMPARE(button_of(*window, window->actionQuit)->maximumHeight(), item_height);
}

// The start-up appearance matters because it decides which buttons have labels when the widths are
// frozen. Dark with the native accent is the hard row: the ordinary buttons get their labels only
// after the later switch to light.
void TestLegacyToolbar::frozen_widths_fit_the_labels_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");

    QTest::newRow("light start-up") << "light"
                                    << "-";
    QTest::newRow("custom accent start-up") << "dark"
                                            << "#1A7F5A";
    QTest::newRow("dark start-up") << "dark"
                                   << "-";
}

void TestLegacyToolbar::frozen_widths_fit_the_labels()
{
    QFETCH(QString, mode);
    QFETCH(QString, accent);

    const auto window = window_with(mode, accent);
    window->appearance_part().appearance_area().select_standard_appearance(
        QStringLiteral("light"));  // every button labelled
    for (QToolButton *button : window->shell_part().shell_area().toolbar_buttons()) {
        QLabel *label = window->shell_part().shell_area().toolbar_popup_label(button);
        QVERIFY(label != nullptr);
        // Measured with the label's own font, since that is what draws the text; a narrower button
        // would cut it off.
        const int text_width = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(button->maximumWidth() >= text_width, qPrintable(label->text()));
    }
}

void TestLegacyToolbar::label_states_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<bool>("popup");
    // Four colours separated by spaces, one for each event sent. A popup button is back at its
    // resting colour after the release, while an ordinary button returns to the hover colour and
    // rests only after the leave, as the two "light native" rows show.
    QTest::addColumn<QString>("colours");  // after enter, press, release, leave

    QTest::newRow("dark native, popup button") << "dark"
                                               << "-" << true << "#FFFFFF #FFFFFF #F7F7F8 #F7F7F8";
    QTest::newRow("light native, popup button") << "light"
                                                << "-" << true << "#7D1F45 #FFFFFF #202124 #202124";
    QTest::newRow("light native, ordinary button") << "light"
                                                   << "-" << false << "#7D1F45 #FFFFFF #7D1F45 #202124";
    // The hover colour is a darker shade of the accent, about 45 % of each channel: red 1A is 26,
    // 26 times 0.45 is 11.7, rounded to 12, which is 0C.
    QTest::newRow("dark custom, ordinary button") << "dark"
                                                  << "#1A7F5A" << false << "#0C3928 #FFFFFF #0C3928 #F7F7F8";
    // On this bright accent the pressed text is black, not white as in the other rows.
    QTest::newRow("light custom yellow, popup button") << "light"
                                                       << "#F2C94C" << true << "#6D5A22 #000000 #202124 #202124";
}

// Sends enter, press, release and leave to one button and notes the label's colour after each,
// then tries an unlisted state, a button without a label, and a resize.
void TestLegacyToolbar::label_states()
{
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(bool, popup);
    QFETCH(QString, colours);

    const auto window = window_with(mode, accent);
    // Only the button's look is tested: the click must not open the save dialog.
    QObject::disconnect(window->actionSave, &QAction::triggered, nullptr, nullptr);
    QToolButton *button =
        popup ? window->shell_part().shell_area().appearance_button() : button_of(*window, window->actionSave);
    QLabel *label = window->shell_part().shell_area().toolbar_popup_label(button);
    // A click on a popup button runs its menu; close it as soon as it is open.
    QTimer closer;
    // The running menu holds up the test until it closes, but timers still fire in its event loop.
    // That is how the menu gets closed and the send that opened it can return.
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            menu->close();
        }
    });
    // Started before the first event and repeating, so it does not matter at which moment the menu
    // appears.
    closer.start(5);
    // Stops the test here if there is no label, since the loop below reads its style sheet.
    QVERIFY(label != nullptr);
    QStringList seen;
    for (QEvent::Type type : {QEvent::Enter, QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::Leave}) {
        send(button, type);
        // Read straight after the event, so a label colour that changed only later in the event
        // loop would fail the row.
        seen << label_colour(label);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), colours);
    // A state other than hover and pressed paints the resting colour; a button without a
    // label changes nothing.
    window->shell_part().shell_area().set_toolbar_popup_visual_state(button, QStringLiteral("open"));
    // The last colour seen is the one after the leave, which is the resting colour.
    QCOMPARE(label_colour(label), seen.last());
    QToolButton loose;
    window->shell_part().shell_area().set_toolbar_popup_visual_state(&loose, QStringLiteral("hover"));
    QVERIFY(loose.findChildren<QLabel *>().isEmpty());
    // A resize keeps the label over the whole button.
    const QSize before = button->size();
    button->setFixedWidth(before.width() + 10);
    // Sent by hand, because a widget that is not visible gets its resize event only once it is
    // shown.
    QResizeEvent resize(button->size(), before);
    QCoreApplication::sendEvent(button, &resize);
    QCOMPARE(label->geometry(), QRect(QPoint(0, 0), button->size()));
}

void TestLegacyToolbar::pressed_overlay_and_exact_restore_data()
{
    // The background is the accent's pressed shade. For a custom accent each channel is 60 % of
    // the original: 1A is 26, 26 times 0.6 is 15.6, rounded to 16, which is 10, as in #104C36.
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");

    QTest::newRow("native accent") << "-"
                                   << "#7D1F45"
                                   << "#FFFFFF";
    QTest::newRow("custom accent") << "#1A7F5A"
                                   << "#104C36"
                                   << "#FFFFFF";
    QTest::newRow("custom accent with dark text on its pressed shade") << "#F2C94C"
                                                                       << "#91792E"
                                                                       << "#000000";
}

// Gives a button unusual properties, puts the pressed look on it and takes it off by direct calls,
// so no event or deferred step is involved.
void TestLegacyToolbar::pressed_overlay_and_exact_restore()
{
    QFETCH(QString, accent);
    QFETCH(QString, background);
    QFETCH(QString, foreground);

    const auto window = window_with(QStringLiteral("light"), accent);
    QToolButton *button = button_of(*window, window->actionSave);
    // Sheet, text colour and text are set to values the toolbar would not choose itself. A restore
    // that fell back on defaults, instead of what it found at the press, would then be noticed.
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 1px; }"));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(QStringLiteral("#123456")));
    button->setPalette(palette);
    button->setAutoRaise(true);
    button->setText(QStringLiteral("Save it"));
    button->setDown(true);

    window->shell_part().shell_area().activate_light_toolbar_button(button);
    window->shell_part().shell_area().activate_light_toolbar_button(button);  // a second press stacks nothing
    QLabel *overlay = window->shell_part().shell_area().toolbar_pressed_label(button);
    QVERIFY(overlay != nullptr);
    // Looked up by object name, so an overlay left behind by the second activation would be
    // counted as well.
    QCOMPARE(button->findChildren<QLabel *>(QStringLiteral("lightToolbarPressedLabel")).size(), 1);
    // The whole sheet is replaced for the time of the press, so the padding set above is gone
    // until the restore.
    QCOMPARE(button->styleSheet(), QStringLiteral("background-color: ") + background + QStringLiteral("; color: ") +
                                       foreground + QStringLiteral("; border: none;"));
    QCOMPARE(overlay->styleSheet(),
             QStringLiteral("color: ") + foreground + QStringLiteral("; background: transparent; border: none;"));
    QCOMPARE(overlay->text(), QStringLiteral("Save it"));
    QCOMPARE(overlay->font(), button->font());
    QCOMPARE(overlay->geometry(), QRect(QPoint(0, 0), button->size()));
    QCOMPARE(overlay->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The overlay carries the text while the button is pressed; the restore below has to give it
    // back.
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->autoRaise());
    // The palette is white whatever the label's colour (the roles the sheet's colour does
    // not take over show it).
    QCOMPARE(button->palette().color(QPalette::HighlightedText).name().toUpper(), QStringLiteral("#FFFFFF"));
    QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::BrightText).name().toUpper(),
             QStringLiteral("#FFFFFF"));

    window->shell_part().shell_area().restore_light_toolbar_button(button);
    QCOMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);
    QCOMPARE(button->styleSheet(), QStringLiteral("QToolButton { padding: 1px; }"));
    QCOMPARE(button->palette().color(QPalette::ButtonText).name(), QStringLiteral("#123456"));
    QVERIFY(button->autoRaise());
    QCOMPARE(button->text(), QStringLiteral("Save it"));
    // The down state is the exception to the exact restore: the button was down before the press
    // and is up afterwards.
    QVERIFY(!button->isDown());

    // A release on a button never pressed changes nothing, not even its down state.
    button->setDown(true);
    // There is no saved look this time, so the restore must leave the button alone altogether.
    window->shell_part().shell_area().restore_light_toolbar_button(button);
    QVERIFY(button->isDown());
    // The popup buttons and widgets that are no tool buttons never take the look.
    window->shell_part().shell_area().activate_light_toolbar_button(
        window->shell_part().shell_area().appearance_button());
    QCOMPARE(
        window->shell_part().shell_area().toolbar_pressed_label(window->shell_part().shell_area().appearance_button()),
        nullptr);
    QLabel not_a_button;
    // No check follows: the call only has to return without treating the label as a button.
    window->shell_part().shell_area().activate_light_toolbar_button(&not_a_button);
}

// Drives the same look by events. Press and release act in a later step of the event loop, a leave
// acts at once, and the order in which they arrive decides what remains.
void TestLegacyToolbar::pressed_overlay_through_the_event_filter()
{
    const auto window = window_with(QStringLiteral("light"));
    // A button that was added after the labels were configured has none.
    auto *late = new QAction(QStringLiteral("Late"), window.get());
    window->toolBar->addAction(late);
    // After this call the new button reacts to the events sent below, yet it still has no
    // permanent label, which is the case this test needs.
    window->shell_part().shell_area().normalize_toolbar_items();
    QToolButton *button = button_of(*window, late);
    QCOMPARE(window->shell_part().shell_area().toolbar_popup_label(button), nullptr);

    send(button, QEvent::MouseButtonPress);
    QCOMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);  // deferred
    // Runs the event loop until the overlay appears or the wait times out, so the test does not
    // depend on the length of the delay.
    QTRY_VERIFY(window->shell_part().shell_area().toolbar_pressed_label(button) != nullptr);
    QVERIFY(button->text().isEmpty());
    send(button, QEvent::MouseButtonRelease);
    QVERIFY(window->shell_part().shell_area().toolbar_pressed_label(button) != nullptr);  // deferred too
    QTRY_COMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);
    QCOMPARE(button->text(), QStringLiteral("Late"));

    // A leave restores at once.
    window->shell_part().shell_area().activate_light_toolbar_button(button);
    send(button, QEvent::Leave);
    QCOMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);

    // A leave before the deferred press: the look still comes, and stays until a release.
    send(button, QEvent::MouseButtonPress);
    // At this moment there is no overlay to restore, and the leave does not cancel the pending
    // press either.
    send(button, QEvent::Leave);
    QTRY_VERIFY(window->shell_part().shell_area().toolbar_pressed_label(button) != nullptr);

    // In dark mode with the native accent the overlay is not used.
    window->shell_part().shell_area().restore_light_toolbar_button(button);
    window->appearance_part().appearance_area().select_standard_appearance(QStringLiteral("dark"));
    send(button, QEvent::MouseButtonPress);
    // Nothing is expected to happen, and QTRY_COMPARE would pass at once on a null label, so the
    // test waits a fixed time in which the deferred step could run.
    QTest::qWait(20);
    QCOMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);
}

// Covers what may happen between a press and its deferred step: the button is reset, or it is
// destroyed.
void TestLegacyToolbar::deferred_steps_and_generations()
{
    const auto window = window_with(QStringLiteral("light"));
    QToolButton *button = button_of(*window, window->actionSave);
    // A reset between the press and its deferred step cancels the look.
    window->shell_part().shell_area().defer_light_toolbar_press(button);
    window->shell_part().shell_area().reset_toolbar_popup_button(button);
    // The label is null before the wait as well; only a check after the step's time has passed
    // shows that the reset cancelled it.
    QTest::qWait(20);
    QCOMPARE(window->shell_part().shell_area().toolbar_pressed_label(button), nullptr);
    // A button destroyed before its deferred steps: nothing happens.
    auto *doomed_action = new QAction(QStringLiteral("Doomed"), window.get());
    window->toolBar->addAction(doomed_action);
    QToolButton *doomed = button_of(*window, doomed_action);
    window->shell_part().shell_area().defer_light_toolbar_press(doomed);
    window->shell_part().shell_area().defer_light_toolbar_restore(doomed);
    // Both steps are already queued here. Removing the action makes the toolbar dispose of the
    // button it had made for it, while the action itself still belongs to the window.
    window->toolBar->removeAction(doomed_action);
    QTest::qWait(20);
    // A reset of something that is no tool button changes nothing.
    QLabel not_a_button;
    window->shell_part().shell_area().reset_toolbar_popup_button(&not_a_button);
}

void TestLegacyToolbar::menus_open_below_their_buttons()
{
    const auto window = window_with(QStringLiteral("dark"));
    // Only the two popup entries on the toolbar, so that their menus fit on the screen.
    for (QAction *action : window->toolBar->actions()) {
        // Hidden actions take no room, so the two remaining buttons stand at the start of the
        // toolbar.
        action->setVisible(action == window->shell_part().shell_area().action_appearance() ||
                           action == window->shell_part().shell_area().action_check_formatting());
    }
    window->resize(700, 500);
    window->show();
    // The test compares screen positions, which mean something only once the window is really on
    // the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (bool appearance_menu : {true, false}) {
        QToolButton *button = appearance_menu ? window->shell_part().shell_area().appearance_button()
                                              : window->shell_part().shell_area().formatting_button();
        QMenu *menu = appearance_menu ? window->appearance_part().appearance_area().appearance_menu()
                                      : window->shell_part().shell_area().check_formatting_menu();
        QPoint opened_at;
        // Has to be set up before the trigger, which returns only when the menu has closed. For
        // the same reason the captured opened_at is still alive when the timer fires, and filled
        // in when it is compared.
        QTimer::singleShot(50, menu, [menu, &opened_at] {
            opened_at = menu->pos();
            menu->close();
        });
        (appearance_menu ? window->shell_part().shell_area().action_appearance()
                         : window->shell_part().shell_area().action_check_formatting())
            ->trigger();
        // The menu's top left corner meets the button's bottom left corner: a button 30 high at
        // (100, 40) on the screen must open its menu at (100, 70).
        QCOMPARE(opened_at, button->mapToGlobal(QPoint(0, button->height())));
    }
}

void TestLegacyToolbar::a_reset_clears_every_state_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

// Moves the appearance button away from rest in every way the reset covers, resets it, and checks
// each state as well as its label and sheet.
void TestLegacyToolbar::a_reset_clears_every_state()
{
    QFETCH(QString, mode);

    const auto window = window_with(mode);
    QToolButton *button = window->shell_part().shell_area().appearance_button();
    // Must come before setChecked, which has no effect on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(true);
    button->setDown(true);
    button->setAutoRaise(false);
    button->setAttribute(Qt::WA_UnderMouse, true);
    // Brings the label into its hover colour, so the colour check below sees a real change back to
    // rest.
    send(button, QEvent::Enter);
    window->shell_part().shell_area().reset_toolbar_popup_button(button);
    QVERIFY(!button->isChecked() && !button->isDown() && !button->hasFocus());
    QVERIFY(button->autoRaise());
    QVERIFY(!button->testAttribute(Qt::WA_UnderMouse));
    QCOMPARE(window->shell_part().shell_area().toolbar_popup_label(button)->text(), QStringLiteral("Appearance"));
    QVERIFY(button->text().isEmpty());
    QCOMPARE(label_colour(window->shell_part().shell_area().toolbar_popup_label(button)),
             mode == QLatin1String("light") ? QStringLiteral("#202124") : QStringLiteral("#F7F7F8"));
    // The reset must leave the sheet the window itself would compute for this button, whichever
    // mode is set.
    QCOMPARE(button->styleSheet(),
             window->themed_stylesheet(window->appearance_shared().dark_widget_style(button), button));

    // A button without a default action keeps its texts.
    QToolButton loose(window->toolBar);
    loose.setText(QStringLiteral("Loose"));
    window->shell_part().shell_area().reset_toolbar_popup_button(&loose);
    QCOMPARE(loose.text(), QStringLiteral("Loose"));
}

// Supplies main with a QApplication, which widgets need. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLegacyToolbar)
#include "test_legacy_toolbar.moc"
