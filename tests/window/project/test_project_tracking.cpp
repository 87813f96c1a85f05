// Whether the project has unsaved changes and what the title says about it, and the
// corpus revision that every corpus change raises.

#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/project_test_support.h"

#include "window/core/word_index_caches.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/word_index_cache_key.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/veldran_title_bar.h"
#include "storage/vdn_storage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>

using veldran::analysis_index::word_list_baseline_key;

// Builds a main window for each case, changes it through its widgets or by direct calls, and
// checks the unsaved state, the titles and the revisions. Project changes go through
// mark_project_dirty, which, unless tracking is suspended, sets project_dirty, raises
// project_revision and updates the title; mark_project_clean resets the flag alone. The corpus
// revision is separate: mark_corpus_statistics_stale raises it and empties caches without touching
// project_dirty. Tests that need content first add it under suspension or mark the project clean
// afterwards, so that the judged step stands alone.
class TestProjectTracking : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls a slot of this name once, before the other tests, whatever its place in the
    // list.
    void initTestCase();

    void titles_data();
    void titles();
    void a_new_window_is_clean();
    void tracked_changes_data();
    void tracked_changes();
    void changes_while_suspended_are_ignored();
    void clean_keeps_the_revision();
    void destroying_a_window_with_tracked_content();
    void looking_around_an_opened_project_data();
    void looking_around_an_opened_project();

    void corpus_revision_and_caches_data();
    void corpus_revision_and_caches();

private:
    // A member, so that the folder outlives the windows of all the tests; it is removed together
    // with the test object. It holds the configuration and also the project file that the
    // looking-around tests open.
    QTemporaryDir config_home_;
};

void TestProjectTracking::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to be set before the first window is built, so that settings looked up through this
    // variable come from the empty temporary folder and not from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestProjectTracking::titles_data()
{
    QTest::addColumn<QString>("project");  // empty: untitled
    QTest::addColumn<bool>("dirty");
    // Title and display are separate columns because Qt rewrites the placeholder between them;
    // they differ only in the rows whose file name holds it.
    QTest::addColumn<QString>("title");      // as set
    QTest::addColumn<QString>("displayed");  // as the window system shows it

    QTest::newRow("untitled, clean") << "" << false << "Untitled — VELDRAN"
                                     << "Untitled — VELDRAN";
    QTest::newRow("untitled, dirty") << "" << true << "Untitled * — VELDRAN"
                                     << "Untitled * — VELDRAN";
    // The star is plain text in the title, placed after the name, and not Qt's own modified mark.
    QTest::newRow("the folder is dropped, the extension kept")
        << "/data/Study.veldran" << true << "Study.veldran * — VELDRAN"
        << "Study.veldran * — VELDRAN";
    // Qt reads "[*]" in a title as the place of the modified mark; the name shows as written.
    QTest::newRow("a name holding Qt's placeholder")
        << "/data/Draft[*].veldran" << false << "Draft[*][*].veldran — VELDRAN"
        << "Draft[*].veldran — VELDRAN";
    // Each placeholder in the name is doubled, since Qt shows a doubled one as a single literal:
    // two in the name become four in the title and two again on display.
    QTest::newRow("the placeholder in a dirty project")
        << "/data/[*]a[*].veldran" << true << "[*][*]a[*][*].veldran * — VELDRAN"
        << "[*]a[*].veldran * — VELDRAN";
}

void TestProjectTracking::titles()
{
    QFETCH(QString, project);
    QFETCH(bool, dirty);
    QFETCH(QString, title);
    QFETCH(QString, displayed);

    Main window;
    if (!project.isEmpty()) {
        window.shared_state.veldran_file_name = project;
    }
    // Assigning the file name above changes only the state; this call brings it into the title. It
    // comes before the dirty mark, so the dirty rows also show that marking updates the title by
    // itself.
    window.project_shared().update_project_title();
    if (dirty) {
        window.mark_project_dirty();
    }
    QCOMPARE(window.windowTitle(), title);
    // Asking for the id forces the native window into being. Without it, windowHandle() would be
    // null, as the window is not shown here.
    window.winId();
    QCOMPARE(window.windowHandle()->title(), displayed);

    // The title bar and the rail show the name as it is, with the save state.
    const QString name = displayed.section(dirty ? " * — " : " — ", 0, 0);
    QVERIFY(window.veldran_title_bar() != nullptr);
    // The title bar's own label has no star even for a dirty project; the state stands in the
    // status label beside it.
    QCOMPARE(window.veldran_title_bar()->title_label->text(), name + " — VELDRAN");
    QCOMPARE(window.veldran_title_bar()->status_label->text(), QString(dirty ? "Unsaved" : "Saved"));
    QCOMPARE(window.controls().calm_navigation_rail->project_name(), name);
    QCOMPARE(window.controls().calm_navigation_rail->project_dirty(), dirty);
}

