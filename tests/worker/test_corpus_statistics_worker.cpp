/*
 * Runs CorpusStatisticsWorker on a real QThread and compares the record it signals with one that
 * CorpusStatisticsEngine::full_scan computes directly from the same rows. In both tests the
 * thread's start calls run, finished or failed stops the thread, and the thread's end deletes the
 * worker, so the worker is moved and connected before the start. One test processes events and
 * listens with spies; the other goes through run_on_thread, which blocks and gathers the signals
 * in a Run.
 */
#include "worker/corpus_statistics_worker.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace veldran;
using analysis_index::CorpusWordIndex;

namespace {

// Two files with four words between them (one, two, three, four), the total the first test
// expects; the codes in brackets are not counted.
CorpusTablePtr sample_rows()
{
    return std::make_shared<const CorpusTable>(
        build_corpus_rows(QStringLiteral("f"), {QStringLiteral("[A] one two"), QStringLiteral("[B] three")})
            .appended(build_corpus_rows(QStringLiteral("g"), {QStringLiteral("[A] four")})));
}

// Called with the same revision for the index and for the worker, so that both hold equal keys.
analysis_index::CacheKey baseline_key(int revision)
{
    return analysis_index::word_list_baseline_key(revision, true, false, true, true, true, 1);
}

struct Run {
    QList<int> progress;
    QList<CorpusStatisticsRecordPtr> records;
    QList<std::shared_ptr<CorpusWordIndex>> indexes;
    QStringList failures;
};

// Runs the worker on its own thread, as the statistics workspace does.
Run run_on_thread(CorpusStatisticsWorker *worker)
{
    Run run;
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &CorpusStatisticsWorker::run);
    // Direct: this thread waits below, so a queued quit would never arrive.
    QObject::connect(worker, &CorpusStatisticsWorker::finished, &thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &CorpusStatisticsWorker::failed, &thread, &QThread::quit, Qt::DirectConnection);
    // The worker lives on the thread that is ending; deferred deletions are still carried out
    // after QThread::finished, so it is gone before wait returns.
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    // With no context object the lambdas run directly on the worker's thread. Run needs no lock,
    // since it is read only once wait has returned.
    QObject::connect(worker, &CorpusStatisticsWorker::progress, [&](int percent) { run.progress << percent; });
    QObject::connect(worker, &CorpusStatisticsWorker::finished,
                     [&](CorpusStatisticsRecordPtr record, int, std::shared_ptr<CorpusWordIndex> index) {
                         run.records << record;
                         run.indexes << index;
                     });
    QObject::connect(worker, &CorpusStatisticsWorker::failed, [&](const QString &type) { run.failures << type; });
    thread.start();
    thread.wait();
    return run;
}

}  // namespace

class TestCorpusStatisticsWorker : public QObject {
    Q_OBJECT

private slots:
    void runs_on_its_thread_and_reports_by_signals();
    void hands_over_the_index_that_answered();
};

void TestCorpusStatisticsWorker::runs_on_its_thread_and_reports_by_signals()
{
    const CorpusTablePtr rows = sample_rows();
    QThread thread;
    auto *worker = new CorpusStatisticsWorker(rows, 12, true);
    worker->moveToThread(&thread);
    connect(&thread, &QThread::started, worker, &CorpusStatisticsWorker::run);
    // Queued here, as the thread object belongs to the test's own thread; the quit arrives because
    // QTRY_VERIFY keeps processing events.
    connect(worker, &CorpusStatisticsWorker::finished, &thread, &QThread::quit);
    connect(worker, &CorpusStatisticsWorker::failed, &thread, &QThread::quit);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QSignalSpy progress(worker, &CorpusStatisticsWorker::progress);
    QSignalSpy finished(worker, &CorpusStatisticsWorker::finished);
    QSignalSpy failed(worker, &CorpusStatisticsWorker::failed);
    thread.start();
    QTRY_VERIFY(thread.isFinished());

    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(1).toInt(), 12);
    const auto record = finished.at(0).at(0).value<CorpusStatisticsRecordPtr>();
    QVERIFY(record);
    QCOMPARE(*record, CorpusStatisticsEngine(rows, 12, true).full_scan({}));
    QCOMPARE(record->overview.words, qint64(4));
    QList<int> percents;
    for (const QList<QVariant> &arguments : progress) {
        percents << arguments.at(0).toInt();
    }
    // The whole list is compared, so a repeated, missing or misplaced percentage fails too.
    QCOMPARE(percents, (QList<int>{33, 66, 100}));
    QVERIFY(!record->_word_count_index);
    QVERIFY(!finished.at(0).at(2).value<std::shared_ptr<CorpusWordIndex>>());
}

void TestCorpusStatisticsWorker::hands_over_the_index_that_answered()
{
    const CorpusTablePtr rows = sample_rows();
    // Equality of shared_ptr compares addresses, so the check on run.indexes passes only if this
    // very object comes back, not an equal copy.
    const auto index = CorpusWordIndex::build(*rows, baseline_key(12));
    const Run run =
        run_on_thread(new CorpusStatisticsWorker(rows, 12, true, index, QString(), QString(), baseline_key(12)));
    QCOMPARE(run.failures, QStringList());
    QCOMPARE(run.records.size(), 1);
    // Beside the record, which holds none: the window keeps the index and the record apart.
    QCOMPARE(run.indexes, (QList<std::shared_ptr<CorpusWordIndex>>{index}));
    QVERIFY(!run.records.first()->_word_count_index);
    QCOMPARE(*run.records.first(), CorpusStatisticsEngine(rows, 12, true).full_scan({}));
    QCOMPARE(run.progress.last(), 100);
}

QTEST_GUILESS_MAIN(TestCorpusStatisticsWorker)
#include "test_corpus_statistics_worker.moc"
