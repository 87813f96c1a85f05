// The Corpus Statistics workspace in the real window: the figures' text forms, a run
// from the Generate click to the tables and detail card against the engine's record, the
// freshness of the result, the state table of the page's controls, the top five, the
// filter, names shown as plain text, a stale result dropped, and the workbook export's
// refusals and metadata.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/core/word_index_caches.h"
#include "window/project/project_part.h"
#include "window/sequences_statistics_test_support.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/statistics/statistics_part.h"
#include "window/texts_in_window_support.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "base/zip_archive.h"
#include "models/statistics_table_model.h"
#include "resources/veldran_resources.h"
#include "storage/statistics_workbook_writer.h"
#include "support/pixel_difference.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/middle_elided_label.h"
#include "widgets/single_layout_text_delegate.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_formats.h"
#include "worker/corpus_statistics_worker.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace seqstats_test;
namespace text = veldran::statistics_text;

namespace {

// A run that stops at its first progress report until the test lets it go on, and notes
// every report it makes and when it has delivered its result.
class ReportingMain : public Main {
public:
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    std::atomic<bool> delivered{false};
    // Guards reports, which the run's thread appends to and the test copies from its own thread.
    std::mutex reports_lock;
    std::vector<int> reports;
    // Becomes null when the worker is deleted, which is how a test sees that a finished run's
    // worker has gone. It follows the latest worker only.
    QPointer<veldran::CorpusStatisticsWorker> made;

protected:
    veldran::CorpusStatisticsWorker *new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows, int revision,
                                                                  bool keep_apostrophe) override
    {
        veldran::CorpusStatisticsWorker *worker = Main::new_corpus_statistics_worker(rows, revision, keep_apostrophe);
        // Direct, so the slot runs on the thread that reports: the wait parks the run and leaves
        // the interface thread free. It captures the window itself, so the window has to outlive
        // the run; cleanup() shuts the analyses down before it destroys the window.
        QObject::connect(
            worker, &veldran::CorpusStatisticsWorker::progress, worker,
            [this](int percent) {
                {
                    // The inner block gives the lock back before the wait below, so a parked run
                    // does not keep the test from reading reports.
                    const std::lock_guard<std::mutex> guard(reports_lock);
                    reports.push_back(percent);
                }
                // The exchange returns the old value, so just the first report finds false and
                // waits. When released is set before the click, that report passes straight
                // through.
                if (!reached.exchange(true)) {
                    while (!released) {
                        QThread::msleep(1);
                    }
                }
            },
            Qt::DirectConnection);
        // Also direct: the flag is set on the run's thread even while the interface thread is held
        // up and handles no events. A queued slot could not tell a blocked test that the result is
        // out.
        QObject::connect(
            worker, &veldran::CorpusStatisticsWorker::finished, worker, [this] { delivered = true; },
            Qt::DirectConnection);
        made = worker;
        return worker;
    }
};

}  // namespace

class TestStatisticsWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void number_texts_data();
    void number_texts();
    void summary_nouns_follow_the_corpus();
    void construction();
    void generate_shows_the_engine_record();
    void a_saved_word_index_answers_and_stays_with_the_window();
    void actions_follow_the_state_data();
    void actions_follow_the_state();
    void stale_result_is_dropped();
    void piled_up_reports_show_the_newest();
    void run_ends_without_waiting_on_the_window();
    void a_finished_run_lets_go_of_the_corpus();
    void result_shows_with_the_end_of_its_run();
    void top_five_widths_and_plain_names();
    void name_column_shows_each_result_names_whole();
    void the_first_paint_of_a_result_is_laid_out();
    void a_results_tables_are_painted_once();
    void tables_fit_their_cards_in_either_view();
    void figures_look_as_the_stock_delegate_draws_them();
    void the_view_is_chosen_from_the_keyboard();
    void filter_is_literal_and_case_blind();
    void a_filter_that_empties_a_detail_lets_its_rows_go();
    void counterpart_double_click();
    void details_follow_a_new_result();
    void the_first_detail_lists_ties_by_name();
    void result_shown_again_keeps_the_filter();
    void browsing_rows_keeps_one_delegate_per_column();
    void workbook_export_refusals_and_metadata();
    void exported_workbook_cells_fit_a_spreadsheet();
    void a_new_project_leaves_the_tables_whole();

private:
    bool generate_and_wait();
    // Replaces the test's window by one whose runs report as the test holds them.
    ReportingMain &use_reporting_window();
    // Owned afresh for each test by init() and cleanup(). Its type is Main, so
    // use_reporting_window() can put a ReportingMain in its place.
    std::unique_ptr<Main> window_;
    QTemporaryDir config_home_;
};

void TestStatisticsWorkspace::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before init() builds the first window, so that settings and caches go to the temporary
    // folder and not to those of the person running the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

ReportingMain &TestStatisticsWorkspace::use_reporting_window()
{
    auto reporting = std::make_unique<ReportingMain>();
    // The reference is taken before the pointer is moved into window_. The move hands over
    // ownership and leaves the object where it is, so the reference stays good until cleanup().
    ReportingMain &w = *reporting;
    // The window made by init() is shut down before the assignment below destroys it, in the same
    // order as in cleanup().
    window_->window_closing().shutdown_running_analyses();
    window_ = std::move(reporting);
    w.resize(1200, 800);
    load_corpus(w, fixture_corpus());
    return w;
}

void TestStatisticsWorkspace::init()
{
    // Qt Test calls this before every data row too, so each row of a table-driven test starts with
    // a new window, the fixture corpus and no result.
    window_ = std::make_unique<Main>();
    window_->resize(1200, 800);
    load_corpus(*window_, fixture_corpus());
}

void TestStatisticsWorkspace::cleanup()
{
    // Runs after a failed test as well, when a run may still be under way; it must end before the
    // window its slots refer to is destroyed.
    window_->window_closing().shutdown_running_analyses();
    window_.reset();
}

bool TestStatisticsWorkspace::generate_and_wait()
{
    QTest::mouseClick(window_->controls().statistics_generate_button, Qt::LeftButton);
    // Waits for all three signs of the end: the running flag, the thread and the window's record
    // of a heavy operation. A test that went on after the first could find the next Generate click
    // refused. Gives false when the wait times out, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([this] {
        return !window_->statistics_part().statistics_area().generation_running() &&
               window_->statistics_part().statistics_area().run_thread().isNull() &&
               !window_->services_shared().heavy_operation_is_active(QStringLiteral("statistics"));
    });
}

void TestStatisticsWorkspace::number_texts_data()
{
    // The texts are formatted while the table is built, so number_texts() merely compares two
    // finished strings for each row.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("999") << text::grouped(999) << "999";
    QTest::newRow("1,000") << text::grouped(1000) << "1,000";
    QTest::newRow("1,234,567") << text::grouped(1234567) << "1,234,567";
    // 0.125 is exact in binary and a true tie, so it goes to the even digit, 0.12. The double
    // nearest 12.345 lies a little above the half and rounds up to 12.35. 37.25 is again a tie and
    // gives 37.2.
    QTest::newRow("0.125 exact double") << text::percent(0.125) << "0.12%";
    QTest::newRow("12.345 above the half") << text::percent(12.345) << "12.35%";
    QTest::newRow("37.25 one decimal") << text::percent(37.25, 1) << "37.2%";
    // The bar counts tenths of a percent and ties go to even: 2.25 makes 22.5 and gives 22, while
    // 2.75 makes 27.5 and gives 28.
    QTest::newRow("bar 2.25") << QString::number(text::share_bar_value(2.25)) << "22";
    QTest::newRow("bar 2.75") << QString::number(text::share_bar_value(2.75)) << "28";
    QTest::newRow("bar 100") << QString::number(text::share_bar_value(100.0)) << "1000";
    // The width is the measured one plus 6 up to a limit: 84 gives 90 and 150 gives 156, but 250
    // would give 256 and stops at 190.
    QTest::newRow("width 84") << QString::number(text::top_five_name_width(84)) << "90";
    QTest::newRow("width 150") << QString::number(text::top_five_name_width(150)) << "156";
    QTest::newRow("width 250") << QString::number(text::top_five_name_width(250)) << "190";
}

