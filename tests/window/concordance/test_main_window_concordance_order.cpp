// The window's concordance commands over a real search of the fixture transcripts: header
// clicks, restore, select-all and export of checked rows to a real CSV file, with the
// notices answered and the toasts seen as the user gets them.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"
#include "clipboard_test_support.h"
#include "menu_answer.h"
#include "models/concordance_model_factory.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/stand_in_window.h"
#include "widgets/veldran_decision_prompt.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Every message that reaches the handler installed before the window's, passed on to the
// test framework's.
QStringList received_messages;
// Null until initTestCase stores the handler it replaces. record_message calls it without a check,
// so record_message must not be installed in any other way.
QtMessageHandler test_framework_handler = nullptr;
void record_message(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    received_messages << message;
    test_framework_handler(type, context, message);
}

// Runs the search code without a window. The progress and result hooks do nothing, because
// search_fixtures waits for the whole run and then reads the finished model from the `model`
// member. Model creation goes to the real factory, so the tests sort and export the same kind of
// model that the factory makes.
class FixtureSearch : public veldran::concordance::ConcordanceAnalysisMixin {
protected:
    void emit_concordance_progress(int) override {}
    void emit_concordance_cancelled() override {}
    void emit_concordance_request_attributes(int64_t, int64_t, double, QObject *) override {}
    void emit_conc_attributes(int64_t, double, QObject *) override {}
    QObject *_new_concordance_model(const veldran::concordance::ConcordanceResultPtr &result) override
    {
        return veldran::models::new_concordance_model(result);
    }
};

// The concordance of `query` over the fixture transcripts, searched on a thread of its own.
ConcordanceTableModel *search_fixtures(const QString &query)
{
    const QDir folder(veldran::test::fixture_path(QStringLiteral("concordance")));
    veldran::CorpusTable table;
    // QDir::Name fixes the order in which the files are read. The rows are appended in that order,
    // so the search order the tests compare against does not depend on how the file system lists
    // the folder.
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            // The caller turns this null into a test failure through its own check on the returned
            // model.
            return nullptr;
        }
        const QString text = QString::fromUtf8(file.readAll());
        table = table.appended(veldran::build_corpus_rows(name, text.split(QLatin1Char('\n'))));
    }
    FixtureSearch search;
    search.concordance_inputs.org_df = std::make_shared<const veldran::CorpusTable>(std::move(table));
    search.concordance_inputs.search_query = query;
    // The lambda holds `search` by reference, so the thread has to end before this function
    // returns. The wait below ensures that, and it also makes it sound to read `search.model` from
    // this thread afterwards.
    std::unique_ptr<QThread> thread(QThread::create([&search]() { search.process_concordance_results(); }));
    thread->start();
    thread->wait();
    // Gives null if the search left no model or one of another type. The model comes back without
    // a parent set here, so the caller has to give it one or delete it.
    return qobject_cast<ConcordanceTableModel *>(search.model);
}

// Reads through total_row_count and result_data instead of the view's row interface, so rows on
// pages that are not loaded yet are included and the texts come in the current sort order.
QStringList column_texts(const ConcordanceTableModel &model, int column)
{
    QStringList out;
    for (int64_t row = 0; row < model.total_row_count(); ++row) {
        out << model.result_data(row, column).toString();
    }
    return out;
}

}  // namespace

// init builds a new window, prompt script and search result for each test and cleanup takes them
// down again, so sort state, checks and toasts do not carry over. The configuration directory and
// the message handler are set once and shared by all tests.
class TestMainWindowConcordanceOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void order_label_data();
    void order_label();
    void header_clicks_sort_the_search_results();
    void refusals();
    void one_result_is_not_sorted();
    void select_all_over_every_page();
    void export_of_checked_rows();
    void message_filter_is_installed_once();
    void stop_thread();
    void screenshot();

