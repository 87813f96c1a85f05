/*
 * Runs ClipboardAddJob against a real ClipboardTableModel and checks what it adds, skips, reports
 * and undoes. A Window supplies the job's callbacks and records what they are told, so a test can
 * read the outcome from the finished signal, the Window and the clipboard itself. The rows come
 * from the record_of_row callback by number, which is why the source models can stay without cell
 * text. The job works in slices, so a test starts it and lets events run before it judges the end.
 */
#include "clipboard_fixture.h"

#include "models/clipboard_add_job.h"

#include <QStandardItemModel>
#include <QtTest>

#include <stdexcept>

using namespace veldran;
using namespace veldran::test;
using veldran::models::ClipboardAddHooks;
using veldran::models::ClipboardAddJob;
using veldran::models::ClipboardRowSet;
using veldran::models::ClipboardTableModel;

namespace {

// What the window would do and show, kept for the test to read.
struct Window {
    // Counters rather than flags, so that a callback made twice shows up as 2 and fails the
    // comparison with 1.
    int suspended = 0;
    int restored = 0;
    int dirty = 0;
    int recalculated = 0;
    QStringList toasts;
    QStringList notices;
    QStringList results;
    QStringList performance;
    QList<qlonglong> progress;
    std::vector<std::int64_t> unchecked;
    // A clock the test controls: it moves on by tick at each reading. With the default tick of 0
    // no time passes, so slices end by row count and not by the speed of the machine.
    double clock = 0.0;
    double tick = 0.0;
    // No row has the number -1, so by default nothing fails.
    std::int64_t failing_row = -1;

    // The callbacks capture this, so the Window must stay in place and outlive their use by the
    // job.
    ClipboardAddHooks hooks()
    {
        ClipboardAddHooks hooks;
        // The throw stands for a result that cannot be read in the middle of a run; its text must
        // reach the notice shown to the user.
        hooks.record_of_row = [this](std::int64_t row) -> models::ClipboardInput {
            if (row == failing_row)
                throw std::runtime_error("row unreadable");
            return numbered_row(static_cast<int>(row));
        };
        hooks.suspend_owner_state = [this] { ++suspended; };
        hooks.restore_owner_state = [this] { ++restored; };
        hooks.set_progress = [this](std::int64_t processed, std::int64_t) { progress << processed; };
        hooks.uncheck_rows = [this](const ClipboardRowSet &rows) { unchecked = rows.to_vector(); };
        hooks.mark_project_dirty = [this] { ++dirty; };
        hooks.recalculate_size = [this] { ++recalculated; };
        // The elapsed time is left out of the string, and success prints as 1 or 0: "Clipboard
        // add|1|3800".
        hooks.record_performance = [this](const QString &name, double, bool success, std::int64_t count) {
            performance << QStringLiteral("%1|%2|%3").arg(name).arg(success).arg(count);
        };
        hooks.show_result = [this](std::int64_t added, std::int64_t skipped, double) {
            results << QStringLiteral("%1/%2").arg(added).arg(skipped);
        };
        hooks.display_file_status = [this](const QString &text) { notices << text; };
        hooks.show_toast = [this](const QString &text, int ms) { toasts << QStringLiteral("%1|%2").arg(text).arg(ms); };
        hooks.clock = [this] {
            clock += tick;
            return clock;
        };
        return hooks;
    }
};

// Returns the arguments of the first finished signal: success, rows added, rows skipped. After a
// timeout the list is empty, and value(0).toBool() then reads as false.
QList<QVariant> run(ClipboardAddJob *job)
{
    // The spy is connected before start(), so a job that finishes inside start() is noticed too;
    // waiting for a second signal would then run into the timeout.
    QSignalSpy finished(job, &ClipboardAddJob::finished);
    job->start();
    if (finished.isEmpty())
        finished.wait(30000);
    return finished.isEmpty() ? QList<QVariant>() : finished.first();
}

}  // namespace

