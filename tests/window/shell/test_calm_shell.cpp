/*
 * Checks, through Qt Test, how the main window is assembled from its rail, header, sidebar card
 * and content stack, and how these keep in step with the window's older tab widgets. Test slots
 * work on a fresh window built before the slot or data row and destroyed after it, so state set in
 * one does not reach the next. Most tests drive one side, such as a rail button, a tab index, a
 * list item or the shared analysis scope, and then read the other sides through the window's part
 * accessors. Code that writes the scope by hand must call the update of the active selection block
 * itself, while list and click paths are expected to trigger it on their own.
 */
#include "window/appearance/appearance_part.h"
#include "window/concordance/concordance_page.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"
#include "shell/calm_rail_button.h"
#include "widgets/calm_notification_lane_frame.h"
#include "widgets/scope_line_edit.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/appearance/appearance_area.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row.
class TestCalmShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void assembly_lays_out_the_window();
    void second_assembly_changes_nothing();
    void rail_tab_and_stack_follow_each_other_data();
    void rail_tab_and_stack_follow_each_other();
    void header_requests_open_workspaces();
    void action_sections_follow_the_help_actions();
    void reparenting_shows_and_keeps_the_widget();
    void selected_row_delegates_are_listed_in_order();
    void sidebar_layers_data();
    void sidebar_layers();
    void legacy_tab_moves_the_shell_without_feedback();
    void sidebar_pages_hold_the_live_lists();
    void registered_filters_and_order_rows_move_in();
    void empty_corpus_state_follows_the_text_list();
    void active_selection_block_data();
    void active_selection_block();
    void active_selection_preview_follows_the_card_width();
    void reset_control_returns_to_the_entire_corpus();
    void reset_control_repaints_the_cleared_rows();

private:
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the folder must outlast a window that may still use it.
    QTemporaryDir config_home_;
    // Holds a window between init() and cleanup() and is null outside that span, so initTestCase()
    // must not touch it.
    std::unique_ptr<Main> window_;
};

// Runs once, ahead of the first init(). The environment has to be in place before a window exists,
// since Qt reads the user's configuration folder from XDG_CONFIG_HOME on Unix desktops and
// settings may be read during construction.
void TestCalmShell::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Called again for each data row, not just for each test function, so rows cannot influence one
// another through the window.
void TestCalmShell::init() { window_ = std::make_unique<Main>(); }

// Qt Test calls this after a failed check too, where the macro has returned early from the test,
// so the window goes in either case.
void TestCalmShell::cleanup() { window_.reset(); }

