/*
 * Runs a Qt Test suite against a navigation rail placed in a small owner window that hands out
 * popup colours and counts how often it is asked. Before each test a fresh window and rail are
 * built and shown, and afterwards the window is destroyed ahead of the actions its popups list.
 * The tests drive the rail through clicks, keys, hand-made events and direct calls, then read back
 * signals, widget states and animation values. Much of the rail's work is deferred to the event
 * loop or to the end of an animation, so checks made straight after a call differ on purpose from
 * checks that wait. Tests with a matching data function run once per row, and each row gets its
 * own window and rail.
 */
#include "shell/calm_fixed_action_popup.h"
#include "shell/calm_navigation_rail.h"

#include "appearance/colour_blending.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"
#include "shell/calm_workspace_row.h"
#include "shell/popup_placement.h"
#include "shell/shell_owner.h"

#include "resources/veldran_resources.h"
#include "support/test_support.h"

#include <QAction>
#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <cstring>

#include <memory>

namespace {

// The window the rail lives in: it offers the popup palette and counts the requests.
class OwnerWindow : public QWidget, public ShellOwner {
public:
    // Mutable because the colours are handed out by a const method that still has to count its
    // calls.
    mutable int popup_colour_requests = 0;
    // The first colour is the one the popups report as their card colour. The set can be changed
    // from outside so that a test can swap a colour and see whether the rail asks again.
    PopupSurfaceColours colours{QColor(QStringLiteral("#FAFBFC")), QColor(QStringLiteral("#20242C")),
                                QColor(QStringLiteral("#8C97A4")), QColor(QStringLiteral("#D9DEE6")),
                                QColor(QStringLiteral("#E9D8E2")), QColor(QStringLiteral("#101010"))};

    // Each call counts as one request, so tests can tell how many popups fetched their colours.
    // They compare differences, not totals.
    std::optional<PopupSurfaceColours> popup_surface_colours() const override
    {
        ++popup_colour_requests;
        return colours;
    }
};

// The main window's four sections, with a flag for its check-for-updates action.
struct SectionActions {
    // Owns the actions, one for each label. Asking for a label again gives the same QAction, so a
    // rebuild of the sections reuses the actions and a test can spy on one by its text.
    std::map<QString, std::unique_ptr<QAction>> by_label;

    QAction *get(const QString &label)
    {
        // Looking up an unknown label inserts an empty pointer, and the reference lets the next
        // lines fill that same slot without a second lookup.
        auto &slot = by_label[label];
        if (!slot) {
            slot = std::make_unique<QAction>(label);
        }
        return slot.get();
    }