void TestStatisticsWorkspace::number_texts()
{
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
}

void TestStatisticsWorkspace::summary_nouns_follow_the_corpus()
{
    // The last argument picks the wording: true for a text, which "contains" speakers, and false
    // for a speaker, who "appears in" texts. The noun follows the total and not the part, so 1 of
    // 2 takes "texts" and 1 of 1 takes "text".
    QCOMPARE(text::detail_summary({12345, 4.5678, 3, 10, 30.0}, true),
             QStringLiteral("12,345 words  \u00b7  4.57% of corpus words\nContains 3 of 10 speakers \u00b7  30.00%"));
    QCOMPARE(text::detail_summary({5, 100.0, 1, 1, 100.0}, true),
             QStringLiteral("5 words  \u00b7  100.00% of corpus words\nContains 1 of 1 speaker \u00b7  100.00%"));
    QCOMPARE(text::detail_summary({5, 50.0, 1, 1, 100.0}, false),
             QStringLiteral("5 words  \u00b7  50.00% of corpus words\nAppears in 1 of 1 text \u00b7  100.00%"));
    QCOMPARE(text::detail_summary({5, 50.0, 1, 2, 50.0}, false),
             QStringLiteral("5 words  \u00b7  50.00% of corpus words\nAppears in 1 of 2 texts \u00b7  50.00%"));
}

void TestStatisticsWorkspace::construction()
{
    Main &w = *window_;
    QCOMPARE(w.tabWidget_Concordance->indexOf(w.controls().calm_statistics_page), 6);
    QCOMPARE(w.tabWidget_Concordance->tabText(6), QStringLiteral("Corpus Statistics"));
    // Gathers the keys in the order the page holds them, so the comparison below checks the order
    // of the figures as well as their presence. Before a run each one shows a dash.
    QStringList keys;
    for (const auto &entry : w.statistics_part().statistics_area().page().statistics_overview_values) {
        keys << entry.first;
        QCOMPARE(entry.second->text(), QStringLiteral("\u2014"));
    }
    QCOMPARE(keys, QStringList({"words", "texts", "speakers", "unique", "lexical_diversity"}));
    for (const QString &kind : {QStringLiteral("texts"), QStringLiteral("speakers")}) {
        const auto &rows = w.statistics_part().statistics_area().page().statistics_top_rows[kind];
        QCOMPARE(rows.size(), std::size_t(5));
        // The narrowest name width, which a cleared page returns to;
        // top_five_widths_and_plain_names() checks that return.
        QCOMPARE(rows[0].name->maximumWidth(), 90);
        QCOMPARE(rows[0].words->width(), 72);
        QCOMPARE(rows[0].share->width(), 48);
        // The bar's full length is 1000 because its values are tenths of a percent, so a share of
        // 100% fills it.
        QCOMPARE(rows[0].bar->maximum(), 1000);
    }
    QCOMPARE(w.controls().statistics_tabs->count(), 2);
    // The tab widget's own bar stays hidden because the page offers a separate switch,
    // statistics_view_tabs, for the two views.
    QVERIFY(w.controls().statistics_tabs->tabBar()->isHidden());
    QCOMPARE(w.controls().statistics_filter_edit->placeholderText(), QStringLiteral("Filter text files\u2026"));
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Not generated"));
    QCOMPARE(w.controls().statistics_generate_button->text(), QStringLiteral("Generate Statistics"));
    QVERIFY(!w.statistics_part().statistics_area().page().statistics_export_button->isEnabled());
    QVERIFY(!w.controls().statistics_filter_edit->isEnabled());
    // -1 stands for no result, so it cannot be taken for the corpus's own revision.
    QCOMPARE(w.statistics_part().statistics_area().cached_revision(), -1);
    QVERIFY(!w.statistics_part().statistics_area().page().statistics_elapsed_timer->isActive());
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_elapsed_timer->interval(), 100);
    // The outline lies over the progress line, which lies over the tables.
    const QObjectList children = w.statistics_part().calm_statistics_card->children();
    // Qt keeps sibling widgets in stacking order within children(): a later one is painted over an
    // earlier one. Comparing the positions therefore checks what covers what without taking a
    // picture.
    QVERIFY(children.indexOf(w.statistics_part().statistics_area().page().statistics_progress) >
            children.indexOf(w.controls().statistics_tabs));
    // Choosing Speakers in the view tabs moves the pages, the detail stack and the filter's words.
    w.controls().statistics_tabs->setCurrentIndex(1);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_detail_stack->currentIndex(), 1);
    QCOMPARE(w.controls().statistics_filter_edit->placeholderText(), QStringLiteral("Filter speakers\u2026"));
}

void TestStatisticsWorkspace::generate_shows_the_engine_record()
{
    Main &w = *window_;
    QVERIFY(generate_and_wait());
    // An engine run made directly by the test, over the same rows and revision as the window's
    // run, gives the figures to expect. Nothing is written down as a number, so the fixture corpus
    // can change without touching this test.
    veldran::CorpusStatisticsEngine engine(w.shared_state.combined_files_lines, corpus_revision(w), false);
    const veldran::CorpusStatisticsRecord record = engine.run({});
    QCOMPARE(*w.statistics_part().statistics_area().cached_result(), record);
    // The page's record must not carry the word count index, or that index would stay in memory
    // for as long as the result is cached.
    QVERIFY(!w.statistics_part().statistics_area().cached_result()->_word_count_index);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_overview_values[QStringLiteral("words")]->text(),
             text::grouped(record.overview.words));
    QCOMPARE(
        w.statistics_part().statistics_area().page().statistics_overview_values[QStringLiteral("speakers")]->text(),
        text::grouped(record.overview.speakers));
    QCOMPARE(w.statistics_part()
                 .statistics_area()
                 .page()
                 .statistics_overview_values[QStringLiteral("lexical_diversity")]
                 ->text(),
             text::percent(record.overview.lexical_diversity, 1));
    // Rows are read through the proxy the table shows. With no filter typed its order has to be
    // the record's own, which the loop checks row by row.
    QSortFilterProxyModel *texts =
        w.statistics_part().statistics_area().page()._statistics_proxies[QStringLiteral("texts")];
    QCOMPARE(texts->rowCount(), int(record.texts.size()));
    for (int row = 0; row < texts->rowCount(); ++row) {
        QCOMPARE(texts->index(row, 0).data().toString(), record.texts[std::size_t(row)].name);
        QCOMPARE(texts->index(row, 2).data().toString(), text::percent(record.texts[std::size_t(row)].share));
        // The word count is read under Qt::UserRole as a plain number, since the display text has
        // grouping commas and would not convert: "1,234" is not a number to toLongLong().
        QCOMPARE(texts->index(row, 1).data(Qt::UserRole).toLongLong(), record.texts[std::size_t(row)].words);
    }
    // No row has been clicked: showing a result chooses its first text by itself and fills the
    // detail card from it.
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_detail_names[QStringLiteral("texts")]->text(),
             record.texts.front().name);
    QCOMPARE(w.statistics_part()
                 .statistics_area()
                 .page()
                 .statistics_detail_tables[QStringLiteral("texts")]
                 ->model()
                 ->rowCount(),
             int(record.text_details.get(record.texts.front().name)->size()));
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Statistics up to date"));
    QCOMPARE(w.controls().statistics_generate_button->text(), QStringLiteral("\u21bb Refresh"));
    QVERIFY(w.statistics_part().statistics_area().page().statistics_time_label->text().endsWith(
        QStringLiteral(" seconds")));
    QVERIFY(w.statistics_part().statistics_area().page().statistics_progress->isHidden());

    // A toggle of the apostrophe rule makes the result stale; toggling back, current again.
    QTest::mouseClick(w.controls().statistics_apostrophe_rule_button, Qt::LeftButton);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Update required"));
    QCOMPARE(w.controls().statistics_generate_button->text(), QStringLiteral("Refresh Statistics"));
    // The first toggle must have thrown nothing away. The result is kept with the rule it was
    // computed for, so going back to that rule makes it current without another run.
    QTest::mouseClick(w.controls().statistics_apostrophe_rule_button, Qt::LeftButton);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Statistics up to date"));
    // Any corpus edit leaves it stale.
    w.mark_corpus_statistics_stale();
    // Unlike the rule, a revision does not come back, so after an edit nothing short of a new run
    // makes the page current.
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Update required"));
}

