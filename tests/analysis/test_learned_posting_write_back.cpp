/*
 * Writes the token postings of an in-memory word index back into the SQLite file it was saved to,
 * and checks when that is allowed. Before each test function and data row, init() builds an index
 * over two tiny texts and saves it, so a test starts from known rows. One test changes a posting,
 * persists it and reads the file both through SQL and through a fresh load. The other breaks one
 * precondition per row and expects the write to be refused and the file's rows to stay as they
 * were.
 */
#include "analysis/index/learned_posting_write_back.h"

#include "base/sqlite_database.h"

#include "concordance_test_support.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace veldran;
using namespace veldran::analysis_index;
using veldran::test::corpus_of;

namespace {

// Building and loading share this key, so that the load asks for the index that was saved.
CacheKey key() { return word_list_baseline_key(1, true, false, true, true, true, 1); }

std::vector<std::optional<std::u32string>> words(std::initializer_list<const char32_t *> list)
{
    std::vector<std::optional<std::u32string>> out;
    for (const char32_t *word : list) {
        out.emplace_back(word);
    }
    return out;
}

OffsetArrayPtr offsets(OffsetArray values) { return std::make_shared<const OffsetArray>(std::move(values)); }

}  // namespace

class LearnedPostingWriteBackTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The folder is shared by all tests of the object while the index is rebuilt and saved to
        // the same path each time, which undoes what an earlier test did to the file.
        QVERIFY(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("word-index.sqlite3"));
        // Text a holds "go" at 0 to 2 and 6 to 8 and "on" at 3 to 5; text b holds only "on".
        index_ = CorpusWordIndex::build(*corpus_of({{QStringLiteral("a"), QStringLiteral("go on go")},
                                                    {QStringLiteral("b"), QStringLiteral("on")}}),
                                        key(), Retention{true, false}, 1);
        index_->save(path_, QStringLiteral("signature"));
    }

    void postings_replace_the_rows_of_their_words()
    {
        // The posting of "on" now lacks text b (say, a search learned it before b was added).
        const WordId on = *index_->words().find(U"on");
        Posting learned;
        // Offsets are flat start and end pairs, so {3, 5} is one occurrence.
        learned.insert_or_assign(QStringLiteral("a"), offsets({3, 5}));
        {
            std::lock_guard<std::recursive_mutex> lock(index_->lock());
            index_->record_learned_posting(on, learned);
        }
        // "go" is passed twice on purpose: the batch must succeed and still leave a single row for
        // it in text a.
        QVERIFY(persist_token_spans_many(*index_, words({U"go", U"go", U"on"})));
        {
            // The block closes this connection before the index is loaded from the same file.
            Database database(path_, Database::OpenMode::read_only);
            Statement rows =
                database.prepare("SELECT token, file_name FROM spans WHERE token IN ('go', 'on') ORDER BY rowid");
            QStringList seen;
            while (rows.step()) {
                seen << rows.column_qstring(0) + QLatin1Char('/') + rows.column_qstring(1);
            }
            // Rows of a word are replaced and not merged, so there is no "on/b". Ordering by rowid
            // also shows that "go" was written before "on".
            QCOMPARE(seen, (QStringList{QStringLiteral("go/a"), QStringLiteral("on/a")}));
            // A successful write leaves the file in the delete journal mode, whereas the refused
            // ones below leave it in WAL.
            QCOMPARE(database.scalar("PRAGMA journal_mode"), SqlValue(std::string("delete")));
        }
        const CorpusWordIndexPtr loaded = CorpusWordIndex::load(path_, key(), QStringLiteral("signature"));
        QVERIFY(loaded);
        std::lock_guard<std::recursive_mutex> lock(loaded->lock());
        const WordId loaded_go = *loaded->words().find(U"go");
        const WordId loaded_on = *loaded->words().find(U"on");
        // Two occurrences make four numbers: 0 to 2 and 6 to 8.
        QCOMPARE(*loaded->match_spans()->get(loaded_go)->at(QStringLiteral("a")), (OffsetArray{0, 2, 6, 8}));
        QVERIFY(loaded->complete_match_span_tokens().count(loaded_go) == 1);
        QCOMPARE(loaded->match_spans()->get(loaded_on)->size(), size_t(1));
        // The form for a single word works on the same index after the batch, so a write-back does
        // not prevent a later one.
        QVERIFY(persist_token_spans(*index_, std::u32string(U"go")));
    }

    void refusals_leave_the_rows_alone_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("another signature in the file") << QStringLiteral("signature");
        QTest::newRow("another application id") << QStringLiteral("application");
        QTest::newRow("the index was edited since the save") << QStringLiteral("edited");
        QTest::newRow("a word the index does not hold") << QStringLiteral("unknown");
        QTest::newRow("the file is gone") << QStringLiteral("gone");
    }
    // Each case spoils one precondition after the save. The write must then return false without
    // touching the rows of "go".
    void refusals_leave_the_rows_alone()
    {
        QFETCH(QString, case_name);
        if (case_name == QStringLiteral("signature")) {
            Database database(path_, Database::OpenMode::read_write);
            database.exec("UPDATE metadata SET value = 'other' WHERE key = 'corpus_signature'");
        } else if (case_name == QStringLiteral("application")) {
            Database database(path_, Database::OpenMode::read_write);
            database.set_application_id(7);
        } else if (case_name == QStringLiteral("edited")) {
            // After this edit the index in memory has "go" in text b as well, so it no longer
            // describes the saved file.
            std::lock_guard<std::recursive_mutex> lock(index_->lock());
            index_->replace_file(QStringLiteral("b"), {QStringLiteral("go")});
        } else if (case_name == QStringLiteral("gone")) {
            QVERIFY(QFile::remove(path_));
        }
        // One unknown word refuses the whole batch, including "go", which the index does hold.
        const auto batch = case_name == QStringLiteral("unknown") ? words({U"go", U"zebra"}) : words({U"go"});
        QVERIFY(!persist_token_spans_many(*index_, batch));
        if (case_name == QStringLiteral("gone")) {
            // A write-back may not create the file anew when it has been removed.
            QVERIFY(!QFile::exists(path_));
            return;
        }
        Database database(path_, Database::OpenMode::read_only);
        // The save stored one row for "go", in text a. In the edited case memory knows a second
        // text with it, but the count must stay at one.
        QCOMPARE(database.scalar("SELECT COUNT(*) FROM spans WHERE token = 'go'"), SqlValue(int64_t(1)));
        // The refusal has to come before the journal mode is changed, so the file is still in WAL
        // here.
        if (case_name == QStringLiteral("signature") || case_name == QStringLiteral("application")) {
            QCOMPARE(database.scalar("PRAGMA journal_mode"), SqlValue(std::string("wal")));
        }
    }

private:
    QTemporaryDir folder_;
    QString path_;
    CorpusWordIndexPtr index_;
};

QTEST_GUILESS_MAIN(LearnedPostingWriteBackTest)
#include "test_learned_posting_write_back.moc"