    // Builds the four sections in order. With the flag off, VELDRAN holds only About, Settings, a
    // separator and Quit; with it on, the update check and the three help entries come in before
    // Quit. An empty optional stands for a separator.
    RailActionSections sections(bool with_updates)
    {
        const auto entry = [this](const QString &label) {
            return std::optional<RailActionEntry>(RailActionEntry{label, get(label), false});
        };
        RailActionSections result;
        result.append({QStringLiteral("PROJECT"),
                       {entry(QStringLiteral("New Project")), entry(QStringLiteral("Open Project\u2026")),
                        entry(QStringLiteral("Save")), entry(QStringLiteral("Save As\u2026"))}});
        result.append({QStringLiteral("CORPUS"),
                       {entry(QStringLiteral("Add Text Files\u2026")), entry(QStringLiteral("Create Group"))}});
        result.append(
            {QStringLiteral("MAINTENANCE"),
             {entry(QStringLiteral("Check Selected Text File(s)")), entry(QStringLiteral("Check Entire Corpus")),
              std::nullopt, entry(QStringLiteral("Delete Selected Text"))}});
        // Settings has no action behind it and is the one entry here whose last field is true. The
        // popup tests expect it in neither popup.
        RailActionSection veldran{
            QStringLiteral("VELDRAN"),
            {entry(QStringLiteral("About VELDRAN")), RailActionEntry{QStringLiteral("Settings\u2026"), nullptr, true}}};
        if (with_updates) {
            veldran.entries << entry(QStringLiteral("Check for Updates\u2026")) << std::nullopt
                            << entry(QStringLiteral("VELDRAN User Guide"))
                            << entry(QStringLiteral("Keyboard Shortcuts")) << entry(QStringLiteral("Report a Problem"));
        }
        veldran.entries << std::nullopt << entry(QStringLiteral("Quit VELDRAN"));
        result.append(veldran);
        return result;
    }
};

// Writes separators as "---", so one list comparison covers texts, order and separators together.
QStringList popup_texts(const CalmFixedActionPopup *popup)
{
    QStringList texts;
    for (QAction *action : popup->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return texts;
}

// Gives one letter for each button: S for a strong focus policy, a dash for anything else.
// "---S---" means that only the fourth of seven buttons can be reached with Tab.
QString focus_policies(const QList<CalmRailButton *> &buttons)
{
    QString out;
    for (const CalmRailButton *button : buttons) {
        out += button->focusPolicy() == Qt::StrongFocus ? QLatin1Char('S') : QLatin1Char('-');
    }
    return out;
}

// Finishes deletions that were put off with deleteLater, which a plain processEvents call may
// leave waiting. Tests that count child widgets after a rebuild need this, or the replaced widgets
// would still be found.
void settle_deletions()
{
    // A null receiver means every object with a pending deletion. The call after it handles the
    // events that those deletions post in turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

// Holds the fixture shared by the tests. Qt Test calls the private slots itself: initTestCase
// once, then init and cleanup around each test or data row.
class TestNavigationRail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fresh_rail();
    void rail_width_property();
    void workspace_clicks_data();
    void workspace_clicks();
    void current_workspace_data();
    void current_workspace();
    void collapse_and_expansion();
    void reversal_never_hides_labels();
    void workspace_keys_data();
    void workspace_keys();
    void footer_roving_focus();
    void row_releases_and_footer_hover();
    void sections_fill_the_popups();
    void sections_edge_cases();
    void project_card_text();
    void deferred_opening();
    void opening_is_cancelled_data();
    void opening_is_cancelled();
    void rebuild_resets_open_popups();
    void popup_placement_data();
    void popup_placement();
    void update_notice();
    void update_attention_cycle();
    void glow_frames_data();
    void glow_frames();
    void theme_roles_data();
    void theme_roles();
    void glyphs_and_names_stand_out_data();
    void glyphs_and_names_stand_out();
    void apply_theme();
    void screenshots();

private:
    // Leaves the rail open and at rest. It toggles, so it must be called while the rail is
    // collapsed.
    void expand_fully();

    // Owns the window and, through Qt parenting, the rail and the popups.
    std::unique_ptr<OwnerWindow> window_;
    // Not owned here: the window deletes it. It is valid from init until cleanup.
    CalmNavigationRail *rail_ = nullptr;
    SectionActions actions_;
};

// Runs before the first init, so the resource call comes ahead of the first rail.
void TestNavigationRail::initTestCase() { veldran_init_resources(); }

// Builds the visible fixture. The window is far wider than the expanded rail's 218 pixels, so the
// layout never has to squeeze it. If the check at the end fails, Qt Test skips the test itself.
void TestNavigationRail::init()
{
    window_ = std::make_unique<OwnerWindow>();
    window_->resize(900, 760);
    auto *layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    rail_ = new CalmNavigationRail(window_.get());
    layout->addWidget(rail_);
    // The stretch takes the width that is left over, which keeps the rail at the left edge of the
    // window.
    layout->addStretch(1);
    window_->show();
    window_->activateWindow();
    // The keyboard tests read QApplication::focusWidget(), and that needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// The window goes first, taking the rail and popups with it, so no widget still lists an action
// when the actions are destroyed. Clearing the map also gives the next test new actions with no
// old connections.
void TestNavigationRail::cleanup()
{
    window_.reset();
    actions_.by_label.clear();
}

// Waits for the animation to stop and not just for the width, because the end of the animation is
// also what settles the labels and the panel.
void TestNavigationRail::expand_fully()
{
    rail_->toggle_menu();
    QTRY_COMPARE(rail_->width_animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(rail_->width(), 218);
}

// Uses a rail of its own that has no owner and is never shown, so everything checked here comes
// from the constructor alone.
void TestNavigationRail::fresh_rail()
{
    CalmNavigationRail rail;
    QCOMPARE(rail.width(), 70);
    QCOMPARE(rail.minimumWidth(), 70);
    QCOMPARE(rail.maximumWidth(), 70);
    // The animated property has to agree with the real width from the start, since the first
    // expansion begins at 70.
    QCOMPARE(rail.property("railWidth").toInt(), 70);
    QCOMPARE(rail.objectName(), QStringLiteral("calmNavigationRail"));
    QVERIFY(!rail.is_expanded());

    QCOMPARE(rail.workspace_buttons.size(), 7);
    // Only one of the seven buttons is a Tab stop; the arrow keys reach the others.
    QCOMPARE(focus_policies(rail.workspace_buttons), QStringLiteral("S------"));
    for (int i = 0; i < 7; ++i) {
        CalmRailButton *button = rail.workspace_buttons.at(i);
        QCOMPARE(button->isChecked(), i == 0);
        // One index ties everything together: the button, its id in the group, its WORKSPACES
        // entry and its row. Clicks and keys report this same index.
        QCOMPARE(rail.workspace_button_group->button(i), button);
        QCOMPARE(button->kind(), CalmNavigationRail::WORKSPACES.at(static_cast<std::size_t>(i)).first);
        QCOMPARE(button->toolTip(), CalmNavigationRail::WORKSPACES.at(static_cast<std::size_t>(i)).second);
        CalmWorkspaceRow *row = rail.workspace_rows.at(i).first;
        QCOMPARE(row->property("workspaceIndex").toInt(), i);
        QCOMPARE(row->property("active").toBool(), i == 0);
        QVERIFY(row->property("compact").toBool());
        QCOMPARE(rail.workspace_rows.at(i).second->text(), button->toolTip());
        QVERIFY(rail.workspace_rows.at(i).second->isHidden());
    }
    // Maps a workspace index to a tab page. Index 2 (Sequences) is page 5 and index 6 (Clipboard)
    // is page 3, so the two numbers must not be mixed up. Each page from 0 to 6 appears once.
    QCOMPARE(CalmNavigationRail::WORKSPACE_TAB_INDEXES, (std::array<int, 7>{0, 1, 5, 6, 2, 4, 3}));
    QCOMPARE(rail.workspace_buttons.at(2)->toolTip(), QStringLiteral("Sequences"));

    // This order defines the footer's keyboard index: settings 0, help 1, appearance 2.
    QCOMPARE(rail.footer_buttons(),
             (QList<CalmRailButton *>{rail.settings_button, rail.help_button, rail.appearance_button}));
    QCOMPARE(focus_policies(rail.footer_buttons()), QStringLiteral("S--"));
    QCOMPARE(rail.settings_button->objectName(), QStringLiteral("calmSettingsButton"));
    QCOMPARE(rail.appearance_button->objectName(), QStringLiteral("calmGearButton"));
    QCOMPARE(rail.appearance_mode_label->text(), QStringLiteral("Light mode"));
    QCOMPARE(rail.help_button_row->property("footerAction").toString(), QStringLiteral("help"));
    for (const CalmRailButton *button : rail.footer_buttons()) {
        // Footer buttons start actions and hold no state, so they must not be able to look
        // checked.
        QVERIFY(!button->isCheckable());
    }
    QVERIFY(rail.update_button->isHidden());
    QVERIFY(rail.update_dismiss_button->isHidden());
    QVERIFY(rail.menu_panel->isHidden());
    // The panel stays empty until sections are set; the project card is built only then.
    QCOMPARE(rail.menu_layout->count(), 0);
    QVERIFY(rail.settings_label->isHidden());
    QCOMPARE(rail.menu_button->toolTip(), QStringLiteral("Open the VELDRAN menu"));
    // Compared with a real false value: toBool() would also give false for a property that was
    // never set.
    QCOMPARE(rail.menu_button->property("updateAvailable"), QVariant(false));
    QCOMPARE(rail.menu_button->iconSize(), QSize(36, 36));
    QVERIFY(!rail.menu_button->icon().isNull());
    // The card and both popups do not exist yet, so code that touches them has to allow for null
    // until the first set_action_sections call.
    QVERIFY(rail.project_actions_menu.isNull() && rail.help_menu.isNull() && rail.project_card.isNull());
    QCOMPARE(rail.update_glow()->color(), QColor(0, 0, 0, 0));
    QCOMPARE(rail.width_animation()->duration(), 190);
    QCOMPARE(rail.width_animation()->easingCurve().type(), QEasingCurve::OutCubic);
    QCOMPARE(rail.update_pulse()->duration(), 5200);
    QCOMPARE(rail.update_repeat_timer()->interval(), 2500);
    // The rail has no style of its own before apply_theme has run.
    QVERIFY(rail.styleSheet().isEmpty());
}

// The width animation works through this property. Setting it moves the minimum and maximum
// together, which pins the rail to one width.
void TestNavigationRail::rail_width_property()
{
    rail_->setProperty("railWidth", 150);
    QCOMPARE(rail_->minimumWidth(), 150);
    QCOMPARE(rail_->maximumWidth(), 150);
    // The limits change at once, but the actual width follows only when the layout next runs,
    // hence the waiting check.
    QTRY_COMPARE(rail_->width(), 150);
    QCOMPARE(rail_->property("railWidth").toInt(), 150);
}

// The value sent is the workspace index, never the tab page. Translating it is left to whoever
// receives the signal.
void TestNavigationRail::workspace_clicks_data()
{
    QTest::addColumn<int>("clicked");
    QTest::newRow("Clipboard emits its workspace index 6") << 6;
    QTest::newRow("Sequences emits 2, not its tab page 5") << 2;
    // A click on the checked button of an exclusive group does not change its state, so this row
    // fails if the request depends on the state changing.
    QTest::newRow("the checked button emits again") << 0;
}

void TestNavigationRail::workspace_clicks()
{
    QFETCH(int, clicked);
    QSignalSpy requested(rail_, &CalmNavigationRail::workspaceRequested);
    QTest::mouseClick(rail_->workspace_buttons.at(clicked), Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().toInt(), clicked);
    // A footer click never unchecks the workspace button.
    QTest::mouseClick(rail_->settings_button, Qt::LeftButton);
    // The chosen workspace survives a click in the footer, and the footer button itself does not
    // become checked.
    QVERIFY(rail_->workspace_buttons.at(clicked)->isChecked());
    QVERIFY(!rail_->settings_button->isChecked());
}

// Three separate states are followed: the Tab stop, the checked button and the highlighted row.
// For a valid index they agree. For an index outside 0 to 6 the stop and the highlight disappear,
// while button 0 stays checked.
void TestNavigationRail::current_workspace_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("policies");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("active");
    QTest::newRow("statistics") << 3 << QStringLiteral("---S---") << 3 << 3;
    QTest::newRow("the current one again") << 0 << QStringLiteral("S------") << 0 << 0;
    QTest::newRow("no such workspace: no stop, the checked button stays") << 9 << QStringLiteral("-------") << 0 << -1;
    QTest::newRow("negative index") << -1 << QStringLiteral("-------") << 0 << -1;
}

void TestNavigationRail::current_workspace()
{
    QFETCH(int, index);
    QFETCH(QString, policies);
    QFETCH(int, checked);
    QFETCH(int, active);
    QSignalSpy requested(rail_, &CalmNavigationRail::workspaceRequested);
    rail_->set_current_workspace(index);
    QCOMPARE(focus_policies(rail_->workspace_buttons), policies);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(rail_->workspace_buttons.at(i)->isChecked(), i == checked);
        // An expected value of -1 matches no row in this loop, which is how a data row says that
        // nothing is highlighted.
        QCOMPARE(rail_->workspace_rows.at(i).first->property("active").toBool(), i == active);
    }
    // Setting the workspace from code emits nothing, unlike a click, so a receiver that answers
    // the signal by calling this method does not start a loop.
    QCOMPARE(requested.count(), 0);
}

// Follows one full cycle and then a second expansion. Opening shows things at its start, while
// closing hides them at its end, so the labels stay visible for as long as the rail is moving.
void TestNavigationRail::collapse_and_expansion()
{
    QSignalSpy opened(rail_, &CalmNavigationRail::menuOpened);
    rail_->toggle_menu();
    // The signal comes with the toggle itself and not when the animation ends.
    QCOMPARE(opened.count(), 1);
    QVERIFY(rail_->is_expanded());
    // Labels and panel appear before the rail has widened.
    QVERIFY(rail_->width() < 218);
    QVERIFY(rail_->menu_panel->isVisible());
    QVERIFY(rail_->workspace_rows.at(4).second->isVisible());
    QVERIFY(rail_->appearance_mode_label->isVisible());
    // The panel is open, but no update has been offered, so the notice stays out of sight.
    QVERIFY(!rail_->update_button->isVisible());
    QCOMPARE(rail_->width_animation()->startValue().toInt(), 70);
    QCOMPARE(rail_->width_animation()->endValue().toInt(), 218);
    // The compact flags change as soon as the direction does, on the rows as well as on the
    // buttons.
    QVERIFY(!rail_->workspace_rows.at(0).first->property("compact").toBool());
    QVERIFY(!rail_->help_button->property("compact").toBool());
    QTRY_COMPARE(rail_->width(), 218);

    rail_->toggle_menu();
    // Still one: collapsing does not emit menuOpened.
    QCOMPARE(opened.count(), 1);
    QVERIFY(rail_->workspace_rows.at(0).first->property("compact").toBool());
    QVERIFY(rail_->settings_button_row->property("compact").toBool());
    // Still shown while narrowing; hidden only when the collapse ends.
    QVERIFY(rail_->workspace_rows.at(4).second->isVisible());
    // The labels and the panel are hidden by the end of the animation, so the checks below have to
    // wait for it.
    QTRY_COMPARE(rail_->width_animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(rail_->width(), 70);
    QVERIFY(!rail_->workspace_rows.at(4).second->isVisible());
    QVERIFY(!rail_->menu_panel->isVisible());
    QVERIFY(!rail_->help_label->isVisible());

    // With an update offered, expansion shows the notice widgets at once.
    rail_->set_update_available(true, QStringLiteral("3.1.0"));
    rail_->toggle_menu();
    QVERIFY(rail_->update_button->isVisible());
    QVERIFY(rail_->update_dismiss_button->isVisible());
    // The third toggle is the second expansion, which makes two signals in all.
    QCOMPARE(opened.count(), 2);
}

// Turns a collapse round halfway. The end of the abandoned collapse must not hide labels that the
// new expansion needs.
void TestNavigationRail::reversal_never_hides_labels()
{
    expand_fully();
    rail_->toggle_menu();
    // Lets the collapse get under way, so that the reversal starts from a width strictly between
    // the two ends.
    QTRY_VERIFY(rail_->width() < 200);
    const int halfway = rail_->width();
    rail_->toggle_menu();
    // The new run starts from the current width and not from 70, so the rail does not jump. It
    // still takes the full 190 ms although the distance is shorter.
    QCOMPARE(rail_->width_animation()->startValue().toInt(), halfway);
    QCOMPARE(rail_->width_animation()->endValue().toInt(), 218);
    QCOMPARE(rail_->width_animation()->duration(), 190);
    QTRY_COMPARE(rail_->width_animation()->state(), QAbstractAnimation::Stopped);
    // Leaves time for a late end-of-collapse handler to run; if one did, the label checks below
    // would fail.
    QTest::qWait(50);
    QCOMPARE(rail_->width(), 218);
    QVERIFY(rail_->workspace_rows.at(0).second->isVisible());
    QVERIFY(rail_->menu_panel->isVisible());

    // Reversing an expansion collapses; the labels go when that collapse ends.
    rail_->toggle_menu();
    rail_->toggle_menu();
    rail_->toggle_menu();
    // Starting from the open state, three toggles mean collapse, expand, collapse, so the last
    // direction is closed.
    QVERIFY(!rail_->is_expanded());
    QTRY_COMPARE(rail_->width(), 70);
    // Reaching 70 and hiding the labels are two steps, so the label check waits as well.
    QTRY_VERIFY(!rail_->workspace_rows.at(0).second->isVisible());
}

// Arrow keys move and select in one go, wrapping at both ends: Up from 0 gives 6, and Down from 6
// gives 0. The last column lists every index that is emitted, so a missing or doubled request
// shows up.
void TestNavigationRail::workspace_keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("Up on the first wraps to Clipboard") << 0 << int(Qt::Key_Up) << 6 << QList<int>{6};
    QTest::newRow("Left on the first wraps too") << 0 << int(Qt::Key_Left) << 6 << QList<int>{6};
    QTest::newRow("Down on the last wraps to the first") << 6 << int(Qt::Key_Down) << 0 << QList<int>{0};
    QTest::newRow("Right steps on") << 3 << int(Qt::Key_Right) << 4 << QList<int>{4};
    // Nothing moves here, yet the key still counts as a click and index 0 is sent once more.
    QTest::newRow("Home on the first clicks it again") << 0 << int(Qt::Key_Home) << 0 << QList<int>{0};
    QTest::newRow("End") << 2 << int(Qt::Key_End) << 6 << QList<int>{6};
    // An empty list: the key changes neither the selection nor the focus and sends no request.
    QTest::newRow("Return is not the rail's") << 2 << int(Qt::Key_Return) << 2 << QList<int>{};
    QTest::newRow("Space clicks through the button itself") << 2 << int(Qt::Key_Space) << 2 << QList<int>{2};
}

void TestNavigationRail::workspace_keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selected);
    QFETCH(QList<int>, emitted);
    // Moves the Tab stop to the starting button before it takes the focus. This happens ahead of
    // the spy, which then records only what the key causes.
    rail_->set_current_workspace(start);
    rail_->workspace_buttons.at(start)->setFocus();
    QSignalSpy requested(rail_, &CalmNavigationRail::workspaceRequested);
    QTest::keyClick(rail_->workspace_buttons.at(start), static_cast<Qt::Key>(key));
    QList<int> got;
    // Keeps the requests in the order they came, so the comparison checks their number as well as
    // their values.
    for (const auto &arguments : requested) {
        got << arguments.first().toInt();
    }
    QCOMPARE(got, emitted);
    QVERIFY(rail_->workspace_buttons.at(selected)->isChecked());
    QCOMPARE(QApplication::focusWidget(), rail_->workspace_buttons.at(selected));
    // Builds the expected pattern with one S at the selected button; for index 4 that is
    // "----S--". The Tab stop has to follow the selection.
    QString expected(7, QLatin1Char('-'));
    expected[selected] = QLatin1Char('S');
    QCOMPARE(focus_policies(rail_->workspace_buttons), expected);
}