// The first checks run before the window is shown. They use isHidden(), which reports a widget's
// own hidden state; isVisible() would be false for every child of an unshown window and prove
// nothing.
void TestCalmShell::assembly_lays_out_the_window()
{
    Main &w = *window_;
    QVERIFY(w.toolBar->isHidden());
    QVERIFY(w.tabWidget->isHidden());
    QVERIFY(w.tabWidget_Concordance->tabBar()->isHidden());
    QCOMPARE(w.gridLayout_2->itemAtPosition(0, 0)->widget(), w.controls().calm_navigation_rail.data());
    QCOMPARE(w.gridLayout_2->itemAtPosition(0, 1)->widget(), w.controls().calm_workspace_shell.data());
    // The rail column has a fixed least width and the shell column takes the stretch, so extra
    // width goes to the content rather than to the rail.
    QCOMPARE(w.gridLayout_2->columnMinimumWidth(0), 70);
    QCOMPARE(w.gridLayout_2->columnStretch(1), 1);
    QCOMPARE(w.controls().calm_project_header->parentWidget(), w.controls().calm_workspace_shell.data());
    QCOMPARE(w.controls().calm_corpus_card->parentWidget(), w.controls().calm_workspace_body.data());
    QCOMPARE(w.controls().calm_corpus_card->width(), 280);
    // Page 0 is the concordance page, and page 1 holds the old tab widget inside its container.
    // The other tests rely on this numbering when they compare the stack's index.
    QCOMPARE(w.controls().calm_content_stack->widget(0), w.controls().calm_concordance_page.data());
    QCOMPARE(w.controls().calm_content_stack->widget(1), w.controls().main_tabs_container.data());
    QCOMPARE(w.tabWidget_Concordance->parentWidget(), w.controls().main_tabs_container.data());
    QCOMPARE(w.controls().calm_content_stack->currentIndex(), 0);
    QVERIFY(w.controls().calm_navigation_rail->workspace_buttons.at(0)->isChecked());
    QCOMPARE(w.services_part().services_area().toast().notification_lane->parentWidget(),
             w.controls().calm_workspace_shell.data());
    // With an Ignored policy the layout disregards the stack's size hints, so a wide page cannot
    // force the shell past the window's edge. The narrow-window checks below depend on it.
    QCOMPARE(w.controls().calm_content_stack->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

    // A narrow window keeps the rail column and lets the content shrink.
    w.resize(500, 600);
    w.show();
    // Geometry is settled by the layout once the window is shown, so the widths must not be read
    // before this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.controls().calm_navigation_rail->width() >= 70);
    // QRect::right() is left + width - 1. A shell that starts at x = 70 and is 430 wide ends at
    // 499, which fits a central widget 500 wide.
    QVERIFY(w.controls().calm_workspace_shell->geometry().right() <= w.centralwidget->width());
}

// The constructor has already assembled the shell, so this call is the repeat. Equal pointers show
// that nothing was replaced, and the child count shows that no extra rail was left in the widget
// tree.
void TestCalmShell::second_assembly_changes_nothing()
{
    Main &w = *window_;
    CalmNavigationRail *rail = w.controls().calm_navigation_rail;
    QWidget *card = w.controls().calm_corpus_card;
    w.shell_part().configure_calm_shell();
    QCOMPARE(w.controls().calm_navigation_rail.data(), rail);
    QCOMPARE(w.controls().calm_corpus_card.data(), card);
    QCOMPARE(w.centralwidget->findChildren<CalmNavigationRail *>().size(), 1);
}

// Rail order and tab order differ, so an index cannot be passed straight through: rail button 4
// opens tab 2 and button 6 opens tab 3. Only tab 0 has its own stack page; the other tabs listed
// here share page 1.
void TestCalmShell::rail_tab_and_stack_follow_each_other_data()
{
    QTest::addColumn<int>("rail_index");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("stack_page");
    QTest::newRow("Dududividur") << 0 << 0 << 0;
    QTest::newRow("Word List") << 1 << 1 << 1;
    QTest::newRow("Transcript") << 4 << 2 << 1;
    QTest::newRow("Import") << 5 << 4 << 1;
    QTest::newRow("Clipboard") << 6 << 3 << 1;
}

void TestCalmShell::rail_tab_and_stack_follow_each_other()
{
    QFETCH(int, rail_index);
    QFETCH(int, tab);
    QFETCH(int, stack_page);
    Main &w = *window_;
    // Start away from the target so every row is a real switch.
    w.tabWidget_Concordance->setCurrentIndex(rail_index == 6 ? 1 : 3);
    // click() emits its signals before it returns, so the tab, the stack and the checked button
    // can be compared at once without waiting.
    w.controls().calm_navigation_rail->workspace_buttons.at(rail_index)->click();
    QCOMPARE(w.tabWidget_Concordance->currentIndex(), tab);
    QCOMPARE(w.controls().calm_content_stack->currentIndex(), stack_page);
    QVERIFY(w.controls().calm_navigation_rail->workspace_buttons.at(rail_index)->isChecked());
}

// Emits the header's signals directly, without going through its controls, so what is tested is
// the window's reaction. The number in localRequested is a tab index here: 0 opens tab 0 and 2
// opens tab 2.
void TestCalmShell::header_requests_open_workspaces()
{
    Main &w = *window_;
    emit w.controls().calm_project_header->shareRequested();
    QCOMPARE(w.tabWidget_Concordance->currentIndex(), 2);
    // Going through tab 0 matters: the share request left the window on tab 2, so the later
    // request for 2 would otherwise change nothing.
    emit w.controls().calm_project_header->localRequested(0);
    QCOMPARE(w.tabWidget_Concordance->currentIndex(), 0);
    QCOMPARE(w.controls().calm_content_stack->currentIndex(), 0);
    emit w.controls().calm_project_header->localRequested(2);
    QCOMPARE(w.tabWidget_Concordance->currentIndex(), 2);
    // Only the header's hand-over to the action is checked here: the check itself would
    // stop at its notice that no text is selected.
    QObject::disconnect(w.shell_part().action_check_selected_formatting, &QAction::triggered, &w, nullptr);
    // The disconnect above breaks the links from triggered to the window object alone. The spy is
    // a receiver of its own and still counts the action being triggered.
    QSignalSpy formatting(w.shell_part().action_check_selected_formatting, &QAction::triggered);
    emit w.controls().calm_project_header->checkFormattingRequested();
    QCOMPARE(formatting.count(), 1);
}

// Compares the sections twice, first as readable text for titles, labels and order, then by action
// pointer, because a label can be right while its entry runs the wrong action.
void TestCalmShell::action_sections_follow_the_help_actions()
{
    Main &w = *window_;
    // Each section as "TITLE: label, label"; a separator is "-", the settings entry, which
    // has no action, "Settings…*".
    auto describe = [](const RailActionSections &sections) {
        QStringList out;
        for (const RailActionSection &section : sections) {
            QStringList rows;
            for (const auto &entry : section.entries) {
                // A null entry stands for a separator and must be tested first, since the other
                // two branches read through it.
                rows.append(!entry                   ? QStringLiteral("-")
                            : entry->settings_marker ? entry->label + QLatin1Char('*')
                                                     : entry->label);
            }
            out.append(section.title + QStringLiteral(": ") + rows.join(QStringLiteral(", ")));
        }
        return out.join(QStringLiteral(" / "));
    };
    // Ends in " / " because the last section's text is appended to it. Both expected texts share
    // this part, which shows that the help actions affect the last section alone.
    const QString project = QStringLiteral("PROJECT: New Project, Open Project\u2026, Save, Save As\u2026 / "
                                           "CORPUS: Add Text Files\u2026, Create Group / "
                                           "MAINTENANCE: Check Selected Text File(s), Check Entire Corpus, -, Delete "
                                           "Selected Text, Delete Selected Group, Delete All Text Files / ");
    // The desktop menus made the help actions and handed the rail its sections again.
    const RailActionSections first = w.shell_shared().calm_application_action_sections();
    QCOMPARE(describe(first), project + QStringLiteral("VELDRAN: About VELDRAN, Settings\u2026*, Check for "
                                                       "Updates\u2026, -, VELDRAN User Guide, Keyboard Shortcuts, "
                                                       "Report a Problem, -, Quit VELDRAN"));
    // Every entry but a separator and the settings entry runs the window's own action.
    const QList<QList<QAction *>> actions = {
        {w.actionNew, w.actionOpen_File, w.actionSave, w.actionSaveAs},
        {w.actionAdd_File, w.actionMerge},
        {w.shell_part().action_check_selected_formatting, w.shell_part().action_check_all_formatting, nullptr,
         w.actionDelete, w.actionDelete_Merge, w.actionDelete_All},
        {w.actionAbout_Veldran, nullptr, w.controls().action_check_for_updates, nullptr, w.controls().action_user_guide,
         w.controls().action_keyboard_shortcuts, w.controls().action_report_problem, nullptr, w.actionQuit}};
    // The text check above has already fixed the number of sections and rows, so at() stays within
    // range. nullptr in the table covers both kinds of row without an action: in the last section
    // row 1 is the settings entry, and rows 3 and 7 are separators.
    for (int section = 0; section < actions.size(); ++section) {
        for (int row = 0; row < actions.at(section).size(); ++row) {
            const auto &entry = first.at(section).entries.at(row);
            QAction *expected = actions.at(section).at(row);
            QCOMPARE(entry && !entry->settings_marker ? entry->action.data() : nullptr, expected);
        }
    }

    // Without the help actions only About, the settings entry and Quit are listed.
    delete w.controls().action_check_for_updates.data();
    QCOMPARE(describe(w.shell_shared().calm_application_action_sections()),
             project + QStringLiteral("VELDRAN: About VELDRAN, Settings\u2026*, -, Quit VELDRAN"));
}

// QWidget::setParent() hides the widget it moves, so the helper has to show it again. The label is
// hidden beforehand to prove that even an explicitly hidden widget comes out shown, and a null
// widget gives null back.
void TestCalmShell::reparenting_shows_and_keeps_the_widget()
{
    QVERIFY(Main::_calm_reparent(nullptr, window_.get()) == nullptr);
    QWidget target;
    auto *label = new QLabel(QStringLiteral("kept"));
    label->setObjectName(QStringLiteral("kept"));
    label->hide();
    QCOMPARE(Main::_calm_reparent(label, &target), label);
    QCOMPARE(label->parentWidget(), &target);
    // The target itself is not shown, so the label's own hidden flag is what can be tested here.
    QVERIFY(!label->isHidden());
    QCOMPARE(label->objectName(), QStringLiteral("kept"));
}

// The window lists delegates of its own while it is built, so positions are counted from the size
// found at the start: the two new ones must land at before and before + 1.
void TestCalmShell::selected_row_delegates_are_listed_in_order()
{
    Main &w = *window_;
    const int before = w.controls()._calm_selected_row_delegates.size();
    QTableView first;
    QTableView second;
    StatisticsPrimaryDelegate *a = w.shell_shared()._install_calm_selected_row_delegate(&first);
    StatisticsPrimaryDelegate *b = w.shell_shared()._install_calm_selected_row_delegate(&second);
    QCOMPARE(first.itemDelegateForColumn(0), a);
    // The delegate is set for column 0 alone; other columns must not paint with it.
    QVERIFY(first.itemDelegateForColumn(1) != a);
    QCOMPARE(w.controls()._calm_selected_row_delegates.size(), before + 2);
    QCOMPARE(w.controls()._calm_selected_row_delegates.at(before).data(), a);
    QCOMPARE(w.controls()._calm_selected_row_delegates.at(before + 1).data(), b);
    // The concordance table's own delegate is listed from the start.
    QVERIFY(w.controls()._calm_selected_row_delegates.contains(
        w.concordance_shared().concordance_page().calm_concordance_primary_delegate));
}

// Layers run from 0 to 2. A request outside that range keeps the layer shown before: from layer 1
// a request for 3 leaves 1, and from layer 2 a request for -1 leaves 2.
void TestCalmShell::sidebar_layers_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("shown");
    QTest::newRow("speakers") << 0 << 1 << 1;
    QTest::newRow("words") << 0 << 2 << 2;
    QTest::newRow("back to texts") << 2 << 0 << 0;
    QTest::newRow("past the end ignored") << 1 << 3 << 1;
    QTest::newRow("negative ignored") << 2 << -1 << 2;
}

