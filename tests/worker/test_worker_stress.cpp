// Many runs of mixed kinds, several at a time, half of them cancelled at random moments:
// every run ends exactly once, nothing deadlocks, and every thread and worker is deleted.

#include "worker_run_harness.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace veldran;

namespace {

// Starts two hundred workers of randomly chosen kinds over one shared corpus, keeping at most six
// alive, and then checks how each of them ended. The loop fills a worker's fields, wires it up
// unstarted, attaches deletion counters, perhaps cancels it, and only then starts its thread.
// Waiting runs the event loop of the test's thread, which delivers the workers' signals to the
// recorders and lets timed cancels fire. The verdicts are read only after every run has gone,
// because until then an ending could still be on its way.
constexpr int RUNS = 200;
constexpr int AT_ONCE = 6;

CorpusTablePtr stress_corpus()
{
    static const QStringList words{
        QStringLiteral("the"),      QStringLiteral("cat"),   QStringLiteral("sat"),   QStringLiteral("on"),
        QStringLiteral("mat"),      QStringLiteral("we're"), QStringLiteral("going"), QStringLiteral("home"),
        QStringLiteral("(laughs)"), QStringLiteral("and"),   QStringLiteral("then"),  QStringLiteral("well"),
    };
    // A fixed seed gives the same texts on every execution: 24 files of 60 lines, or 1440 lines in
    // all.
    QRandomGenerator random(7);
    std::vector<std::pair<QString, QStringList>> files;
    for (int file = 0; file < 24; ++file) {
        QStringList lines;
        for (int line = 0; line < 60; ++line) {
            QStringList parts{QStringLiteral("[S%1]").arg(random.bounded(4))};
            // The upper bound is exclusive, so a line holds 4 to 13 words after its speaker tag,
            // which runs from [S0] to [S3].
            const int count = static_cast<int>(random.bounded(4u, 14u));
            for (int k = 0; k < count; ++k) {
                parts << words[static_cast<int>(random.bounded(static_cast<quint32>(words.size())))];
            }
            lines << parts.join(QLatin1Char(' '));
        }
        files.emplace_back(QStringLiteral("text-%1.txt").arg(file), lines);
    }
    return test::corpus_of(files);
}

// `count` must stay last: its value, 7, is the exclusive bound for drawing a random kind.
enum class Kind {
    concordance,
    concordance_pattern,
    concordance_failing,
    word_list,
    comparison,
    sequences,
    file_view,
    count
};

struct Run {
    Kind kind = Kind::concordance;
    bool cancelled = false;
    test::StartedRun started;
};

}  // namespace

class TestWorkerStress : public QObject {
    Q_OBJECT

private slots:
    void mixed_runs_with_random_cancels();
};

