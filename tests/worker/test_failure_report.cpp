// The guard around every analysis: an error becomes one content-free failure report (the
// operation, the error type's short name and the code locations from the guard to the
// throw site); a thread being torn down is no failure; and a report is never emitted on
// the interface thread, where its blocking delivery would wait for ever.

#include "worker_run_harness.h"

#include "analysis/text/packed_token_spans.h"
#include "worker/failure_trail.h"
#include "worker/worker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace veldran;

// QTest columns hold their values in QVariant, which needs both types known to the meta-object
// system.
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(veldran::Worker::RunSlot)

namespace failure_fixtures {

// Has no base class, so a handler for std::exception does not catch it and there is no message to
// read; only the type's name can be reported.
struct Thing {};

// The message carries a quoted phrase and a path as markers: the tests search the serialized stack
// for them to show that no message text gets into a report.
void throw_value_error_with_user_text()
{
    // A function appears in the reported stack only if it holds such a frame;
    // handled_then_marked_thrower has none and is absent from the expected records.
    const FailureFrame frame;
    throw text_processing::ValueError("cannot read \"private words\" in /home/someone/corpus/a.txt");
}

// Leaves one frame per level: recurse(3) passes through depths 3, 2 and 1 and throws at 1, which
// makes three records. A depth of zero or less throws at once with a single frame.
void recurse(int depth)
{
    const FailureFrame frame;
    if (depth <= 1) {
        throw text_processing::ValueError("bottom");
    }
    recurse(depth - 1);
}

// The first error unwinds through five frames and is swallowed here. The second must then be
// reported with its own frame alone, so anything the first one left behind has to be discarded.
void handled_then_marked_thrower()
{
    try {
        recurse(5);
    } catch (const text_processing::ValueError &) {
    }
    throw_value_error_with_user_text();
}

}  // namespace failure_fixtures

namespace {

// Set only in the environment of the child process; main takes its short branch when it finds it.
const char *const FAIL_ON_INTERFACE_THREAD = "VELDRAN_TEST_FAIL_ON_INTERFACE_THREAD";

// What the spy saw: reports counts the emissions, and the other fields stay empty when there was
// none.
struct Failure {
    int reports = 0;
    QString operation;
    QString type;
    QVariantList stack;
};

// Runs the guard on a thread of its own, as a worker thread would.
Failure fail_on_thread(const QString &operation, const std::function<void()> &callback)
{
    Worker worker;
    // A spy records directly on the emitting thread, so no event loop is needed; joining before
    // the count is read keeps the two threads apart.
    QSignalSpy spy(&worker, &Worker::analysis_failed);
    std::thread thread([&] { worker._run_analysis_safely(operation, callback); });
    thread.join();
    Failure failure;
    failure.reports = spy.count();
    if (!spy.isEmpty()) {
        failure.operation = spy.at(0).at(0).toString();
        failure.type = spy.at(0).at(1).toString();
        failure.stack = spy.at(0).at(2).toList();
    }
    return failure;
}

// Gives "worker.cpp:_run_analysis_safely", for example. The line is left out so that expectations
// survive edits that only move code.
QString location_text(const QVariant &record)
{
    const QVariantMap map = record.toMap();
    return map.value(QStringLiteral("file")).toString() + QLatin1Char(':') +
           map.value(QStringLiteral("function")).toString();
}

QStringList location_texts(const QVariantList &stack)
{
    QStringList texts;
    for (const QVariant &record : stack) {
        texts << location_text(record);
    }
    return texts;
}

// Every record has exactly its three keys, a base name and a line.
void verify_records_are_locations_only(const QVariantList &stack)
{
    // A failed check returns from this helper only; the test is marked as failed all the same, and
    // its caller carries on.
    for (const QVariant &record : stack) {
        const QVariantMap map = record.toMap();
        // QVariantMap sorts its keys, hence the alphabetical list whatever the order of insertion.
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("file"), QStringLiteral("function"), QStringLiteral("line")}));
        QVERIFY(!map.value(QStringLiteral("file")).toString().contains(QLatin1Char('/')));
        // A missing or non-numeric line converts to 0 and is refused as well.
        QVERIFY(map.value(QStringLiteral("line")).toInt() > 0);
    }
}

// A worker whose word list engine fails deep inside its counting, and whose sequence
// engine fails at its first progress report.
class FailingCountWorker : public Worker {
public:
    using Worker::Worker;
    void yield_processor() override { failure_fixtures::throw_value_error_with_user_text(); }

protected:
    // Both overrides throw through the same fixture and hold no frame themselves, so every row of
    // the engine test can expect one last location.
    void report_sequence_progress(int) override { failure_fixtures::throw_value_error_with_user_text(); }
};