// In the footer the keys move the focus only. Unlike the workspace keys they click nothing, since
// a footer click would open something.
void TestNavigationRail::footer_roving_focus()
{
    QSignalSpy settings(rail_, &CalmNavigationRail::appearanceEditorRequested);
    QSignalSpy appearance(rail_, &CalmNavigationRail::appearanceRequested);
    rail_->settings_button->setFocus();
    QTest::keyClick(rail_->settings_button, Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), rail_->appearance_button);
    QCOMPARE(focus_policies(rail_->footer_buttons()), QStringLiteral("--S"));
    // Right from the last button, index 2, wraps to 0, and Up from there wraps back to 2.
    QTest::keyClick(rail_->appearance_button, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), rail_->settings_button);
    QTest::keyClick(rail_->settings_button, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), rail_->appearance_button);
    // Neither signal was sent by any of the three key presses.
    QCOMPARE(settings.count() + appearance.count(), 0);
    QVERIFY(rail_->help_menu.isNull());

    // Indexes out of range are clamped and do not wrap: 5 becomes 2 and -1 becomes 0.
    rail_->_set_footer_keyboard_index(5);
    QCOMPARE(rail_->footer_keyboard_index(), 2);
    rail_->_set_footer_keyboard_index(-1);
    QCOMPARE(rail_->footer_keyboard_index(), 0);
    QCOMPARE(focus_policies(rail_->footer_buttons()), QStringLiteral("S--"));
    // A mouse click does not move the roving stop.
    QTest::mouseClick(rail_->help_button, Qt::LeftButton);
    // The help button was clicked here before any popup existed, so its handler also has to cope
    // with a null help_menu.
    QCOMPARE(rail_->footer_keyboard_index(), 0);
}