void TestStatisticsWorkspace::a_saved_word_index_answers_and_stays_with_the_window()
{
    Main &w = *window_;
    veldran::test::put_texts(
        w, {{QStringLiteral("talk.txt"), {QStringLiteral("[A] hello there"), QStringLiteral("[B] hello again")}},
            {QStringLiteral("other.txt"), {QStringLiteral("[C] one two"), QStringLiteral("[A] three")}}});
    // Taken before the run, so that the index found afterwards can be matched to this corpus and
    // not to whatever the window happens to hold.
    const veldran::analysis_index::CacheKey key = w.word_list_baseline_cache_key();
    const auto saved = veldran::test::index_on_disk_only(w, config_home_.filePath(QStringLiteral("study.veldran")));
    QVERIFY(saved);

    // The run loads the saved index to answer; the window keeps it for the next word list
    // and the page keeps the result alone.
    QVERIFY(generate_and_wait());
    // One index in all: the run must hand over the one it loaded and not leave a second beside it.
    QCOMPARE(w.word_index_caches().indexes().size(), std::size_t(1));
    const auto kept = w.word_index_caches().indexes().begin();
    QCOMPARE(kept->first, key);
    // A different object with the same total shows that the window's index was read back from
    // disk, and is not the one the test still holds in saved.
    QVERIFY(kept->second != saved);
    QCOMPARE(kept->second->corpus_total(), saved->corpus_total());
    const veldran::CorpusStatisticsRecord *shown = w.statistics_part().statistics_area().cached_result().get();
    QVERIFY(shown != nullptr);
    QVERIFY(!shown->_word_count_index);
    // A result answered from a saved index has to equal one counted directly from the rows, figure
    // for figure.
    veldran::CorpusStatisticsEngine engine(w.shared_state.combined_files_lines, corpus_revision(w), false);
    QCOMPARE(*shown, engine.run({}));
}

void TestStatisticsWorkspace::actions_follow_the_state_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("has_results");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("export_enabled");
    QTest::newRow("empty") << false << false << false << false << "empty"
                           << "Not generated"
                           << "Generate Statistics" << false;
    // Every other flag is true here, which shows that running outranks them all: the page reads
    // "Calculating…" and export is off, although a current result is cached.
    QTest::newRow("running") << true << true << true << true << "running"
                             << "Calculating\u2026"
                             << "Calculating\u2026" << false;
    QTest::newRow("current") << false << true << true << false << "current"
                             << "Statistics up to date"
                             << "\u21bb Refresh" << true;
    QTest::newRow("stale cache") << false << true << false << false << "stale"
                                 << "Update required"
                                 << "Refresh Statistics" << true;
    // The caller's word that there are results is enough for "stale" and for export to be enabled,
    // even with an empty cache.
    QTest::newRow("told of results, none cached") << false << false << false << true << "stale"
                                                  << "Update required"
                                                  << "Refresh Statistics" << true;
}

void TestStatisticsWorkspace::actions_follow_the_state()
{
    QFETCH(bool, running);
    QFETCH(bool, cached);
    QFETCH(bool, current);
    QFETCH(bool, has_results);
    QFETCH(QString, state);
    QFETCH(QString, status);
    QFETCH(QString, button);
    QFETCH(bool, export_enabled);
    Main &w = *window_;
    w.statistics_part().statistics_area().set_generation_running(running);
    // An empty record will do, since the states depend on whether a record exists and on its
    // revision and rule, not on its figures. One revision below the present makes it stale.
    if (cached) {
        w.statistics_part().statistics_area().set_cached_result(
            std::make_shared<const veldran::CorpusStatisticsRecord>(),
            current ? corpus_revision(w) : corpus_revision(w) - 1, w.shared_state.keep_apostrophe_forms);
    }
    // The flags set above change nothing visible by themselves; this call reads them and updates
    // the dot, the texts and the buttons.
    w.statistics_part()._set_statistics_actions(has_results);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_dot->property("statisticsState").toString(),
             state);
    QCOMPARE(w.controls().statistics_generate_button->property("statisticsState").toString(), state);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(), status);
    QCOMPARE(w.controls().statistics_generate_button->text(), button);
    QCOMPARE(w.controls().statistics_generate_button->isEnabled(), !running);
    QCOMPARE(w.controls().statistics_apostrophe_rule_button->isEnabled(), !running);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_export_button->isEnabled(), export_enabled);
    // The flag was set by hand with no run behind it, so it is taken back before cleanup() shuts
    // down the window's analyses.
    w.statistics_part().statistics_area().set_generation_running(false);
}

void TestStatisticsWorkspace::stale_result_is_dropped()
{
    Main &w = *window_;
    // finish_corpus_statistics() is called directly below, without a thread, so the revision
    // passed with the record is the one difference between the two deliveries.
    veldran::CorpusStatisticsEngine engine(w.shared_state.combined_files_lines, corpus_revision(w), false);
    auto record = std::make_shared<const veldran::CorpusStatisticsRecord>(engine.run({}));
    // Computed for the revision before an edit: nothing of it is installed.
    w.statistics_part().statistics_area().finish_corpus_statistics(record, corpus_revision(w) - 1);
    // Neither the cache nor the page may have moved: a dropped result that still changed the
    // figures would show numbers for text that is no longer there.
    QVERIFY(!w.statistics_part().statistics_area().cached_result());
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_overview_values[QStringLiteral("words")]->text(),
             QStringLiteral("\u2014"));
    w.statistics_part().statistics_area().finish_corpus_statistics(record, corpus_revision(w));
    // Compares the shared pointers, so the cache must hold this very record and not a copy of it.
    QCOMPARE(w.statistics_part().statistics_area().cached_result(), record);
    QCOMPARE(w.statistics_part().statistics_area().cached_revision(), corpus_revision(w));
}

// Reports that come faster than the window takes them (here: all of a run's while the
// interface thread is held up) are not shown one by one; the bar shows the newest, and the
// result is installed right after.
void TestStatisticsWorkspace::piled_up_reports_show_the_newest()
{
    // The held run is needed to control timing: the reports after the first all have to be made
    // while the interface thread handles nothing.
    ReportingMain &w = use_reporting_window();
    QProgressBar *bar = w.statistics_part().statistics_area().page().statistics_progress;
    std::vector<int> shown;
    const QObject watching;  // the watch ends with the test, whatever the bar does later
    connect(bar, &QProgressBar::valueChanged, &watching, [&shown](int value) { shown.push_back(value); });

    QTest::mouseClick(w.controls().statistics_generate_button, Qt::LeftButton);
    // The first report is out and the run is parked. The events handled next bring the bar up to
    // date, and shown is emptied after that, so it records only what the later reports cause.
    QVERIFY(QTest::qWaitFor([&w] { return w.reached.load(); }));
    QCoreApplication::processEvents();
    shown.clear();
    w.released = true;
    // Sleeps instead of using qWait(), which would handle events and let the reports through one
    // at a time. The loop gives up after 10,000 turns of about a millisecond each.
    for (int waited = 0; !w.delivered && waited < 10000; ++waited) {
        QThread::msleep(1);
    }
    QVERIFY(w.delivered);
    std::vector<int> reports;
    {
        const std::lock_guard<std::mutex> guard(w.reports_lock);
        reports = w.reports;
    }
    // With fewer reports nothing would pile up, and the comparison below would hold without having
    // tested anything.
    QVERIFY2(reports.size() > 2, "the run should report more than once after the first report");
    QVERIFY(QTest::qWaitFor([&w] {
        return !w.statistics_part().statistics_area().generation_running() &&
               w.statistics_part().statistics_area().run_thread().isNull();
    }));
    // Exactly one change of value. If the run reported 10, 50 and 100, the bar may go to 100 but
    // must not pass through 50 on the way.
    QCOMPARE(shown, std::vector<int>{reports.back()});
    QVERIFY(w.statistics_part().statistics_area().cached_result() != nullptr);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Statistics up to date"));
    QVERIFY(bar->isHidden());
}

