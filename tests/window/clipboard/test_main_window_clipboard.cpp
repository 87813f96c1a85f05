// The window's clipboard commands over its store-backed model: records made of result rows,
// additions at once and as a cancellable job, the large-addition prompt, deleting selected
// rows and emptying the clipboard, with every toast and prompt recorded.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "base/item_roles_and_limits.h"
#include "clipboard_test_support.h"
#include "models/clipboard_add_job.h"
#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "support/file_size_limit.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/stand_in_window.h"
#include "widgets/veldran_export_progress_popup.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using veldran::models::ClipboardTableModel;
using veldran::models::ConcordanceResultRows;
using veldran::test::GeneratedResults;

namespace {

// Keeps a job at its first slice: each next slice is a call the job posts to itself, and
// the filter holds those back once one slice is in, however fast the slices run.
class HoldAfterFirstSlice : public QObject {
public:
    // The job becomes the parent, so the filter is deleted together with the job and job_ cannot
    // outlive what it points to. A test can create one with a bare new and forget it.
    explicit HoldAfterFirstSlice(veldran::models::ClipboardAddJob *job) : QObject(job), job_(job)
    {
        // An event filter sees only what comes through the event loop. A direct call to the job,
        // such as its cancel, does not pass here and still gets through while the slices are held.
        job->installEventFilter(this);
    }

protected:
    // Returning true drops the event for good; it is not kept for later delivery. While
    // processed() is still 0 the call passes, so the first slice can run; from then on each posted
    // call to the job is swallowed and the job cannot advance by itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == job_ && event->type() == QEvent::MetaCall && job_->processed() > 0;
    }

private:
    veldran::models::ClipboardAddJob *job_;
};

}  // namespace

// QtTest runs the private slots in the order of their declaration and calls init() and cleanup()
// around each one, and around each data row of those with a matching _data slot. So a test starts
// with a new window, an empty toast list and a new prompt script, and nothing in the window
// carries over to the next.
class TestMainWindowClipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void the_window_keeps_one_clipboard_model();
    void records_of_result_rows_data();
    void records_of_result_rows();
    void same_texts_at_other_positions_are_other_rows();
    void addition_toast_data();
    void addition_toast();
    void addition_at_once();
    void addition_refusals();
    void addition_as_a_job();
    void cancelled_job_adds_nothing_data();
    void cancelled_job_adds_nothing();
    void a_new_project_ends_a_running_addition();
    void a_job_that_runs_out_of_room_keeps_the_rows_before_it();
    void large_addition_prompt_data();
    void large_addition_prompt();
    void deleting_selected_rows();
    void appearance_pass_colours_the_clipboard();
    void clearing();
    void clearing_after_export();
    void screenshot();

private:
    void show_results(int rows);
    void wait_for_job();
    // Read from the window's shared state at each call and not stored here, so a test that
    // compares it before and after a reset sees what the window holds at that moment.
    ClipboardTableModel *clipboard() const { return window_->shared_state.table_results_to_export_model; }

    // Belongs to the test object and not to a single test: the directory stays for the whole run
    // and is removed when the object goes.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Toast texts in the order they were shown. Many tests use takeLast(), which removes the
    // checked toast, so a later check cannot pass on an old message.
    QStringList toasts_;
};

// Runs once, before the first window exists. The configuration path has to be in the environment
// by then, so that settings looked up through XDG_CONFIG_HOME land in the temporary directory and
// not in the user's own.
void TestMainWindowClipboard::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// The answerer and the toast observer go in before the test body runs, so prompts and toasts are
// caught from the first command on. The observer's second argument is ignored; only the text is
// recorded.
void TestMainWindowClipboard::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    // The tester is a child of the model and lives as long as it does. It follows the model's
    // signals and reports a broken row, index or reset contract as a failure of the running test,
    // so each test here also checks the model's behaviour under its own changes.
    new QAbstractItemModelTester(clipboard(), QAbstractItemModelTester::FailureReportingMode::QtTest, clipboard());
}

void TestMainWindowClipboard::cleanup()
{
    // Whatever the script noted as a failure is charged to the test that caused it, even if the
    // test's own checks all passed. The guard covers a run where init() did not get as far as
    // making a script.
    if (script_) {
        QCOMPARE(script_->failures(), QStringList());
    }
    // The window goes before the script whose answerer it was given, so nothing in the window's
    // teardown can run after the script is gone.
    window_.reset();
    script_.reset();
}

// Fills the concordance table with generated rows. A view does not own its model, so the table is
// made the parent and deletes it in the end; a model from an earlier call stays alive until then
// as well. The token text of row n is "w" and n, which the tests rely on to tell which rows
// arrived.
void TestMainWindowClipboard::show_results(int rows)
{
    auto *results = new GeneratedResults(rows, window_->table_results_concordance);
    window_->table_results_concordance->setModel(results);
}

