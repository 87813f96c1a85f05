// The concordance request on a real window: the pattern a query becomes, the scope lines
// and previews, the Search button's states, publication and its stale tests, clearing and
// the release of models, the end of a thread, and the two mended faults (a failure drops a
// waiting word; a request that fails after claiming the slot gives it back).

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_page_rules.h"

#include "support/window/stand_in_window.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "concordance_run_test_support.h"
#include "menu_answer.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_context_popover.h"
#include "widgets/veldran_popup_window.h"
#include "widgets/veldran_text_input_prompt.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL;
using veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE;
using veldran::test::WorkerGate;

namespace {

// The paints of a view's viewport while it shows a model. The table's grid filter hands
// each paint on to the viewport itself, so one paint passes here twice in a row.
class ModelPaintCounter : public QObject {
public:
    // Installed on the application object, so the counter sees an event before filters on the
    // viewport itself can act on it. Counting starts here: build the counter before the action
    // whose paints are to be counted.
    explicit ModelPaintCounter(QAbstractItemView *view) : view_(view) { qApp->installEventFilter(this); }
    // Taken off again explicitly, in step with the constructor. The view is not touched here.
    ~ModelPaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared with the viewport and not the view, so paints of the header, the scroll bars or
        // other widgets are left out.
        const bool viewport_paint = event->type() == QEvent::Paint && watched == view_->viewport();
        // The address of the event tells a second pass of the same paint from a new one. If paint
        // P reaches the viewport and is handed on to it again, the second pass finds last_ equal
        // to P and adds nothing. Paints of an empty table are skipped by the model test.
        if (viewport_paint && event != last_ && view_->model() != nullptr) {
            ++paints;
        }
        // The address is kept for comparison alone and never dereferenced, since the event is gone
        // soon after. Any other event sets it back to null, so a later paint that happens to reuse
        // the same address is counted as a new one.
        last_ = viewport_paint ? event : nullptr;
        // The base answers false, so the event goes on to its receiver and the view paints as it
        // would without the counter.
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned. The view must live as long as the counter, because eventFilter reads it for each
    // paint event in the application.
    QAbstractItemView *view_;
    const QEvent *last_ = nullptr;
};

// Reports its progress in one burst before the gate, as a search reports it when it is
// done before the interface has read any of it: the burst waits for `allowed` and is told
// out through `done`, so the test can hold the interface thread while it is made.
class BurstingWorker : public veldran::test::GatedConcordanceWorker {
public:
    // The semaphores are held by reference and belong to the test, which must keep them alive
    // until this worker's thread has ended. The gate is shared, so the test and the worker can
    // each let go of it in either order.
    BurstingWorker(const veldran::WorkerFields &fields, std::shared_ptr<veldran::test::WorkerGate> gate,
                   QSemaphore &allowed, QSemaphore &done)
        : GatedConcordanceWorker(fields, std::move(gate), nullptr), allowed_(allowed), done_(done)
    {
    }

protected:
    // Building the model is the hook, because by then the search has its result but nothing has
    // been handed to the window. The base implementation is called last, and it is there that the
    // worker stops at its gate.
    QObject *_new_concordance_model(const veldran::concordance::ConcordanceResultPtr &result) override
    {
        // Blocks the worker until the test has released one permit. Without this the values could
        // be reported before the test is ready to hold the interface thread.
        allowed_.acquire();
        // Three different values, so that the test can tell the last of them from one passed over.
        for (const int value : {40, 50, 60}) {
            emit_concordance_progress(value);
        }
        // Released after the last report, so a successful acquire on the other side proves that
        // 40, 50 and 60 have all been emitted.
        done_.release();
        return GatedConcordanceWorker::_new_concordance_model(result);
    }

private:
    QSemaphore &allowed_;
    QSemaphore &done_;
};

// An empty results model, as a search without hits builds it.
ConcordanceTableModel *rows_model()
{
    // Created without a parent. The tests hand it to the window or to the release function, which
    // then adopts or deletes it, so a caller must not delete it as well.
    return new ConcordanceTableModel(std::vector<ConcordanceTableModel::ConcordanceRow>(),
                                     veldran::models::ConcordanceFiles());
}

}  // namespace

// Each test function, and each data row of one, runs against a fresh window built by init and torn
// down by cleanup. Prompts are answered by the script, toasts are collected in a list, and tests
// that need to hold a search halfway swap the window's worker factory for a gated one. The
// table-driven tests come in pairs, where the function ending in _data supplies the rows.
class TestConcordanceRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void search_pattern_data();
    void search_pattern();
    void scope_preview_data();
    void scope_preview();
    void selection_summary_data();
    void selection_summary();
    void select_list_items_by_text_data();
    void select_list_items_by_text();
    void release_each_model_once();
    void search_button_states_data();
    void search_button_states();
    void stale_results_are_released_data();
    void stale_results_are_released();
    void publication_and_hold();
    void clearing();
    void completed_scope_and_popover();
    void a_pasted_query_keeps_whole_characters();
    void a_repeated_scope_leaves_a_fresh_list();
    void search_runs_and_cancel_queues_one_rerun();
    void published_rows_are_painted_once();
    void the_progress_line_shows_the_newest_of_a_burst();
    void page_controls_drive_the_next_search();
    void queued_behind_another_heavy_operation();
    void a_text_renamed_before_the_rows_arrive_gives_them_its_new_name_data();
    void a_text_renamed_before_the_rows_arrive_gives_them_its_new_name();
    void a_speaker_renamed_before_the_rows_arrive_gives_them_its_new_code_data();
    void a_speaker_renamed_before_the_rows_arrive_gives_them_its_new_code();
    void failure_drops_a_waiting_word();
    void failed_start_gives_the_slot_back();
    void checked_rows_to_clipboard();

private:
    void load_corpus();
    // Runs the event loop until no search thread is left and the heavy operation slot is free.
    // Gives false after 30 seconds. True does not mean that rows are on screen, so tests that need
    // them wait for the model too.
    bool wait_idle();
    QString shown_prompt_text(VeldranPopupWindow &popup);
    // Shared start of the two rename tests. With waiting true the search stays queued and no
    // worker exists yet; with false a worker is running and held at its gate.
    void search_the_fixture_by_return(bool waiting);

    // Holds the settings written during the run. Declared before the window, so it is destroyed
    // after it, and the directory goes away with its contents when the test object ends.
    QTemporaryDir config_home_;
    // Holds a reference to the script, which is why cleanup destroys the window first.
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Messages of the toasts in the order shown, filled by the observer that init installs and
    // emptied for each test.
    QStringList toasts_;
    QStringList names_;
    // One gate for each worker created through the factory, in order of creation. The size of its
    // list is therefore the number of workers started, which the tests use to prove that a search
    // did or did not begin.
    veldran::test::GatedWorkers gated_;
};

// A failed check here makes Qt Test skip the test functions, so nothing runs against the user's
// own settings if the temporary directory could not be made.
void TestConcordanceRun::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window exists, because a window may read its settings while it is
    // built. Qt looks up this variable for the configuration directory on Linux.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestConcordanceRun::init()
{
    // Made before the window, which receives it by reference and needs it for any prompt it opens.
    script_ = std::make_unique<PromptScript>();
    toasts_.clear();
    window_ = veldran::test::shown_window<veldran::test::StandInWindow>(*script_);
    QVERIFY(window_ != nullptr);
    // Replaces the need to look for toast widgets on screen. The second argument is ignored, since
    // the tests compare the wording alone.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    // Starts with an empty list, so gates[0] is the first worker of this test and not one left
    // from the test before.
    gated_ = veldran::test::GatedWorkers();
}

void TestConcordanceRun::cleanup()
{
    // Several tests end with a worker still held at its gate. It must be let through first, or its
    // thread would never finish and the wait below would run into its 30 seconds.
    gated_.open_all(WorkerGate::Outcome::publish);
    wait_idle();
    // Reports prompts that did not go as the script expected. Asked after the wait, so that a
    // prompt opened by the last search is counted too.
    QCOMPARE(script_->failures(), QStringList());
    // The window goes before the script because it was built with a reference to it.
    window_.reset();
    script_.reset();
}

// Keeps the names of the loaded texts for the test. Needed before any search that is to find
// something, as the window starts without a corpus.
void TestConcordanceRun::load_corpus() { names_ = veldran::test::load_fixture_corpus(*window_); }

bool TestConcordanceRun::wait_idle()
{
    // Polls while running the event loop. A plain sleep would not do, because signals from the
    // search thread reach the window through that loop.
    return QTest::qWaitFor(
        [this] {
            // Both conditions are needed: the thread pointer may be cleared at a different moment
            // from the release of the slot, and a test that goes on after one of them could find
            // the next request queued.
            return window_->concordance_part().concordance_area().search_thread().isNull() &&
                   !window_->services_shared().heavy_operation_is_active(QStringLiteral("concordance"));
        },
        30000);
}

