/*
 * Checks how a scope, a choice of files and speakers, turns into results: how many files and
 * speakers it covers, its word counts, the key it is compared by and its statistics record. Most
 * checks are a pair of slots: the one ending in _data fills a table, and its partner runs once per
 * row and fetches the columns by name. The corpus goes into an engine's settings before the engine
 * is queried; its poll counter and event list then show how often the work looked for a cancel and
 * whether it stopped. Expected figures are counted from the small corpora built here, so changing
 * a line of text means recounting them.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list_fixture.h"
#include "base/python_number.h"

#include <QtTest>

using veldran::py::repr;
using veldran::test::corpus;
using veldran::test::describe_counts;
using veldran::test::names;
using veldran::test::no_speaker;
using veldran::test::RecordingEngine;
using veldran::test::TranscriptFile;
using veldran::test::u;
using veldran::word_list_analysis::CountMap;
using veldran::word_list_analysis::ScopeStatistics;
using veldran::word_list_analysis::WordListAnalysisMixin;
using veldran::word_list_analysis::WordListScope;

// Lets the optional lists be stored as test table columns, where "no list" and "an empty list"
// stay two different inputs.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Holds three distinct speakers once case is folded: anna (written two ways), bob (in two files)
// and cy. Each file also has text without a speaker: the opening row of a.txt, the empty code in
// b.txt and the whole of c.txt.
std::vector<TranscriptFile> speakers_corpus()
{
    return {
        {"a.txt", {"intro", "[Anna] hi", "[ANNA] again", "[Bob] yo [Cy] hey"}},
        {"b.txt", {"[Bob] b words", "[] empty code words"}},
        {"c.txt", {"plain text"}},
    };
}

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        // The remainder limits the vocabulary to w0 to w49, so the total can grow while the number
        // of distinct words stops at 50. A count of 0 gives an empty string.
        list << QStringLiteral("w%1").arg(i % 50);
    }
    return list.join(QLatin1Char(' '));
}

// "key=value" per entry, reals as their shortest round-trip text.
QString describe(const ScopeStatistics &statistics)
{
    QStringList parts;
    for (const auto &[key, value] : statistics.entries()) {
        // Keeps whole numbers and reals apart in the text: a real 60 prints as "60.0", an integer
        // 2 as "2". A field that changed its type would therefore fail the comparison even with an
        // equal value.
        const QString text =
            value.type() == QVariant::Double ? QString::fromStdString(repr(value.toDouble())) : value.toString();
        parts << key + QLatin1Char('=') + text;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class TestWordListScope : public QObject {
    Q_OBJECT

private slots:
    void dimensions_data();
    void dimensions();
    void dimensions_poll_every_512_kept_rows();
    void counts_poll_once_per_chunk_data();
    void counts_poll_once_per_chunk();
    void cancelled_counts_keep_what_was_counted();
    void scope_keys_data();
    void scope_keys();
    void statistics_record_data();
    void statistics_record();
};

void TestWordListScope::dimensions_data()
{
    QTest::addColumn<std::optional<QStringList>>("files");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<qint64>("file_count");
    QTest::addColumn<qint64>("speaker_count");

    const std::optional<QStringList> none;
    QTest::newRow("no restriction: the whole corpus") << none << none << qint64(3) << qint64(3);
    QTest::newRow("empty lists mean no restriction") << names({}) << names({}) << qint64(3) << qint64(3);
    QTest::newRow("one file") << names({"a.txt"}) << none << qint64(1) << qint64(3);
    QTest::newRow("codes that differ in case are one speaker")
        << none << names({"anna", "ANNA"}) << qint64(1) << qint64(1);
    // Cy shares a row with Bob. The row is kept because of Cy, but Bob must not be added to the
    // speaker count.
    QTest::newRow("a row with two codes: only the selected one counts")
        << none << names({"cy"}) << qint64(1) << qint64(1);
    QTest::newRow("a speaker who never speaks") << none << names({"dave"}) << qint64(0) << qint64(0);
    QTest::newRow("speaker within files") << names({"b.txt"}) << names({"bob"}) << qint64(1) << qint64(1);
    // One file each for "intro", the text after "[]" and "plain text" makes 3. Text without a
    // speaker adds nobody to the speaker count, hence 0.
    QTest::newRow("the no-speaker choice alone: files with unattributed text")
        << none << names({no_speaker}) << qint64(3) << qint64(0);
    // The three files come from the unattributed text; of the two names, anna occurs and dave does
    // not, so the speaker count is 1.
    QTest::newRow("the no-speaker choice counts only speakers present")
        << none << names({no_speaker, "anna", "dave"}) << qint64(3) << qint64(1);
    // b.txt qualifies through its empty code alone. Anna speaks only in a.txt, outside the file
    // restriction, so no speaker is counted.
    QTest::newRow("the no-speaker choice within a file")
        << names({"b.txt"}) << names({no_speaker, "anna"}) << qint64(1) << qint64(0);
}

void TestWordListScope::dimensions()
{
    QFETCH(std::optional<QStringList>, files);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(qint64, file_count);
    QFETCH(qint64, speaker_count);

    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus(speakers_corpus());
    const auto dimensions = engine.word_list_scope_dimensions(files, speakers);
    // QCOMPARE wants both sides to have the same type, so the results are widened to match the
    // qint64 columns.
    QCOMPARE(qint64(dimensions.first), file_count);
    QCOMPARE(qint64(dimensions.second), speaker_count);
}

void TestWordListScope::dimensions_poll_every_512_kept_rows()
{
    QStringList lines;
    // Odd rows go to A and even rows to B: 512 rows for A, 513 for B. The last row, number 1024,
    // is the one that brings on a third poll when no speaker is selected.
    for (int i = 0; i < 1025; ++i) {
        lines << (i % 2 ? QStringLiteral("[A] a") : QStringLiteral("[B] b"));
    }
    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus({{"big.txt", lines}});
    engine.word_list_scope_dimensions();
    QCOMPARE(engine.polls, 3);  // before rows 0, 512 and 1024
    // The counter runs on across calls, so it is cleared before the next query is measured.
    engine.polls = 0;
    engine.word_list_scope_dimensions(std::nullopt, QStringList{"a"});
    QCOMPARE(engine.polls, 1);  // 512 kept rows: only before the first
    engine.polls = 0;
    // Rows that the speaker filter rejects do not advance the poll count; with none kept, there is
    // no poll at all.
    engine.word_list_scope_dimensions(std::nullopt, QStringList{"nobody"});
    QCOMPARE(engine.polls, 0);

    RecordingEngine cancelled;
    cancelled.word_list_settings().org_df = engine.word_list_settings().org_df;
    // The second poll comes before row 512, when 512 rows have already been gone through. The
    // result is still 0 and 0: a cancelled query gives no partial dimensions, unlike the counts
    // further down.
    cancelled.cancel_at_poll = 2;
    const auto dimensions = cancelled.word_list_scope_dimensions();
    QCOMPARE(dimensions.first, 0);
    QCOMPARE(dimensions.second, 0);
    QCOMPARE(cancelled.events, QStringList{"cancelled"});
}

void TestWordListScope::counts_poll_once_per_chunk_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("polls");

    // One row: the units poll before tokens 0, 512, ...; the counting once per chunk of
    // 4096 units.
    QTest::newRow("no units, no poll") << 0 << 0;
    // 4096 / 512 = 8 token polls, at 0 to 3584, plus one for the single chunk. One unit more adds
    // a token poll at 4096 and a second chunk holding just that unit, giving 9 + 2.
    QTest::newRow("4096 units: one chunk") << 4096 << 8 + 1;
    QTest::newRow("4097 units: two chunks") << 4097 << 9 + 2;
}

void TestWordListScope::counts_poll_once_per_chunk()
{
    QFETCH(int, units);
    QFETCH(int, polls);

    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus({{"one.txt", {words(units)}}});
    const auto [counts, total] = engine.word_counts_for_scope(WordListScope{});
    QCOMPARE(total, units);
    // The words repeat after 50, so 4096 units still give 50 entries, while 0 units give an empty
    // map.
    QCOMPARE(static_cast<int>(counts.size()), std::min(units, 50));
    QCOMPARE(engine.polls, polls);
}

void TestWordListScope::cancelled_counts_keep_what_was_counted()
{
    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus({{"one.txt", {words(5000)}}});
    // Polls 1 to 8 belong to tokens 0 to 3584. The cancel at poll 9 leaves the 4096 units of that
    // chunk counted and the other 904 of the 5000 out.
    engine.cancel_at_poll = 9;  // the first chunk's poll
    const auto [counts, total] = engine.word_counts_for_scope(WordListScope{});
    QCOMPARE(total, 4096);
    // The returned total and the sum over the map must agree even after a cancel, or ratios built
    // from the two would not fit together.
    QCOMPARE(veldran::word_list_analysis::total_of(counts), 4096);
    QCOMPARE(engine.events, QStringList{"cancelled"});
}

void TestWordListScope::scope_keys_data()
{
    QTest::addColumn<std::optional<QStringList>>("files_a");
    QTest::addColumn<std::optional<QStringList>>("speakers_a");
    QTest::addColumn<std::optional<QStringList>>("files_b");
    QTest::addColumn<std::optional<QStringList>>("speakers_b");
    QTest::addColumn<bool>("equal");

    const std::optional<QStringList> none;
    QTest::newRow("files in either order") << names({"a", "b"}) << none << names({"b", "a"}) << none << true;
    // Sorting does not remove duplicates, so a list with a repeated file has a different key from
    // the list without it.
    QTest::newRow("a file listed twice") << names({"a", "a"}) << none << names({"a"}) << none << false;
    QTest::newRow("file names differing in case") << names({"A"}) << none << names({"a"}) << none << false;
    // Speaker names are compared without case as well as without order, while file names keep
    // their case, as the row above shows.
    QTest::newRow("speakers differing in case")
        << none << names({"Anna", "bob"}) << none << names({"BOB", "anna"}) << true;
    QTest::newRow("absent and empty lists") << none << names({}) << names({}) << none << true;
    // The same name in the other list must give another key, so files and speakers cannot be
    // merged into one list.
    QTest::newRow("files are not speakers") << names({"a"}) << none << none << names({"a"}) << false;
}

void TestWordListScope::scope_keys()
{
    QFETCH(std::optional<QStringList>, files_a);
    QFETCH(std::optional<QStringList>, speakers_a);
    QFETCH(std::optional<QStringList>, files_b);
    QFETCH(std::optional<QStringList>, speakers_b);
    QFETCH(bool, equal);

    const auto key_a = WordListAnalysisMixin::word_list_scope_key(WordListScope{files_a, speakers_a, {}});
    const auto key_b = WordListAnalysisMixin::word_list_scope_key(WordListScope{files_b, speakers_b, {}});
    QCOMPARE(key_a == key_b, equal);
    QVERIFY(WordListAnalysisMixin::word_list_scope_key(WordListScope{}).is_whole_corpus());
    // Sorted by code point: "Zebra" before "apple".
    QCOMPARE(WordListAnalysisMixin::word_list_scope_key(WordListScope{names({"apple", "Zebra"}), {}, {}}).file_names,
             (QStringList{"Zebra", "apple"}));
}

void TestWordListScope::statistics_record_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("expected");

    // Lengths are weighted by count: (3*3 + 2*1 + 5*1) / 5 = 3.2. Two of three units occur once,
    // giving 66.67 percent; diversity is 3 / 5, corpus share 5 / 50 and vocabulary coverage 3 /
    // 20.
    QTest::newRow("the worked example")
        << QStringList{"abc", "de", "fghij"} << QList<int>{3, 1, 1}
        << "words=5 unique=3 files=2 speakers=3 average_length=3.2 hapax_count=2 words_per_text=2.5 "
           "words_per_speaker=1.6666666666666667 hapax_percentage=66.66666666666667 diversity_percentage=60.0 "
           "corpus_share_percentage=10.0 vocabulary_coverage_percentage=15.0";
    // Files and speakers still come from the corpus, so they stay 2 and 3. The ratios that would
    // divide by zero units must come out as 0.0, not as NaN.
    QTest::newRow("no units: every ratio 0.0")
        << QStringList{} << QList<int>{}
        << "words=0 unique=0 files=2 speakers=3 average_length=0.0 hapax_count=0 words_per_text=0.0 "
           "words_per_speaker=0.0 hapax_percentage=0.0 diversity_percentage=0.0 corpus_share_percentage=0.0 "
           "vocabulary_coverage_percentage=0.0";
}

void TestWordListScope::statistics_record()
{
    QFETCH(QStringList, units);
    QFETCH(QList<int>, counts);
    QFETCH(QString, expected);

    CountMap map;
    std::int64_t total = 0;
    for (int i = 0; i < units.size(); ++i) {
        // A unit listed twice in a table row would overwrite its count here while the total added
        // both, so the units of a row have to be distinct.
        map.insert_or_assign(u(units[i]), counts[i]);
        total += counts[i];
    }
    RecordingEngine engine;
    engine.word_list_settings().org_df =
        corpus({{"a.txt", {"[Anna] x", "[Bob] y"}}, {"b.txt", {"[Cy] z"}}, {"c.txt", {"not in scope"}}});
    // The file list leaves out c.txt; a.txt and b.txt together give the 2 files and the 3 speakers
    // anna, bob and cy.
    const WordListScope scope{names({"a.txt", "b.txt"}), std::nullopt, QStringLiteral("label")};
    QCOMPARE(describe(engine.word_list_statistics_for_scope(scope, map, total, 50, 20)), expected);
}

QTEST_GUILESS_MAIN(TestWordListScope)
#include "test_word_list_scope.moc"