// The wait spins the event loop, which the job needs for its slices, until the area no longer has
// a job. A timeout returns only from this helper: the calling test is marked as failed but goes on
// to its next lines.
void TestMainWindowClipboard::wait_for_job()
{
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().add_job() == nullptr, 60000);
}

// Checks the identity of the model as well as its set-up: view and shared state must hold the same
// object before and after a reset, because anything attached to it, such as the view or the model
// tester, would otherwise be left with a stale one.
void TestMainWindowClipboard::the_window_keeps_one_clipboard_model()
{
    ClipboardTableModel *model = clipboard();
    QCOMPARE(window_->table_results_to_export->model(), model);
    QCOMPARE(model->parent(), window_.get());
    QStringList headings;
    for (int column = 0; column < model->columnCount(); ++column) {
        headings << model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(headings, CLIPBOARD_COLUMNS);
    QCOMPARE(window_->table_results_to_export->selectionBehavior(), QAbstractItemView::SelectRows);

    // A change of the clipboard's content is a change of the project; emptying it too.
    QVERIFY(!window_->shared_state.project_dirty);
    show_results(3);
    window_->add_concordance_rows_to_clipboard({0});
    QVERIFY(window_->shared_state.project_dirty);
    // Cleaned again after the addition, so the dirty flag checked next can only come from the
    // reset.
    window_->project_part().mark_project_clean();
    window_->clipboard_shared().reset_clipboard_model();
    QVERIFY(window_->shared_state.project_dirty);
    // The reset empties the model in place: the pointer taken at the start of the test is still
    // the one in use.
    QCOMPARE(window_->shared_state.table_results_to_export_model, model);
    QCOMPARE(window_->table_results_to_export->model(), model);
    QVERIFY(!window_->clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
}

// The positions column packs three record fields into one text: token_start, token_end and
// token_full, with "null" for a field that has no value. So "3 6 token" means start 3, end 6 and
// the full text "token".
void TestMainWindowClipboard::records_of_result_rows_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<bool>("with_token_roles");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("positions");

    const QStringList all = {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"};
    QTest::newRow("concordance headings")
        << all << true << QStringList{"A", "left", "tok", "right", "f.txt", "7"} << "3 6 token";
    // Code is taken as the speaker column, and a missing Line gives an empty text in its place, so
    // the record still has six values in the usual order.
    QTest::newRow("speaker headed Code, no Line")
        << QStringList{"Code", "Left Context", "Token", "Right Context", "Source"} << true
        << QStringList{"A", "left", "tok", "right", "f.txt", ""} << "3 6 token";
    QTest::newRow("token cell without roles")
        << all << false << QStringList{"A", "left", "tok", "right", "f.txt", "7"} << "null null null";
    // The roles flag is true here but has no effect: without a Token heading there is no cell to
    // carry the roles. The token value becomes empty and the positions null.
    QTest::newRow("no token column") << QStringList{"Speaker", "Left Context", "Right Context", "Source", "Line"}
                                     << true << QStringList{"A", "left", "", "right", "f.txt", "7"} << "null null null";
}

// Builds one source row from the headings of the data row, turns it into a record and compares
// each part. Cells are found by their heading, so the texts table holds a text for both names of
// the speaker column.
void TestMainWindowClipboard::records_of_result_rows()
{
    QFETCH(QStringList, headings);
    QFETCH(bool, with_token_roles);
    QFETCH(QStringList, values);
    QFETCH(QString, positions);

    const QHash<QString, QString> texts = {
        {"Speaker", "A"},    {"Code", "A"}, {"Left Context", "left"}, {"Token", "tok"}, {"Right Context", "right"},
        {"Source", "f.txt"}, {"Line", "7"}};
    QStandardItemModel source;
    source.setHorizontalHeaderLabels(headings);
    QList<QStandardItem *> items;
    for (const QString &heading : headings) {
        auto *item = new QStandardItem(texts.value(heading));
        // Only the token cell carries positions and match details. Start 3 and end 6 fit the three
        // letters of "tok", while the full token text is a different, longer one, so the two
        // cannot be mixed up unnoticed.
        if (heading == QStringLiteral("Token") && with_token_roles) {
            item->setData(3, Qt::UserRole);
            item->setData(6, Qt::UserRole + 1);
            item->setData(QStringLiteral("token"), FULL_TOKEN_TEXT_ROLE);
            item->setData(true, OPEN_ENDED_MATCH_ROLE);
            item->setToolTip(QStringLiteral("(en)"));
        }
        items << item;
    }
    source.appendRow(items);

    const veldran::ordered_json record = window_->concordance_clipboard_record(&source, 0);
    QStringList got_values;
    for (const auto &value : record["values"]) {
        got_values << QString::fromStdString(value.get<std::string>());
    }
    QCOMPARE(got_values, values);
    // dump() writes a JSON string with its quotes and a number without, so removing the quotes
    // gives 3, 6 and token for the row with roles, in the form the data table uses.
    const auto text_of = [](const veldran::ordered_json &value) {
        return value.is_null() ? QStringLiteral("null") : QString::fromStdString(value.dump()).remove('"');
    };
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(text_of(record["token_start"]), text_of(record["token_end"]), text_of(record["token_full"])),
             positions);
    const bool has_roles = positions != QStringLiteral("null null null");
    // Without roles these two fields are a real false and an empty string, not null as the
    // positions are; reading a null with get() would throw.
    QCOMPARE(record["token_open_ended"].get<bool>(), has_roles);
    QCOMPARE(QString::fromStdString(record["token_tooltip"].get<std::string>()),
             has_roles ? QStringLiteral("(en)") : QString());
    // The key is the store's own: the same record keyed by the store is recognised.
    const veldran::models::ClipboardRecord normalized =
        veldran::models::normalized_record(veldran::models::ClipboardInput([&] {
            veldran::ordered_json unkeyed = record;
            unkeyed.erase("dedupe_key");
            return unkeyed;
        }()));
    // The key was erased from the copy before it was normalized, so the store had to compute one
    // itself. With the key left in, the comparison could pass on a value merely handed through.
    QCOMPARE(QString::fromStdString(record["dedupe_key"].get<std::string>()), normalized.dedupe_key);
}

// Two rows show the same six texts and differ only in the token's positions, 3 to 6 and 9 to 12.
// Both must be stored, so the positions count when rows are told apart, while adding the second
// row again is skipped as a duplicate.
void TestMainWindowClipboard::same_texts_at_other_positions_are_other_rows()
{
    QStandardItemModel source;
    source.setHorizontalHeaderLabels({"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"});
    for (const int start : {3, 9}) {
        QList<QStandardItem *> items;
        for (const char *text : {"A", "left", "tok", "right", "f.txt", "7"}) {
            items << new QStandardItem(text);
        }
        // Index 2 is the Token column. The positions sit in roles the table does not display, so
        // the two rows look identical to the user.
        items[2]->setData(start, Qt::UserRole);
        items[2]->setData(start + 3, Qt::UserRole + 1);
        source.appendRow(items);
    }
    window_->table_results_concordance->setModel(&source);
    window_->add_concordance_rows_to_clipboard({0, 1});
    QCOMPARE(clipboard()->total_row_count(), 2);
    window_->add_concordance_rows_to_clipboard({1});
    QCOMPARE(clipboard()->total_row_count(), 2);
    // The toast ends with the measured time, which differs from run to run, so only the part
    // before it is compared.
    QVERIFY(toasts_.last().startsWith(QStringLiteral("Skipped 1 result already in the clipboard. Time: ")));
    // The source model lives on this function's stack, so the window's table lets go of it before
    // it is destroyed.
    window_->table_results_concordance->setModel(nullptr);
}

// The rows cover the singular and plural forms, the thousands separator and the rounding to two
// decimals, where 0.004 becomes 0.00. When some rows are added and some skipped, the clipboard is
// named once, in the part about the skipped ones.
void TestMainWindowClipboard::addition_toast_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("toast");
    QTest::newRow("one added") << 1 << 0 << 0.004 << "Added 1 result to the VELDRAN Clipboard. Time: 0.00 seconds.";
    QTest::newRow("only skipped") << 0 << 3 << 1.5 << "Skipped 3 results already in the clipboard. Time: 1.50 seconds.";
    QTest::newRow("both") << 2 << 1 << 0.25
                          << "Added 2 results. Skipped 1 result already in the clipboard. Time: 0.25 seconds.";
    QTest::newRow("thousands") << 1234 << 5 << 0.5
                               << "Added 1,234 results. Skipped 5 results already in the clipboard. Time: 0.50 "
                                  "seconds.";
}

