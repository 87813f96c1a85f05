// Damaged cache files: truncated, bit-flipped, with tables dropped, blobs swapped between
// rows, or a deflate bomb in a blob. Each one gives no index, an index whose partitions
// cannot be read, or exactly the index that was saved; never a crash or wrong data.

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"

#include "base/sqlite_database.h"

#include "word_index_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace veldran;
using namespace veldran::analysis_index;
using test::content_of;
using test::IndexContent;

namespace {

// The same text goes to save() and to each load(), so an undamaged file is asked for under the
// name it was stored with.
const QString signature = QStringLiteral("fuzz-signature");

struct Column {
    const char *table;
    const char *column;
};

// Names go straight into SQL text, so a renamed table or column must be changed here too.
// deflate_bombs() needs at least one row in each of these tables.
const Column blob_columns[] = {
    {"files", "counts"},          {"files", "speakers"},       {"files", "speaker_counts"},
    {"candidates", "file_names"}, {"spans", "offsets"},        {"sources", "source_text"},
    {"sources", "line_starts"},   {"sources", "line_numbers"}, {"sources", "speaker_starts"},
    {"sources", "speaker_names"}, {"sources", "token_starts"}, {"sources", "token_ends"},
};

// SQL placeholders cannot stand for a table name, so it is spliced in. The ORDER BY keeps a seeded
// random pick on the same row from run to run.
std::vector<std::int64_t> rowids(Database &database, const char *table)
{
    std::vector<std::int64_t> ids;
    Statement rows = database.prepare(std::string("SELECT rowid FROM ") + table + " ORDER BY rowid");
    while (rows.step()) {
        ids.push_back(rows.column_int64(0));
    }
    return ids;
}

// A rowid that is not there yields an empty array, not an error.
QByteArray blob_at(Database &database, const Column &column, std::int64_t rowid)
{
    Statement row =
        database.prepare(std::string("SELECT ") + column.column + " FROM " + column.table + " WHERE rowid = ?");
    row.bind(1, rowid);
    return row.step() ? row.column_blob(0) : QByteArray();
}

void set_blob(Database &database, const Column &column, std::int64_t rowid, const QByteArray &blob)
{
    Statement update =
        database.prepare(std::string("UPDATE ") + column.table + " SET " + column.column + " = ? WHERE rowid = ?");
    update.bind(1, blob);
    update.bind(2, rowid);
    update.execute();
}

}  // namespace

