#include "worker/corpus_statistics_worker.h"

#include "analysis/corpus/corpus_table.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace veldran;

class TestCorpusStatisticsWorker : public QObject {
    Q_OBJECT

private slots:
    void runs_on_its_thread_and_reports_by_signals();
};

void TestCorpusStatisticsWorker::runs_on_its_thread_and_reports_by_signals()
{
    auto rows = std::make_shared<const CorpusTable>(
        build_corpus_rows(QStringLiteral("f"), {QStringLiteral("[A] one two"), QStringLiteral("[B] three")})
            .appended(build_corpus_rows(QStringLiteral("g"), {QStringLiteral("[A] four")})));
    QThread thread;
    auto *worker = new CorpusStatisticsWorker(rows, 12, true);
    worker->moveToThread(&thread);
    connect(&thread, &QThread::started, worker, &CorpusStatisticsWorker::run);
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
    QCOMPARE(percents, (QList<int>{33, 66, 100}));
}

QTEST_GUILESS_MAIN(TestCorpusStatisticsWorker)
#include "test_corpus_statistics_worker.moc"