// Calls the toast code directly with fixed numbers, so the time can be compared in full. Joining
// all recorded toasts means a second, unwanted toast would fail the comparison too.
void TestMainWindowClipboard::addition_toast()
{
    QFETCH(int, added);
    QFETCH(int, skipped);
    QFETCH(double, elapsed);
    window_->clipboard_part().clipboard_area().show_add_result(added, skipped, elapsed);
    QTEST(toasts_.join('|'), "toast");
}

// Goes through the immediate path with unordered and repeated row numbers: four numbers lead to
// three stored rows. The second half asks for rows that are already there, which must leave both
// the content and the project's dirty flag alone.
void TestMainWindowClipboard::addition_at_once()
{
    show_results(20);
    // 7, 3, 7, 5: each once, in ascending order.
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows(std::vector<int64_t>{7, 3, 7, 5}));
    QCOMPARE(clipboard()->total_row_count(), 3);
    QStringList tokens;
    for (int row = 0; row < clipboard()->rowCount(); ++row) {
        // Column 2 holds the token, whose text names the source row it came from.
        tokens << clipboard()->index(row, 2).data().toString();
    }
    QCOMPARE(tokens, (QStringList{"w3", "w5", "w7"}));
    QVERIFY(toasts_.last().startsWith(QStringLiteral("Added 3 results to the VELDRAN Clipboard. Time: ")));
    // The area keeps a size estimate of its own, and after an addition it has to agree with the
    // model's.
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), clipboard()->estimated_bytes());
    QVERIFY(window_->clipboard_part().clipboard_area().estimated_bytes() > 0);
    QVERIFY(window_->clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    QVERIFY(window_->clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled());

    // All known already: nothing stored, the project not marked.
    window_->project_part().mark_project_clean();
    window_->add_concordance_rows_to_clipboard({3, 5});
    QCOMPARE(clipboard()->total_row_count(), 3);
    QVERIFY(!window_->shared_state.project_dirty);
    QVERIFY(toasts_.last().startsWith(QStringLiteral("Skipped 2 results already in the clipboard.")));
}