void TestCalmShell::sidebar_layers()
{
    QFETCH(int, start);
    QFETCH(int, request);
    QFETCH(int, shown);
    Main &w = *window_;
    w.set_calm_sidebar_panel(start);
    // The counter is connected after the starting layer is set, so it sees nothing but the request
    // under test. It must stay at 0 although the old tab index moves, which means the shell
    // changes that index without its currentChanged signal getting out.
    int dirty_marks = 0;
    connect(w.tabWidget, &QTabWidget::currentChanged, [&dirty_marks] { ++dirty_marks; });
    w.set_calm_sidebar_panel(request);
    QCOMPARE(w.shell_part().shell_area().sidebar_stack()->currentIndex(), shown);
    QCOMPARE(w.tabWidget->currentIndex(), shown);
    QCOMPARE(dirty_marks, 0);
    // Exactly one button is checked, and it alone accepts keyboard focus, so Tab stops once at the
    // group instead of at each button.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(w.shell_part().calm_sidebar_buttons.at(index)->isChecked(), index == shown);
        QCOMPARE(w.shell_part().calm_sidebar_buttons.at(index)->focusPolicy(),
                 index == shown ? Qt::StrongFocus : Qt::NoFocus);
    }
}

// Covers the opposite direction from sidebar_layers(): the old tab widget is changed first and the
// shell follows. A shell that answered by setting the tab again with signals on could start a loop
// or count one change twice.
void TestCalmShell::legacy_tab_moves_the_shell_without_feedback()
{
    Main &w = *window_;
    // The finished window hands the one Tab stop to the checked layer.
    QVERIFY(w.shell_part().calm_sidebar_buttons.first()->isChecked());
    QCOMPARE(w.shell_part().calm_sidebar_buttons.at(0)->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(w.shell_part().calm_sidebar_buttons.at(1)->focusPolicy(), Qt::NoFocus);

    QSignalSpy legacy(w.tabWidget, &QTabWidget::currentChanged);
    w.tabWidget->setCurrentIndex(2);
    QCOMPARE(legacy.count(), 1);  // the direct change only: the shell wrote nothing back
    QCOMPARE(w.shell_part().shell_area().sidebar_stack()->currentIndex(), 2);
    QVERIFY(w.shell_part().calm_sidebar_buttons.at(2)->isChecked());
    // Calls the sync directly with indexes just outside 0 to 2. Both must be ignored, leaving
    // layer 2; QTabWidget itself reports -1 when it has no current tab.
    w.shell_part().shell_area().sync_calm_sidebar_from_legacy(-1);
    w.shell_part().shell_area().sync_calm_sidebar_from_legacy(3);
    QCOMPARE(w.shell_part().shell_area().sidebar_stack()->currentIndex(), 2);
    // Now from the shell's side: the tab index moves to 1, but the spy still shows the single
    // change made by hand earlier.
    w.shell_part().calm_sidebar_buttons.at(1)->click();
    QCOMPARE(w.tabWidget->currentIndex(), 1);
    QCOMPARE(legacy.count(), 1);
}

// The sidebar shows the window's own list widgets, moved into the pages, rather than copies. Code
// that fills the lists through the window's members therefore shows up here without further
// syncing.
void TestCalmShell::sidebar_pages_hold_the_live_lists()
{
    Main &w = *window_;
    QStackedWidget *stack = w.shell_part().shell_area().sidebar_stack();
    QCOMPARE(stack->count(), 3);
    // Less than 700 px of available screen height selects the looser height checks below, so the
    // test holds on small displays too.
    const bool short_screen = w.screen()->availableGeometry().height() < 700;
    const QStringList main_names{QStringLiteral("calmCorpusList"), QStringLiteral("calmSpeakerList"),
                                 QStringLiteral("calmWordList")};
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(stack->widget(index)->objectName(), QStringLiteral("calmSidebarPage"));
        QAbstractItemView *list = w.shell_part().shell_area().sidebar_main_lists().at(index);
        QCOMPARE(list->objectName(), main_names.at(index));
        QVERIFY(list->property("calmSidebarReadingCard").toBool());
        // A screen shorter than the window's least height takes some of it back.
        if (short_screen) {
            QVERIFY(list->minimumHeight() >= 48 && list->minimumHeight() <= ShellArea::SIDEBAR_LIST_HEIGHT);
        } else {
            QCOMPARE(list->minimumHeight(), ShellArea::SIDEBAR_LIST_HEIGHT);
        }
        // A style sheet set on the list itself would win over rules inherited from its parents or
        // the application, so it must have been cleared.
        QVERIFY(list->styleSheet().isEmpty());
        QVERIFY(stack->widget(index)->isAncestorOf(list));
    }
    // There are two footer lists for three pages: the texts and speakers pages have one each, and
    // the words page has none.
    QCOMPARE(w.shell_part().shell_area().sidebar_footer_lists().size(), 2);
    QCOMPARE(w.listview_files_conc_merged->objectName(), QStringLiteral("calmCorpusFooterList"));
    QCOMPARE(w.listview_speaker_code_merged->objectName(), QStringLiteral("calmSpeakerFooterList"));
    QCOMPARE(w.listview_speaker_code_merged->minimumHeight(), 0);
    // The height belongs to the frame around the footer list, as the list has no minimum of its
    // own. On a short screen the frame may shrink to 88 px but not below.
    const int footer = w.listview_speaker_code_merged->parentWidget()->height();
    QVERIFY(footer == ShellArea::SIDEBAR_FOOTER_HEIGHT || (short_screen && footer >= 88 && footer < 168));
    // The word list's scope list stays hidden on its page, outside the layout.
    QCOMPARE(w.listview_WL_active->parentWidget(), stack->widget(2));
    QVERIFY(w.listview_WL_active->isHidden());
    // indexOf() gives -1 for a widget the layout does not manage. The list is still a child of the
    // page, so the page owns it although it takes up no space.
    QCOMPARE(stack->widget(2)->layout()->indexOf(w.listview_WL_active), -1);
    for (QAbstractItemView *list : {static_cast<QAbstractItemView *>(w.listview_files_conc),
                                    static_cast<QAbstractItemView *>(w.listview_files_conc_merged)}) {
        // Entries pair a widget with a style string. The text lists must not be among them, in
        // keeping with their own style sheets being empty.
        for (const auto &entry : w.appearance_part().appearance_area().dark_widget_styles()) {
            QVERIFY(entry.first.data() != list);
        }
    }
    // No item is ever dragged out or moved between the lists; only the text lists take the
    // transcripts dropped from outside, which the drop set-up turns on after the card is built.
    const std::vector<std::pair<QListWidget *, QAbstractItemView::DragDropMode>> scope_lists{
        {w.listview_files_conc, QAbstractItemView::DropOnly},
        {w.listview_speaker_code, QAbstractItemView::NoDragDrop},
        {w.listview_files_conc_merged, QAbstractItemView::DropOnly},
        {w.listview_speaker_code_merged, QAbstractItemView::NoDragDrop},
    };
    for (const auto &[list, mode] : scope_lists) {
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!list->dragEnabled());
        QCOMPARE(list->dragDropMode(), mode);
    }
}

