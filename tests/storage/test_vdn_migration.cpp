// Migration on a scratch copy: steps run one version at a time, each stamping the next
// version; any failure removes the copy and names the cause; the project file itself is
// never changed, and a migrated load says which version the file had.

#include "project_fixtures.h"
#include "storage/storage_files.h"

#include <QtTest>

#include <QTemporaryDir>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// The scratch copies of one project stem left in the system's temporary folder.
QStringList scratch_copies(const QString &stem)
{
    // The names begin with a dot, so without QDir::Hidden the list would be empty even when copies
    // are left behind, and the callers' isEmpty() checks would pass for nothing. The stem goes
    // into a wildcard pattern, so it must not hold *, ? or brackets.
    return QDir(system_temporary_folder())
        .entryList({QLatin1Char('.') + stem + QStringLiteral(".*.upgrading.veldran")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// The system's temporary folder is shared by the tests, so each test uses a stem of its own and
// scratch_copies() looks for that stem alone. A test added here needs a new stem.
class VdnMigrationTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A project stamped with an older version, as a file from an earlier release would be.
    QString old_project(const QString &stem, int version)
    {
        const QString path = dir_.filePath(stem + QStringLiteral(".veldran"));
        save_project(path, small_payload());
        Database database(path);
        database.set_user_version(version);
        Statement stamp = database.prepare("UPDATE metadata SET value = ? WHERE key = 'schema_version'");
        stamp.bind(1, std::to_string(version));
        stamp.execute();
        return path;
    }

private slots:
    void without_a_step_there_is_no_migration()
    {
        const QString path = old_project(QStringLiteral("no step"), 0);
        // Taken after old_project() has stamped the file, since the stamping itself changes its
        // bytes.
        const QByteArray before = file_bytes(path);
        try {
            migrate_project_copy(path, 0);
            QFAIL("migrated");
        } catch (const VdnMigrationError &error) {
            QCOMPARE(std::string(error.what()), std::string("No migration is available from schema 0 to schema 1."));
        }
        QVERIFY(scratch_copies(QStringLiteral("no step")).isEmpty());
        QCOMPARE(file_bytes(path), before);
        // Opening such a file refuses it before any migration.
        QVERIFY_EXCEPTION_THROWN(load_project(path), InvalidVdnError);
    }

    void the_current_version_needs_no_step()
    {
        const QString path = dir_.filePath(QStringLiteral("current.veldran"));
        save_project(path, small_payload());
        // No step runs for a file already at the current version, so the copy equals the source
        // byte for byte. A copy that is returned belongs to the caller, who has to delete it.
        const QString copy = migrate_project_copy(path, SCHEMA_VERSION);
        QVERIFY(QFileInfo(copy).fileName().startsWith(QLatin1String(".current.")));
        QVERIFY(copy.endsWith(QLatin1String(".upgrading.veldran")));
        QCOMPARE(QFileInfo(copy).absolutePath(), QDir(system_temporary_folder()).absolutePath());
        QCOMPARE(file_bytes(copy), file_bytes(path));
        remove_quietly(copy);
    }

    void steps_run_in_order_and_stamp_each_version()
    {
        // Starting at -1 gives a chain of two steps below the current version 1: from -1 to 0,
        // then from 0 to 1.
        const QString path = old_project(QStringLiteral("two steps"), -1);
        const QByteArray before = file_bytes(path);
        std::vector<int> seen;
        MigrationTable steps;
        // A step is filed under the version it starts from, and here it records the version
        // stamped on the copy at the moment it runs.
        steps[-1] = [&](Database &connection) {
            seen.push_back(connection.user_version());
            connection.exec("CREATE TABLE added_by_minus_one(x)");
        };
        steps[0] = [&](Database &connection) {
            seen.push_back(connection.user_version());
            connection.exec("INSERT INTO project_state(key, value_json) VALUES ('migrated', 'true')");
        };
        const QString copy = migrate_project_copy(path, -1, steps);
        // The second step saw 0, not -1, so the copy was stamped after the first step and before
        // the second.
        QCOMPARE(seen, (std::vector<int>{-1, 0}));
        QCOMPARE(query_integer(copy, "PRAGMA user_version"), std::int64_t(1));
        QCOMPARE(query_rows(copy, "SELECT value FROM metadata WHERE key = 'schema_version'"), QStringLiteral("1"));
        // The table was created without rows, so a count of 0 comes from a table that exists and
        // shows that the first step's change was kept.
        QCOMPARE(query_integer(copy, "SELECT count(*) FROM added_by_minus_one"), std::int64_t(0));
        QCOMPARE(file_bytes(path), before);
        remove_quietly(copy);
    }

    void a_failing_step_becomes_a_migration_error_with_its_cause()
    {
        const QString path = old_project(QStringLiteral("failing step"), 0);
        MigrationTable steps;
        steps[0] = [](Database &connection) {
            // This insert succeeds, so the step fails with a change already made and not at its
            // very start.
            connection.exec("INSERT INTO project_state(key, value_json) VALUES ('half done', '1')");
            connection.exec("SELECT * FROM no_such_table");
        };
        try {
            migrate_project_copy(path, 0, steps);
            QFAIL("migrated");
        } catch (const VdnMigrationError &error) {
            QCOMPARE(std::string(error.what()), std::string("no such table: no_such_table"));
            // The wrapper repeats SQLite's message as its own text, while cause() keeps the
            // original exception, whose type shows only when it is thrown again.
            QVERIFY_EXCEPTION_THROWN(std::rethrow_exception(error.cause()), SqliteError);
        }
        QVERIFY(scratch_copies(QStringLiteral("failing step")).isEmpty());
    }

    void storage_errors_of_a_step_and_of_the_validation_pass_unchanged()
    {
        // Both runs use one source. That works because a migration leaves it at version 0, ready
        // for the second run, and the check at the end covers the copies of both.
        const QString path = old_project(QStringLiteral("refused"), 0);
        MigrationTable refusing;
        refusing[0] = [](Database &) { throw InvalidVdnError("refused by the step"); };
        try {
            migrate_project_copy(path, 0, refusing);
            QFAIL("migrated");
        } catch (const InvalidVdnError &error) {
            QCOMPARE(std::string(error.what()), std::string("refused by the step"));
        }
        MigrationTable dropping;
        // Dropping the table is valid SQL, so the step itself succeeds and the missing table is
        // found only when the migrated copy is validated.
        dropping[0] = [](Database &connection) { connection.exec("DROP TABLE project_state"); };
        try {
            migrate_project_copy(path, 0, dropping);
            QFAIL("migrated");
        } catch (const InvalidVdnError &error) {
            QCOMPARE(std::string(error.what()),
                     std::string("The VELDRAN project is incomplete (missing: project_state)."));
        }
        QVERIFY(scratch_copies(QStringLiteral("refused")).isEmpty());
    }

    void a_missing_source_is_a_migration_error()
    {
        try {
            migrate_project_copy(dir_.filePath(QStringLiteral("gone.veldran")), 0);
            QFAIL("migrated");
        } catch (const VdnMigrationError &error) {
            QVERIFY(QString::fromStdString(error.what()).endsWith(QLatin1String("No such file or directory")));
            QVERIFY_EXCEPTION_THROWN(std::rethrow_exception(error.cause()), FileSystemError);
        }
        QVERIFY(scratch_copies(QStringLiteral("gone")).isEmpty());
    }

    void a_migrated_load_reads_the_copy_and_removes_it()
    {
        const QString path = old_project(QStringLiteral("migrated load"), 0);
        const QByteArray before = file_bytes(path);
        MigrationTable steps;
        steps[0] = [](Database &connection) {
            connection.exec("INSERT INTO project_state(key, value_json) VALUES ('migrated', 'true')");
        };
        SchemaRules rules;
        // By default a version 0 file is refused, as the first test shows, so the minimum is
        // lowered to let the load reach the migration. The rules hold a pointer to the table of
        // steps, which must outlive them.
        rules.minimum_supported = 0;
        rules.steps = &steps;
        const ProjectPayload loaded = load_project(path, LoadOptions{true}, rules);
        QCOMPARE(loaded.schema_version, SCHEMA_VERSION);
        QCOMPARE(loaded.upgraded_from, std::optional<int>(0));
        QCOMPARE(loaded.project_state["migrated"], ordered_json(true));
        // The copy is gone, so its rows were read into a list.
        QVERIFY(std::dynamic_pointer_cast<ClipboardRowList>(loaded.clipboard_rows));
        QCOMPARE(clipboard_list(loaded.clipboard_rows), clipboard_list(small_payload().clipboard_rows));
        QVERIFY(scratch_copies(QStringLiteral("migrated load")).isEmpty());
        QCOMPARE(file_bytes(path), before);

        // Reading a copy that fails removes it as well.
        steps[0] = [](Database &connection) {
            // The rules point at the same table, so the replaced step takes effect without new
            // rules. The update is valid SQL; the lone brace is not complete JSON and makes the
            // later reading fail.
            connection.exec("UPDATE project_state SET value_json = '{' WHERE key = 'zoom'");
        };
        QVERIFY_EXCEPTION_THROWN(load_project(path, LoadOptions{}, rules), InvalidVdnError);
        QVERIFY(scratch_copies(QStringLiteral("migrated load")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(VdnMigrationTest)
#include "test_vdn_migration.moc"