// Three reasons to refuse: no results in the table at all, results but no rows asked for, and a
// clipboard export waiting in the queue. The first two share one message, and in none of them may
// a row be stored.
void TestMainWindowClipboard::addition_refusals()
{
    window_->add_concordance_rows_to_clipboard({1});
    QCOMPARE(toasts_.takeLast(), QStringLiteral("Select one or more concordance results first."));
    show_results(5);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows());
    QCOMPARE(toasts_.takeLast(), QStringLiteral("Select one or more concordance results first."));

    // One heavy operation runs at a time. The request returns true for word_list, which starts at
    // once, and false for the export, which has to queue behind it. A merely queued export already
    // blocks the addition.
    QVERIFY(window_->request_heavy_operation("word_list", "Word list", [] { return true; }));
    QVERIFY(!window_->request_heavy_operation("clipboard_export", "Clipboard export", [] { return true; }));
    window_->add_concordance_rows_to_clipboard({1});
    QCOMPARE(toasts_.takeLast(),
             QStringLiteral("The Clipboard cannot be changed while its export is queued or running."));
    QCOMPARE(clipboard()->total_row_count(), 0);
    // Withdrawn before word_list finishes, so nothing is waiting when the lane becomes free.
    window_->cancel_queued_heavy_operation("clipboard_export");
    window_->services_shared().finish_heavy_operation("word_list");
}

// Walks through the life of an addition job: the size at which it starts, what is refused and
// suspended while it runs, what must be restored afterwards, and how a queued one is withdrawn.
void TestMainWindowClipboard::addition_as_a_job()
{
    show_results(5000);
    // 4,999 rows are added at once; 5,000 run as a job that holds the lane until it ends.
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 4999));
    QVERIFY(window_->clipboard_part().clipboard_area().add_job() == nullptr);
    QCOMPARE(clipboard()->total_row_count(), 4999);
    // Emptied so that all 5,000 rows of the next addition are new; otherwise 4,999 of them would
    // be skipped as duplicates and the toast would give other numbers.
    window_->clipboard_shared().reset_clipboard_model();

    window_->project_part().mark_project_clean();
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 5000));
    QVERIFY(window_->clipboard_part().clipboard_area().add_job() != nullptr);
    // The job has not been given the event loop yet, so these checks and the refusals below see it
    // while it is still running. An event loop turn in between could let it finish.
    QVERIFY(window_->services_shared().heavy_operation_is_active("clipboard_add"));
    QVERIFY(window_->clipboard_part().clipboard_area().size_tracking_suspended());
    // A second addition while the job runs is refused; a clear and a delete too.
    window_->add_concordance_rows_to_clipboard({1});
    QCOMPARE(toasts_.takeLast(), QStringLiteral("Results are already being added to the VELDRAN Clipboard."));
    QVERIFY(!window_->clear_clipboard(false));
    QCOMPARE(toasts_.takeLast(),
             QStringLiteral("The Clipboard cannot be cleared while an addition or export is queued or running."));
    wait_for_job();
    QCOMPARE(clipboard()->total_row_count(), 5000);
    // The lane, the size tracking and the project tracking were all taken or suspended for the
    // job. Each has to be back, or later changes would go uncounted or later operations would
    // wait.
    QVERIFY(!window_->services_shared().heavy_operation_is_active("clipboard_add"));
    QVERIFY(!window_->clipboard_part().clipboard_area().size_tracking_suspended());
    QVERIFY(!window_->shared_state._project_tracking_suspended);
    QVERIFY(window_->shared_state.project_dirty);
    // With size tracking suspended the rows were not counted one by one, so the area's figure has
    // to match the model's again at the end.
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), clipboard()->estimated_bytes());
    QVERIFY(toasts_.last().startsWith(QStringLiteral("Added 5,000 results to the VELDRAN Clipboard.")));

    // While another heavy operation runs the addition waits; asking again withdraws it.
    window_->clipboard_shared().reset_clipboard_model();
    QVERIFY(window_->request_heavy_operation("word_list", "Word list", [] { return true; }));
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 5000));
    QVERIFY(window_->services_shared().heavy_operation_is_queued("clipboard_add"));
    // Row 1 is not added by this call: while an addition is queued, a new request only takes the
    // queued one out, whatever rows it names. The count of 0 below confirms it.
    window_->add_concordance_rows_to_clipboard({1});
    QVERIFY(!window_->services_shared().heavy_operation_is_queued("clipboard_add"));
    QCOMPARE(toasts_.last(), QStringLiteral("Clipboard addition removed from the queue."));
    QCOMPARE(clipboard()->total_row_count(), 0);
    window_->services_shared().finish_heavy_operation("word_list");
}