private:
    void click_heading(int column);
    QString indicator() const;

    // Expects the notice the next command shows, and notes its statement.
    void expect_notice();

    // Has to last as long as the test object, because XDG_CONFIG_HOME points into it and the
    // directory is removed when this member is destroyed.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Not owned here: init makes it a child of the results table, so it is deleted with the window
    // and cleanup then sets the pointer to null.
    ConcordanceTableModel *model_ = nullptr;
    QStringList toasts_;
    QVector<int> toast_durations_;
    QStringList notices_;
};

void TestMainWindowConcordanceOrder::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before init makes the first window, so that configuration found through this variable
    // lands in the temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
    // Installed before any window exists, so the window's own filter sits on top of
    // record_message. What the filter drops is therefore missing from received_messages, which
    // message_filter_is_installed_once relies on.
    test_framework_handler = qInstallMessageHandler(record_message);
}

void TestMainWindowConcordanceOrder::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    toast_durations_.clear();
    notices_.clear();
    // Records the text and the duration in two separate lists. A test that clears one of them
    // midway has to count the other from the start of the test.
    window_->services_part()._toast_observer = [this](const QString &text, int ms) {
        toasts_ << text;
        toast_durations_ << ms;
    };
    model_ = search_fixtures(QStringLiteral("the"));
    QVERIFY(model_ != nullptr);
    // The model was made on the search thread. Qt does not let an object take a parent that lives
    // in another thread, so the setParent call below depends on the model having been moved here.
    QCOMPARE(model_->thread(), qApp->thread());
    model_->setParent(window_->table_results_concordance);
    // Turns any breach of the item model contract, during sorting or checking too, into a test
    // failure. Its parent is the model, so it goes away with it.
    new QAbstractItemModelTester(model_, QAbstractItemModelTester::FailureReportingMode::QtTest, model_);
    window_->table_results_concordance->setModel(model_);
    // Brings the header and the stored sort column back to unsorted for the new result, which is
    // the "-1 0" that the tests see from indicator() at their start.
    window_->concordance_shared().reset_concordance_sort_state();
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestMainWindowConcordanceOrder::cleanup()
{
    // Read before the script is destroyed below. It catches prompts that did not go as the test
    // had scripted them.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    // The window goes before the script because it still holds the answerer that the script made.
    // The model goes with it, as a child of the results table.
    window_.reset();
    script_.reset();
    model_ = nullptr;
}

void TestMainWindowConcordanceOrder::expect_notice()
{
    // Has to be called before the command that shows the notice. The statement is taken from the
    // popup while it is open, and OK then closes it so that the command can return.
    script_->expect("VeldranNoticePrompt", "Information",
                    PromptScript::inspect(
                        [this](VeldranPopupWindow &popup) {
                            notices_ << shown_statement(qobject_cast<VeldranDecisionPrompt *>(&popup)->reason_label);
                        },
                        PromptScript::click(QStringLiteral("OK"))));
}

void TestMainWindowConcordanceOrder::click_heading(int column)
{
    QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    // Aims at the middle of the heading, since a press near a section's edge would start a resize
    // instead of a click. A column that starts at x 200 and is 100 wide is clicked at x 250. The
    // viewport position already takes horizontal scrolling into account.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

QString TestMainWindowConcordanceOrder::indicator() const
{
    const QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    // Gives the section and then the order, where 0 is ascending and 1 is descending. "5 1" means
    // Line descending, and "-1 0" means that no column is marked.
    return QStringLiteral("%1 %2").arg(header->sortIndicatorSection()).arg(header->sortIndicatorOrder());
}

void TestMainWindowConcordanceOrder::order_label_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("label");
    QTest::newRow("token up") << "Token" << int(Qt::AscendingOrder) << QString::fromUtf8("Order: Token A\u2013Z");
    QTest::newRow("speaker down") << "Speaker" << int(Qt::DescendingOrder)
                                  << QString::fromUtf8("Order: Speaker Z\u2013A");
    QTest::newRow("line up") << "Line" << int(Qt::AscendingOrder) << QString::fromUtf8("Order: Line Low\u2013High");
    // A numeric column is worded Low and High where the text columns use A and Z, and the
    // descending order swaps the two ends.
    QTest::newRow("line down") << "Line" << int(Qt::DescendingOrder) << QString::fromUtf8("Order: Line High\u2013Low");
}