// Registers stand-alone filters and order rows with deliberately outdated sizes, texts and styles,
// builds the card once more, and checks that these same widgets were moved in and restyled instead
// of new ones being made.
void TestCalmShell::registered_filters_and_order_rows_move_in()
{
    Main &w = *window_;
    // First parent of the new controls. Those the card takes over leave it; the rest, such as the
    // unused order row for the texts, are deleted with it at the end of the test.
    QWidget holder;
    QHash<QListWidget *, ScopeLineEdit *> filters;
    QHash<QListWidget *, QPushButton *> sort_buttons;
    QHash<QListWidget *, QLabel *> labels;
    for (QListWidget *list :
         QList<QListWidget *>{w.listview_files_conc, w.listview_speaker_code, w.listview_lateral_wordlist}) {
        auto *filter = new ScopeLineEdit(QString(), &holder);
        filter->setFixedHeight(28);
        filter->setPlaceholderText(QStringLiteral("old"));
        filter->setStyleSheet(QStringLiteral("color: red;"));
        // Registers the filter with the dark styles as well, so that the later check can prove the
        // build took the entry out and did not merely clear the style sheet once.
        w.appearance_part().appearance_area().dark_widget_styles().emplace_back(filter, QStringLiteral("color: red;"));
        filters.insert(list, filter);
        auto *row = new QFrame(&holder);
        row->setFixedHeight(32);
        row->setStyleSheet(QStringLiteral("QFrame { border: none; }"));
        auto *button = new QPushButton(QStringLiteral("Change order"), row);
        button->setStyleSheet(QStringLiteral("color: red;"));
        sort_buttons.insert(list, button);
        labels.insert(list, new QLabel(QStringLiteral("A\u2013Z"), row));
    }
    // The texts page has no order row registered: no row and no gap there.
    sort_buttons.remove(w.listview_files_conc);
    // In place of what the sidebar set-up registered.
    for (QListWidget *list : filters.keys()) {
        // QHash::value() gives null for a missing key, so the texts list is registered with a
        // filter and a label but no button. That missing button is enough to leave out the whole
        // row.
        w.corpus_part().corpus_area().replace_list_controls(list, filters.value(list), sort_buttons.value(list),
                                                            labels.value(list));
    }
    // The card takes the window's own lists: it lives as long as the window, as it does
    // in the shell, or the lists would go before the window that still holds them.
    auto *body = new QWidget(&w);
    w.shell_part()._build_calm_corpus_card(body);

    // One filter per page and none kept from an earlier build; the index matches the page index in
    // the loop below.
    QCOMPARE(w.controls()._calm_sidebar_filters.size(), 3);
    const QStringList placeholders{QStringLiteral("Filter texts\u2026"), QStringLiteral("Filter speakers\u2026"),
                                   QStringLiteral("Filter words\u2026")};
    const QStringList names{QStringLiteral("calmCorpusFilter"), QStringLiteral("calmSpeakerFilter"),
                            QStringLiteral("calmWordFilter")};
    for (int index = 0; index < 3; ++index) {
        QLineEdit *filter = w.controls()._calm_sidebar_filters.at(index);
        QCOMPARE(filter->objectName(), names.at(index));
        QCOMPARE(filter->placeholderText(), placeholders.at(index));
        // The filter came in at 28 px and must leave at 35, whereas the order row further down
        // keeps its 32.
        QCOMPARE(filter->height(), 35);
        QVERIFY(filter->styleSheet().isEmpty());
        QCOMPARE(filter->parentWidget(), w.shell_part().shell_area().sidebar_stack()->widget(index));
    }
    for (const auto &entry : w.appearance_part().appearance_area().dark_widget_styles()) {
        // The cast gives null for entries of other widget types, and null is not among the
        // filters, so such entries pass.
        QVERIFY(!filters.values().contains(qobject_cast<ScopeLineEdit *>(entry.first.data())));
    }
    QPushButton *speaker_sort = sort_buttons.value(w.listview_speaker_code);
    // The button's parent is its row and the row's parent is the speakers page, so the row moved
    // as a unit with the button still inside.
    QCOMPARE(speaker_sort->parentWidget()->parentWidget(), w.shell_part().shell_area().sidebar_stack()->widget(1));
    QVERIFY(speaker_sort->styleSheet().isEmpty() && speaker_sort->parentWidget()->styleSheet().isEmpty());
    QCOMPARE(speaker_sort->parentWidget()->height(), 32);
    // Texts page: filter, 7 px gap, then straight to the list frame.
    QLayout *texts = w.shell_part().shell_area().sidebar_stack()->widget(0)->layout();
    QCOMPARE(texts->itemAt(1)->spacerItem()->sizeHint().height(), 7);
    QCOMPARE(texts->itemAt(2)->widget()->objectName(), QStringLiteral("calmCorpusListStack"));
    QLayout *speakers = w.shell_part().shell_area().sidebar_stack()->widget(1)->layout();
    // With an order row present, the gap that follows it is item 3 and measures 10 px, not the 7
    // px used beneath the filter on the texts page.
    QCOMPARE(speakers->itemAt(3)->spacerItem()->sizeHint().height(), 10);
}