QString TestConcordanceRun::shown_prompt_text(VeldranPopupWindow &popup)
{
    QStringList texts;
    // The search for labels goes through nested children as well, so a check does not depend on
    // which label of the prompt holds the sentence or how the prompt is laid out.
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

void TestConcordanceRun::search_pattern_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("radio");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("pattern");
    using R = veldran::window::PatternRadio;
    // The four rows from here use one word with each radio choice. The word boundaries stay
    // outermost, and the choice decides on which side \w* lets further letters in: "begins" also
    // takes "wellness", "ends" also takes "farewell".
    QTest::newRow("exact") << "well" << int(R::equals) << false << "\\bwell\\b";
    QTest::newRow("begins") << "well" << int(R::starts_with) << false << "\\bwell\\w*\\b";
    QTest::newRow("ends") << "well" << int(R::ends_with) << false << "\\b\\w*well\\b";
    QTest::newRow("contains") << "well" << int(R::anywhere) << false << "\\b\\w*well\\w*\\b";
    // The choice of case is carried by the pattern itself. The group (?-i:...) switches case-blind
    // matching off for what it encloses, whatever the option the pattern is compiled with.
    QTest::newRow("begins, case-sensitive") << "well" << int(R::starts_with) << true << "(?-i:\\bwell\\w*\\b)";
    QTest::newRow("phrase with apostrophe")
        << "can't stop" << int(R::equals) << false << QString::fromUtf8("\\bcan['’‘ʼ]t\\s+stop\\b");
    // Unescaped, the dots would match any character and "e.g." would also find "eggs".
    QTest::newRow("dots escaped") << "e.g." << int(R::equals) << false << "\\be\\.g\\.\\b";
    // A query that looks like an internal marker gets no special treatment here and is searched
    // like any other word.
    QTest::newRow("empty sentinel") << "_THISISANEMPTYSTRING__" << int(R::equals) << false
                                    << "\\b_THISISANEMPTYSTRING__\\b";
    // Outer white space is dropped, and the run of space, tab, newline and space between the two
    // letters becomes a single \s+. The hits may then be separated by any white space in the text.
    QTest::newRow("trimmed, runs become one") << "  a \t\n b  " << int(R::equals) << false << "\\ba\\s+b\\b";
    // Whichever form of the apostrophe is typed, the pattern accepts the same four, so a straight
    // one from the keyboard finds a curly one in a text.
    for (const char *form : {"'", "’", "‘", "ʼ"}) {
        QTest::newRow(qPrintable(QStringLiteral("apostrophe form %1").arg(QString::fromUtf8(form))))
            << QString::fromUtf8(form) << int(R::equals) << false << QString::fromUtf8("\\b['’‘ʼ]\\b");
    }
    // Characters with a meaning in regular expressions are each given a backslash, so the query is
    // read literally and cannot open a group or an alternative.
    QTest::newRow("specials") << "a+b(c)|d$^" << int(R::equals) << false << "\\ba\\+b\\(c\\)\\|d\\$\\^\\b";
    // Letters outside ASCII are neither escaped nor folded: the sharp s does not turn into "ss".
    QTest::newRow("other scripts kept") << QString::fromUtf8("straße") << int(R::equals) << false
                                        << QString::fromUtf8("\\bstraße\\b");
}

// Compares the pattern's text and runs no match. A rewrite that finds the same words with a
// different expression fails here as well and needs new rows.
void TestConcordanceRun::search_pattern()
{
    QFETCH(QString, query);
    // The enum travels through the data table as an int and is cast back for the call, which
    // spares it a registration as a Qt meta type.
    QFETCH(int, radio);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, pattern);
    QCOMPARE(veldran::window::concordance_search_pattern(query, static_cast<veldran::window::PatternRadio>(radio),
                                                         case_sensitive),
             pattern);
}

void TestConcordanceRun::scope_preview_data()
{
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("click_for_more");
    QTest::addColumn<QString>("preview");
    // Seven names, two more than the preview lists, and the rows below take the first few of them
    // with mid.
    const QStringList seven{"a", "b", "c", "d", "e", "f", "g"};
    QTest::newRow("none, files") << QStringList() << "files" << true << "Searched text files:\nNone";
    QTest::newRow("none, speakers") << QStringList() << "speakers" << false << "Searched speakers:\nNone";
    QTest::newRow("three, click") << QStringList(seven.mid(0, 3)) << "files" << true
                                  << "Searched text files:\na\nb\nc\n\nClick Scope to view the list.";
    // Five is the largest number listed in full. With no click offered the text ends at the last
    // name, without a blank line after it.
    QTest::newRow("five, no click") << QStringList(seven.mid(0, 5)) << "files" << false
                                    << "Searched text files:\na\nb\nc\nd\ne";
    QTest::newRow("five, click") << QStringList(seven.mid(0, 5)) << "files" << true
                                 << "Searched text files:\na\nb\nc\nd\ne\n\nClick Scope to view the list.";
    QTest::newRow("six, click") << QStringList(seven.mid(0, 6)) << "files" << true
                                << QString::fromUtf8(
                                       "Searched text files:\na\nb\nc\nd\ne\n\n+1 more — click Scope to view all");
    // The first five are listed and the rest counted: 7 - 5 = 2, hence "+2 more". Without the
    // click, the dash and its hint are left off.
    QTest::newRow("seven, no click") << seven << "files" << false << "Searched text files:\na\nb\nc\nd\ne\n\n+2 more";
    // Only "files" gets the wording for texts. Any other kind, such as "groups" here, falls to the
    // wording for speakers.
    QTest::newRow("other kind worded as speakers")
        << QStringList(seven.mid(0, 1)) << "groups" << false << "Searched speakers:\na";
}

void TestConcordanceRun::scope_preview()
{
    QFETCH(QStringList, details);
    QFETCH(QString, kind);
    QFETCH(bool, click_for_more);
    QFETCH(QString, preview);
    // Called on the class with plain values, so the wording is tested apart from the buttons that
    // show it.
    QCOMPARE(Main::scope_preview_tooltip(QStringLiteral("Searched"), details, kind, click_for_more), preview);
}

void TestConcordanceRun::selection_summary_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("summary");
    // One entry is named and several are counted, so the row after this one turns three names into
    // "3 selected text files".
    QTest::newRow("one file") << "selected_files" << QStringList{"interview-01"} << QStringList{"interview-01"}
                              << "interview-01";
    QTest::newRow("three files") << "selected_files" << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
                                 << "3 selected text files";
    QTest::newRow("one speaker") << "selected_speakers" << QStringList{"INT"} << QStringList{"INT"} << "Speaker INT";
    // With no label given, the summary falls back on the code in the details.
    QTest::newRow("speaker without labels")
        << "selected_speakers" << QStringList{"INT"} << QStringList() << "Speaker INT";
    // The scope stores an internal value for text without a speaker, while the reader sees the
    // label. The label stands alone here, without the word "Speaker" that precedes a real code.
    QTest::newRow("no speaker alone") << "selected_speakers" << QStringList{NO_SPEAKER_ASSIGNED_SCOPE}
                                      << QStringList{NO_SPEAKER_ASSIGNED_LABEL} << NO_SPEAKER_ASSIGNED_LABEL;
    QTest::newRow("no speaker first") << "selected_speakers" << QStringList{NO_SPEAKER_ASSIGNED_SCOPE, "INT"}
                                      << QStringList{NO_SPEAKER_ASSIGNED_LABEL, "INT"} << NO_SPEAKER_ASSIGNED_LABEL;
    // The order of the entries counts. The no-speaker entry in second place leaves the summary at
    // a count of two, while in first place, as in the row above, its label is the summary.
    QTest::newRow("no speaker second") << "selected_speakers" << QStringList{"INT", NO_SPEAKER_ASSIGNED_SCOPE}
                                       << QStringList{"INT", NO_SPEAKER_ASSIGNED_LABEL} << "2 selected speakers";
    // For groups the labels decide, not the details: five texts that came from one group give one
    // group name and not a count of five.
    QTest::newRow("text group") << "selected_text_groups" << QStringList{"a", "b", "c", "d", "e"}
                                << QStringList{"Interviews"} << "Text group: Interviews";
    QTest::newRow("two speaker groups") << "selected_speaker_groups" << QStringList{"A", "B"} << QStringList{"G1", "G2"}
                                        << "2 speaker groups";
    QTest::newRow("one speaker group") << "selected_speaker_groups" << QStringList{"A"} << QStringList{"G1"}
                                       << "Speaker group: G1";
}