// Calls the event filter directly with hand-made events. A true result means the rail has used up
// the event; false leaves it to the row.
void TestNavigationRail::row_releases_and_footer_hover()
{
    QSignalSpy requested(rail_, &CalmNavigationRail::workspaceRequested);
    QSignalSpy settings(rail_, &CalmNavigationRail::appearanceEditorRequested);
    CalmWorkspaceRow *row = rail_->workspace_rows.at(5).first;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(35, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Only the release of the left button acts. A press, or the release of another button, is
    // passed on and requests nothing.
    QVERIFY(!rail_->eventFilter(row, &press));
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(35, 20), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(!rail_->eventFilter(row, &right));
    QCOMPARE(requested.count(), 0);
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(35, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(rail_->eventFilter(row, &left));
    QCOMPARE(requested.count(), 1);
    // The row reports the same index as its button would, so the whole row works as a click
    // target.
    QCOMPARE(requested.first().first().toInt(), 5);

    // The same release event is sent to two footer rows; the row passed to the filter decides
    // which action runs.
    QVERIFY(rail_->eventFilter(rail_->settings_button_row, &left));
    QCOMPARE(settings.count(), 1);
    // The help popup is created by this call, so it has to come before the release on the help
    // row.
    rail_->set_action_sections(actions_.sections(true));
    QVERIFY(rail_->eventFilter(rail_->help_button_row, &left));
    // The opening is only scheduled at this point; the popup appears once the event loop runs.
    QVERIFY(rail_->help_popup_pending());
    QTRY_VERIFY(rail_->help_menu->isVisible());

    QWidget *footer_row = rail_->appearance_button_row;
    QEvent enter(QEvent::Enter);
    // The filter notes the hover state but does not consume the event, so the row still gets it.
    // Enter and HoverEnter both set the state, and a second one changes nothing.
    QVERIFY(!rail_->eventFilter(footer_row, &enter));
    QVERIFY(footer_row->property("hovered").toBool());
    QEvent hover_enter(QEvent::HoverEnter);
    QVERIFY(!rail_->eventFilter(footer_row, &hover_enter));
    QVERIFY(footer_row->property("hovered").toBool());
    QEvent leave(QEvent::HoverLeave);
    QVERIFY(!rail_->eventFilter(footer_row, &leave));
    QVERIFY(!footer_row->property("hovered").toBool());
}

// The project popup takes its section as it stands. The help popup picks known labels and puts
// them in an order of its own: the guide entries, a separator, then About and the update check,
// although the section lists About first.
void TestNavigationRail::sections_fill_the_popups()
{
    // Only the difference counts, so requests made earlier do not matter.
    const int requests_before = window_->popup_colour_requests;
    rail_->set_action_sections(actions_.sections(true));
    QCOMPARE(popup_texts(rail_->project_actions_menu),
             (QStringList{QStringLiteral("New Project"), QStringLiteral("Open Project\u2026"), QStringLiteral("Save"),
                          QStringLiteral("Save As\u2026")}));
    QCOMPARE(popup_texts(rail_->help_menu),
             (QStringList{QStringLiteral("VELDRAN User Guide"), QStringLiteral("Keyboard Shortcuts"),
                          QStringLiteral("Report a Problem"), QStringLiteral("---"), QStringLiteral("About VELDRAN"),
                          QStringLiteral("Check for Updates\u2026")}));
    // One request for each popup that is built.
    QCOMPARE(window_->popup_colour_requests - requests_before, 2);
    QCOMPARE(rail_->project_actions_menu->card_colour(), QColor(QStringLiteral("#FAFBFC")));
    QCOMPARE(rail_->help_menu->card_colour(), QColor(QStringLiteral("#FAFBFC")));
    // The popups belong to the owner window and not to the rail, so they can be placed beside it.
    QCOMPARE(rail_->project_actions_menu->parentWidget(), window_.get());
    QVERIFY(rail_->help_menu->property("veldranCompleteMenu").toBool());
    QCOMPARE(rail_->project_card->objectName(), QStringLiteral("calmProjectCard"));
    QCOMPARE(rail_->project_actions_button->text(), QStringLiteral("\u2022\u2022\u2022"));
    QCOMPARE(rail_->project_actions_button->accessibleName(), QStringLiteral("Project actions"));

    // Without the update action: the separator, then "About VELDRAN" alone.
    rail_->set_action_sections(actions_.sections(false));
    // The separator is added even when none of the three help entries exists.
    QCOMPARE(popup_texts(rail_->help_menu), (QStringList{QStringLiteral("---"), QStringLiteral("About VELDRAN")}));

    // Two rebuilds leave one card and one popup of each kind once the loop has run.
    rail_->set_action_sections(actions_.sections(true));
    // Replaced cards and popups are deleted later and not at once. Without this step the old ones
    // would still be counted below.
    settle_deletions();
    QCOMPARE(rail_->menu_layout->count(), 1);
    QCOMPARE(rail_->menu_panel->findChildren<QFrame *>(QStringLiteral("calmProjectCard")).size(), 1);
    // One project popup and one help popup; a third would be left over from an earlier build.
    QCOMPARE(window_->findChildren<CalmFixedActionPopup *>().size(), 2);
}

// Covers sections with repeated titles, empty entries, missing or dead actions, labels in another
// case, and no sections at all.
void TestNavigationRail::sections_edge_cases()
{
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    QAction shortcuts(QStringLiteral("keyboard shortcuts"));
    // A guarded pointer, which turns null when the action is deleted further down.
    QPointer<QAction> gone = new QAction(QStringLiteral("Gone"));
    RailActionSections sections;
    sections.append({QStringLiteral("Project"), {RailActionEntry{QStringLiteral("First"), &first, false}}});
    // A later title folding to the same key wins; null entries and null targets add nothing.
    sections.append({QStringLiteral("PROJECT"),
                     {std::nullopt, RailActionEntry{QStringLiteral("Second"), &second, false},
                      RailActionEntry{QStringLiteral("Empty"), nullptr, false},
                      RailActionEntry{QStringLiteral("Gone"), gone, false}}});
    sections.append(
        {QStringLiteral("veldran"), {RailActionEntry{QStringLiteral("keyboard shortcuts"), &shortcuts, false}}});
    // Deleted after its entry was built but before the rail reads it, so the entry's target dies
    // in between. It must be skipped just like the one that was null from the start.
    delete gone.data();
    rail_->set_action_sections(sections);
    // The later section replaces the earlier one and is not merged with it, so "First" is gone.
    QCOMPARE(popup_texts(rail_->project_actions_menu), QStringList{QStringLiteral("Second")});
    // Labels are matched exactly: a case variant is not placed.
    QCOMPARE(popup_texts(rail_->help_menu), QStringList{QStringLiteral("---")});

    // No project section: the popup is empty and "•••" only releases its button.
    rail_->set_action_sections({});
    // The popup itself still exists and is merely empty, so the button's handler has to check for
    // entries and not only for null.
    QVERIFY(rail_->project_actions_menu->actions().isEmpty());
    rail_->project_actions_button->setDown(true);
    rail_->project_actions_button->click();
    QVERIFY(!rail_->project_popup_pending());
    QVERIFY(!rail_->project_actions_button->isDown());
}

// The project can be set before its card exists. The rail keeps the name and state, and the card
// picks them up when set_action_sections builds it.
void TestNavigationRail::project_card_text()
{
    rail_->set_project(QStringLiteral("Field notes"), true);
    QCOMPARE(rail_->project_name(), QStringLiteral("Field notes"));
    QVERIFY(rail_->project_name_label.isNull());
    rail_->set_action_sections(actions_.sections(true));
    QCOMPARE(rail_->project_name_label->text(), QStringLiteral("Field notes"));
    QCOMPARE(rail_->project_state_label->text(), QStringLiteral("\u2022 Unsaved"));
    // An empty name is shown as "Untitled", so the card never has a blank line.
    rail_->set_project(QString(), false);
    QCOMPARE(rail_->project_name_label->text(), QStringLiteral("Untitled"));
    QCOMPARE(rail_->project_state_label->text(), QStringLiteral("Saved"));
}

// A click first hides whatever popup is open, at once, and then schedules its own popup with a
// zero delay. The test checks both halves: what has changed right after the click, and what
// appears once the loop runs.
void TestNavigationRail::deferred_opening()
{
    expand_fully();
    rail_->set_action_sections(actions_.sections(true));
    CalmFixedActionPopup *project = rail_->project_actions_menu;
    CalmFixedActionPopup *help = rail_->help_menu;
    QSignalSpy project_shown(project, &CalmFixedActionPopup::aboutToShow);

    // Two activations before the zero-delay opening open once.
    rail_->project_actions_button->click();
    rail_->project_actions_button->click();
    // The pending flag covers the gap between the click and the opening, when the popup is not yet
    // visible.
    QVERIFY(rail_->project_popup_pending());
    QVERIFY(!project->isVisible());
    QTRY_VERIFY(project->isVisible());
    QCOMPARE(project_shown.count(), 1);
    // The popup is asked to open 4 pixels to the right of the card, level with its top. It lands
    // exactly there only if the screen has room, since positions near an edge are moved inwards.
    const QPoint requested = rail_->project_card->mapToGlobal(QPoint(rail_->project_card->width() + 4, 0));
    QCOMPARE(project->mapToGlobal(QPoint(0, 0)), requested);
    QVERIFY(!rail_->project_actions_button->isDown());

    // The help popup hides the project popup, and the other way round.
    rail_->help_button->click();
    // The other popup goes within the click itself, so the two are never shown together.
    QVERIFY(!project->isVisible());
    QTRY_VERIFY(help->isVisible());
    QVERIFY(!rail_->help_button->isDown());
    rail_->project_actions_button->click();
    QVERIFY(!help->isVisible());
    QTRY_VERIFY(project->isVisible());

    // Activating an open popup's button closes it and opens nothing.
    rail_->project_actions_button->click();
    QVERIFY(!project->isVisible());
    QVERIFY(!rail_->project_popup_pending());
    // Gives a wrongly scheduled opening time to run, so the check after it would catch one.
    QTest::qWait(20);
    QVERIFY(!project->isVisible());

    // After the help popup closes, its controls are reset.
    rail_->help_button->click();
    QTRY_VERIFY(help->isVisible());
    // Focus and hover are set by hand, so that the reset on closing has something to clear.
    rail_->help_button->setFocus();
    rail_->help_button_row->setProperty("hovered", true);
    rail_->help_button->click();
    QVERIFY(!help->isVisible());
    QVERIFY(!rail_->help_button->hasFocus());
    QVERIFY(!rail_->help_button_row->property("hovered").toBool());
    QVERIFY(!rail_->help_popup_pending());

    // An item activated from the popup runs its action after the popup closed.
    rail_->project_actions_button->click();
    QTRY_VERIFY(project->isVisible());
    QSignalSpy saved(actions_.get(QStringLiteral("Save")), &QAction::triggered);
    // The popup shows each action through a button of its own, which can be looked up by the
    // action.
    qobject_cast<QPushButton *>(project->action_widget(actions_.get(QStringLiteral("Save"))))->click();
    // The popup closes within the click, but the action runs later from the event loop; that is
    // why only the second check waits.
    QVERIFY(!project->isVisible());
    QTRY_COMPARE(saved.count(), 1);
}

// Each row schedules an opening and then does something else before the loop can run it. Six rows
// come from the loop, covering collapse and the two other footer buttons for both popups; three
// more are added singly.
void TestNavigationRail::opening_is_cancelled_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("opens");
    for (const char *popup : {"project", "help"}) {
        const QString name = QString::fromLatin1(popup);
        QTest::newRow(qPrintable(name + QStringLiteral(": collapse"))) << name << "collapse" << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": settings"))) << name << "settings" << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": appearance"))) << name << "appearance" << false;
    }
    QTest::newRow("project: help activated") << "project"
                                             << "help" << false;
    QTest::newRow("project: rebuild") << "project"
                                      << "rebuild" << false;
    // The two popups differ here. A rebuild drops a pending project opening, while a pending help
    // opening goes ahead and shows the popup that was just built.
    QTest::newRow("help: rebuild opens the new popup") << "help"
                                                       << "rebuild" << true;
}

