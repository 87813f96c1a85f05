/*
 * Runs the workbook export job from start to release against a fake window and a temporary folder.
 * The job reports to the owner interface while its worker writes in another thread, so the tests
 * turn the event loop with the QTRY macros until `finished` arrives, then compare the recorded
 * calls and the files left in the folder. Where timing matters, the worker is held inside one of
 * its own progress signals, so that a cancel, a shutdown or a deletion lands at a known stage.
 * Started jobs without a parent are never deleted here: they go away by themselves after the
 * outcome.
 */
#include "worker/statistics_workbook_export_job.h"

#include "worker/statistics_workbook_export_worker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace veldran;

namespace {

// Records what the job asks of its window, one line per call.
class FakeOwner : public StatisticsWorkbookExportOwner {
public:
    // Compared as literal text and in order, so a changed wording or a changed sequence in the job
    // both fail a test.
    QStringList calls;
    // Runs inside the hide call, after "hide" is recorded, which lets a test act while the job is
    // still handling its outcome. Empty by default.
    std::function<void()> on_hide;

    void show_statistics_export_progress(StatisticsWorkbookExportJob *, int total) override
    {
        calls << QStringLiteral("show %1").arg(total);
    }
    void update_statistics_export_progress(const QString &stage, int processed, int total) override
    {
        calls << QStringLiteral("progress %1 %2/%3").arg(stage).arg(processed).arg(total);
    }
    void set_statistics_export_cancelling() override { calls << QStringLiteral("cancelling"); }
    void hide_statistics_export_progress() override
    {
        calls << QStringLiteral("hide");
        if (on_hide) {
            on_hide();
        }
    }
    void show_toast(const QString &message, int duration_ms) override
    {
        calls << QStringLiteral("toast %1 %2").arg(message).arg(duration_ms);
    }
    void display_file_status(const QString &message) override { calls << QStringLiteral("notice %1").arg(message); }
    void record_performance(const QString &operation, double seconds, bool success, int result_count) override
    {
        // A failing QVERIFY returns from this method only: the performance line is then missing
        // from `calls` and the test is marked failed. The measured time varies from run to run, so
        // it is checked here and kept out of the text.
        QVERIFY(seconds >= 0.0);
        calls << QStringLiteral("performance %1 %2 %3").arg(operation).arg(success).arg(result_count);
    }
    void finish_heavy_operation(const QString &key) override { calls << QStringLiteral("finish %1").arg(key); }
    void forget_statistics_export_job(StatisticsWorkbookExportJob *) override { calls << QStringLiteral("forget"); }
    void refresh_statistics_actions() override { calls << QStringLiteral("refresh"); }
};

// The job's total is one unit for the summary plus one for each text and speaker row, so
// record_with(2, 1) gives 4 and record_with(50, 50) gives 101.
CorpusStatisticsRecordPtr record_with(int texts, int speakers)
{
    auto record = std::make_shared<CorpusStatisticsRecord>();
    for (int i = 0; i < texts; ++i) {
        record->texts.push_back({QStringLiteral("text %1").arg(i), 10, 1.0, 1, 1, 1.0});
    }
    for (int i = 0; i < speakers; ++i) {
        record->speakers.push_back({QStringLiteral("S%1").arg(i), 10, 1.0, 1, 1, 1.0});
    }
    return record;
}

// Hidden entries are listed too, so a temporary file left beside the workbook would show up.
// Sorting by name keeps the result comparable.
QStringList folder_entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The file is flushed and closed when `file` goes out of scope, so the contents are on disk before
// a job starts.
void write_file(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// A file that can't be opened reads as empty, so a comparison with "old" fails for a missing file
// as well as for a replaced one.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the worker's thread at its first progress report of `stage` until `release`
// answers true (polled), so a test can act while the export is known to be running.
void hold_at(StatisticsWorkbookExportJob *job, const QString &stage, std::atomic<bool> &reached,
             std::function<bool()> release)
{
    // The direct connection runs the lambda in the thread that emits the signal, so waiting here
    // blocks the worker and leaves the test's thread free. `reached` is held by reference and must
    // outlive the export.
    QObject::connect(
        job->worker(), &StatisticsWorkbookExportWorker::progress, job->worker(),
        [&reached, stage, release](const QString &current, int, int) {
            // The exchange is evaluated only for the wanted stage, and it returns false just once.
            // With 50 text rows, "Writing Text Files" is reported many times, but only the first
            // report waits.
            if (current != stage || reached.exchange(true)) {
                return;
            }
            QElapsedTimer waited;
            waited.start();
            // The wait ends after 20 seconds even if `release` never answers true, so the worker
            // can't block a waiting shutdown or destructor for good.
            while (!release() && waited.elapsed() < 20000) {
                QThread::msleep(1);
            }
        },
        Qt::DirectConnection);
}

// The four closing calls, the same for success, cancellation and failure. The count is the job's
// full total even when nothing was written. The performance text is built as in
// FakeOwner::record_performance, so both must change together.
const QStringList release_calls(bool succeeded, int total)
{
    return {QStringLiteral("forget"), QStringLiteral("performance Statistics export %1 %2").arg(succeeded).arg(total),
            QStringLiteral("finish statistics_export"), QStringLiteral("refresh")};
}

}  // namespace

class TestStatisticsWorkbookExportJob : public QObject {
    Q_OBJECT

private slots:
    void closing_texts();
    void completion_is_reported_once_and_released();
    // Qt Test pairs this with cancellation() by the `_data` suffix and runs the test once for each
    // row.
    void cancellation_data();
    void cancellation();
    void failure_shows_the_message();
    void cancel_after_the_last_check_still_completes();
    void progress_behind_an_outcome_is_ignored();
    void shutdown_cancels_and_waits_for_a_running_export();
    void destroying_a_running_job_waits_for_its_thread();
};

void TestStatisticsWorkbookExportJob::closing_texts()
{
    // Only the file name goes into the toast; the folders before it are dropped.
    QCOMPARE(statistics_export_success_toast(QStringLiteral("/home/a/b/Report 1.xlsx")),
             QStringLiteral("Exported complete Corpus Statistics to Report 1.xlsx."));
    QCOMPARE(statistics_export_failure_notice(QStringLiteral("Disk full")),
             QStringLiteral("VELDRAN could not export the Excel workbook.\n\nDisk full"));
    // A null message leaves the heading and the blank line after it.
    QCOMPARE(statistics_export_failure_notice(QString()),
             QStringLiteral("VELDRAN could not export the Excel workbook.\n\n"));
}

void TestStatisticsWorkbookExportJob::completion_is_reported_once_and_released()
{
    QTemporaryDir dir;
    FakeOwner owner;
    QPointer<StatisticsWorkbookExportJob> job =
        new StatisticsWorkbookExportJob(&owner, nullptr, dir.filePath(QStringLiteral("w.xlsx")), record_with(2, 1), {});
    // One summary unit, two texts and one speaker.
    QCOMPARE(job->total(), 4);
    QSignalSpy finished(job.data(), &StatisticsWorkbookExportJob::finished);
    job->start();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The summary takes unit 1, the texts 2 and 3, the speaker 4. "Finishing Workbook" adds no
    // unit and is reported twice at 4/4. The popup is hidden before the toast, and the release
    // calls come last.
    QCOMPARE(owner.calls, QStringList({"show 4", "progress Preparing Summary 1/4", "progress Writing Text Files 2/4",
                                       "progress Writing Text Files 3/4", "progress Writing Speakers 4/4",
                                       "progress Finishing Workbook 4/4", "progress Finishing Workbook 4/4", "hide",
                                       "toast Exported complete Corpus Statistics to w.xlsx. 6000"}) +
                              release_calls(true, 4));
    // The job has no parent and the test doesn't delete it, so the pointer turns null only because
    // the job releases itself, which may happen after `finished`.
    QTRY_VERIFY(job.isNull());
    QCOMPARE(folder_entries(dir.path()), QStringList{"w.xlsx"});

    // A record without rows counts one unit.
    FakeOwner empty_owner;
    // This job is never started, so the test deletes it; neither construction nor destruction
    // calls the owner.
    auto *empty = new StatisticsWorkbookExportJob(&empty_owner, nullptr, dir.filePath(QStringLiteral("e.xlsx")),
                                                  std::make_shared<CorpusStatisticsRecord>(), {});
    QCOMPARE(empty->total(), 1);
    delete empty;
    QVERIFY(empty_owner.calls.isEmpty());
}

void TestStatisticsWorkbookExportJob::cancellation_data()
{
    QTest::addColumn<bool>("notify");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("calls");
    const QString toast = QStringLiteral("toast Export cancelled. No incomplete workbook was saved. 5000");
    // "cancelling" stands before "show 4" because the test cancels before it starts the job.
    QTest::newRow("from the popup") << true << 1 << QStringList{"cancelling", "show 4", "hide", toast};
    // Both requests reach the owner, but they still lead to a single hide and a single toast.
    QTest::newRow("twice, handled once") << true << 2
                                         << QStringList{"cancelling", "cancelling", "show 4", "hide", toast};
    // Without `notify` only the toast is left out; the popup is still hidden and the job still
    // released.
    QTest::newRow("closing the window: no toast") << false << 1 << QStringList{"cancelling", "show 4", "hide"};
}

void TestStatisticsWorkbookExportJob::cancellation()
{
    QFETCH(bool, notify);
    QFETCH(int, requests);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("w.xlsx"));
    // An earlier workbook at the destination shows whether a cancelled export leaves the existing
    // file alone.
    write_file(destination, "old");
    FakeOwner owner;
    auto *job = new StatisticsWorkbookExportJob(&owner, nullptr, destination, record_with(2, 1), {});
    QSignalSpy finished(job, &StatisticsWorkbookExportJob::finished);
    for (int i = 0; i < requests; ++i) {
        // Cancelling before the start removes any race with the worker, which is why no progress
        // line is expected at all.
        job->cancel(notify);
    }
    job->start();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(owner.calls, calls + release_calls(false, 4));
    QCOMPARE(read_file(destination), QByteArray("old"));
    QCOMPARE(folder_entries(dir.path()), QStringList{"w.xlsx"});
}

