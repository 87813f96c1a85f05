// The save thread's entry: upgrade backups before a migrated project replaces its file,
// the fast save when the caller allows it and its fallback, and the clipboard source's
// closing on every way out.

#include "project_fixtures.h"
#include "storage/project_persistence.h"
#include "storage/save_steps.h"
#include "storage/storage_files.h"

#include <QtTest>

#include <algorithm>
#include <unistd.h>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// Records the steps every save passes while in scope.
class StepLog {
public:
    // The hook is a single slot that captures this log's address, so keep one log in scope at a
    // time: the destructor clears the slot and does not put an earlier hook back.
    StepLog()
    {
        set_save_step_hook([this](SaveStep step) { steps.push_back(step); });
    }
    ~StepLog() { set_save_step_hook(nullptr); }
    // A copy would not be the object the hook writes to, and its destructor would clear the hook
    // while the first log was still recording.
    StepLog(const StepLog &) = delete;
    StepLog &operator=(const StepLog &) = delete;

    // Tells whether a step ran at least once; it says nothing of order or count, for which a test
    // must look at the list itself.
    bool reached(SaveStep step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

    std::vector<SaveStep> steps;
};

// Passed in place of the current time so that backup names can be predicted: this value gives the
// stamp 20240305-070809.
const QDateTime fixed_now(QDate(2024, 3, 5), QTime(7, 8, 9));

}  // namespace

class ProjectPersistenceTest : public QObject {
    Q_OBJECT

    ScratchFolders folders_;

private slots:
    // The first column is a set of words that the test body searches, not a path. A full save is
    // expected to close the clipboard source twice and a fast save once, so the close count also
    // shows which way the save went.
    void snapshot_saves_data()
    {
        QTest::addColumn<QString>("sources");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("closes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("neither source") << "" << false << 2 << QStringList{"Interviews.veldran"};
        QTest::newRow("empty texts count as not given") << "empty" << false << 2 << QStringList{"Interviews.veldran"};
        QTest::newRow("reuse, lists match") << "reuse" << true << 1 << QStringList{"Interviews.veldran"};
        // Here the names are read from the old file, found to differ, and the save falls back to a
        // full one.
        QTest::newRow("reuse, lists differ") << "reuse mismatch" << false << 2 << QStringList{"Interviews.veldran"};
        // An upgrade source rules out the fast save before any names are read, even though a reuse
        // path is given too.
        QTest::newRow("upgrade and reuse") << "upgrade reuse" << false << 2
                                           << QStringList{"Interviews.before-v1-upgrade.veldran", "Interviews.veldran"};
    }
    // Each row saves a project, loads it, changes it and saves it over the same path, then checks
    // the steps taken, the folder and the reloaded content. The old bytes are kept because the
    // save replaces the file they came from.
    void snapshot_saves()
    {
        QFETCH(QString, sources);
        QFETCH(bool, fast);
        QFETCH(int, closes);
        QFETCH(QStringList, entries);
        const QString folder = folders_.fresh();
        const QString path = QDir(folder).filePath(QStringLiteral("Interviews.veldran"));
        save_project(path, small_payload());
        const QByteArray old_bytes = file_bytes(path);

        ProjectPayload payload = load_project(path);
        // The payload's own rows are emptied, so the rows found after reloading cannot have come
        // from it.
        payload.corpus_rows = CorpusTable();
        if (sources == QLatin1String("reuse mismatch")) {
            // One name fewer than the file holds is enough to make the lists differ.
            payload.speaker_names.removeLast();
        }
        payload.project_state["saved"] = "again";
        // The test keeps its own shared pointer so that it can still read the close count after
        // the save.
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{ordered_json("row")});
        payload.clipboard_rows = clipboard;
        // The "empty" row passes an empty but non-null string, the last branch a null one; both
        // must lead to a full save.
        const QString reuse = sources.contains(QLatin1String("reuse")) ? path
                              : sources == QLatin1String("empty")      ? QString("")
                                                                       : QString();
        const QString upgrade = sources.contains(QLatin1String("upgrade")) ? path : QString();

        // Created only after the preparing save and load, so their steps cannot be mistaken for
        // those of the save under test.
        StepLog log;
        const QString result =
            save_project_snapshot(path, payload, small_payload().corpus_rows, upgrade, SCHEMA_VERSION, reuse);
        QCOMPARE(result, path);
        QCOMPARE(log.reached(SaveStep::write_extras), fast);
        // Uses startsWith where the path above uses contains: "upgrade reuse" holds the word but
        // must not reach this step.
        QCOMPARE(log.reached(SaveStep::read_names), sources.startsWith(QLatin1String("reuse")));
        QCOMPARE(log.reached(SaveStep::create_schema), !fast);
        QCOMPARE(clipboard->closes, closes);
        QCOMPARE(folder_entries(folder), entries);
        const ProjectPayload loaded = load_project(path);
        QCOMPARE(loaded.project_state["saved"], ordered_json("again"));
        QCOMPARE(loaded.corpus_rows.rows(), small_payload().corpus_rows.rows());
        QCOMPARE(clipboard_list(loaded.clipboard_rows), std::vector<ordered_json>{ordered_json("row")});
        // Equality with the earlier bytes shows that the backup was taken before the project file
        // was replaced.
        if (!upgrade.isEmpty()) {
            const QString backup = QDir(folder).filePath(QStringLiteral("Interviews.before-v1-upgrade.veldran"));
            QCOMPARE(file_bytes(backup), old_bytes);
        }
    }