void TestConcordanceRun::selection_summary()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, details);
    QFETCH(QStringList, labels);
    QFETCH(QString, summary);
    // Built by hand with the three fields that the rows vary; the others keep their defaults.
    Main::AnalysisScope scope;
    scope.mode = mode;
    scope.details = details;
    scope.source_labels = labels;
    QCOMPARE(Main::ConcordancePart::active_selection_search_summary(scope), summary);
}

void TestConcordanceRun::select_list_items_by_text_data()
{
    // The expected rows are written as text, so that the list found can be compared and printed in
    // one piece.
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("current");
    // Rows: the no-speaker item, A, B, A again.
    QTest::newRow("no-speaker value") << QStringList{NO_SPEAKER_ASSIGNED_SCOPE} << QStringList{"0"} << 0;
    // The no-speaker item is matched by the value stored with it and not by the text it shows, so
    // asking for its visible text finds nothing. With nothing found the current row stays at 2,
    // where the test put it.
    QTest::newRow("no-speaker text alone selects nothing")
        << QStringList{NO_SPEAKER_ASSIGNED_LABEL} << QStringList() << 2;
    // With several matches the first selected row becomes the current one, here 0 of rows 0 and 2.
    QTest::newRow("value and a code") << QStringList{NO_SPEAKER_ASSIGNED_SCOPE, "B"} << QStringList{"0", "2"} << 0;
    // Duplicates are not stopped at the first match: rows 1 and 3 both read "A" and both are
    // selected.
    QTest::newRow("same text twice") << QStringList{"A"} << QStringList{"1", "3"} << 1;
    QTest::newRow("nothing wanted") << QStringList() << QStringList() << 2;
}

void TestConcordanceRun::select_list_items_by_text()
{
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, selected);
    QFETCH(int, current);
    QListWidget list;
    // The default mode of a list allows one selected row at a time, which would spoil the cases
    // that expect two.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *none = new QListWidgetItem(NO_SPEAKER_ASSIGNED_LABEL, &list);
    // Stored apart from the text, as the speaker lists do it, so that an item can be told from one
    // that merely reads the same.
    none->setData(SPEAKER_SCOPE_VALUE_ROLE, NO_SPEAKER_ASSIGNED_SCOPE);
    list.addItems({"A", "B", "A"});
    list.setCurrentRow(2);
    // Setting the current row also selects it. The selection is emptied so that rows found
    // selected later come from the call under test, while the current row stays at 2.
    list.clearSelection();
    // Both spies are made after the set-up, whose own changes would otherwise be counted.
    QSignalSpy selection(list.selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy current_changed(&list, &QListWidget::currentItemChanged);
    Main::select_list_items_by_text(&list, wanted);
    QStringList rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->isSelected()) {
            rows << QString::number(row);
        }
    }
    QCOMPARE(rows, selected);
    QCOMPARE(list.currentRow(), current);
    // The selection is put back without a sound: neither signal may reach a listener, or each
    // restored list would set off the work that belongs to a choice made by the user.
    QCOMPARE(selection.count(), 0);
    QCOMPARE(current_changed.count(), 0);
}

