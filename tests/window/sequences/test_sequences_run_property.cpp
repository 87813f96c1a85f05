// Random Generate and Clear clicks, another operation holding and freeing the heavy lane,
// and sequence runs that publish or fail when the test says, on the real window. After
// every step the Generate button reads what a plain model of the run predicts, the
// "sequences" lane is held exactly while a sequence thread exists, the rows on show are
// the engine's and never those of a cancelled run, and each published run leaves one
// performance record.

#include "sequences_statistics_test_support.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using namespace seqstats_test;

namespace {

// Closed until the test opens it; a cancelled run leaves it at once.
struct RunGate {
    enum Outcome { closed, publish, fail };
    // Atomic because the test writes it from the window's thread while the worker polls it from
    // its own.
    std::atomic<int> outcome{closed};
    bool opened() const { return outcome.load() != closed; }
};

// Runs the real engine but parks it at its first progress report until the gate opens or the run
// is cancelled, so the test decides when and how a run ends.
class ScriptedWorker : public veldran::Worker {
public:
    ScriptedWorker(const veldran::WorkerFields &fields, std::shared_ptr<RunGate> gate)
        : veldran::Worker(fields), gate_(std::move(gate))
    {
    }

protected:
    void report_sequence_progress(int percent) override
    {
        // The first report alone waits; later ones go straight to the base class, or a long run
        // would stop again and again.
        if (!reached_) {
            reached_ = true;
            while (!gate_->opened() && !sequence_cancel_requested()) {
                QThread::msleep(1);
            }
            // A cancelled run gets here with its gate still closed, so it neither throws nor
            // publishes by order of the test. The exception leaves through the progress call, as
            // if the counting itself had failed.
            if (gate_->outcome.load() == RunGate::fail) {
                throw std::runtime_error("engine failure");
            }
        }
        veldran::Worker::report_sequence_progress(percent);
    }

private:
    std::shared_ptr<RunGate> gate_;
    bool reached_ = false;
};

class ScriptedMain : public Main {
public:
    // One gate for each worker made, in order of starting: the last belongs to the newest run, and
    // the size tells how many runs have started.
    std::vector<std::shared_ptr<RunGate>> gates;

protected:
    veldran::Worker *new_sequence_worker(const veldran::WorkerFields &fields) override
    {
        // Window and worker share the gate, so it stays valid for whichever of them lives longer.
        gates.push_back(std::make_shared<RunGate>());
        return new ScriptedWorker(fields, gates.back());
    }
};

// What the window should be doing, kept as four flags that the steps move by hand. It knows
// nothing of threads; the test tells it when a run has ended.
struct PlainModel {
    bool running = false;
    bool cancel_pending = false;
    bool queued = false;
    bool other_holds = false;

    QString text() const
    {
        // A cancelled run still counts as running until its thread is gone, so this flag has to be
        // asked before the running one.
        if (cancel_pending) {
            return QStringLiteral("Cancelled");
        }
        if (queued) {
            return QStringLiteral("Cancel queued");
        }
        return running ? QStringLiteral("Cancel") : QStringLiteral("Generate Sequences");
    }
};

const QString OTHER = QStringLiteral("other");

// The published runs' records in the performance log.
int published_records(const QString &log_path)
{
    QFile log(log_path);
    // No file yet means no record yet, which is the right count before the first run publishes.
    if (!log.open(QIODevice::ReadOnly)) {
        return 0;
    }
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // Matched as plain text, the space after each colon included. Records of runs without
        // success are not counted.
        if (line.contains("\"operation\": \"Sequences\"") && line.contains("\"success\": true")) {
            ++count;
        }
    }
    return count;
}

}  // namespace

class TestSequencesRunProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void random_sequences_data();
    void random_sequences();

private:
    QTemporaryDir home_;
};

