/*
 * Runs the clear job on a model of 5000 rows, on an empty one and on one that keeps its rows, and
 * checks what reaches the job's hooks. Window writes the hook calls into plain lists that the
 * tests compare afterwards. The finished spy is made before start(), and its wait() turns the
 * event loop, so the signal has to come from there and not from inside start().
 */
#include "models/clipboard_clear_job.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using veldran::models::ClipboardClearHooks;
using veldran::models::ClipboardClearJob;

namespace {

// A model that refuses to give up its rows.
class StubbornModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // The rows stay, so rowCount() is still 10 after the failed run.
    bool removeRows(int, int, const QModelIndex & = QModelIndex()) override { return false; }
};

struct Window {
    QList<qlonglong> sizes;
    QList<qlonglong> progress;
    QStringList ends;
    int begun = 0;

    // The hooks capture this, so the Window must outlive the job and stay where it is.
    ClipboardClearHooks hooks()
    {
        ClipboardClearHooks hooks;
        hooks.begin = [this] { ++begun; };
        hooks.set_progress = [this](std::int64_t processed, std::int64_t) { progress << processed; };
        hooks.show_size = [this](std::int64_t bytes) { sizes << bytes; };
        hooks.end = [this](bool failed, std::int64_t total) {
            ends << QStringLiteral("%1|%2").arg(failed ? "failed" : "completed").arg(total);
        };
        return hooks;
    }
};

}  // namespace

class TestClipboardClearJob : public QObject {
    Q_OBJECT

private slots:
    void clears_from_the_end_in_slices()
    {
        QStandardItemModel model(5000, 6);
        model.setItem(0, 0, new QStandardItem("first"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        Window window;
        QObject owner;
        auto *job = new ClipboardClearJob(&owner, &model, 5000 * 800, window.hooks());
        QSignalSpy finished(job, &ClipboardClearJob::finished);
        job->start();
        QVERIFY(finished.wait(10000));
        // Slices of 2000, 2000 and 1000 rows leave from the end, so they start at 3000, 1000 and
        // 0.
        QCOMPARE(removed.count(), 3);
        QCOMPARE(removed.at(0).at(1).toInt(), 3000);
        QCOMPARE(removed.at(1).at(1).toInt(), 1000);
        QCOMPARE(removed.at(2).at(1).toInt(), 0);
        // 4,000,000 bytes over 5000 rows is 800 a row: 3000, 1000 and 0 rows remain after the
        // slices.
        QCOMPARE(window.sizes, (QList<qlonglong>{3 * 800 * 1000, 1 * 800 * 1000, 0}));
        QCOMPARE(window.progress, (QList<qlonglong>{0, 2000, 4000, 5000}));
        QCOMPARE(window.ends, QStringList{"completed|5000"});
    }

    void empty_and_refusing_models()
    {
        QObject owner;
        QStandardItemModel empty;
        Window window;
        StubbornModel stubborn(10, 1);
        Window refused;
        auto *job = new ClipboardClearJob(&owner, &stubborn, 100, refused.hooks());
        QSignalSpy finished(job, &ClipboardClearJob::finished);
        job->start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(refused.ends, QStringList{"failed|10"});
        QCOMPARE(stubborn.rowCount(), 10);

        auto *nothing = new ClipboardClearJob(&owner, &empty, 0, window.hooks());
        QSignalSpy nothing_finished(nothing, &ClipboardClearJob::finished);
        nothing->start();
        QVERIFY(nothing_finished.wait(10000));
        QCOMPARE(window.ends, QStringList{"completed|0"});
    }
};

QTEST_MAIN(TestClipboardClearJob)
#include "test_clipboard_clear_job.moc"
