/*
 * Switches workspaces in a real Main window and checks that everything tied to the shown workspace
 * follows. A request enters by a rail button, a rail index, a local position or the tab widget
 * itself, and its effects are read from the current tab, the header, the content stack, the View
 * menu and the style sheets. Rail indexes and tab numbers are separate numberings: rail index 3 is
 * tab 6. The cases share one settings directory, but init() builds a fresh window for each row,
 * plugs the header and the stack into its controls, and cleanup() destroys all of it.
 */
#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"

#include "analysis/statistics/corpus_statistics.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"
#include "shell/calm_rail_button.h"
#include "widgets/calm_chevron_tool_button.h"
#include "window/appearance/appearance_area.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// A test column stores its values in a QVariant, which takes only types known to the meta-type
// system; the "key" column of tab_for_key_data() needs this to carry an absent key as well as a
// present one.
Q_DECLARE_METATYPE(std::optional<QString>)

// The window with stand-ins for the header and the content stack; the sequences and
// statistics pages are the window's own tabs 5 and 6.
class TestWorkspaceSwitching : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row, not just around every function, so
    // the seven rows of numbering() use seven windows.
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void current_key_outside_the_table();
    void tab_for_key_data();
    void tab_for_key();
    void out_of_range_requests_change_nothing();
    void local_navigation_data();
    void local_navigation();
    void requesting_the_shown_workspace_runs_no_sync();
    void statistics_actions_follow_the_cache_data();
    void statistics_actions_follow_the_cache();
    void extra_tab_goes_to_the_rail_unchanged();
    void timing_text_belongs_to_its_workspace();
    void workspace_sheet_reaches_the_displayed_page();
    void concordance_page_keeps_its_own_sheet();
    void appearance_button_toggles_the_mode();
    void theme_refresh_needs_the_rail();

private:
    QWidget *add_page(const QString &name);

    // Lives as long as the test object and so outlasts each window; what one case stores in it is
    // still there for the next. The directory is removed when the object is destroyed.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    // The window owns the header and the stack as their parent. These pointers only watch them and
    // turn null when cleanup() destroys the window.
    QPointer<CalmProjectHeader> header_;
    QPointer<QStackedWidget> stack_;
};

void TestWorkspaceSwitching::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first Main is constructed, so that settings are read from and written to the
    // temporary directory instead of the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

QWidget *TestWorkspaceSwitching::add_page(const QString &name)
{
    // Created without a parent because addTab() hands the page to the tab widget, which then
    // deletes it. The page takes the next free number: 7 for the first one added after init(), 8
    // for the second.
    auto *page = new QWidget;
    page->setObjectName(name);
    window_->tabWidget_Concordance->addTab(page, name);
    return page;
}

void TestWorkspaceSwitching::init()
{
    window_ = std::make_unique<Main>();
    // The tab numbers used in all the cases rest on this layout. If it changes, init() fails and
    // Qt Test skips the case instead of reporting misleading tab mismatches.
    QCOMPARE(window_->tabWidget_Concordance->count(), 7);
    QCOMPARE(window_->tabWidget_Concordance->widget(5), window_->controls().calm_sequences_page.data());
    QCOMPARE(window_->tabWidget_Concordance->widget(6), window_->controls().calm_statistics_page.data());
    header_ = new CalmProjectHeader(window_.get());
    // The shell code reaches the header through controls(), not through the window's children, so
    // creating it is not enough; the stack and the concordance page are registered in the same
    // way.
    window_->controls().calm_project_header = header_;
    stack_ = new QStackedWidget(window_.get());
    window_->controls().calm_content_stack = stack_;
    auto *concordance_page = new QWidget;
    concordance_page->setObjectName(QStringLiteral("calmConcordancePage"));
    stack_->addWidget(concordance_page);
    // The stack has two pages: index 0 is the concordance page and index 1 serves every other
    // workspace. Hence stack_page is 0 in the "search" row of numbering_data() and 1 in the rest.
    stack_->addWidget(new QWidget);
    window_->controls().calm_concordance_page = concordance_page;
    // The construction's theme cached a workspace sheet; each case sets the one it needs.
    window_->appearance_part().appearance_area().calm_workspace_theme_qss().reset();
    window_->appearance_part().appearance_area().calm_workspace_surface().reset();
}

void TestWorkspaceSwitching::cleanup() { window_.reset(); }