// Searching the JSON of the whole stack covers every key and value, not just the three that are
// expected.
QString serialized(const QVariantList &stack) { return QString::fromUtf8(QJsonDocument::fromVariant(stack).toJson()); }

}  // namespace

// Tests the guard from two sides: through whole analyses started with the harness, whose recorder
// keeps what was signalled, and through callbacks handed straight to _run_analysis_safely.
class TestFailureReport : public QObject {
    Q_OBJECT

private slots:
    void failure_deep_inside_the_concordance_engine();
    void engine_failures_report_their_operation_data();
    void engine_failures_report_their_operation();
    void failure_records_data();
    void failure_records();
    void thread_teardown_is_not_a_failure();
    void never_emitted_on_the_interface_thread();
};

void TestFailureReport::failure_deep_inside_the_concordance_engine()
{
    WorkerFields fields;
    fields.org_df = test::corpus_of({{QStringLiteral("secret-interview.txt"), {QStringLiteral("[A] hello there")}}});
    // The bracket is never closed, so the pattern is invalid and the engine throws. Its text and
    // the file name above are the markers looked for in the stack below.
    fields.pattern = QStringLiteral("(confidential");
    test::StartedRun run = test::start_run(new Worker(fields), &Worker::run_concordance_safely);
    QVERIFY(run.wait_until_gone());

    QCOMPARE(run.recorder->endings, QStringList{QStringLiteral("failed")});
    QCOMPARE(run.recorder->failed_operation, QStringLiteral("concordance"));
    QCOMPARE(run.recorder->failed_type, QStringLiteral("PatternError"));
    const QVariantList &stack = run.recorder->failed_stack;
    // The guard's record and the throw site are required; the frames between them are left open,
    // so the engine's inner calls may change without breaking this test.
    QVERIFY(stack.size() >= 2);
    QCOMPARE(location_text(stack.first()), QStringLiteral("worker.cpp:_run_analysis_safely"));
    QCOMPARE(stack.last().toMap().value(QStringLiteral("file")).toString(),
             QStringLiteral("concordance_pattern_search.cpp"));
    verify_records_are_locations_only(stack);
    const QString text = serialized(stack);
    QVERIFY(!text.contains(QStringLiteral("confidential")));
    QVERIFY(!text.contains(QStringLiteral("secret")));
    QVERIFY(!text.contains(QStringLiteral("parenthesis")));
}

void TestFailureReport::engine_failures_report_their_operation_data()
{
    QTest::addColumn<Worker::RunSlot>("run_slot");
    QTest::addColumn<QString>("operation");
    QTest::newRow("word list") << &Worker::run_word_list_safely << "word_list";
    // A comparison reports under the name of the word list; it has no operation name of its own.
    QTest::newRow("comparison") << &Worker::run_word_comparison_safely << "word_list";
    QTest::newRow("sequences") << &Worker::run_sequences_safely << "sequences";
}

void TestFailureReport::engine_failures_report_their_operation()
{
    QFETCH(Worker::RunSlot, run_slot);
    QFETCH(QString, operation);
    WorkerFields fields;
    fields.org_df = test::corpus_of({{QStringLiteral("a.txt"), {QStringLiteral("[A] private words here")}}});
    word_list_analysis::WordListScope scope;
    scope.file_names = QStringList{QStringLiteral("a.txt")};
    fields.comparison_scope_a = scope;
    // The line has three words, enough for two sequences of two, so the sequence engine has work
    // to report progress on.
    fields.ngram_size = 2;
    test::StartedRun run = test::start_run(new FailingCountWorker(fields), run_slot);
    QVERIFY(run.wait_until_gone());

    QCOMPARE(run.recorder->endings, QStringList{QStringLiteral("failed")});
    QCOMPARE(run.recorder->failed_operation, operation);
    QCOMPARE(run.recorder->failed_type, QStringLiteral("ValueError"));
    const QStringList locations = location_texts(run.recorder->failed_stack);
    QCOMPARE(locations.first(), QStringLiteral("worker.cpp:_run_analysis_safely"));
    QCOMPARE(locations.last(), QStringLiteral("test_failure_report.cpp:throw_value_error_with_user_text"));
    QVERIFY(!serialized(run.recorder->failed_stack).contains(QStringLiteral("private")));
}