void TestMainWindowConcordanceOrder::order_label()
{
    QFETCH(QString, heading);
    QFETCH(int, order);
    QTEST(veldran::window::concordance_order_label(heading, static_cast<Qt::SortOrder>(order)), "label");
}

void TestMainWindowConcordanceOrder::header_clicks_sort_the_search_results()
{
    const int64_t n = model_->total_row_count();
    QVERIFY2(n >= 8, qPrintable(QString::number(n)));
    const QStringList search_order = column_texts(*model_, 2);
    // Makes sure that the tokens differ in case. Without that, the comparisons below could not
    // tell a sort that ignores case from one that puts THE ahead of the.
    QVERIFY(search_order.contains(QStringLiteral("THE")));
    QCOMPARE(indicator(), QStringLiteral("-1 0"));

    // Token three times: A–Z, Z–A, A–Z; every token is "the" in some case, so each order
    // keeps the search order (a lazy sort keeps ties in search order both ways).
    QSignalSpy resets(model_, &QAbstractItemModel::modelReset);
    for (const int expected : {int(Qt::AscendingOrder), int(Qt::DescendingOrder), int(Qt::AscendingOrder)}) {
        click_heading(2);
        QCOMPARE(indicator(), QStringLiteral("2 %1").arg(expected));
        QCOMPARE(column_texts(*model_, 2), search_order);
    }
    // The token texts look the same after each click, so this count is what shows that the model
    // was really reordered three times.
    QCOMPARE(resets.count(), 3);

    // Line, then Speaker: Speaker ascending, not the opposite of Line.
    click_heading(5);
    QCOMPARE(indicator(), QStringLiteral("5 0"));
    QStringList lines = column_texts(*model_, 5);
    QVERIFY(std::is_sorted(lines.begin(), lines.end(),
                           [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); }));
    click_heading(5);
    QCOMPARE(indicator(), QStringLiteral("5 1"));
    lines = column_texts(*model_, 5);
    QVERIFY(std::is_sorted(lines.begin(), lines.end(),
                           [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); }));
    click_heading(0);
    QCOMPARE(indicator(), QStringLiteral("0 0"));
    const QStringList speakers = column_texts(*model_, 0);
    QCOMPARE(speakers.first(), QString(QChar(0x2014)));  // the line before any speaker
    // Numbers inside speaker names count by value, as plain text order would put S10 before S2.
    // The next check adds that case is ignored, since by character code s2 would come after S10.
    QVERIFY(speakers.indexOf(QStringLiteral("S2")) < speakers.indexOf(QStringLiteral("S10")));
    QVERIFY(speakers.indexOf(QStringLiteral("s2")) < speakers.indexOf(QStringLiteral("S10")));

    // Left Context and the check column do nothing.
    const int before = resets.count();
    click_heading(1);
    click_heading(6);
    QCOMPARE(indicator(), QStringLiteral("0 0"));
    QCOMPARE(resets.count(), before);
    QVERIFY(toasts_.isEmpty());

    // Restore, clicked as the user clicks it: the search order, no indicator; the next
    // click starts ascending again.
    QPushButton *restore = window_->concordance_shared().concordance_page().btn_restore_concordance_order;
    // Waits for the button to appear and be enabled, because a click on a hidden or disabled
    // button would have no effect and the checks below would fail for the wrong reason.
    QTRY_VERIFY(restore->isVisible() && restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(indicator(), QStringLiteral("-1 0"));
    QCOMPARE(column_texts(*model_, 2), search_order);
    QVERIFY(model_->rows_are_original_order());
    // Speaker ascending was the last sort before the restore. If the restore had kept that state,
    // this click would turn it round and give "0 1".
    click_heading(0);
    QCOMPARE(indicator(), QStringLiteral("0 0"));
}