void TestSequencesRunProperty::initTestCase()
{
    QVERIFY(home_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

void TestSequencesRunProperty::random_sequences_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds repeat the same steps on every run, so the seed and step named in a failure are
    // enough to replay it.
    for (quint32 seed : {5u, 17u, 42u, 777u, 31337u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestSequencesRunProperty::random_sequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Each seed has a log of its own, so its count of published runs starts at nought.
    const QString log_path = home_.filePath(QStringLiteral("performance-%1.jsonl").arg(seed));
    qputenv("VELDRAN_PERFORMANCE_LOG", QFile::encodeName(log_path));
    ScriptedMain window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    const veldran::CorpusTablePtr corpus = fixture_corpus();
    QVERIFY(corpus);
    load_corpus(window, corpus);
    // Length 2, minimum 2 and an empty "contains" filter are the page's starting values. No step
    // changes them, so one expected list serves the whole test.
    const QStringList expected = run_engine(corpus, 2, 2, QString(), QStringLiteral("contains")).shown;
    QVERIFY(!expected.isEmpty());
    auto *generate = qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data());
    QPushButton *clear = window.sequences_part().sequences_area().page().sequence_clear_button;

    PlainModel model;
    int published = 0;
    // The gate of a cancelled run stays closed after its thread has gone, so callers also ask
    // whether a thread is alive.
    const auto newest_closed = [&] { return !window.gates.empty() && !window.gates.back()->opened(); };
    // Lets events run until three turns in succession find no thread, or a run held at its closed
    // gate. With a cancel pending a live thread is not at rest, for it is about to leave. After
    // 3000 turns of 2 ms, about six seconds at least, it gives up and the step fails.
    const auto settle = [&] {
        int quiet = 0;
        for (int turn = 0; turn < 3000 && quiet < 3; ++turn) {
            QTest::qWait(2);
            const bool parked = newest_closed() && window.sequences_part().sequences_area().thread() != nullptr &&
                                !model.cancel_pending;
            quiet = (window.sequences_part().sequences_area().thread() == nullptr || parked) ? quiet + 1 : 0;
        }
        return quiet >= 3;
    };
    const auto holder = [] { return true; };

    for (int step = 0; step < 70; ++step) {
        const std::size_t runs_before = window.gates.size();
        const bool alive_before = window.sequences_part().sequences_area().thread() != nullptr;
        const QAbstractItemModel *shown_before = window.controls().sequence_source_model.data();
        bool expect_rows = false;
        // Draws 0 to 11. Of these twelve, four click Generate, one clicks Clear, one takes the
        // lane, two free it, three publish and one fails.
        const quint32 op = random.bounded(12);
        QString name;
        if (op < 4) {
            name = QStringLiteral("generate");
            // The double-click guard is the user's time; the test steps past it.
            window.sequences_part().sequences_area().set_ignore_click_until(0.0);
            // While a cancel is pending the button is disabled and a click would do nothing, so
            // the model must not move either.
            if (generate->isEnabled()) {
                QTest::mouseClick(generate, Qt::LeftButton);
                // One button has four meanings, tried in this order: cancel the run, withdraw the
                // queued one, queue behind the other operation, or start at once.
                if (model.running) {
                    model.cancel_pending = true;
                } else if (model.queued) {
                    model.queued = false;
                } else if (model.other_holds) {
                    model.queued = true;
                } else {
                    model.running = true;
                }
            }
        } else if (op < 5) {
            name = QStringLiteral("clear");
            if (clear->isEnabled()) {
                QTest::mouseClick(clear, Qt::LeftButton);
            }
        } else if (op < 6) {
            name = QStringLiteral("other takes the lane");
            // Asked for only when the lane is free, so that the request must be granted at once.
            if (!model.other_holds && !alive_before && !model.running) {
                QVERIFY(window.request_heavy_operation(OTHER, QStringLiteral("Other"), holder));
                model.other_holds = true;
            }
        } else if (op < 8) {
            name = QStringLiteral("other frees the lane");
            if (model.other_holds) {
                window.services_shared().finish_heavy_operation(OTHER);
                model.other_holds = false;
                // Freeing the lane starts the waiting run without another click, so the model goes
                // from queued to running in this same step.
                if (model.queued) {
                    model.queued = false;
                    model.running = true;
                }
            }
        } else if (op < 11) {
            name = QStringLiteral("publish");
            // A cancelled run must not be counted as published, even though its gate is still
            // closed.
            if (newest_closed() && alive_before && !model.cancel_pending) {
                window.gates.back()->outcome = RunGate::publish;
                expect_rows = true;
                ++published;
            }
        } else {
            name = QStringLiteral("fail");
            if (newest_closed() && alive_before && !model.cancel_pending) {
                // No rows are expected here, so the checks below demand that the earlier rows
                // stay.
                window.gates.back()->outcome = RunGate::fail;
            }
        }
        QVERIFY2(settle(), qPrintable(name));
        const QString where = QStringLiteral("seed %1 step %2 (%3)").arg(seed).arg(step).arg(name);

        const bool alive = window.sequences_part().sequences_area().thread() != nullptr;
        const bool started = window.gates.size() > runs_before;
        // Published, failed and cancelled runs all end for the model in the same way: the thread
        // that was there before the step is gone.
        if (alive_before && !alive) {
            model.running = false;
            model.cancel_pending = false;
        }
        if (started) {
            QVERIFY2(model.running, qPrintable(where + QStringLiteral(": a run the model did not expect")));
        }
        // Compared both ways: a lane still held after its thread has gone is as wrong as a thread
        // running without the lane.
        QVERIFY2(window.services_shared().heavy_operation_is_active(QStringLiteral("sequences")) == alive,
                 qPrintable(where));
        QVERIFY2(generate->text() == model.text(),
                 qPrintable(where + QStringLiteral(": ") + generate->text() + QStringLiteral(" vs ") + model.text()));
        QVERIFY2(generate->isEnabled() == !model.cancel_pending, qPrintable(where));
        if (expect_rows) {
            // A published run has to bring a new model object. Its rows equal those of the run
            // before, so the rows alone would not show that anything was published.
            QVERIFY2(window.controls().sequence_source_model.data() != shown_before, qPrintable(where));
            QCOMPARE(shown_rows(window.sequences_part().sequence_table_view()->model()), expected);
        } else if (!started) {
            // Nothing but a published run changes the rows, and only Clear takes them away.
            QVERIFY2(window.controls().sequence_source_model.data() == shown_before || name == QLatin1String("clear"),
                     qPrintable(where));
        }
        // The whole log is counted after each step, so a cancelled run that logs a success fails
        // here, as does a published one that logs none or two.
        QVERIFY2(published_records(log_path) == published, qPrintable(where));
    }

    if (model.other_holds) {
        window.services_shared().finish_heavy_operation(OTHER);
    }
    // Freeing the lane may start a run that was queued, with a new closed gate. The later rounds
    // open the gates that appeared after the first.
    for (int round = 0; round < 4; ++round) {
        for (const std::shared_ptr<RunGate> &gate : window.gates) {
            if (!gate->opened()) {
                gate->outcome = RunGate::publish;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.sequences_part().sequences_area().thread() == nullptr, 10000);
        QTest::qWait(20);
    }
    QVERIFY(!window.services_shared().heavy_operation_is_active(QStringLiteral("sequences")));
    QCOMPARE(script.failures(), QStringList());
}

QTEST_MAIN(TestSequencesRunProperty)
#include "test_sequences_run_property.moc"
