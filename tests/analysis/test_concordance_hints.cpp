/*
 * Checks which texts, words and spans concordance_hints takes from a word index for a given query.
 * The tests build an index from a few name/text pairs, except for the learning limits, where the
 * counts are put together by hand so that half a million occurrences need no text. The index and a
 * query go to concordance_hints, and the hint fields are compared as joined strings. For a single
 * word, an index that keeps spans answers with spans, and one built without them answers with
 * words to learn.
 */
#include "analysis/index/concordance_hints.h"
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

// The key of a search that keeps apostrophe forms and ignores case.
CacheKey search_key(int64_t revision = 1) { return word_list_baseline_key(revision, true, false, true, true, true, 1); }

// Both retention flags are off by default, so the index knows counts and files but has no match
// spans. The tests that expect words to learn depend on that default; pass spans = true where
// spans or a phrase anchor are expected.
CorpusWordIndexPtr index_of(const std::vector<std::pair<QString, QString>> &files, bool spans = false,
                            bool sources = false)
{
    return CorpusWordIndex::build(*corpus_of(files), search_key(), Retention{spans, sources}, 1);
}

// Keeps the order of the names, so a comparison checks order as well as content. An empty list
// gives an empty string, which compares equal to the QString() used in expected rows.
QString joined(const std::vector<QString> &names)
{
    return QStringList(names.begin(), names.end()).join(QLatin1Char(' '));
}

// Each word is turned back into a QString before joining; as with the names, the order of the
// words is part of what is compared.
QString joined(const std::vector<std::u32string> &words)
{
    QStringList out;
    for (const std::u32string &word : words) {
        out << q(word);
    }
    return out.join(QLatin1Char(' '));
}

// Offsets are written as the posting stores them, flat: start, end, start, end. Two matches at 0-6
// and 7-11 in text a read "a=0,6,7,11", and texts are parted by spaces.
QString spans_of(const Posting &posting)
{
    QStringList out;
    for (const auto &[name, spans] : posting) {
        QStringList values;
        for (uint32_t value : *spans) {
            values << QString::number(value);
        }
        out << name + QLatin1Char('=') + values.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(' '));
}

// An index of `words` words beginning with "ab", none complete, whose counts add up to
// `occurrences`, each in one text.
CorpusWordIndexPtr broad_index(int words, int64_t occurrences)
{
    CorpusWordIndex::Parts parts;
    parts.cache_key = search_key();
    // The table has to exist before the loop, because interning into it gives the ids that key
    // both the counts and the file lists.
    parts.words = std::make_shared<WordTable>();
    CorpusCountMap counts;
    for (int k = 0; k < words; ++k) {
        // Zero padding to four digits gives ab0000, ab0001 and so on. The bare "ab" is never a
        // word itself, so a starts_with query for it has no exact match.
        const WordId id = parts.words->intern(u(QStringLiteral("ab%1").arg(k, 4, 10, QLatin1Char('0'))));
        // Spreads the remainder over the first words so that the total is exact. 500000 over 512
        // words is 976 each with 288 left over, so words 0 to 287 get 977 and the others 976.
        const int64_t count = occurrences / words + (k < occurrences % words ? 1 : 0);
        counts.insert_or_assign(id, count);
        parts.candidate_files.insert_or_assign(id, FileNames{QStringLiteral("t")});
    }
    parts.corpus_counts = std::move(counts);
    parts.file_order = std::vector<QString>{QStringLiteral("t")};
    return std::make_shared<CorpusWordIndex>(std::move(parts));
}

}  // namespace

// Qt Test runs each function named like a test plus _data first, then the test once for every row
// it added; QFETCH reads the columns by name, so names and types must agree between the two.
class ConcordanceHintsTest : public QObject {
    Q_OBJECT
private slots:
    // The expectations belong to the three texts built in vocabulary_walk: a holds "walk talk", b
    // "walked" and c "sidewalk". "talk" sits beside a match in a but matches in no mode, so it
    // must not turn up among the learned words.
    void vocabulary_walk_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("exclude_exact");
        QTest::addColumn<QString>("learned");
        QTest::addColumn<QString>("files");