void TestStatisticsWorkbookExportJob::failure_shows_the_message()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("folder.xlsx"));
    // A folder that already has the workbook's name makes the write fail.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    FakeOwner owner;
    auto *job = new StatisticsWorkbookExportJob(&owner, nullptr, destination, record_with(1, 1), {});
    QSignalSpy finished(job, &StatisticsWorkbookExportJob::finished);
    job->start();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // One summary unit, one text and one speaker make 3. The failure comes before any progress
    // reaches the owner.
    QCOMPARE(owner.calls.mid(0, 2), QStringList({"show 3", "hide"}));
    // Only the start is compared, as the rest of the message depends on the path. The full text is
    // printed if the check fails.
    QVERIFY2(owner.calls.at(2).startsWith(
                 QStringLiteral("notice VELDRAN could not export the Excel workbook.\n\nCannot write ")),
             qPrintable(owner.calls.at(2)));
    QCOMPARE(owner.calls.mid(3), release_calls(false, 3));
    // The folder is still there and no temporary file remains beside it.
    QCOMPARE(folder_entries(dir.path()), QStringList{"folder.xlsx"});
}

void TestStatisticsWorkbookExportJob::cancel_after_the_last_check_still_completes()
{
    QTemporaryDir dir;
    FakeOwner owner;
    auto *job =
        new StatisticsWorkbookExportJob(&owner, nullptr, dir.filePath(QStringLiteral("w.xlsx")), record_with(1, 0), {});
    std::atomic<bool> reached{false};
    std::atomic<bool> cancelled{false};
    // "Finishing Workbook" is reported after the replace, past every check.
    hold_at(job, QStringLiteral("Finishing Workbook"), reached, [&] { return cancelled.load(); });
    QSignalSpy finished(job, &StatisticsWorkbookExportJob::finished);
    job->start();
    QTRY_VERIFY(reached.load());
    // The worker is held at this point, and `cancelled` is set only after the request, so the
    // export can't move on before the job has been told to cancel.
    job->cancel();
    cancelled = true;
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The outcome decides the closing toast: the workbook is already in place, so success is
    // reported although the owner was also told "cancelling".
    QVERIFY(owner.calls.contains(QStringLiteral("toast Exported complete Corpus Statistics to w.xlsx. 6000")));
    QVERIFY(owner.calls.contains(QStringLiteral("cancelling")));
    QCOMPARE(folder_entries(dir.path()), QStringList{"w.xlsx"});
}