// Follows the list from empty to one text and back. Adding and removing items is enough to refresh
// the notice and the card; an explicit update is needed only where the scope is written by hand.
void TestCalmShell::empty_corpus_state_follows_the_text_list()
{
    Main &w = *window_;
    QLabel *empty = w.controls().calm_corpus_empty_state;
    QVERIFY(!empty->isHidden());
    // The notice lets mouse events through, so it does not block the widget beneath it.
    QVERIFY(empty->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(w.controls().calm_active_selection_card->accessibleName(), QStringLiteral("Active selection"));
    // With no texts the count is blank, although the scope is already the default one; "Entire
    // corpus" appears once there is a text to speak of.
    QCOMPARE(w.controls().calm_active_selection_count->text(), QString());

    w.listview_files_conc->addItem(QStringLiteral("a.txt"));
    QVERIFY(empty->isHidden());
    QCOMPARE(w.controls().calm_active_selection_count->text(), QStringLiteral("Entire corpus"));
    QCOMPARE(w.controls().calm_active_selection_card->toolTip(), QStringLiteral("Every imported text"));
    QCOMPARE(w.controls().calm_active_selection_card->accessibleName(),
             QStringLiteral("Active selection: Entire corpus"));

    // The last text goes while it is the Active selection: back to the entire corpus.
    w.shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
    w.shared_state.active_analysis_scope.details = QStringList{QStringLiteral("a.txt")};
    w.shared_state.active_analysis_scope.source_labels = QStringList{QStringLiteral("a.txt")};
    w.concordance_shared().update_active_selection_block();
    QVERIFY(!w.controls().calm_active_selection_reset->isHidden());
    // takeItem() hands ownership to the caller, so the item has to be deleted here. Removing it
    // also makes the window drop a scope that names a text no longer listed.
    delete w.listview_files_conc->takeItem(0);
    QVERIFY(!empty->isHidden());
    QCOMPARE(w.shared_state.active_analysis_scope, Main::default_active_analysis_scope());
    QVERIFY(w.controls().calm_active_selection_reset->isHidden());
    QCOMPARE(w.controls().calm_active_selection_count->text(), QString());
}

// Rows cover singular and plural wording and the four known modes. The count gives the number, the
// preview joins the names with commas, and the tooltip puts one name on each line.
void TestCalmShell::active_selection_block_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("one text") << "selected_files" << QStringList{"a.txt"} << "1 text" << QStringLiteral("\u00b7 a.txt")
                              << "1 text:\na.txt";
    QTest::newRow("three speakers") << "selected_speakers" << QStringList{"A", "B", "C"} << "3 speakers"
                                    << QStringLiteral("\u00b7 A, B, C") << "3 speakers:\nA\nB\nC";
    QTest::newRow("two text groups") << "selected_text_groups" << QStringList{"Interviews", "Lectures"}
                                     << "2 text groups" << QStringLiteral("\u00b7 Interviews, Lectures")
                                     << "2 text groups:\nInterviews\nLectures";
    QTest::newRow("one speaker group") << "selected_speaker_groups" << QStringList{"Adults"} << "1 speaker group"
                                       << QStringLiteral("\u00b7 Adults") << "1 speaker group:\nAdults";
    // Labels are given on purpose: the unknown mode alone must blank the count, the preview and
    // the tooltip.
    QTest::newRow("an unknown mode shows nothing") << "selected_lines" << QStringList{"x"} << ""
                                                   << ""
                                                   << "";
}

