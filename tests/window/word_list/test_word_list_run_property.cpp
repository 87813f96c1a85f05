// Random Generate, Clear and Compare clicks, another operation holding and freeing the heavy lane,
// and word list runs that publish or fail when the test says, on the real window. After
// every step the Generate action reads what a plain model of the run's states predicts,
// the lane is held exactly while a word list thread exists, a cancelled run never shows
// its rows, and each run ends once.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/corpus/corpus_table.h"
#include "resources/veldran_resources.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"
#include "widgets/word_list_comparison_popup.h"
#include "worker/worker.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace {

// Closed until the test opens it; a run waits there for its outcome.
struct Gate {
    // The test's thread writes the outcome and the run's thread reads it, so it is atomic. Closed
    // means not decided yet; a gate leaves that value once and is not closed again, so opened()
    // stays true from then on.
    enum Outcome { closed, publish, fail };
    std::atomic<int> outcome{closed};
    bool opened() const { return outcome.load() != closed; }
};

// Parks a run at its gate in one of two places: a single list waits where the engine asks for the
// word index, a comparison where it first asks whether it was cancelled. A comparison that also
// asks for the index passes the same gate again, which is open by then.
class GatedWorker : public veldran::Worker {
public:
    // The gate is shared with the window's list of gates, so it lives as long as either side still
    // needs it. A set first comparison scope is what marks the run as a comparison.
    GatedWorker(const veldran::WorkerFields &fields, std::shared_ptr<Gate> gate)
        : Worker(fields), gate_(std::move(gate)), comparison_(fields.comparison_scope_a.has_value())
    {
    }
    veldran::analysis_index::CorpusWordIndexPtr _available_word_count_index() override
    {
        pass_gate();
        return Worker::_available_word_count_index();
    }
    // A comparison asks whether it was cancelled before it counts anything.
    bool word_list_cancel_requested() const override
    {
        // The flag is set before the wait, so a gate opened for failure throws from here a single
        // time. The real answer is read after the gate, so a cancellation made while the run was
        // parked is still seen.
        if (comparison_ && !passed_) {
            passed_ = true;
            pass_gate();
        }
        return Worker::word_list_cancel_requested();
    }

private:
    // Polls once a millisecond with no upper limit, so a gate left closed would keep its thread
    // alive for good; the end of the test therefore opens the ones still closed. It is const
    // because the cancellation query that calls it is.
    void pass_gate() const
    {
        while (!gate_->opened()) {
            QThread::msleep(1);
        }
        if (gate_->outcome.load() == Gate::fail) {
            throw std::runtime_error("scripted failure");
        }
    }

    std::shared_ptr<Gate> gate_;
    bool comparison_ = false;
    // Mutable because the const cancellation query records its first visit here.
    mutable bool passed_ = false;
};

class GatedMain : public Main {
public:
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<QPointer<QThread>> threads;

protected:
    veldran::Worker *new_word_list_worker(const veldran::WorkerFields &fields) override
    {
        // One gate is added per worker made, so the size of the list counts the runs started, and
        // the steps below compare it before and after to notice a new run.
        gates.push_back(std::make_shared<Gate>());
        return new GatedWorker(fields, gates.back());
    }
};

// What the user sees of the command, tracked from the steps alone.
struct PlainModel {
    // Flags overlap: a cancelled run keeps running set until its thread ends, and restart is set
    // on top of both. Queued goes with other_holds, since a run waits only behind the other
    // operation.
    bool running = false;
    bool cancel_pending = false;
    bool restart = false;
    bool queued = false;
    bool other_holds = false;

    QString text() const
    {
        // The order of the tests matters. With running, cancel_pending and restart all set the
        // text is Restart queued; without restart, a running but cancelled run falls through to
        // Generate Word List, because a click then asks for a new run.
        if (restart) {
            return QStringLiteral("Restart queued");
        }
        if (queued) {
            return QStringLiteral("Cancel queued");
        }
        if (running && !cancel_pending) {
            return QStringLiteral("Cancel");
        }
        return QStringLiteral("Generate Word List");
    }
};

const QString OTHER = QStringLiteral("other");

}  // namespace

class TestWordListRunProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void random_sequences_data();
    void random_sequences();

private:
    QTemporaryDir home_;
};

