/*
 * Checks the main window's outer frame, its navigation rail, and the way keyboard focus travels
 * through it. A fresh window is built before each test run and destroyed after it, and tests that
 * need focus first show and activate it. Real key presses then go to whichever widget has the
 * focus, and the tests compare where the focus lands, which workspace tab is current, and whether
 * the keyboardFocus property or a changed picture shows a focus ring.
 */
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"
#include "shell/veldran_colour_management.h"
#include "shell/veldran_title_bar.h"
#include "shell/veldran_window_chrome.h"
#include "support/test_support.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// The Backtab check passes a route stop as the ancestor and normally finds the focus on that very
// stop, so it relies on a widget counting as inside itself.
bool inside(const QWidget *widget, const QWidget *ancestor)
{
    return veldran::shell::_keyboard_widget_is_inside(widget, ancestor);
}

// Sends the key to the widget that has the focus now, as a user would, so each call continues from
// where the last one ended. A failed check ends only this helper; the test is marked as failed but
// its caller goes on.
void press_tab(bool forward)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, forward ? Qt::Key_Tab : Qt::Key_Backtab);
}

}  // namespace

// QtTest calls init and cleanup around each test function, and for a test with data around each
// row, so no focus, tab or appearance carries over.
class TestMainWindowShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frame_replaces_the_menu_bar();
    void rail_stands_in_the_first_column();
    void rail_and_workspace_tabs_follow_each_other();
    void tab_route_through_the_window_data();
    void tab_route_through_the_window();
    void tab_leaves_item_views_and_editors();
    void closing_takes_the_filters_off_the_application();
    void screenshot();

private:
    void show_active();

    QTemporaryDir config_home_;
    // Declared after the directory and so destroyed before it, should a window still exist then.
    std::unique_ptr<Main> window_;
};

void TestMainWindowShell::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before any window exists, so that the configuration home is the temporary directory from
    // the first one on.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMainWindowShell::init() { window_ = std::make_unique<Main>(); }

// Destroys the window now and not at the next init, so two main windows never exist side by side.
void TestMainWindowShell::cleanup() { window_.reset(); }

// Focus checks need this: without an active window QApplication::focusWidget() is null and
// setFocus takes no effect yet.
void TestMainWindowShell::show_active()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestMainWindowShell::frame_replaces_the_menu_bar()
{
    // Compares the complete set of flags, so an additional one fails as well as a missing one.
    QCOMPARE(window_->windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QVERIFY(window_->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(window_->testAttribute(Qt::WA_NoSystemBackground));
    VeldranTitleBar *title_bar = window_->veldran_title_bar();
    QVERIFY(title_bar != nullptr);
    // The chrome sits in the slot where QMainWindow keeps its menu bar.
    QCOMPARE(window_->menuWidget(), window_->veldran_window_chrome());
    // The title bar and the menu strip below it.
    QCOMPARE(window_->veldran_window_chrome()->height(), 30 + 29);
    QCOMPARE(title_bar->title_label->text(), window_->windowTitle());
    QVERIFY(window_->veldran_resize_controller() != nullptr);
    QVERIFY(qApp->findChild<SrgbWindowEventFilter *>() != nullptr);
    // The owner interface's fallbacks colour the frame until the appearance takes over.
    QCOMPARE(title_bar->surface_colour(), QColor(59, 66, 65, 232));

    // The pointers must be null, because the menus they named are being deleted.
    QVERIFY(window_->menubar == nullptr);
    QVERIFY(window_->menuAbout == nullptr);
    // File and Window now name the desktop menus'.
    QCOMPARE(window_->menuFile->parent(), window_->menus_part().menus_area().widgets().native_menubar.data());
    QCOMPARE(window_->menuWindow->parent(), window_->menus_part().menus_area().widgets().native_menubar.data());
    // The old menu bar is deleted in a deferred step, and no event loop is running here to carry
    // it out; without this line the search below could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window_->findChild<QMenuBar *>(QStringLiteral("menubar")) == nullptr);
    // The actions outlive the menus: they belong to the window.
    QVERIFY(window_->actionOpen != nullptr);
    // With the menu as parent, the action would have been deleted together with it.
    QCOMPARE(window_->actionOpen->parent(), window_.get());
}

void TestMainWindowShell::rail_stands_in_the_first_column()
{
    CalmNavigationRail *rail = window_->controls().calm_navigation_rail;
    QVERIFY(rail != nullptr);
    QCOMPARE(rail->parentWidget(), window_->centralwidget);
    QVERIFY(rail->testAttribute(Qt::WA_StyledBackground));
    QGridLayout *grid = window_->gridLayout_2;
    // The rail and the workspace shell share the first row, in columns 0 and 1.
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), rail);
    QCOMPARE(grid->itemAtPosition(0, 1)->widget(), window_->controls().calm_workspace_shell.data());
    QCOMPARE(grid->columnMinimumWidth(0), 70);
    // Themed with the window's appearance: dark at first, calm, the brand accent.
    QCOMPARE(rail->appearance_mode_label->text(), QStringLiteral("Dark mode"));
    // The expected colour is asked of theme_roles for the same accent and style, so the check
    // follows the theme when its colours change.
    QCOMPARE(rail->workspace_buttons.first()->active_colour(),
             QColor(CalmNavigationRail::theme_roles(false, QColor(QStringLiteral("#b53464")), QStringLiteral("calm"))
                        .glyph_active));
    window_->apply_appearance(QStringLiteral("light"), false);
    QCOMPARE(rail->appearance_mode_label->text(), QStringLiteral("Light mode"));
    QVERIFY(rail->styleSheet().contains(QStringLiteral("background:#F1F3F6")));
}

