// SQLite connections, statements and transactions: bound values keep their type and their
// bytes, read-only connections refuse writes, locks wait, uncommitted work is undone, and
// paths as long as the system allows work as short ones do.

#include "base/sqlite_database.h"

#include "support/deep_folder.h"
#include "support/resource_use.h"

#include <QtTest>

#include <QTemporaryDir>
#include <QtEndian>

#include <sqlite3.h>

#include <stdexcept>

#include <sys/stat.h>

using namespace veldran;

namespace {

// The connection closes when the function returns, so callers get the path of a finished file with
// one row, 'first', and no lock on it.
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

// The rows of t as "<count> <distinct values>".
std::string rows_of(Database &database)
{
    // DISTINCT folds equal values into one, so 200 rows of one kind read "200 kept". A leftover
    // from undone work would show as a second value, separated by a comma.
    return std::get<std::string>(database.scalar("SELECT count(*) || ' ' || group_concat(DISTINCT value) FROM t"));
}

// In octal, "" when the file cannot be looked at.
QString permissions_of(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return QString();
    }
    // The mask drops the file type bits that st_mode also holds, so a regular file with mode 0660
    // gives "660".
    return QString::number(status.st_mode & 0777, 8);
}

// The integers in a rollback journal are stored with the most significant byte first, whatever the
// machine's own order.
QByteArray big_endian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length is passed explicitly, so the array holds exactly these eight bytes and does not
// depend on where a NUL would end the string.
const QByteArray JOURNAL_MAGIC("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The ways to open an existing file that a_schema_that_calls_functions_never_loads goes through;
// opened() turns each into a connection.
enum class Opening { read_only, read_write, not_through_links, uri };

// The test database with an index and its statistics, whose `stat` then becomes a column
// of 900 M characters worked out by a function: SQLite reads it as it loads the schema.
QString make_computing_statistics(const QTemporaryDir &dir)
{
    const QString path = make_database(dir, QStringLiteral("statistics.db"));
    Database database(path);
    // The order matters: ANALYZE creates sqlite_stat1, whose row in sqlite_master the UPDATE then
    // rewrites, which writable_schema has to permit first. A VIRTUAL column is computed when read
    // and not stored, so the file stays small and building it is cheap.
    database.exec("CREATE INDEX by_value ON t(value); ANALYZE; PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_master SET sql = 'CREATE TABLE sqlite_stat1 (tbl, idx, stat TEXT GENERATED ALWAYS "
                  "AS (printf(''%.*c'', 900000000, ''s'')) VIRTUAL, kept)' WHERE name = 'sqlite_stat1'");
    return path;
}

Database opened(const QString &path, Opening opening)
{
    switch (opening) {
    case Opening::read_only:
        return Database(path, Database::OpenMode::read_only);
    case Opening::read_write:
        return Database(path, Database::OpenMode::read_write);
    case Opening::not_through_links:
        return Database(path, Database::OpenMode::read_write_not_through_links);
    // Leaves the switch for the one way that is not a constructor mode: a Database made without a
    // path and then opened by URI.
    case Opening::uri:
        break;
    }
    Database database;
    database.open_uri(file_uri(path) + "?mode=ro", SQLITE_OPEN_READONLY);
    return database;
}

}  // namespace

// Lets Opening be the type of a test data column. The macro must stand outside any namespace and
// after the enum is defined.
Q_DECLARE_METATYPE(Opening)

class SqliteDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void text_with_nul_round_trips()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(value)");
        // The length is given because the const char * constructor would stop at the NUL. Six
        // bytes, the NUL and five more make 12.
        const std::string text("before\0after", 12);
        Statement insert = database.prepare("INSERT INTO t(value) VALUES (?)");
        insert.bind(1, text);
        insert.execute();
        // SQLite's length() of a text counts only up to the first NUL and would say 6. Cast to a
        // blob, the value gives its full 12 bytes.
        Statement select = database.prepare("SELECT value, typeof(value), length(CAST(value AS BLOB)) FROM t");
        QVERIFY(select.step());
        QCOMPARE(select.column_text(0), text);
        QCOMPARE(select.column_qstring(0), QString::fromUtf8(text.data(), 12));
        QCOMPARE(select.column_text(1), std::string("text"));
        QCOMPARE(select.column_int64(2), std::int64_t(12));
        QVERIFY(!select.step());
    }

    // bind and the SqlValue alternatives are chosen by C++ type at compile time, so the table
    // cannot carry the values themselves. It carries a number instead, which has to match a case
    // in bound_types.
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
        // Both places name ?1, so one bind supplies the value and the type that SQLite sees for
        // it.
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
            // The emoji lies outside the 16-bit range: a QString holds it as two units, while
            // UTF-8 needs one sequence of four bytes. Converting unit by unit would break it.
            statement.bind(1, QString::fromUtf8("caf\u00e9 \U0001F600"));
            expected = std::string("caf\u00e9 \U0001F600");
            break;
        case 5:
            statement.bind(1, QByteArray("a\0b", 3));
            expected = QByteArray("a\0b", 3);
            break;
        case 6:
            // sqlite3_bind_blob binds NULL when it is given a null pointer, so an empty array
            // needs care to stay a blob of length 0.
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
        // Variants are equal only when they hold the same alternative, so this checks the type as
        // well as the value: an integer 1 would not equal a double 1.0.
        QVERIFY(statement.column_value(0) == expected);
        QCOMPARE(statement.column_qstring(1), sql_type);
    }

    void named_parameters()
    {
        Database database(QStringLiteral(":memory:"));
        // SQLite knows three prefixes for named parameters and treats the prefix as part of the
        // name. The values are text bound from three C++ types, and || joins them to "123".
        Statement statement = database.prepare("SELECT :a || @b || $c");
        statement.bind(":a", "1");
        statement.bind("@b", std::string("2"));
        statement.bind("$c", QStringLiteral("3"));
        QVERIFY(statement.step());
        QCOMPARE(statement.column_text(0), std::string("123"));

        Statement bare = database.prepare("SELECT :word");
        // A name given without a prefix still finds the parameter written :word. A name that
        // matches nothing must fail rather than leave a parameter unbound, which SQLite would read
        // as NULL.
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
        // Pasted into the SQL text, the quote would end the literal and the rest would run as a
        // statement. Bound, it is one value: it is found again by equality, and the table is still
        // there to be counted.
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
            // SQLite refuses to bind to a statement that has been stepped and not reset, so
            // without this the second round would fail.
            insert.reset();
        }
        QCOMPARE(count_rows(database), std::int64_t(5));
        // The loop stored 0 to 4, so the condition matches 2, 3 and 4 and three changes are
        // reported.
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
            // The primary code says only that some constraint failed. The extended one, which
            // carries the primary code in its low byte, tells a duplicate key from, say, a NOT
            // NULL violation.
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
        // The count is taken again on the same connection, which also shows that a refused write
        // leaves it usable for reading.
        QCOMPARE(count_rows(database), std::int64_t(1));
    }

    void opening_missing_files_data()
    {
        QTest::addColumn<int>("mode");
        // The mode travels as an int, which Qt Test can store without a metatype declaration, and
        // is cast back in the test.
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
        // Failing is not enough: the attempt must not leave an empty file behind, which a later
        // open would take for a new database.
        QVERIFY(!QFile::exists(path));
    }

    // Paths are file names: URI characters in a folder name open exactly that file.
    void uri_characters_in_paths()
    {
        QTemporaryDir dir;
        // Read as a URI, "?" would start the parameters, with mode=ro among them, "#" would start
        // a fragment and "%20" would become a space. Both the creating and the reading connection
        // have to take the name literally.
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

    // A database deep in nested folders, its path and its journal's longer than the 512
    // bytes SQLite's own file layer takes: written through a rollback journal that has the
    // database's permissions, rolled back, played back after a writer stopped part way, and
    // read by another connection, as at a short path.
    void paths_longer_than_sqlite_s_own_layer_takes_data()
    {
        QTest::addColumn<int>("bytes");  // of the folder; 0: the temporary folder itself
        QTest::newRow("a short path") << 0;
        QTest::newRow("1,000 bytes") << 1000;
        QTest::newRow("3,000 bytes") << 3000;
    }
    void paths_longer_than_sqlite_s_own_layer_takes()
    {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString folder = bytes == 0 ? dir.path() : test::deep_folder(dir.path(), bytes);
        QVERIFY(!folder.isEmpty());
        try {
            const QString path = folder + QStringLiteral("/study.db");
            const QString journal = path + QStringLiteral("-journal");
            {
                Database database(path);
                database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value, padding)");
            }
            // Writable by the group, which the umask takes from a file made without care.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0660) == 0);

            // Opened after the chmod, so the journal created through this connection has the
            // changed permissions to copy from the database file.
            Database database(path);
            // Few pages in memory: a transaction writes most of its pages into the file before
            // it ends, the journal holding what they were.
            database.exec("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10");
            // Writes 200 rows of about 1,000 random bytes each, some 200 kB, against a cache of
            // ten pages, which is 40 kB at 4096 bytes a page. The pages that do not fit go to the
            // file while the transaction is still open.
            const auto fill = [&](const char *value) {
                Statement insert = database.prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                    "WHERE i < 200) INSERT INTO t(value, padding) "
                                                    "SELECT ?, randomblob(1000) FROM n");
                insert.bind(1, value);
                insert.execute();
            };
            {
                Transaction transaction(database, Transaction::Mode::immediate);
                fill("kept");
                // Has to be looked at before the commit: in DELETE mode the journal exists only
                // while the transaction runs, as the check after the block confirms.
                QCOMPARE(permissions_of(journal), QStringLiteral("660"));
                transaction.commit();
            }
            QVERIFY(!QFileInfo::exists(journal));
            {
                // No commit follows, so leaving the block undoes both the DELETE and the new rows.
                // Many of those pages have already reached the file and must come back from the
                // journal.
                Transaction transaction(database);
                database.exec("DELETE FROM t");
                fill("undone");
            }
            QVERIFY(!QFileInfo::exists(journal));
            QCOMPARE(rows_of(database), std::string("200 kept"));

            // What a writer stopped part way leaves: its file, pages written over, and the
            // journal that puts them back.
            const QString stopped = folder + QStringLiteral("/stopped.db");
            // The bytes of the database with no transaction open, kept to show later that the copy
            // really was written over.
            const QByteArray before = [&] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            {
                Transaction transaction(database, Transaction::Mode::immediate);
                fill("written over");
                // Closing the copies' handles lets go of this process's locks on the file,
                // which nothing else reads meanwhile.
                QVERIFY(QFile::copy(path, stopped));
                // SQLite finds a journal by name alone, the database's name plus "-journal", so
                // the copy needs the matching name to be recovered. The original is rolled back
                // when the block ends.
                QVERIFY(QFile::copy(journal, stopped + QStringLiteral("-journal")));
            }
            QFile written(stopped);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // Guards the test itself: if the copy still equalled the finished database, recovery
            // would have nothing to put back and the checks below would pass without proving
            // anything.
            QVERIFY(written.readAll() != before);
            written.close();
            // Play-back writes the old pages into the database and then deletes the journal, so
            // this connection needs write access. It happens at the first read, which rows_of
            // makes.
            Database recovered(stopped, Database::OpenMode::read_write);
            QCOMPARE(rows_of(recovered), std::string("200 kept"));
            QVERIFY(!QFileInfo::exists(stopped + QStringLiteral("-journal")));

            Database reader(path, Database::OpenMode::read_only);
            QCOMPARE(rows_of(reader), std::string("200 kept"));
        } catch (const SqliteError &error) {
            QFAIL(error.what());
        }
    }

    // In write-ahead log mode, as the Clipboard's store runs, at a path of any length: the
    // log and its index take the database's permissions, another connection reads what was
    // committed, a copy of the database and its log taken before a checkpoint opens with the
    // rows, and the log goes with the last connection.
    void write_ahead_log_data()
    {
        QTest::addColumn<int>("bytes");  // of the folder; 0: the temporary folder itself
        QTest::newRow("a short path") << 0;
        QTest::newRow("1,000 bytes") << 1000;
        QTest::newRow("3,000 bytes") << 3000;
    }
    void write_ahead_log()
    {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString folder = bytes == 0 ? dir.path() : test::deep_folder(dir.path(), bytes);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + QStringLiteral("/store.db");
        const QString log = path + QStringLiteral("-wal");
        try {
            {
                Database database(path);
                database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value)");
            }
            // Set between the two connections, so the file already has these permissions when
            // journal_mode = WAL makes the log and its index. Both are checked while the
            // connection is open, as they go when it closes.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0660) == 0);
            {
                Database database(path);
                database.exec("PRAGMA journal_mode = WAL; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < 200) INSERT INTO t(value) SELECT 'logged' FROM n");
                QCOMPARE(permissions_of(log), QStringLiteral("660"));
                QCOMPARE(permissions_of(path + QStringLiteral("-shm")), QStringLiteral("660"));
                Database reader(path, Database::OpenMode::read_only);
                QCOMPARE(rows_of(reader), std::string("200 logged"));

                const QString copied = folder + QStringLiteral("/copied.db");
                QVERIFY(QFile::copy(path, copied));
                // 200 short rows fill only a few pages, far from the 1,000 at which SQLite
                // checkpoints by default, so the rows still stand in the log. The "-shm" index is
                // left out on purpose: SQLite rebuilds it from the log.
                QVERIFY(QFile::copy(log, copied + QStringLiteral("-wal")));
                Database copy(copied, Database::OpenMode::read_write);
                QCOMPARE(rows_of(copy), std::string("200 logged"));
            }
            // Locals are destroyed in reverse order, so the read-only connection goes before the
            // writable one. The last to close moves the log's content into the database and
            // deletes the log, and the next connection finds the rows in the file alone.
            QVERIFY(!QFileInfo::exists(log));
            Database reopened(path, Database::OpenMode::read_only);
            QCOMPARE(rows_of(reopened), std::string("200 logged"));
        } catch (const SqliteError &error) {
            QFAIL(error.what());
        }
    }

    // Work too large for memory goes into temporary files SQLite names itself, in the
    // temporary folder, also on a connection to a database at a long path.
    void temporary_files_of_a_connection_to_a_long_path()
    {
        QTemporaryDir dir;
        const QString folder = test::deep_folder(dir.path(), 1000);
        QVERIFY(!folder.isEmpty());
        try {
            Database database(folder + QStringLiteral("/study.db"));
            // temp_store = FILE asks for files even where memory would be the default. The table
            // takes about 6 MB, 20,000 rows of 300 bytes, far more than the ten cached pages, so
            // it has to spill.
            database.exec("PRAGMA temp_store = FILE; PRAGMA temp.cache_size = 10; PRAGMA cache_size = 10;"
                          "CREATE TEMP TABLE spill AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 20000) SELECT i, randomblob(300) AS b FROM n");
            sqlite3_file *file = nullptr;
            QCOMPARE(sqlite3_file_control(database.handle(), "temp", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
            // SQLite sets pMethods once a file is really open. Without this check the test would
            // also pass with the temporary table kept wholly in memory.
            QVERIFY(file != nullptr && file->pMethods != nullptr);
            // A sort larger than the memory it may use spills into temporary files of its own.
            QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT sum(i) FROM (SELECT i FROM spill ORDER BY b)")),
                     std::int64_t{20000} * 20001 / 2);
        } catch (const SqliteError &error) {
            QFAIL(error.what());
        }
    }

    // A journal left beside a database by another program, ending with the name of a
    // super-journal longer than SQLite's own layer allows. SQLite reads that name into a
    // buffer of one page: a database of smaller pages goes through SQLite's own layer, which
    // passes the name over, and cannot be written where only the long-path layer reaches.
    void a_journal_naming_a_long_super_journal_data()
    {
        QTest::addColumn<int>("page_size");
        QTest::addColumn<int>("bytes");  // of the folder; 0: the temporary folder itself
        QTest::addColumn<bool>("opens");
        QTest::newRow("pages of 4096 bytes") << 4096 << 0 << true;
        QTest::newRow("pages of 4096 bytes, 3,000 bytes deep") << 4096 << 3000 << true;
        QTest::newRow("pages of 1024 bytes") << 1024 << 0 << true;
        QTest::newRow("pages of 512 bytes") << 512 << 0 << true;
        QTest::newRow("pages of 1024 bytes, 1,000 bytes deep") << 1024 << 1000 << false;
    }
    void a_journal_naming_a_long_super_journal()
    {
        QFETCH(int, page_size);
        QFETCH(int, bytes);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString folder = bytes == 0 ? dir.path() : test::deep_folder(dir.path(), bytes);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + QStringLiteral("/study.db");
        try {
            Database database(path);
            // The page size has to be set before the first table is created, since it is fixed
            // from then on. The query below confirms that it took effect and was not silently
            // ignored.
            database.exec("PRAGMA page_size = " + std::to_string(page_size) +
                          "; CREATE TABLE t(value); INSERT INTO t VALUES ('kept');");
            QCOMPARE(std::get<std::int64_t>(database.scalar("PRAGMA page_size")), std::int64_t{page_size});
        } catch (const SqliteError &error) {
            QFAIL(error.what());
        }
        // A header that stops the play-back, then the name, its length, its checksum and
        // the magic again.
        const QByteArray name = QFile::encodeName(dir.path()) + '/' + QByteArray(3200, 'm');
        quint32 checksum = 0;
        for (const char byte : name) {
            // The checksum adds the bytes as unsigned values. char is signed on some platforms,
            // where a byte above 127 in the folder's name would otherwise be subtracted.
            checksum += static_cast<unsigned char>(byte);
        }
        QFile journal(path + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // The eight magic bytes and 4,088 more put the name at offset 4096. The end is read
        // backwards from the last byte: magic, checksum, length and then the name, so these fields
        // must stay in this order with nothing after them.
        journal.write(JOURNAL_MAGIC + QByteArray(4088, '\x01') + name + big_endian(static_cast<quint32>(name.size())) +
                      big_endian(checksum) + JOURNAL_MAGIC);
        journal.close();

        try {
            Database database(path, Database::OpenMode::read_write);
            // In the row that must not open, the constructor itself has to throw, since reaching
            // this line already fails the test.
            QVERIFY2(opens, "opened where the layer cannot hold the name");
            QCOMPARE(rows_of(database), std::string("1 kept"));
        } catch (const SqliteError &error) {
            // The reverse check: an error in a row that should open fails with SQLite's own
            // message, and in the other row it has to be SQLITE_CANTOPEN.
            QVERIFY2(!opens, error.what());
            QCOMPARE(error.result_code(), SQLITE_CANTOPEN);
        }
    }

    void explicit_uri_open()
    {
        QTemporaryDir dir;
        const QString path = make_database(dir);
        Database database;
        // The path is joined to the URI as it is, so this relies on the temporary folder's name
        // having no "?", "#" or "%" in it.
        database.open_uri("file:" + path.toStdString() + "?mode=ro", SQLITE_OPEN_READONLY);
        // open_uri takes another way than the constructors, so the waiting time is checked here as
        // well: a connection without it would fail at once on a lock.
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
        // Shortens the wait from 5,000 ms to 50, so the expected SQLITE_BUSY arrives quickly
        // instead of holding up the test for five seconds.
        second.set_busy_timeout(50);
        QCOMPARE(second.busy_timeout(), 50);
        Transaction holding(first, Transaction::Mode::immediate);
        try {
            // An immediate transaction asks for the write lock as it begins, so the conflict
            // appears in this constructor and not at a later statement. As the object never comes
            // to exist, there is nothing for it to roll back.
            Transaction waiting(second, Transaction::Mode::immediate);
            QFAIL("two writers at once");
        } catch (const SqliteError &error) {
            QCOMPARE(error.result_code(), SQLITE_BUSY);
        }
        // A failed begin must leave the connection outside any transaction. Otherwise the second
        // attempt below, made once the first connection has committed, could not begin one.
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
            // Stands for any failure between the writes and the commit. Unwinding destroys the
            // Transaction, which rolls back before the handler runs.
            throw std::runtime_error("failure in the middle of a save");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!database.in_transaction());
        QCOMPARE(count_rows(database), std::int64_t(1));
        // The count alone would prove nothing: one row added and one deleted also leaves one row.
        // The value shows that it is the old one.
        QCOMPARE(std::get<std::string>(database.scalar("SELECT value FROM t")), std::string("first"));

        {
            Transaction transaction(database, Transaction::Mode::immediate);
            database.exec("INSERT INTO t(value) VALUES ('kept')");
            transaction.commit();
        }
        // Read through a second connection, which sees only what was committed to the file:
        // 'first' and 'kept'.
        Database other(path, Database::OpenMode::read_only);
        QCOMPARE(count_rows(other), std::int64_t(2));
    }

    void rollback_after_sqlite_ended_the_transaction()
    {
        Database database(QStringLiteral(":memory:"));
        database.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, value)");
        Transaction transaction(database);
        database.exec("INSERT INTO t(value) VALUES (1)");
        // Ends the transaction behind the object's back, so its own record of being active no
        // longer matches the connection.
        database.exec("ROLLBACK");  // as SQLite does itself after some errors
        transaction.rollback();     // must not fail
        QVERIFY(!transaction.active());
        // Unlike rollback, commit must not pass quietly here: the inserted row is gone, and a
        // caller has to learn that its work was not saved.
        QVERIFY_EXCEPTION_THROWN(transaction.commit(), SqliteError);
    }

    void application_function()
    {
        Database database(QStringLiteral(":memory:"));
        // The arguments arrive as SqlValue with SQLite's own types, so 21 comes as an integer and
        // gives 42, while 3.0 comes as a double and gives 1.5. The last return is reached for
        // doubles alone, the other four alternatives having been handled above.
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
                // The exception is thrown inside a callback from SQLite's C code, which it must
                // not unwind through. It has to come out of scalar() as an SqliteError with the
                // same message.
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
        // The function was registered for exactly one argument, so SQLite rejects a call with two.
        QVERIFY_EXCEPTION_THROWN(database.scalar("SELECT describe(1, 2)"), SqliteError);

        // Registering again replaces the function.
        database.create_function("describe", 1, [](const std::vector<SqlValue> &) -> SqlValue { return nullptr; });
        QVERIFY(std::holds_alternative<std::nullptr_t>(database.scalar("SELECT describe(1)")));

        // An argument count of -1 registers the function for any number of arguments; here an
        // integer, a text and a NULL arrive as a vector of three.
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
            // Both numbers are signed 32-bit fields in the database header, so a negative value
            // has to survive the way through the file. They are read back by a new connection, not
            // from the state of this one.
            database.set_application_id(-1234567890);
            database.set_user_version(7);
        }
        Database reopened(path, Database::OpenMode::read_only);
        QCOMPARE(reopened.application_id(), -1234567890);
        QCOMPARE(reopened.user_version(), 7);
    }

    // An existing file's schema is loaded with no function call allowed, however it is
    // opened: one that calls a function is refused at the first statement and at every later
    // one, before SQLite worked anything out; any other loads, and statements may call
    // functions as before.
    void a_schema_that_calls_functions_never_loads_data()
    {
        QTest::addColumn<Opening>("opening");
        QTest::newRow("read-only") << Opening::read_only;
        QTest::newRow("read-write") << Opening::read_write;
        QTest::newRow("not through links") << Opening::not_through_links;
        QTest::newRow("by URI") << Opening::uri;
    }
    void a_schema_that_calls_functions_never_loads()
    {
        QFETCH(Opening, opening);
        QTemporaryDir dir;
        const QString computing = make_computing_statistics(dir);
        // Measuring starts after the file has been built, so that work does not count towards the
        // limits below.
        const test::ResourceUse use;
        Database database = opened(computing, opening);
        QVERIFY_EXCEPTION_THROWN(database.prepare("SELECT count(*) FROM t"), SchemaFunctionError);
        // This statement reads no table at all, and it is refused like the others because the
        // refusal concerns loading the schema and not what the SQL asks for.
        QVERIFY_EXCEPTION_THROWN(database.exec("SELECT 1"), SchemaFunctionError);
        QVERIFY_EXCEPTION_THROWN(database.user_version(), SchemaFunctionError);
        // Working out the column would mean producing 900 million characters. Staying under 2
        // seconds and 32 MiB shows that the refusal came before the function ran and not after.
        QVERIFY2(use.seconds() < 2, qPrintable(QString::number(use.seconds())));
        QVERIFY2(use.grew_less_than(32 * test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));

        const QString plain = make_database(dir);
        Database reopened = opened(plain, opening);
        // The statement itself calls a function, upper, and still works: the ban covers the
        // loading of the schema and must not stay on the connection afterwards.
        QCOMPARE(std::get<std::string>(reopened.scalar("SELECT upper(value) FROM t")), std::string("FIRST"));
    }

    void closed_database_refuses_work()
    {
        Database database(QStringLiteral(":memory:"));
        // Prepared before the close and still alive after it. close() has to succeed all the same
        // and mark the Database closed, while the statement keeps what it needs to run at the end
        // of the test.
        Statement statement = database.prepare("SELECT 1");
        database.close();
        QVERIFY(!database.is_open());
        QVERIFY_EXCEPTION_THROWN(database.exec("SELECT 1"), SqliteError);
        QVERIFY_EXCEPTION_THROWN(database.prepare("SELECT 1"), SqliteError);
        // SQLite's own calls for the change count and the last row id return a bare number and no
        // error code, so a closed Database has to be noticed before they are made.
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

// Supplies a QCoreApplication without a GUI, so the database tests run on a machine with no
// display.
QTEST_GUILESS_MAIN(SqliteDatabaseTest)
#include "test_sqlite_database.moc"