void TestCalmShell::active_selection_block()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, labels);
    QFETCH(QString, count);
    QFETCH(QString, preview);
    QFETCH(QString, tooltip);
    Main &w = *window_;
    // Wide enough for the names to fit, so the preview is compared unshortened. The width has to
    // be set before the update, which shortens the text to the card.
    w.controls().calm_active_selection_card->resize(800, 58);
    // The block stays blank while the corpus is empty, so at least one text is needed whatever the
    // mode.
    w.listview_files_conc->addItem(QStringLiteral("a.txt"));
    w.shared_state.active_analysis_scope.mode = mode;
    w.shared_state.active_analysis_scope.source_labels = labels;
    w.concordance_shared().update_active_selection_block();
    QCOMPARE(w.controls().calm_active_selection_count->text(), count);
    QCOMPARE(w.controls().calm_active_selection_preview->text(), preview);
    QCOMPARE(w.controls().calm_active_selection_count->toolTip(), tooltip);
    // The accessible name repeats the whole tooltip, so "1 text:" followed by a.txt on its own
    // line is read after "Active selection: ". Without a tooltip the bare title remains, with no
    // trailing colon.
    QCOMPARE(w.controls().calm_active_selection_card->accessibleName(),
             tooltip.isEmpty() ? QStringLiteral("Active selection") : QStringLiteral("Active selection: ") + tooltip);
}