void TestMainWindowClipboard::cancelled_job_adds_nothing_data()
{
    QTest::addColumn<bool>("by_escape");
    QTest::newRow("the popup's Cancel") << false;
    // The key reaches the window, where the results table has it.
    QTest::newRow("Escape in the window") << true;
}

// Cancels a job that has already processed rows and checks that nothing of it remains: the two
// earlier rows, the size estimate and the clean project must be as they were. Both ways of
// cancelling share the same checks.
void TestMainWindowClipboard::cancelled_job_adds_nothing()
{
    QFETCH(bool, by_escape);
    // Above the 5,000 rows at which an addition becomes a job.
    show_results(6000);
    if (by_escape) {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        window_->table_results_concordance->setFocus();
    }
    // Two rows go in first and the project is then marked clean. So the test can tell a cancel
    // that removes only the job's rows from one that empties the clipboard, and a dirty flag at
    // the end can only come from the job.
    window_->add_concordance_rows_to_clipboard({1, 2});
    window_->project_part().mark_project_clean();
    const std::int64_t bytes = window_->clipboard_part().clipboard_area().estimated_bytes();
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 6000));
    QVERIFY(window_->clipboard_part().clipboard_area().add_popup() != nullptr);
    QVERIFY(window_->clipboard_part().clipboard_area().add_job() != nullptr);
    // Without this the job could finish between the wait and the cancel, and the test would then
    // check a completed addition. The job owns the filter, so nothing has to delete it here.
    new HoldAfterFirstSlice(window_->clipboard_part().clipboard_area().add_job());
    // The popup's Cancel button, once the first slice has been added.
    QTRY_VERIFY(window_->clipboard_part().clipboard_area().add_job() &&
                window_->clipboard_part().clipboard_area().add_job()->processed() > 0);
    if (by_escape) {
        // As after the question that started it: the window has the keys, not the popup.
        window_->activateWindow();
        // Activation is granted by the window system some time after it is asked for, so the key
        // press has to wait until the window really has it.
        QTRY_VERIFY(window_->isActiveWindow());
        QVERIFY(!window_->clipboard_part().clipboard_area().add_popup()->isActiveWindow());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        window_->clipboard_part().clipboard_area().add_popup()->cancel_button->click();
    }
    wait_for_job();
    QCOMPARE(clipboard()->total_row_count(), 2);
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), bytes);
    QVERIFY(!window_->shared_state.project_dirty);
    QVERIFY(!window_->shared_state._project_tracking_suspended);
    QVERIFY(!window_->clipboard_part().clipboard_area().size_tracking_suspended());
    QVERIFY(!window_->services_shared().heavy_operation_is_active("clipboard_add"));
    QCOMPARE(toasts_.last(), QStringLiteral("Adding to the VELDRAN Clipboard was cancelled. No results were added."));
    // The lane is free again: the next addition runs.
    window_->add_concordance_rows_to_clipboard({3});
    // Row 3 was part of the cancelled range and still counts as new, so the cancelled job left no
    // trace of it for the duplicate check.
    QCOMPARE(clipboard()->total_row_count(), 3);
}