// Tests both directions: a click on the rail moves the tabs, a tab change moves the rail's checked
// button. Workspace numbers and tab pages are different counts, so they must not be mixed up.
void TestMainWindowShell::rail_and_workspace_tabs_follow_each_other()
{
    CalmNavigationRail *rail = window_->controls().calm_navigation_rail;
    QTabWidget *tabs = window_->tabWidget_Concordance;
    // Clipboard is workspace 6 and tab page 3; Transcript is workspace 4 and page 2.
    rail->workspace_buttons.at(6)->click();
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(rail->workspace_buttons.at(6)->isChecked());
    tabs->setCurrentIndex(2);
    QVERIFY(rail->workspace_buttons.at(4)->isChecked());
    // Starts from a known page, because neither workspace 7 nor -1 may move the tabs away from it.
    tabs->setCurrentIndex(3);
    window_->shell_shared().open_calm_workspace(7);
    window_->shell_shared().open_calm_workspace(-1);
    QCOMPARE(tabs->currentIndex(), 3);

    // An arrow key on the rail switches the workspace tab.
    show_active();
    rail->workspace_buttons.at(6)->setFocus();
    // From workspace 6 Down wraps round to workspace 0, the next Down goes to 1, and End jumps
    // back to 6, which is tab page 3 again.
    QTest::keyClick(rail->workspace_buttons.at(6), Qt::Key_Down);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), rail->workspace_buttons.at(0));
    QTest::keyClick(rail->workspace_buttons.at(0), Qt::Key_Down);
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::keyClick(rail->workspace_buttons.at(1), Qt::Key_End);
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(QApplication::focusWidget()->property("keyboardFocus").toBool());
}

void TestMainWindowShell::tab_route_through_the_window_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("empty query") << QString();
    // A typed query shows the field's clear button, a stop of its own inside the field.
    QTest::newRow("typed query") << QStringLiteral("how");
}