// A run that has delivered ends on its own thread, not when the window gets round to it,
// so the pass that shows the result also shows the page finished.
void TestStatisticsWorkspace::run_ends_without_waiting_on_the_window()
{
    Main &w = *window_;
    QTest::mouseClick(w.controls().statistics_generate_button, Qt::LeftButton);
    // A guarded pointer, since the thread object may be deleted once the run is over.
    const QPointer<QThread> thread = w.statistics_part().statistics_area().run_thread();
    QVERIFY(thread);
    // Blocks the interface thread without handling events. If the run's thread needed the window
    // to tell it to quit, it could not end here and the wait would fail after ten seconds.
    QVERIFY(thread->wait(10000));
    // A single pass has to do everything: install the result, clear the running flag, set the
    // texts and hide the progress line. A further pass would hide a page that shows the two halves
    // apart.
    QCoreApplication::processEvents();
    QVERIFY(w.statistics_part().statistics_area().cached_result() != nullptr);
    QVERIFY(!w.statistics_part().statistics_area().generation_running());
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Statistics up to date"));
    QCOMPARE(w.controls().statistics_generate_button->text(), QStringLiteral("\u21bb Refresh"));
    QVERIFY(w.statistics_part().statistics_area().page().statistics_progress->isHidden());
}

// Each run's worker holds the corpus rows and word index it counted: it goes with its run,
// or every New and Open after a run kept the old corpus in memory for the whole session.
void TestStatisticsWorkspace::a_finished_run_lets_go_of_the_corpus()
{
    ReportingMain &w = use_reporting_window();
    // Opened before the click, since this test needs the reporting window for its pointer to the
    // worker and not for its pause.
    w.released = true;
    // A weak pointer watches the rows without keeping them alive. A shared one here would make the
    // test itself the last holder, and they would not expire.
    const std::weak_ptr<const veldran::CorpusTable> rows = w.shared_state.combined_files_lines;
    QVERIFY(generate_and_wait());
    // The worker is waited for separately because its deletion can come after the run has ended.
    // It must go before the new project is opened, or a failure below would not tell which holder
    // was left.
    QVERIFY(QTest::qWaitFor([&w] { return w.made.isNull(); }));
    // A new project: nothing of the old one holds its rows any more.
    w.project_part().mark_project_clean();
    // The project was marked clean first, so that New finds no unsaved changes to ask about and
    // goes through without a prompt.
    w.actionNew->trigger();
    QVERIFY(QTest::qWaitFor([&rows] { return rows.expired(); }));
}

// A result that arrives while its run's thread is still ending is not shown beside a page
// that still reads "Calculating…": it appears with the run's end, in one pass.
void TestStatisticsWorkspace::result_shows_with_the_end_of_its_run()
{
    ReportingMain &w = use_reporting_window();
    StatisticsPage &page = w.statistics_part().statistics_area().page();
    const QString dash = QStringLiteral("\u2014");

    QTest::mouseClick(w.controls().statistics_generate_button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&w] { return w.reached.load(); }));
    QVERIFY(w.made);
    // Held after its delivery, as a thread is that has not yet ended.
    const auto ending = std::make_shared<std::atomic<bool>>(false);
    // Both flags are shared with the slot and not plain locals, because the run's thread may still
    // read them after a failed check has made this function return.
    const auto end = std::make_shared<std::atomic<bool>>(false);
    // A failed QVERIFY returns at once. Without this guard the run's thread would then wait in the
    // slot below for good, and cleanup() would have to shut down a run that cannot end.
    const auto let_end = qScopeGuard([end] { *end = true; });
    // Connected while the run is parked at its first report, so it is in place before finished is
    // emitted. Direct slots are called in order of connection, so this one holds the thread after
    // the earlier ones have been served.
    QObject::connect(
        w.made.data(), &veldran::CorpusStatisticsWorker::finished, w.made.data(),
        [ending, end] {
            *ending = true;
            while (!*end) {
                QThread::msleep(1);
            }
        },
        Qt::DirectConnection);
    w.released = true;
    QVERIFY(QTest::qWaitFor([ending] { return ending->load(); }));
    // The window now handles whatever the delivery posted to it. The page must stay as it was all
    // the same: figures as dashes, status "Calculating…" and the progress line showing.
    QCoreApplication::processEvents();
    QCOMPARE(page.statistics_overview_values[QStringLiteral("words")]->text(), dash);
    QCOMPARE(page.statistics_status_label->text(), QStringLiteral("Calculating\u2026"));
    QVERIFY(!page.statistics_progress->isHidden());

    *end = true;
    // With the thread let go, the figures, the status and the hidden progress line must all have
    // arrived by the time the run counts as over.
    QVERIFY(QTest::qWaitFor([&w] {
        return !w.statistics_part().statistics_area().generation_running() &&
               w.statistics_part().statistics_area().run_thread().isNull();
    }));
    QVERIFY(w.statistics_part().statistics_area().cached_result() != nullptr);
    QCOMPARE(page.statistics_overview_values[QStringLiteral("words")]->text(),
             text::grouped(w.statistics_part().statistics_area().cached_result()->overview.words));
    QCOMPARE(page.statistics_status_label->text(), QStringLiteral("Statistics up to date"));
    QVERIFY(page.statistics_progress->isHidden());
}

// Each Generate fits the texts table's name column to the names of its corpus: a longer
// name in a later corpus widens it.
void TestStatisticsWorkspace::name_column_shows_each_result_names_whole()
{
    Main &w = *window_;
    // The same table is kept through both runs, so the second has to widen a column that the first
    // has already fitted.
    QTableView *texts = w.statistics_part().statistics_area().page().statistics_tables[QStringLiteral("texts")];
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_statistics_page);
    // Wide enough for the names beside the figures' headings.
    w.resize(1600, 1000);
    // The width is checked against the viewport's real size, which a window that has not been
    // shown and laid out would not give.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int last_width = 0;
    // The short name comes first and the long one second: the reverse order could not tell a
    // column that is fitted again from one that keeps its first width.
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("interview-with-a-long-name.txt")}) {
        load_corpus(w, corpus_of({{QStringLiteral("b.txt"), {QStringLiteral("[X] one two")}},
                                  {name, {QStringLiteral("[Y] one")}}}));
        QVERIFY(generate_and_wait());
        const int width = texts->horizontalHeader()->sectionSize(0);
        // The lower bound keeps the name from being cut, and the upper one, half the viewport,
        // keeps the name column from crowding out the figures.
        QVERIFY2(width >= texts->fontMetrics().horizontalAdvance(name) && width < texts->viewport()->width() / 2,
                 qPrintable(QStringLiteral("%1: %2").arg(name).arg(width)));
        QVERIFY(width > last_width);
        last_width = width;
    }
}