void TestWordListRunProperty::initTestCase()
{
    QVERIFY(home_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

void TestWordListRunProperty::random_sequences_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds repeat the same draws, and the seed is in the row's name, so a failing sequence
    // can be run again by itself.
    for (quint32 seed : {3u, 11u, 42u, 2024u, 65537u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestWordListRunProperty::random_sequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    GatedMain window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    auto table = std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows(
        QStringLiteral("a.txt"), {QStringLiteral("[ANN] the abbey bells rang"), QStringLiteral("[BOB] the bar")}));
    window.shared_state.combined_files_lines = table;
    window.import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    auto *generate = qobject_cast<QPushButton *>(window.controls().calm_generate_word_list_button.data());
    QPushButton *clear = window.word_list_shared().word_list_page().calm_word_list_clear_button;
    auto *compare = qobject_cast<QPushButton *>(window.controls().btn_compare_word_lists.data());
    QVERIFY(compare != nullptr);

    PlainModel model;
    std::map<const QThread *, int> ends;
    const auto watch_thread = [&] {
        QThread *thread = window.word_list_part().word_list_area().run_thread().data();
        // A thread already in the map is skipped: a second connection would count its one end
        // twice. The thread is also the context of the connection, so the watch goes away with it.
        if (thread != nullptr && ends.find(thread) == ends.end()) {
            ends[thread] = 0;
            QObject::connect(thread, &QThread::finished, thread, [&ends, thread] { ++ends[thread]; });
        }
    };
    const auto newest_closed = [&] { return !window.gates.empty() && !window.gates.back()->opened(); };
    // Turns the event loop until three polls in a row are quiet, meaning no run thread exists or
    // the newest one has a closed gate. One quiet poll would not do, as a restart may begin on a
    // later turn. It gives up after 3000 turns of at least 2 ms, about 6 seconds, and returns
    // false.
    const auto settle = [&] {
        int quiet = 0;
        for (int turn = 0; turn < 3000 && quiet < 3; ++turn) {
            QTest::qWait(2);
            watch_thread();
            const bool parked = newest_closed() && !window.word_list_part().word_list_area().run_thread().isNull();
            quiet = (window.word_list_part().word_list_area().run_thread().isNull() || parked) ? quiet + 1 : 0;
        }
        return quiet >= 3;
    };
    const auto holder = [] { return true; };

    for (int step = 0; step < 70; ++step) {
        // Taken before the step, so the checks after it can tell a run that ended from one that
        // began meanwhile.
        const std::size_t runs_before = window.gates.size();
        const bool alive_before = !window.word_list_part().word_list_area().run_thread().isNull();
        QAbstractItemModel *shown_before = window.tableWidget_word_list->model();
        bool cancelled_publish = false;
        // Of the twelve values, 0 to 3 click Generate, 4 clicks Clear, 5 tosses a coin between
        // Compare and taking the lane, 6 and 7 free the lane, 8 to 10 publish and 11 fails. The
        // coin is drawn for 5 alone, because the earlier branches have taken the smaller values
        // and the test short-circuits for larger ones.
        const quint32 op = random.bounded(12);
        QString name;
        if (op < 4) {
            name = QStringLiteral("generate");
            if (generate->isEnabled()) {
                QTest::mouseClick(generate, Qt::LeftButton);
                // Cancel_pending is tested before running because both are set during a
                // cancellation. Three clicks on a parked run go from start to cancel to restart,
                // after which the button is disabled.
                if (model.cancel_pending) {
                    model.restart = true;
                } else if (model.running) {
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
                // No flag of the model moves here, so the checks below also demand that Clear
                // leaves the Generate action as it was.
                QTest::mouseClick(clear, Qt::LeftButton);
            }
        } else if (op < 6 && random.bounded(2) == 0) {
            name = QStringLiteral("compare");
            if (compare->isEnabled()) {
                script.expect("WordListComparisonPopup", "Compare Word Lists",
                              PromptScript::inspect(
                                  [](VeldranPopupWindow &popup) {
                                      auto &chooser = static_cast<WordListComparisonPopup &>(popup);
                                      chooser.scope_a_combo->setCurrentIndex(0);
                                      chooser.scope_b_combo->setCurrentIndex(1);
                                  },
                                  PromptScript::click(QStringLiteral("Compare"))));
                QTest::mouseClick(compare, Qt::LeftButton);
                // Confirmed while a list runs, a comparison only cancels it; behind another
                // operation it takes the queued run's place.
                if (model.running) {
                    model.cancel_pending = true;
                } else if (model.other_holds) {
                    model.queued = true;
                } else {
                    model.running = true;
                }
            }
        } else if (op < 6) {
            name = QStringLiteral("other takes the lane");
            // The lane is asked for only when nothing holds it, so the request must be granted at
            // once instead of being queued.
            if (!model.other_holds && alive_before == false && !model.running) {
                QVERIFY(window.request_heavy_operation(OTHER, QStringLiteral("Other"), holder));
                model.other_holds = true;
            }
        } else if (op < 8) {
            name = QStringLiteral("other frees the lane");
            if (model.other_holds) {
                window.services_shared().finish_heavy_operation(OTHER);
                model.other_holds = false;
                // Freeing the lane hands it to the waiting run, which is expected to have started
                // by the time the window settles.
                if (model.queued) {
                    model.queued = false;
                    model.running = true;
                }
            }
        } else if (op < 11) {
            name = QStringLiteral("publish");
            if (newest_closed() && alive_before) {
                // Noted now because the flag is cleared below once the thread ends, while the
                // check that a cancelled run left the table alone comes after that.
                cancelled_publish = model.cancel_pending;
                window.gates.back()->outcome = Gate::publish;
                if (!model.cancel_pending) {
                    model.running = false;
                }
            }
        } else {
            name = QStringLiteral("fail");
            if (newest_closed() && alive_before) {
                // The model is not touched here; the end of the thread, handled below, clears its
                // flags.
                window.gates.back()->outcome = Gate::fail;
            }
        }
        QVERIFY2(settle(), qPrintable(name));
        const QString where = QStringLiteral("seed %1 step %2 (%3)").arg(seed).arg(step).arg(name);

        // What the window did by itself meanwhile: the run's thread ended, and a restart
        // or a queued run may have started the next one. A run cancelled before it reached
        // its gate ends without the test opening it, possibly during a later step, a Generate
        // click's included: the click then only queued the restart that the end now starts.
        const bool alive = !window.word_list_part().word_list_area().run_thread().isNull();
        const bool started = window.gates.size() > runs_before;
        // A live thread after the step may belong to the next run, so a new gate also proves that
        // the earlier run ended.
        if (alive_before && (!alive || started)) {
            // The run that ended owns the last gate from before the step. With 3 gates before and
            // a restart making a fourth, that is index 2, not the newest.
            const bool failed = window.gates[runs_before > 0 ? runs_before - 1 : 0]->outcome.load() == Gate::fail;
            model.running = false;
            model.cancel_pending = false;
            // A failed run takes its requested restart with it. Otherwise the restart begins, or
            // waits in the queue if the other operation has the lane.
            if (model.restart && !failed) {
                if (model.other_holds) {
                    model.queued = true;
                } else {
                    model.running = true;
                }
            }
            model.restart = false;
        }
        if (started) {
            QVERIFY2(model.running, qPrintable(where + QStringLiteral(": a run the model did not expect")));
        }
        QVERIFY2(window.services_shared().heavy_operation_is_active(QStringLiteral("word_list")) == alive,
                 qPrintable(where));
        QVERIFY2(generate->text() == model.text(),
                 qPrintable(where + QStringLiteral(": ") + generate->text() + QStringLiteral(" vs ") + model.text() +
                            QStringLiteral(" running %1 cancel %2 restart %3 other %4 alive %5/%6 started %7")
                                .arg(model.running)
                                .arg(model.cancel_pending)
                                .arg(model.restart)
                                .arg(model.other_holds)
                                .arg(alive_before)
                                .arg(alive)
                                .arg(started)));
        QVERIFY2(generate->isEnabled() == !model.restart, qPrintable(where));
        // A run that started in this same step may take the old list off the table, so the
        // comparison is made only without one.
        if (cancelled_publish && !started) {
            QVERIFY2(window.tableWidget_word_list->model() == shown_before, qPrintable(where));
        }
        for (const auto &[thread, count] : ends) {
            // Zero is allowed, since a watched thread may still be parked at its gate.
            QVERIFY2(count <= 1, qPrintable(where));
        }
    }

    // Every run ends: the gates open, the lane frees, and no thread outlives the window. A
    // restart or a queued run starts on a later turn of the event loop, behind a gate of its
    // own, which opens too.
    const auto all_ended = [&] {
        // The waiting macro evaluates this again and again, so gates made since the last look are
        // opened as well.
        for (const std::shared_ptr<Gate> &gate : window.gates) {
            if (!gate->opened()) {
                gate->outcome = Gate::publish;
            }
        }
        return window.word_list_part().word_list_area().run_thread().isNull() &&
               !window.services_shared().heavy_operation_is_active(QStringLiteral("word_list"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(all_ended(), 10000);
    if (model.other_holds) {
        window.services_shared().finish_heavy_operation(OTHER);
    }
    // A single success could fall just before a queued run starts, so the end is confirmed three
    // times with 20 ms of events before each.
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(20);
        QTRY_VERIFY_WITH_TIMEOUT(all_ended(), 10000);
    }
    QVERIFY(!window.services_shared().heavy_operation_is_active(QStringLiteral("word_list")));
    QCOMPARE(script.failures(), QStringList());
}

QTEST_MAIN(TestWordListRunProperty)
#include "test_word_list_run_property.moc"