// One row per rail button, tying together three numberings of the same workspace. For example,
// "file" is rail index 4, tab 2 and local position 2, while "sequences" is rail index 2 and tab 5
// and has no local button.
void TestWorkspaceSwitching::numbering_data()
{
    QTest::addColumn<int>("rail_index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("local_position");  // -1: no button checked
    QTest::addColumn<int>("stack_page");

    QTest::newRow("search") << 0 << "search" << 0 << "Dududividur" << 0 << 0;
    QTest::newRow("words") << 1 << "words" << 1 << "Word List" << 1 << 1;
    QTest::newRow("sequences") << 2 << "sequences" << 5 << "Sequences" << -1 << 1;
    QTest::newRow("stats") << 3 << "stats" << 6 << "Corpus Statistics" << -1 << 1;
    QTest::newRow("file") << 4 << "file" << 2 << "Transcript" << 2 << 1;
    QTest::newRow("import") << 5 << "import" << 4 << "Import" << -1 << 1;
    QTest::newRow("clipboard") << 6 << "clipboard" << 3 << "Clipboard" << -1 << 1;
}

void TestWorkspaceSwitching::numbering()
{
    QFETCH(int, rail_index);
    QFETCH(QString, key);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(int, local_position);
    QFETCH(int, stack_page);

    // Start elsewhere so that every row is a real change of tab.
    window_->tabWidget_Concordance->setCurrentIndex(tab == 1 ? 2 : 1);
    // A value that navigation does not write, so the "navigate" read at the end must come from
    // this click and not from the tab change that prepared the row.
    window_->services_part().services_area().last_diagnostic_action() = QStringLiteral("none");
    window_->controls().calm_navigation_rail->workspace_buttons.at(rail_index)->click();

    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), tab);
    QCOMPARE(window_->shell_shared().current_workspace_key(), key);
    // The lookup in the other direction: the key just reported for the tab has to lead back to the
    // same tab.
    QCOMPARE(window_->workspace_tab_for_key(key), tab);
    QVERIFY(window_->controls().calm_navigation_rail->workspace_buttons.at(rail_index)->isChecked());
    QCOMPARE(header_->workspace_label->text(), title);
    // With local_position -1 the comparison is false at every position, so the loop then demands
    // that no local button stays checked from the starting tab.
    for (int position = 0; position < header_->local_buttons.size(); ++position) {
        QCOMPARE(header_->local_buttons.at(position)->isChecked(), position == local_position);
    }
    QCOMPARE(stack_->currentIndex(), stack_page);
    // The View menu follows without having been opened: only this workspace's entry.
    for (int position = 0; position < window_->menus_part().menus_area().widgets().workspace_view_actions.size();
         ++position) {
        QCOMPARE(window_->menus_part().menus_area().widgets().workspace_view_actions.at(position)->isChecked(),
                 position == rail_index);
    }
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("navigate"));
}

void TestWorkspaceSwitching::current_key_outside_the_table()
{
    // Begins on a tab whose key is not the fallback, so that the "search" expected below cannot be
    // the answer that was already there.
    window_->tabWidget_Concordance->setCurrentIndex(6);
    QCOMPARE(window_->shell_shared().current_workspace_key(), QStringLiteral("stats"));
    // A tab widget without pages has no current tab (-1).
    QTabWidget empty;
    QTabWidget *form_tabs = window_->tabWidget_Concordance;
    window_->tabWidget_Concordance = &empty;
    // Only the member pointer was exchanged; the form's own tab widget still stands at tab 6. The
    // fallback key therefore comes from the index -1 of the empty widget.
    QCOMPARE(window_->shell_shared().current_workspace_key(), QStringLiteral("search"));
    window_->tabWidget_Concordance = form_tabs;
}

// In the failing lookups the fallback differs from what a laxer match would give: "Stats" yields
// 2, where ignoring case would yield 6, and the label "Word List" yields 0, where accepting labels
// would yield 1.
void TestWorkspaceSwitching::tab_for_key_data()
{
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("expected");

    QTest::newRow("stats") << std::optional<QString>(QStringLiteral("stats")) << 0 << 6;
    QTest::newRow("clipboard") << std::optional<QString>(QStringLiteral("clipboard")) << 0 << 3;
    QTest::newRow("unknown key, fallback 3") << std::optional<QString>(QStringLiteral("concordance")) << 3 << 3;
    QTest::newRow("case differs") << std::optional<QString>(QStringLiteral("Stats")) << 2 << 2;
    QTest::newRow("label is no key") << std::optional<QString>(QStringLiteral("Word List")) << 0 << 0;
    QTest::newRow("none") << std::optional<QString>() << 0 << 0;
}

