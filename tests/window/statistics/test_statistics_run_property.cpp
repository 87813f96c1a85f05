// Random statistics runs that finish when the test says, corpus edits, apostrophe rule
// toggles and clears, on the real window. After every step a result is installed only for
// the corpus revision and rule it was computed for, and the page's state (empty, running,
// current or stale) equals that of a plain model of the cache's freshness.

#include "sequences_statistics_test_support.h"
#include "window/core/concordance_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/services/services_part.h"
#include "window/statistics/statistics_part.h"

#include "resources/veldran_resources.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"
#include "window/statistics/statistics_area.h"
#include "worker/corpus_statistics_worker.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using namespace seqstats_test;

namespace {

// A run waits at its first progress report until the test lets it finish.
struct Release {
    // Written by the test and polled on the run's thread, hence atomic. It is not set back to
    // false, so a run once released cannot park again.
    std::atomic<bool> released{false};
    // The exchange in the progress slot makes the first report alone do the waiting, and settle()
    // reads this flag to tell a parked run from one that is still starting.
    std::atomic<bool> reached{false};
};

class GatedStatisticsMain : public Main {
public:
    // One gate for each worker made, in order of creation, so back() belongs to the newest run.
    // The worker's slot shares ownership of its gate, so neither side can leave the other with a
    // dangling one.
    std::vector<std::shared_ptr<Release>> releases;

protected:
    veldran::CorpusStatisticsWorker *new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows, int revision,
                                                                  bool keep_apostrophe) override
    {
        veldran::CorpusStatisticsWorker *worker = Main::new_corpus_statistics_worker(rows, revision, keep_apostrophe);
        auto release = std::make_shared<Release>();
        releases.push_back(release);
        // A direct connection calls the slot on the thread that emits the report. The wait
        // therefore holds up the run, while the test's own thread stays free to handle events.
        QObject::connect(
            worker, &veldran::CorpusStatisticsWorker::progress, worker,
            [release](int) {
                if (!release->reached.exchange(true)) {
                    while (!release->released) {
                        QThread::msleep(1);
                    }
                }
            },
            Qt::DirectConnection);
        return worker;
    }
};

// Keeps three pairs of revision and rule: the present ones, those the last run started with, and
// those of the cached result. Comparing the first pair with the third gives the freshness the page
// should show.
struct PlainModel {
    bool running = false;
    int revision = 0;
    bool apostrophe = false;
    int run_revision = 0;
    bool run_apostrophe = false;
    bool cached = false;
    int cache_revision = 0;
    bool cache_apostrophe = false;

    QString state() const
    {
        // Running comes before freshness: during a run the page reads "running" whether or not an
        // older result is cached.
        if (running) {
            return QStringLiteral("running");
        }
        // Both parts must match. A result cached at revision 4 with the rule off is stale after an
        // edit to 5 and stays so, whereas toggling the rule twice makes it current again without a
        // run.
        if (cached && cache_revision == revision && cache_apostrophe == apostrophe) {
            return QStringLiteral("current");
        }
        return cached ? QStringLiteral("stale") : QStringLiteral("empty");
    }
};

}  // namespace

class TestStatisticsRunProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void random_sequences_data();
    void random_sequences();

private:
    QTemporaryDir home_;
};

