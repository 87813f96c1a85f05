// SQLite connections, statements and transactions: bound values keep their type and their
// bytes, read-only connections refuse writes, locks wait, and uncommitted work is undone.

#include "base/sqlite_database.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

using namespace veldran;

namespace {

QString make_database(const QTemporaryDir &dir, const QString &name = QStringLiteral("test.db"))
{
    const QString path = dir.filePath(name);
    Database database(path);
    database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value); INSERT INTO t(value) VALUES ('first');");
    return path;
}

std::int64_t count_rows(Database &database)
{
    return std::get<std::int64_t>(database.scalar("SELECT count(*) FROM t"));
}

}  // namespace

class SqliteDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void text_with_nul_round_trips()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(value)");
        const std::string text("before\0after", 12);
        Statement insert = database.prepare("INSERT INTO t(value) VALUES (?)");
        insert.bind(1, text);
        insert.execute();
        Statement select = database.prepare("SELECT value, typeof(value), length(CAST(value AS BLOB)) FROM t");
        QVERIFY(select.step());
        QCOMPARE(select.column_text(0), text);
        QCOMPARE(select.column_qstring(0), QString::fromUtf8(text.data(), 12));
        QCOMPARE(select.column_text(1), std::string("text"));
        QCOMPARE(select.column_int64(2), std::int64_t(12));
        QVERIFY(!select.step());
    }

    void bound_types_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sql_type");
        QTest::newRow("int") << 0 << "integer";
        QTest::newRow("bool") << 1 << "integer";
        QTest::newRow("double") << 2 << "real";
        QTest::newRow("std::string") << 3 << "text";
        QTest::newRow("QString above U+FFFF") << 4 << "text";
        QTest::newRow("blob with NUL") << 5 << "blob";
        QTest::newRow("empty blob stays a blob") << 6 << "blob";
        QTest::newRow("null") << 7 << "null";
        QTest::newRow("64-bit minimum") << 8 << "integer";
    }
    void bound_types()
    {
        QFETCH(int, kind);
        QFETCH(QString, sql_type);
        Database database(QStringLiteral(":memory:"));
        Statement statement = database.prepare("SELECT ?1, typeof(?1)");
        SqlValue expected;
        switch (kind) {
        case 0:
            statement.bind(1, 42);
            expected = std::int64_t(42);
            break;
        case 1:
            statement.bind(1, true);
            expected = std::int64_t(1);
            break;
        case 2:
            statement.bind(1, 0.1);
            expected = 0.1;
            break;
        case 3:
            statement.bind(1, std::string("it's \"quoted\""));
            expected = std::string("it's \"quoted\"");
            break;
        case 4:
            statement.bind(1, QString::fromUtf8("caf\u00e9 \U0001F600"));
            expected = std::string("caf\u00e9 \U0001F600");
            break;
        case 5:
            statement.bind(1, QByteArray("a\0b", 3));
            expected = QByteArray("a\0b", 3);
            break;
        case 6:
            statement.bind(1, QByteArray());
            expected = QByteArray();
            break;
        case 7:
            statement.bind(1, nullptr);
            expected = nullptr;
            break;
        case 8:
            statement.bind(1, std::numeric_limits<std::int64_t>::min());
            expected = std::numeric_limits<std::int64_t>::min();
            break;
        }
        QVERIFY(statement.step());
        QVERIFY(statement.column_value(0) == expected);
        QCOMPARE(statement.column_qstring(1), sql_type);
    }

    void named_parameters()
    {
        Database database(QStringLiteral(":memory:"));
        Statement statement = database.prepare("SELECT :a || @b || $c");
        statement.bind(":a", "1");
        statement.bind("@b", std::string("2"));
        statement.bind("$c", QStringLiteral("3"));
        QVERIFY(statement.step());
        QCOMPARE(statement.column_text(0), std::string("123"));

        Statement bare = database.prepare("SELECT :word");
        bare.bind("word", 7);
        QVERIFY(bare.step());
        QCOMPARE(bare.column_int64(0), std::int64_t(7));
        try {
            bare.bind("missing", 1);
            QFAIL("an unknown name must fail");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_RANGE);
        }
    }

    void quotes_in_parameters_cannot_inject()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value)");
        const std::string hostile = "x'); DROP TABLE t; --";
        Statement insert = database.prepare("INSERT INTO t(value) VALUES (?)");
        insert.bind(1, hostile);
        insert.execute();
        QCOMPARE(database.last_insert_rowid(), std::int64_t(1));
        Statement select = database.prepare("SELECT value FROM t WHERE value = ?");
        select.bind(1, hostile);
        QVERIFY(select.step());
        QCOMPARE(select.column_text(0), hostile);
        QCOMPARE(count_rows(database), std::int64_t(1));
    }

    void statements_run_again_after_reset()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value)");
        Statement insert = database.prepare("INSERT INTO t(value) VALUES (?)");
        for (int i = 0; i < 5; ++i) {
            insert.bind(1, i);
            insert.execute();
            insert.reset();
        }
        QCOMPARE(count_rows(database), std::int64_t(5));
        database.exec("UPDATE t SET value = value + 1 WHERE value >= 2");
        QCOMPARE(database.changes(), std::int64_t(3));
    }

    void errors_carry_code_and_message()
    {
        Database database(QStringLiteral(":memory:"));
        try {
            database.exec("SELECT * FROM nowhere");
            QFAIL("no error");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_ERROR);
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("no such table: nowhere"));
            QCOMPARE(QString::fromLatin1(error.type_name()), QStringLiteral("SqliteError"));
        }
        database.exec("CREATE TABLE u(k UNIQUE); INSERT INTO u VALUES (1);");
        Statement duplicate = database.prepare("INSERT INTO u VALUES (1)");
        try {
            duplicate.execute();
            QFAIL("no error");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_CONSTRAINT);
            QCOMPARE(error.extended_code(), SQLITE_CONSTRAINT_UNIQUE);
        }
    }

    void read_only_refuses_writes()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database database(path, Database::OpenMode::read_only);
        QCOMPARE(count_rows(database), std::int64_t(1));
        try {
            database.exec("INSERT INTO t(value) VALUES ('second')");
            QFAIL("a read-only connection wrote");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_READONLY);
        }
        QCOMPARE(count_rows(database), std::int64_t(1));
    }

    void opening_missing_files_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << int(Database::OpenMode::read_only);
        QTest::newRow("read-write without create") << int(Database::OpenMode::read_write);
    }
    void opening_missing_files()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent.db"));
        try {
            Database database(path, static_cast<Database::OpenMode>(mode));
            QFAIL("opened a missing file");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_CANTOPEN);
        }
        QVERIFY(!QFile::exists(path));
    }

    // Paths are file names: URI characters in a folder name open exactly that file.
    void uri_characters_in_paths()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a?mode=ro#x%20y")));
        const QString path = dir.filePath(QStringLiteral("a?mode=ro#x%20y/data.db"));
        {
            Database database(path);
            database.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1);");
        }
        QVERIFY(QFile::exists(path));
        Database reader(path, Database::OpenMode::read_only);
        QCOMPARE(std::get<std::int64_t>(reader.scalar("SELECT x FROM t")), std::int64_t(1));
    }

    void explicit_uri_open()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database database;
        database.open_uri("file:" + path.toStdString() + "?mode=ro", SQLITE_OPEN_READONLY);
        QCOMPARE(database.busy_timeout(), 5000);
        QVERIFY_EXCEPTION_THROWN(database.exec("DELETE FROM t"), SqliteError);
    }

    void busy_timeout_on_every_connection()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database writer(path);
        Database reader(path, Database::OpenMode::read_only);
        Database memory(QStringLiteral(":memory:"));
        QCOMPARE(writer.busy_timeout(), 5000);
        QCOMPARE(reader.busy_timeout(), 5000);
        QCOMPARE(memory.busy_timeout(), 5000);
    }

    void lock_held_by_another_connection()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database first(path);
        Database second(path);
        second.set_busy_timeout(50);
        QCOMPARE(second.busy_timeout(), 50);
        Transaction holding(first, Transaction::Mode::immediate);
        try {
            Transaction waiting(second, Transaction::Mode::immediate);
            QFAIL("two writers at once");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_BUSY);
        }
        QVERIFY(!second.in_transaction());
        holding.commit();
        Transaction now(second, Transaction::Mode::immediate);
        now.commit();
    }

    void transaction_rolls_back_on_exception()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database database(path);
        try {
            Transaction transaction(database);
            database.exec("INSERT INTO t(value) VALUES ('lost'); DELETE FROM t WHERE value = 'first';");
            throw std::runtime_error("failure in the middle of a save");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!database.in_transaction());
        QCOMPARE(count_rows(database), std::int64_t(1));
        QCOMPARE(std::get<std::string>(database.scalar("SELECT value FROM t")), std::string("first"));

        {
            Transaction transaction(database, Transaction::Mode::immediate);
            database.exec("INSERT INTO t(value) VALUES ('kept')");
            transaction.commit();
        }
        Database other(path, Database::OpenMode::read_only);
        QCOMPARE(count_rows(other), std::int64_t(2));
    }

    void rollback_after_sqlite_ended_the_transaction()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value)");
        Transaction transaction(database);
        database.exec("INSERT INTO t(value) VALUES (1)");
        database.exec("ROLLBACK");  // as SQLite does itself after some errors
        transaction.rollback();     // must not fail
        QVERIFY(!transaction.active());
        QVERIFY_EXCEPTION_THROWN(transaction.commit(), SqliteError);
    }

    void application_function()
    {
        Database database(QStringLiteral(":memory:"));
        database.create_function("describe", 1, [](const std::vector<SqlValue> &arguments) -> SqlValue {
            const SqlValue &value = arguments.at(0);
            if (std::holds_alternative<std::nullptr_t>(value)) {
                return std::string("null");
            }
            if (const auto *text = std::get_if<std::string>(&value)) {
                return "text:" + *text;
            }
            if (const auto *integer = std::get_if<std::int64_t>(&value)) {
                return *integer * 2;
            }
            if (std::holds_alternative<QByteArray>(value)) {
                throw std::invalid_argument("blobs are not described");
            }
            return std::get<double>(value) / 2;
        });
        QCOMPARE(std::get<std::string>(database.scalar("SELECT describe(NULL)")), std::string("null"));
        QCOMPARE(std::get<std::string>(database.scalar("SELECT describe('a''b')")), std::string("text:a'b"));
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT describe(21)")), std::int64_t(42));
        QCOMPARE(std::get<double>(database.scalar("SELECT describe(3.0)")), 1.5);
        try {
            database.scalar("SELECT describe(x'00')");
            QFAIL("the function's failure was lost");
        } catch (const SqliteError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("blobs are not described"));
        }
        QVERIFY_EXCEPTION_THROWN(database.scalar("SELECT describe(1, 2)"), SqliteError);

        // Registering again replaces the function.
        database.create_function("describe", 1, [](const std::vector<SqlValue> &) -> SqlValue { return nullptr; });
        QVERIFY(std::holds_alternative<std::nullptr_t>(database.scalar("SELECT describe(1)")));

        database.create_function("count_arguments", -1, [](const std::vector<SqlValue> &arguments) -> SqlValue {
            return std::int64_t(arguments.size());
        });
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT count_arguments(1, 'x', NULL)")), std::int64_t(3));
    }

    void application_id_and_user_version()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        {
            Database database(path);
            QCOMPARE(database.application_id(), 0);
            QCOMPARE(database.user_version(), 0);
            database.set_application_id(-1234567890);
            database.set_user_version(7);
        }
        Database reopened(path, Database::OpenMode::read_only);
        QCOMPARE(reopened.application_id(), -1234567890);
        QCOMPARE(reopened.user_version(), 7);
    }

    void closed_database_refuses_work()
    {
        Database database(QStringLiteral(":memory:"));
        Statement statement = database.prepare("SELECT 1");
        database.close();
        QVERIFY(!database.is_open());
        QVERIFY_EXCEPTION_THROWN(database.exec("SELECT 1"), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.prepare("SELECT 1"), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.changes(), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.last_insert_rowid(), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.set_busy_timeout(10), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.user_version(), SqliteError);
        QVERIFY_EXCEPTION_THROWN(
            database.create_function("f", 0, [](const std::vector<SqlValue> &) { return SqlValue(nullptr); }),
            SqliteError);
        // A statement that outlives the close still finishes cleanly.
        QVERIFY(statement.step());
        QCOMPARE(statement.column_int64(0), std::int64_t(1));
    }
};

QTEST_GUILESS_MAIN(SqliteDatabaseTest)
#include "test_sqlite_database.moc"