class TestClipboardAddJob : public QObject {
    Q_OBJECT

private slots:
    void row_sets();
    void adds_in_slices_and_counts_duplicates();
    void all_duplicates_leave_the_project_clean();
    void cancel_and_failure_roll_everything_back_data();
    void cancel_and_failure_roll_everything_back();
    void slow_rows_take_one_slice_each();
};

void TestClipboardAddJob::row_sets()
{
    const ClipboardRowSet range = ClipboardRowSet::range(10, 3);
    QVERIFY(range.is_range());
    QCOMPARE(range.to_vector(), (std::vector<std::int64_t>{10, 11, 12}));
    // The set drops the second 5 and sorts the rest to 2, 5, 9, so index 1 holds 5.
    const ClipboardRowSet rows = ClipboardRowSet::of({5, 2, 5, 9});
    QCOMPARE(rows.size(), 3LL);
    QCOMPARE(rows.at(1), 5LL);
    // A negative count gives an empty range instead of a negative size.
    QCOMPARE(ClipboardRowSet::range(0, -4).size(), 0LL);
}

void TestClipboardAddJob::adds_in_slices_and_counts_duplicates()
{
    QStandardItemModel source(5000, 6);
    ClipboardTableModel clipboard;
    // These rows equal source rows 3800 to 4999, so of 5000 offered rows 1200 are duplicates and
    // 3800 are new.
    clipboard.append_records(numbered_rows(3800, 1200));
    Window window;
    QObject owner;
    auto *job = new ClipboardAddJob(&owner, &clipboard, &source, ClipboardRowSet::range(0, 5000), window.hooks(), true);
    // Connected after the clipboard was filled, so that the count covers the job alone.
    QSignalSpy content(&clipboard, &ClipboardTableModel::contentChanged);
    const QList<QVariant> finished = run(job);
    QCOMPARE(finished.value(0).toBool(), true);
    QCOMPARE(finished.value(1).toLongLong(), 3800LL);
    QCOMPARE(finished.value(2).toLongLong(), 1200LL);
    // A slice takes at most 2000 rows here, and the last one the remaining 1000. Duplicates count
    // as processed.
    QCOMPARE(window.progress, (QList<qlonglong>{0, 2000, 4000, 5000}));
    QCOMPARE(clipboard.total_row_count(), 5000LL);
    // Three slices added rows, yet views hear of one change, as the job adds in bulk.
    QCOMPARE(content.count(), 1);
    QCOMPARE(window.dirty, 1);
    QCOMPARE(window.suspended, 1);
    QCOMPARE(window.restored, 1);
    // Skipped duplicates are unchecked along with the added rows.
    QCOMPARE(window.unchecked.size(), size_t(5000));
    QCOMPARE(window.results, QStringList{"3800/1200"});
    QCOMPARE(window.performance, QStringList{"Clipboard add|1|3800"});
    // A late slice or cancel changes nothing.
    job->_add_next_batch();
    job->cancel();
    QVERIFY(window.toasts.isEmpty());
    QCOMPARE(clipboard.total_row_count(), 5000LL);
}

void TestClipboardAddJob::all_duplicates_leave_the_project_clean()
{
    QStandardItemModel source(30, 6);
    ClipboardTableModel clipboard;
    clipboard.append_records(numbered_rows(0, 30));
    Window window;
    QObject owner;
    const QList<QVariant> finished =
        run(new ClipboardAddJob(&owner, &clipboard, &source, ClipboardRowSet::of({4, 1, 4}), window.hooks(), true));
    QCOMPARE(finished.value(1).toLongLong(), 0LL);
    // The repeated 4 is dropped by the row set before the job sees it, so two rows are skipped and
    // not three.
    QCOMPARE(finished.value(2).toLongLong(), 2LL);
    QCOMPARE(window.dirty, 0);
    QCOMPARE(window.unchecked, (std::vector<std::int64_t>{1, 4}));
    // No rows: done in the first slice.
    Window empty;
    QCOMPARE(run(new ClipboardAddJob(&owner, &clipboard, &source, ClipboardRowSet::range(0, 0), empty.hooks()))
                 .value(0)
                 .toBool(),
             true);
}