void TestNavigationRail::opening_is_cancelled()
{
    QFETCH(QString, popup);
    QFETCH(QString, meanwhile);
    QFETCH(bool, opens);
    expand_fully();
    rail_->set_action_sections(actions_.sections(true));
    const bool help = popup == QLatin1String("help");
    (help ? static_cast<QAbstractButton *>(rail_->help_button) : rail_->project_actions_button.data())->click();
    // No events are processed between the click above and this action, so the opening is certain
    // to be still pending.
    if (meanwhile == QLatin1String("collapse")) {
        rail_->toggle_menu();
    } else if (meanwhile == QLatin1String("settings")) {
        rail_->settings_button->click();
    } else if (meanwhile == QLatin1String("appearance")) {
        rail_->appearance_button->click();
    } else if (meanwhile == QLatin1String("help")) {
        rail_->help_button->click();
    } else if (meanwhile == QLatin1String("rebuild")) {
        rail_->set_action_sections(actions_.sections(true));
    }
    // Long enough for a zero-delay opening to run if it was not cancelled.
    QTest::qWait(30);
    // Read only now, because a rebuild replaces the popups and a pointer taken earlier would refer
    // to an old one.
    CalmFixedActionPopup *current = help ? rail_->help_menu.data() : rail_->project_actions_menu.data();
    QCOMPARE(current->isVisible(), opens);
    QVERIFY(!rail_->project_popup_pending());
}

