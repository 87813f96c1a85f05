/*
 * Runs the word index queries on a corpus of three tiny texts and compares the answers with
 * expected values worked out by hand. The tests build their index with three_texts(), hold its
 * lock while they query it, and turn word ids back into words through that same index. Results are
 * mostly rendered as one line of text in iteration order, so the order of words and files is
 * checked along with the values. An absent list, an empty list and a list of unknown names are
 * distinct requests throughout, and several tests exist to keep them apart.
 */
#include "analysis/index/learned_posting_write_back.h"
#include "analysis/index/word_index_queries.h"

#include "concordance_test_support.h"
#include "support/test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::analysis_index;
using veldran::test::corpus_of;
using veldran::test::q;
using veldran::test::u;

namespace {

// Only the revision and the n-gram size vary, so a refused key can be traced to one of them. The
// defaults give the key three_texts() builds with.
CacheKey key(int64_t revision = 1, int64_t ngram = 1)
{
    return word_list_baseline_key(revision, true, false, true, true, true, ngram);
}

// The expected values below rest on these texts: "hi" twice in a.txt, "there" once in a.txt and
// once in b.txt, three words found only in c.txt. Anna is written in two ways, Bo speaks once, and
// c.txt has no speaker.
CorpusWordIndexPtr three_texts(bool spans = false, bool sources = false)
{
    return CorpusWordIndex::build(*corpus_of({{QStringLiteral("a.txt"), QStringLiteral("[Anna] hi there\n[Bo] hi")},
                                              {QStringLiteral("b.txt"), QStringLiteral("[ANNA] there")},
                                              {QStringLiteral("c.txt"), QStringLiteral("no codes here")}}),
                                  key(), Retention{spans, sources}, 1);
}

// The names used here contain no spaces, so the joined text is unambiguous; an empty list gives an
// empty string.
QString joined(const std::vector<QString> &names)
{
    return QStringList(names.begin(), names.end()).join(QLatin1Char(' '));
}

// Gives text such as "hi:2 there:2" in the order of the map. The index must be the one the counts
// came from, since the ids are looked up in its words.
QString counts_text(const CorpusWordIndex &index, const CorpusCountMap &counts)
{
    QStringList out;
    for (const auto &[word, count] : counts) {
        out << q(index.words().word(word)) + QLatin1Char(':') + QString::number(count);
    }
    return out.join(QLatin1Char(' '));
}

// Gives text such as "hi=a.txt there=a.txt b.txt". A space separates both names and entries; a new
// entry is recognised by its equals sign.
QString candidates_text(const CorpusWordIndex &index, const OrderedMap<WordId, FileNamesPtr> &candidates)
{
    QStringList out;
    for (const auto &[word, names] : candidates) {
        out << q(index.words().word(word)) + QLatin1Char('=') + joined(*names);
    }
    return out.join(QLatin1Char(' '));
}

// The result always holds a list, even an empty one. A request without any list has to be written
// as FileNameList().
std::optional<std::vector<QString>> names(const QStringList &list)
{
    return std::vector<QString>(list.begin(), list.end());
}

}  // namespace

class WordIndexQueriesTest : public QObject {
    Q_OBJECT
private slots:
    void supports_exactly_its_key()
    {
        const CorpusWordIndexPtr index = three_texts();
        QVERIFY(supports(*index, key()));
        QVERIFY(!supports(*index, key(2)));
        QVERIFY(!supports(*index, key(1, 2)));
        QVERIFY(!supports(*index, CacheKey()));
        // An empty speaker list asks for nothing beyond the matching key.
        QVERIFY(supports(*index, key(), std::vector<std::u32string>{}));
        // A named speaker needs speaker counts per file, so the answer is compared with what the
        // index says it has.
        QCOMPARE(supports(*index, key(), std::vector<std::u32string>{U"anna"}), index->has_file_speaker_counts());
        const CorpusWordIndex keyless;
        // A default-built index matches the default key and no other, so having no key does not
        // mean accepting any.
        QVERIFY(supports(keyless, CacheKey()));
        QVERIFY(!supports(keyless, key()));
    }

