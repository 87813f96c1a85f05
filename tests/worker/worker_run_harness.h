#pragma once

// Runs a worker on its own thread as the interface does (new_analysis_thread), receives its
// signals on the test's thread and records how the run ended.

#include "analysis/corpus/corpus_table.h"
#include "worker/analysis_thread.h"
#include "worker/worker.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace veldran::test {

// Texts given as (file name, lines), appended in order.
inline CorpusTablePtr corpus_of(const std::vector<std::pair<QString, QStringList>> &files)
{
    CorpusTable table;
    for (const auto &[name, lines] : files) {
        table = table.appended(build_corpus_rows(name, lines));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

// What one run reported, received on the thread that made the recorder.
class RunRecorder : public QObject {
public:
    // "result", "cancelled" or "failed", once for every ending signal, in order.
    QStringList endings;
    QList<int> progress;
    // The three arguments of analysis_failed.
    QString failed_operation;
    QString failed_type;
    QVariantList failed_stack;
    // The concordance result: request id, token count and the model, owned here.
    qint64 request_id = -1;
    qint64 token_count = -1;
    std::vector<std::unique_ptr<QObject>> models;
    // The transcript view's arguments.
    QVariantList file_view;
    // The word list's and the comparison's results.
    QStringList word_list;
    WordListPayloadPtr word_list_payload;
    QStringList comparison_labels;
    WordComparisonPayloadPtr comparison_payload;
    // The sequences' result.
    qint64 sequence_unique = -1;
    qint64 sequence_total = -1;
    SequencePreparedViewPtr sequence_view;
    SequenceRowsPtr sequence_rows;

    explicit RunRecorder(Worker *worker)
    {
        connect(worker, &Worker::concordance_progress, this, [this](int value) { progress << value; });
        connect(worker, &Worker::concordance_request_attributes, this,
                [this](qint64 id, qint64 tokens, double, QObject *model) {
                    request_id = id;
                    token_count = tokens;
                    models.emplace_back(model);
                });
        connect(worker, &Worker::conc_attributes, this, [this] { endings << QStringLiteral("result"); });
        connect(worker, &Worker::concordance_cancelled, this, [this] { endings << QStringLiteral("cancelled"); });
        connect(worker, &Worker::word_list_progress, this, [this](int value) { progress << value; });
        connect(worker, &Worker::word_list_attributes, this,
                [this](qint64, qint64, const QStringList &words, WordListPayloadPtr payload) {
                    word_list = words;
                    word_list_payload = std::move(payload);
                    endings << QStringLiteral("result");
                });
        connect(
            worker, &Worker::word_comparison_attributes, this,
            [this](const QString &label_a, const QString &label_b, qint64, qint64, WordComparisonPayloadPtr payload) {
                comparison_labels = QStringList{label_a, label_b};
                comparison_payload = std::move(payload);
                endings << QStringLiteral("result");
            });
        connect(worker, &Worker::word_list_cancelled, this, [this] { endings << QStringLiteral("cancelled"); });
        connect(worker, &Worker::sequence_progress, this, [this](int value) { progress << value; });
        connect(worker, &Worker::sequence_attributes, this,
                [this](qint64 unique, qint64 total, SequencePreparedViewPtr view, SequenceRowsPtr rows) {
                    sequence_unique = unique;
                    sequence_total = total;
                    sequence_view = std::move(view);
                    sequence_rows = std::move(rows);
                    endings << QStringLiteral("result");
                });
        connect(worker, &Worker::sequence_cancelled, this, [this] { endings << QStringLiteral("cancelled"); });
        connect(worker, &Worker::file_view_attributes, this,
                [this](qint64 lines, qint64 words, qint64 unique, const QStringList &speakers, const QString &text) {
                    file_view = {lines, words, unique, speakers, text};
                    endings << QStringLiteral("result");
                });
    }

    void on_failure(const QString &operation, const QString &error_type, const QVariantList &stack)
    {
        failed_operation = operation;
        failed_type = error_type;
        failed_stack = stack;
        endings << QStringLiteral("failed");
    }
};

// A run started on its own thread.
struct StartedRun {
    std::unique_ptr<RunRecorder> recorder;
    QPointer<QThread> thread;
    QPointer<Worker> worker;
    std::shared_ptr<WorkerCancellation> cancellation;

    // True once the thread and the worker are both deleted; the test's event loop runs
    // meanwhile, as the interface's does.
    bool wait_until_gone(int timeout_ms = 60000)
    {
        return QTest::qWaitFor([this] { return thread.isNull() && worker.isNull(); }, timeout_ms);
    }
};

// Wires `worker` the interface's way and, unless told otherwise, starts its thread.
inline StartedRun start_run(Worker *worker, Worker::RunSlot run_slot, bool start = true)
{
    StartedRun run;
    run.recorder = std::make_unique<RunRecorder>(worker);
    run.worker = worker;
    run.cancellation = worker->cancellation();
    RunRecorder *recorder = run.recorder.get();
    run.thread =
        new_analysis_thread(worker, run_slot, recorder,
                            [recorder](const QString &operation, const QString &type, const QVariantList &stack) {
                                recorder->on_failure(operation, type, stack);
                            });
    if (start) {
        run.thread->start();
    }
    return run;
}

}  // namespace veldran::test