// The page a result first paints is the page laid out for it: the figures and the top
// five rows changed sizes whose layouts heard of them one posted request a level, and the
// first paint came between, the status and figures in their old widths, until a second.
void TestStatisticsWorkspace::the_first_paint_of_a_result_is_laid_out()
{
    Main &w = *window_;
    QWidget *page = w.controls().calm_statistics_page;
    w.tabWidget_Concordance->setCurrentWidget(page);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // Lists the name, horizontal place, width and height of each visible widget on the page, so
    // two lists are equal only when the same widgets are showing at the same sizes.
    const auto geometries = [page] {
        QStringList placed;
        for (const QWidget *widget : page->findChildren<QWidget *>()) {
            if (widget->isVisible()) {
                placed << QStringLiteral("%1 %2 %3x%4")
                              .arg(widget->objectName())
                              .arg(widget->mapTo(page, QPoint()).x())
                              .arg(widget->width())
                              .arg(widget->height());
            }
        }
        return placed;
    };
    QLabel *words = w.statistics_part().statistics_area().page().statistics_overview_values[QStringLiteral("words")];
    const QString before = words->text();
    QStringList first_painted;
    // The words' figure paints with the result's first paint of the page.
    class FirstPaint : public QObject {
    public:
        // Asked at each paint until it returns true, then emptied, so that just the first fitting
        // paint is recorded.
        std::function<bool()> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // An event filter sees the paint before the label handles it, so the sizes are those
            // the picture is about to be drawn with.
            if (event->type() == QEvent::Paint && seen && seen()) {
                // Emptied here and not inside the callback, which would destroy the function
                // object while it was still running.
                seen = nullptr;
            }
            return false;
        }
    } first_paint;
    first_paint.seen = [&] {
        // Paints from before the result, such as one caused by the click, still carry the old text
        // and are let pass.
        if (words->text() == before) {
            return false;
        }
        first_painted = geometries();
        return true;
    };
    words->installEventFilter(&first_paint);
    // Declared after first_paint and therefore destroyed before it: the label stops calling the
    // filter before the filter and the locals it refers to are gone.
    const auto disarm = qScopeGuard([words, &first_paint] { words->removeEventFilter(&first_paint); });
    QTest::mouseClick(w.controls().statistics_generate_button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !first_painted.isEmpty(); }));
    // Gives layout requests that were posted late, and any second pass, time to act. If one still
    // moves a widget, the two lists differ.
    QTest::qWait(50);
    QCOMPARE(first_painted, geometries());
}

// A result's rows are painted once, with the page: the tables' sections, fitted to the
// result, had their rows painted again by the resize's own timer after the page's paint.
void TestStatisticsWorkspace::a_results_tables_are_painted_once()
{
    Main &w = *window_;
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_statistics_page);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    StatisticsPage &page = w.statistics_part().statistics_area().page();
    QLabel *words = page.statistics_overview_values[QStringLiteral("words")];
    // The dash shown before the run. The figure's text changing from it marks the moment from
    // which paints belong to the result.
    const QString before = words->text();
    class Paints : public QObject {
    public:
        // Tells whether the result is already on the page, so paints caused by the click or by the
        // progress line are not counted.
        std::function<bool()> shown;
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && shown()) {
                ++count;
            }
            return false;
        }
    };
    std::vector<std::unique_ptr<Paints>> paints;
    QStringList names;
    for (const QTableView *table : {page.statistics_tables[QStringLiteral("texts")].data(),
                                    page.statistics_detail_tables[QStringLiteral("texts")].data()}) {
        paints.push_back(std::make_unique<Paints>());
        paints.back()->shown = [words, &before] { return words->text() != before; };
        // A table's rows are painted on its viewport, so that is where the paints have to be
        // watched and not on the table itself.
        table->viewport()->installEventFilter(paints.back().get());
        names << table->parentWidget()->objectName();
    }
    QVERIFY(generate_and_wait());
    // A repaint started by a timer comes after the run has ended, so the count is read a little
    // later.
    QTest::qWait(100);
    for (size_t table = 0; table < paints.size(); ++table) {
        // Must be exactly 1: 2 means the rows were drawn again after the page, and 0 that they
        // were not drawn for the result at all.
        QVERIFY2(paints[table]->count == 1,
                 qPrintable(QStringLiteral("%1: %2 paints").arg(names[int(table)]).arg(paints[table]->count)));
    }
}

// Every column of the statistics tables stretches, so none scrolls sideways: the Speakers
// detail table, filled while its view was hidden, kept its share column at the stock
// 100 px and outgrew its card in a narrow window.
void TestStatisticsWorkspace::tables_fit_their_cards_in_either_view()
{
    Main &w = *window_;
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_statistics_page);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The narrowest size the window allows leaves the columns the least room. It is set before the
    // run, so the tables are filled at that width.
    w.resize(w.minimumSize());
    QCoreApplication::processEvents();
    QVERIFY(generate_and_wait());
    QTabBar *views = w.statistics_part().statistics_area().page().statistics_view_tabs;
    // Speakers first: its tables have just been filled while hidden, which is the harder case.
    // Then back to Texts, hidden in the meantime.
    for (const int view : {1, 0}) {
        QTest::mouseClick(views, Qt::LeftButton, Qt::NoModifier, views->tabRect(view).center());
        QCoreApplication::processEvents();
        const QString kind = view == 1 ? QStringLiteral("speakers") : QStringLiteral("texts");
        for (QTableView *table : {w.statistics_part().statistics_area().page().statistics_tables[kind].data(),
                                  w.statistics_part().statistics_area().page().statistics_detail_tables[kind].data()}) {
            QVERIFY(table->isVisible());
            QVERIFY(table->model() != nullptr && table->model()->rowCount() > 0);
            // length() is the sum of the section widths, so a value above the viewport's width
            // means that the table would scroll sideways.
            QVERIFY2(table->horizontalHeader()->length() <= table->viewport()->width(),
                     qPrintable(kind + QStringLiteral(": %1 of %2 px")
                                           .arg(table->horizontalHeader()->length())
                                           .arg(table->viewport()->width())));
        }
    }
}

namespace {

// The using-declaration makes the protected initStyleOption() public, so the test can fill a style
// option for a cell just as the delegate does before drawing.
class OpenSingleLayoutDelegate : public SingleLayoutTextDelegate {
public:
    using SingleLayoutTextDelegate::initStyleOption;
};

}  // namespace