void TestConcordanceRun::release_each_model_once()
{
    // One model given three times, an absent entry, a proxy and its source given together,
    // and a proxy alone: each model is emptied and deleted exactly once.
    QPointer<ConcordanceTableModel> repeated = rows_model();
    QPointer<QStandardItemModel> source = new QStandardItemModel(3, 2);
    // The proxy and its source are both passed in, so the source can be reached by two ways and
    // must still be deleted once.
    QPointer<QSortFilterProxyModel> proxy = new QSortFilterProxyModel;
    proxy->setSourceModel(source);
    // This source is not passed in at all. Its deletion proves that a proxy takes the model behind
    // it along.
    QPointer<QStandardItemModel> lone_source = new QStandardItemModel(1, 1);
    QPointer<QIdentityProxyModel> lone_proxy = new QIdentityProxyModel;
    lone_proxy->setSourceModel(lone_source);
    // A null QPointer shows that the model is gone, not how often its end was announced, so a spy
    // counts that for the model given three times.
    QSignalSpy repeated_destroyed(repeated.data(), &QObject::destroyed);
    Main::release_result_models({repeated, nullptr, repeated, proxy, source, repeated, lone_proxy});
    // Deferred deletions wait for the event loop to take them up. Sending them by hand makes the
    // outcome visible in the next line, without a wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(repeated.isNull() && source.isNull() && proxy.isNull() && lone_source.isNull() && lone_proxy.isNull());
    QCOMPARE(repeated_destroyed.count(), 1);

    // A view without a model releases only the models given; a view's model leaves it first.
    QTableView view;
    QPointer<QStandardItemModel> extra = new QStandardItemModel;
    Main::dispose_result_models(&view, {extra});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(extra.isNull());
    QPointer<QStandardItemModel> shown = new QStandardItemModel(2, 2);
    view.setModel(shown);
    Main::dispose_result_models(&view);
    // Checked while the deletion is still only posted. A view also loses its model when that model
    // dies, so the same check after the next line would not show that the model had been taken out
    // first.
    QCOMPARE(view.model(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
}

void TestConcordanceRun::search_button_states_data()
{
    // The first three columns are the request's flags, "between" is the search between two
    // markers, and "texts" says whether a text is listed. The last three are what the button must
    // show.
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("cancel_pending");
    QTest::addColumn<bool>("queued_rerun");
    QTest::addColumn<bool>("between");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("texts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("running") << true << false << false << false << "the" << true << "Cancel" << true
                             << "Cancel the current Dududividur search";
    // A cancelled request keeps its active flag until its thread ends. With a re-run already
    // queued the button is disabled, since a further click could add nothing.
    QTest::newRow("cancelling, queued") << true << true << true << false << "the" << true << "Search queued" << false
                                        << "A new search will start when cancellation finishes";
    // The same state without a queued re-run: the button is enabled, and a click is what queues
    // one.
    QTest::newRow("cancelling") << true << true << false << false << "the" << true << "Search" << true
                                << "Start a new search when cancellation finishes";
    QTest::newRow("idle") << false << false << false << false << "the" << true << "Search" << true
                          << "Run the concordance search";
    // White space alone counts as no query.
    QTest::newRow("no query") << false << false << false << false << "  " << true << "Search" << false
                              << "Enter a word or phrase to search";
    QTest::newRow("no texts") << false << false << false << false << "the" << false << "Search" << false
                              << "Select the files, speakers, or groups to search";
    QTest::newRow("markers, empty") << false << false << false << true << "" << true << "Search" << false
                                    << "Enter a start marker and an end marker";
    QTest::newRow("markers, one word")
        << false << false << false << true << "the" << true << "Search" << false
        << "Enter two markers separated by a space: the start marker first, then the end marker";
    // The ellipsis between the words is not taken for a marker, so three parts separated by spaces
    // still give one start and one end marker.
    QTest::newRow("markers around an ellipsis") << false << false << false << true << "start ... end" << true
                                                << "Search" << true << "Run the concordance search";
}

void TestConcordanceRun::search_button_states()
{
    QFETCH(bool, active);
    QFETCH(bool, cancel_pending);
    QFETCH(bool, queued_rerun);
    QFETCH(bool, between);
    QFETCH(QString, query);
    QFETCH(bool, texts);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QString, tooltip);
    // One listed text is enough for the scope to count as not empty. No corpus is loaded, because
    // no search runs in this test.
    if (texts) {
        window_->listview_files_conc->addItem(QStringLiteral("a.txt"));
    }
    window_->lineEdit->setText(query);
    window_->concordance_part().concordance_area().set_between_markers_active(between);
    // The flags are set directly, which produces states that a real search passes through too
    // quickly to be caught.
    window_->concordance_part().concordance_area().set_request_active(active);
    window_->concordance_part().concordance_area().set_cancel_pending(cancel_pending);
    window_->concordance_part().concordance_area().set_queued_search(queued_rerun);
    // Asked for after the last flag is set, so that the button is worked out from the complete
    // state.
    window_->update_concordance_search_action();
    auto *button = qobject_cast<QAbstractButton *>(window_->controls().btn_execute_search.data());
    QCOMPARE(button->text(), text);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->toolTip(), tooltip);
    // No thread stands behind these flags. They are taken back so that the window is not closed as
    // if a search were under way.
    window_->concordance_part().concordance_area().set_request_active(false);
    window_->concordance_part().concordance_area().set_cancel_pending(false);
    window_->concordance_part().concordance_area().set_queued_search(false);
}

void TestConcordanceRun::stale_results_are_released_data()
{
    // One reason at a time is in force in each row, so a row that fails names the test that no
    // longer holds.
    QTest::addColumn<QString>("why");
    QTest::newRow("older id") << "older";
    QTest::newRow("cancel pending") << "cancel";
    QTest::newRow("word waits") << "word";
    QTest::newRow("request ended") << "ended";
}

void TestConcordanceRun::stale_results_are_released()
{
    QFETCH(QString, why);
    window_->concordance_part().concordance_area().set_request_id(5);
    // In the other three rows the request is active, so that the reason named by the row is the
    // one that turns the result away.
    window_->concordance_part().concordance_area().set_request_active(why != QLatin1String("ended"));
    window_->concordance_part().concordance_area().set_cancel_pending(why == QLatin1String("cancel"));
    if (why == QLatin1String("word")) {
        window_->concordance_part().concordance_area().set_pending_word_token(QStringLiteral("the"));
    }
    // The label is given the text of a running search. If it still reads the same afterwards, the
    // stale result has not written its count of 0 over it.
    window_->label_n_tkn_found->setText(QStringLiteral("Tokens found: \u2026"));
    // The window is at request 5. A result numbered 4 belongs to a request already replaced.
    const qint64 id = why == QLatin1String("older") ? 4 : 5;
    QPointer<ConcordanceTableModel> model = rows_model();
    // Called straight from the test in place of a worker. The model has no owner, so turning the
    // result away has to include deleting it, or it would leak.
    window_->receive_concordance_results(id, 0, 1.0, model);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(model.isNull());
    QCOMPARE(window_->table_results_concordance->model(), nullptr);
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: \u2026"));
    QVERIFY(toasts_.isEmpty());
    // A rejected result must not start the hold either, since that would later end a request it
    // does not belong to.
    QVERIFY(!window_->concordance_part().concordance_area().completion_request_id().has_value());
    // The state set by hand is undone, the waiting word above all, which would otherwise stand for
    // a search still to come.
    window_->concordance_part().concordance_area().set_pending_word_token(std::nullopt);
    window_->concordance_part().concordance_area().set_request_active(false);
    window_->concordance_part().concordance_area().set_cancel_pending(false);
}

void TestConcordanceRun::publication_and_hold()
{
    window_->concordance_part().concordance_area().set_request_id(3);
    window_->concordance_part().concordance_area().set_request_active(true);
    ConcordanceTableModel *model = rows_model();
    // The id equals the current one, so the result is accepted. The model is empty while the count
    // says 1000, which shows that the label follows the count passed in and not the rows of the
    // model.
    window_->receive_concordance_results(3, 1000, 2.0, model);
    QCOMPARE(window_->table_results_concordance->model(), model);
    // With the table as its parent the model is deleted along with it at the latest, and the test
    // must not delete it.
    QCOMPARE(model->parent(), window_->table_results_concordance);
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: 1,000"));
    QCOMPARE(window_->label_time_taken->text(), QStringLiteral("Time: 2.00 seconds"));
    // Publishing does not end the request at once. The id is remembered and a timer started, and
    // until that timer ends the hold the request stays active and the button reads "Cancel".
    QCOMPARE(window_->concordance_part().concordance_area().completion_request_id(), std::optional<int>(3));
    QVERIFY(window_->concordance_part().concordance_area().completion_timer()->isActive());
    auto *button = qobject_cast<QAbstractButton *>(window_->controls().btn_execute_search.data());
    QCOMPARE(button->text(), QStringLiteral("Cancel"));

    // The hold does not end while a cancel is pending, nor for an older request.
    window_->concordance_part().concordance_area().set_cancel_pending(true);
    // Called by hand, as the timer would call it. The event loop has not run since the
    // publication, so the timer cannot have fired in between.
    window_->concordance_part().finish_concordance_publication();
    QVERIFY(window_->concordance_part().concordance_area().request_active());
    window_->concordance_part().concordance_area().set_cancel_pending(false);
    // Request 4 is now current while the hold belongs to 3. Ending it here would end the newer
    // request.
    window_->concordance_part().concordance_area().set_request_id(4);
    window_->concordance_part().finish_concordance_publication();
    QVERIFY(window_->concordance_part().concordance_area().request_active());
    // With the ids equal again the hold may end. Waiting runs the event loop, which lets the timer
    // do it.
    window_->concordance_part().concordance_area().set_request_id(3);
    QTRY_VERIFY(!window_->concordance_part().concordance_area().request_active());
    QVERIFY(!window_->concordance_part().concordance_area().completion_request_id().has_value());
    QCOMPARE(button->text(), QStringLiteral("Search"));

    // No hits: the count 0, the toast, and still the hold.
    window_->concordance_part().concordance_area().set_request_id(4);
    window_->concordance_part().concordance_area().set_request_active(true);
    window_->receive_concordance_results(4, 0, 0.25, rows_model());
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: 0"));
    QCOMPARE(window_->label_time_taken->text(), QStringLiteral("Time: 0.25 seconds"));
    QCOMPARE(toasts_, QStringList{QStringLiteral("No matches were found for this search.")});
    // An empty result takes the same road as a full one. The toast does not replace the hold.
    QCOMPARE(window_->concordance_part().concordance_area().completion_request_id(), std::optional<int>(4));
}

void TestConcordanceRun::clearing()
{
    window_->concordance_part().concordance_area().set_request_id(7);
    window_->concordance_part().concordance_area().set_request_active(true);
    window_->receive_concordance_results(7, 2, 0.1, rows_model());
    // Scope and request are filled in by hand, so that clearing has something to take away and the
    // checks below cannot pass on values that were empty all along.
    window_->set_completed_search_scope(QStringLiteral("All text files"), {QStringLiteral("a.txt")},
                                        QStringLiteral("files"), QStringLiteral("all"));
    window_->concordance_shared().last_concordance_request = Main::ConcordanceRequest();

    // A clipboard addition running refuses the clearing and changes nothing.
    window_->services_part().services_area().active_heavy_operation() = ServicesArea::HeavyOperationActive{
        QStringLiteral("clipboard_add"), QStringLiteral("Clipboard addition"), QStringLiteral("running"), 0.0};
    QVERIFY(!window_->concordance_shared().clear_results_conc());
    QCOMPARE(toasts_.last(),
             QStringLiteral("Dududividur results cannot be cleared while they are being added to the Clipboard."));
    QVERIFY(window_->table_results_concordance->model() != nullptr);
    QVERIFY(window_->concordance_part().concordance_area().request_active());
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), 7);
    // Emptied again, so that the next call differs from the refused one in this point alone.
    window_->services_part().services_area().active_heavy_operation().reset();

    QVERIFY(window_->concordance_shared().clear_results_conc());
    QCOMPARE(window_->table_results_concordance->model(), nullptr);
    QVERIFY(!window_->concordance_part().concordance_area().request_active());
    // Clearing moves the id from 7 to 8. A result still under way for 7 then counts as older and
    // is released when it arrives, so leaving out this step would let cleared rows come back.
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), 8);
    QVERIFY(!window_->concordance_shared().last_completed_scope.has_value());
    QVERIFY(!window_->concordance_shared().last_concordance_request.has_value());
    // A timer left running would later end a hold whose request no longer exists.
    QVERIFY(!window_->concordance_part().concordance_area().completion_timer()->isActive());
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: \u2014"));
    QCOMPARE(window_->label_time_taken->text(), QStringLiteral("Time: \u2014"));
    QCOMPARE(window_->concordance_shared().concordance_page().btn_scope_details->text(),
             QStringLiteral("Results from: \u2014"));
    QVERIFY(!window_->concordance_shared().concordance_page().btn_scope_details->isEnabled());
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->toolTip().isEmpty());
    QVERIFY(!window_->concordance_part().btn_scope_arrow->isEnabled());
    // Twice is harmless: the id moves on again.
    QVERIFY(window_->concordance_shared().clear_results_conc());
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), 9);
}