void TestMainWindowConcordanceOrder::refusals()
{
    QSignalSpy resets(model_, &QAbstractItemModel::modelReset);

    // A search still running.
    QThread running;
    // A plain QThread runs an event loop until quit is called, so it stands for a search that
    // stays busy for as long as the test needs.
    running.start();
    window_->concordance_part().concordance_area().set_search_thread(&running);
    click_heading(2);
    QCOMPARE(toasts_, QStringList{"Sorting will be available when the search is complete."});
    QCOMPARE(indicator(), QStringLiteral("-1 0"));
    running.quit();
    running.wait();
    // The area must let go of this local thread before it is destroyed. The finished thread object
    // then serves as a worker left over without a search thread: the query has to answer that
    // nothing is running, and the worker pointer is empty afterwards.
    window_->concordance_part().concordance_area().set_search_thread(nullptr);
    window_->concordance_part().concordance_area().set_search_worker(&running);
    QVERIFY(!window_->concordance_shared().concordance_search_running());
    QVERIFY(window_->concordance_part().concordance_area().search_worker().isNull());

    // An export or clipboard addition running or queued names rows by position.
    toasts_.clear();
    // Sorts by Token first, so that the refusals below have an order to preserve. The reset count
    // of 1 and the indicator "2 0" must both still hold after the loop.
    window_->concordance_part().concordance_area().sort_by_header(2);
    QCOMPARE(resets.count(), 1);
    for (const QString &key : {QStringLiteral("csv_export"), QStringLiteral("clipboard_add")}) {
        window_->services_part().services_area().heavy_operation_queue().push_back(
            {key, QStringLiteral("job"), [] { return true; }});
        click_heading(2);
        window_->concordance_part().concordance_area().restore_original_order();
        // Emptied before the active slot is filled, so that the next click is refused because of
        // the active job alone and not because of the queued one.
        window_->services_part().services_area().heavy_operation_queue().clear();
        window_->services_part().services_area().active_heavy_operation() =
            ServicesArea::HeavyOperationActive{key, QStringLiteral("job"), QString(), 0.0};
        click_heading(5);
        window_->services_part().services_area().active_heavy_operation().reset();
    }
    // Each of the two keys refuses three commands: a click and a restore while the job is queued,
    // and a click while it is active. That makes six toasts.
    QCOMPARE(toasts_.size(), 6);
    QCOMPARE(toasts_.count(QStringLiteral("Sorting will be available when the current job is complete.")), 6);
    // Seven, not six, because toast_durations_ was not cleared along with toasts_ and still holds
    // the entry from the refused click during the search.
    QCOMPARE(toast_durations_, QVector<int>(7, 3000));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(indicator(), QStringLiteral("2 0"));

    // Another job does not hold the order.
    window_->services_part().services_area().active_heavy_operation() =
        ServicesArea::HeavyOperationActive{QStringLiteral("word_list"), "", "", 0.0};
    window_->concordance_part().concordance_area().restore_original_order();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(indicator(), QStringLiteral("-1 0"));
}

// With a single row there is nothing to reorder, so the click moves the indicator and stores the
// column but does not reset the model. Resetting the sort state must then clear both.
void TestMainWindowConcordanceOrder::one_result_is_not_sorted()
{
    auto *single = search_fixtures(QStringLiteral("cat"));
    QVERIFY(single != nullptr);
    QCOMPARE(single->total_row_count(), int64_t(1));
    single->setParent(window_->table_results_concordance);
    window_->table_results_concordance->setModel(single);
    QSignalSpy resets(single, &QAbstractItemModel::modelReset);
    click_heading(4);
    QCOMPARE(indicator(), QStringLiteral("4 0"));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(window_->concordance_part().concordance_area().sort_column(), std::optional<int>(4));
    window_->concordance_shared().reset_concordance_sort_state();
    QCOMPARE(indicator(), QStringLiteral("-1 0"));
    QVERIFY(!window_->concordance_part().concordance_area().sort_column());
}

