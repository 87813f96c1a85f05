// The word index cache file: its layout, saving, loading (lazily and eagerly, compact and
// legacy), the refusal of stale and damaged files, lazy partitions and compaction.

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"

#include "base/sqlite_database.h"

#include "word_index_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <random>
#include <set>

using namespace veldran;
using namespace veldran::analysis_index;
using test::build_index;
using test::content_of;
using test::Corpus;
using test::IndexContent;
using test::line_list;
using test::q;
using test::u;

namespace {

// Passed both when an index is saved and when it is loaded: the file keeps it as
// `corpus_signature`, and a load whose signature differs from the stored one gives no index. Tests
// that expect a save to fail pass "other" instead, so an overwritten file would show up in its
// metadata rows too.
const QString signature = QStringLiteral("corpus-signature-1");

// Copies the bytes out, because `bytes` owns the inflated buffer and is gone when the function
// returns; the result stays valid after the statement or row that supplied the blob is closed.
QByteArray inflated(const QByteArray &blob)
{
    const InflatedBytes bytes = inflate_blob(blob);
    return QByteArray(bytes.view().data(), static_cast<int>(bytes.size()));
}

// Every row of every table, in rowid order, as bytes.
QStringList dump(const QString &path)
{
    // Blobs are taken as stored, still compressed, so two equal dumps mean equal compressed bytes
    // as well as equal content. Rowid order makes the order of insertion part of the comparison:
    // two files with the same rows written in another order differ.
    Database database(path, Database::OpenMode::read_only);
    QStringList rows;
    for (const char *table : {"metadata", "files", "candidates", "spans", "sources"}) {
        Statement statement = database.prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (statement.step()) {
            // The table name leads the row, so a row that moved from one table to another changes
            // the dump even if its cells are the same.
            QStringList cells{QString::fromLatin1(table)};
            for (int column = 0; column < statement.column_count(); ++column) {
                cells << QString::fromLatin1(statement.column_blob(column).toHex());
            }
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The connection lives only inside this call, so it is gone before a test loads the changed file.
// `sql` may hold several statements separated by semicolons, which some rows of
// `stale_or_invalid_files_data` use.
void exec(const QString &path, const std::string &sql)
{
    Database database(path, Database::OpenMode::read_write);
    database.exec(sql);
}

// The texts go in as b, a, c, so an index that sorted its texts by name would no longer match.
// Between them they hold two spellings of one speaker, a text without a speaker, an empty line, a
// repeated word, and characters of two and four UTF-8 bytes.
Corpus sample_corpus()
{
    Corpus corpus;
    corpus.insert_or_assign("b.txt",
                            line_list({"[Ann] we're here (laughs) [b] x", "[ANN] caf\xc3\xa9 \xf0\x9f\x98\x80x"}));
    corpus.insert_or_assign("a.txt", line_list({"[Bob] x y x", "", "1999 covid19"}));
    corpus.insert_or_assign("c.txt", line_list({"no speaker here x"}));
    return corpus;
}

// A compact file rewritten in the legacy form: one candidate row per word.
void make_legacy(const QString &path, const CorpusWordIndex &index)
{
    Database database(path, Database::OpenMode::read_write);
    // One transaction covers the delete and the inserts, so an exception on the way leaves the
    // compact form in place and not a file with half of its lists.
    Transaction transaction(database);
    // This takes away the bundle row with the empty token too, and with it the stored corpus
    // counts. A load of the result therefore has to work out its totals from the texts, which is
    // why such a load reads them at once.
    database.exec("DELETE FROM candidates");
    Statement insert = database.prepare("INSERT INTO candidates (token, file_names) VALUES (?, ?)");
    // `index` must be the one saved at `path`: its lists are written beside the texts already in
    // the file, and the two have to agree for the file to load.
    for (const auto &entry : index.candidate_files()) {
        ordered_json names = ordered_json::array();
        for (const QString &name : *entry.second) {
            names.push_back(name.toStdString());
        }
        insert.bind(1, utf8_of(index.words().word(entry.first)));
        insert.bind(2, encode_json(names));
        insert.execute();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset has to come before the next word is bound.
        insert.reset();
    }
    transaction.commit();
}

// Nine texts, so that reading them all at once takes the path for many partitions. The
// long words share their first eleven bytes.
Corpus nine_texts()
{
    Corpus corpus;
    // The first text differs from the other eight: it alone holds "internationalists", and it
    // holds x twice. Its counts thus cannot be mistaken for those of another text when
    // `stored_partitions` compares them.
    corpus.insert_or_assign("t0.txt", line_list({"[A] internationalisation internationalism internationalists x x y"}));
    for (int i = 1; i < 9; ++i) {
        corpus.insert_or_assign(QStringLiteral("t%1.txt").arg(i),
                                line_list({"[A] internationalisation internationalism x y"}));
    }
    return corpus;
}

// A text's resident counts as "word=count" in their order.
QString counts_text(const CorpusWordIndex &index, const QString &name)
{
    const TextCountsPtr *counts = index.file_counts().get(name);
    if (counts == nullptr) {
        return QStringLiteral("<none>");
    }
    QStringList entries;
    for (const WordCount &entry : **counts) {
        const std::u32string_view word = index.words().word(entry.word);
        entries << QString::fromUcs4(word.data(), static_cast<int>(word.size())) + QLatin1Char('=') +
                       QString::number(entry.count);
    }
    return entries.join(QLatin1Char(' '));
}

// A new QFileInfo is made for each call, so the time comes from the file as it is now and not from
// values cached by an earlier call.
qint64 modified_ms(const QString &path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }

// Sets the file's time thirty days back, so that a load which marks the file as used moves it by
// far more than the clock's resolution. Qt can set a file time only on an open file, hence the
// open before it.
void age(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in `_data` supplies the rows
// for the slot it is named after. Most tests follow one path: build an index, save it, perhaps
// change the file through a connection of their own, load it, then compare with the index that was
// built. The temporary folder is shared by all the tests of a run, so a new test needs file names
// that no other test relies on.
class WordIndexCacheFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Only joins the names and creates nothing, so a test can use a path in a folder that does not
    // exist yet to see whether a save makes it.
    QString path(const QString &name) const { return folder_.filePath(name); }

private slots:
    void empty_index_layout()
    {
        CorpusWordIndex index;
        index.set_cache_key(test::baseline_key());
        const QString file = path("empty/nested/word-a-b.sqlite3");
        QCOMPARE(index.save(file, signature), file);  // creates the missing folders
        Database database(file, Database::OpenMode::read_only);
        // These two numbers sit in the SQLite header and decide whether a load accepts the file:
        // the rows of `stale_or_invalid_files_data` that change either one expect no index.
        // Changing them here means that files saved before are refused.
        QCOMPARE(database.application_id(), 1447317065);
        QCOMPARE(database.user_version(), 3);
        Statement metadata = database.prepare("SELECT key, value FROM metadata ORDER BY rowid");
        QStringList rows;
        while (metadata.step()) {
            rows << QString::fromStdString(metadata.column_text(0) + "=" + metadata.column_text(1));
        }
        // The query goes by rowid, so the order of the three metadata rows is checked along with
        // their values. The policy is stored as JSON text.
        QCOMPARE(rows, (QStringList{"format_version=3", "corpus_signature=" + signature,
                                    "policy_key=[false, false, true, true, true, 1]"}));
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT count(*) FROM files")), std::int64_t{0});
        // The bundle is kept under the empty token. It is written even when there are no words,
        // with two empty lists, since its presence is what tells a compact file from a legacy one.
        QCOMPARE(inflated(std::get<QByteArray>(database.scalar("SELECT file_names FROM candidates WHERE token = ''"))),
                 QByteArray("{\"candidate_files\":[],\"corpus_counts\":[]}"));
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT count(*) FROM candidates")), std::int64_t{1});
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT count(*) FROM spans")), std::int64_t{0});
        QCOMPARE(std::get<std::int64_t>(database.scalar("SELECT count(*) FROM sources")), std::int64_t{0});
        // A successful save leaves the index knowing its file and signature, which is what
        // `compact_persistent_candidates` later relies on. An index that was never saved refuses
        // to compact.
        QCOMPARE(index.persisted_path(), std::optional<QString>(file));
        QCOMPARE(index.persisted_signature(), std::optional<QString>(signature));
        QVERIFY(!index.needs_compact_persistence());
        const auto loaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(loaded);
        QVERIFY(loaded->file_order().empty());
        QVERIFY(!loaded->has_file_speaker_counts());
        // An index without texts still loads as a lazy one, with the path of its file, so callers
        // need no special case for an empty corpus.
        QVERIFY(loaded->lazy_partition_path());
    }

    // A cache file holds whole transcripts: owner only, in folders that are owner only,
    // also where an earlier version left a readable file in a readable folder.
    void cache_files_are_owner_only()
    {
        // Returns only the permission bits. A path that cannot be examined gives 0, which matches
        // none of the expected modes, so a missing file fails the comparison too. `lstat` looks at
        // the entry itself and does not follow a symbolic link.
        const auto mode = [](const QString &where) {
            struct stat status {};
            return ::lstat(QFile::encodeName(where).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
        };
        CorpusWordIndex index;
        index.set_cache_key(test::baseline_key());
        const QString file = path("private/nested/word-a-b.sqlite3");
        index.save(file, signature);
        QCOMPARE(mode(file), 0600u);
        QCOMPARE(mode(path("private/nested")), 0700u);
        QCOMPARE(mode(path("private")), 0700u);
        // The modes are loosened by hand and the index saved again to the same path: the second
        // save has to tighten what already exists, and setting modes only when something is
        // created would not pass.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(path("private/nested")).constData(), 0755) == 0);
        index.save(file, signature);
        QCOMPARE(mode(file), 0600u);
        QCOMPARE(mode(path("private/nested")), 0700u);
    }

    void sample_layout()
    {
        Corpus corpus;
        corpus.insert_or_assign("b", line_list({"[b] x [a] y"}));
        corpus.insert_or_assign("a", line_list({"\xc3\xa9t\xc3\xa9 x"}));
        auto index = build_index(corpus, Retention{true, true});
        // The code stays the same, yet the rename still drops the spans and the source record of
        // b. That leaves a file in which one text has spans and the other has none, the case the
        // rest of this test looks at.
        index->rename_speaker(U"a", U"a", {"b"});  // drops b's spans: y is no longer complete
        const QString file = path("layout.sqlite3");
        index->save(file, signature);
        Database database(file, Database::OpenMode::read_only);
        Statement files =
            database.prepare("SELECT file_name, counts, speakers, speaker_counts FROM files ORDER BY rowid");
        QVERIFY(files.step());
        QCOMPARE(files.column_qstring(0), QStringLiteral("b"));
        QCOMPARE(inflated(files.column_blob(1)), QByteArray("[[\"x\",1],[\"y\",1]]"));
        // The speaker set is in ascending order, a before b, while the speaker counts in the next
        // column start with b, who speaks first in the text. The two columns cannot be matched up
        // by position.
        QCOMPARE(inflated(files.column_blob(2)), QByteArray("[\"a\",\"b\"]"));
        QCOMPARE(inflated(files.column_blob(3)), QByteArray("[[\"b\",[[\"x\",1]]],[\"a\",[[\"y\",1]]]]"));
        QVERIFY(files.step());
        QCOMPARE(files.column_qstring(0), QStringLiteral("a"));
        QCOMPARE(inflated(files.column_blob(1)), QByteArray("[[\"\xc3\xa9t\xc3\xa9\",1],[\"x\",1]]"));
        QVERIFY(!files.step());
        // Only the complete word of a keeps its spans: x lost b's spans, été kept a's.
        Statement spans = database.prepare("SELECT token, file_name, offsets FROM spans ORDER BY rowid");
        QStringList rows;
        while (spans.step()) {
            rows << QString::fromStdString(spans.column_text(0) + "@" + spans.column_text(1) + "=") +
                        QString::fromLatin1(inflated(spans.column_blob(2)).toHex());
        }
        // Spans are stored as little-endian 32-bit numbers, here 0 and 3. They count characters
        // and not bytes: "été" is three characters long but takes five bytes in UTF-8. x occurs in
        // both texts, so with b's spans gone its remaining ones would be a partial answer and it
        // gets no row.
        QCOMPARE(rows, QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9@a=0000000003000000")});
        Statement source = database.prepare("SELECT source_text, token_starts, line_numbers FROM sources");
        QVERIFY(source.step());
        QCOMPARE(inflated(source.column_blob(0)), QByteArray("\xc3\xa9t\xc3\xa9 x"));
        // The starts of the two words, 0 and 4, again in characters: "été" fills 0 to 2, the space
        // is 3 and x is 4. Counted in bytes, x would start at 6.
        QCOMPARE(inflated(source.column_blob(1)), QByteArray::fromHex("0000000004000000"));
        QCOMPARE(inflated(source.column_blob(2)), QByteArray("[1]"));
        QVERIFY(!source.step());  // b's record was dropped by the speaker rename
    }

    // Words and file names longer than the steps they are copied in, names that need
    // escapes, and counts of several digits are written whole, the last word of the
    // table included.
    void long_words_and_names_layout()
    {
        Corpus corpus;
        // The name holds quotes and a backslash, which JSON must escape, and is longer than the
        // words around it. Twelve x give a count of two digits.
        corpus.insert_or_assign("a \"quoted\" text\\name of some length.txt",
                                line_list({"[A] x x x x x x x x x x x x antidisestablishmentarianism"}));
        corpus.insert_or_assign("b.txt", line_list({"[A] x pneumonoultramicroscopicsilicovolcanoconiosis"}));
        const auto index = build_index(corpus);
        const QString file = path("long.sqlite3");
        index->save(file, signature);
        Database database(file, Database::OpenMode::read_only);
        Statement files = database.prepare("SELECT counts FROM files ORDER BY rowid");
        QVERIFY(files.step());
        QCOMPARE(inflated(files.column_blob(0)), QByteArray("[[\"x\",12],[\"antidisestablishmentarianism\",1]]"));
        QVERIFY(files.step());
        QCOMPARE(inflated(files.column_blob(0)),
                 QByteArray("[[\"x\",1],[\"pneumonoultramicroscopicsilicovolcanoconiosis\",1]]"));
        // The words follow the order in which the corpus first shows them, and each list names its
        // texts in ascending order. The totals add up over the texts: x is 12 in the first and 1
        // in the second, so 13.
        QCOMPARE(inflated(std::get<QByteArray>(database.scalar("SELECT file_names FROM candidates WHERE token = ''"))),
                 QByteArray("{\"candidate_files\":["
                            "[\"x\",[\"a \\\"quoted\\\" text\\\\name of some length.txt\",\"b.txt\"]],"
                            "[\"antidisestablishmentarianism\",[\"a \\\"quoted\\\" text\\\\name of some length.txt\"]],"
                            "[\"pneumonoultramicroscopicsilicovolcanoconiosis\",[\"b.txt\"]]],"
                            "\"corpus_counts\":[[\"x\",13],[\"antidisestablishmentarianism\",1],"
                            "[\"pneumonoultramicroscopicsilicovolcanoconiosis\",1]]}"));
    }

    // An index saved and loaded, lazily or eagerly, compact or legacy, holds what the
    // original held; saved again, its file is the same byte for byte.
    void round_trip_data()
    {
        QTest::addColumn<int>("retention_kind");
        QTest::newRow("counts") << 0;
        QTest::newRow("spans") << 1;
        QTest::newRow("spans and sources") << 2;
    }
    void round_trip()
    {
        QFETCH(int, retention_kind);
        // Kind 0 keeps neither spans nor sources, kind 1 keeps spans alone, and kind 2 keeps both.
        // Sources without spans are not tried.
        const Retention retention{retention_kind >= 1, retention_kind >= 2};
        // A fixed seed for each kind makes a failing round come back on the next run with the same
        // texts.
        std::mt19937 random(31337u + static_cast<unsigned>(retention_kind));
        for (int round = 0; round < 25; ++round) {
            Corpus corpus;
            const int texts = std::uniform_int_distribution<int>(1, 5)(random);
            for (int i = 0; i < texts; ++i) {
                // For i from 0 to 4 the names are t0, t7, t3, t10 and t6: all different, so no
                // text replaces another, and not in ascending order, so the file has to keep the
                // order of the texts itself.
                corpus.insert_or_assign(QStringLiteral("t%1").arg((i * 7) % 11), test::random_lines(random, 1));
            }
            const bool keep = round % 2 == 1;
            auto index = build_index(corpus, retention, keep);
            if (round % 3 == 0) {
                index->replace_file("z0", test::random_lines(random, 1));  // order no longer sorted
            }
            const IndexContent original = content_of(*index);
            const QString file = path(QStringLiteral("round-%1-%2.sqlite3").arg(retention_kind).arg(round));
            index->save(file, signature);
            // The key agrees with the saved one in `keep` but carries another number in its second
            // argument. The loaded index must take on the key it was asked for and not one read
            // from the file, as the check of `cache_key` below shows.
            const CacheKey key = test::baseline_key(keep, 99);  // another revision: still accepted

            const auto lazy = CorpusWordIndex::load(file, key, signature);
            QVERIFY(lazy);
            // Spans without their texts are checked against the counts, read at once.
            QCOMPARE(lazy->file_counts().empty(), !(retention.spans && !retention.source));
            QCOMPARE(lazy->lazy_partition_path(), std::optional<QString>(file));
            QCOMPARE(lazy->corpus_total(), original.total);
            QCOMPARE(lazy->cache_key(), key);
            IndexContent expected = original;
            // Spans are stored as rows, so an index that kept spans but has none leaves nothing in
            // the file to tell it from one that kept no spans. Such an index comes back without a
            // value, and the expectation is adjusted to that.
            expected.has_spans = !original.spans.empty();
            QCOMPARE(content_of(*lazy), expected);

            const QString again = file + ".again";
            // A newly loaded index is saved, not `lazy`, whose content has just been compared.
            // Nothing has read its partitions yet, so the save has to fetch them itself before it
            // writes.
            CorpusWordIndex::load(file, key, signature)->save(again, signature);
            QCOMPARE(dump(again), dump(file));

            make_legacy(file, *index);
            const auto legacy = CorpusWordIndex::load(file, key, signature);
            QVERIFY(legacy);
            QVERIFY(legacy->needs_compact_persistence());
            // A legacy file is read whole at load, so the index has no partition path and the
            // counts of all its texts are in memory.
            QVERIFY(!legacy->lazy_partition_path());
            QCOMPARE(legacy->file_counts().size(), legacy->file_order().size());
            IndexContent legacy_content = content_of(*legacy);
            // The legacy form sums its totals from the texts, in their order.
            std::sort(legacy_content.corpus_counts.begin(), legacy_content.corpus_counts.end());
            IndexContent sorted_expected = expected;
            std::sort(sorted_expected.corpus_counts.begin(), sorted_expected.corpus_counts.end());
            QCOMPARE(legacy_content, sorted_expected);
            // Compaction rewrites the candidate rows in the file the index came from and changes
            // the state of the index with it: it no longer asks for compaction and now has the
            // partition path of a compact file.
            QVERIFY(legacy->compact_persistent_candidates());
            QVERIFY(!legacy->needs_compact_persistence());
            QCOMPARE(legacy->lazy_partition_path(), std::optional<QString>(file));
            QCOMPARE(std::get<std::int64_t>(Database(file, Database::OpenMode::read_only)
                                                .scalar("SELECT count(*) FROM candidates WHERE token = ''")),
                     std::int64_t{1});
            // Loading once more checks the file that compaction wrote and not just the index in
            // memory. The order of the totals may still be the legacy one, so they are sorted
            // before the comparison.
            const auto compacted = CorpusWordIndex::load(file, key, signature);
            QVERIFY(compacted && !compacted->needs_compact_persistence());
            IndexContent compacted_content = content_of(*compacted);
            std::sort(compacted_content.corpus_counts.begin(), compacted_content.corpus_counts.end());
            QCOMPARE(compacted_content, sorted_expected);
        }
    }

    void stale_or_invalid_files_data()
    {
        QTest::addColumn<QString>("change");  // SQL run on a saved file, or a special case
        QTest::addColumn<bool>("loads");

        // A neighbouring version on either side of 3 is refused, the older as well as the newer:
        // files are not converted from another user version.
        QTest::newRow("user version 2") << "PRAGMA user_version = 2" << false;
        QTest::newRow("user version 4") << "PRAGMA user_version = 4" << false;
        QTest::newRow("another application") << "PRAGMA application_id = 5" << false;
        // The metadata row repeats the version for information only. A wrong value there does not
        // stop a load, because the user version is what is checked.
        QTest::newRow("format version ignored")
            << "UPDATE metadata SET value = '9' WHERE key = 'format_version'" << true;
        QTest::newRow("no signature") << "DELETE FROM metadata WHERE key = 'corpus_signature'" << false;
        QTest::newRow("another signature") << "UPDATE metadata SET value = 'x' WHERE key = 'corpus_signature'" << false;
        // A file that does not say which policy it was built with is refused when the key asked
        // for names one. `missing_policy_with_a_short_key` covers the key for which such a file is
        // accepted.
        QTest::newRow("no policy, full key") << "DELETE FROM metadata WHERE key = 'policy_key'" << false;
        QTest::newRow("another policy")
            << "UPDATE metadata SET value = '[true, false, true, true, true, 1]' WHERE key = 'policy_key'" << false;
        // The policy is compared by value and not by its text: 0 equals false, and both 1 and 1.0
        // equal true. A comparison of the stored strings would refuse this file.
        QTest::newRow("policy as numbers") << "UPDATE metadata SET value = '[0, 0, 1, 1, 1.0, 1]' WHERE key = "
                                              "'policy_key'"
                                           << true;
        // Once the bundle row is there, an extra row for a single word does not turn the file into
        // a legacy one, nor does it stop the load.
        QTest::newRow("bundle and per-word rows") << "INSERT INTO candidates VALUES ('x', x'00')" << true;
        QTest::newRow("no spans") << "DELETE FROM spans" << true;
        QTest::newRow("damaged bundle") << "UPDATE candidates SET file_names = x'789c00'" << false;
        // A span takes two 32-bit numbers, eight bytes, so a blob of seven bytes cannot be divided
        // into spans.
        QTest::newRow("spans blob of 7 bytes") << "UPDATE spans SET offsets = x'789c636060606460600000000700'" << false;
        QTest::newRow("source text not UTF-8") << "UPDATE sources SET source_text = x'789cfb0f00010001'" << false;
        QTest::newRow("no sources table") << "DROP TABLE sources" << false;
        // The view returns the same rows as the table did, but a load insists on a real table,
        // since a view may run any query when it is read.
        QTest::newRow("files table as a view")
            << "ALTER TABLE files RENAME TO f; CREATE VIEW files AS SELECT * FROM f" << false;
        // SQLite would work these out for each row read, or as the schema loads.
        QTest::newRow("a column computed on reading")
            << "ALTER TABLE metadata ADD COLUMN shown TEXT GENERATED ALWAYS AS (key || value) VIRTUAL" << false;
        // ANALYZE creates the statistics table, and `writable_schema` allows its definition to be
        // replaced in `sqlite_master`. The new definition has a column whose value would be a
        // string of 900,000,000 characters. The load must refuse the file without working that
        // string out.
        QTest::newRow("statistics computed as the schema loads")
            << "ANALYZE; PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE sqlite_stat1 "
               "(tbl, idx, stat TEXT GENERATED ALWAYS AS (printf(''%.*c'', 900000000, ''s'')) VIRTUAL, kept)' "
               "WHERE name = 'sqlite_stat1'"
            << false;
        QTest::newRow("zero-byte file") << "zero" << false;
        QTest::newRow("not a database") << "text" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void stale_or_invalid_files()
    {
        QFETCH(QString, change);
        QFETCH(bool, loads);
        auto index = build_index(sample_corpus(), Retention{true, true});
        // The name is derived from the change, so each row works on a file of its own and does not
        // meet the damage done by the row before.
        QString file = path(QStringLiteral("stale-%1.sqlite3").arg(QString::number(qHash(change))));
        index->save(file, signature);
        if (change == "zero" || change == "text") {
            QFile raw(file);
            QVERIFY(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (change == "text") {
                raw.write("this is not a database at all, just some text\n");
            }
        } else if (change == "folder") {
            // The folder has a name like that of a cache file, so only what stands at the path
            // gives it away. The file saved above is left alone and `file` now points elsewhere.
            file = path("a-folder.sqlite3");
            QVERIFY(QDir().mkpath(file));
        } else if (change == "missing") {
            file = path("missing.sqlite3");
        } else {
            exec(file, change.toStdString());
        }
        if (QFileInfo(file).isFile()) {
            // The time is set after the change, because writing the change would itself bring the
            // file's time up to now and hide whether the load touched it.
            age(file);
        }
        const qint64 before = modified_ms(file);
        const auto loaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QCOMPARE(bool(loaded), loads);
        if (loads) {
            // `before` lies thirty days back, so a margin of one second is easily passed when the
            // load sets the time to now, and a rounding of the file system's time stamps cannot
            // pass for a use.
            QVERIFY(modified_ms(file) > before + 1000);  // marked as used now
            if (change.startsWith("DELETE FROM spans")) {
                QVERIFY(!loaded->match_spans());  // no value, not an empty map
            }
        } else if (QFileInfo(file).isFile()) {
            // A refused file keeps its old time, so that it does not look recently used although
            // nothing could be read from it.
            QCOMPARE(modified_ms(file), before);
        }
    }

    void missing_policy_with_a_short_key()
    {
        CorpusWordIndex index;
        // A key of a single number carries no policy. With the policy row deleted, the file and
        // such a key agree that there is none, and the load succeeds although the number changed
        // from 3 to 8. The full key names a policy that the file cannot confirm, so it is refused.
        index.set_cache_key({CacheKeyValue::integer(3)});
        const QString file = path("short-key.sqlite3");
        index.save(file, signature);
        exec(file, "DELETE FROM metadata WHERE key = 'policy_key'");
        QVERIFY(CorpusWordIndex::load(file, {CacheKeyValue::integer(8)}, signature));
        QVERIFY(!CorpusWordIndex::load(file, test::baseline_key(), signature));
    }

    void failed_saves_leave_the_old_file()
    {
        auto index = build_index(sample_corpus());
        const QString sub = path("saves");
        QVERIFY(QDir().mkpath(sub));
        const QString file = sub + "/word-x-y.sqlite3";
        index->save(file, signature);
        const QStringList old_rows = dump(file);

        // A text name that UTF-8 cannot carry fails in the middle of the inserts.
        auto broken = build_index(sample_corpus());
        // 0xD800 is half of a surrogate pair and has no UTF-8 form. The text is added after the
        // others, so the save has already begun to write when it reaches this name and throws.
        broken->replace_file(QString(QChar(0xD800)) + "x", line_list({"words here"}));
        QVERIFY_EXCEPTION_THROWN(broken->save(file, "other"), BlobError);
        // The old file is compared row by row, and the folder must hold nothing beside it: a
        // failed save may neither touch the file in place nor leave a partly written one behind.
        QCOMPARE(dump(file), old_rows);
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"word-x-y.sqlite3"});
        // The index was never saved with success, so it must not claim a path. It would otherwise
        // offer a file that holds another corpus.
        QVERIFY(!broken->persisted_path());

        // A folder that cannot be made: its parent is a file.
        QVERIFY_EXCEPTION_THROWN(index->save(file + "/inside.sqlite3", "other"), Error);
        QCOMPARE(dump(file), old_rows);

        // A folder that cannot be written.
        QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A user such as root can write regardless of the permission bits. The save would then
        // succeed and the expected exception never come, so the rest is skipped.
        if (QFileInfo(sub).isWritable()) {
            QSKIP("running with rights that ignore folder permissions");
        }
        QVERIFY_EXCEPTION_THROWN(index->save(file, "other"), Error);
        // The permissions are given back before the last checks, since the temporary folder can be
        // cleared at the end only if its subfolders can be written.
        QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(dump(file), old_rows);
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"word-x-y.sqlite3"});
    }

    void incomplete_lazy_index_cannot_be_saved()
    {
        auto index = build_index(sample_corpus());
        const QString file = path("incomplete.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(lazy);
        // The file goes away before any partition has been read, so the counts of the texts can no
        // longer be had and the index knows only what the load itself brought in.
        QVERIFY(QFile::remove(file));
        const QString target = path("incomplete-out/target.sqlite3");
        try {
            lazy->save(target, signature);
            QFAIL("saved an incomplete index");
        } catch (const ValueError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot persist an incomplete analysis index"));
        }
        // Completeness is checked before anything is created, so the refused save leaves no empty
        // folder behind. The index also goes on naming the file it was loaded from.
        QVERIFY(!QFileInfo::exists(path("incomplete-out")));
        QCOMPARE(lazy->persisted_path(), std::optional<QString>(file));
    }

    void stored_partitions_data()
    {
        QTest::addColumn<bool>("all_at_once");
        // Entries added to the stored counts of t0.txt, or its whole list when it starts "[[".
        QTest::addColumn<QByteArray>("appended");
        QTest::addColumn<QString>("expected");
        // The words of t0.txt in the order of its line, where x occurs twice. The rows below
        // change this list in the file and say what should be read back.
        const QString stored = QStringLiteral("internationalisation=1 internationalism=1 internationalists=1 x=2 y=1");
        for (const bool all_at_once : {false, true}) {
            const char *how = all_at_once ? "all at once: " : "alone: ";
            QTest::addRow("%sas saved", how) << all_at_once << QByteArray() << stored;
            QTest::addRow("%sa repeated word keeps its place, takes the later count", how)
                << all_at_once << QByteArray(R"(["x",5])")
                << QStringLiteral("internationalisation=1 internationalism=1 internationalists=1 x=5 y=1");
            // x is stored as 2, then 5, then 6, and the last value counts. All three repeated
            // words stay where they first stood, so the order is that of the saved list.
            QTest::addRow("%swords repeated after others", how)
                << all_at_once << QByteArray(R"(["x",5],["y",4],["internationalists",3],["x",6])")
                << QStringLiteral("internationalisation=1 internationalism=1 internationalists=3 x=6 y=4");
            // A whole list: words first seen after a repeat, then repeated themselves.
            QTest::addRow("%swords first seen after a repeat", how)
                << all_at_once
                << QByteArray(R"([["x",2],["x",3],["y",1],["internationalisation",1],["y",9],)"
                              R"(["internationalism",1],["internationalists",1],["internationalisation",4]])")
                << QStringLiteral("x=3 y=9 internationalisation=4 internationalism=1 internationalists=1");
            QTest::addRow("%sa word the corpus lacks", how) << all_at_once << QByteArray(R"(["zebra",1])") << QString();
            // "internationalis" is the common start of three corpus words but is not a word
            // itself. A lookup that compared only the first bytes would accept it.
            QTest::addRow("%sa corpus word's first bytes", how)
                << all_at_once << QByteArray(R"(["internationalis",1])") << QString();
            // Bytes that are not UTF-8: a sequence cut short, and "x" spelt in two bytes.
            QTest::addRow("%sa word's bytes cut short", how) << all_at_once << QByteArray("[\"x\xc3\",1]") << QString();
            // The letter x is 0x78. Spread over two bytes it becomes C1 B8, which a careless
            // decoder would turn back into x; UTF-8 allows only the shortest form, so the
            // partition is refused.
            QTest::addRow("%sa corpus word spelt overlong", how)
                << all_at_once << QByteArray("[\"\xc1\xb8\",1]") << QString();
            // 4294967296 is two to the power of 32, one more than an unsigned 32-bit number can
            // hold. Cut down to 32 bits it would become 0, so it has to be refused and not
            // shortened.
            QTest::addRow("%sa count out of range", how)
                << all_at_once << QByteArray(R"(["x",4294967296])") << QString();
        }
    }

    // What a partition holds as it was stored, read alone or with every other text; a
    // partition that does not fit (an empty expectation) leaves the text unread.
    void stored_partitions()
    {
        QFETCH(bool, all_at_once);
        QFETCH(QByteArray, appended);
        QFETCH(QString, expected);
        auto index = build_index(nine_texts());
        const QString file = path("stored-partitions.sqlite3");
        index->save(file, signature);
        if (!appended.isEmpty()) {
            Database database(file, Database::OpenMode::read_write);
            QByteArray counts;
            {
                // The inner block ends the reading statement before the same connection updates
                // the row it stood on.
                Statement row = database.prepare("SELECT counts FROM files WHERE file_name = 't0.txt'");
                QVERIFY(row.step());
                counts = inflated(row.column_blob(0));
            }
            counts.chop(1);
            // Without its closing bracket the stored list can take another entry: `[["x",2]`
            // followed by a comma, `["x",5]` and `]` is a complete list again. A value that starts
            // with "[[" takes the place of the list as it is.
            counts = appended.startsWith("[[") ? appended : counts + ',' + appended + ']';
            Statement update = database.prepare("UPDATE files SET counts = ? WHERE file_name = 't0.txt'");
            update.bind(1, compress_blob(counts.toStdString()));
            update.execute();
        }
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        // The load still succeeds with a partition that does not fit, because the counts of a text
        // are not looked at until they are asked for. The refusal comes from the calls below.
        QVERIFY(lazy);
        // The lock is held over the read and the look at its result, so that both see the same
        // state. It is recursive, so the thread that holds it can take it again.
        std::lock_guard<std::recursive_mutex> guard(lazy->lock());
        // The two calls read the same stored bytes in different ways, one text by itself or the
        // whole table, and must come to the same result for it.
        const bool read = all_at_once ? lazy->ensure_all_partitions() : lazy->ensure_file_partitions({"t0.txt"});
        QCOMPARE(read, !expected.isEmpty());
        QCOMPARE(counts_text(*lazy, "t0.txt"), expected.isEmpty() ? QStringLiteral("<none>") : expected);
        if (all_at_once && read) {
            QCOMPARE(counts_text(*lazy, "t8.txt"), QStringLiteral("internationalisation=1 internationalism=1 x=1 y=1"));
        }
    }

    void stored_speaker_sets_data()
    {
        QTest::addColumn<QByteArray>("stored");  // the speakers blob's text for b.txt
        QTest::addColumn<QString>("expected");   // the loaded set, joined by spaces
        QTest::addRow("as saved") << QByteArray(R"(["ann","b"])") << QStringLiteral("ann b");
        // The five stored codes fold to b, ann, ann, ann and b. Sorted and with repeats removed,
        // ann and b are left.
        QTest::addRow("unfolded, unsorted, repeated")
            << QByteArray(R"(["B","ANN","ann","Ann","b"])") << QStringLiteral("ann b");
        // The extra code has no counts in the text's partition, and the partition is still
        // accepted: the set of codes may name more than the counts do.
        QTest::addRow("another code too") << QByteArray(R"(["ZED","ann","b"])") << QStringLiteral("ann b zed");
    }

    // A text's speaker codes as a compact file stores them are kept folded, ascending and
    // each once, whatever their stored form, and the text's partition still fits them.
    void stored_speaker_sets()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        const QString file = path("stored-speakers.sqlite3");
        build_index(sample_corpus())->save(file, signature);
        // The compressed blob is put into the SQL as a hexadecimal literal, which needs no quoting
        // whatever bytes it contains.
        exec(file, "UPDATE files SET speakers = X'" + compress_blob(stored.toStdString()).toHex().toStdString() +
                       "' WHERE file_name = 'b.txt'");
        auto loaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(loaded);
        QStringList codes;
        // The speaker codes come with the load. No partition has been read at this point, so the
        // set can be checked before the counts are asked for.
        for (const std::u32string &code : loaded->file_speakers().at(QStringLiteral("b.txt"))) {
            codes << q(code);
        }
        QCOMPARE(codes.join(QLatin1Char(' ')), expected);
        std::lock_guard<std::recursive_mutex> guard(loaded->lock());
        QVERIFY(loaded->ensure_file_partitions({QStringLiteral("b.txt")}));
    }

    void texts_changed_after_loading_data()
    {
        QTest::addColumn<QString>("change");  // SQL run on the file after its lazy load
        QTest::addColumn<bool>("read");
        QTest::newRow("as saved") << QString() << true;
        // The table still has nine rows after this change, so comparing the number of rows would
        // not reveal that t3.txt is gone.
        QTest::newRow("a text renamed") << "UPDATE files SET file_name = 'other.txt' WHERE file_name = 't3.txt'"
                                        << false;
        // Here the row itself is missing. Both this change and the one above must end in a
        // refusal, with t3.txt not in memory.
        QTest::newRow("a text left out") << "DELETE FROM files WHERE file_name = 't3.txt'" << false;
        QTest::newRow("another text added")
            << "INSERT INTO files SELECT 'other.txt', counts, speakers, speaker_counts FROM files "
               "WHERE file_name = 't8.txt'"
            << true;
    }

    // Reading every partition at once reads the whole table, which may hold other texts
    // than the index lists once the file was changed after its load: a listed text
    // missing refuses the read, and a text the index does not list never becomes resident.
    void texts_changed_after_loading()
    {
        QFETCH(QString, change);
        QFETCH(bool, read);
        auto index = build_index(nine_texts());
        const QString file = path("texts-changed.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(lazy);
        if (!change.isEmpty()) {
            Database database(file, Database::OpenMode::read_write);
            // The change is made after the load, so the index still lists the nine texts it found
            // then and the file no longer agrees with it.
            database.exec(change.toStdString());
        }
        std::lock_guard<std::recursive_mutex> guard(lazy->lock());
        QCOMPARE(lazy->ensure_all_partitions(), read);
        QVERIFY(!lazy->file_counts().contains("other.txt"));
        // The refusal is not all or nothing: texts that were read and fit stay in memory, and only
        // the missing one is absent.
        QVERIFY(lazy->file_counts().contains("t0.txt"));
        QCOMPARE(lazy->file_counts().contains("t3.txt"), read);
        if (read) {
            QCOMPARE(content_of(*lazy), content_of(*index));
        }
    }

    // Reading many partitions at once looks their words up by bytes in a table made a few
    // thousand words at a time on several threads: with words enough for several such
    // blocks, short and long, every partition reads as it was built.
    void partitions_of_many_words()
    {
        Corpus corpus;
        for (int text = 0; text < 12; ++text) {
            std::vector<QString> lines;
            for (int line = 0; line < 100; ++line) {
                QString words;
                for (int w = 0; w < 12; ++w) {
                    // The 12 texts of 100 lines with 12 words each give the numbers 0 to 14399.
                    // Taken modulo 14000 they cover 14000 different words, and the last 400 places
                    // of the last text repeat words 0 to 399 of the first, so some words are
                    // shared between texts.
                    const int number = (text * 1200 + line * 12 + w) % 14000;
                    words += number % 3 == 0 ? QStringLiteral(" internationalised%1").arg(number)
                                             : QStringLiteral(" w%1\u00e9").arg(number);
                }
                lines.push_back(QStringLiteral("[A]") + words);
            }
            corpus.insert_or_assign(QStringLiteral("t%1.txt").arg(text), lines);
        }
        auto index = build_index(corpus);
        // Guards the size the test depends on: 14000 words are more than 3 * 4096 = 12288. If the
        // corpus shrank below that, the test would still pass but no longer cover several blocks.
        QVERIFY(index->corpus_unique() > 3 * 4096);
        const QString file = path("many-words.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(lazy);
        std::lock_guard<std::recursive_mutex> guard(lazy->lock());
        QVERIFY(lazy->ensure_all_partitions());
        QCOMPARE(content_of(*lazy), content_of(*index));
    }

    void lazy_partitions()
    {
        auto index = build_index(sample_corpus());
        const QString file = path("lazy.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        std::lock_guard<std::recursive_mutex> guard(lazy->lock());
        // Asking for no texts succeeds and reads nothing. A name given twice is read once, as the
        // size of 1 after the next call shows.
        QVERIFY(lazy->ensure_file_partitions({}));
        QVERIFY(lazy->ensure_file_partitions({"a.txt", "a.txt"}));
        QCOMPARE(lazy->file_counts().size(), std::size_t{1});
        // One unknown name makes the whole call report failure. A caller must not conclude from
        // this that none of the texts it asked for was read.
        QVERIFY(!lazy->ensure_file_partitions({"b.txt", "nope.txt"}));
        QVERIFY(lazy->file_counts().contains("b.txt"));  // what was read stays
        QVERIFY(lazy->ensure_all_partitions());
        QVERIFY(QFile::remove(file));
        QVERIFY(lazy->ensure_all_partitions());  // everything resident: no file needed
        QCOMPARE(content_of(*lazy), content_of(*index));
    }

    void edits_on_a_lazy_index()
    {
        auto index = build_index(sample_corpus(), Retention{true, true});
        const QString file = path("lazy-edits.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        // Each edit is made on both indexes, the lazy one and the one held in memory. The lazy one
        // has read no partitions before, so its edits have to fetch from the file what they need.
        lazy->replace_file("a.txt", line_list({"[Bob] x y x", "", "1999 covid19 new"}));
        index->replace_file("a.txt", line_list({"[Bob] x y x", "", "1999 covid19 new"}));
        lazy->rename_file("c.txt", "d.txt");
        index->rename_file("c.txt", "d.txt");
        lazy->rename_speaker(U"ann", U"Cy", {"b.txt"});
        index->rename_speaker(U"ann", U"Cy", {"b.txt"});
        IndexContent expected = content_of(*index);
        QCOMPARE(content_of(*lazy), expected);
        // Every edit forgets the signature: postings learned now must not reach the file
        // written for the earlier corpus.
        QVERIFY(!lazy->persisted_signature());
        QCOMPARE(lazy->persisted_path(), std::optional<QString>(file));
        // Without a signature there is nothing to compare with the one in the file, so compaction
        // refuses to write.
        QVERIFY(!lazy->compact_persistent_candidates());

        // The edits above changed only memory, so the file still holds the first corpus and loads
        // under the first signature. It is then removed, to see what an edit does when the
        // partition it needs cannot be read.
        auto unreadable = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(QFile::remove(file));
        QVERIFY_EXCEPTION_THROWN(unreadable->replace_file("a.txt", line_list({"x"})), ValueError);
        QVERIFY_EXCEPTION_THROWN(unreadable->remove_file("a.txt"), ValueError);
        // Even a rename of a text to its own name throws here, so the missing partition is noticed
        // before the names are compared.
        QVERIFY_EXCEPTION_THROWN(unreadable->rename_file("a.txt", "a.txt"), ValueError);
        QVERIFY_EXCEPTION_THROWN(unreadable->rename_speaker(U"a", U"b", {"c.txt"}), ValueError);
        // The refused edits leave the list of texts as it was: the three texts are still there,
        // under no new name.
        QCOMPARE(unreadable->file_order().size(), std::size_t{3});
        unreadable->remove_file("not-there.txt");  // a name the index does not hold: no read
    }

    // An edit only notes its text against the text's words until a list is read or saved:
    // however reads fall between the edits, the saved file is the same byte for byte, every
    // list is sorted by code point without repeats, and the index equals a fresh build.
    void pending_candidate_changes_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("built") << false;
        QTest::newRow("loaded lazily") << true;
    }
    void pending_candidate_changes()
    {
        QFETCH(bool, loaded);
        std::mt19937 random(4242u + (loaded ? 1u : 0u));
        // Names whose order by code point differs from their order by UTF-16 unit.
        const std::vector<QString> names = {"t0", "T1", "\u00e92", "\uff01x", q(U"\U0001F600x"), "t10"};
        const auto pick = [&](std::size_t bound) {
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
        };
        for (int round = 0; round < 30; ++round) {
            Corpus corpus;
            for (const QString &name : names) {
                // Each name starts out in the corpus with a chance of two in three, so later steps
                // meet texts that are there and texts that are not, in removals as well as in
                // replacements.
                if (pick(3) != 0) {
                    corpus.insert_or_assign(name, test::random_lines(random, 1));
                }
            }
            // Two indexes start from the same texts and get the same edits. Lists are read from
            // `read_between` along the way and never from `unread`, so any difference in their
            // files comes from the reads.
            std::shared_ptr<CorpusWordIndex> read_between = build_index(corpus);
            std::shared_ptr<CorpusWordIndex> unread = build_index(corpus);
            if (loaded) {
                const QString file = path(QStringLiteral("pending-%1.sqlite3").arg(round));
                read_between->save(file, signature);
                read_between = CorpusWordIndex::load(file, test::baseline_key(), signature);
                unread = CorpusWordIndex::load(file, test::baseline_key(), signature);
                QVERIFY(read_between && unread);
            }
            for (int step = 0; step < 12; ++step) {
                const QString name = names[pick(names.size())];
                if (pick(4) == 0) {
                    read_between->remove_file(name);
                    unread->remove_file(name);
                    corpus.erase(name);
                } else {
                    const std::vector<QString> lines = test::random_lines(random, 1);
                    read_between->replace_file(name, lines);
                    unread->replace_file(name, lines);
                    if (corpus.contains(name)) {
                        // A replaced text keeps its place in the corpus, while a text that is new
                        // or comes back after a removal goes to the end. The fresh build below
                        // depends on `corpus` following the same rule as the index.
                        corpus.at(name) = lines;
                    } else {
                        corpus.insert_or_assign(name, lines);
                    }
                }
                // A third of the steps read nothing, a third read the lists of about half the
                // words, and a third read all lists at once. Changes thus pile up for some words
                // while they are already settled for others.
                const std::size_t reads = pick(3);
                if (reads == 1) {
                    for (const auto &entry : read_between->corpus_counts()) {
                        if (pick(2) == 0) {
                            QVERIFY(read_between->candidate_list(entry.first) != nullptr);
                        }
                    }
                } else if (reads == 2) {
                    read_between->candidate_files();
                }
            }
            const QString first = path(QStringLiteral("pending-%1-read.sqlite3").arg(round));
            const QString second = path(QStringLiteral("pending-%1-unread.sqlite3").arg(round));
            read_between->save(first, signature);
            unread->save(second, signature);
            QCOMPARE(dump(first), dump(second));
            for (const auto &entry : unread->candidate_files()) {
                const FileNames &listed = *entry.second;
                // A word whose last text was removed must vanish from the lists and not stay with
                // an empty one. Strict order between neighbours in the loop below also rules out
                // repeats.
                QVERIFY(!listed.empty());
                for (std::size_t i = 1; i < listed.size(); ++i) {
                    QVERIFY2(u(listed[i - 1]) < u(listed[i]), qPrintable(listed[i - 1] + " before " + listed[i]));
                }
            }
            QCOMPARE(content_of(*unread, false), content_of(*build_index(corpus), false));
        }
    }

    void compaction_refusals()
    {
        auto index = build_index(sample_corpus());
        QVERIFY(!index->compact_persistent_candidates());  // never saved
        const QString file = path("compact.sqlite3");
        index->save(file, signature);
        make_legacy(file, *index);
        auto legacy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(legacy && legacy->needs_compact_persistence());
        // The file now belongs to another corpus as far as its signature tells, so the index must
        // not write its own lists into it. Compaction checks the signature in the file again and
        // does not rely on what the load saw.
        exec(file, "UPDATE metadata SET value = 'other' WHERE key = 'corpus_signature'");
        QVERIFY(!legacy->compact_persistent_candidates());
        exec(file, "UPDATE metadata SET value = '" + signature.toStdString() + "' WHERE key = 'corpus_signature'");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        // With rights that ignore permissions the file stays writable, and compaction would
        // succeed here and spoil the check that follows, so the refusal is only expected when the
        // file really cannot be written.
        if (!QFileInfo(file).isWritable()) {
            QVERIFY(!legacy->compact_persistent_candidates());
            QVERIFY(legacy->needs_compact_persistence());
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The refusals before this left the index as it was, still asking for compaction, so the
        // same object succeeds once the signature and the permissions are back.
        QVERIFY(legacy->compact_persistent_candidates());
        QVERIFY(QFile::remove(file));
        QVERIFY(!legacy->compact_persistent_candidates());  // gone since
    }

    void many_texts()
    {
        Corpus corpus;
        for (int i = 0; i < 40000; ++i) {
            corpus.insert_or_assign(QStringLiteral("text-%1.txt").arg(i), line_list({i % 2 ? "[A] one two" : "three"}));
        }
        auto index = build_index(corpus);
        const QString file = path("many.sqlite3");
        index->save(file, signature);
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(lazy);
        QCOMPARE(lazy->file_order().size(), std::size_t{40000});
        QVERIFY(lazy->ensure_all_partitions());
        QCOMPARE(lazy->file_counts().size(), std::size_t{40000});
        // Half of the 40000 texts hold two words and half hold one: 20000 * 2 + 20000 * 1 = 60000.
        // The speaker code is not counted as a word.
        QCOMPARE(lazy->corpus_total(), std::int64_t{60000});
        lazy->save(file, signature);  // the whole index again, from its own file
        QVERIFY(CorpusWordIndex::load(file, test::baseline_key(), signature));
    }

    // A bundle of several megabytes is written in sections. A load reads the counts from
    // the last ones, checks the whole stream and leaves the candidate lists for their
    // first use: what it loads is what was built. Damage to the stream gives no index;
    // lists that read well but disagree with the rest fail when they are first used, then
    // and on every later use, and are never handed out.
    void bundle_in_sections_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("loads");
        QTest::addRow("none") << QString() << true;
        QTest::addRow("a flipped bit among the lists") << QStringLiteral("lists") << false;
        QTest::addRow("a list names a text the file does not hold") << QStringLiteral("unknown text") << true;
        QTest::addRow("a flipped bit among the counts") << QStringLiteral("counts") << false;
        QTest::addRow("a text's counts disagree with the lists") << QStringLiteral("partition") << true;
    }

    void bundle_in_sections()
    {
        QFETCH(QString, damage);
        QFETCH(bool, loads);
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, 2999);
        Corpus corpus;
        // 4000 texts of 100 words drawn from 3000 make long lists: a word turns up in over a
        // hundred texts, and its list names each of them. That is what makes the bundle large
        // enough for several sections.
        for (int i = 0; i < 4000; ++i) {
            std::vector<QString> lines;
            for (int l = 0; l < 10; ++l) {
                QString line = QStringLiteral("[S%1]").arg(l % 3);
                for (int w = 0; w < 10; ++w) {
                    line += QStringLiteral(" w%1\u00e9").arg(pick(random));
                }
                lines.push_back(line);
            }
            corpus.insert_or_assign(QStringLiteral("text-%1.txt").arg(i), lines);
        }
        auto index = build_index(corpus);
        const QString file = path("sections.sqlite3");
        index->save(file, signature);
        QByteArray bundle;
        {
            Database database(file, Database::OpenMode::read_only);
            Statement row = database.prepare("SELECT file_names FROM candidates WHERE token = ''");
            QVERIFY(row.step());
            bundle = row.column_blob(0);
        }
        const std::vector<BlobSection> sections = blob_sections(bundle, 8);
        // With more than two sections, `sections[1]` is neither the first nor the last, so the
        // damage to the lists and the damage to the counts hit different parts of the stream.
        QVERIFY(sections.size() > 2);
        if (damage == "lists" || damage == "counts") {
            const BlobSection &section = damage == "lists" ? sections[1] : sections.back();
            const std::size_t middle = section.begin + (section.end - section.begin) / 2;
            // Flipping one bit keeps the length and all the section limits as they were. Only
            // checking the stream itself can reveal it, also in the lists, which the load does not
            // otherwise read.
            bundle[static_cast<int>(middle)] = static_cast<char>(bundle[static_cast<int>(middle)] ^ 0x04);
            Database database(file, Database::OpenMode::read_write);
            Statement update = database.prepare("UPDATE candidates SET file_names = ? WHERE token = ''");
            update.bind(1, bundle);
            update.execute();
        } else if (damage == "unknown text") {
            QByteArray text = inflated(bundle);
            const int first = text.indexOf("\"text-");
            QVERIFY(first > 0);
            // Replaces the first quoted name, from its opening quote to its closing one. The text
            // is then compressed anew, so the stream is sound and only its meaning is wrong, which
            // is why the load succeeds and the first use of the lists fails.
            text.replace(first, text.indexOf('"', first + 1) + 1 - first, "\"nope.txt\"");
            Database database(file, Database::OpenMode::read_write);
            Statement update = database.prepare("UPDATE candidates SET file_names = ? WHERE token = ''");
            update.bind(1, compress_blob_in_sections(text.toStdString(), std::size_t{1} << 20));
            update.execute();
        } else if (damage == "partition") {
            // A word of the corpus the first text does not hold: a partition that reads
            // well on its own but names one word more than the lists say.
            Database database(file, Database::OpenMode::read_write);
            QByteArray counts;
            {
                Statement row = database.prepare("SELECT counts FROM files WHERE file_name = 'text-0.txt'");
                QVERIFY(row.step());
                counts = inflated(row.column_blob(0));
            }
            const TextCountsPtr &first = *index->file_counts().get("text-0.txt");
            std::set<WordId> held;
            for (const WordCount &count : *first) {
                held.insert(count.word);
            }
            WordId absent = 0;
            // Finds the lowest word id that the corpus counts but the first text lacks. The loop
            // ends because that text holds at most 100 different words, while the corpus has many
            // more.
            while (held.count(absent) != 0 || !index->corpus_counts().contains(absent)) {
                ++absent;
            }
            counts.chop(1);
            counts += ",[\"" + QByteArray::fromStdString(utf8_of(index->words().word(absent))) + "\",1]]";
            Statement update = database.prepare("UPDATE files SET counts = ? WHERE file_name = 'text-0.txt'");
            update.bind(1, compress_blob(counts.toStdString()));
            update.execute();
        }
        auto lazy = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QCOMPARE(static_cast<bool>(lazy), loads);
        if (!lazy) {
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(lazy->lock());
        // The totals come from the counts and are right even when the lists are not. Damage to the
        // lists is therefore invisible until something asks for them.
        QCOMPARE(lazy->corpus_total(), index->corpus_total());
        QCOMPARE(lazy->corpus_unique(), index->corpus_unique());
        // The first text can be read for each kind of damage that gets this far. With the extra
        // word its partition is still well formed and names a known word, so it is only the
        // comparison with the lists that shows the disagreement.
        QVERIFY(lazy->ensure_file_partitions({"text-0.txt"}));
        if (damage.isEmpty()) {
            QVERIFY(lazy->ensure_all_partitions());
            QCOMPARE(content_of(*lazy), content_of(*index));
            return;
        }
        // The first use of the lists fails, and so does every later one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The second round matters: a first failure must not leave half-read lists behind that
            // a later call would take for complete ones.
            QVERIFY_EXCEPTION_THROWN(lazy->candidate_files(), ValueError);
            QVERIFY_EXCEPTION_THROWN(lazy->candidate_list(0), ValueError);
        }
        // Removing a text and saving both need the lists, so they have to fail as well and not go
        // on with wrong ones. The failed save also leaves no file at its target.
        QVERIFY_EXCEPTION_THROWN(lazy->remove_file("text-1.txt"), ValueError);
        QVERIFY_EXCEPTION_THROWN(lazy->save(path("sections-again.sqlite3"), signature), ValueError);
        QVERIFY(!QFileInfo::exists(path("sections-again.sqlite3")));
        // What the caller does then: build the index anew, and save it over the damage.
        auto rebuilt = build_index(corpus);
        // The save replaces the damaged file while `lazy`, loaded from it, still exists. Having a
        // lazy index open on a path does not block a new file there.
        rebuilt->save(file, signature);
        auto reloaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(reloaded);
        std::lock_guard<std::recursive_mutex> reloaded_guard(reloaded->lock());
        QVERIFY(reloaded->ensure_all_partitions());
        QCOMPARE(content_of(*reloaded), content_of(*index));
    }

    void awkward_folder_names()
    {
        // In a SQLite URI a percent sign starts an escape, a question mark starts the parameters
        // and a number sign starts a fragment. A path passed on as a URI without escaping these
        // would lead to another file, so the name has to be taken literally.
        const QString sub = path("100% sure? #1");
        auto index = build_index(sample_corpus());
        const QString file = sub + "/word-a-b.sqlite3";
        index->save(file, signature);
        // A file of the same name where a URI reading would look.
        QVERIFY(QDir().mkpath(path("100")));
        auto loaded = CorpusWordIndex::load(file, test::baseline_key(), signature);
        QVERIFY(loaded);
        QVERIFY(loaded->ensure_all_partitions());
        QCOMPARE(content_of(*loaded), content_of(*index));
    }
};

// The tests need no window system, so this main runs them with a QCoreApplication. The class has
// Q_OBJECT in a source file and not in a header, so the output of moc has to be included after it.
QTEST_GUILESS_MAIN(WordIndexCacheFileTest)
#include "test_word_index_cache_file.moc"