void TestConcordanceRun::completed_scope_and_popover()
{
    // Before any search the buttons do nothing.
    window_->concordance_part().toggle_scope_details();
    QVERIFY(!window_->controls().scope_popover->isVisible());

    // The no-speaker value and 19 names make 20 entries, more than the popover shows without
    // scrolling. The names carry tags on purpose, for the tooltip check.
    QStringList details{NO_SPEAKER_ASSIGNED_SCOPE};
    for (int i = 0; i < 19; ++i) {
        details << QStringLiteral("<b>S%1</b>").arg(i);
    }
    window_->set_completed_search_scope(QStringLiteral("20 selected speakers"), details, QStringLiteral("speakers"),
                                        QStringLiteral("selected_speakers"));
    // The stored scope keeps the internal value as it was given, while the list shows its label.
    // Comparing against the label here would lose the difference between the two.
    QCOMPARE(window_->concordance_shared().last_completed_scope->details, details);
    auto *list = qobject_cast<QListWidget *>(window_->controls().scope_details_list.data());
    QCOMPARE(list->count(), 20);
    QCOMPARE(list->item(0)->text(), NO_SPEAKER_ASSIGNED_LABEL);
    QCOMPARE(window_->concordance_shared().concordance_page().btn_scope_details->text(),
             QStringLiteral("Results from: 20 selected speakers"));
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->isEnabled());
    // Names that look like markup keep their brackets in the tooltip.
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->toolTip().contains(
        QStringLiteral("&lt;b&gt;S0&lt;/b&gt;")));
    // The arrow and the pill open the same popover, so they must explain it in the same words.
    QCOMPARE(window_->concordance_part().btn_scope_arrow->toolTip(),
             window_->concordance_shared().concordance_page().btn_scope_details->toolTip());
    window_->concordance_part().toggle_scope_details();
    QVERIFY(window_->controls().scope_popover->isVisible());
    // The same rule for the height of a row as the popover uses: a font 14 high gives max(22, 20)
    // = 22, and one 20 high gives 26.
    const int row_height = std::max(22, QFontMetrics(list->font()).height() + 6);
    // Twenty entries are cut down to the height of eight rows, and the others are reached by
    // scrolling. With rows of 22 that is 8 * 22 + 2 = 178.
    QCOMPARE(list->height(), 8 * row_height + 2);
    QCOMPARE(window_->concordance_part().btn_scope_arrow->arrowType(), Qt::DownArrow);
    // A new completed scope closes the popover and refills the list; an empty one
    // disables both buttons.
    window_->set_completed_search_scope(QString(1000, QLatin1Char('x')), {}, QStringLiteral("files"),
                                        QStringLiteral("selected_files"));
    QVERIFY(!window_->controls().scope_popover->isVisible());
    QCOMPARE(list->count(), 0);
    QVERIFY(!window_->concordance_shared().concordance_page().btn_scope_details->isEnabled());
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->text().startsWith(
        QStringLiteral("Results from: xxx")));
    // The cut is made at the end of the text and marked with the ellipsis character, so the
    // beginning of the name stays readable.
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->text().endsWith(QChar(0x2026)));
    // Elided within the pill, which would cut a wider text at both ends.
    QVERIFY(window_->concordance_shared().concordance_page().btn_scope_details->sizeHint().width() <=
            window_->concordance_shared().concordance_page().btn_scope_details->maximumWidth());
    QCOMPARE(window_->concordance_shared().concordance_page().btn_scope_details->toolTip(),
             QStringLiteral("Searched text files:\nNone"));
    QCOMPARE(window_->concordance_part().btn_scope_arrow->arrowType(), Qt::RightArrow);
    // With no entries the toggle has no effect, just as before the first search.
    window_->concordance_part().toggle_scope_details();
    QVERIFY(!window_->controls().scope_popover->isVisible());

    // A text named with "&" reads with it ("&&" is how a button shows one) and gives the
    // pill no shortcut key: Alt+D leaves the popover closed.
    window_->set_completed_search_scope(QStringLiteral("R&D \u00DCnal & Co"), {QStringLiteral("R&D \u00DCnal & Co")},
                                        QStringLiteral("files"), QStringLiteral("selected_files"));
    QCOMPARE(window_->concordance_shared().concordance_page().btn_scope_details->text(),
             QStringLiteral("Results from: R&&D \u00DCnal && Co"));
    // Shortcut keys are delivered to the active window. Without this the key press could be lost,
    // and the check after it would pass without having tested anything.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // An "&" that was not doubled would make the letter after it a shortcut, here the D of "R&D".
    QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
    // Gives a popover that was wrongly opened the time to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!window_->controls().scope_popover->isVisible());
}

// The query field holds 32,767 UTF-16 units; a paste of emoji past that was cut in the
// middle of one, and the lone half was saved with the project as "?".
void TestConcordanceRun::a_pasted_query_keeps_whole_characters()
{
    // Outside the basic plane, so it takes two UTF-16 units, the unit in which the field counts
    // its length.
    const QString pizza = QStringLiteral("\U0001F355");
    // 2 + 2 * 16400 = 32802 units, well past the limit of 32767. The two letters in front make the
    // limit fall inside an emoji.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab") + pizza.repeated(16400));
    QTest::mouseClick(window_->lineEdit, Qt::LeftButton);
    QTest::keyClick(window_->lineEdit, Qt::Key_V, Qt::ControlModifier);
    // 2 + 2 * 16382 = 32766 units. One place is left, which is too little for another emoji, so it
    // stays empty and no half is kept.
    QCOMPARE(window_->lineEdit->text(), QStringLiteral("ab") + pizza.repeated(16382));
    // Typed after it, a letter takes the place left by the half.
    QTest::keyClick(window_->lineEdit, Qt::Key_End);
    QTest::keyClicks(window_->lineEdit, QStringLiteral("z"));
    // The letter brings the length to 32767, exactly the limit, which shows that the field is not
    // closed one place too early.
    QCOMPARE(window_->lineEdit->text(), QStringLiteral("ab") + pizza.repeated(16382) + QLatin1Char('z'));
}

