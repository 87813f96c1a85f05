// Every kind of run on its own thread ends with exactly one of its result, its cancellation
// or a failure, and leaves neither its thread nor its worker behind.

#include "worker_run_harness.h"

#include "analysis/concordance/concordance_results.h"

#include <QCoreApplication>
#include <QtTest>

#include <functional>

using namespace veldran;
using veldran::test::corpus_of;
using veldran::test::start_run;
using veldran::test::StartedRun;

namespace {

// The counts expected below come from this text: three speaker turns with 3, 3 and 2 words, so 8
// words of which 6 are distinct, and "the" once in each turn. A change to any turn shifts those
// numbers in several tests.
CorpusTablePtr sample_corpus()
{
    return corpus_of({
        {QStringLiteral("one.txt"), {QStringLiteral("[A] the cat sat"), QStringLiteral("[B] on the mat")}},
        {QStringLiteral("two.txt"), {QStringLiteral("[A] the end")}},
    });
}

// Everything that sets one kind of run apart, so that the tests can start them all in the same
// way.
struct RunCase {
    // A function and not a ready value: each call makes new fields with a corpus of their own, so
    // runs share no input.
    std::function<WorkerFields()> fields;
    Worker::RunSlot run_slot;
    bool cancel_before_start;
};

// Limits one side of a comparison to the named files; the label is what the result later calls
// that side.
word_list_analysis::WordListScope files_scope(const QStringList &files, const QString &label)
{
    word_list_analysis::WordListScope scope;
    scope.file_names = files;
    scope.label = label;
    return scope;
}

// Looks up a case by the name used in the test table. A cancelled case calls this function again
// for its plain form and changes only the flag, so the two cannot drift apart in their fields.
RunCase run_case(const QString &name)
{
    if (name == QLatin1String("concordance")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    fields.search_query = QStringLiteral("the");
                    // An arbitrary number that the result test expects to get back.
                    fields.concordance_request_id = 7;
                    return fields;
                },
                &Worker::run_concordance_safely, false};
    }
    if (name == QLatin1String("concordance cancelled")) {
        RunCase run = run_case(QStringLiteral("concordance"));
        run.cancel_before_start = true;
        return run;
    }
    if (name == QLatin1String("concordance failing")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    // The open bracket makes this an invalid regular expression, which gives the
                    // run something to fail on.
                    fields.pattern = QStringLiteral("(unclosed");
                    return fields;
                },
                &Worker::run_concordance_safely, false};
    }
    if (name == QLatin1String("concordance empty scope")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    fields.search_query = QStringLiteral("the");
                    // The list is set but empty. Such a scope is valid input, so the run must
                    // still end with a result.
                    fields.candidate_file_names = QStringList();
                    return fields;
                },
                &Worker::run_concordance_safely, false};
    }
    if (name == QLatin1String("word list")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    // Puts the most frequent word first, which the test of the word list result
                    // relies on.
                    fields.sort_by_freq = true;
                    return fields;
                },
                &Worker::run_word_list_safely, false};
    }
    if (name == QLatin1String("word list cancelled")) {
        RunCase run = run_case(QStringLiteral("word list"));
        run.cancel_before_start = true;
        return run;
    }
    if (name == QLatin1String("comparison")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    // The two scopes overlap only in the word "the", so the comparison has both
                    // shared and one-sided words.
                    fields.comparison_scope_a = files_scope({QStringLiteral("one.txt")}, QStringLiteral("First"));
                    fields.comparison_scope_b = files_scope({QStringLiteral("two.txt")}, QStringLiteral("Second"));
                    return fields;
                },
                &Worker::run_word_comparison_safely, false};
    }
    if (name == QLatin1String("comparison cancelled")) {
        RunCase run = run_case(QStringLiteral("comparison"));
        run.cancel_before_start = true;
        return run;
    }
    if (name == QLatin1String("sequences")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    fields.ngram_size = 2;
                    // Written in capitals on purpose: the worker folds the filter when it is made,
                    // and the result test expects "the".
                    fields.sequence_word_filter = QStringLiteral("THE");
                    return fields;
                },
                &Worker::run_sequences_safely, false};
    }
    if (name == QLatin1String("sequences cancelled")) {
        RunCase run = run_case(QStringLiteral("sequences"));
        run.cancel_before_start = true;
        return run;
    }
    if (name == QLatin1String("file view")) {
        return {[] {
                    WorkerFields fields;
                    fields.org_df = sample_corpus();
                    fields.file_name = QStringLiteral("one.txt");
                    return fields;
                },
                &Worker::run_file_view_safely, false};
    }
    // Ends the program, so a misspelt name in the table cannot pass unnoticed, and no return is
    // needed after it.
    qFatal("unknown run case");
}

}  // namespace