void TestFailureReport::failure_records_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::function<void()>>("callback");
    QTest::addColumn<QString>("type");
    // The records after the guard's own, as "file:function".
    QTest::addColumn<QStringList>("inner");

    const QString here = QStringLiteral("test_failure_report.cpp:");
    QTest::newRow("our error quoting user text")
        << "file_view" << std::function<void()>(failure_fixtures::throw_value_error_with_user_text) << "ValueError"
        << QStringList{here + "throw_value_error_with_user_text"};
    // Calling at(3) on an empty vector throws std::out_of_range, which is reported as IndexError.
    // No frame of ours was passed, so the guard's record stands alone.
    QTest::newRow("standard error without a location")
        << "word_list" << std::function<void()>([] { (void)std::vector<int>().at(3); }) << "IndexError"
        << QStringList();
    QTest::newRow("exception of another type")
        << "sequences" << std::function<void()>([] { throw failure_fixtures::Thing(); }) << "Thing" << QStringList();
    // A thrown value need not be a class; the guard still has to name its type.
    QTest::newRow("thrown integer") << "sequences" << std::function<void()>([] { throw 3; }) << "int" << QStringList();
    QStringList frames;
    for (int k = 0; k < 300; ++k) {
        frames << here + "recurse";
    }
    QTest::newRow("three hundred frames, none cut")
        << "concordance" << std::function<void()>([] { failure_fixtures::recurse(300); }) << "ValueError" << frames;
    QTest::newRow("frames of a handled error are dropped")
        << "concordance" << std::function<void()>(failure_fixtures::handled_then_marked_thrower) << "ValueError"
        << QStringList{here + "throw_value_error_with_user_text"};
}

void TestFailureReport::failure_records()
{
    QFETCH(QString, operation);
    QFETCH(std::function<void()>, callback);
    QFETCH(QString, type);
    QFETCH(QStringList, inner);

    const Failure failure = fail_on_thread(operation, callback);
    QCOMPARE(failure.reports, 1);
    QCOMPARE(failure.operation, operation);
    QCOMPARE(failure.type, type);
    // The guard's own record leads in every row, so an empty inner list means a stack of exactly
    // one.
    QStringList expected{QStringLiteral("worker.cpp:_run_analysis_safely")};
    expected += inner;
    QCOMPARE(location_texts(failure.stack), expected);
    verify_records_are_locations_only(failure.stack);
    const QString text = serialized(failure.stack);
    QVERIFY(!text.contains(QStringLiteral("private")));
    QVERIFY(!text.contains(QStringLiteral("/home")));
}

void TestFailureReport::thread_teardown_is_not_a_failure()
{
    Worker worker;
    QSignalSpy spy(&worker, &Worker::analysis_failed);
    std::atomic<bool> inside{false};
    std::thread thread([&] {
        worker._run_analysis_safely(QStringLiteral("sequences"), [&] {
            // Set from inside the callback, so that the cancellation strikes while the guard is on
            // the stack and not before it was entered.
            inside = true;
            for (;;) {
                // Cancellation is deferred by default and takes effect only at such a point. With
                // glibc it unwinds the stack like an exception, so the guard's handlers meet it
                // and must let it go on without a report.
                pthread_testcancel();
                usleep(1000);
            }
        });
    });
    QVERIFY(QTest::qWaitFor([&] { return inside.load(); }, 10000));
    pthread_cancel(thread.native_handle());
    thread.join();
    QCOMPARE(spy.count(), 0);
}

void TestFailureReport::never_emitted_on_the_interface_thread()
{
    // The expected outcome is a crash, which would end the whole test run, so this same program is
    // started again as a child.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FAIL_ON_INTERFACE_THREAD), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    // A guard that returned would let main return 0, a normal exit; one that emitted would block
    // until the wait above runs out. Both fail the test.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(child.readAllStandardError().contains("interface thread"));
}

int main(int argc, char *argv[])
{
    // Created before the branch because it makes this the application's main thread, the one the
    // guard has to recognise.
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(FAIL_ON_INTERFACE_THREAD)) {
        // A handler connected the way the interface connects it would wait for this thread.
        Worker worker;
        QObject receiver;
        QObject::connect(
            &worker, &Worker::analysis_failed, &receiver, [] {}, Qt::BlockingQueuedConnection);
        worker._run_analysis_safely(QStringLiteral("file_view"), [] { throw text_processing::ValueError("x"); });
        return 0;
    }
    TestFailureReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failure_report.moc"