void TestStatisticsWorkbookExportJob::progress_behind_an_outcome_is_ignored()
{
    QTemporaryDir dir;
    FakeOwner owner;
    QPointer<StatisticsWorkbookExportJob> job =
        new StatisticsWorkbookExportJob(&owner, nullptr, dir.filePath(QStringLiteral("w.xlsx")), record_with(1, 0), {});
    // Queued while the outcome is handled, so it arrives after it.
    owner.on_hide = [&] {
        // Called by name through the meta-object, so a renamed method or changed parameter types
        // would make these calls fail at run time, not at compile time. Being queued, they run
        // only after the current handler has returned to the event loop.
        QMetaObject::invokeMethod(job.data(), "_update_progress", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("late")), Q_ARG(int, 1), Q_ARG(int, 2));
        QMetaObject::invokeMethod(job.data(), "_fail", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("late")));
        QMetaObject::invokeMethod(job.data(), "cancel", Qt::QueuedConnection);
    };
    QSignalSpy finished(job.data(), &StatisticsWorkbookExportJob::finished);
    job->start();
    QTRY_COMPARE(finished.count(), 1);
    // Once the job is gone no queued call can reach it, so the checks below see the final list of
    // calls.
    QTRY_VERIFY(job.isNull());
    QCOMPARE(owner.calls.filter(QStringLiteral("late")), QStringList());
    QCOMPARE(owner.calls.filter(QStringLiteral("cancelling")), QStringList());
    // The release calls are the very last ones, so nothing was added behind them. The total is one
    // summary unit plus one text.
    QCOMPARE(owner.calls.mid(owner.calls.size() - 4), release_calls(true, 2));
}