// Rebuilding while a popup is open has to hide the old popup before it is deleted. The clean-up of
// its button and row hangs on that hiding.
void TestNavigationRail::rebuild_resets_open_popups()
{
    expand_fully();
    rail_->set_action_sections(actions_.sections(true));
    rail_->project_actions_button->click();
    QTRY_VERIFY(rail_->project_actions_menu->isVisible());
    // Turns null once the old popup is really deleted, which is checked after the deletions have
    // been run.
    QPointer<CalmFixedActionPopup> old_project = rail_->project_actions_menu.data();
    QSignalSpy project_hidden(old_project.data(), &CalmFixedActionPopup::aboutToHide);
    rail_->set_action_sections(actions_.sections(true));
    // Hiding happens inside the rebuild, and deletion only later, so the count is already right
    // here.
    QCOMPARE(project_hidden.count(), 1);
    settle_deletions();
    QVERIFY(old_project.isNull());
    QVERIFY(!rail_->project_actions_button->isDown());

    // An open help popup is hidden before it goes, so its reset runs.
    rail_->help_button->click();
    QTRY_VERIFY(rail_->help_menu->isVisible());
    // Marks the row as hovered, so that the check further down shows whether the reset ran.
    rail_->help_button_row->setProperty("hovered", true);
    QSignalSpy help_hidden(rail_->help_menu.data(), &CalmFixedActionPopup::aboutToHide);
    rail_->set_action_sections(actions_.sections(true));
    QCOMPARE(help_hidden.count(), 1);
    settle_deletions();
    QVERIFY(!rail_->help_button_row->property("hovered").toBool());
    QVERIFY(!rail_->help_menu->isVisible());
}

// The popup has to stay 8 pixels inside the area. QRect's right and bottom are the last pixels
// inside, which explains the + 1 in the expected values. When a popup is too large for both
// margins, the left or top one is kept.
void TestNavigationRail::popup_placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("requested");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 800);  // right 1279, bottom 799
    QTest::newRow("fits: where asked") << screen << QPoint(230, 300) << QSize(218, 120) << QPoint(230, 300);
    // Works out as 1279 - 218 - 8 + 1 = 1054. The popup's last column is then 1271, which is 8
    // short of 1279.
    QTest::newRow("near the right edge: ends 8 px inside")
        << screen << QPoint(1200, 300) << QSize(218, 120) << QPoint(1279 - 218 - 8 + 1, 300);
    // The same sum downwards: 799 - 120 - 8 + 1 = 672.
    QTest::newRow("near the bottom edge") << screen << QPoint(230, 760) << QSize(218, 120) << QPoint(230, 672);
    QTest::newRow("left of the area: 8 px inside") << screen << QPoint(-40, 2) << QSize(218, 120) << QPoint(8, 8);
    // The right-hand limit would be 1279 - 1270 - 8 + 1 = 2, which lies left of the 8 pixel
    // margin, so x becomes 8.
    QTest::newRow("wider than the area less 16: the left bound wins")
        << screen << QPoint(300, 300) << QSize(1270, 120) << QPoint(8, 300);
    QTest::newRow("taller than the area less 16: the top bound wins")
        << screen << QPoint(300, 300) << QSize(218, 790) << QPoint(300, 8);
    // The area need not start at zero. Its right edge is 1920 + 1280 - 1 = 3199, giving x = 2974,
    // and the top limit is 40 + 8 = 48.
    QTest::newRow("a second screen to the right")
        << QRect(1920, 40, 1280, 760) << QPoint(3150, 20) << QSize(218, 120) << QPoint(3199 - 218 - 8 + 1, 48);
}

void TestNavigationRail::popup_placement()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, requested);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(veldran::shell::clamp_popup_position(requested, size, screen), expected);
    // A point on no screen is placed by the primary screen's area.
    QCOMPARE(veldran::shell::available_screen_geometry(QPoint(-100000, -100000)),
             QGuiApplication::primaryScreen()->availableGeometry());
}

// Follows one notice from announcement to withdrawal. Acknowledging only calms the pulse; the
// notice itself remains until set_update_available(false).
void TestNavigationRail::update_notice()
{
    QSignalSpy requested(rail_, &CalmNavigationRail::updateRequested);
    rail_->set_update_available(true, QStringLiteral("3.1.0"));
    QCOMPARE(rail_->menu_button->property("updateAvailable"), QVariant(true));
    QVERIFY(rail_->menu_button->update_available());
    QVERIFY(rail_->menu_button->attention_active());
    QCOMPARE(rail_->menu_button->toolTip(), QStringLiteral("Open the VELDRAN menu \u2014 Update available"));
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Running);
    // The texts are ready while the rail is collapsed, but the button stays hidden until the rail
    // is expanded.
    QVERIFY(rail_->update_button->isHidden());
    QCOMPARE(rail_->update_button->text(), QStringLiteral("New update: 3.1.0"));
    QCOMPARE(rail_->skip_update_version_action->text(), QStringLiteral("Skip version 3.1.0"));

    rail_->toggle_menu();
    QVERIFY(rail_->update_button->isVisible());
    QVERIFY(rail_->update_dismiss_button->isVisible());

    // Without a version both texts fall back to general wording, so no empty version number is
    // ever shown.
    rail_->set_update_available(true);
    QCOMPARE(rail_->update_button->text(), QStringLiteral("Update available"));
    QCOMPARE(rail_->skip_update_version_action->text(), QStringLiteral("Skip this version"));

    // The update button acknowledges: the pulse stops, the amber stays.
    QTest::mouseClick(rail_->update_button, Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QVERIFY(rail_->update_attention_seen());
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Stopped);
    QVERIFY(!rail_->menu_button->attention_active());
    // The glow is cleared at once and does not stay at the last painted frame.
    QCOMPARE(rail_->update_glow()->color(), QColor(0, 0, 0, 0));
    QCOMPARE(rail_->update_glow()->blurRadius(), 0.0);
    QCOMPARE(rail_->menu_button->property("updateAvailable"), QVariant(true));
    rail_->acknowledge_update_attention();  // twice changes nothing
    QVERIFY(rail_->update_button->isVisible());

    // Announcing again restarts the pulse.
    rail_->set_update_available(true, QStringLiteral("3.2.0"));
    // A new announcement forgets the earlier acknowledgement, even though the notice never went
    // away in between.
    QVERIFY(!rail_->update_attention_seen());
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Running);

    // The dismiss menu opens under its button and forwards its two choices.
    QSignalSpy remind(rail_, &CalmNavigationRail::remindUpdateLaterRequested);
    QSignalSpy skip(rail_, &CalmNavigationRail::skipUpdateVersionRequested);
    rail_->update_dismiss_button->click();
    // Opening the dismiss menu also counts as having seen the notice.
    QVERIFY(rail_->update_attention_seen());
    QTRY_VERIFY(rail_->update_dismiss_menu->isVisible());
    QCOMPARE(rail_->update_dismiss_menu->pos(),
             rail_->update_dismiss_button->mapToGlobal(QPoint(0, rail_->update_dismiss_button->height())));
    // The menu is closed first and its two actions are triggered directly, so the test does not
    // depend on clicks inside a popup menu.
    rail_->update_dismiss_menu->hide();
    rail_->remind_update_later_action->trigger();
    rail_->skip_update_version_action->trigger();
    QCOMPARE(remind.count(), 1);
    QCOMPARE(skip.count(), 1);
    // The choices are only passed on as signals. The rail does not remove its own notice; the
    // owner has to withdraw it.
    QVERIFY(rail_->update_button->isVisible());

    // Withdrawing hides everything and restores the plain logo.
    rail_->set_update_available(false);
    QCOMPARE(rail_->menu_button->toolTip(), QStringLiteral("Open the VELDRAN menu"));
    QCOMPARE(rail_->menu_button->property("updateAvailable"), QVariant(false));
    QVERIFY(!rail_->update_button->isVisible());
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Stopped);
    QVERIFY(!rail_->menu_button->update_available());
    // Acknowledging with no update on offer is allowed too.
    rail_->acknowledge_update_attention();
    QVERIFY(rail_->update_attention_seen());
}