void TestProjectTracking::a_new_window_is_clean()
{
    // The form's own set-up checks radios and fills nothing, before tracking starts.
    Main window;
    QVERIFY(!window.shared_state.project_dirty);
    QCOMPARE(window.project_revision(), 0);
    QVERIFY(!window.shared_state._project_tracking_suspended);
    QCOMPARE(window.windowTitle(), QString("Untitled — VELDRAN"));
}

void TestProjectTracking::tracked_changes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("dirty");

    QTest::newRow("query text") << "query" << true;
    QTest::newRow("a text file added") << "add text file" << true;
    QTest::newRow("a text group renamed") << "rename text group" << true;
    QTest::newRow("a speaker group removed") << "remove speaker group" << true;
    QTest::newRow("the text files cleared") << "clear text files" << true;
    // Listing a code leaves the project clean, while choosing one in the next row marks it
    // changed. For text files both adding and choosing count.
    QTest::newRow("a speaker code listed") << "add speaker" << false;
    QTest::newRow("a speaker code chosen") << "select speaker" << true;
    QTest::newRow("a text file chosen") << "select text file" << true;
    QTest::newRow("a match mode") << "match mode" << true;
    QTest::newRow("a word list scope") << "scope" << true;
    QTest::newRow("a sort order") << "sort" << true;
    QTest::newRow("the sidebar tab") << "sidebar tab" << true;
    QTest::newRow("the workspace tab") << "workspace tab" << true;
    QTest::newRow("a case-sensitive search") << "case option" << true;
    QTest::newRow("a context width") << "context width" << true;
    QTest::newRow("a sequence filter") << "sequence filter" << true;
    QTest::newRow("a sequence filter mode") << "sequence filter mode" << true;
    QTest::newRow("a sequence minimum") << "sequence minimum" << true;
    QTest::newRow("a sequence length") << "sequence length" << true;
    QTest::newRow("a sequence order") << "sequence sort" << true;
    QTest::newRow("a label's text is no project change") << "label" << false;
}