// Search after search over the same texts the list keeps its rows, but it must read as
// freshly filled: no row chosen, and a scope that differs in one row shows that row. The
// same scope after the results were cleared fills the emptied list again.
void TestConcordanceRun::a_repeated_scope_leaves_a_fresh_list()
{
    auto *list = qobject_cast<QListWidget *>(window_->controls().scope_details_list.data());
    // Reads the rows as they stand at the moment of the call, so the same lambda serves after each
    // change.
    const auto texts = [list] {
        QStringList shown;
        for (int row = 0; row < list->count(); ++row) {
            shown << list->item(row)->text();
        }
        return shown;
    };
    const QStringList first{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    // Differs from the first list in the case of one letter, so a comparison that ignored case
    // would leave the old row standing.
    const QStringList second{QStringLiteral("a.txt"), QStringLiteral("B.txt"), QStringLiteral("c.txt")};
    // The four passes fill an empty list, repeat the same scope, change one row and change it
    // back.
    for (const QStringList &details : {first, first, second, first}) {
        window_->set_completed_search_scope(QStringLiteral("3 selected text files"), details, QStringLiteral("files"),
                                            QStringLiteral("selected_files"));
        QCOMPARE(texts(), details);
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(list->currentItem(), nullptr);
        // Leaves a row chosen at the end of each pass, so that the checks of the next pass have
        // something to find if the list is not made fresh.
        list->setCurrentRow(2);
    }
    // Clearing empties the list too. If the window then compared the next scope with the one shown
    // last and skipped the filling, the last check would find no rows.
    QVERIFY(window_->concordance_shared().clear_results_conc());
    QCOMPARE(list->count(), 0);
    window_->set_completed_search_scope(QStringLiteral("3 selected text files"), first, QStringLiteral("files"),
                                        QStringLiteral("selected_files"));
    QCOMPARE(texts(), first);
}

void TestConcordanceRun::search_runs_and_cancel_queues_one_rerun()
{
    load_corpus();
    // From here on each worker stops at its gate with the result in hand. The test can then look
    // at a running search for as long as it likes.
    window_->concordance_worker = gated_.factory();
    auto *button = qobject_cast<QPushButton *>(window_->controls().btn_execute_search.data());
    QTest::keyClicks(window_->lineEdit, QStringLiteral("the"));
    QCOMPARE(button->text(), QStringLiteral("Search"));
    QTest::keyClick(window_->lineEdit, Qt::Key_Return);
    // One gate means one worker. It exists as soon as Return has been handled, without a wait, as
    // the slot was free.
    QCOMPARE(gated_.gates.size(), std::size_t(1));
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: \u2026"));
    QVERIFY(window_->services_shared().heavy_operation_is_active(QStringLiteral("concordance")));
    // The scope is set when the search starts and not when it ends: the worker is still held at
    // its gate here.
    QCOMPARE(window_->concordance_shared().last_completed_scope->summary, QStringLiteral("All text files"));
    QCOMPARE(window_->concordance_shared().last_concordance_request->query_pattern, QStringLiteral("\\bthe\\b"));

    // Cancel: cleared at once; Search again while the thread still runs queues one re-run.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Search"));
    QCOMPARE(button->toolTip(), QStringLiteral("Start a new search when cancellation finishes"));
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: \u2014"));
    // The thread of the cancelled search is still held, so this click cannot start a search and is
    // remembered instead.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Search queued"));
    QVERIFY(!button->isEnabled());
    // Called directly, because a disabled button takes no click. A re-run is already queued and
    // this call must not add a second one.
    window_->concordance_part().execute_concordance_search();
    QCOMPARE(gated_.gates.size(), std::size_t(1));

    // The cancelled thread ends; its result is never shown and the re-run starts by itself.
    gated_.gates[0]->open(WorkerGate::Outcome::publish);
    // The second worker appears without any further click, once the end of the first thread has
    // been handled.
    QTRY_COMPARE(gated_.gates.size(), std::size_t(2));
    QCOMPARE(window_->table_results_concordance->model(), nullptr);
    gated_.gates[1]->open(WorkerGate::Outcome::publish);
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    auto *model = qobject_cast<ConcordanceTableModel *>(window_->table_results_concordance->model());
    // The model carries the id of its request. It matches the current one, so the rows come from
    // the re-run and not from the cancelled search.
    QCOMPARE(model->property("request_id").toLongLong(),
             qint64(window_->concordance_part().concordance_area().request_id()));
    // At least eight hits are asked for, not an exact number, so the fixture can grow without a
    // change here.
    QVERIFY(model->total_row_count() >= 8);
    // The label groups thousands and this text does not, so the two agree as long as the fixture
    // gives fewer than 1000 hits.
    QCOMPARE(window_->label_n_tkn_found->text(),
             QStringLiteral("Tokens found: ") + QString::number(model->total_row_count()));
    // Waited for, because the button keeps reading "Cancel" during the hold that follows the
    // publication.
    QTRY_COMPARE(button->text(), QStringLiteral("Search"));
    QVERIFY(wait_idle());
}

void TestConcordanceRun::published_rows_are_painted_once()
{
    // The rows arrive with their columns fitted to the viewport and the view laid out, so
    // the one paint that shows them is the last until something changes.
    load_corpus();
    QTableView *table = window_->table_results_concordance;
    // In place before the search starts. Paints of the still empty table go by uncounted.
    const ModelPaintCounter counter(table);
    auto *button = qobject_cast<QPushButton *>(window_->controls().btn_execute_search.data());
    QTest::keyClicks(window_->lineEdit, QStringLiteral("the"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(table->model() != nullptr);
    QTRY_COMPARE(button->text(), QStringLiteral("Search"));
    // The hold and the end of the thread are waited for as well, so that a second paint caused by
    // either of them would still be counted.
    QVERIFY(wait_idle());
    QCOMPARE(counter.paints, 1);
    QHeaderView *header = table->horizontalHeader();
    // The expected widths are computed from the width of the viewport as it is now. They match
    // only if the columns were fitted to this same width and nothing has resized them since.
    const auto widths = veldran::window::concordance_default_column_widths(table->viewport()->width());
    for (int column = 0; column < header->count(); ++column) {
        QCOMPARE(header->sectionSize(column), widths[static_cast<std::size_t>(column)]);
    }
    // The columns fill the viewport to the pixel, so there is neither a gap at the right nor
    // anything to scroll to.
    QCOMPARE(header->length(), table->viewport()->width());
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

void TestConcordanceRun::the_progress_line_shows_the_newest_of_a_burst()
{
    load_corpus();
    // Both start at zero, so the worker stops before its burst and the test stops until the burst
    // is over. As locals of this function they must outlive the thread, hence the wait for idle at
    // the end.
    QSemaphore burst_allowed;
    QSemaphore burst_done;
    // Does what the gated factory does but builds the bursting worker. The gate goes into the same
    // list, so cleanup can open it if the test stops early.
    window_->concordance_worker = [&](const veldran::WorkerFields &fields) -> veldran::Worker * {
        gated_.gates.push_back(std::make_shared<WorkerGate>());
        return new BurstingWorker(fields, gated_.gates.back(), burst_allowed, burst_done);
    };
    QProgressBar *progress = window_->concordance_shared().concordance_page().calm_concordance_progress;
    window_->lineEdit->setText(QStringLiteral("the"));
    QTest::keyClick(window_->lineEdit, Qt::Key_Return);
    // The whole burst is made while the interface thread reads none of it: the line moves
    // once, to the burst's last value, and the values passed over are never shown.
    burst_allowed.release();
    // Blocks the interface thread without running its event loop, unlike the QTRY macros. The
    // three reports pile up unread, which is the situation under test. Gives up after 10 seconds.
    QVERIFY(burst_done.tryAcquire(1, 10000));
    QVERIFY(progress->isVisible());
    // Still the value shown since the start of the search, which proves that none of the burst has
    // been read.
    QCOMPARE(progress->value(), 1);
    // Begins to listen after the start value is set and before the event loop runs again, so it
    // records the effect of the burst alone.
    QSignalSpy values(progress, &QProgressBar::valueChanged);
    QTRY_COMPARE(progress->value(), 60);
    // The last report made is the last one read: none is still on its way.
    QVERIFY(progress->isVisible());
    // One change from 1 straight to 60. Showing each report would have given three changes, to 40,
    // 50 and 60.
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 60);

    gated_.gates[0]->open(WorkerGate::Outcome::publish);
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    QVERIFY(!progress->isVisible());
    // The line is hidden and also set back to 0, so the next search does not begin with the old
    // value.
    QCOMPARE(progress->value(), 0);
    // The worker refers to the two semaphores on this stack, so its thread has to be gone before
    // the function returns.
    QVERIFY(wait_idle());
}

void TestConcordanceRun::page_controls_drive_the_next_search()
{
    load_corpus();
    // The page's option buttons and context popover, by clicks only.
    QTest::mouseClick(window_->concordance_shared().concordance_page().calm_case_option_button, Qt::LeftButton);
    QTest::mouseClick(window_->concordance_shared().concordance_page().calm_comments_option_button, Qt::LeftButton);
    QTest::mouseClick(window_->concordance_part().calm_context_width_button, Qt::LeftButton);
    QVERIFY(window_->controls().calm_context_popover->isVisible());
    QTest::mouseClick(window_->controls().calm_context_words_button, Qt::LeftButton);
    // The number is set through the spin box, but it takes effect with the click on Apply below.
    auto *value = qobject_cast<QSpinBox *>(window_->controls().calm_context_value_spin.data());
    value->setValue(3);
    QTest::mouseClick(window_->controls().calm_context_apply_button, Qt::LeftButton);
    QCOMPARE(window_->concordance_part().calm_context_width_button->text(),
             QStringLiteral("Context \u00b7 3 words/side"));

    QTest::keyClicks(window_->lineEdit, QStringLiteral("the"));
    QTest::keyClick(window_->lineEdit, Qt::Key_Return);
    // No gated factory is installed in this test, so a real search runs at its own pace and gets
    // up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(window_->table_results_concordance->model() != nullptr, 30000);
    QVERIFY(wait_idle());
    // The fallback false is the opposite of what is expected, so an option missing from the
    // request fails here and does not pass unnoticed.
    QCOMPARE(window_->concordance_shared().last_concordance_request->options.value("case_sensitive", false), true);
    QVERIFY(window_->concordance_shared().last_concordance_request->include_comments);
    auto *model = qobject_cast<ConcordanceTableModel *>(window_->table_results_concordance->model());
    QVERIFY(model != nullptr && model->total_row_count() > 0);
    QCOMPARE(model->context_words(), std::optional<int64_t>(3));
    // Found by its header, so the order of the columns can change without breaking the test.
    const int token = Main::model_column(model, QStringLiteral("Token"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // With case respected a hit at the start of a sentence, "The", must not be among the rows.
        QCOMPARE(model->index(row, token).data().toString(), QStringLiteral("the"));
    }

    // Switched back from the page, the next search is case-blind and reads characters.
    QTest::mouseClick(window_->concordance_shared().concordance_page().calm_case_option_button, Qt::LeftButton);
    // The button on the page and the check box behind it must agree after the click, in this
    // direction as well.
    QVERIFY(!window_->controls().check_case_sensitive->isChecked());
    QTest::mouseClick(window_->concordance_part().calm_context_width_button, Qt::LeftButton);
    QTest::mouseClick(window_->controls().calm_context_characters_button, Qt::LeftButton);
    QTest::mouseClick(window_->controls().calm_context_apply_button, Qt::LeftButton);
    auto *button = qobject_cast<QPushButton *>(window_->controls().btn_execute_search.data());
    // Until the hold of the first search has ended the button means "Cancel", so a new search is
    // asked for only after that.
    QTRY_COMPARE(button->text(), QStringLiteral("Search"));
    const int first_request = window_->concordance_part().concordance_area().request_id();
    QTest::keyClick(window_->lineEdit, Qt::Key_Return);
    // One search moves the id by exactly one, although it also removes the rows of the search
    // before.
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), first_request + 1);
    // The old rows leave when the new search starts, so they are never shown beside the label of a
    // search still running.
    QCOMPARE(window_->table_results_concordance->model(), nullptr);
    QVERIFY(wait_idle());
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    model = qobject_cast<ConcordanceTableModel *>(window_->table_results_concordance->model());
    // Here the fallback is true, again the opposite of the expected value.
    QCOMPARE(window_->concordance_shared().last_concordance_request->options.value("case_sensitive", true), false);
    // The width in words is an optional that is empty when the context is measured in characters.
    // The two units are not in force together.
    QVERIFY(!model->context_words());
    QCOMPARE(model->context_characters(), int64_t(80));
}

void TestConcordanceRun::queued_behind_another_heavy_operation()
{
    load_corpus();
    window_->concordance_worker = gated_.factory();
    // Takes the slot without doing any work. The callback reports a successful start, and the slot
    // stays taken until the test gives it back.
    QVERIFY(window_->request_heavy_operation(QStringLiteral("word_list"), QStringLiteral("Word List"),
                                             [] { return true; }));
    window_->lineEdit->setText(QStringLiteral("the"));
    window_->concordance_part().execute_concordance_search();
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: queued"));
    QCOMPARE(window_->label_time_taken->text(), QStringLiteral("Time: waiting"));
    auto *button = qobject_cast<QPushButton *>(window_->controls().btn_execute_search.data());
    QCOMPARE(button->text(), QStringLiteral("Search queued"));
    // This differs from the re-run queued behind a cancelled search, where the button is disabled:
    // here a further click is allowed, because it replaces the waiting query.
    QVERIFY(button->isEnabled());
    const int id = window_->concordance_part().concordance_area().request_id();
    // A second click with another query replaces the waiting search.
    window_->lineEdit->setText(QStringLiteral("cat"));
    window_->concordance_part().execute_concordance_search();
    // A waiting search has not been given an id of its own yet, so replacing it leaves the number
    // as it was.
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), id);
    QVERIFY(gated_.gates.empty());
    // Freeing the slot is what starts the waiting search. The start may need a turn of the event
    // loop, hence the wait for the gate.
    window_->services_shared().finish_heavy_operation(QStringLiteral("word_list"));
    QTRY_COMPARE(gated_.gates.size(), std::size_t(1));
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), id + 1);
    // The query of the second click was searched. The worker is left at its gate, and cleanup
    // opens it.
    QCOMPARE(window_->concordance_shared().last_concordance_request->query_pattern, QStringLiteral("\\bcat\\b"));
}

