/*
 * Checks the order in which Tab walks a shell window: the rail's stops, the sidebar, then the
 * workspace page, or a single visible popover in place of them all. SmallWindow builds such a
 * window with named controls, and its regions() describes it as a KeyboardFocusRegions. The tests
 * turn the computed routes into object names and compare those with written lists. The last one
 * passes the route to _move_keyboard_focus() and follows the real focus, which needs an active
 * window.
 */
#include "shell/keyboard_focus_regions.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"

#include "resources/veldran_resources.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace veldran::shell;

namespace {

// Dereferences the entries, so the list must hold no null pointer. Order and repeats are kept,
// which lets the tests check both.
QStringList names(const WidgetList &route)
{
    QStringList out;
    for (const auto &widget : route) {
        out << widget->objectName();
    }
    return out;
}

// A window with a rail, a sidebar of two fields and a workspace page with a button and a
// field, and three popovers (hidden) each holding one button.
struct SmallWindow {
    // Root of the child tree that the other members point into. It deletes those widgets, so the
    // raw pointers hold as long as this struct.
    QWidget window;
    CalmNavigationRail *rail;
    QWidget *sidebar;
    QWidget *page;
    QList<QWidget *> popovers;

    SmallWindow()
    {
        window.resize(900, 700);
        auto *layout = new QHBoxLayout(&window);
        rail = new CalmNavigationRail(&window);
        layout->addWidget(rail);
        sidebar = new QWidget(&window);
        sidebar->setObjectName(QStringLiteral("sidebar"));
        auto *sidebar_layout = new QVBoxLayout(sidebar);
        for (const char *name : {"filter", "files"}) {
            auto *field = new QLineEdit(sidebar);
            field->setObjectName(QString::fromLatin1(name));
            sidebar_layout->addWidget(field);
        }
        layout->addWidget(sidebar);
        page = new QWidget(&window);
        auto *page_layout = new QVBoxLayout(page);
        auto *query = new QLineEdit(page);
        query->setObjectName(QStringLiteral("query"));
        auto *search = new QPushButton(QStringLiteral("Search"), page);
        search->setObjectName(QStringLiteral("search"));
        page_layout->addWidget(query);
        page_layout->addWidget(search);
        layout->addWidget(page);
        for (const char *name : {"context", "scope", "speakers"}) {
            auto *popover = new QWidget(&window);
            popover->setGeometry(300, 100, 200, 100);
            auto *inside = new QPushButton(popover);
            inside->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
            auto *second = new QLineEdit(popover);
            second->setObjectName(QString::fromLatin1(name) + QStringLiteral("Field"));
            // Moved below the button, which makes the button the first stop of its popover.
            second->move(0, 40);
            // An explicit hide() survives window.show(), which would otherwise show the popover
            // with the other children and make it the whole route from the start.
            popover->hide();
            popovers << popover;
        }
        rail->menu_button->setObjectName(QStringLiteral("logo"));
        for (int i = 0; i < rail->workspace_buttons.size(); ++i) {
            rail->workspace_buttons.at(i)->setObjectName(QStringLiteral("ws%1").arg(i));
        }
        rail->settings_button->setObjectName(QStringLiteral("settings"));
        rail->help_button->setObjectName(QStringLiteral("help"));
        rail->appearance_button->setObjectName(QStringLiteral("appearance"));
        rail->update_button->setObjectName(QStringLiteral("update"));
        rail->update_dismiss_button->setObjectName(QStringLiteral("dismiss"));
        window.show();
    }

    // Built anew on each call, so a test can alter its copy. The popovers go in as context, scope,
    // speakers, and that order decides which one wins when several are visible.
    KeyboardFocusRegions regions() const
    {
        KeyboardFocusRegions result;
        result.window = &window;
        for (QWidget *popover : popovers) {
            result.popovers.append(popover);
        }
        result.rail = rail;
        result.sidebar = sidebar;
        result.workspace = page;
        return result;
    }
};

}  // namespace

class TestKeyboardFocusRegions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void route_through_the_regions();
    void a_visible_popover_is_the_whole_route_data();
    void a_visible_popover_is_the_whole_route();
    void rail_stops_follow_its_state();
    void duplicates_keep_their_first_place();
    void tab_walks_the_route_and_wraps();
};

// Runs once before the other slots, so the resource setup is done before a SmallWindow is built.
void TestKeyboardFocusRegions::initTestCase() { veldran_init_resources(); }

void TestKeyboardFocusRegions::route_through_the_regions()
{
    SmallWindow small;
    // The footer's roving stop is Settings; help and appearance wait for the arrow keys.
    QCOMPARE(names(keyboard_focus_route(small.regions())),
             (QStringList{QStringLiteral("logo"), QStringLiteral("ws0"), QStringLiteral("settings"),
                          QStringLiteral("filter"), QStringLiteral("files"), QStringLiteral("query"),
                          QStringLiteral("search")}));
    // A null rail or sidebar is allowed and adds no stops, which leaves the two of the page.
    KeyboardFocusRegions without_rail = small.regions();
    without_rail.rail = nullptr;
    without_rail.sidebar = nullptr;
    QCOMPARE(names(keyboard_focus_route(without_rail)),
             (QStringList{QStringLiteral("query"), QStringLiteral("search")}));
}