void TestProjectTracking::tracked_changes()
{
    QFETCH(QString, change);
    QFETCH(bool, dirty);

    Main window;
    // Content that exists before the change.
    window.shared_state._project_tracking_suspended = true;
    window.listview_files_conc_merged->addItem("Group A");
    window.listview_speaker_code_merged->addItem("Speakers A");
    window.listview_speaker_code->addItem("INT");
    window.listview_files_conc->addItem("a.txt");
    window.shared_state._project_tracking_suspended = false;

    // The actions are only stored here; the one named by the row runs further down. They hold the
    // window by reference, so they are valid only inside this test.
    const QHash<QString, std::function<void()>> changes{
        {"query", [&] { window.lineEdit->setText("run"); }},
        {"add text file", [&] { window.listview_files_conc->addItem("b.txt"); }},
        {"rename text group", [&] { window.listview_files_conc_merged->item(0)->setText("Group B"); }},
        {"remove speaker group", [&] { delete window.listview_speaker_code_merged->takeItem(0); }},
        {"clear text files", [&] { window.listview_files_conc->clear(); }},
        {"add speaker", [&] { window.listview_speaker_code->addItem("IE"); }},
        {"select speaker", [&] { window.listview_speaker_code->item(0)->setSelected(true); }},
        {"select text file", [&] { window.listview_files_conc->item(0)->setSelected(true); }},
        {"match mode", [&] { window.radio_anywhere->setChecked(true); }},
        {"scope", [&] { window.radio_search_merged->setChecked(true); }},
        {"sort", [&] { window.radio_sort_frequency->setChecked(true); }},
        {"sidebar tab", [&] { window.tabWidget->setCurrentIndex(1); }},
        {"workspace tab", [&] { window.tabWidget_Concordance->setCurrentIndex(2); }},
        {"label", [&] { window.label_time_taken->setText("1 s"); }},
        {"case option", [&] { window.controls().check_case_sensitive->click(); }},
        {"context width", [&] { window.controls().spin_context_chars->setValue(60); }},
        {"sequence filter", [&] { QTest::keyClicks(window.controls().sequence_filter_edit, "know"); }},
        {"sequence filter mode", [&] { window.controls().sequence_filter_mode_combo->setCurrentIndex(1); }},
        {"sequence minimum", [&] { window.controls().sequence_min_frequency->stepUp(); }},
        {"sequence length", [&] { window.controls().sequence_length_group->button(3)->click(); }},
        {"sequence sort",
         [&] {
             // Sequences on show: a header to click.
             auto *table = qobject_cast<QTableView *>(window.controls().sequence_table.data());
             // The table becomes the model's parent and frees it. Two columns give the header
             // sections to click on.
             table->setModel(new QStandardItemModel(1, 2, table));
             window.show();
             QVERIFY(QTest::qWaitForWindowExposed(&window));
             // Changing the workspace is itself a tracked change, as the workspace tab row shows.
             // Suspending tracking around it leaves the header click as the sole cause of the
             // dirty mark.
             window.shared_state._project_tracking_suspended = true;
             QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.at(2), Qt::LeftButton);
             window.shared_state._project_tracking_suspended = false;
             QHeaderView *header = table->horizontalHeader();
             QTRY_VERIFY(header->isVisible());
             // Aims a few pixels inside the first section. The click goes to the viewport, which
             // is the widget that receives a header's mouse events.
             QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(header->sectionViewportPosition(0) + 4, 4));
         }},
    };
    // value() on an unknown name would return an empty function, and calling that throws; this
    // check turns a mistyped row into a plain failure.
    QVERIFY(changes.contains(change));
    changes.value(change)();
    QCOMPARE(window.shared_state.project_dirty, dirty);
    QCOMPARE(window.windowTitle(), QString(dirty ? "Untitled * — VELDRAN" : "Untitled — VELDRAN"));
    // One action may send several tracked signals, so for a change only a lower bound is checked.
    // Without a change the revision has to be exactly 0.
    QVERIFY(dirty ? window.project_revision() >= 1 : window.project_revision() == 0);
}

void TestProjectTracking::changes_while_suspended_are_ignored()
{
    Main window;
    window.shared_state._project_tracking_suspended = true;
    window.lineEdit->setText("run");
    // A direct call is ignored under suspension just like one caused by a widget's signal, so the
    // check sits in the marking itself and callers need none.
    window.mark_project_dirty();
    QVERIFY(!window.shared_state.project_dirty);
    QCOMPARE(window.project_revision(), 0);

    window.shared_state._project_tracking_suspended = false;
    // Created after the suspended part, so it counts just the title changes of the three marks
    // below.
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    window.mark_project_dirty();
    window.mark_project_dirty();
    window.mark_project_dirty();
    QVERIFY(window.shared_state.project_dirty);
    // Three marks give 3, so the attempts made under suspension were not added afterwards. The
    // revision rises with each mark, while the title changes only with the first, when the star
    // appears.
    QCOMPARE(window.project_revision(), 3);
    QCOMPARE(titles.count(), 1);
}

void TestProjectTracking::clean_keeps_the_revision()
{
    Main window;
    window.shared_state.veldran_file_name = QString("/data/Study.veldran");
    window.mark_project_dirty();
    window.mark_project_dirty();
    window.project_part().mark_project_clean();
    QVERIFY(!window.shared_state.project_dirty);
    // The revision counts changes and not unsaved ones, so a value remembered before cleaning can
    // still be compared with it later.
    QCOMPARE(window.project_revision(), 2);
    QCOMPARE(window.windowTitle(), QString("Study.veldran — VELDRAN"));
    // Clean also while tracking is suspended.
    window.mark_project_dirty();
    window.shared_state._project_tracking_suspended = true;
    window.project_part().mark_project_clean();
    QVERIFY(!window.shared_state.project_dirty);
}