    // QtTest feeds these rows to the slot of the same name without _data; column names and types
    // must match its QFETCH lines.
    void selected_names_data()
    {
        QTest::addColumn<QStringList>("request");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("selected");

        QTest::newRow("absent") << QStringList() << true << QStringLiteral("a.txt b.txt c.txt");
        // An empty request selects all texts, just like an absent one.
        QTest::newRow("empty") << QStringList() << false << QStringLiteral("a.txt b.txt c.txt");
        // c, zz, a, c becomes a, c: the index sets the order, the repeat counts once and the
        // unknown name drops out.
        QTest::newRow("index order, once, unknown dropped")
            << QStringList{QStringLiteral("c.txt"), QStringLiteral("zz.txt"), QStringLiteral("a.txt"),
                           QStringLiteral("c.txt")}
            << false << QStringLiteral("a.txt c.txt");
        // Differs from the empty request: names were given, none is held, so nothing is selected
        // and there is no fallback to all texts.
        QTest::newRow("only unknown names") << QStringList{QStringLiteral("zz.txt")} << false << QString();
        // File names are matched with case, unlike speaker codes.
        QTest::newRow("exact names") << QStringList{QStringLiteral("A.txt")} << false << QString();
    }
    void selected_names()
    {
        QFETCH(QStringList, request);
        QFETCH(bool, absent);
        QFETCH(QString, selected);
        const CorpusWordIndexPtr index = three_texts();
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        // The qualifier is needed because this slot has the same name as the function and would
        // hide it.
        QCOMPARE(joined(analysis_index::selected_names(*index, absent ? FileNameList() : names(request))), selected);
    }

    void scope_dimensions_count_folded_speakers()
    {
        const CorpusWordIndexPtr index = three_texts();
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        // The pair is texts, then distinct speakers. Anna, Bo and ANNA fold to two. The extra
        // parentheses keep the macro from splitting the type at its comma.
        QCOMPARE(scope_dimensions(*index, names({QStringLiteral("a.txt"), QStringLiteral("b.txt")})),
                 (std::pair<int64_t, int64_t>(2, 2)));
        QCOMPARE(scope_dimensions(*index, names({QStringLiteral("b.txt"), QStringLiteral("c.txt")})),
                 (std::pair<int64_t, int64_t>(2, 1)));
        QCOMPARE(scope_dimensions(*index, names({QStringLiteral("c.txt")})), (std::pair<int64_t, int64_t>(1, 0)));
    }