// The tables draw their figures from one layout of each cell: in the page's own look every
// cell of a table and of its detail looks as the stock delegate draws it.
void TestStatisticsWorkspace::figures_look_as_the_stock_delegate_draws_them()
{
    Main &w = *window_;
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_statistics_page);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(generate_and_wait());
    const QString texts = QStringLiteral("texts");
    const StatisticsPage &page = w.statistics_part().statistics_area().page();
    for (QTableView *table :
         {page.statistics_tables.value(texts).data(), page.statistics_detail_tables.value(texts).data()}) {
        QVERIFY(table != nullptr && table->model() != nullptr && table->model()->rowCount() > 0);
        QAbstractItemDelegate *own = table->itemDelegate();
        QVERIFY(qobject_cast<SingleLayoutTextDelegate *>(own) != nullptr);
        // A figure's cell is one the delegate draws itself, or the pictures would agree
        // without it having drawn anything.
        QStyleOptionViewItem option;
        // Built by hand to resemble what the view passes on painting. The cell is row 0, column 1,
        // a word count.
        option.initFrom(table);
        option.widget = table;
        option.showDecorationSelected = true;
        OpenSingleLayoutDelegate probe;
        probe.initStyleOption(&option, table->model()->index(0, 1));
        QVERIFY(SingleLayoutTextDelegate::draws_text_itself(option));

        // Taken first, with the table's own delegate in place. The second picture differs in
        // nothing but the general delegate.
        const QImage drawn = table->viewport()->grab().toImage();
        QStyledItemDelegate stock;
        // The view does not take ownership of a delegate, so stock may be a local, provided the
        // table's own is put back before it goes out of scope. Columns with a delegate of their
        // own, as columns 0 and 2 of the detail table have, keep it in both pictures.
        table->setItemDelegate(&stock);
        const QImage expected = table->viewport()->grab().toImage();
        table->setItemDelegate(own);
        const QString difference = veldran::test::first_pixel_difference(expected, drawn);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// A keyboard user reaches the Texts | Speakers switch on the Tab route, sees it focused and
// turns it with the arrow keys.
void TestStatisticsWorkspace::the_view_is_chosen_from_the_keyboard()
{
    Main &w = *window_;
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_statistics_page);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    // Keyboard focus is given to the active window only, so without this the focus checks below
    // could not hold.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(generate_and_wait());
    QTabBar *views = w.statistics_part().statistics_area().page().statistics_view_tabs;
    QTableView *speakers = w.statistics_part().statistics_area().page().statistics_tables[QStringLiteral("speakers")];
    QCOMPARE(views->currentIndex(), 0);

    // The filter field is the starting point because the switch lies one step before it on the Tab
    // route.
    w.controls().statistics_filter_edit->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.controls().statistics_filter_edit.data());
    // Sent to the window and not to a chosen widget, so that the key takes the route a real one
    // does. Sent straight to the switch, it would pass even if Tab could not reach it.
    QTest::keyClick(w.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(views));
    QTest::keyClick(w.windowHandle(), Qt::Key_Right);
    QCOMPARE(views->currentIndex(), 1);
    // The current tab alone proves little; the Speakers table has to come into view with it, and
    // go out of view again on the way back.
    QTRY_VERIFY(speakers->isVisible());
    QTest::keyClick(w.windowHandle(), Qt::Key_Left);
    QCOMPARE(views->currentIndex(), 0);
    QTRY_VERIFY(!speakers->isVisible());
}

void TestStatisticsWorkspace::top_five_widths_and_plain_names()
{
    Main &w = *window_;
    // Sixty wide letters and a suffix, enough to pass the 190 px limit in the top five.
    const QString long_name = QString(60, QLatin1Char('w')) + QStringLiteral(".txt");
    load_corpus(w, corpus_of({{QStringLiteral("<b>a</b>.txt"), {QStringLiteral("[X] one two three four")}},
                              {long_name, {QStringLiteral("[Y] one")}}}));
    QVERIFY(generate_and_wait());
    // Refers to the page's own rows and not to a copy, so the checks after the clear further down
    // see the same labels.
    const auto &rows = w.statistics_part().statistics_area().page().statistics_top_rows[QStringLiteral("texts")];
    QCOMPARE(rows[0].name->text(), QStringLiteral("<b>a</b>.txt"));
    // A label left to guess the format would take <b>a</b> for markup and show a bold "a" instead
    // of the file's name.
    QCOMPARE(rows[0].name->textFormat(), Qt::PlainText);
    QCOMPARE(rows[0].name->maximumWidth(), 190);
    // The name whole, shortened as drawn to the width the card leaves it.
    QCOMPARE(rows[1].name->text(), long_name);
    // The label keeps the whole name as its text and cuts it only when drawn, so text() stays
    // complete while shown_text() has an ellipsis. The tool tip offers the full name to the
    // reader.
    QCOMPARE(rows[1].name->toolTip().isEmpty(), false);
    QVERIFY(qobject_cast<MiddleElidedLabel *>(rows[1].name.data())->shown_text().contains(QStringLiteral("\u2026")));
    // The corpus has two texts, so the third of the five rows has nothing to show and is hidden as
    // a whole, by its parent.
    QVERIFY(rows[2].name->parentWidget()->isHidden());
    QCOMPARE(rows[0].bar->value(),
             text::share_bar_value(w.statistics_part().statistics_area().cached_result()->texts[0].share));
    // The speakers here are X and Y, whose names need no such width. They get 190 as well, because
    // both lists take one common width from the widest name.
    QCOMPARE(w.statistics_part()
                 .statistics_area()
                 .page()
                 .statistics_top_rows[QStringLiteral("speakers")][0]
                 .name->maximumWidth(),
             190);
    QCOMPARE(
        w.statistics_part().statistics_area().page().statistics_detail_names[QStringLiteral("texts")]->textFormat(),
        Qt::PlainText);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_detail_names[QStringLiteral("texts")]->text(),
             QStringLiteral("<b>a</b>.txt"));

    // Cleared, every row is back as built.
    w.statistics_shared()._clear_statistics();
    // The clear has to undo what the result did to the rows: width back to 90, name back to a
    // dash, hidden rows shown again.
    QCOMPARE(rows[0].name->maximumWidth(), 90);
    QCOMPARE(rows[0].name->text(), QStringLiteral("\u2014"));
    QVERIFY(!rows[2].name->parentWidget()->isHidden());
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Not generated"));
}

void TestStatisticsWorkspace::filter_is_literal_and_case_blind()
{
    Main &w = *window_;
    load_corpus(w, corpus_of({{QStringLiteral("a.b.txt"), {QStringLiteral("[anna] one two")}},
                              {QStringLiteral("axb.txt"), {QStringLiteral("[bob] three")}}}));
    QVERIFY(generate_and_wait());
    QSortFilterProxyModel *texts =
        w.statistics_part().statistics_area().page()._statistics_proxies[QStringLiteral("texts")];
    QSortFilterProxyModel *speakers =
        w.statistics_part().statistics_area().page()._statistics_proxies[QStringLiteral("speakers")];
    // Taken as a pattern, "a.b" would match "axb.txt" too, since a dot stands for any character.
    // The single row left shows that the text is matched literally.
    QTest::keyClicks(w.controls().statistics_filter_edit, QStringLiteral("a.b"));
    QCOMPARE(texts->rowCount(), 1);
    QCOMPARE(texts->index(0, 0).data().toString(), QStringLiteral("a.b.txt"));
    // No speaker name holds "a.b": that detail card empties.
    QCOMPARE(speakers->rowCount(), 0);
    // The one filter field works on both tables, so typing a file name here also empties the
    // Speakers side: its name goes back to a dash and its table has no model.
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_detail_names[QStringLiteral("speakers")]->text(),
             QStringLiteral("\u2014"));
    QVERIFY(
        w.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("speakers")]->model() ==
        nullptr);
    w.controls().statistics_filter_edit->clear();
    // The speaker is stored as "anna", so capitals find it only if case is ignored.
    QTest::keyClicks(w.controls().statistics_filter_edit, QStringLiteral("ANNA"));
    QCOMPARE(speakers->rowCount(), 1);
    QCOMPARE(speakers->index(0, 0).data().toString(), QStringLiteral("anna"));
}

// Typing a filter no speaker matches empties the speakers' detail, and clearing it fills the
// detail again: however often, the window holds the one detail table's rows it shows.
void TestStatisticsWorkspace::a_filter_that_empties_a_detail_lets_its_rows_go()
{
    Main &w = *window_;
    load_corpus(w, corpus_of({{QStringLiteral("a.b.txt"), {QStringLiteral("[anna] one two")}},
                              {QStringLiteral("axb.txt"), {QStringLiteral("[bob] three")}}}));
    QVERIFY(generate_and_wait());
    QLineEdit *filter = w.controls().statistics_filter_edit;
    // Counts the table models that belong to the window. Models given to deleteLater() stay its
    // children until that event is handled, so the event is sent first, or rows already let go
    // would be counted as held.
    const auto held_tables = [&w] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.findChildren<veldran::models::StatisticsTableModel *>().size();
    };
    // One round by keyboard: the typed filter empties the speakers' detail, then selecting all and
    // pressing Backspace brings the rows back.
    const auto empty_and_refill = [filter] {
        QTest::keyClicks(filter, QStringLiteral("a.b"));
        filter->selectAll();
        QTest::keyClick(filter, Qt::Key_Backspace);
    };
    // The first round runs before the base count is taken, so the comparison is between two equal
    // situations. Five more rounds must add nothing; one model left behind each time would make
    // the count grow by five.
    empty_and_refill();
    const int held = held_tables();
    for (int round = 0; round < 5; ++round) {
        empty_and_refill();
    }
    // Rows must be showing again at the end; otherwise a steady count might mean merely that the
    // detail was not refilled.
    QVERIFY(
        w.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("speakers")]->model() !=
        nullptr);
    QCOMPARE(held_tables(), held);
}