void TestWorkspaceSwitching::tab_for_key()
{
    QFETCH(std::optional<QString>, key);
    QFETCH(int, fallback);
    QFETCH(int, expected);
    QCOMPARE(window_->workspace_tab_for_key(key, fallback), expected);
}

void TestWorkspaceSwitching::out_of_range_requests_change_nothing()
{
    // Rail index 6 is the clipboard, tab 3. Starting away from tab 0 means that a bad request
    // falling back to the first workspace would show as a move.
    window_->shell_shared().open_calm_workspace(6);
    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), 3);
    // Connected after the opening switch, so the count covers the bad requests alone.
    QSignalSpy changes(window_->tabWidget_Concordance, &QTabWidget::currentChanged);
    // Valid rail indexes run from 0 to 6, so 7 is the first one past the end.
    for (int index : {7, -1, 100}) {
        window_->shell_shared().open_calm_workspace(index);
    }
    // Local positions have their own, shorter range of 0 to 2; 3 would be a valid rail index but
    // is no local position.
    for (int position : {3, -1}) {
        window_->shell_part().shell_area().open_calm_local_workspace(position);
    }
    // The signal count also catches a request that leaves tab 3 and comes back, which the final
    // index alone would not show.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), 3);
}

// Local positions equal the tab numbers 0 to 2, but not the rail indexes: the transcript is
// position 2 here and rail index 4.
void TestWorkspaceSwitching::local_navigation_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("tab");
    QTest::newRow("search") << 0 << 0;
    QTest::newRow("word lists") << 1 << 1;
    QTest::newRow("transcript") << 2 << 2;
}

void TestWorkspaceSwitching::local_navigation()
{
    QFETCH(int, position);
    QFETCH(int, tab);
    // Tab 3 is expected by no row, so each local request has to make a real change.
    window_->shell_shared().open_calm_workspace(6);
    window_->shell_part().shell_area().open_calm_local_workspace(position);
    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), tab);
    QVERIFY(header_->local_buttons.at(position)->isChecked());
}

void TestWorkspaceSwitching::requesting_the_shown_workspace_runs_no_sync()
{
    window_->shell_shared().open_calm_workspace(1);
    // Set after the first request, because that one is a real switch and records "navigate". If
    // the second request ran the synchronisation, it would overwrite "search" in the same way.
    window_->services_part().services_area().last_diagnostic_action() = QStringLiteral("search");
    window_->shell_shared().open_calm_workspace(1);
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("search"));
}

void TestWorkspaceSwitching::statistics_actions_follow_the_cache_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("statistics cached") << true;
    QTest::newRow("nothing cached") << false;
}

