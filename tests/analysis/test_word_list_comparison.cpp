/*
 * Runs the comparison of two scopes on small in-memory corpora and compares what the recording
 * engine received with written-out rows, totals and progress values. Each test puts a corpus table
 * and two optional scopes into the engine's settings, starts the comparison, then reads the
 * payload, event list or poll count that the engine kept. A new engine is made for each run, so
 * nothing carries over between runs except the shared, read-only sample corpus. The last test
 * repeats one comparison and cancels it at a different poll each time.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list_fixture.h"

#include <QtTest>

#include <random>

using veldran::CorpusTablePtr;
using veldran::test::corpus;
using veldran::test::describe_rows;
using veldran::test::names;
using veldran::test::random_transcripts;
using veldran::test::RecordingEngine;
using veldran::test::TranscriptFile;
using veldran::word_list_analysis::CorpusBaseline;
using veldran::word_list_analysis::WordComparisonPayload;
using veldran::word_list_analysis::WordListScope;

// Qt Test keeps data columns in QVariant, which takes this type only once it is declared as a
// metatype.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Leaves the speakers and the label unset, so the scope is limited by file names alone.
WordListScope files_scope(const QStringList &files) { return WordListScope{files, std::nullopt, std::nullopt}; }

void compare(RecordingEngine &engine, const CorpusTablePtr &table, const std::optional<WordListScope> &a,
             const std::optional<WordListScope> &b)
{
    // The engine reads its input from the settings, so the table and both scopes must be in place
    // before the call. Settings a test wants to change, such as the n-gram size, are set before
    // calling this helper.
    engine.word_list_settings().org_df = table;
    engine.word_list_settings().comparison_scope_a = a;
    engine.word_list_settings().comparison_scope_b = b;
    engine.process_word_comparison();
}

// n files of one distinct word each, so the vocabulary has n rows.
CorpusTablePtr distinct_words(int n)
{
    std::vector<TranscriptFile> files;
    for (int i = 0; i < n; ++i) {
        // The number is padded to three digits, so that alphabetical order is also numeric order:
        // word002 comes before word010. With n = 0 the loop adds no file and the corpus is empty.
        files.push_back({QStringLiteral("f%1.txt").arg(i), {QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'))}});
    }
    return corpus(files);
}

// Built on first use and then shared by the tests, so no test may change the table. The names in
// brackets are speakers and do not count as words.
const CorpusTablePtr &small_corpus()
{
    // a: 4 tokens; b: 5 tokens (the comment is no word); the corpus: 9 tokens, 6 distinct.
    static const CorpusTablePtr table =
        corpus({{"a.txt", {"[Ann] apple Banana cherry apple"}}, {"b.txt", {"[Bo] banana date date (x) egg fig"}}});
    return table;
}

}  // namespace

class TestWordListComparison : public QObject {
    Q_OBJECT

private slots:
    void rows_of_two_scopes();
    void equal_keys_count_once();
    // Qt Test calls the function with the _data suffix first, then runs the test of the same name
    // once for each row it added. The two names must stay in step.
    void corpus_totals_data();
    void corpus_totals();
    void signed_differences();
    void progress_of_the_rows_data();
    void progress_of_the_rows();
    void labels_headers_and_properties();
    void equal_folds_order_by_code_point();
    void every_poll_ends_the_run_once();
};

void TestWordListComparison::rows_of_two_scopes()
{
    RecordingEngine engine;
    compare(engine, small_corpus(), files_scope({"a.txt"}), files_scope({"b.txt"}));
    QCOMPARE(engine.events.last(), QStringLiteral("comparison"));
    // The cells are unit, count in A, rate in A, count in B, rate in B and A minus B. For banana
    // that is 1 of 4 tokens = 250.00, 1 of 5 = 200.00 and a difference of +50.00. A unit found in
    // one scope still gets a row, with zeros for the other.
    QCOMPARE(describe_rows(engine.comparison->rows, QLatin1Char('|')),
             (QStringList{"apple|2|500.00|0|0.00|+500.00", "banana|1|250.00|1|200.00|+50.00",
                          "cherry|1|250.00|0|0.00|+250.00", "date|0|0.00|2|400.00|-400.00",
                          "egg|0|0.00|1|200.00|-200.00", "fig|0|0.00|1|200.00|-200.00"}));
    // Sorting uses typed values beside the displayed text: the cell shown as "+500.00" sorts as
    // the number 500.0, not as a string.
    const auto &first = engine.comparison->rows.front();
    QCOMPARE(first[0].sort_value.toString(), QStringLiteral("apple"));
    QCOMPARE(first[1].sort_value.toLongLong(), qint64(2));
    QCOMPARE(first[5].sort_value.toDouble(), 500.0);
    QCOMPARE(engine.comparison_total_a, 4);
    QCOMPARE(engine.comparison_total_b, 5);
}

void TestWordListComparison::equal_keys_count_once()
{
    RecordingEngine once;
    // Both scopes name the same files in a different order. They are treated as one selection, so
    // the differences are zero, and a zero difference is written with a plus sign.
    compare(once, small_corpus(), files_scope({"a.txt", "b.txt"}), files_scope({"b.txt", "a.txt"}));
    for (const QString &row : describe_rows(once.comparison->rows, QLatin1Char('|'))) {
        QVERIFY2(row.endsWith(QStringLiteral("|+0.00")), qPrintable(row));
    }
    RecordingEngine twice;
    // Scope A is the same as in the first run, but B is now a selection of its own and has to be
    // counted separately.
    compare(twice, small_corpus(), files_scope({"a.txt", "b.txt"}), files_scope({"b.txt"}));
    // The second count of the same text costs its own polls.
    QVERIFY(once.polls < twice.polls);
}

void TestWordListComparison::corpus_totals_data()
{
    QTest::addColumn<std::optional<QStringList>>("files_a");
    QTest::addColumn<std::optional<QStringList>>("files_b");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("unique");

    const std::optional<QStringList> none;
    // A scope without limits already gives the corpus totals, so the 9 and 6 counted there win
    // over the cached 1000 and 100.
    QTest::newRow("A is the whole corpus") << none << names({"a.txt"}) << true << qint64(9) << qint64(6);
    // An empty list of files selects the whole corpus, just as a missing list does.
    QTest::newRow("B is the whole corpus") << names({"a.txt"}) << names({}) << true << qint64(9) << qint64(6);
    // Neither scope covers the corpus here, so the cached figures are taken as they are, although
    // the table holds 9 tokens.
    QTest::newRow("a cached baseline") << names({"a.txt"}) << names({"b.txt"}) << true << qint64(1000) << qint64(100);
    QTest::newRow("otherwise the corpus is counted")
        << names({"a.txt"}) << names({"b.txt"}) << false << qint64(9) << qint64(6);
}

void TestWordListComparison::corpus_totals()
{
    QFETCH(std::optional<QStringList>, files_a);
    QFETCH(std::optional<QStringList>, files_b);
    QFETCH(bool, cached);
    QFETCH(qint64, total);
    QFETCH(qint64, unique);

    RecordingEngine engine;
    if (cached) {
        // These figures differ from the real 9 and 6 on purpose of the check: the published totals
        // then show which source was used.
        engine.word_list_settings().word_list_corpus_baseline = CorpusBaseline{1000, 100};
    }
    compare(engine, small_corpus(), WordListScope{files_a, {}, {}}, WordListScope{files_b, {}, {}});
    QCOMPARE(qint64(engine.comparison->corpus_baseline.total), total);
    QCOMPARE(qint64(engine.comparison->corpus_baseline.unique), unique);
    const auto &properties = engine.comparison->properties;
    // The share must be based on the same total that was published. For a.txt with its 4 words,
    // that is 4 * 100 / 1000 = 0.4 with the cached baseline and 4 * 100 / 9, about 44.4, when the
    // corpus is counted.
    const double share = properties.value(QStringLiteral("comparison_a_corpus_share_percentage")).toDouble();
    const double words = properties.value(QStringLiteral("comparison_a_words")).toDouble();
    QCOMPARE(share, words * 100 / double(total));
}

void TestWordListComparison::signed_differences()
{
    // A: 1 in 1000 tokens; B: 1 in 999 tokens. The difference, -0.001..., keeps its sign.
    const QString filler = QStringLiteral("x ");
    RecordingEngine engine;
    compare(engine,
            corpus({{"a.txt", {QStringLiteral("rare ") + filler.repeated(999)}},
                    {"b.txt", {QStringLiteral("rare ") + filler.repeated(998)}}}),
            files_scope({"a.txt"}), files_scope({"b.txt"}));
    // The rates are 1.00 and 1.001..., which look equal at two decimals. The sign comes from the
    // unrounded difference, hence "-0.00". The row is first because "rare" sorts before "x".
    QCOMPARE(describe_rows(engine.comparison->rows, QLatin1Char('|')).first(),
             QStringLiteral("rare|1|1.00|1|1.00|-0.00"));

    RecordingEngine empty;
    // No file matches scope A, so its total is 0. Its rates must then come out as 0.00 rather than
    // as the result of a division by zero. Words found in neither scope, such as apple, get no
    // row, so banana is first.
    compare(empty, small_corpus(), files_scope({"missing.txt"}), files_scope({"b.txt"}));
    QCOMPARE(describe_rows(empty.comparison->rows, QLatin1Char('|')).first(),
             QStringLiteral("banana|0|0.00|1|200.00|-200.00"));
    QCOMPARE(empty.comparison_total_a, 0);
}

void TestWordListComparison::progress_of_the_rows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("progress");

    // With nothing to list, the sequence is still complete and ends like that of a single row.
    QTest::newRow("no rows") << 0 << QList<int>{1, 18, 30, 90, 100};
    QTest::newRow("one row") << 1 << QList<int>{1, 18, 30, 90, 100};
    // Rows move progress from 30 to 90, here by 60 / 8 = 7.5 each. Halves round to the even
    // neighbour: 37.5 gives 38, but 52.5 gives 52.
    QTest::newRow("eight rows: 7.5 rounds to 8, 22.5 to 22")
        << 8 << QList<int>{1, 18, 30, 38, 45, 52, 60, 68, 75, 82, 90, 100};
    // The values are those of every second row: row 2 gives 30 + 60 * 2 / 23 = 35.2, so 35, and
    // row 22 gives 87.4, so 87. Row 23 falls between two reports, which is why 90 is missing
    // before 100.
    QTest::newRow("23 rows") << 23 << QList<int>{1, 18, 30, 35, 40, 46, 51, 56, 61, 67, 72, 77, 82, 87, 100};
}

void TestWordListComparison::progress_of_the_rows()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, progress);

    RecordingEngine engine;
    // Without scopes both sides are the whole corpus, so the number of rows equals the vocabulary,
    // one word per file.
    compare(engine, distinct_words(rows), std::nullopt, std::nullopt);
    QCOMPARE(static_cast<int>(engine.comparison->rows.size()), rows);
    QCOMPARE(QList<int>(engine.progress.begin(), engine.progress.end()), progress);
}

void TestWordListComparison::labels_headers_and_properties()
{
    RecordingEngine engine;
    // A size above 1 changes the first header to "Sequence" and is also published as a property.
    engine.word_list_settings().ngram_size = 2;
    compare(engine, small_corpus(), WordListScope{names({"a.txt"}), {}, QStringLiteral("First")}, std::nullopt);
    QCOMPARE(engine.label_a, QStringLiteral("First"));
    // B was given no scope at all, so it takes the default label and, as the file counts below
    // show, covers both files.
    QCOMPARE(engine.label_b, QStringLiteral("Scope B"));
    const WordComparisonPayload &payload = *engine.comparison;
    QCOMPARE(payload.headers, (QStringList{"Sequence", "A frequency", "A per 1,000", "B frequency", "B per 1,000",
                                           QStringLiteral("A \u2212 B")}));
    QCOMPARE(payload.header_tooltips.size(), size_t(1));
    QCOMPARE(payload.header_tooltips.value(5), QStringLiteral("Rate per 1,000 words in A minus the rate in B"));
    QStringList keys;
    // The properties are walked in their stored order, which is part of what is tested. Positions
    // 0 to 3 are general, 4 to 15 belong to A, 16 to 27 to B, and 28 and 29 are the labels.
    for (const auto &entry : payload.properties) {
        keys << entry.first;
    }
    QCOMPARE(keys.size(), 4 + 12 + 12 + 2);
    QCOMPARE(keys.mid(0, 5), (QStringList{"word_list_comparison", "word_list_ngram_size", "comparison_total_a",
                                          "comparison_total_b", "comparison_a_words"}));
    // Position 15 is the last property of A and 16 the first of B, so this slice pins the border
    // between the two groups.
    QCOMPARE(keys.mid(15, 2), (QStringList{"comparison_a_vocabulary_coverage_percentage", "comparison_b_words"}));
    QCOMPARE(keys.mid(28), (QStringList{"comparison_label_a", "comparison_label_b"}));
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_comparison")), QVariant(true));
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_ngram_size")).toInt(), 2);
    QCOMPARE(payload.properties.value(QStringLiteral("comparison_a_files")).toLongLong(), qint64(1));
    QCOMPARE(payload.properties.value(QStringLiteral("comparison_b_files")).toLongLong(), qint64(2));
    QCOMPARE(payload.properties.value(QStringLiteral("comparison_label_a")).toString(), QStringLiteral("First"));
}

void TestWordListComparison::equal_folds_order_by_code_point()
{
    RecordingEngine engine;
    engine.word_list_settings().word_list_case_sensitive = true;
    compare(engine, corpus({{"a.txt", {"the cherry Stra\u00dfe"}}, {"b.txt", {"The apple Banana strasse"}}}),
            files_scope({"a.txt"}), files_scope({"b.txt"}));
    QStringList units;
    for (const auto &row : engine.comparison->rows) {
        units << row[0].text;
    }
    QCOMPARE(units, (QStringList{"apple", "Banana", "cherry", "Stra\u00dfe", "strasse", "The", "the"}));
}

void TestWordListComparison::every_poll_ends_the_run_once()
{
    // The fixed seed gives the same transcripts on each run, so a failing poll number can be
    // reproduced.
    std::mt19937 random(11);
    const CorpusTablePtr table = corpus(random_transcripts(random, 5));
    const auto a = WordListScope{names({"file 0.txt", "file 1.txt"}), {}, {}};
    const auto b = WordListScope{{}, names({"anna"}), {}};
    RecordingEngine complete;
    compare(complete, table, a, b);
    QCOMPARE(complete.terminal_events(), 1);
    // The uncancelled run tells how many polls there are. Up to the poll that cancels, a repeated
    // run does the same work, so each number in this range is reached.
    for (int poll = 1; poll <= complete.polls; ++poll) {
        RecordingEngine engine;
        engine.cancel_at_poll = poll;
        compare(engine, table, a, b);
        // A run must end with a single terminal event, and after a cancel no comparison may have
        // been delivered.
        QCOMPARE(engine.terminal_events(), 1);
        QCOMPARE(engine.events.last(), QStringLiteral("cancelled"));
        QVERIFY(!engine.comparison);
    }
}

// Supplies a main() with a QCoreApplication, as no GUI is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWordListComparison)
#include "test_word_list_comparison.moc"