void TestProjectTracking::destroying_a_window_with_tracked_content()
{
    // The lists are emptied while the window is taken apart; their signals find the
    // tracking gone.
    auto *window = new Main;
    // Fills and selects both lists, so that taking the window apart has items and selections to
    // drop.
    for (int i = 0; i < 20; ++i) {
        window->listview_files_conc->addItem(QStringLiteral("text %1").arg(i));
        window->listview_speaker_code->addItem(QStringLiteral("S%1").arg(i));
    }
    window->listview_files_conc->selectAll();
    window->listview_speaker_code->selectAll();
    // Read before the delete, as the window is gone afterwards. A value above 0 proves that the
    // tracking was connected; the test then passes if the destruction runs through without a
    // crash.
    const int revision = window->project_revision();
    QVERIFY(revision > 0);
    delete window;
}

// What a user does right after opening a project, by clicks, and whether it counts as a
// change: only the tracked signals mark the project changed. Showing another workspace
// is one of them (the shown workspace is saved with the project); reordering the texts
// moves rows of the tracked texts model; the speakers' and words' lists are not tracked.
void TestProjectTracking::looking_around_an_opened_project_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("searching again for the saved query") << "search" << false;
    QTest::newRow("reordering the speakers") << "speaker order" << false;
    QTest::newRow("reordering the words") << "word order" << false;
    QTest::newRow("reordering the texts") << "text order" << true;
    QTest::newRow("clearing the Active selection") << "clear selection" << true;
    // The open reorders the restored texts as the list shows them, and ends clean.
    QTest::newRow("opening it again in another text order") << "reopen in text order" << false;
    QTest::newRow("showing the Clipboard") << "clipboard" << true;
    QTest::newRow("showing Import") << "import" << true;
}

void TestProjectTracking::looking_around_an_opened_project()
{
    QFETCH(QString, action);
    QFETCH(bool, dirty);
    const QString path = config_home_.filePath(QStringLiteral("Look.veldran"));
    project_test::save_two_speaker_project(path);

    Main window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(path));
    // Loading leaves the search test without a certain query, so one is set here. The project is
    // then marked clean, because setting text is a tracked change.
    window.lineEdit->setText(QStringLiteral("hello"));
    window.project_part().mark_project_clean();
    // Finds a button by its object name, which has to match the name set by the window; a wrong
    // one gives null and no button to click.
    const auto order_button = [&window](const char *name) {
        return window.findChild<QPushButton *>(QString::fromLatin1(name));
    };
    // Entries count from 0 in the rail's order: 5 is Import and 6 is the Clipboard.
    const auto rail = [&window](int entry) {
        return window.controls().calm_navigation_rail->workspace_buttons.at(entry);
    };

    if (action == QLatin1String("search")) {
        QTest::mouseClick(window.controls().btn_execute_search, Qt::LeftButton);
        // The search ends later than the click. The first wait is for its result model, with up to
        // 30 seconds; the second is for the request to finish, so that changes made by late
        // results are still seen by the final check.
        QTRY_VERIFY_WITH_TIMEOUT(window.table_results_concordance->model() != nullptr, 30000);
        QTRY_VERIFY(!window.concordance_part().concordance_request_active());
    } else if (action == QLatin1String("speaker order")) {
        // Brings up the panel holding the button, so that there is something visible to click. The
        // row expects no change, so it also shows that switching panels does not count.
        window.set_calm_sidebar_panel(1);
        QTest::mouseClick(order_button("sidebar_speaker_sort_button"), Qt::LeftButton);
    } else if (action == QLatin1String("word order")) {
        window.set_calm_sidebar_panel(2);
        QTest::mouseClick(order_button("sidebar_word_sort_button"), Qt::LeftButton);
    } else if (action == QLatin1String("text order")) {
        QTest::mouseClick(order_button("sidebar_file_sort_button"), Qt::LeftButton);
    } else if (action == QLatin1String("reopen in text order")) {
        QTest::mouseClick(order_button("sidebar_file_sort_button"), Qt::LeftButton);
        // Waits until the new order is in the list. Marking the project clean before that could
        // let a late row move set the flag again.
        QTRY_COMPARE(window.listview_files_conc->item(0)->text(), QStringLiteral("a.txt"));
        QVERIFY(window.shared_state.project_dirty);
        window.project_part().mark_project_clean();
        // Nothing marks the project clean after this second load, so the final check judges what
        // load_state itself leaves behind.
        QVERIFY(window.load_state(path));
        QTRY_COMPARE(window.listview_files_conc->item(0)->text(), QStringLiteral("a.txt"));
    } else if (action == QLatin1String("clear selection")) {
        QListWidget *texts = window.listview_files_conc;
        QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                          texts->visualItemRect(texts->item(0)).center());
        // Choosing a text is a change too. The flag is reset before the reset button is clicked,
        // so that the clearing has to set it anew.
        QVERIFY(window.shared_state.project_dirty);
        window.project_part().mark_project_clean();
        QTest::mouseClick(window.controls().calm_active_selection_reset, Qt::LeftButton);
        QVERIFY(texts->selectedItems().isEmpty());
    } else if (action == QLatin1String("clipboard")) {
        QTest::mouseClick(rail(6), Qt::LeftButton);
    } else if (action == QLatin1String("import")) {
        QTest::mouseClick(rail(5), Qt::LeftButton);
    }
    // Delivers signals and timers still waiting in the event queue. Without these turns, a row
    // expecting no change could pass before the change arrives.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.shared_state.project_dirty, dirty);
}