void TestMainWindowConcordanceOrder::select_all_over_every_page()
{
    std::vector<ConcordanceTableModel::ConcordanceRow> rows(2500);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The original order equals the position, so the rows start out in search order.
        rows[i].original_order = static_cast<int64_t>(i);
    }
    auto *large = new ConcordanceTableModel(rows, {}, window_->table_results_concordance);
    window_->table_results_concordance->setModel(large);
    QTest::mouseClick(window_->btn_check_boxes_results, Qt::LeftButton);
    QCOMPARE(large->checked_count(), int64_t(2500));
    // One unchecked row far down is enough to make the button check everything again instead of
    // clearing. The checked count goes from 0 to 2500, then from 2499 to 2500, and from 2500 to 0
    // once all rows are checked.
    large->set_result_check_state(2400, Qt::Unchecked);
    QTest::mouseClick(window_->btn_check_boxes_results, Qt::LeftButton);
    QCOMPARE(large->checked_count(), int64_t(2500));
    QTest::mouseClick(window_->btn_check_boxes_results, Qt::LeftButton);
    QCOMPARE(large->checked_count(), int64_t(0));
    // Checking 2500 rows must not build the display values of them all. At most one page's worth
    // may have been built by now.
    QCOMPARE(large->values_built() <= large->page_size(), true);

    // No model, or no rows: nothing, and no message.
    window_->table_results_concordance->setModel(new ConcordanceTableModel(nullptr, nullptr, 80, std::nullopt, false,
                                                                           veldran::text_processing::MatchMode::equals,
                                                                           std::nullopt, 1000, window_.get()));
    window_->concordance_part().concordance_area().toggle_all_checks();
    window_->table_results_concordance->setModel(nullptr);
    window_->concordance_part().concordance_area().toggle_all_checks();
    QVERIFY(notices_.isEmpty() && toasts_.isEmpty());
}

void TestMainWindowConcordanceOrder::export_of_checked_rows()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(window_->services_shared().set_configured_default_directory(folder.path()));
    // The dialog takes the proposed path as it stands.
    QStringList chosen;
    // Stands in for the save dialog. The list of paths also counts how often the dialog was asked
    // for, so an unchanged size shows that a refused export stopped before it.
    window_->save_file_chooser = [&chosen](QWidget *, const QString &, const QString &path, const QString &) {
        chosen << path;
        return path;
    };
    // Separates the heading record from the data. An empty file gives empty headings and no rows,
    // so the comparisons fail instead of front() being called on an empty vector.
    const auto data_rows = [](const QString &path) {
        std::vector<QStringList> records = veldran::test::read_csv_records(path);
        const QStringList headings = records.empty() ? QStringList() : records.front();
        if (!records.empty()) {
            records.erase(records.begin());
        }
        return std::make_pair(headings, records);
    };

    expect_notice();
    QCOMPARE(window_->concordance_part().export_conc_results(), QVariant(false));
    QCOMPARE(notices_, QStringList{"Select one or more concordance results using the checkboxes first."});
    QVERIFY(chosen.isEmpty());

    // After a sort the export follows the shown order, over every page.
    click_heading(0);
    // Taken after the sort, so 0 and last are positions in the shown order, the first and last
    // rows of the whole result and not just of the page in view.
    const int64_t last = model_->total_row_count() - 1;
    model_->set_result_check_state(0, Qt::Checked);
    model_->set_result_check_state(last, Qt::Checked);
    QTest::mouseClick(window_->btn_export_results, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QVERIFY2(QFileInfo(chosen[0]).fileName().contains(QString::fromUtf8("Dududividur \u2014 Selected")),
             qPrintable(chosen[0]));
    const auto [headings, rows] = data_rows(chosen[0]);
    // Columns 0 to 5 are written. Column 6 holds the checkboxes and stays out of the file.
    QCOMPARE(headings.size(), 6);
    QCOMPARE(rows, (std::vector<QStringList>{model_->result_csv_values(0, 6), model_->result_csv_values(last, 6)}));
    QCOMPARE(toasts_.last(), QStringLiteral("Exported 2 row(s) to %1.").arg(QFileInfo(chosen[0]).fileName()));

    // Every row checked: the whole result, in the shown order, to a name of its own.
    model_->set_all_checked(true);
    QCOMPARE(window_->concordance_part().export_conc_results(), QVariant(true));
    QCOMPARE(chosen.size(), 2);
    // Both exports go to the same folder in one test, so equal names would let the second replace
    // the first.
    QVERIFY(chosen[1] != chosen[0]);
    const auto all_rows = data_rows(chosen[1]).second;
    QCOMPARE(all_rows.size(), size_t(model_->total_row_count()));
    QCOMPARE(all_rows.back(), model_->result_csv_values(last, 6));

    expect_notice();
    window_->table_results_concordance->setModel(nullptr);
    QCOMPARE(window_->concordance_part().export_conc_results(), QVariant(false));
    QCOMPARE(notices_.last(), QStringLiteral("There are no concordance results to export."));
    QCOMPARE(chosen.size(), 2);
}