// The first test takes every case through its whole life and looks only at how it ends. The others
// each follow successful runs and check what the result carries; the concordance ones also check
// which thread its model belongs to.
class TestWorkerRuns : public QObject {
    Q_OBJECT

private slots:
    void one_ending_per_run_data();
    void one_ending_per_run();
    void concordance_result_reaches_the_interface_thread();
    void concordance_model_factory_makes_the_result_model();
    void word_list_and_comparison_results_reach_the_interface_thread();
    void sequence_result_reaches_the_interface_thread();
};

// The last column is the name reported with a failure, so it is empty for runs that end in any
// other way.
void TestWorkerRuns::one_ending_per_run_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("operation");

    QTest::newRow("concordance") << "concordance"
                                 << "result"
                                 << "";
    QTest::newRow("concordance, empty candidate list") << "concordance empty scope"
                                                       << "result"
                                                       << "";
    // The request is made before the thread starts, so the outcome does not depend on timing.
    QTest::newRow("concordance cancelled before it starts") << "concordance cancelled"
                                                            << "cancelled"
                                                            << "";
    // The name is that of the kind of run, which lets a receiver tell which operation went wrong.
    QTest::newRow("concordance failing") << "concordance failing"
                                         << "failed"
                                         << "concordance";
    QTest::newRow("word list") << "word list"
                               << "result"
                               << "";
    QTest::newRow("word list cancelled before it starts") << "word list cancelled"
                                                          << "cancelled"
                                                          << "";
    QTest::newRow("comparison") << "comparison"
                                << "result"
                                << "";
    QTest::newRow("comparison cancelled before it starts") << "comparison cancelled"
                                                           << "cancelled"
                                                           << "";
    QTest::newRow("sequences") << "sequences"
                               << "result"
                               << "";
    QTest::newRow("sequences cancelled before it starts") << "sequences cancelled"
                                                          << "cancelled"
                                                          << "";
    QTest::newRow("file view") << "file view"
                               << "result"
                               << "";
}

void TestWorkerRuns::one_ending_per_run()
{
    QFETCH(QString, kind);
    QFETCH(QString, ending);
    QFETCH(QString, operation);

    const RunCase run_kind = run_case(kind);
    // Allocated and never deleted here: the worker has to disappear as part of its run, which is
    // what the wait below checks.
    auto *worker = new Worker(run_kind.fields());
    // The last argument holds the thread back, leaving room for the cancel requests. Started at
    // once, the run could be over before they arrive.
    StartedRun run = start_run(worker, run_kind.run_slot, false);
    if (run_kind.cancel_before_start) {
        // All three kinds are requested whatever the run is, so this block needs no knowledge of
        // the case.
        run.cancellation->request_concordance_cancel();
        run.cancellation->request_word_list_cancel();
        run.cancellation->request_sequence_cancel();
    }
    run.thread->start();
    QVERIFY(run.wait_until_gone());

    // Compares the whole list, so a missing ending, a second one or a result followed by a
    // cancellation all fail.
    QCOMPARE(run.recorder->endings, QStringList{ending});
    QCOMPARE(run.recorder->failed_operation, operation);
    // A request made after the worker is gone does nothing.
    run.cancellation->request_concordance_cancel();
    run.cancellation->request_word_list_cancel();
    run.cancellation->request_sequence_cancel();
}

// Uses no model factory, so it also fixes which model a worker makes by itself.
void TestWorkerRuns::concordance_result_reaches_the_interface_thread()
{
    const RunCase run_kind = run_case(QStringLiteral("concordance"));
    StartedRun run = start_run(new Worker(run_kind.fields()), run_kind.run_slot);
    QVERIFY(run.wait_until_gone());

    // The id passes through the run unchanged, so a receiver can match the result to its request.
    QCOMPARE(run.recorder->request_id, qint64(7));
    // One hit of "the" in each of the three turns.
    QCOMPARE(run.recorder->token_count, qint64(3));
    QCOMPARE(run.recorder->models.size(), size_t(1));
    // The recorder keeps ownership; this pointer is only for looking at the model.
    QObject *model = run.recorder->models.front().get();
    // The run's own thread is gone by now. A model still belonging to it could no longer receive
    // events, so it must have been handed to the main thread.
    QCOMPARE(model->thread(), QCoreApplication::instance()->thread());
    auto *holder = qobject_cast<ConcordanceResultObject *>(model);
    QVERIFY(holder != nullptr);
    QCOMPARE(holder->result()->rows->size(), size_t(3));
    QCOMPARE(run.recorder->progress.last(), 100);
}