// Each ending breaks off the run in its own way; the checks on the rollback are shared, and the
// messages differ.
void TestClipboardAddJob::cancel_and_failure_roll_everything_back_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("quiet cancel") << "quiet";
    QTest::newRow("error in the third slice") << "error";
    QTest::newRow("results re-sorted between slices") << "resort";
    QTest::newRow("clipboard gone") << "gone";
}

void TestClipboardAddJob::cancel_and_failure_roll_everything_back()
{
    QFETCH(QString, ending);
    QStandardItemModel source(6000, 1);
    auto clipboard = std::make_unique<ClipboardTableModel>();
    // Row numbers far above the source's 6000, so no offered row is a duplicate and the 7 rows
    // must be all that remains.
    clipboard->append_records(numbered_rows(100000, 7));
    const std::int64_t estimate = clipboard->estimated_bytes();
    Window window;
    // Slices cover 2000 rows, so row 4500 falls in the third (4000 to 5999), after two slices have
    // already added theirs.
    if (ending == "error")
        window.failing_row = 4500;
    QObject owner;
    auto *job =
        new ClipboardAddJob(&owner, clipboard.get(), &source, ClipboardRowSet::range(0, 6000), window.hooks(), true);
    QSignalSpy finished(job, &ClipboardAddJob::finished);
    job->start();
    // The first progress entry is the 0 at the start, so a second one means that a slice has been
    // added and there is something to roll back. The other condition ends the wait if the job is
    // over already.
    QTRY_VERIFY(window.progress.size() >= 2 || !finished.isEmpty());
    if (ending == "cancel")
        job->cancel();
    else if (ending == "quiet")
        job->cancel(false);
    else if (ending == "resort")
        source.sort(0);
    else if (ending == "gone")
        clipboard.reset();
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().value(0).toBool(), false);
    QCOMPARE(finished.first().value(1).toLongLong(), 0LL);
    // The owner's state has to come back on failure as well, or it would stay suspended.
    QCOMPARE(window.restored, 1);
    QCOMPARE(window.dirty, 0);
    QVERIFY(window.unchecked.empty());
    QCOMPARE(window.performance, QStringList{"Clipboard add|0|0"});
    // In the "gone" case the model was destroyed above, so there is nothing left to inspect.
    if (clipboard) {
        QCOMPARE(clipboard->total_row_count(), 7LL);
        // The size estimate is kept as a running total, so it has to be rolled back together with
        // the rows.
        QCOMPARE(clipboard->estimated_bytes(), estimate);
        QVERIFY(!clipboard->bulk_active());
    }
    // The 6000 at the end of the toast is its duration in milliseconds, not the number of rows.
    if (ending == "cancel")
        QCOMPARE(window.toasts,
                 QStringList{"Adding to the VELDRAN Clipboard was cancelled. No results were added.|6000"});
    else
        QVERIFY(window.toasts.isEmpty());
    if (ending == "error")
        QCOMPARE(window.notices,
                 QStringList{"VELDRAN could not finish adding results to the Clipboard.\n\nrow unreadable"});
    if (ending == "resort" || ending == "gone")
        QCOMPARE(window.notices.size(), 1);
}

void TestClipboardAddJob::slow_rows_take_one_slice_each()
{
    QStandardItemModel source(3, 1);
    ClipboardTableModel clipboard;
    Window window;
    // Each reading of the clock adds 1.0, which uses up a slice's time after a single row. Every
    // slice must still take one row, or the job would never end.
    window.tick = 1.0;
    QObject owner;
    auto *job = new ClipboardAddJob(&owner, &clipboard, &source, ClipboardRowSet::range(0, 3), window.hooks());
    QSignalSpy finished(job, &ClipboardAddJob::finished);
    job->start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window.progress, (QList<qlonglong>{0, 1, 2, 3}));
    QCOMPARE(clipboard.total_row_count(), 3LL);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestClipboardAddJob)
#include "test_clipboard_add_job.moc"