void TestWorkspaceSwitching::statistics_actions_follow_the_cache()
{
    QFETCH(bool, cached);
    // A result of the current corpus is set behind the page's back: only the switch to
    // the page brings its controls into line.
    if (cached) {
        // The result is stored together with the corpus revision and the apostrophe setting it
        // belongs to. Passing the window's present values makes it count as current; an empty
        // record is enough, since only its presence is tested.
        window_->statistics_part().statistics_area().set_cached_result(
            std::make_shared<const veldran::CorpusStatisticsRecord>(), window_->shared_state._corpus_revision,
            window_->shared_state.keep_apostrophe_forms);
    }
    // Rail index 2 is the sequences page. Going there must leave the statistics label at "Not
    // generated" even when a result is cached, which shows that the later change comes from
    // entering the statistics page itself.
    window_->shell_shared().open_calm_workspace(2);
    QCOMPARE(window_->statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Not generated"));
    window_->shell_shared().open_calm_workspace(3);
    QCOMPARE(window_->statistics_part().statistics_area().page().statistics_status_label->text(),
             cached ? QStringLiteral("Statistics up to date") : QStringLiteral("Not generated"));
    QCOMPARE(window_->statistics_part().statistics_area().page().statistics_export_button->isEnabled(), cached);
    QCOMPARE(stack_->currentIndex(), 1);
    QCOMPARE(header_->workspace_label->text(), QStringLiteral("Corpus Statistics"));
}

void TestWorkspaceSwitching::extra_tab_goes_to_the_rail_unchanged()
{
    window_->shell_shared().open_calm_workspace(1);
    // init() has established tabs 0 to 6, so these two pages become tabs 7 and 8.
    add_page(QStringLiteral("extraPage"));
    add_page(QStringLiteral("anotherPage"));
    // Tab 8 is no workspace and no rail index: the header keeps its title.
    window_->tabWidget_Concordance->setCurrentIndex(8);
    QCOMPARE(header_->workspace_label->text(), QStringLiteral("Word List"));
    QCOMPARE(stack_->currentIndex(), 1);
    // The key falls back to "search" although the title and the stack stay with the word list: an
    // unknown tab has a default key but does not bring up the default workspace.
    QCOMPARE(window_->shell_shared().current_workspace_key(), QStringLiteral("search"));
    // Tab 7 reaches the rail as index 7 too, which is no workspace either.
    window_->tabWidget_Concordance->setCurrentIndex(7);
    QCOMPARE(header_->workspace_label->text(), QStringLiteral("Word List"));
}

// The header's timing is looked up in order: the entry of the current workspace, then the
// workspace-free entry, then nothing, in which case the label is emptied and hidden. The first
// half of each pair is the text and the second the tooltip.
void TestWorkspaceSwitching::timing_text_belongs_to_its_workspace()
{
    QLabel *timing = header_->performance_label;
    window_->shell_shared().open_calm_workspace(0);
    window_->services_part().services_area().performance_display_by_workspace().insert(
        QStringLiteral("search"), qMakePair(QStringLiteral("0.4 s"), QStringLiteral("search")));
    // Inserting an entry does not update the label, and asking again for the workspace already
    // shown runs no synchronisation, so the refresh is called directly.
    window_->shell_shared().refresh_current_workspace_performance();
    QCOMPARE(timing->text(), QStringLiteral("0.4 s"));

    // Word List: nothing of its own and nothing workspace-free.
    window_->shell_shared().open_calm_workspace(1);
    QCOMPARE(timing->text(), QString());
    // The window is never shown in this case, so isVisible() would be false for every label.
    // isHidden() reports whether this label itself was hidden.
    QVERIFY(timing->isHidden());
    // Then the workspace-free entry, until the workspace has its own.
    window_->services_part().services_area().global_performance_display() =
        qMakePair(QStringLiteral("2.0 s"), QStringLiteral("import"));
    window_->shell_shared().open_calm_workspace(6);
    QCOMPARE(timing->text(), QStringLiteral("2.0 s"));
    window_->services_part().services_area().performance_display_by_workspace().insert(
        QStringLiteral("words"), qMakePair(QStringLiteral("1.1 s"), QStringLiteral("words")));
    window_->shell_shared().open_calm_workspace(1);
    QCOMPARE(timing->text(), QStringLiteral("1.1 s"));
    QCOMPARE(timing->toolTip(), QStringLiteral("words"));
    // The workspace-free "2.0 s" is still set, so reading "0.4 s" again shows that a workspace's
    // own entry takes precedence.
    window_->shell_shared().open_calm_workspace(0);
    QCOMPARE(timing->text(), QStringLiteral("0.4 s"));
}

void TestWorkspaceSwitching::workspace_sheet_reaches_the_displayed_page()
{
    auto *card = new QWidget(window_.get());
    card->setObjectName(QStringLiteral("calmCorpusCard"));
    window_->controls().calm_corpus_card = card;
    window_->controls().calm_workspace_body = new QWidget(window_.get());
    const QString workspace = QStringLiteral("QLabel { color:#111111; }\n");

    // Without a workspace sheet nothing is set.
    window_->shell_shared().open_calm_workspace(3);
    QCOMPARE(card->styleSheet(), QString());

    window_->appearance_part().appearance_area().calm_workspace_theme_qss() = workspace;
    window_->appearance_part().appearance_area().calm_workspace_surface() = QStringLiteral("#f4f5f7");
    window_->appearance_part().appearance_area().statistics_theme_qss() =
        QStringLiteral("QTableView { color:#222222; }\n");
    // Filling the cached sheets changes no widget by itself; this call composes them and sets them
    // on the displayed roots.
    window_->_apply_current_calm_workspace_theme_qss();
    QCOMPARE(card->styleSheet(),
             QStringLiteral("QWidget#calmCorpusCard { background:#f4f5f7; border:none; }\n") + workspace);
    // The order is root rule, workspace sheet, page sheet. Among rules of equal specificity the
    // later one wins in a style sheet, so the page can override the workspace.
    QCOMPARE(window_->controls().calm_statistics_page->styleSheet(),
             QStringLiteral("QWidget#calmStatisticsPage { background:#f4f5f7; border:none; }\n") + workspace +
                 *window_->appearance_part().appearance_area().statistics_theme_qss());

    // A page without an object name gets no root rule; a hidden page keeps its last sheet.
    window_->tabWidget_Concordance->widget(4)->setObjectName(QString());
    window_->appearance_part().appearance_area().calm_workspace_surface().reset();
    // Rail index 5 is the import workspace, tab 4, whose name was just cleared. The switch
    // composes the sheets again, now without a surface colour, which turns the card's root rule to
    // "transparent".
    window_->shell_shared().open_calm_workspace(5);
    QCOMPARE(window_->tabWidget_Concordance->widget(4)->styleSheet(), workspace);
    QVERIFY(card->styleSheet().startsWith(QStringLiteral("QWidget#calmCorpusCard { background:transparent;")));
    QVERIFY(window_->controls().calm_statistics_page->styleSheet().contains(QStringLiteral("#f4f5f7")));
}

void TestWorkspaceSwitching::concordance_page_keeps_its_own_sheet()
{
    window_->appearance_part().appearance_area().calm_workspace_theme_qss() =
        QStringLiteral("QLabel { color:#111111; }\n");
    window_->appearance_part().appearance_area().concordance_theme_qss() =
        QStringLiteral("QTableView#results { color:#333333; }\n");
    // Leaving first makes the request for the search workspace a real change, whichever tab the
    // window opened on; a request for the shown workspace would compose no sheet.
    window_->shell_shared().open_calm_workspace(1);
    window_->shell_shared().open_calm_workspace(0);
    const QString sheet = window_->controls().calm_concordance_page->styleSheet();
    QVERIFY(sheet.startsWith(QStringLiteral("QWidget#calmConcordancePage { background:transparent;")));
    QVERIFY(sheet.endsWith(*window_->appearance_part().appearance_area().concordance_theme_qss()));
    // The tab page behind the concordance page is not a root while the page shows.
    QCOMPARE(window_->tabWidget_Concordance->widget(0)->styleSheet(), QString());
}

void TestWorkspaceSwitching::appearance_button_toggles_the_mode()
{
    QCOMPARE(window_->effective_appearance_mode(), QStringLiteral("dark"));
    window_->controls().calm_navigation_rail->appearance_button->click();
    QCOMPARE(window_->effective_appearance_mode(), QStringLiteral("light"));
    // Read back through the static function, so this checks the stored preference and not just the
    // window's own state.
    QCOMPARE(Main::stored_appearance_preferences().mode, QStringLiteral("light"));
    // The header and the rail follow in the same pass; the style stays.
    QCOMPARE(header_->styleSheet(),
             CalmProjectHeader::theme_style_sheet(true, window_->accent_colors().base, QStringLiteral("calm")));
    QCOMPARE(window_->controls().calm_navigation_rail->appearance_mode_label->text(), QStringLiteral("Light mode"));
    // The second click checks the way back and also leaves "dark" in the settings directory that
    // later cases share.
    window_->controls().calm_navigation_rail->appearance_button->click();
    QCOMPARE(window_->effective_appearance_mode(), QStringLiteral("dark"));
    QCOMPARE(Main::stored_appearance_preferences().mode, QStringLiteral("dark"));
    QCOMPARE(window_->visual_style(), QStringLiteral("calm"));
}

void TestWorkspaceSwitching::theme_refresh_needs_the_rail()
{
    // A recognisable sheet that no theme produces: as long as it is still there, the refresh has
    // not touched the header.
    header_->setStyleSheet(QStringLiteral("QFrame { color:#123456; }"));
    QPointer<CalmNavigationRail> rail = window_->controls().calm_navigation_rail;
    // Clears only the entry in the controls. The rail widget lives on, watched by the local
    // pointer, and is put back below to show that its absence alone held the refresh back.
    window_->controls().calm_navigation_rail = nullptr;
    window_->appearance_shared().refresh_calm_shell_theme();
    QCOMPARE(header_->styleSheet(), QStringLiteral("QFrame { color:#123456; }"));
    window_->controls().calm_navigation_rail = rail;
    window_->appearance_shared().refresh_calm_shell_theme();
    QCOMPARE(header_->styleSheet(),
             CalmProjectHeader::theme_style_sheet(false, window_->accent_colors().base, QStringLiteral("calm")));
}

QTEST_MAIN(TestWorkspaceSwitching)
#include "test_workspace_switching.moc"
