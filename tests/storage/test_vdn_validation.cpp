// Inspection and validation: every refusal with its exact message and error kind, the
// order of the checks, and that checking a file never changes it.

#include "project_fixtures.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// Names the error class a refusal must arrive as. The test body compares it inside the catch block
// that took the exception, so a row with the right message but the wrong class still fails.
enum class Kind { invalid, unsupported, migration };

// A project whose freelist points past the end of the file: SQLite opens it, and the
// quick check reports the damage.
void damage_freelist(const QString &path)
{
    {
        // The inner block ends the connection's life before the raw bytes are read and rewritten,
        // so no open handle works on the file during the patch.
        Database database(path);
        // 200 rows of 500 random bytes fill a run of pages, and deleting them moves those pages to
        // the freelist. The list is therefore in use before its head is redirected.
        database.exec("CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 200) INSERT INTO filler SELECT randomblob(500) FROM n; DELETE FROM filler;");
    }
    QByteArray bytes = file_bytes(path);
    // SQLite header integers are big-endian: 0x27 * 256 + 0x0F = 9984 + 15 = 9999, the number the
    // expected damage message quotes.
    const char page[4] = {0, 0, 0x27, 0x0F};  // page 9999
    // Offset 32 of the header holds the number of the first freelist page. Four bytes replace
    // four, so nothing after them shifts and the rest of the file stays intact.
    bytes.replace(32, 4, page, 4);
    write_bytes(path, bytes);
}

void set_pragma(const QString &path, const char *sql)
{
    Database database(path);
    database.exec(sql);
}

}  // namespace

// QTest data columns carry their values through Qt's meta-type system, so Kind must be declared to
// it before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Kind)

class VdnValidationTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A file prepared by `setup` from a fresh project (or from nothing) under a new name.
    QString prepare(const QString &setup)
    {
        // The setup text doubles as the file name, so different setups never collide in the shared
        // folder. "damaged" is prepared by two tests; the second time, the save writes over the
        // file left by the first.
        const QString path = dir_.filePath(setup + QStringLiteral(".veldran"));
        if (setup == QLatin1String("missing")) {
            return path;
        }
        if (setup == QLatin1String("folder")) {
            QDir().mkpath(path);
            return path;
        }
        if (setup == QLatin1String("pipe")) {
            // Read the usual way, a pipe nobody writes into never answers.
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
                // QFAIL cannot be used here because it returns without a value, and this function
                // must return a path.
                qFatal("mkfifo failed");
            }
            return path;
        }
        if (setup == QLatin1String("empty")) {
            write_bytes(path, QByteArray());
            return path;
        }
        if (setup == QLatin1String("text")) {
            write_bytes(path, QByteArray("[ANN] this is a transcript, not a project\n"));
            return path;
        }
        if (setup == QLatin1String("short header")) {
            // Without an explicit size the array stops before the terminating zero, which leaves
            // 15 bytes, one short of the full header.
            write_bytes(path, QByteArray("SQLite format 3"));
            return path;
        }
        if (setup == QLatin1String("header then junk")) {
            // The explicit size of 16 keeps the terminating zero, so the header is complete and
            // the refusal has to come from SQLite itself.
            write_bytes(path, QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x7f'));
            return path;
        }
        if (setup == QLatin1String("other database")) {
            set_pragma(path, "CREATE TABLE notes(text)");
            return path;
        }
        // Every setup from here on starts as a valid project. A name that matches no branch below,
        // such as "pairs dropped", "logged" or "checked", is returned unaltered.
        save_project(path, small_payload());
        if (setup == QLatin1String("version 2")) {
            set_pragma(path, "PRAGMA user_version = 2");
        } else if (setup == QLatin1String("version 0")) {
            set_pragma(path, "PRAGMA user_version = 0");
        } else if (setup == QLatin1String("version -3")) {
            set_pragma(path, "PRAGMA user_version = -3");
        } else if (setup == QLatin1String("foreign id")) {
            set_pragma(path, "PRAGMA application_id = 0");
        } else if (setup == QLatin1String("damaged")) {
            damage_freelist(path);
        } else if (setup == QLatin1String("damaged, foreign id, version 9")) {
            set_pragma(path, "PRAGMA application_id = 42; PRAGMA user_version = 9");
            damage_freelist(path);
        } else if (setup == QLatin1String("two tables missing")) {
            // Dropped in the reverse of the order the message lists them, so the message cannot
            // simply follow the order of removal.
            set_pragma(path, "DROP TABLE project_state; DROP TABLE clipboard_rows");
        } else if (setup == QLatin1String("one table missing")) {
            set_pragma(path, "DROP TABLE metadata");
        }
        return path;
    }

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        const QString not_current = QStringLiteral("This is not a current SQLite-based VELDRAN project.");
        QTest::newRow("empty file") << "empty" << Kind::invalid << not_current;
        QTest::newRow("text file") << "text" << Kind::invalid << not_current;
        QTest::newRow("15 bytes of the header") << "short header" << Kind::invalid << not_current;
        QTest::newRow("header, then no database") << "header then junk" << Kind::invalid << "file is not a database";
        // The %1 stands for the path, which is only known once the test body has prepared the
        // file.
        QTest::newRow("missing file") << "missing" << Kind::invalid << "Could not open %1: No such file or directory";
        QTest::newRow("folder") << "folder" << Kind::invalid << "Could not read %1: Is a directory";
        QTest::newRow("named pipe") << "pipe" << Kind::invalid << not_current;
        QTest::newRow("other SQLite database")
            << "other database" << Kind::invalid << "The file is an SQLite database, but not a VELDRAN project.";
        // All the project's tables are present here, so the id alone decides that the file counts
        // as foreign.
        QTest::newRow("application id 0")
            << "foreign id" << Kind::invalid << "The file is an SQLite database, but not a VELDRAN project.";
        QTest::newRow("newer schema") << "version 2" << Kind::unsupported << "Unsupported VELDRAN schema version: 2";
        QTest::newRow("schema 0") << "version 0" << Kind::invalid
                                  << "The VELDRAN project has no supported format version.";
        QTest::newRow("negative schema") << "version -3" << Kind::invalid
                                         << "The VELDRAN project has no supported format version.";
        const QString damage = QStringLiteral("Database integrity check failed: *** in database main ***\n"
                                              "Main freelist: invalid page number 9999");
        QTest::newRow("damaged") << "damaged" << Kind::invalid << damage;
        QTest::newRow("damage is found before the id and the version")
            << "damaged, foreign id, version 9" << Kind::invalid << damage;
        QTest::newRow("two tables missing")
            << "two tables missing" << Kind::invalid
            << "The VELDRAN project is incomplete (missing: clipboard_rows, project_state).";
        QTest::newRow("metadata missing")
            << "one table missing" << Kind::invalid << "The VELDRAN project is incomplete (missing: metadata).";
    }
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        const QString path = prepare(setup);
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(path) : message;
        // Loading, validation and (up to the table check) inspection refuse alike.
        for (int operation = 0; operation < 3; ++operation) {
            // Rows about missing tables have no column of their own; they are recognised by the
            // start of their message. Rewording that message means changing this prefix as well.
            const bool table_check = expected.startsWith(QLatin1String("The VELDRAN project is incomplete"));
            if (operation == 0 && table_check) {
                // Inspection stops before looking at the tables, so an incomplete project still
                // reports its version.
                QCOMPARE(inspect_project(path), SCHEMA_VERSION);
                continue;
            }
            try {
                if (operation == 0) {
                    inspect_project(path);
                } else if (operation == 1) {
                    validate_project(path);
                } else {
                    load_project(path);
                }
                QFAIL("accepted");
            } catch (const UnsupportedVdnVersionError &error) {
                QCOMPARE(kind, Kind::unsupported);
                // The 2 is fixed, matching the single row of this kind. A row with another
                // unsupported version would need a column for it.
                QCOMPARE(error.version(), 2);
                QCOMPARE(QString::fromStdString(error.what()), expected);
            } catch (const InvalidVdnError &error) {
                QCOMPARE(kind, Kind::invalid);
                // Only the start is compared, because an integrity check can list further problems
                // after the first. The full text is printed on failure.
                QVERIFY2(QString::fromStdString(error.what()).startsWith(expected), error.what());
            }
        }
    }

    void validation_needs_the_current_schema()
    {
        try {
            // No such file is created, yet the error is about the schema and not about opening:
            // the version passed in is judged before the path is touched.
            validate_project(dir_.filePath(QStringLiteral("never opened")), 0);
            QFAIL("accepted");
        } catch (const VdnMigrationError &error) {
            QCOMPARE(std::string(error.what()), std::string("VELDRAN schema 0 must be migrated to schema 1."));
        }
    }

    void an_inspected_version_skips_the_inspection()
    {
        // The quick check would refuse this file; the caller stands for having checked it.
        const QString path = prepare(QStringLiteral("damaged"));
        // There is nothing to compare; the test passes when no exception escapes. The same file
        // without the version argument is refused by the rows above.
        validate_project(path, 1);
    }

    void a_file_without_the_speaker_pairs_table_loads()
    {
        const QString path = prepare(QStringLiteral("pairs dropped"));
        // This table is not among the required ones, so its absence must pass both validation and
        // loading.
        set_pragma(path, "DROP TABLE text_file_speakers");
        validate_project(path);
        QCOMPARE(load_project(path).file_names, small_payload().file_names);
    }

    // Nor does checking, loading, or a fast save from the file leave anything beside it: also
    // not when another program switched it to write-ahead logging, which SQLite would answer
    // with a log and an index file beside it, left there by a reader.
    void checking_never_changes_the_file_data()
    {
        QTest::addColumn<bool>("write_ahead_log");
        QTest::newRow("a rollback journal") << false;
        QTest::newRow("write-ahead logging") << true;
    }
    void checking_never_changes_the_file()
    {
        QFETCH(bool, write_ahead_log);
        // Each row needs its own file, since the one before has been made read-only by the time
        // the next row starts.
        const QString path = prepare(write_ahead_log ? QStringLiteral("logged") : QStringLiteral("checked"));
        if (write_ahead_log) {
            set_pragma(path, "PRAGMA journal_mode = WAL");
            // Closing the last connection removes the log, while the journal mode stays recorded
            // in the file. The folder must start without a log for the later comparison to mean
            // anything.
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        }
        // A time far in the past makes any write visible, because it would move the stamp to the
        // present.
        const QDateTime old_time = QDateTime::fromSecsSinceEpoch(1000000000);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old_time, QFileDevice::FileModificationTime));
        }
        // Comes after the time stamp is set, as that needs the file open for writing. From here on
        // the operations must manage with read permission alone.
        QVERIFY(::chmod(path.toLocal8Bit().constData(), 0444) == 0);
        const QByteArray before = file_bytes(path);
        const QStringList entries = folder_entries(dir_.path());

        QCOMPARE(inspect_project(path), 1);
        validate_project(path);
        validate_project(path, 1);
        const ProjectPayload loaded = load_project(path, LoadOptions{true});
        // Reading the rows belongs to the observed sequence: should it go back to the file, that
        // happens before the final comparison too.
        QCOMPARE(clipboard_list(loaded.clipboard_rows).size(), std::size_t(2));
        // A second folder keeps the saved copy out of the listing compared below.
        QTemporaryDir elsewhere;
        const QString saved = elsewhere.filePath(QStringLiteral("saved.veldran"));
        QVERIFY(save_project_from_existing(path, saved, loaded));

        QCOMPARE(file_bytes(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), old_time);
        QCOMPARE(folder_entries(dir_.path()), entries);
        // What the fast save wrote is in this program's own journal mode.
        QCOMPARE(folder_entries(elsewhere.path()), QStringList{QStringLiteral("saved.veldran")});
        // Bytes 18 and 19 of an SQLite header are the write and read versions: 1 for a rollback
        // journal, 2 for write-ahead logging. The logged source must not pass its 2s on.
        QCOMPARE(file_bytes(saved).mid(18, 2), QByteArray("\x01\x01", 2));
        QCOMPARE(load_project(saved).corpus_rows.rows(), loaded.corpus_rows.rows());
    }
};

QTEST_GUILESS_MAIN(VdnValidationTest)
#include "test_vdn_validation.moc"