void TestWorkerStress::mixed_runs_with_random_cancels()
{
    const CorpusTablePtr corpus = stress_corpus();
    // The seed fixes the kinds, the choice of runs to cancel and the delays, but not the thread
    // timing, so the point a cancel hits still varies between executions.
    QRandomGenerator random(20240611);
    // The `destroyed` handlers are connected without a context object and so run on whichever
    // thread does the deleting; the counters are atomic for that reason.
    std::atomic<int> workers_deleted{0};
    std::atomic<int> threads_deleted{0};
    std::vector<std::unique_ptr<Run>> runs;

    for (int number = 0; number < RUNS; ++number) {
        auto run = std::make_unique<Run>();
        run->kind = static_cast<Kind>(random.bounded(static_cast<int>(Kind::count)));
        run->cancelled = random.bounded(2) == 0;
        WorkerFields fields;
        fields.org_df = corpus;
        // The three concordance kinds keep this slot; the other kinds replace it in their case.
        Worker::RunSlot slot = &Worker::run_concordance_safely;
        switch (run->kind) {
        case Kind::concordance:
            fields.search_query = QStringLiteral("the");
            fields.concordance_request_id = number;
            break;
        case Kind::concordance_pattern:
            fields.pattern = QStringLiteral("\\b(cat|mat)\\b");
            break;
        case Kind::concordance_failing:
            // The bracket is never closed, so the pattern is an invalid regular expression and the
            // run is expected to end as "failed".
            fields.pattern = QStringLiteral("[unclosed");
            break;
        case Kind::word_list:
            fields.ngram_size = 1 + number % 3;
            fields.sort_by_freq = number % 2 == 0;
            slot = &Worker::run_word_list_safely;
            break;
        case Kind::comparison: {
            word_list_analysis::WordListScope a;
            a.file_names = QStringList{QStringLiteral("text-1.txt"), QStringLiteral("text-2.txt")};
            word_list_analysis::WordListScope b;
            b.speaker_names = QStringList{QStringLiteral("S1")};
            fields.comparison_scope_a = a;
            fields.comparison_scope_b = b;
            slot = &Worker::run_word_comparison_safely;
            break;
        }
        case Kind::sequences:
            // Sizes run from 2 to 4 and the minimum is 1 or 2: run 9 asks for size 2, minimum 2,
            // and speaker S2 only.
            fields.ngram_size = 2 + number % 3;
            fields.sequence_minimum_frequency = 1 + number % 2;
            fields.speaker_names_to_search =
                number % 3 == 0 ? std::optional<QStringList>(QStringList{QStringLiteral("S2")}) : std::nullopt;
            slot = &Worker::run_sequences_safely;
            break;
        case Kind::file_view:
            fields.file_name = QStringLiteral("text-%1.txt").arg(number % 24);
            slot = &Worker::run_file_view_safely;
            break;
        // Cannot be drawn, since the random bound excludes it.
        case Kind::count:
            break;
        }
        auto *worker = new Worker(fields);
        QObject::connect(worker, &QObject::destroyed, [&workers_deleted] { ++workers_deleted; });
        // The thread is left unstarted so that the counters are attached, and an early cancel
        // made, before any work begins.
        run->started = test::start_run(worker, slot, false);
        QObject::connect(run->started.thread, &QObject::destroyed, [&threads_deleted] { ++threads_deleted; });
        const std::shared_ptr<WorkerCancellation> cancellation = run->started.cancellation;
        const QPointer<QThread> thread = run->started.thread;
        // A timer may call this after the run has ended: the shared pointer keeps the cancellation
        // object alive, and the QPointer turns null once the thread is deleted. All three requests
        // are made, so the kind doesn't matter here.
        const auto cancel = [cancellation, thread] {
            cancellation->request_concordance_cancel();
            cancellation->request_word_list_cancel();
            cancellation->request_sequence_cancel();
            if (thread) {
                thread->requestInterruption();
            }
        };
        // A cancel before the start, or one at a random moment of the run.
        const bool before_start = run->cancelled && random.bounded(4) == 0;
        if (before_start) {
            cancel();
        }
        run->started.thread->start();
        if (run->cancelled && !before_start) {
            // The delay is 0 to 5 ms, but the timer can fire only while a wait is running the
            // event loop.
            QTimer::singleShot(static_cast<int>(random.bounded(6)), cancel);
        }
        runs.push_back(std::move(run));

        // A run counts as live until both its thread and its worker are deleted, not merely
        // finished.
        const auto live = [&runs] {
            int count = 0;
            for (const auto &each : runs) {
                count += each->started.thread.isNull() && each->started.worker.isNull() ? 0 : 1;
            }
            return count;
        };
        QVERIFY2(QTest::qWaitFor([&] { return live() < AT_ONCE; }, 60000), "runs did not end");
    }
    for (const auto &run : runs) {
        QVERIFY2(run->started.wait_until_gone(), "a run did not end");
    }

    QCOMPARE(workers_deleted.load(), RUNS);
    QCOMPARE(threads_deleted.load(), RUNS);
    int cancelled = 0;
    for (const auto &run : runs) {
        const QStringList &endings = run->started.recorder->endings;
        QCOMPARE(endings.size(), 1);
        const QString &ending = endings.front();
        cancelled += ending == QLatin1String("cancelled") ? 1 : 0;
        if (ending == QLatin1String("cancelled")) {
            // Only a run that was asked to stop may report a cancel. The reverse isn't required: a
            // request that comes too late leaves an ordinary result or failure.
            QVERIFY(run->cancelled);
            QVERIFY(run->kind != Kind::file_view);
        } else if (run->kind == Kind::concordance_failing) {
            QCOMPARE(ending, QStringLiteral("failed"));
            QCOMPARE(run->started.recorder->failed_operation, QStringLiteral("concordance"));
        } else {
            QCOMPARE(ending, QStringLiteral("result"));
        }
    }
    // Guards against a test that passes without any cancel having taken effect.
    QVERIFY(cancelled > 0);
}

QTEST_GUILESS_MAIN(TestWorkerStress)
#include "test_worker_stress.moc"
