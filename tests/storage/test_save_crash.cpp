// A process killed outright while it saves over an existing project, at random moments,
// again and again: afterwards the project always opens and holds one complete payload,
// the one it had before or one the process finished writing, never a mixture.

#include "crash_payloads.h"
#include "project_fixtures.h"

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <random>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

class SaveCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killed_saves_leave_a_whole_project()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.veldran"));
        std::mt19937 random(4711);
        int kept_old = 0;
        int replaced = 0;
        for (int run = 0; run < 200; ++run) {
            const bool fast = run % 2 == 1;
            save_project(path, crash_payload(0, 0));

            QProcess child;
            child.start(QStringLiteral(STORAGE_CRASH_SAVER), {path, fast ? "fast" : "full"});
            QVERIFY2(child.waitForReadyRead(10000), "the saver did not start");
            QThread::usleep(std::uniform_int_distribution<unsigned long>(0, 60000)(random));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            ProjectPayload loaded;
            try {
                loaded = load_project(path);
            } catch (const std::exception &error) {
                QFAIL(qPrintable(QStringLiteral("run %1: the project does not open: %2").arg(run).arg(error.what())));
            }
            const int corpus = loaded.project_state.value("corpus_generation", -1);
            const int state = loaded.project_state.value("state_generation", -1);
            QVERIFY2(corpus == (fast ? 0 : state), qPrintable(QStringLiteral("run %1").arg(run)));
            const ProjectPayload expected = crash_payload(corpus, state);
            QVERIFY2(loaded.corpus_rows.rows() == expected.corpus_rows.rows(), qPrintable(QString::number(run)));
            QVERIFY(clipboard_list(loaded.clipboard_rows) == clipboard_list(expected.clipboard_rows));
            QVERIFY(loaded.file_merges == expected.file_merges);
            (state == 0 ? kept_old : replaced)++;

            // A killed save may leave its hidden temporary file, never anything under the
            // project's name; clear the leftovers for the next run.
            for (const QString &entry : folder_entries(dir.path())) {
                if (entry != QLatin1String("project.veldran")) {
                    QVERIFY2(entry.startsWith(QLatin1String(".project.")) &&
                                 (entry.endsWith(QLatin1String(".saving.veldran")) ||
                                  entry.endsWith(QLatin1String(".saving.veldran-journal"))),
                             qPrintable(entry));
                    QFile::remove(dir.filePath(entry));
                }
            }
        }
        qInfo("%d runs kept the old project, %d ended with a newer one", kept_old, replaced);
        // Both outcomes happened, so the kills landed before and after renames.
        QVERIFY(kept_old > 0);
        QVERIFY(replaced > 0);
    }
};

QTEST_GUILESS_MAIN(SaveCrashTest)
#include "test_save_crash.moc"