void TestMainWindowConcordanceOrder::message_filter_is_installed_once()
{
    // Messages from earlier tests are still in the list, and the comparison at the end expects
    // exactly one.
    received_messages.clear();
    window_->concordance_part().concordance_area().toggle_all_checks();
    window_->concordance_part().concordance_area().toggle_all_checks();
    // Qt has no call that just reads the current handler. Installing null returns it and puts the
    // default in place, so it has to be installed again at once.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    QVERIFY(current == &ConcordanceArea::suppress_qt_warnings);
    // The filter drops this first warning, while the second has to pass through it to
    // record_message exactly once, although the command ran twice.
    qWarning("dataChanged roles QVector<int> across threads");
    qWarning("a warning the diagnostics keep");
    QCOMPARE(received_messages, QStringList{"a warning the diagnostics keep"});
}

void TestMainWindowConcordanceOrder::stop_thread()
{
    // A null thread must be accepted without effect. The finished and the running thread below
    // must both end up deleted.
    window_->concordance_shared().stop_thread(nullptr);
    QPointer<QThread> finished = new QThread;
    finished->start();
    finished->quit();
    finished->wait();
    window_->concordance_shared().stop_thread(finished);
    QPointer<QThread> running = new QThread;
    running->start();
    window_->concordance_shared().stop_thread(running);
    // Carries out deletions left to deleteLater now, without returning to the event loop, so that
    // the QPointers can be checked. Qt aborts the program when a QThread is destroyed while
    // running, so stop_thread has to end the running one first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(finished.isNull());
    QVERIFY(running.isNull());
}

void TestMainWindowConcordanceOrder::screenshot()
{
    window_->table_results_concordance->setStyleSheet(
        QStringLiteral("QTableView { background: #1e1f24; color: white; gridline-color: #33353c; }"));
    model_->set_appearance(QColor("white"), QColor("#c05d7f"));
    click_heading(2);
    // Row 1 stays unchecked between checked rows, so the picture shows both looks next to each
    // other.
    model_->set_result_rows_checked({0, 2, 3}, true);
    QTableView *table = window_->table_results_concordance;
    table->resizeColumnsToContents();
    // Set after resizeColumnsToContents, which would otherwise replace these widths with ones
    // fitted to the long context texts.
    table->setColumnWidth(1, 170);
    table->setColumnWidth(3, 170);
    const QPixmap shot = window_->table_results_concordance->grab();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("concordance-table.png"))));
}

QTEST_MAIN(TestMainWindowConcordanceOrder)
#include "test_main_window_concordance_order.moc"