void TestStatisticsWorkspace::counterpart_double_click()
{
    Main &w = *window_;
    QVERIFY(generate_and_wait());
    QTableView *detail = w.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("texts")];
    const QModelIndex first = detail->model()->index(0, 1);
    // The click lands on column 1 and the name is read from column 0: a double click on any figure
    // in the row should lead to the row's speaker.
    const QString speaker = detail->model()->index(0, 0).data().toString();
    const QPoint point = detail->visualRect(first).center();
    // A plain click comes first, as it does in a real double click. The point is in the viewport's
    // coordinates, as visualRect() gives them, so the viewport receives both.
    QTest::mouseClick(detail->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(detail->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(w.controls().statistics_tabs->currentIndex(), 1);
    QCOMPARE(w.statistics_part().statistics_area().page().statistics_detail_names[QStringLiteral("speakers")]->text(),
             speaker);
    // The speaker must be the current row of the Speakers table and not just the name on its card,
    // or the two would disagree.
    QCOMPARE(w.statistics_part()
                 .statistics_area()
                 .page()
                 .statistics_tables[QStringLiteral("speakers")]
                 ->currentIndex()
                 .data()
                 .toString(),
             speaker);
}

// A second run over another corpus, with a row other than the first chosen before it: both
// detail cards show the new result's first rows, also after a change of view.
void TestStatisticsWorkspace::details_follow_a_new_result()
{
    Main &w = *window_;
    StatisticsPage &page = w.statistics_part().statistics_area().page();
    QVERIFY(generate_and_wait());
    QTableView *texts = page.statistics_tables[QStringLiteral("texts")];
    QVERIFY(texts->model()->rowCount() > 1);
    // Chooses the second row, so that a later result which kept the old row number, and did not
    // start again at the first, would show.
    texts->setCurrentIndex(texts->model()->index(1, 0));
    QCOMPARE(page.statistics_detail_names[QStringLiteral("texts")]->text(),
             texts->model()->index(1, 0).data().toString());

    load_corpus(w, corpus_of({{QStringLiteral("new.txt"), {QStringLiteral("[zed] one two three")}},
                              {QStringLiteral("other.txt"), {QStringLiteral("[yan] four")}}}));
    QVERIFY(generate_and_wait());
    const veldran::CorpusStatisticsRecord &record = *w.statistics_part().statistics_area().cached_result();
    // Four things must agree: the name on the card, the current row of the table, a model in the
    // detail table, and its number of rows. Each could be left over from the old result by itself.
    const auto shows_first = [&](const QString &kind, const QString &name, std::size_t rows) {
        return page.statistics_detail_names[kind]->text() == name &&
               page.statistics_tables[kind]->currentIndex().data().toString() == name &&
               page.statistics_detail_tables[kind]->model() != nullptr &&
               page.statistics_detail_tables[kind]->model()->rowCount() == int(rows);
    };
    QVERIFY(shows_first(QStringLiteral("texts"), QStringLiteral("new.txt"),
                        record.text_details.get(QStringLiteral("new.txt"))->size()));
    // "zed" has three words and "yan" one, so the first row goes by words and not by name, which
    // would put "yan" on top.
    QVERIFY(shows_first(QStringLiteral("speakers"), QStringLiteral("zed"),
                        record.speaker_details.get(QStringLiteral("zed"))->size()));
    // Changing the view and back must not bring an older detail up again, so both cards are
    // checked once more.
    page.statistics_view_tabs->setCurrentIndex(1);
    QVERIFY(shows_first(QStringLiteral("speakers"), QStringLiteral("zed"),
                        record.speaker_details.get(QStringLiteral("zed"))->size()));
    page.statistics_view_tabs->setCurrentIndex(0);
    QVERIFY(shows_first(QStringLiteral("texts"), QStringLiteral("new.txt"),
                        record.text_details.get(QStringLiteral("new.txt"))->size()));
}

// The card a result opens with lists parts of equal words by name, as every later card and
// the workbook do: the first had them the other way round.
void TestStatisticsWorkspace::the_first_detail_lists_ties_by_name()
{
    Main &w = *window_;
    // INT and P1 have three words each, Bob and zed one each. P1 speaks before INT, so the order
    // of speaking would give a different list from the order by name.
    load_corpus(w, corpus_of({{QStringLiteral("talk.txt"),
                               {QStringLiteral("[P1] a b c"), QStringLiteral("[INT] d e f"), QStringLiteral("[zed] g"),
                                QStringLiteral("[Bob] h")}}}));
    QVERIFY(generate_and_wait());
    const QAbstractItemModel *detail =
        w.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("texts")]->model();
    QVERIFY(detail != nullptr);
    QStringList shown;
    for (int row = 0; row < detail->rowCount(); ++row) {
        shown << detail->index(row, 0).data().toString();
    }
    // The parentheses keep the preprocessor from splitting the list at its commas, which braces
    // alone do not prevent in a macro's arguments.
    QCOMPARE(shown, (QStringList{"INT", "P1", "Bob", "zed"}));
}

// A result shown while a filter is typed: each table shows only its matching rows, its
// first shown row is current and the detail card shows that row, not the first row of all.
void TestStatisticsWorkspace::result_shown_again_keeps_the_filter()
{
    Main &w = *window_;
    StatisticsPage &page = w.statistics_part().statistics_area().page();
    load_corpus(w, corpus_of({{QStringLiteral("a.b.txt"), {QStringLiteral("[anna] one two")}},
                              {QStringLiteral("axb.txt"), {QStringLiteral("[bob] three")}}}));
    QVERIFY(generate_and_wait());
    QCOMPARE(page.statistics_detail_names[QStringLiteral("speakers")]->text(), QStringLiteral("anna"));
    // A capital "B" matches one speaker, bob, and both texts, since "a.b.txt" and "axb.txt" each
    // hold a "b". So the filter narrows one table and leaves the other whole.
    QTest::keyClicks(w.controls().statistics_filter_edit, QStringLiteral("B"));
    QVERIFY(generate_and_wait());
    QSortFilterProxyModel *speakers = page._statistics_proxies[QStringLiteral("speakers")];
    QCOMPARE(speakers->rowCount(), 1);
    // Without a filter anna, with two words against one, is the first row, as checked before the
    // second run. Choosing the first row of the whole record would therefore put a speaker on the
    // card whom the table does not show.
    QCOMPARE(page.statistics_tables[QStringLiteral("speakers")]->currentIndex().data().toString(),
             QStringLiteral("bob"));
    QCOMPARE(page.statistics_detail_names[QStringLiteral("speakers")]->text(), QStringLiteral("bob"));
    QCOMPARE(page.statistics_detail_tables[QStringLiteral("speakers")]->model()->index(0, 0).data().toString(),
             QStringLiteral("axb.txt"));
    QCOMPARE(page._statistics_proxies[QStringLiteral("texts")]->rowCount(), 2);
    QCOMPARE(page.statistics_detail_names[QStringLiteral("texts")]->text(), QStringLiteral("a.b.txt"));
}