// The fixture's texts in the sidebar as its own items (which take a rename in place) and its
// speakers listed, then "the" searched by Return: waiting behind another run, or running.
void TestConcordanceRun::search_the_fixture_by_return(bool waiting)
{
    // The corpus goes straight into the shared state and the items are added one by one after it,
    // so the texts must be there before the refresh below reads them.
    window_->shared_state.combined_files_lines = veldran::test::fixture_concordance_corpus(&names_);
    for (const QString &name : names_) {
        window_->import_shared().add_corpus_file_item(name);
    }
    window_->refresh_after_corpus_change(names_.front());
    window_->concordance_worker = gated_.factory();
    if (waiting) {
        QVERIFY(window_->request_heavy_operation(QStringLiteral("word_list"), QStringLiteral("Word List"),
                                                 [] { return true; }));
    }
    QTest::keyClicks(window_->lineEdit, QStringLiteral("the"));
    QTest::keyClick(window_->lineEdit, Qt::Key_Return);
    // Queued, no worker has been made; running, there is exactly one. A failure here returns from
    // this helper alone, so the callers have to ask whether the test has failed.
    QCOMPARE(gated_.gates.size(), std::size_t(waiting ? 0 : 1));
}

void TestConcordanceRun::a_text_renamed_before_the_rows_arrive_gives_them_its_new_name_data()
{
    QTest::addColumn<bool>("waiting");  // behind another run, or already running
    // With the search still waiting, the rename happens before the corpus is handed to a worker.
    QTest::newRow("a search waiting for another run") << true;
    // With the search running, the worker already has the corpus under the old name, so the rows
    // must be given the new name on their way to the table.
    QTest::newRow("a search running") << false;
}

// A text renamed in the sidebar after Search was clicked: the rows that then arrive named it
// by its old name, so Open in Transcript showed an empty text and Clipboard lines kept a
// name no text carries.
void TestConcordanceRun::a_text_renamed_before_the_rows_arrive_gives_them_its_new_name()
{
    QFETCH(bool, waiting);
    search_the_fixture_by_return(waiting);
    // A failed check in the helper does not leave this function. Without this return the test
    // would go on and read a gate that may not exist.
    if (QTest::currentTestFailed()) {
        return;
    }

    QListWidget *files = window_->listview_files_conc;
    // The list has to be visible for a rename in place, as the editor opens on the item itself.
    window_->tabWidget->setCurrentIndex(0);
    const QString old_name = files->item(0)->text();
    QVERIFY(files->isVisible());
    QVERIFY(rename_in_place(files, 0, QStringLiteral("renamed")));
    QTRY_COMPARE(files->item(0)->text(), QStringLiteral("renamed"));

    // In the other case the worker has been held at its gate during the rename and nothing needs
    // to be started.
    if (waiting) {
        window_->services_shared().finish_heavy_operation(QStringLiteral("word_list"));
        QTRY_COMPARE(gated_.gates.size(), std::size_t(1));
    }
    gated_.gates[0]->open(WorkerGate::Outcome::publish);
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    QAbstractItemModel *rows = window_->table_results_concordance->model();
    // Stays at -1 if no header matches, which the check below catches before the value is used as
    // a column.
    int source = -1;
    for (int column = 0; column < rows->columnCount(); ++column) {
        if (rows->headerData(column, Qt::Horizontal).toString() == QLatin1String("Source")) {
            source = column;
        }
    }
    QVERIFY(source >= 0);
    QStringList named;
    for (int row = 0; row < rows->rowCount(); ++row) {
        named << rows->index(row, source).data().toString();
    }
    // Both checks are needed: the renamed text must have given at least one row, or the absence of
    // the old name would prove nothing.
    QVERIFY(named.contains(QStringLiteral("renamed")));
    QVERIFY2(!named.contains(old_name), qPrintable(named.join(QLatin1Char(','))));
    QVERIFY(wait_idle());
}

// A speaker code renamed in the Speakers list after Search was clicked: waiting behind
// another run, the rows that came carried the old code, which the corpus no longer holds,
// in their Speaker column and their contexts; running, the search ended with no rows and
// no word.
void TestConcordanceRun::a_speaker_renamed_before_the_rows_arrive_gives_them_its_new_code_data()
{
    // Uses the same two cases, so the two rename tests cannot drift apart in what they cover.
    a_text_renamed_before_the_rows_arrive_gives_them_its_new_name_data();
}