// File > New while an addition runs: the rows are the old project's, and none may reach
// the new one's Clipboard, its counts or its exports.
void TestMainWindowClipboard::a_new_project_ends_a_running_addition()
{
    // Enough rows for a job of many slices, so that New is likely to be triggered in the middle of
    // it. The wait below makes sure that at least one slice is in.
    show_results(20000);
    window_->project_part().mark_project_clean();
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 20000));
    QTRY_VERIFY(window_->clipboard_part().clipboard_area().add_job() &&
                window_->clipboard_part().clipboard_area().add_job()->processed() > 0);
    window_->actionNew->trigger();
    wait_for_job();
    // Delivers calls that are still posted after the job has ended; a late one could otherwise
    // store rows or show a toast after the checks.
    QCoreApplication::processEvents();
    QCOMPARE(clipboard()->total_row_count(), 0);
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), 0);
    QVERIFY(!window_->shared_state.project_dirty);
    QVERIFY(!window_->services_shared().heavy_operation_is_active("clipboard_add"));
    // An "Added" toast would report the old project's rows to the user of the new one. Other
    // toasts are allowed.
    for (const QString &toast : std::as_const(toasts_)) {
        QVERIFY2(!toast.startsWith(QStringLiteral("Added")), qPrintable(toast));
    }
    // The new project's own additions run as usual.
    show_results(3);
    window_->add_concordance_rows_to_clipboard({1});
    QCOMPARE(clipboard()->total_row_count(), 1);
}

// A disk that fills while the job writes (here a file size limit, which fails SQLite's
// writes alike): the clipboard keeps exactly the rows it had, and says so in its counts.
void TestMainWindowClipboard::a_job_that_runs_out_of_room_keeps_the_rows_before_it()
{
    show_results(20000);
    window_->add_concordance_rows_to_clipboard({1, 2});
    window_->project_part().mark_project_clean();
    const std::int64_t bytes = window_->clipboard_part().clipboard_area().estimated_bytes();
    // Filled while the notice is open, which happens inside the wait below, and looked at only
    // afterwards. The script clicks OK itself, because the notice would otherwise wait for a user.
    QString notice;
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notice](VeldranPopupWindow &popup) { notice = veldran::test::prompt_text(popup); },
                              PromptScript::click(QStringLiteral("OK"))));
    // The limit is 524,288 bytes, too little for the 20,000 rows of the job. The two rows added
    // before it went in without a limit.
    veldran::test::FileSizeLimit limit(512 * 1024);
    // Where the limit could not be set, the test stops here; the job would otherwise succeed and
    // the checks below would say nothing about a full disk.
    QVERIFY(limit.active());
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 20000));
    wait_for_job();
    // Lifted before the checks, so that the last addition of the test can write again.
    limit.lift();
    QVERIFY2(notice.contains(QStringLiteral("VELDRAN could not finish adding results to the Clipboard.")),
             qPrintable(notice));
    QCOMPARE(clipboard()->total_row_count(), 2);
    QCOMPARE(clipboard()->estimated_bytes(), bytes);
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), bytes);
    // The bulk write has to be closed after the failure as well; the model must not be left in the
    // middle of it for the next addition.
    QVERIFY(!clipboard()->bulk_active());
    QVERIFY(!window_->shared_state.project_dirty);
    // With room again the next addition goes in.
    window_->add_concordance_rows_to_clipboard({3});
    QCOMPARE(clipboard()->total_row_count(), 3);
}

// An empty answer stands for the Escape key; any other is the label of the button to click, so it
// has to match the label exactly, including the single ellipsis character in the export button's
// text.
void TestMainWindowClipboard::large_addition_prompt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<bool>("job_started");
    QTest::newRow("escape") << QString() << false << false;
    QTest::newRow("cancel") << "Cancel" << false << false;
    QTest::newRow("export") << QString::fromUtf8("Export Results\u2026") << true << false;
    QTest::newRow("add anyway") << "Add Anyway" << false << true;
}

// Asks for 100,000 rows and follows each answer. Escape and Cancel do nothing, the export writes
// the results to a file in place of storing them, and only Add Anyway starts a job. In all four
// cases the clipboard ends up empty, the last because its job is cancelled.
void TestMainWindowClipboard::large_addition_prompt()
{
    QFETCH(QString, answer);
    QFETCH(bool, exported);
    QFETCH(bool, job_started);
    show_results(100000);
    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("all.csv"));
    QString statement;
    // Takes the place of the file dialog, which would block the test, and always answers with the
    // file in the temporary folder.
    window_->save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) {
        return destination;
    };
    script_->expect(
        "VeldranDecisionPrompt", "Large Clipboard Addition",
        PromptScript::inspect([&](VeldranPopupWindow &popup) { statement = veldran::test::prompt_text(popup); },
                              answer.isEmpty() ? PromptScript::key(Qt::Key_Escape) : PromptScript::click(answer)));
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 100000));
    QVERIFY2(statement.contains(QStringLiteral("You are about to add as many as 100,000 results to the VELDRAN "
                                               "Clipboard.")),
             qPrintable(statement));
    // The export counts as begun if it has a job or if it holds the lane, so the check does not
    // depend on which of the two is seen first.
    QCOMPARE(window_->clipboard_part().clipboard_area().csv_export_job() != nullptr ||
                 window_->services_shared().heavy_operation_is_active("csv_export"),
             exported);
    QCOMPARE(window_->clipboard_part().clipboard_area().add_job() != nullptr, job_started);
    // The warning counts as shown only when the user chose to add anyway; after any other answer
    // the area has not recorded it.
    QCOMPARE(window_->clipboard_part().clipboard_area().capacity_warning_shown(), job_started);
    if (exported) {
        QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().csv_export_job() == nullptr, 60000);
        QFile file(destination);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One line break for the heading line and one for each of the 100,000 rows.
        QCOMPARE(file.readAll().count('\n'), 100001);
    }
    if (job_started) {
        window_->clipboard_part().clipboard_area().add_job()->cancel(false);
        wait_for_job();
    }
    QCOMPARE(clipboard()->total_row_count(), 0);
}