void TestStatisticsWorkspace::browsing_rows_keeps_one_delegate_per_column()
{
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(generate_and_wait());
    QTableView *table = w.statistics_part().statistics_area().page().statistics_tables[QStringLiteral("texts")];
    QTableView *detail = w.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("texts")];
    QVERIFY(table->model()->rowCount() > 1);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    // Up and down the rows, as a user reads them one by one.
    for (int step = 0; step < 40; ++step) {
        // Five steps down and five up, four times over. At either end of the table a key leaves
        // the current row where it is.
        QTest::keyClick(table, step % 10 < 5 ? Qt::Key_Down : Qt::Key_Up);
    }
    QVERIFY(detail->model() != nullptr && detail->model()->rowCount() > 0);
    // Counts the delegates that are children of the detail table. If each row visited installed a
    // new pair and left the old one in place, the numbers would grow as the user browses.
    QCOMPARE(detail->findChildren<StatisticsPercentageDelegate *>().size(), 1);
    QCOMPARE(detail->findChildren<StatisticsPrimaryDelegate *>().size(), 1);
    // The delegates in use must also be the ones the page keeps under "texts_detail", or a later
    // change made through the page would reach delegates that draw nothing.
    QCOMPARE(detail->itemDelegateForColumn(2), w.statistics_part()
                                                   .statistics_area()
                                                   .page()
                                                   .statistics_percentage_delegates[QStringLiteral("texts_detail")]
                                                   .data());
    QCOMPARE(detail->itemDelegateForColumn(0), w.statistics_part()
                                                   .statistics_area()
                                                   .page()
                                                   .statistics_primary_delegates[QStringLiteral("texts_detail")]
                                                   .data());
}

void TestStatisticsWorkspace::workbook_export_refusals_and_metadata()
{
    Main &w = *window_;
    PromptScript script;
    // The export is tried before any run, so there is nothing to write: it must show one notice
    // and return no value. The check of answered() makes sure that the notice did appear.
    script.expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"), PromptScript::click("OK"));
    w.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(!w.statistics_part()._export_complete_statistics().has_value());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.answered(), 1);

    QVERIFY(generate_and_wait());
    const veldran::StatisticsWorkbookMetadata metadata = w.statistics_part().statistics_workbook_metadata();
    QCOMPARE(*metadata.project, QStringLiteral("Untitled"));
    QCOMPARE(*metadata.scope, QStringLiteral("Entire corpus"));
    QCOMPARE(*metadata.apostrophe_rule, QStringLiteral("Separated"));
    // The workbook carries the time at which the result was made, so that a later export of the
    // same result does not look newer than its figures.
    QCOMPARE(std::get<QDateTime>(metadata.generated_at), *w.statistics_part().statistics_area().generated_at());
    QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(*metadata.accent).hasMatch());
    // Only the name in the shared state is set; no file is needed. The project's name is the
    // file's name without folder and suffix.
    w.shared_state.veldran_file_name = QStringLiteral("/tmp/field notes.veldran");
    QCOMPARE(*w.statistics_part().statistics_workbook_metadata().project, QStringLiteral("field notes"));
}

void TestStatisticsWorkspace::exported_workbook_cells_fit_a_spreadsheet()
{
    // A transcript's speaker code has no length limit; a spreadsheet cell holds 32,767 units.
    const QString code(40000, QLatin1Char('Q'));
    // The second speaker, S1, has a short code, so the sheets also hold ordinary cells beside the
    // one that is too long.
    Main &w = *window_;
    load_corpus(w, corpus_of({{QStringLiteral("hugecode"),
                               {QLatin1Char('[') + code + QStringLiteral("] target huge code"),
                                QStringLiteral("[S1] target small")}}}));
    QVERIFY(generate_and_wait());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString workbook = folder.filePath(QStringLiteral("statistics.xlsx"));
    StatisticsPage &page = w.statistics_part().statistics_area().page();
    // Posted before the click that opens the export menu, so that it is carried out while the menu
    // is up. It waits for the menu to be visible and then chooses the complete export from the
    // keyboard.
    QTimer::singleShot(0, [&page] {
        QTRY_VERIFY(page.statistics_export_menu->isVisible());
        page.statistics_export_menu->setActiveAction(page.statistics_export_complete_action);
        QTest::keyClick(page.statistics_export_menu, Qt::Key_Return);
    });
    // Answers the file dialog with the path in the temporary folder, so the test needs nobody at
    // the screen. The short wait after the click leaves time for the menu and the dialog to
    // appear.
    QVERIFY(answer_file_dialog(workbook, [&page] {
        QTest::mouseClick(page.statistics_export_button, Qt::LeftButton);
        QTest::qWait(200);
    }));
    // The file alone is no sign of the end, as it may exist while it is still being written; the
    // button is enabled again once the export is over.
    QVERIFY(
        QTest::qWaitFor([&] { return QFile::exists(workbook) && page.statistics_export_button->isEnabled(); }, 30000));
    // Its timing goes to the history, not into the header every other workspace shows.
    QTRY_VERIFY(w.statistics_part().statistics_area().export_job() == nullptr);
    QCoreApplication::processEvents();
    QVERIFY(!w.services_part().services_area().global_performance_display());

    veldran::ZipReader archive(workbook);
    int longest = 0;
    bool code_cut_at_the_limit = false;
    for (const veldran::ZipMemberInfo &member : archive.members()) {
        // The archive also holds parts other than sheets, such as styles and the list of sheets.
        // Cell text is looked for in the worksheets alone.
        if (!member.name.startsWith(QLatin1String("xl/worksheets/"))) {
            continue;
        }
        QXmlStreamReader sheet(archive.read(member.name));
        while (!sheet.atEnd()) {
            // A cell's text stands in a "t" element. readElementText() gives it with the XML
            // escapes resolved, so its size is that of the text and not of the markup.
            if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == QLatin1String("t")) {
                const QString text = sheet.readElementText();
                longest = std::max(longest, static_cast<int>(text.size()));
                // The 40,000-letter code must be there as its first 32,767 letters, not dropped or
                // replaced by something shorter.
                code_cut_at_the_limit = code_cut_at_the_limit || text == code.left(32767);
            }
        }
        QVERIFY2(!sheet.hasError(), qPrintable(member.name + QLatin1String(": ") + sheet.errorString()));
    }
    // Equal and not merely at most: a longest text below the limit would mean that the long code
    // was cut too early or left out.
    QCOMPARE(longest, 32767);
    QVERIFY(code_cut_at_the_limit);
}

// Statistics shown, then File > New and a corpus counted again: emptying the tables used to
// let a column fit reach into the header while it rebuilt its sections, which corrupted the
// heap and left the texts table drawing no rows.
void TestStatisticsWorkspace::a_new_project_leaves_the_tables_whole()
{
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opens the page by its button on the rail, as a user does, so that the tables are visible
    // while they are filled and emptied.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(3), Qt::LeftButton);
    QVERIFY(generate_and_wait());
    // With nothing unsaved, New goes through without a prompt and the tables are emptied at once.
    w.project_part().mark_project_clean();
    w.actionNew->trigger();
    // Shows that New did empty the corpus, so the second count starts from nothing and not from
    // the old list.
    QCOMPARE(w.listview_files_conc->count(), 0);
    load_corpus(w, fixture_corpus());
    QVERIFY(generate_and_wait());
    for (const QString &kind : {QStringLiteral("texts"), QStringLiteral("speakers")}) {
        // A table is visible only in its own view, and the point looked up below needs a table
        // that has been laid out.
        w.controls().statistics_tabs->setCurrentIndex(kind == QLatin1String("texts") ? 0 : 1);
        QTableView *table = w.statistics_part().statistics_area().page().statistics_tables[kind];
        QVERIFY(table->isVisible());
        QVERIFY(table->model()->rowCount() > 0);
        // Asks which row lies just inside the top left corner. rowCount() speaks for the model
        // alone; a header with damaged sections would still find no row here.
        const QModelIndex top = table->indexAt(QPoint(4, 4));
        QVERIFY2(top.isValid(), qPrintable(kind));
        QCOMPARE(top.row(), 0);
    }
}

QTEST_MAIN(TestStatisticsWorkspace)
#include "test_statistics_workspace.moc"