// A project reopened with a selection fills the card before the layout has given it its
// width: the name is shortened for that first width and must be shown whole once it fits.
void TestCalmShell::active_selection_preview_follows_the_card_width()
{
    Main &w = *window_;
    const QString name = QStringLiteral("s10_talk.txt");
    w.listview_files_conc->addItem(name);
    w.shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
    w.shared_state.active_analysis_scope.source_labels = QStringList{name};
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.controls().calm_active_selection_card->setFixedWidth(60);
    // Lets the resize to 60 px reach the card before the update, so the name is shortened for that
    // width.
    QCoreApplication::processEvents();
    w.concordance_shared().update_active_selection_block();
    QVERIFY(w.controls().calm_active_selection_preview->text().endsWith(QChar(0x2026)));
    // setFixedWidth() had set both bounds, so both must be released before the layout can widen
    // the card again.
    w.controls().calm_active_selection_card->setMinimumWidth(0);
    w.controls().calm_active_selection_card->setMaximumWidth(QWIDGETSIZE_MAX);
    // No update is requested after widening, so the resize itself has to restore the full name.
    // The check retries because the layout works through posted events.
    QTRY_COMPARE(w.controls().calm_active_selection_preview->text(), QStringLiteral("\u00b7 ") + name);
}

// The reset must clear three things together: the scope, the rows selected in the list and the
// stored file selection. If one stayed behind, the card and the list would tell different stories.
void TestCalmShell::reset_control_returns_to_the_entire_corpus()
{
    Main &w = *window_;
    w.listview_files_conc->addItems({QStringLiteral("<b>a</b>.txt"), QStringLiteral("b.txt")});
    w.listview_files_conc->item(0)->setSelected(true);
    w.shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
    w.shared_state.active_analysis_scope.details = QStringList{QStringLiteral("<b>a</b>.txt")};
    w.shared_state.active_analysis_scope.source_labels = w.shared_state.active_analysis_scope.details;
    // An optional value: the reset has to leave it without a value, not holding an empty list.
    w.shared_state.conc_selected_files = w.shared_state.active_analysis_scope.details;
    w.controls().calm_active_selection_card->resize(800, 58);
    w.concordance_shared().update_active_selection_block();
    // A name that looks like markup is shown as typed, brackets and all.
    QCOMPARE(w.controls().calm_active_selection_preview->textFormat(), Qt::PlainText);
    QCOMPARE(w.controls().calm_active_selection_preview->text(), QStringLiteral("\u00b7 <b>a</b>.txt"));
    // Qt shows a tooltip as rich text when it looks like markup. The card's tooltip therefore
    // carries the name escaped, while the preview label is set to plain text and takes it as it
    // is.
    QVERIFY(w.controls().calm_active_selection_card->toolTip().contains(QStringLiteral("&lt;b&gt;a&lt;/b&gt;.txt")));

    // Attached after the selection was made, so it counts signals from the reset alone. The
    // expected 0 means the rows are cleared without the selection handlers running in between and
    // setting a new scope.
    QSignalSpy selection(w.listview_files_conc, &QListWidget::itemSelectionChanged);
    QTest::mouseClick(static_cast<QToolButton *>(w.controls().calm_active_selection_reset.data()), Qt::LeftButton);
    QCOMPARE(w.shared_state.active_analysis_scope, Main::default_active_analysis_scope());
    QVERIFY(w.listview_files_conc->selectedItems().isEmpty());
    QVERIFY(!w.shared_state.conc_selected_files.has_value());
    QCOMPARE(selection.count(), 0);
    QCOMPARE(w.controls().calm_active_selection_count->text(), QStringLiteral("Entire corpus"));
}