// Covers an empty selection, a selection made out of order, a refusal while an addition is queued,
// and the deletion itself. The refusal comes before the deletion with the same three rows
// selected, so it also shows that a refused delete keeps the selection.
void TestMainWindowClipboard::deleting_selected_rows()
{
    show_results(12);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 12));
    toasts_.clear();
    QCOMPARE(window_->clipboard_part().clipboard_area().delete_selected_rows(), 0);
    QCOMPARE(toasts_.takeLast(), QStringLiteral("Select one or more clipboard rows to delete."));

    QItemSelectionModel *selection = window_->table_results_to_export->selectionModel();
    for (const int row : {8, 3, 7}) {
        // Select without Clear adds to what is already selected, and Rows extends each index to
        // its whole row. The rows are picked as 8, 3, 7 and must come back as 3, 7, 8.
        selection->select(clipboard()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCOMPARE(window_->clipboard_part().clipboard_area().selected_rows(), (std::vector<int>{3, 7, 8}));

    // Busy: refused, nothing deleted.
    QVERIFY(window_->request_heavy_operation("word_list", "Word list", [] { return true; }));
    QVERIFY(!window_->request_heavy_operation("clipboard_add", "Clipboard addition", [] { return true; }));
    QCOMPARE(window_->clipboard_part().clipboard_area().delete_selected_rows(), 0);
    QCOMPARE(toasts_.takeLast(),
             QStringLiteral("The Clipboard cannot be changed while an addition or export is queued or running."));
    QCOMPARE(clipboard()->total_row_count(), 12);
    window_->cancel_queued_heavy_operation("clipboard_add");
    window_->services_shared().finish_heavy_operation("word_list");

    window_->project_part().mark_project_clean();
    QCOMPARE(window_->clipboard_part().clipboard_area().delete_selected_rows(), 3);
    QCOMPARE(toasts_.takeLast(), QStringLiteral("Deleted 3 clipboard row(s)."));
    QStringList tokens;
    for (int row = 0; row < clipboard()->rowCount(); ++row) {
        tokens << clipboard()->index(row, 2).data().toString();
    }
    // The remaining nine rows keep their order. If a row number were used after an earlier
    // deletion had shifted the rows, other tokens would be missing here.
    QCOMPARE(tokens, (QStringList{"w0", "w1", "w2", "w4", "w5", "w6", "w9", "w10", "w11"}));
    QVERIFY(window_->shared_state.project_dirty);
}

// Column 0 stands for ordinary text and column 2 for the token, which has the accent colour. The
// same rows are read under both themes, so the model has to hand out new colours without being
// filled again.
void TestMainWindowClipboard::appearance_pass_colours_the_clipboard()
{
    show_results(2);
    window_->add_concordance_rows_to_clipboard({0, 1});
    const auto colour = [this](int column) {
        return clipboard()->index(0, column).data(Qt::ForegroundRole).value<QColor>().name();
    };
    window_->apply_appearance(QStringLiteral("light"), false);
    QCOMPARE(colour(0), QStringLiteral("#202124"));
    QCOMPARE(colour(2), window_->accent_colors().base.name());
    window_->apply_appearance(QStringLiteral("dark"), false);
    QCOMPARE(colour(0), QStringLiteral("#ffffff"));
    QCOMPARE(colour(2), window_->accent_colors().token_dark.name());
}

// Goes from the cases that keep the rows to the one that removes them: an empty clipboard, a
// prompt answered with No or Escape, and an export in the queue. Only the Yes at the end clears
// it.
void TestMainWindowClipboard::clearing()
{
    QVERIFY(!window_->clear_clipboard());
    QCOMPARE(toasts_.takeLast(), QStringLiteral("The VELDRAN Clipboard is already empty."));

    show_results(4);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 4));
    toasts_.clear();
    script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::click("No"));
    QVERIFY(!window_->clear_clipboard());
    script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::key(Qt::Key_Escape));
    QVERIFY(!window_->clear_clipboard());
    QCOMPARE(clipboard()->total_row_count(), 4);
    // Declining is silent: neither No nor Escape shows a toast.
    QCOMPARE(toasts_, QStringList());

    // A clipboard export waiting in the queue keeps every row.
    QVERIFY(window_->request_heavy_operation("word_list", "Word list", [] { return true; }));
    QVERIFY(!window_->request_heavy_operation("clipboard_export", "Clipboard export", [] { return true; }));
    QVERIFY(!window_->clear_clipboard(false));
    QCOMPARE(toasts_.takeLast(),
             QStringLiteral("The Clipboard cannot be cleared while an addition or export is queued or running."));
    window_->cancel_queued_heavy_operation("clipboard_export");
    window_->services_shared().finish_heavy_operation("word_list");
    QCOMPARE(clipboard()->total_row_count(), 4);

    // Set by hand, since four rows would never raise the warning. Clearing has to reset it, so
    // that a clipboard filled anew can warn again.
    window_->clipboard_part().clipboard_area().set_capacity_warning_shown(true);
    // The card's clear button asks the same question.
    script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::click("Yes"));
    // click() does nothing on a disabled button, so this check keeps such a case from showing up
    // later as a puzzling missing toast.
    QVERIFY(window_->clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    window_->clipboard_part().clipboard_area().card().calm_clipboard_clear_button->click();
    QCOMPARE(toasts_.takeLast(), QStringLiteral("VELDRAN Clipboard cleared."));
    QCOMPARE(clipboard()->total_row_count(), 0);
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), 0);
    QVERIFY(!window_->clipboard_part().clipboard_area().capacity_warning_shown());
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("clipboard_clear"));
    // The clear registers itself as a direct operation while it works and has to take that back at
    // the end.
    QVERIFY(!window_->services_part().services_area().direct_operation());
    QVERIFY(!window_->clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled());
}