void TestProjectTracking::corpus_revision_and_caches_data()
{
    // No column holds an expected result, because the outcome is the same for each row: neither
    // clear nor the description alters what is dropped.
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("index_change");  // JSON; empty for none

    // The empty text becomes a null JSON value, which is a different input from the empty object
    // in the next row.
    QTest::newRow("an undescribed change") << false << "";
    QTest::newRow("an empty description") << false << "{}";
    QTest::newRow("a described edit") << false << R"({"kind": "replace_files", "file_names": ["a.txt"]})";
    QTest::newRow("an unknown kind") << false << R"({"kind": "merge_files"})";
    QTest::newRow("clearing drops them whatever the description")
        << true << R"({"kind": "delete_files", "file_names": ["a.txt"]})";
}

void TestProjectTracking::corpus_revision_and_caches()
{
    QFETCH(bool, clear);
    QFETCH(QString, index_change);

    Main window;
    // The caches are filled first, so that finding them empty afterwards proves they were dropped
    // and not merely unused.
    window.transcript_shared()._corpus_file_tooltip_cache.insert("a.txt", "12 lines");
    window.transcript_shared()._speaker_code_report_cache.insert("INT", {});
    window.concordance_shared()._speaker_scope_file_cache.insert("INT", {"a.txt"});
    // Matches the corpus revision of a new window, so the scope cache counts as current before the
    // change.
    window.concordance_shared()._speaker_scope_file_cache_revision = 0;
    // Entries of the current and of an older revision.
    window.word_index_caches().corpus_baselines()[word_list_baseline_key(0, false, false, true, true, true, 1)] = {10,
                                                                                                                   4};
    window.word_index_caches().corpus_baselines()[word_list_baseline_key(-3, false, false, true, true, true, 1)] = {9,
                                                                                                                    4};
    // The entry holds no index; its key alone is enough to show whether the map is emptied.
    window.word_index_caches().indexes()[word_list_baseline_key(0, false, false, true, true, true, 1)] = nullptr;

    const veldran::ordered_json change =
        index_change.isEmpty() ? veldran::ordered_json() : veldran::py::loads(index_change.toStdString());
    window.mark_corpus_statistics_stale(clear, change);

    // Exactly one step per call, whatever the description says.
    QCOMPARE(window.shared_state._corpus_revision, 1);
    QVERIFY(window.transcript_shared()._corpus_file_tooltip_cache.isEmpty());
    QVERIFY(window.transcript_shared()._speaker_code_report_cache.isEmpty());
    QVERIFY(window.concordance_shared()._speaker_scope_file_cache.isEmpty());
    QCOMPARE(window.concordance_shared()._speaker_scope_file_cache_revision, 1);
    // No cached word index is carried to the new revision: all revisions' entries go.
    QVERIFY(window.word_index_caches().corpus_baselines().empty());
    QVERIFY(window.word_index_caches().indexes().empty());
    // The project's own state is the caller's business.
    QVERIFY(!window.shared_state.project_dirty);

    // Called with its default arguments and with the caches already empty: the revision still
    // moves on from 1 to 2, and the scope cache's revision follows it.
    window.mark_corpus_statistics_stale();
    QCOMPARE(window.shared_state._corpus_revision, 2);
    QCOMPARE(window.concordance_shared()._speaker_scope_file_cache_revision, 2);
}

// The application object is created before the test object and its slots, which is required here
// because a QWidget cannot be built without one.
QTEST_MAIN(TestProjectTracking)
#include "test_project_tracking.moc"