// The clear runs with the lists' signals held back, which also keeps their views from
// hearing of it: a row clicked before stayed painted as selected.
void TestCalmShell::reset_control_repaints_the_cleared_rows()
{
    Main &w = *window_;
    // Goes through the window's own import path rather than addItem(), and the scope is set by a
    // real click further down, so the test follows the same steps as a user.
    w.import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    w.import_shared().add_corpus_file_item(QStringLiteral("b.txt"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListWidget *list = w.listview_files_conc;
    QVERIFY(list->isVisible());
    // The rectangle is in viewport coordinates, as are the click position and the painted region
    // compared with it later.
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QVERIFY(list->item(1)->isSelected());
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_files"));
    // A query typed next takes the keys from the list, and the pointer on its way to the
    // reset leaves the list: both repaint the list before the reset is clicked.
    QTest::mouseClick(w.lineEdit, Qt::LeftButton);
    QTest::keyClicks(w.lineEdit, QStringLiteral("the"));
    QVERIFY(!list->hasFocus());
    auto *reset = static_cast<QToolButton *>(w.controls().calm_active_selection_reset.data());
    // Repaints caused by the loss of focus and the moving pointer must be finished before the
    // filter is installed, or they would count as repaints made by the reset.
    QTest::mouseMove(reset);
    QCoreApplication::processEvents();

    // Adds up the areas of the paint events it sees, as one update may arrive in several pieces.
    // It returns false so that the list still handles and paints each event.
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent *>(event)->region();
            }
            return false;
        }
    } painted;
    // Item views paint on their viewport, so a filter on the list itself would miss the rows.
    list->viewport()->installEventFilter(&painted);
    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(!list->item(1)->isSelected());
    // Painting follows through the event loop after the click, hence the retry. For a rectangle,
    // QRegion::contains() is true on any overlap, so a repaint touching part of the row is enough.
    QTRY_VERIFY(painted.region.contains(row));
}

// Supplies main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestCalmShell)
#include "test_calm_shell.moc"