// Walks the whole Tab route from the menu button until it comes round again, records each stop,
// then checks their order and walks back with Backtab.
void TestMainWindowShell::tab_route_through_the_window()
{
    QFETCH(QString, query);
    show_active();
    if (!query.isEmpty()) {
        // The mouse reason keeps this from counting as keyboard focus, which would bring up the
        // ring.
        window_->lineEdit->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(window_->lineEdit, query);
        QVERIFY(window_->controls().calm_query_clear_button->isVisible());
    }
    CalmNavigationRail *rail = window_->controls().calm_navigation_rail;
    rail->menu_button->setFocus(Qt::MouseFocusReason);

    QWidget *clear = window_->controls().calm_query_clear_button;
    // Both pictures are taken before the first Tab, since they are the ringless state that later
    // pictures are compared with.
    const QImage unfocused_clear = clear->grab().toImage();
    const QImage unringed_menu = rail->menu_button->grab().toImage();
    bool clear_ringed = false;
    QList<QWidget *> visited{rail->menu_button};
    // The limit ends the walk if the route never returns to the menu button; the check after the
    // loop then fails.
    for (int step = 0; step < 80; ++step) {
        press_tab(true);
        if (QApplication::focusWidget() == rail->menu_button) {
            break;
        }
        visited << QApplication::focusWidget();
        if (QApplication::focusWidget() == clear) {
            // Has to be looked at during the walk, as the ring belongs to the moment the button
            // has the focus.
            clear_ringed = clear->grab().toImage() != unfocused_clear;
        }
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rail->menu_button));
    // Reached by Tab, the route's first stop shows its ring, as every stop does.
    QVERIFY(rail->menu_button->grab().toImage() != unringed_menu);
    // A set drops repeats, so equal sizes mean that no widget was visited twice.
    QCOMPARE(QSet<QWidget *>(visited.begin(), visited.end()).size(), visited.size());
    // Only one workspace button is a stop; the others are reached with the arrow keys.
    QCOMPARE(visited.mid(0, 3),
             (QList<QWidget *>{rail->menu_button, rail->workspace_buttons.at(0), rail->settings_button}));
    // Then the sidebar, then the current workspace page, each as one run.
    int index = 3;
    const int sidebar_start = index;
    // Counts on while the stops lie in the sidebar. With five of them index goes from 3 to 8, and
    // the page's run starts there.
    while (index < visited.size() && inside(visited.at(index), window_->controls().calm_corpus_card)) {
        ++index;
    }
    QVERIFY(index > sidebar_start);
    const int page_start = index;
    while (index < visited.size() && inside(visited.at(index), window_->controls().calm_concordance_page)) {
        ++index;
    }
    QVERIFY(index > page_start);
    // Nothing may follow the page's run: a stop outside both areas would end a loop early and
    // leave index short of the end.
    QCOMPARE(index, visited.size());
    QVERIFY(visited.contains(window_->lineEdit));
    QVERIFY(visited.contains(window_->table_results_concordance));
    QCOMPARE(visited.contains(clear), !query.isEmpty());
    // Focused from the keyboard, the clear button shows it as every stop does.
    QCOMPARE(clear_ringed, !query.isEmpty());
    QVERIFY(QApplication::focusWidget()->property("keyboardFocus").toBool());

    // Backtab retraces the route.
    for (int i = visited.size() - 1; i >= 0; --i) {
        press_tab(false);
        QVERIFY(inside(QApplication::focusWidget(), visited.at(i)));
    }
}

void TestMainWindowShell::tab_leaves_item_views_and_editors()
{
    show_active();
    for (QAbstractItemView *view : window_->findChildren<QAbstractItemView *>()) {
        // With this on, Tab would move from cell to cell and the focus would not leave the view.
        QVERIFY(!view->tabKeyNavigation());
    }
    QTableView *table = window_->table_results_concordance;
    table->setFocus(Qt::MouseFocusReason);
    press_tab(true);
    QVERIFY(QApplication::focusWidget() != table);
    QVERIFY(QApplication::focusWidget() != nullptr);

    // The import workspace's editor and the transcript view pass Tab on too.
    window_->shell_shared().open_calm_workspace(5);
    QPlainTextEdit *editor = window_->plainTextEdit;
    QVERIFY(editor->tabChangesFocus());
    editor->setFocus(Qt::MouseFocusReason);
    press_tab(true);
    QVERIFY(QApplication::focusWidget() != editor);
    // Still empty, so the key moved the focus and did not also type a tab character.
    QCOMPARE(editor->toPlainText(), QString());
    window_->shell_shared().open_calm_workspace(4);
    QPlainTextEdit *view = window_->controls().file_view_text;
    QVERIFY(view->tabChangesFocus());
    view->setFocus(Qt::MouseFocusReason);
    press_tab(true);
    QVERIFY(QApplication::focusWidget() != view);
}

// Uses a second top-level window to show that the focus filter works for the whole application
// while the main window is open, and no longer once it is closed.
void TestMainWindowShell::closing_takes_the_filters_off_the_application()
{
    show_active();
    QWidget other;
    auto *first = new QPushButton(&other);
    auto *second = new QPushButton(&other);
    second->move(0, 40);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    second->setFocus(Qt::TabFocusReason);
    // Proves that the filter is active before the close; otherwise the missing mark on the first
    // button would say nothing.
    QVERIFY(second->property("keyboardFocus").toBool());

    QVERIFY(window_->close());
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(!first->property("keyboardFocus").toBool());
    // The ring stays where it was left: no filter is there to take it off.
    QVERIFY(second->property("keyboardFocus").toBool());
}

// Saves a picture for people to look at; the test itself checks only that the file could be
// written.
void TestMainWindowShell::screenshot()
{
    window_->resize(1200, 760);
    show_active();
    QVERIFY(window_->grab().save(veldran::test::screenshot_path(QStringLiteral("main-window-frame.png"))));
}

QTEST_MAIN(TestMainWindowShell)
#include "test_main_window_shell.moc"