// Clearing is tied to a successful export: the rows may go only once they are in the file. On an
// empty clipboard it returns false without a toast.
void TestMainWindowClipboard::clearing_after_export()
{
    QVERIFY(!window_->clipboard_part().clipboard_area().clear_after_successful_export());
    QCOMPARE(toasts_, QStringList());
    show_results(12);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 12));
    toasts_.clear();
    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("clip.csv"));
    window_->save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) {
        return destination;
    };
    QVERIFY(window_->export_clipboard(false, true));
    // The order matters: the export is reported first and the clearing after it.
    QCOMPARE(toasts_, (QStringList{"Exported 12 row(s) to clip.csv.", "Export complete. VELDRAN Clipboard cleared."}));
    QCOMPARE(clipboard()->total_row_count(), 0);

    // A failed export leaves the clipboard as it was.
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 12));
    // An ordinary file called "blocked" stands where the next path needs a folder, so
    // "blocked/clip.csv" cannot be created. This fails for any user, whereas removed write
    // permissions would not stop an administrator.
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString failing = folder.filePath(QStringLiteral("blocked/clip.csv"));
    window_->save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) { return failing; };
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::click("OK"));
    QVERIFY(!window_->export_clipboard(false, true));
    QCOMPARE(clipboard()->total_row_count(), 12);
}

// Saves a picture of the table's second page and checks the paging on the way: 1,500 rows make a
// full page of 1,000 and one of 500.
void TestMainWindowClipboard::screenshot()
{
    show_results(1500);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows::range(0, 1500), false, true);
    QVERIFY(window_->clipboard_part().clipboard_area().add_job() == nullptr);
    QCOMPARE(clipboard()->total_row_count(), 1500);
    clipboard()->set_page_index(1);
    // rowCount() counts the rows of the current page, while total_row_count() counts the whole
    // clipboard. The vertical heading continues across pages, so the second page starts at 1001.
    QCOMPARE(clipboard()->rowCount(), 500);
    QCOMPARE(clipboard()->headerData(0, Qt::Vertical).toInt(), 1001);
    // Every tab page on the way to the clipboard table is made current.
    for (QWidget *page = window_->table_results_to_export; page != nullptr; page = page->parentWidget()) {
        // A QTabWidget keeps its pages in an inner stack, so the tab widget is the grandparent of
        // a page. The loop goes on up to the window, which brings nested tabs to the front as
        // well.
        QWidget *stack = page->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack != nullptr ? stack->parentWidget() : nullptr)) {
            tabs->setCurrentWidget(page);
        }
    }
    window_->resize(1280, 820);
    window_->show();
    // A table on a hidden page or in a window not yet exposed may not have its final layout, so
    // the picture is taken only after this wait and one more round of events.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCoreApplication::processEvents();
    QTableView *view = window_->table_results_to_export;
    const QImage image = view->grab().toImage();
    QVERIFY(!image.isNull());
    QCOMPARE(view->verticalHeader()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1001"));
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("clipboard-table.png"))));
}

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// below it, where the full class is known.
QTEST_MAIN(TestMainWindowClipboard)
#include "test_main_window_clipboard.moc"