        QTest::newRow("equals") << QStringLiteral("equals") << false << QStringLiteral("walk") << QStringLiteral("a");
        // In equals mode the exact word is the only possible match, so honouring the flag would
        // leave no result at all.
        QTest::newRow("equals ignores exclude_exact")
            << QStringLiteral("equals") << true << QStringLiteral("walk") << QStringLiteral("a");
        QTest::newRow("starts_with") << QStringLiteral("starts_with") << false << QStringLiteral("walk walked")
                                     << QStringLiteral("a b");
        // Leaving out "walk" also drops text a, since its other word, "talk", does not begin with
        // the query. The file list follows from the words that remain.
        QTest::newRow("starts_with, exact excluded")
            << QStringLiteral("starts_with") << true << QStringLiteral("walked") << QStringLiteral("b");
        QTest::newRow("ends_with") << QStringLiteral("ends_with") << false << QStringLiteral("walk sidewalk")
                                   << QStringLiteral("a c");
        QTest::newRow("ends_with, exact excluded")
            << QStringLiteral("ends_with") << true << QStringLiteral("sidewalk") << QStringLiteral("c");
        QTest::newRow("anywhere") << QStringLiteral("anywhere") << false << QStringLiteral("walk walked sidewalk")
                                  << QStringLiteral("a b c");
        QTest::newRow("anywhere, exact excluded")
            << QStringLiteral("anywhere") << true << QStringLiteral("walked sidewalk") << QStringLiteral("b c");
    }
    void vocabulary_walk()
    {
        QFETCH(QString, mode);
        QFETCH(bool, exclude_exact);
        QFETCH(QString, learned);
        QFETCH(QString, files);
        const CorpusWordIndexPtr index = index_of({{QStringLiteral("a"), QStringLiteral("walk talk")},
                                                   {QStringLiteral("b"), QStringLiteral("walked")},
                                                   {QStringLiteral("c"), QStringLiteral("sidewalk")}});
        // Capitals and a curly apostrophe normalise as the index does.
        const auto hints = concordance_hints(*index, QStringLiteral("WALK"),
                                             text_processing::match_mode_from_name(mode.toStdString()), exclude_exact);
        // QVERIFY leaves the test function when it fails, so the dereferences below are not
        // reached with an empty result.
        QVERIFY(hints);
        QCOMPARE(joined(hints->learn_index_tokens), learned);
        QCOMPARE(joined(hints->candidate_file_names), files);
        // The index was built without spans, so the matching words are offered for learning
        // instead.
        QVERIFY(!hints->candidate_match_spans);
    }

    // The rows stand on both sides of two limits. 512 words with 500000 occurrences in total are
    // still learned, and one more of either gives 0, not a shortened list: going over a limit
    // drops learning for the whole query.
    void learning_limits_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<qint64>("occurrences");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("learned");

        QTest::newRow("512 words, 500000 occurrences") << 512 << qint64(500000) << QStringLiteral("starts_with") << 512;
        QTest::newRow("513 words") << 513 << qint64(500000) << QStringLiteral("starts_with") << 0;
        QTest::newRow("500001 occurrences") << 512 << qint64(500001) << QStringLiteral("starts_with") << 0;
        QTest::newRow("an exact word whatever its count") << 1 << qint64(600000) << QStringLiteral("equals") << 1;
    }
    void learning_limits()
    {
        QFETCH(int, words);
        QFETCH(qint64, occurrences);
        QFETCH(QString, mode);
        QFETCH(int, learned);
        const CorpusWordIndexPtr index = broad_index(words, occurrences);
        // The prefix "ab" reaches every word of the index, while equals needs a complete word;
        // ab0000 is the first one broad_index makes, so it exists even with a single word.
        const QString query = mode == QStringLiteral("equals") ? QStringLiteral("ab0000") : QStringLiteral("ab");
        const auto hints = concordance_hints(*index, query, text_processing::match_mode_from_name(mode.toStdString()));
        QCOMPARE(static_cast<int>(hints->learn_index_tokens.size()), learned);
    }

    // The anchor is the zero-based position, within the query, of the word whose spans are handed
    // over. The files are the texts that hold all the words of the phrase, so they can be fewer
    // than those of the anchor alone.
    void phrase_anchor_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("anchor");  // -1: none
        QTest::addColumn<QString>("files");

        // Counts: the 4, old 2, man 2, cat 1, dog 1.
        QTest::newRow("rarest word") << QStringLiteral("the cat") << false << 1 << QStringLiteral("b");
        QTest::newRow("equal counts: the earlier word")
            << QStringLiteral("the old man") << false << 1 << QStringLiteral("a b");
        QTest::newRow("a partial last word is never the anchor")
            << QStringLiteral("the old ma") << true << 1 << QStringLiteral("a b");
        // "cat" is rarer than "the", yet position 1 is only a beginning of a word here, so the
        // anchor falls back to 0. The files still come from the widened "ca", which only b
        // satisfies.
        QTest::newRow("partial last word widens to words beginning with it")
            << QStringLiteral("the ca") << true << 0 << QStringLiteral("b");
        // A word the index does not know rules out the phrase everywhere: there is no file and no
        // anchor, although "the" is known.
        QTest::newRow("unknown first word") << QStringLiteral("zzz the") << false << -1 << QString();
        // Both words are known with a count of 1, so the earlier one becomes the anchor even
        // though no text holds both. An empty file list therefore does not imply a missing anchor.
        QTest::newRow("never together") << QStringLiteral("cat dog") << false << 0 << QString();
    }
    void phrase_anchor()
    {
        QFETCH(QString, query);
        QFETCH(bool, partial);
        QFETCH(int, anchor);
        QFETCH(QString, files);
        // Spans are kept here because the anchor needs them; the same kind of phrase on an index
        // without spans gets no anchor at all.
        const CorpusWordIndexPtr index = index_of({{QStringLiteral("a"), QStringLiteral("the old man the")},
                                                   {QStringLiteral("b"), QStringLiteral("the old man the cat")},
                                                   {QStringLiteral("c"), QStringLiteral("dog")}},
                                                  true);
        const auto hints = concordance_hints(*index, query, text_processing::MatchMode::equals, false, partial);
        QCOMPARE(joined(hints->candidate_file_names), files);
        QVERIFY(hints->learn_index_tokens.empty());
        QVERIFY(!hints->candidate_match_spans);
        if (anchor < 0) {
            QVERIFY(!hints->candidate_phrase_anchor_index);
            QVERIFY(!hints->candidate_phrase_anchor_spans);
        } else {
            // value_or turns a missing anchor into -1, which shows up as a plain mismatch instead
            // of a read of an empty optional.
            QCOMPARE(hints->candidate_phrase_anchor_index.value_or(-1), int64_t(anchor));
            QVERIFY(hints->candidate_phrase_anchor_spans);
        }
    }

    // "the" is in a and b, "old" only in a, so the two lists meet in a. Unlike a single word, a
    // phrase offers none of its words for learning when spans are missing.
    void phrase_without_complete_words_narrows_only()
    {
        const CorpusWordIndexPtr index = index_of(
            {{QStringLiteral("a"), QStringLiteral("the old man")}, {QStringLiteral("b"), QStringLiteral("the")}});
        const auto hints = concordance_hints(*index, QStringLiteral("the old"));
        QCOMPARE(joined(hints->candidate_file_names), QStringLiteral("a"));
        QVERIFY(!hints->candidate_phrase_anchor_spans);
        QVERIFY(!hints->candidate_phrase_anchor_index);
        QVERIFY(hints->learn_index_tokens.empty());
    }

    // "walked" covers 0-6 and "walk" 7-11 in text a; the postings of both words are joined into
    // one list in offset order. Text b has no match and gets no entry, and nothing is left to
    // learn.
    void complete_words_give_merged_spans()
    {
        const CorpusWordIndexPtr index = index_of(
            {{QStringLiteral("a"), QStringLiteral("walked walk")}, {QStringLiteral("b"), QStringLiteral("talk")}},
            true);
        const auto hints = concordance_hints(*index, QStringLiteral("walk"), text_processing::MatchMode::starts_with);
        QVERIFY(hints->candidate_match_spans);
        QCOMPARE(spans_of(*hints->candidate_match_spans), QStringLiteral("a=0,6,7,11"));
        QVERIFY(hints->learn_index_tokens.empty());
    }

    void queries_without_hints()
    {
        const CorpusWordIndexPtr index = index_of({{QStringLiteral("a"), QStringLiteral("walk")}});
        // Between-markers searches get no hints object at all, even for an empty query. The word
        // queries below do get one, with empty lists, and the two results must not be confused.
        QVERIFY(!concordance_hints(*index, QStringLiteral("a b"), text_processing::MatchMode::between_markers));
        QVERIFY(!concordance_hints(*index, QString(), text_processing::MatchMode::between_markers));
        for (const QString &query :
             {QString(), QStringLiteral("..."), QStringLiteral("[A]"), QStringLiteral("(walk)")}) {
            // None of these queries yields a word to look up. "(walk)" is the telling one: the
            // word is in the index, yet in parentheses it names no file.
            const auto hints = concordance_hints(*index, query);
            QVERIFY(hints);
            QVERIFY(hints->candidate_file_names.empty() && hints->learn_index_tokens.empty());
            QVERIFY(!hints->candidate_match_spans && !hints->candidate_phrase_anchor_spans);
        }
        // Unknown word: nothing to scan, nothing to learn.
        const auto unknown = concordance_hints(*index, QStringLiteral("zebra"));
        QVERIFY(unknown->candidate_file_names.empty() && unknown->learn_index_tokens.empty());
        // A scope of texts the index does not hold: no candidate files.
        const auto outside = concordance_hints(*index, QStringLiteral("walk"), text_processing::MatchMode::equals,
                                               false, false, std::vector<QString>{QStringLiteral("zz")});
        // "walk" is in text a, but the scope names only zz, so the scope cuts the list down to
        // nothing.
        QVERIFY(outside->candidate_file_names.empty());
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ConcordanceHintsTest)
#include "test_concordance_hints.moc"