    // The upgrade source does not exist, so the copy throws first: the clipboard source is not
    // closed and no project file appears.
    void a_failing_backup_writes_nothing()
    {
        const QString folder = folders_.fresh();
        const QString path = QDir(folder).filePath(QStringLiteral("p.veldran"));
        ProjectPayload payload = small_payload();
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{});
        payload.clipboard_rows = clipboard;
        QVERIFY_EXCEPTION_THROWN(save_project_snapshot(path, payload, payload.corpus_rows,
                                                       QDir(folder).filePath(QStringLiteral("missing.veldran"))),
                                 FileSystemError);
        QCOMPARE(clipboard->closes, 0);
        QVERIFY(folder_entries(folder).isEmpty());
    }

    // Falling back is for lists that differ, not for errors. A full save after the failure would
    // have replaced the bytes and raised the close count above one.
    void a_failing_fast_save_is_not_followed_by_a_full_save()
    {
        const QString folder = folders_.fresh();
        const QString path = QDir(folder).filePath(QStringLiteral("p.veldran"));
        write_bytes(path, "not a project");
        ProjectPayload payload = small_payload();
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{});
        payload.clipboard_rows = clipboard;
        QVERIFY_EXCEPTION_THROWN(
            save_project_snapshot(path, payload, payload.corpus_rows, QString(), SCHEMA_VERSION, path),
            InvalidVdnError);
        QCOMPARE(clipboard->closes, 1);
        QCOMPARE(file_bytes(path), QByteArray("not a project"));
    }

    // Entries in the first column are coded: a trailing slash makes a folder, " -> " makes a
    // symbolic link, anything else a plain file. The stamped name without a suffix counts as the
    // first, so counters start at 2.
    void backup_names_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QString first = QStringLiteral("Interviews.before-v1-upgrade.veldran");
        const QString stamped = QStringLiteral("Interviews.before-v1-upgrade-20240305-070809.veldran");
        QTest::newRow("first") << QStringList{} << first;
        QTest::newRow("timestamped") << QStringList{first} << stamped;
        QTest::newRow("counter 2") << QStringList{first, stamped}
                                   << "Interviews.before-v1-upgrade-20240305-070809-2.veldran";
        QTest::newRow("counter 3") << QStringList{first, stamped,
                                                  "Interviews.before-v1-upgrade-20240305-070809-2.veldran"}
                                   << "Interviews.before-v1-upgrade-20240305-070809-3.veldran";
        QTest::newRow("a folder takes a name") << QStringList{first + "/"} << stamped;
        // An existence check that follows links would report this name as free, since the link's
        // target is not there.
        QTest::newRow("a dangling link takes a name") << QStringList{first + " -> elsewhere"} << stamped;
    }
    void backup_names()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QString folder = folders_.fresh();
        for (const QString &entry : taken) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QDir(folder).mkdir(entry.chopped(1));
            } else if (entry.contains(QLatin1String(" -> "))) {
                const QStringList link = entry.split(QStringLiteral(" -> "));
                QVERIFY(::symlink(QDir(folder).filePath(link.at(1)).toLocal8Bit().constData(),
                                  QDir(folder).filePath(link.at(0)).toLocal8Bit().constData()) == 0);
            } else {
                write_bytes(QDir(folder).filePath(entry), "taken");
            }
        }
        const QString destination = QDir(folder).filePath(QStringLiteral("Interviews.veldran"));
        // Asks for the name alone first; the real backup below must arrive at the same one, so
        // this call must not create the file.
        QCOMPARE(upgrade_backup_path(destination, 1, fixed_now), QDir(folder).filePath(expected));

        const QString source = folders_.file(QStringLiteral("source %1.veldran").arg(folders_.count()));
        save_project(source, small_payload());
        QFile(source).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        {
            // The time is set after the project is written, since writing would change it, and the
            // scope closes the file before it is copied. The value lies in January 2008, so a copy
            // stamped with the present time would fail the check.
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1200000000), QFileDevice::FileModificationTime));
        }
        const QString backup = backup_project_before_upgrade(source, destination, 1, fixed_now);
        QCOMPARE(backup, QDir(folder).filePath(expected));
        QCOMPARE(file_bytes(backup), file_bytes(source));
        QCOMPARE(QFileInfo(backup).lastModified(), QDateTime::fromSecsSinceEpoch(1200000000));
        QCOMPARE(QFileInfo(backup).permissions(), QFileInfo(source).permissions());
        // Nothing was written through a link that held a name.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("elsewhere"))));
    }

    // Source, destination and clock stay the same, so only the names already taken move the result
    // on: plain, stamped, then -2 and -3.
    void every_backup_gets_a_new_name()
    {
        const QString folder = folders_.fresh();
        const QString destination = QDir(folder).filePath(QStringLiteral("p.veldran"));
        save_project(destination, small_payload());
        QStringList backups;
        for (int i = 0; i < 4; ++i) {
            backups << QFileInfo(backup_project_before_upgrade(destination, destination, 1, fixed_now)).fileName();
        }
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(backups, (QStringList{"p.before-v1-upgrade.veldran", "p.before-v1-upgrade-20240305-070809.veldran",
                                       "p.before-v1-upgrade-20240305-070809-2.veldran",
                                       "p.before-v1-upgrade-20240305-070809-3.veldran"}));
    }
};

QTEST_GUILESS_MAIN(ProjectPersistenceTest)
#include "test_project_persistence.moc"