// Steps through pulse and rest by calling the handlers directly, since a real round lasts 5200 ms
// plus a rest of 2500 ms.
void TestNavigationRail::update_attention_cycle()
{
    rail_->set_update_available(true, QStringLiteral("3.1.0"));
    // The end of a pulse rests; the rest's end pulses again.
    rail_->update_pulse()->stop();
    // Stopping an animation by hand does not emit finished(), so the end-of-pulse handler is
    // called explicitly.
    rail_->_finish_update_attention();
    QVERIFY(rail_->update_repeat_timer()->isActive());
    QVERIFY(!rail_->menu_button->attention_active());
    QCOMPARE(rail_->menu_button->attention_progress(), 0.0);
    // Announcing during a rest cuts it short.
    rail_->set_update_available(true, QStringLiteral("3.1.0"));
    // Were the timer left running, it would restart the pulse in the middle of the new one.
    QVERIFY(!rail_->update_repeat_timer()->isActive());
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Running);
    rail_->update_pulse()->stop();
    rail_->_restart_update_attention();
    QVERIFY(rail_->menu_button->attention_active());
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Running);

    // A frame follows the pulse's phase on the logo and on the glow.
    rail_->_paint_update_glow(0.5);
    QCOMPARE(rail_->menu_button->attention_progress(), 0.5);
    // The middle of a pulse is its strongest point, with a blur of 16 and an alpha of 180, the
    // same frame as in the glow table.
    QCOMPARE(rail_->update_glow()->blurRadius(), 16.0);
    QCOMPARE(rail_->update_glow()->color(), QColor(255, 180, 74, 180));

    // Once acknowledged, neither the end of a pulse nor a rest brings it back.
    rail_->acknowledge_update_attention();
    // Both handlers may still be called after the acknowledgement, for instance by a timer that
    // was already due, so each has to check for it.
    rail_->_finish_update_attention();
    QVERIFY(!rail_->update_repeat_timer()->isActive());
    rail_->_restart_update_attention();
    QCOMPARE(rail_->update_pulse()->state(), QAbstractAnimation::Stopped);
}

void TestNavigationRail::glow_frames_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("blur");
    QTest::addColumn<QColor>("colour");
    const QColor off(0, 0, 0, 0);
    QTest::newRow("start of a pulse") << true << 0.0 << 0.0 << off;
    QTest::newRow("end of a pulse") << true << 1.0 << 0.0 << off;
    // The strength here is above zero but tiny. Without the cut-off the blur would be close to 6,
    // so the glow is switched off altogether.
    QTest::newRow("strength at most 0.0001") << true << 0.000001 << 0.0 << off;
    QTest::newRow("middle") << true << 0.5 << 16.0 << QColor(255, 180, 74, 180);
    QTest::newRow("half faded in") << true << 0.06 << 11.0 << QColor(255, 180, 74, 90);
    QTest::newRow("half faded out") << true << 0.88 << 11.0 << QColor(255, 180, 74, 90);
    QTest::newRow("early") << true << 0.03 << 7.464466 << QColor(255, 180, 74, 26);
    QTest::newRow("no update") << false << 0.5 << 0.0 << off;
}

void TestNavigationRail::glow_frames()
{
    QFETCH(bool, available);
    QFETCH(double, progress);
    QFETCH(double, blur);
    QFETCH(QColor, colour);
    const auto frame = CalmNavigationRail::update_glow_frame(available, progress);
    // The expected 7.464466 is rounded to six decimals, which is too coarse for QCOMPARE on
    // doubles, so a tolerance is used and the actual value is printed on failure.
    QVERIFY2(std::abs(frame.blur_radius - blur) < 1e-5, qPrintable(QString::number(frame.blur_radius)));
    QCOMPARE(frame.colour, colour);
}

// Each row names one role and the exact text expected for it. Upper and lower case matter: the
// accent goes in as #B53464 and comes back as #b53464, while values such as #D58A22 keep their
// capitals.
void TestNavigationRail::theme_roles_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    QTest::newRow("calm light active") << true << "calm"
                                       << "active"
                                       << "#e9d8e2";
    QTest::newRow("calm light checked frame") << true << "calm"
                                              << "icon_active_border"
                                              << "#daaabf";
    QTest::newRow("calm light logo hover") << true << "calm"
                                           << "v_hover_surface"
                                           << "#bc4874";
    QTest::newRow("calm dark active") << false << "calm"
                                      << "active"
                                      << "#442939";
    QTest::newRow("calm dark checked frame") << false << "calm"
                                             << "icon_active_border"
                                             << "#6f2d49";
    // Of the four rows for this role, only clarity in light mode uses the darker colour.
    QTest::newRow("clarity light update colour") << true << "clarity"
                                                 << "update_action_color"
                                                 << "#8A4B00";
    QTest::newRow("clarity dark update colour") << false << "clarity"
                                                << "update_action_color"
                                                << "#D58A22";
    QTest::newRow("calm light update colour") << true << "calm"
                                              << "update_action_color"
                                              << "#D58A22";
    QTest::newRow("aurora light update colour") << true << "aurora"
                                                << "update_action_color"
                                                << "#D58A22";
    QTest::newRow("clarity frames the checked icon in the accent") << true << "clarity"
                                                                   << "icon_active_border"
                                                                   << "#b53464";
    // Style names are matched with their case, and an unknown or empty style falls back to calm
    // without an error.
    QTest::newRow("a capital Aurora gets the calm rules") << true << "Aurora"
                                                          << "active"
                                                          << "#e9d8e2";
    QTest::newRow("an empty style gets the calm rules") << true << ""
                                                        << "surface"
                                                        << "#F1F3F6";
    // The aurora surface is a gradient, which is style sheet text and not a single colour.
    // Anything that needs to calculate with the rail's background uses this solid colour.
    QTest::newRow("aurora blends its solid stand-in, not the gradient") << true << "aurora"
                                                                        << "active_base"
                                                                        << "#EEF3FF";
    QTest::newRow("aurora light surface") << true << "aurora"
                                          << "surface"
                                          << "qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(234,241,255,248),"
                                             "stop:0.52 rgba(224,235,255,246),stop:1 rgba(240,230,255,246))";
    QTest::newRow("aurora checked frame") << false << "aurora"
                                          << "icon_active_border"
                                          << "rgba(205,218,255,150)";
    QTest::newRow("aurora logo border follows the checked frame") << true << "aurora"
                                                                  << "v_border"
                                                                  << "rgba(255,255,255,238)";
}

void TestNavigationRail::theme_roles()
{
    QFETCH(bool, light);
    QFETCH(QString, style);
    QFETCH(QString, role);
    QFETCH(QString, expected);
    // All rows share this accent, so the expected values that derive from it hold for this colour
    // only.
    const RailThemeRoles roles = CalmNavigationRail::theme_roles(light, QColor(QStringLiteral("#B53464")), style);
    const QMap<QString, QString> by_name{{QStringLiteral("active"), roles.active},
                                         {QStringLiteral("icon_active_border"), roles.icon_active_border},
                                         {QStringLiteral("v_hover_surface"), roles.v_hover_surface},
                                         {QStringLiteral("update_action_color"), roles.update_action_color},
                                         {QStringLiteral("surface"), roles.surface},
                                         {QStringLiteral("active_base"), roles.active_base},
                                         {QStringLiteral("v_border"), roles.v_border}};
    // A role missing from the map would otherwise come back as an empty string, so a mistyped row
    // is reported as such.
    QVERIFY(by_name.contains(role));
    QCOMPARE(by_name.value(role), expected);
}