// QtTest runs initTestCase() first, then the other slots in order of declaration. Each test
// damages its own copy or its own bytes, and the generators have fixed seeds, so one test can be
// run alone and draws the same damage.
class WordIndexCacheFuzzTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Written once by initTestCase(); the tests only read or copy it.
    QString original_;
    IndexContent expected_;
    // The counts run on across all tests, so a test that demands one outcome compares the value
    // before and after check().
    int outcomes_[3] = {0, 0, 0};  // no index, unreadable partitions, same index
    // Set by the two tests that move blobs, for the message check() prints on a mismatch.
    QString case_;

    // Loads a damaged copy and checks the outcome.
    void check(const QString &file)
    {
        const auto loaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        if (!loaded) {
            ++outcomes_[0];
            return;
        }
        // Taken after loaded is set, so it is released before the index goes away. It covers both
        // the partition reads and the comparison.
        std::lock_guard<std::recursive_mutex> guard(loaded->lock());
        // A load may succeed although a partition turns out unreadable later; that is an accepted
        // outcome as long as it is reported here.
        if (!loaded->ensure_all_partitions()) {
            ++outcomes_[1];
            return;
        }
        // On a mismatch the macro records the failure and returns from check() only; the calling
        // test goes on and outcomes_[2] stays as it was.
        QVERIFY2(content_of(*loaded) == expected_, qPrintable("a damaged file read as other data: " + case_));
        ++outcomes_[2];
    }

    QString copy(const QString &name)
    {
        const QString file = folder_.filePath(name);
        // QFile::copy() does not overwrite, and the tests reuse one name for all their rounds.
        QFile::remove(file);
        if (!QFile::copy(original_, file)) {
            // The QVERIFY macros contain a plain return and cannot be used in a function that
            // returns a value, hence the abort.
            qFatal("cannot copy the cache file");
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return file;
    }

private slots:
    void initTestCase()
    {
        test::Corpus corpus;
        std::mt19937 random(4242);
        for (int i = 0; i < 6; ++i) {
            corpus.insert_or_assign(QStringLiteral("text %1.txt").arg(i), test::random_lines(random, 2));
        }
        // Two texts with the same layout and nearly the same words: a blob moved from one to the
        // other still has plausible counts, so only a real check of its content or owner can tell.
        corpus.insert_or_assign("same-a.txt", test::line_list({"[A] same words here", "same"}));
        corpus.insert_or_assign("same-b.txt", test::line_list({"[B] same words there", "same"}));
        // Spans and sources are both kept, so that their tables have rows to damage.
        auto index = test::build_index(corpus, Retention{true, true});
        original_ = folder_.filePath("original.sqlite3");
        index->save(original_, signature);
        expected_ = content_of(*index);
        expected_.has_spans = !expected_.spans.empty();
        // The undamaged file has to count as the same index. Without this, a loader that refused
        // everything would pass most of the tests below.
        check(original_);
        QCOMPARE(outcomes_[2], 1);
    }

    void truncated()
    {
        QFile source(original_);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        std::mt19937 random(1);
        for (int round = 0; round < 60; ++round) {
            // Round 0 writes an empty file. The others keep 1 to size - 1 bytes, so the whole file
            // is never written.
            const int length = round == 0 ? 0 : std::uniform_int_distribution<int>(1, bytes.size() - 1)(random);
            const QString file = folder_.filePath("truncated.sqlite3");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes.left(length));
            // Closed before check(), so that the buffered bytes are on disk when the loader opens
            // the file.
            out.close();
            check(file);
        }
    }

    void bit_flips()
    {
        QFile source(original_);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        std::mt19937 random(2);
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the intact bytes, so damage does not add up.
            QByteArray damaged = bytes;
            const int flips = std::uniform_int_distribution<int>(1, 8)(random);
            for (int i = 0; i < flips; ++i) {
                const int at = std::uniform_int_distribution<int>(0, damaged.size() - 1)(random);
                // Flips one bit: 0x41 with bit 1 becomes 0x43. Two flips can hit the same bit and
                // cancel out, which is why an unchanged index is a valid result here.
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
            }
            const QString file = folder_.filePath("flipped.sqlite3");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            check(file);
        }
    }

    void tables_dropped()
    {
        for (const char *table : {"metadata", "files", "candidates", "spans", "sources"}) {
            const QString file = copy("dropped.sqlite3");
            // The temporary Database is destroyed at the end of this statement, so the file is
            // closed before it is loaded.
            Database(file, Database::OpenMode::read_write).exec(std::string("DROP TABLE ") + table);
            const int before = outcomes_[0];
            check(file);
            // A missing table must be noticed by load() itself; unreadable partitions would not be
            // enough.
            QCOMPARE(outcomes_[0], before + 1);
        }
    }

    void blobs_swapped_between_rows()
    {
        std::mt19937 random(3);
        for (const Column &column : blob_columns) {
            for (int round = 0; round < 12; ++round) {
                const QString file = copy("swapped.sqlite3");
                {
                    // The inner block closes the connection before check() opens the file.
                    Database database(file, Database::OpenMode::read_write);
                    const std::vector<std::int64_t> ids = rowids(database, column.table);
                    if (ids.size() < 2) {
                        // Leaves the rounds of this column, since a swap needs two rows.
                        break;
                    }
                    std::uniform_int_distribution<std::size_t> pick(0, ids.size() - 1);
                    const std::int64_t a = ids[pick(random)];
                    // May equal a; the swap then changes nothing and the index must load unchanged
                    // or be refused.
                    const std::int64_t b = ids[pick(random)];
                    const QByteArray first = blob_at(database, column, a);
                    // Both blobs are read before either is written, or the first update would
                    // destroy one of them.
                    const QByteArray second = blob_at(database, column, b);
                    set_blob(database, column, a, second);
                    set_blob(database, column, b, first);
                    case_ = QStringLiteral("%1.%2 rows %3 and %4").arg(column.table, column.column).arg(a).arg(b);
                }
                check(file);
            }
        }
    }

    void blobs_from_other_columns()
    {
        std::mt19937 random(5);
        for (const Column &target : blob_columns) {
            // All 12 x 12 pairs, a column with itself included; that case moves a blob between
            // rows or rewrites it in place.
            for (const Column &source : blob_columns) {
                const QString file = copy("crossed.sqlite3");
                {
                    Database database(file, Database::OpenMode::read_write);
                    const std::vector<std::int64_t> from = rowids(database, source.table);
                    const std::vector<std::int64_t> to = rowids(database, target.table);
                    if (from.empty() || to.empty()) {
                        continue;
                    }
                    const QByteArray blob = blob_at(database, source, from[random() % from.size()]);
                    set_blob(database, target, to[random() % to.size()], blob);
                    case_ = QStringLiteral("%1.%2 into %3.%4")
                                .arg(source.table, source.column, target.table, target.column);
                }
                check(file);
            }
        }
    }

    void deflate_bombs()
    {
        // 32 << 20 is 33,554,432 equal bytes. Deflate shrinks such a run about a thousandfold, so
        // the stored blob is small and only unpacking it is costly.
        const QByteArray bomb = compress_blob(std::string(std::size_t{32} << 20, '['));
        for (const Column &column : blob_columns) {
            const QString file = copy("bomb.sqlite3");
            {
                Database database(file, Database::OpenMode::read_write);
                const std::vector<std::int64_t> ids = rowids(database, column.table);
                // An empty table fails the test instead of being skipped, since the bomb would
                // then hit nothing.
                QVERIFY(!ids.empty());
                set_blob(database, column, ids.front(), bomb);
            }
            const int unchanged = outcomes_[2];
            check(file);
            // The bomb may cost the index or its partitions, but the file must not pass as
            // unchanged.
            QCOMPARE(outcomes_[2], unchanged);
        }
    }

    void cleanupTestCase()
    {
        // The unchanged count includes the intact file checked by initTestCase().
        qInfo("outcomes: %d no index, %d unreadable partitions, %d unchanged", outcomes_[0], outcomes_[1],
              outcomes_[2]);
    }
};

QTEST_GUILESS_MAIN(WordIndexCacheFuzzTest)
#include "test_word_index_cache_fuzz.moc"