    void scope_analysis_data()
    {
        // In these two columns an empty list stands for no restriction; scope_analysis() turns it
        // into an absent list.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("figures");  // selected | file count | speaker count

        QTest::newRow("whole corpus") << QStringList() << QStringList()
                                      << QStringLiteral("hi:2 there:2 no:1 codes:1 here:1")
                                      << QStringLiteral("hi=a.txt there=a.txt b.txt no=c.txt codes=c.txt here=c.txt")
                                      << QStringLiteral("a.txt b.txt c.txt|3|2");
        // Without a.txt, "hi" disappears instead of staying with a count of 0, and "there" falls
        // to 1.
        QTest::newRow("two texts") << QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")} << QStringList()
                                   << QStringLiteral("there:1 no:1 codes:1 here:1")
                                   << QStringLiteral("there=b.txt no=c.txt codes=c.txt here=c.txt")
                                   << QStringLiteral("b.txt c.txt|2|1");
        QTest::newRow("texts the index does not hold") << QStringList{QStringLiteral("zz.txt")} << QStringList()
                                                       << QString() << QString() << QStringLiteral("|0|0");
        // ANNA also finds [Anna]: "hi there" in a.txt and "there" in b.txt give hi:1 there:2,
        // without Bo's "hi". All three texts stay selected, but the file count covers only the two
        // where she speaks.
        QTest::newRow("one speaker, written two ways")
            << QStringList() << QStringList{QStringLiteral("ANNA")} << QStringLiteral("hi:1 there:2")
            << QStringLiteral("hi=a.txt there=a.txt b.txt") << QStringLiteral("a.txt b.txt c.txt|2|1");
        // The empty code does not pick up the line without a speaker in c.txt: no words and no
        // files are counted, though the selection stays whole.
        QTest::newRow("the empty code alone") << QStringList() << QStringList{QString()} << QString() << QString()
                                              << QStringLiteral("a.txt b.txt c.txt|0|0");
    }
    void scope_analysis()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, speakers);
        QFETCH(QString, counts);
        QFETCH(QString, candidates);
        QFETCH(QString, figures);
        const CorpusWordIndexPtr index = three_texts();
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        SpeakerNameList speaker_names;
        if (!speakers.isEmpty()) {
            // Makes the list present; left alone, it means all speakers.
            speaker_names.emplace();
            for (const QString &speaker : speakers) {
                speaker_names->push_back(u(speaker));
            }
        }
        const ScopeAnalysis analysis =
            analysis_for_scope(*index, files.isEmpty() ? FileNameList() : names(files), speaker_names);
        QCOMPARE(counts_text(*index, *analysis.counts), counts);
        QCOMPARE(candidates_text(*index, analysis.candidates), candidates);
        QCOMPARE(QStringLiteral("%1|%2|%3")
                     .arg(joined(analysis.selected))
                     .arg(analysis.file_count)
                     .arg(analysis.speaker_count),
                 figures);
    }

    void whole_corpus_counts_are_the_totals_snapshot()
    {
        const CorpusWordIndexPtr index = three_texts();
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        // Out of order and with a.txt twice, yet the request covers the whole corpus and has to be
        // recognised as such.
        const auto [counts, selected] =
            counts_for_files(*index, names({QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                            QStringLiteral("a.txt")}));
        // Compares addresses: the totals are shared, not added up again.
        QVERIFY(counts.get() == &index->corpus_totals()->counts);
        QCOMPARE(joined(selected), QStringLiteral("a.txt b.txt c.txt"));
        // A later edit replaces the totals; the snapshot handed out stays as it was.
        const QString before = counts_text(*index, *counts);
        index->remove_file(QStringLiteral("c.txt"));
        // Also requires that the ids of words found only in the removed text can still be turned
        // into words.
        QCOMPARE(counts_text(*index, *counts), before);
    }

    void match_spans_only_when_complete()
    {
        const CorpusWordIndexPtr without = three_texts(false);
        const CorpusWordIndexPtr with = three_texts(true);
        std::lock_guard<std::recursive_mutex> lock_without(without->lock());
        std::lock_guard<std::recursive_mutex> lock_with(with->lock());
        // Without kept spans there is no answer even for an empty word list, whereas the index
        // with spans answers that list with an empty map.
        QVERIFY(!match_spans_for(*without, {}));
        const WordId there = *with->words().find(U"there");
        // The repeated word gives one entry, whose two spans come from a.txt and b.txt.
        const auto all = match_spans_for(*with, {there, there});
        QVERIFY(all);
        QCOMPARE(all->size(), size_t(1));
        QCOMPARE(all->get(there)->size(), size_t(2));
        const auto scoped = match_spans_for(*with, {there}, names({QStringLiteral("c.txt")}));
        // A word that does not occur in the scope keeps its entry, with nothing in it. That is an
        // answer, unlike the missing result above.
        QVERIFY(scoped && scoped->get(there)->empty());
        QVERIFY(match_spans_for(*with, {})->empty());
        // A word the index does not hold complete: no answer at all.
        const WordId hi = *without->words().find(U"hi");
        QVERIFY(!match_spans_for(*without, {hi}));
    }

    void source_records_of_a_scope()
    {
        const CorpusWordIndexPtr without = three_texts(false, false);
        const CorpusWordIndexPtr with = three_texts(false, true);
        std::lock_guard<std::recursive_mutex> lock_without(without->lock());
        std::lock_guard<std::recursive_mutex> lock_with(with->lock());
        // An index that kept no sources returns an empty collection.
        QVERIFY(source_cache_for(*without).empty());
        const auto records = source_cache_for(*with, names({QStringLiteral("c.txt"), QStringLiteral("a.txt")}));
        QStringList keys;
        for (const auto &entry : records) {
            keys << entry.first;
        }
        // Asked for as c, a and returned as a, c.
        QCOMPARE(keys, (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
        // Same address on both sides: the result shares the record held by the index and does not
        // copy the text.
        QVERIFY(records.get(QStringLiteral("a.txt"))->get() ==
                with->source_cache().get(QStringLiteral("a.txt"))->get());
    }

    void write_back_refuses_without_a_file()
    {
        // Spans are kept, so the words below are complete and the lack of a file is what stops the
        // write.
        const CorpusWordIndexPtr index = three_texts(true);
        // Nothing to write: the lock is not even taken.
        QVERIFY(!persist_token_spans_many(*index, {}));
        QVERIFY(!persist_token_spans_many(*index, {std::nullopt, std::u32string()}));
        // Complete words, but the index was never saved or loaded.
        QVERIFY(!persist_token_spans(*index, std::u32string(U"there")));
        // Naming a word twice does not change the refusal.
        QVERIFY(!persist_token_spans_many(*index, {std::u32string(U"there"), std::u32string(U"there")}));
        const CorpusWordIndexPtr without_spans = three_texts(false);
        QVERIFY(!persist_token_spans(*without_spans, std::u32string(U"there")));
    }
};

QTEST_GUILESS_MAIN(WordIndexQueriesTest)
#include "test_word_index_queries.moc"