void TestConcordanceRun::a_speaker_renamed_before_the_rows_arrive_gives_them_its_new_code()
{
    QFETCH(bool, waiting);
    search_the_fixture_by_return(waiting);
    if (QTest::currentTestFailed()) {
        return;
    }

    QListWidget *speakers = window_->listview_speaker_code;
    const QList<QListWidgetItem *> found = speakers->findItems(QStringLiteral("S10"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // Both answers are registered before the double click, because the prompts open while that
    // click is being handled and have to find their answers ready.
    script_->expect("VeldranTextInputPrompt", "Rename Speaker Code", [](VeldranPopupWindow &popup) {
        auto *prompt = qobject_cast<VeldranTextInputPrompt *>(&popup);
        QVERIFY(prompt != nullptr);
        // The field opens with the old code in it. Selected, it is replaced by the typing and not
        // extended.
        prompt->text_field->selectAll();
        QTest::keyClicks(prompt->text_field, QStringLiteral("NURSE"));
        QTest::keyClick(prompt->text_field, Qt::Key_Return);
    });
    script_->expect("VeldranDecisionPrompt", "Confirm Speaker Code Rename", PromptScript::click(QStringLiteral("Yes")));
    // Brings the speaker list to the front, as a hidden list cannot take the double click.
    window_->set_calm_sidebar_panel(1);
    // The rectangle of an item that is scrolled out of sight lies outside the viewport, and a
    // click there would miss it.
    speakers->scrollToItem(found.front());
    double_click(speakers->viewport(), speakers->visualItemRect(found.front()).center());
    // Counts both prompts, the new code and its confirmation. Going on after the first would open
    // the gate before the rename is done.
    QTRY_COMPARE(script_->answered(), 2);
    QTRY_VERIFY(!speakers->findItems(QStringLiteral("NURSE"), Qt::MatchExactly).isEmpty());

    if (waiting) {
        window_->services_shared().finish_heavy_operation(QStringLiteral("word_list"));
    }
    // Covers both cases: the running search has had its gate all along, while the waiting one gets
    // it once the freed slot has been passed on.
    QTRY_VERIFY(!gated_.gates.empty());
    gated_.gates[0]->open(WorkerGate::Outcome::publish);
    // A search that read the corpus before the rename searches it again.
    for (std::size_t gate = 1; gate < 3; ++gate) {
        // Lets up to two more workers appear, 100 ms each, and opens their gates. How many come
        // depends on whether the search had read the corpus before the rename, so a missing one is
        // no failure.
        QTest::qWait(100);
        if (gated_.gates.size() > gate) {
            gated_.gates[gate]->open(WorkerGate::Outcome::publish);
        }
    }
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    QAbstractItemModel *rows = window_->table_results_concordance->model();
    // The cells of every column are collected, because a speaker code can stand in a column of its
    // own and within the context of a hit.
    QStringList cells;
    for (int row = 0; row < rows->rowCount(); ++row) {
        for (int column = 0; column < rows->columnCount(); ++column) {
            cells << rows->index(row, column).data().toString();
        }
    }
    QVERIFY(rows->rowCount() > 0);
    QVERIFY2(cells.contains(QStringLiteral("NURSE")), qPrintable(cells.join(QLatin1Char('|'))));
    // Searched as part of the joined text, which also finds the old code inside a longer context.
    // The check for the new code asks for a cell that holds nothing else.
    QVERIFY2(!cells.join(QLatin1Char('|')).contains(QStringLiteral("S10")), qPrintable(cells.join(QLatin1Char('|'))));
    QVERIFY(wait_idle());
}

void TestConcordanceRun::failure_drops_a_waiting_word()
{
    load_corpus();
    window_->concordance_worker = gated_.factory();
    window_->lineEdit->setText(QStringLiteral("the"));
    window_->concordance_part().execute_concordance_search();
    QCOMPARE(gated_.gates.size(), std::size_t(1));
    // The waiting word and the re-run flag are set by hand while the worker is held, which puts
    // both in place at the moment the search fails.
    window_->concordance_part().concordance_area().set_pending_word_token(QStringLiteral("cat"));
    window_->concordance_part().concordance_area().set_queued_search(true);
    // The worker ends with a failure in place of a result, so the window takes the road for
    // errors.
    gated_.gates[0]->open(WorkerGate::Outcome::fail);
    QVERIFY(wait_idle());
    // Handles what the end of the thread may still have posted, before the state is read.
    QCoreApplication::processEvents();
    QVERIFY(!window_->concordance_part().concordance_area().pending_word_token().has_value());
    QVERIFY(!window_->concordance_part().concordance_area().request_active());
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: not completed"));
    QCOMPARE(window_->label_time_taken->text(), QStringLiteral("Time: \u2014"));
    QVERIFY(!window_->concordance_shared().concordance_page().calm_concordance_progress->isVisible());
    QVERIFY(toasts_.contains(QStringLiteral(
        "VELDRAN could not complete this search. Your corpus and project data were not changed. Please try again.")));
    // No re-run after a failure; and the next search publishes again.
    QTest::qWait(20);
    // The failed search had a re-run queued. Had it been kept, a second worker would have appeared
    // during the wait above, and a lasting error would repeat itself without end.
    QCOMPARE(gated_.gates.size(), std::size_t(1));
    window_->concordance_part().execute_concordance_search();
    // A new search gets its worker directly, which shows that the failure has left neither the
    // slot nor the request taken.
    QCOMPARE(gated_.gates.size(), std::size_t(2));
    gated_.gates[1]->open(WorkerGate::Outcome::publish);
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
}

void TestConcordanceRun::failed_start_gives_the_slot_back()
{
    load_corpus();
    // Rows of an earlier search are on screen when the next request fails to start.
    window_->concordance_worker = gated_.factory();
    window_->lineEdit->setText(QStringLiteral("the"));
    window_->concordance_part().execute_concordance_search();
    gated_.gates[0]->open(WorkerGate::Outcome::publish);
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    // The first request must be over, including its hold, or the next call would meet a search
    // still active and not a fresh start.
    QTRY_VERIFY(!window_->concordance_part().concordance_request_active());
    window_->concordance_worker = [](const veldran::WorkerFields &) -> veldran::Worker * {
        throw std::runtime_error("no worker today");
    };
    // Registered before the search is asked for, since the prompt opens during that call. The text
    // is inspected first and then OK is clicked, or the prompt would stay open.
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
                    PromptScript::inspect(
                        [this](VeldranPopupWindow &popup) {
                            const QString shown = shown_prompt_text(popup);
                            QVERIFY2(shown.contains(QStringLiteral("VELDRAN could not start Dududividur search.")),
                                     qPrintable(shown));
                            // The message of the exception is passed on to the user, so the prompt
                            // says what went wrong and not just that something did.
                            QVERIFY2(shown.contains(QStringLiteral("no worker today")), qPrintable(shown));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    window_->concordance_part().execute_concordance_search();
    // The old rows are gone with the old request; nothing claims to be searching.
    QCOMPARE(window_->table_results_concordance->model(), nullptr);
    // Asks whether the pager itself was hidden, which does not depend on whether the page around
    // it is on screen.
    QVERIFY(window_->controls().calm_concordance_pager->isHidden());
    QVERIFY(!window_->concordance_shared().concordance_page().calm_concordance_progress->isVisible());
    QCOMPARE(window_->label_n_tkn_found->text(), QStringLiteral("Tokens found: not completed"));
    // The slot is claimed before the worker is made, so an exception from the factory must give it
    // back. Kept, it would hold up each later heavy operation.
    QVERIFY(!window_->services_shared().heavy_operation_is_active(QStringLiteral("concordance")));
    QVERIFY(!window_->concordance_part().concordance_area().request_active());
    QVERIFY(!window_->concordance_part().concordance_request_active());
    auto *button = qobject_cast<QPushButton *>(window_->controls().btn_execute_search.data());
    QCOMPARE(button->text(), QStringLiteral("Search"));
    QVERIFY(button->isEnabled());
    // Another heavy operation can claim the slot at once.
    QVERIFY(window_->request_heavy_operation(QStringLiteral("word_list"), QStringLiteral("Word List"),
                                             [] { return true; }));
    // Gives the slot back, so that the window is closed with no operation recorded as running.
    window_->services_shared().finish_heavy_operation(QStringLiteral("word_list"));
}

void TestConcordanceRun::checked_rows_to_clipboard()
{
    script_->expect(
        QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
        PromptScript::inspect(
            [this](VeldranPopupWindow &popup) {
                QVERIFY(shown_prompt_text(popup).contains(QStringLiteral("There are no concordance results to add.")));
            },
            PromptScript::click(QStringLiteral("OK"))));
    // The second answer belongs to the call made after the search, when there are rows but none is
    // checked. The script takes the answers in this order.
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
                    PromptScript::inspect(
                        [this](VeldranPopupWindow &popup) {
                            QVERIFY(shown_prompt_text(popup).contains(
                                QStringLiteral("Select one or more concordance results using the checkboxes first.")));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    // Nothing has been searched, so there is no model: the first prompt appears and nothing is
    // transferred.
    QCOMPARE(window_->concordance_part().transfer_checked_rows(), 0);
    load_corpus();
    window_->lineEdit->setText(QStringLiteral("the"));
    window_->concordance_part().execute_concordance_search();
    QTRY_VERIFY(window_->table_results_concordance->model() != nullptr);
    QVERIFY(wait_idle());
    // Now there are rows, but having them is not enough. The second prompt asks for checked ones.
    QCOMPARE(window_->concordance_part().transfer_checked_rows(), 0);
    auto *model = qobject_cast<ConcordanceTableModel *>(window_->table_results_concordance->model());
    // Rows 0 and 2 leave a gap between them, so a transfer that took neighbouring rows would not
    // go unnoticed in the model's check marks.
    model->set_result_check_state(0, Qt::Checked);
    model->set_result_check_state(2, Qt::Checked);
    // Gives 1 for two checked rows, so the result is not the number of rows. It tells an accepted
    // transfer from a refused one, which gave 0 above.
    QCOMPARE(window_->concordance_part().transfer_checked_rows(), 1);
    // Waited for, because the rows may reach the clipboard table after the call has returned.
    QTRY_COMPARE(window_->shared_state.table_results_to_export_model->rowCount(), 2);
    // The check marks are taken off once the rows are transferred, so a second call would not add
    // the same rows again.
    QCOMPARE(model->checked_count(), 0);
}

// Supplies main with the application object that the widgets need. The generated file included
// after it is required because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestConcordanceRun)
#include "test_concordance_run.moc"