// In every look the icons stand out 3:1 from the rail and its hover fill, the checked one
// from its checked fill, and the current workspace's name 4.5:1 from the rail: the rest
// glyph stood at 3.0:1 under the pointer in Classic light, the checked one at 2.2:1 in
// Classic dark.
void TestNavigationRail::glyphs_and_names_stand_out_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("accent");
    for (const char *style : {"calm", "aurora", "clarity"}) {
        for (const bool light : {true, false}) {
            // Clarity is tried with an accent of its own for each mode, and the other two looks
            // share one. With two modes this makes six rows, plus the pale accent added at the
            // end.
            const QString accent =
                QString::fromLatin1(std::strcmp(style, "clarity") == 0 ? (light ? "#005EA8" : "#5CC8FF") : "#B53464");
            QTest::addRow("%s %s", style, light ? "light" : "dark") << light << QString::fromLatin1(style) << accent;
        }
    }
    QTest::newRow("a pale custom accent, dark") << false << "calm"
                                                << "#F2C94C";
}

void TestNavigationRail::glyphs_and_names_stand_out()
{
    QFETCH(bool, light);
    QFETCH(QString, style);
    QFETCH(QString, accent);
    using veldran::appearance::contrast_ratio;
    const RailThemeRoles roles = CalmNavigationRail::theme_roles(light, QColor(accent), style);
    // Contrast needs a single colour, so the solid base is used in place of the surface, which is
    // a gradient in aurora.
    const QColor rest(roles.active_base);
    // The hover fill is partly transparent, so what the eye sees is that fill mixed over the rail.
    // The colour is passed without its alpha, and the alpha separately as the weight; an alpha of
    // 190 would weigh 190 / 255, about 0.75.
    const QColor hover =
        veldran::appearance::blend_colors(rest, QColor(roles.hover_paint.rgb()), roles.hover_paint.alphaF());
    // Icons need 3:1 and text 4.5:1. Both are checked on the resting and on the hovered
    // background, since the pointer may be on the row while it is being read.
    for (const QColor &under : {rest, hover}) {
        QVERIFY2(contrast_ratio(QColor(roles.glyph_muted), under) >= 3.0, qPrintable(roles.glyph_muted));
        QVERIFY2(contrast_ratio(QColor(roles.active_label), under) >= 4.5, qPrintable(roles.active_label));
        QVERIFY2(contrast_ratio(QColor(roles.menu_option), under) >= 4.5, qPrintable(roles.menu_option));
    }
    // The checked fill comes from a different role in aurora than in the other looks.
    const QColor checked(style == QLatin1String("aurora") ? roles.active : roles.icon_active_surface);
    QVERIFY2(contrast_ratio(QColor(roles.glyph_active), checked) >= 3.0,
             qPrintable(roles.glyph_active + QStringLiteral(" on ") + checked.name()));
}

// Applies a dark theme before any popup exists, then a light one with popups present, an invalid
// accent and a changed owner colour.
void TestNavigationRail::apply_theme()
{
    // Before the popups exist the theme applies and skips them.
    rail_->apply_theme(false, QColor(QStringLiteral("#B53464")), QStringLiteral("calm"));
    QCOMPARE(window_->popup_colour_requests, 0);
    QCOMPARE(rail_->appearance_mode_label->text(), QStringLiteral("Dark mode"));
    // The label names the current mode, while the tooltip names the one that a click would switch
    // to.
    QCOMPARE(rail_->appearance_button->toolTip(), QStringLiteral("Switch to Light mode"));
    QVERIFY(!rail_->appearance_button->appearance_is_light());
    QCOMPARE(rail_->workspace_buttons.at(3)->muted_colour(), QColor(QStringLiteral("#8C97A4")));
    // The checked glyph is the accent, lightened as far as the checked fill needs.
    QCOMPARE(rail_->help_button->active_colour().hslHue(), QColor(QStringLiteral("#b53464")).hslHue());
    QVERIFY(veldran::appearance::contrast_ratio(rail_->help_button->active_colour(),
                                                QColor(QStringLiteral("#442939"))) >= 3.0);
    QCOMPARE(rail_->workspace_rows.at(2).first->hover_colour(), QColor(QStringLiteral("#2B3138")));
    const QString sheet = rail_->styleSheet();
    QVERIFY(sheet.startsWith(QStringLiteral("QFrame#calmNavigationRail { background:#20252B; border:none; "
                                            "border-right:1px solid #39424C; border-bottom-left-radius:12px; }")));
    QVERIFY(sheet.contains(QStringLiteral("QToolButton#calmWorkspaceIcon:checked { background:#442939; "
                                          "border:1px solid #6f2d49; }")));
    QVERIFY(sheet.contains(QStringLiteral("QToolButton[keyboardFocus=\"true\"]:focus { border:2px solid #b53464; }")));
    // The menu button's own look would hide the ring: its own rule draws it.
    QVERIFY(sheet.contains(QStringLiteral(
        "QToolButton#calmVButton[keyboardFocus=\"true\"]:focus { border:2px solid #b53464; padding:0px; }")));
    // Counts opening braces, which gives the number of rules in the sheet. Adding or removing a
    // rule means changing this number.
    QCOMPARE(sheet.count(QLatin1Char('{')), 37);

    rail_->set_action_sections(actions_.sections(true));
    // Changed after the popups were built, so the new colour can only reach them if apply_theme
    // asks the owner again.
    window_->colours.card = QColor(QStringLiteral("#111111"));
    const int before = window_->popup_colour_requests;
    // The text is not a colour name, so the QColor is invalid. The theme still has to apply in
    // full.
    rail_->apply_theme(true, QColor(QStringLiteral("not a colour")), QStringLiteral("aurora"));
    QCOMPARE(window_->popup_colour_requests - before, 2);
    QCOMPARE(rail_->help_menu->card_colour(), QColor(QStringLiteral("#111111")));
    QCOMPARE(rail_->appearance_mode_label->text(), QStringLiteral("Light mode"));
    QCOMPARE(rail_->workspace_rows.at(0).first->hover_colour(), QColor(218, 227, 251, 190));
    // The current workspace's name in the accent, as deep as the rail needs to read it.
    const QString label = CalmNavigationRail::theme_roles(true, QColor(), QStringLiteral("aurora")).active_label;
    QVERIFY(rail_->styleSheet().contains(
        QStringLiteral("QWidget#calmWorkspaceRow[active=\"true\"] QLabel#calmRailLabel { color:%1; }").arg(label)));
}

// Saves three pictures for people to look at. The test checks only that saving works and compares
// no pixels.
void TestNavigationRail::screenshots()
{
    window_->setStyleSheet(QStringLiteral("OwnerWindow { background:#F4F5F7; }"));
    rail_->apply_theme(true, QColor(QStringLiteral("#B53464")), QStringLiteral("calm"));
    rail_->set_action_sections(actions_.sections(true));
    rail_->set_project(QStringLiteral("Field notes"), true);
    rail_->set_current_workspace(1);
    // Taken before the update is announced, so the collapsed picture shows the plain logo.
    QVERIFY(rail_->grab().save(veldran::test::screenshot_path(QStringLiteral("rail-collapsed.png"))));
    rail_->set_update_available(true, QStringLiteral("3.1.0"));
    expand_fully();
    // Stops the pulse and paints its strongest frame, so the picture does not depend on when it is
    // taken.
    rail_->update_pulse()->stop();
    rail_->_paint_update_glow(0.5);
    QVERIFY(rail_->grab().save(veldran::test::screenshot_path(QStringLiteral("rail-expanded.png"))));
    rail_->apply_theme(false, QColor(QStringLiteral("#B53464")), QStringLiteral("calm"));
    QVERIFY(rail_->grab().save(veldran::test::screenshot_path(QStringLiteral("rail-expanded-dark.png"))));
}

// Supplies main() with an application object and runs the slots. The include after it is needed
// because a Q_OBJECT class defined in a .cpp file has its generated code in a .moc file.
QTEST_MAIN(TestNavigationRail)
#include "test_navigation_rail.moc"