void TestWorkerRuns::concordance_model_factory_makes_the_result_model()
{
    const RunCase run_kind = run_case(QStringLiteral("concordance"));
    auto *worker = new Worker(run_kind.fields());
    QThread *made_on = nullptr;
    // Has to be set before start_run, which starts the thread at once here. The lambda runs on
    // that thread and writes to a local variable, which is read only after the wait.
    worker->set_concordance_model_factory([&made_on](const concordance::ConcordanceResultPtr &result) {
        made_on = QThread::currentThread();
        // Made without a parent because Qt refuses to move an object that has one to another
        // thread.
        auto *model = new QObject();
        // Carries the row count out through the name, which shows that the factory was given the
        // real result: three rows give "3".
        model->setObjectName(QString::number(result->rows->size()));
        return model;
    });
    StartedRun run = start_run(worker, run_kind.run_slot);
    QVERIFY(run.wait_until_gone());

    QCOMPARE(run.recorder->models.size(), size_t(1));
    QCOMPARE(run.recorder->models.front()->objectName(), QStringLiteral("3"));
    QVERIFY(made_on != nullptr);
    // The model is built off the interface thread, so costly work in a factory does not block it,
    // and the next check shows that the finished model is then moved over.
    QVERIFY(made_on != QCoreApplication::instance()->thread());
    QCOMPARE(run.recorder->models.front()->thread(), QCoreApplication::instance()->thread());
}

// Both runs are started before either is waited for, so they may overlap, and each recorder must
// hold only what its own run delivered.
void TestWorkerRuns::word_list_and_comparison_results_reach_the_interface_thread()
{
    const RunCase list_kind = run_case(QStringLiteral("word list"));
    StartedRun list = start_run(new Worker(list_kind.fields()), list_kind.run_slot);
    const RunCase comparison_kind = run_case(QStringLiteral("comparison"));
    StartedRun comparison = start_run(new Worker(comparison_kind.fields()), comparison_kind.run_slot);
    QVERIFY(list.wait_until_gone());
    QVERIFY(comparison.wait_until_gone());

    // The sidebar lists the words alphabetically; the rows follow the frequency order.
    QCOMPARE(list.recorder->word_list,
             (QStringList{QStringLiteral("cat"), QStringLiteral("end"), QStringLiteral("mat"), QStringLiteral("on"),
                          QStringLiteral("sat"), QStringLiteral("the")}));
    QVERIFY(list.recorder->word_list_payload);
    QCOMPARE(list.recorder->word_list_payload->rows.size(), size_t(6));
    // "the" occurs three times and every other word once, so its place at the front does not
    // depend on how ties are ordered.
    QCOMPARE(list.recorder->word_list_payload->rows.front()[0].text, QStringLiteral("the"));
    QCOMPARE(list.recorder->progress.last(), 100);
    QCOMPARE(comparison.recorder->comparison_labels, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    QVERIFY(comparison.recorder->comparison_payload);
    // One file has the, cat, sat, on and mat, the other the and end. The shared word takes a
    // single row, which makes 6 and not 7.
    QCOMPARE(comparison.recorder->comparison_payload->rows.size(), size_t(6));
}

// Checks the counts, the rows and the filtered view separately, since the filter affects only the
// view.
void TestWorkerRuns::sequence_result_reaches_the_interface_thread()
{
    const RunCase run_kind = run_case(QStringLiteral("sequences"));
    StartedRun run = start_run(new Worker(run_kind.fields()), run_kind.run_slot);
    QVERIFY(run.wait_until_gone());

    // Pairs within one speaker turn: "the cat", "cat sat", "on the", "the mat", "the end".
    QCOMPARE(run.recorder->sequence_unique, qint64(5));
    // No pair occurs twice, so the total equals the number of distinct pairs.
    QCOMPARE(run.recorder->sequence_total, qint64(5));
    QVERIFY(run.recorder->sequence_rows);
    QCOMPARE(run.recorder->sequence_rows->size(), size_t(5));
    // The stored filter, folded at construction, selects the rows holding "the".
    QVERIFY(run.recorder->sequence_view);
    QCOMPARE(run.recorder->sequence_view->word_filter, QStringLiteral("the"));
    // "cat sat" is the one pair without "the". It stays among the five rows and is only left out
    // of the visible indices.
    QCOMPARE(run.recorder->sequence_view->visible_indices.size(), size_t(4));
    QCOMPARE(run.recorder->progress.last(), 100);
}

// Creates a QCoreApplication without a GUI. The thread it lives on is the one these tests treat as
// the interface thread.
QTEST_GUILESS_MAIN(TestWorkerRuns)
#include "test_worker_runs.moc"
