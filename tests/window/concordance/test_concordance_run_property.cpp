// Random Search, Cancel, queued re-run, publish, fail and hold-end sequences on a window
// whose search workers end when the test says. After every step: results on screen always
// belong to the newest request, the heavy-operation slot is held exactly while a search
// thread exists, the Search button reads what a plain model of the command predicts, and
// at the end every model a worker made has been deleted.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"

#include "support/window/stand_in_window.h"

#include "analysis/corpus/corpus_table.h"
#include "concordance_run_test_support.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using veldran::test::WorkerGate;

namespace {

// What the user sees of the command, tracked from the steps alone.
struct PlainModel {
    bool thread_alive = false;  // a worker was started and its thread has not ended
    bool hold = false;          // results shown, hold not ended
    bool cancel_pending = false;
    bool rerun = false;

    QString text() const
    {
        const bool running = thread_alive || hold;
        if (running && !cancel_pending) {
            return QStringLiteral("Cancel");
        }
        return cancel_pending && rerun ? QStringLiteral("Search queued") : QStringLiteral("Search");
    }
    bool enabled() const { return !(cancel_pending && rerun); }
};

}  // namespace

class TestConcordanceRunProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void random_sequences_data();
    void random_sequences();

private:
    QTemporaryDir config_home_;
};

void TestConcordanceRunProperty::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestConcordanceRunProperty::random_sequences_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestConcordanceRunProperty::random_sequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    veldran::test::StandInWindow window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    window.services_part()._toast_observer = [](const QString &, int) {};
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList names;
    const QDir folder(veldran::test::fixture_path(QStringLiteral("concordance")));
    veldran::CorpusTable table;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        names << name;
        table = table.appended(
            veldran::build_corpus_rows(name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))));
    }
    window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(std::move(table));
    window.listview_files_conc->addItems(names);
    window.lineEdit->setText(QStringLiteral("the"));
    veldran::test::GatedWorkers gated;
    window.concordance_worker = gated.factory();
    auto *button = qobject_cast<QPushButton *>(window.controls().btn_execute_search.data());
    // The hold ends only when the sequence says so, however slow the machine.
    window.concordance_part().concordance_area().completion_timer()->setInterval(600000);

    PlainModel model;
    QObject *shown = nullptr;
    qint64 last_published = 0;
    // Lets the event loop run until the thread of the newest worker is either parked at
    // its closed gate or gone, and nothing is left to do at 0 ms.
    const auto settle = [&] {
        int quiet = 0;
        for (int turn = 0; turn < 3000 && quiet < 3; ++turn) {
            QTest::qWait(2);
            const bool parked = !gated.gates.empty() && !gated.gates.back()->opened() &&
                                !window.concordance_part().concordance_area().search_thread().isNull();
            quiet = (window.concordance_part().concordance_area().search_thread().isNull() || parked) ? quiet + 1 : 0;
        }
        return quiet >= 3;
    };

    for (int step = 0; step < 80; ++step) {
        const std::size_t workers_before = gated.gates.size();
        const quint32 op = random.bounded(10);
        QString step_name;
        if (op < 4) {
            step_name = QStringLiteral("click");
            const QString before = button->text();
            if (button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                window.concordance_part().execute_concordance_search();
            }
            if (before == QLatin1String("Cancel")) {
                model.cancel_pending = model.thread_alive;
                model.rerun = false;
                model.hold = false;
            } else if (model.cancel_pending) {
                model.rerun = true;
            }
        } else if (op < 6) {
            step_name = QStringLiteral("publish");
            if (!gated.gates.empty() && !gated.gates.back()->opened()) {
                gated.gates.back()->open(WorkerGate::Outcome::publish);
            }
        } else if (op < 7) {
            step_name = QStringLiteral("fail");
            if (!gated.gates.empty() && !gated.gates.back()->opened()) {
                gated.gates.back()->open(WorkerGate::Outcome::fail);
            }
        } else {
            step_name = QStringLiteral("hold ends");
            if (window.concordance_part().concordance_area().completion_timer()->isActive()) {
                window.concordance_part().concordance_area().completion_timer()->stop();
                window.concordance_part().finish_concordance_publication();
                model.hold = false;
            }
        }
        QVERIFY2(settle(), qPrintable(step_name));
        const QString where = QStringLiteral("seed %1 step %2 (%3)").arg(seed).arg(step).arg(step_name);

        // What the window did by itself meanwhile: a thread ended (its re-run may have
        // started a new one), a worker started, results arrived.
        const bool alive = !window.concordance_part().concordance_area().search_thread().isNull();
        const bool started = gated.gates.size() > workers_before;
        if (model.thread_alive && (!alive || started)) {
            model.cancel_pending = false;
            model.rerun = false;
        }
        if (started) {
            model.hold = false;
        }
        model.thread_alive = alive;
        QObject *table_model = window.table_results_concordance->model();
        if (table_model != nullptr && table_model != shown) {
            const qint64 id = table_model->property("request_id").toLongLong();
            QVERIFY2(id > last_published, qPrintable(where));
            last_published = id;
            model.hold = true;
        }
        shown = table_model;

        if (table_model != nullptr) {
            QVERIFY2(table_model->property("request_id").toLongLong() ==
                         window.concordance_part().concordance_area().request_id(),
                     qPrintable(where));
        }
        QVERIFY2(window.services_shared().heavy_operation_is_active(QStringLiteral("concordance")) == alive,
                 qPrintable(where));
        QVERIFY2(button->text() == model.text(),
                 qPrintable(where + QStringLiteral(": ") + button->text() + QStringLiteral(" vs ") + model.text()));
        QVERIFY2(button->isEnabled() == model.enabled(), qPrintable(where));
    }

    // Everything ends: every model a worker made is gone once the results are cleared.
    // A queued re-run may start one more worker when the last thread ends.
    for (int round = 0; round < 3; ++round) {
        gated.open_all(WorkerGate::Outcome::publish);
        QVERIFY(settle());
    }
    QVERIFY(window.concordance_part().concordance_area().search_thread().isNull());
    QVERIFY(window.concordance_shared().clear_results_conc());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QObject> &made : *gated.models) {
        QVERIFY(made.isNull());
    }
    QVERIFY(!window.services_shared().heavy_operation_is_active(QStringLiteral("concordance")));
    QCOMPARE(script.failures(), QStringList());
}

QTEST_MAIN(TestConcordanceRunProperty)
#include "test_concordance_run_property.moc"