void TestStatisticsRunProperty::initTestCase()
{
    QVERIFY(home_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

void TestStatisticsRunProperty::random_sequences_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds give the same steps on every execution, so a failure can be repeated from the
    // seed and step in its message.
    for (quint32 seed : {2u, 23u, 42u, 4096u, 86243u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestStatisticsRunProperty::random_sequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    GatedStatisticsMain window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    load_corpus(window, fixture_corpus());
    QPushButton *generate = window.controls().statistics_generate_button;
    QPushButton *rule = window.controls().statistics_apostrophe_rule_button;

    PlainModel model;
    model.revision = corpus_revision(window);
    model.apostrophe = window.shared_state.keep_apostrophe_forms;
    // The thread is checked as well as the gate, so a "finish" step counts just when there is a
    // live run to let go.
    const auto newest_waiting = [&] {
        return !window.releases.empty() && !window.releases.back()->released &&
               !window.statistics_part().statistics_area().run_thread().isNull();
    };
    // Handles events until three turns in a row are quiet; one busy turn sets the count back to 0.
    // A parked run counts as quiet, since it stays that way until a later step releases it.
    // Returns false if 3000 turns do not suffice.
    const auto settle = [&] {
        int quiet = 0;
        for (int turn = 0; turn < 3000 && quiet < 3; ++turn) {
            QTest::qWait(2);
            const bool parked = newest_waiting() && window.releases.back()->reached;
            quiet = (window.statistics_part().statistics_area().run_thread().isNull() || parked) ? quiet + 1 : 0;
        }
        return quiet >= 3;
    };

    for (int step = 0; step < 60; ++step) {
        // Of the ten values, 0 to 2 generate, 3 to 5 finish, 6 and 7 edit, 8 toggles the rule and
        // 9 clears.
        const quint32 op = random.bounded(10);
        QString name;
        if (op < 3) {
            name = QStringLiteral("generate");
            if (generate->isEnabled()) {
                QTest::mouseClick(generate, Qt::LeftButton);
                model.running = true;
                model.run_revision = model.revision;
                model.run_apostrophe = model.apostrophe;
            }
        } else if (op < 6) {
            name = QStringLiteral("finish");
            if (newest_waiting()) {
                window.releases.back()->released = true;
                model.running = false;
                // A run started at revision 3 and overtaken by an edit to 4 brings nothing in, and
                // an older cached result stays as it was. The rule needs no check here, because
                // its button is disabled during a run.
                if (model.run_revision == model.revision) {
                    model.cached = true;
                    model.cache_revision = model.run_revision;
                    model.cache_apostrophe = model.run_apostrophe;
                }
            }
        } else if (op < 8) {
            name = QStringLiteral("corpus edit");
            window.mark_corpus_statistics_stale();
            ++model.revision;
        } else if (op < 9) {
            name = QStringLiteral("rule toggle");
            if (rule->isEnabled()) {
                QTest::mouseClick(rule, Qt::LeftButton);
                model.apostrophe = !model.apostrophe;
            }
        } else {
            name = QStringLiteral("clear");
            if (!model.running) {
                window.statistics_shared()._clear_statistics();
                model.cached = false;
            }
        }
        QVERIFY2(settle(), qPrintable(name));
        const QString where = QStringLiteral("seed %1 step %2 (%3)").arg(seed).arg(step).arg(name);

        QVERIFY2(window.shared_state.keep_apostrophe_forms == model.apostrophe, qPrintable(where));
        QVERIFY2(corpus_revision(window) == model.revision, qPrintable(where));
        QVERIFY2((window.statistics_part().statistics_area().cached_result() != nullptr) == model.cached,
                 qPrintable(where));
        // After a clear, the model's cache_revision still holds its old number, so it is compared
        // only while something is cached.
        if (model.cached) {
            QVERIFY2(window.statistics_part().statistics_area().cached_revision() == model.cache_revision,
                     qPrintable(where));
        }
        const QString state = window.statistics_part()
                                  .statistics_area()
                                  .page()
                                  .statistics_status_dot->property("statisticsState")
                                  .toString();
        QVERIFY2(state == model.state(), qPrintable(where + QStringLiteral(": ") + state + " vs " + model.state()));
        QVERIFY2(generate->isEnabled() == !model.running, qPrintable(where));
    }

    // The last step can leave a run parked. Without this its thread would go on polling and the
    // wait below would time out.
    for (const std::shared_ptr<Release> &release : window.releases) {
        release->released = true;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.statistics_part().statistics_area().run_thread().isNull(), 10000);
    QCOMPARE(script.failures(), QStringList());
}

QTEST_MAIN(TestStatisticsRunProperty)
#include "test_statistics_run_property.moc"
