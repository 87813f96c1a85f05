// The read-ahead file layer gives SQLite the same bytes, results and errors as reading the
// file directly: a check and a full read through it, on intact and damaged files large
// enough that the window moves up and down them, match the same work without it.

#include "project_fixtures.h"
#include "storage/read_ahead_vfs.h"
#include "support/deep_folder.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// What a connection made of the file: the check's verdict lines and a digest of every row,
// or the error that stopped it.
QString outcome(const std::function<Database()> &open)
{
    try {
        Database connection = open();
        connection.exec("PRAGMA cell_size_check = OFF");
        QString text;
        {
            Statement check = connection.prepare("PRAGMA quick_check");
            read_ahead_next_transaction(connection);
            while (check.step()) {
                text += QString::fromStdString(check.column_text(0)) + QLatin1Char('\n');
            }
        }
        read_ahead_next_transaction(connection);
        Statement rows = connection.prepare("SELECT count(*), total(length(a)), total(id * length(b)) FROM lines");
        if (rows.step()) {
            text += QString::fromStdString(rows.column_text(0) + " " + rows.column_text(1) + " " + rows.column_text(2));
        }
        return text;
    } catch (const std::exception &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

QString plain_outcome(const QString &path)
{
    return outcome([&] { return Database(path, Database::OpenMode::read_only); });
}

QString layered_outcome(const QString &path)
{
    return outcome([&] {
        Database connection;
        connection.open_uri(read_ahead_uri(path), SQLITE_OPEN_READONLY);
        return connection;
    });
}

}  // namespace

class ReadAheadVfsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QByteArray intact_;

private slots:
    void initTestCase()
    {
        // Rows in key order and an index over them: the check walks the table's pages
        // from the last down and the index's across the file, the row count reads the
        // table from the first page up.
        const QString path = dir_.filePath(QStringLiteral("intact.sqlite"));
        {
            Database database(path);
            database.exec("CREATE TABLE lines(id INTEGER PRIMARY KEY, a TEXT NOT NULL, b TEXT);"
                          "CREATE INDEX lines_a ON lines(a);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                          "INSERT INTO lines(a, b) SELECT printf('%08d line of text %.*c', (i * 7919) % 30000, "
                          "i % 90, 'x'), CASE WHEN i % 5 = 0 THEN NULL ELSE printf('%.*c', i % 200, 'y') END FROM n");
        }
        intact_ = file_bytes(path);
        QVERIFY(intact_.size() > 8 * 256 * 1024);
    }

    void same_as_the_file_read_directly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const int size = intact_.size();
        const auto flipped = [&](std::initializer_list<int> positions) {
            QByteArray bytes = intact_;
            for (const int position : positions) {
                bytes[position] = static_cast<char>(bytes[position] ^ 0x5a);
            }
            return bytes;
        };
        QTest::newRow("intact") << intact_;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("the header only") << intact_.left(100);
        QTest::newRow("cut inside a block") << intact_.left(size / 2 + 1000);
        QTest::newRow("cut at a block's end") << intact_.left(4 * 256 * 1024);
        QTest::newRow("one page short") << intact_.left(size - 4096);
        QTest::newRow("one byte short") << intact_.left(size - 1);
        QTest::newRow("pages damaged up and down the file")
            << flipped({size / 7 + 300, size / 3 + 17, size / 2 + 2048, size - 5000});
        QTest::newRow("a page of zeros") << QByteArray(intact_).replace(size / 4 / 4096 * 4096, 4096,
                                                                         QByteArray(4096, '\0'));
        QTest::newRow("not a database") << QByteArray(size / 3, 'v');
    }

    void same_as_the_file_read_directly()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(QStringLiteral("case.sqlite"));
        QFile::remove(path);
        write_bytes(path, bytes);
        const QString expected = plain_outcome(path);
        QCOMPARE(layered_outcome(path), expected);
        // The bytes on disk are untouched either way.
        QCOMPARE(file_bytes(path), bytes);
    }

    void names_that_uris_would_change()
    {
        QDir().mkpath(dir_.filePath(QStringLiteral("a ?#%&=+ b")));
        const QString path = dir_.filePath(QStringLiteral("a ?#%&=+ b/ü 1%2?.sqlite"));
        write_bytes(path, intact_);
        QCOMPARE(layered_outcome(path), plain_outcome(path));
        QVERIFY(layered_outcome(path).startsWith(QLatin1String("ok\n")));
    }

    // A project's check reads it through the layer wherever it is, however deep.
    void a_file_deep_in_nested_folders()
    {
        const QString folder = deep_folder(dir_.path(), 3000);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + QStringLiteral("/deep.sqlite");
        write_bytes(path, intact_);
        QVERIFY(layered_outcome(path).startsWith(QLatin1String("ok\n")));
        QCOMPARE(layered_outcome(path), plain_outcome(path));
    }
};

QTEST_GUILESS_MAIN(ReadAheadVfsTest)
#include "test_read_ahead_vfs.moc"