void TestKeyboardFocusRegions::a_visible_popover_is_the_whole_route_data()
{
    // The numbers index SmallWindow::popovers: 0 is context, 1 scope, 2 speakers.
    QTest::addColumn<QList<int>>("visible");
    QTest::addColumn<QString>("first");
    QTest::newRow("the context popover") << QList<int>{0} << QStringLiteral("contextButton");
    // The test shows index 1, then index 2. Speakers is shown last and still loses, so the place
    // in the list decides, not the order of showing.
    QTest::newRow("scope beats speakers") << QList<int>{1, 2} << QStringLiteral("scopeButton");
    QTest::newRow("context beats both") << QList<int>{0, 1, 2} << QStringLiteral("contextButton");
    QTest::newRow("speakers alone") << QList<int>{2} << QStringLiteral("speakersButton");
}

void TestKeyboardFocusRegions::a_visible_popover_is_the_whole_route()
{
    QFETCH(QList<int>, visible);
    QFETCH(QString, first);
    SmallWindow small;
    for (const int index : visible) {
        small.popovers.at(index)->show();
    }
    const QStringList route = names(keyboard_focus_route(small.regions()));
    // The two stops are the button and the field of one popover. A second popover would make four,
    // and the rail, sidebar or page would add more, so the count shows that nothing else got in.
    QCOMPARE(route.size(), 2);
    QCOMPARE(route.first(), first);
}

void TestKeyboardFocusRegions::rail_stops_follow_its_state()
{
    SmallWindow small;
    CalmNavigationRail *rail = small.rail;
    // A hidden update notice is no stop; shown, it comes right after the logo.
    rail->set_update_available(true, QStringLiteral("3.1.0"));
    QCOMPARE(names(rail_keyboard_stops(rail, &small.window)),
             (QStringList{QStringLiteral("logo"), QStringLiteral("ws0"), QStringLiteral("settings")}));
    QAction save(QStringLiteral("Save"));
    // Together with the toggled menu and the change of workspace below, this brings in the update,
    // dismiss and project stops. ws1 takes the place of ws0, since the workspace buttons share one
    // stop, the checked one.
    rail->set_action_sections({{QStringLiteral("project"), {RailActionEntry{QStringLiteral("Save"), &save, false}}}});
    rail->project_actions_button->setObjectName(QStringLiteral("project"));
    rail->toggle_menu();
    rail->set_current_workspace(1);
    QCOMPARE(names(rail_keyboard_stops(rail, &small.window)),
             (QStringList{QStringLiteral("logo"), QStringLiteral("update"), QStringLiteral("dismiss"),
                          QStringLiteral("project"), QStringLiteral("ws1"), QStringLiteral("settings")}));
    // The footer's roving stop moves with the arrow keys.
    rail->_set_footer_keyboard_index(2);
    QCOMPARE(names(rail_keyboard_stops(rail, &small.window)).last(), QStringLiteral("appearance"));
    // No workspace checked: the first stands for them all. A disabled entry drops out.
    rail->set_current_workspace(0);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity has to go
    // before setChecked(false) can take effect.
    rail->workspace_button_group->setExclusive(false);
    rail->workspace_buttons.at(0)->setAutoExclusive(false);
    rail->workspace_buttons.at(0)->setChecked(false);
    rail->menu_button->setEnabled(false);
    const QStringList stops = names(rail_keyboard_stops(rail, &small.window));
    QVERIFY(!stops.contains(QStringLiteral("logo")));
    QVERIFY(stops.contains(QStringLiteral("ws0")));
    // A null rail gives an empty list.
    QCOMPARE(rail_keyboard_stops(nullptr, &small.window).size(), 0);
}

void TestKeyboardFocusRegions::duplicates_keep_their_first_place()
{
    SmallWindow small;
    // Without a sidebar of its own the whole window stands in: the rail's controls and the
    // page's are already in it, and each stays one stop, at its first place.
    KeyboardFocusRegions regions = small.regions();
    regions.sidebar = &small.window;
    const QStringList route = names(keyboard_focus_route(regions));
    // The rail leads the route, so its stops hold places 0 to 2 and are dropped when the window
    // lists them again.
    QCOMPARE(route.mid(0, 3), (QStringList{QStringLiteral("logo"), QStringLiteral("ws0"), QStringLiteral("settings")}));
    QCOMPARE(route.count(QStringLiteral("ws0")), 1);
    QCOMPARE(route.count(QStringLiteral("search")), 1);
    // A set drops repeats, so equal sizes mean that no name occurs twice. It compares names, so it
    // relies on the stops having distinct ones.
    QCOMPARE(route.size(), QSet<QString>(route.begin(), route.end()).size());
}

void TestKeyboardFocusRegions::tab_walks_the_route_and_wraps()
{
    SmallWindow small;
    small.window.activateWindow();
    // In an inactive window QApplication::focusWidget() would be null, and the loop below
    // dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&small.window));
    const WidgetList route = keyboard_focus_route(small.regions());
    small.rail->workspace_buttons.at(0)->setFocus();
    QStringList visited;
    // From ws0, the second of seven stops, seven moves run over settings to search, wrap to logo
    // and end on ws0 again. The route is computed afresh for each move, so a change in the rail
    // caused by the focus would show.
    for (int i = 0; i < route.size(); ++i) {
        QVERIFY(_move_keyboard_focus(&small.window, keyboard_focus_route(small.regions()), true));
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("settings"), QStringLiteral("filter"), QStringLiteral("files"),
                                   QStringLiteral("query"), QStringLiteral("search"), QStringLiteral("logo"),
                                   QStringLiteral("ws0")}));
    QVERIFY(_move_keyboard_focus(&small.window, keyboard_focus_route(small.regions()), false));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("logo"));
}

QTEST_MAIN(TestKeyboardFocusRegions)
#include "test_keyboard_focus_regions.moc"