void TestStatisticsWorkbookExportJob::shutdown_cancels_and_waits_for_a_running_export()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("w.xlsx"));
    write_file(destination, "old");
    FakeOwner owner;
    QPointer<StatisticsWorkbookExportJob> job =
        new StatisticsWorkbookExportJob(&owner, nullptr, destination, record_with(50, 50), {});
    std::atomic<bool> reached{false};
    // Shutdown has to request the cancellation before it waits for the thread: the worker is held
    // until that request is visible, so the other order would stall until the hold times out.
    hold_at(job, QStringLiteral("Writing Text Files"), reached, [&] { return job->cancel_requested(); });
    QSignalSpy finished(job.data(), &StatisticsWorkbookExportJob::finished);
    job->start();
    QTRY_VERIFY(reached.load());
    job->shutdown();
    // Checked without QTRY, because the export is over by the time shutdown() returns.
    QCOMPARE(read_file(destination), QByteArray("old"));
    QCOMPARE(folder_entries(dir.path()), QStringList{"w.xlsx"});
    // The outcome still arrives by the event loop, without a toast.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(owner.calls.filter(QStringLiteral("toast")), QStringList());
    QVERIFY(owner.calls.contains(QStringLiteral("hide")));
    QTRY_VERIFY(job.isNull());
}

void TestStatisticsWorkbookExportJob::destroying_a_running_job_waits_for_its_thread()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("w.xlsx"));
    FakeOwner owner;
    // The window owns the job; destroying the window destroys the running job.
    auto *window = new QObject;
    auto *job = new StatisticsWorkbookExportJob(&owner, window, destination, record_with(50, 50), {});
    std::atomic<bool> reached{false};
    // By this stage the 50 text rows have been reported, so the job is destroyed in the middle of
    // its writing. The worker moves on only once the destructor has requested cancellation.
    hold_at(job, QStringLiteral("Writing Speakers"), reached, [&] { return job->cancel_requested(); });
    job->start();
    QTRY_VERIFY(reached.load());
    delete window;
    // Delivers whatever is still queued, so a late call to the owner would be recorded before the
    // checks.
    QCoreApplication::processEvents();
    // The folder was empty at the start, so neither a workbook nor a partial file may remain.
    QCOMPARE(folder_entries(dir.path()), QStringList());
    // Nothing reaches the owner once it starts going away.
    QCOMPARE(owner.calls.first(), QStringLiteral("show 101"));
    // Progress recorded before the deletion may be in the list, so only these closing calls are
    // filtered for.
    QCOMPARE(owner.calls.filter(QRegularExpression(QStringLiteral("^(hide|toast|notice|forget|cancelling)"))),
             QStringList());
}

// Creates a QCoreApplication, which provides the event loop for queued calls without needing a
// display.
QTEST_GUILESS_MAIN(TestStatisticsWorkbookExportJob)
#include "test_statistics_workbook_export_job.moc"
