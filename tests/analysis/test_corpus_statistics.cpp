/*
 * Checks the word statistics per text and per speaker that CorpusStatisticsEngine makes, by
 * scanning the rows or from a CorpusWordIndex. Short strings become a table, the engine turns the
 * table into a record, and the record is flattened into one line for comparison. full_scan is the
 * reference: run takes the index when its key and contents suit the table and must then give an
 * equal record, otherwise it falls back to the scan. Building an index and running the engine
 * therefore need equal keys. The remaining tests cover progress reports, ordering and the index
 * file on disk.
 */
#include "analysis/statistics/corpus_statistics.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"

#include <QtTest>

#include <QTemporaryDir>

#include <memory>
#include <random>

using namespace veldran;
using analysis_index::CorpusWordIndex;

namespace {

// Rows written "file|line" take their speaker cell from the line's own codes, as an
// import makes it; "file|line|A;B" gives the cell explicitly ("-" is a cell holding no
// code). Rows of one file follow each other.
CorpusTablePtr corpus_of(const QStringList &entries)
{
    std::vector<CorpusRow> rows;
    // First entry of the current run of equal file names. flush builds the entries from here up to
    // its end argument and then moves the start on.
    int run_start = 0;
    const auto flush = [&](int end) {
        if (run_start >= end) {
            return;
        }
        const QString file = entries.at(run_start).section(QLatin1Char('|'), 0, 0);
        QStringList lines;
        for (int i = run_start; i < end; ++i) {
            lines.append(entries.at(i).section(QLatin1Char('|'), 1, 1));
        }
        // A run is built in one call with its lines in order. A file that returns after another
        // one, as in f, g, f, makes two runs.
        const CorpusTable built = build_corpus_rows(file, lines);
        for (int i = run_start; i < end; ++i) {
            // The copy keeps the speaker cell taken from the line's codes unless a third part
            // replaces it below.
            CorpusRow row = built.row(static_cast<size_t>(i - run_start));
            const QStringList parts = entries.at(i).split(QLatin1Char('|'));
            if (parts.size() > 2) {
                // The cell for "-" is a list with one null string, not an empty list.
                row.speaker_name =
                    parts.at(2) == QLatin1String("-") ? QStringList{QString()} : parts.at(2).split(QLatin1Char(';'));
            }
            rows.push_back(row);
        }
        run_start = end;
    };
    for (int i = 1; i <= entries.size(); ++i) {
        // The size test has to come first, since entries.at(i) is out of range in the last step.
        // That step closes the final run; an empty list never enters the loop.
        if (i == entries.size() ||
            entries.at(i).section(QLatin1Char('|'), 0, 0) != entries.at(i - 1).section(QLatin1Char('|'), 0, 0)) {
            flush(i);
        }
    }
    return std::make_shared<const CorpusTable>(CorpusTable::from_rows(rows));
}

// "words unique texts speakers" of the overview, then one block per text file and per
// speaker: name, words, unique, the count of related items and the breakdown.
QString describe(const CorpusStatisticsRecord &record)
{
    QStringList parts;
    parts << QStringLiteral("%1w %2u %3t %4s")
                 .arg(record.overview.words)
                 .arg(record.overview.unique)
                 .arg(record.overview.texts)
                 .arg(record.overview.speakers);
    const auto breakdown = [](const StatisticsDetails &details, const QString &name) {
        QStringList rows;
        // The pointer is null when there is no breakdown under this name, which then prints as
        // empty brackets.
        const auto *found = details.get(name);
        // The conditional yields a temporary copy of the rows, and the range loop keeps it alive
        // until it ends.
        for (const StatisticsBreakdownRow &row : found ? *found : std::vector<StatisticsBreakdownRow>{}) {
            rows << QStringLiteral("%1 %2").arg(row.name).arg(row.words);
        }
        return rows.join(QStringLiteral(", "));
    };
    for (const TextFileStatistics &row : record.texts) {
        parts << QStringLiteral("text %1 %2w %3u %4s [%5]")
                     .arg(row.name)
                     .arg(row.words)
                     .arg(row.unique)
                     .arg(row.speakers)
                     .arg(breakdown(record.text_details, row.name));
    }
    for (const SpeakerStatistics &row : record.speakers) {
        parts << QStringLiteral("speaker %1 %2w %3u %4t [%5]")
                     .arg(row.name)
                     .arg(row.words)
                     .arg(row.unique)
                     .arg(row.texts)
                     .arg(breakdown(record.speaker_details, row.name));
    }
    return parts.join(QStringLiteral(" | "));
}

// Counts by reading the rows, with no index handed over. The percentages are appended to progress
// when the caller gives a list.
CorpusStatisticsRecord scan(const QStringList &entries, bool keep_apostrophe_forms = true,
                            QList<int> *progress = nullptr)
{
    CorpusStatisticsEngine engine(corpus_of(entries), 7, keep_apostrophe_forms);
    return engine.full_scan([&](int percent) {
        if (progress) {
            progress->append(percent);
        }
    });
}

// Both the index and the engine take their key from here, so equal arguments give matching keys.
// The tests vary the revision and the apostrophe setting; the other values stay fixed.
analysis_index::CacheKey baseline_key(qint64 revision, bool keep_apostrophe_forms = true)
{
    return analysis_index::word_list_baseline_key(revision, keep_apostrophe_forms, false, true, true, true, 1);
}

std::shared_ptr<CorpusWordIndex> index_of(const CorpusTablePtr &table, qint64 revision = 7,
                                          bool keep_apostrophe_forms = true)
{
    return CorpusWordIndex::build(*table, baseline_key(revision, keep_apostrophe_forms));
}

// The same index with one text's counts, or its speaker tables, left out.
std::shared_ptr<CorpusWordIndex> index_without(const CorpusWordIndex &index, const QString &counts_of,
                                               const QString &speaker_tables_of)
{
    // The lock is held until the function returns, so the parts are copied from one unchanging
    // state of the index.
    std::lock_guard<std::recursive_mutex> guard(index.lock());
    CorpusWordIndex::Parts parts;
    parts.cache_key = index.cache_key();
    parts.words = index.word_table();
    for (const auto &[name, counts] : index.file_counts()) {
        if (name != counts_of) {
            parts.file_counts.insert_or_assign(name, counts);
        }
    }
    for (const auto &[name, codes] : index.file_speakers()) {
        parts.file_speakers.insert_or_assign(name, codes);
    }
    for (const auto &[name, tables] : index.file_speaker_counts()) {
        if (name != speaker_tables_of) {
            parts.file_speaker_counts.try_emplace(name, *tables);
        }
    }
    // The order still names a file whose counts were left out, which gives the case of a listed
    // text without counts.
    parts.file_order = index.file_order();
    // The flag stays set, so the index as a whole claims to have speaker tables and just one file
    // lacks its own.
    parts.has_file_speaker_counts = true;
    return std::make_shared<CorpusWordIndex>(std::move(parts));
}

// What one run gave: the record, whether an index answered, and the percentages in the order they
// were reported.
struct Outcome {
    CorpusStatisticsRecord record;
    bool indexed = false;
    QList<int> progress;
};

// A whole run with a word index handed over.
Outcome run_with(const CorpusTablePtr &table, std::shared_ptr<CorpusWordIndex> index, qint64 revision = 7,
                 bool keep_apostrophe_forms = true)
{
    Outcome outcome;
    // The two QString() arguments take the places of the index file path and the corpus signature,
    // which the cache file test fills in.
    CorpusStatisticsEngine engine(table, revision, keep_apostrophe_forms, std::move(index), QString(), QString(),
                                  baseline_key(revision, keep_apostrophe_forms));
    outcome.record = engine.run([&](int percent) { outcome.progress << percent; });
    // The record carries the index it was answered from, so a null pointer means that the scan
    // made it.
    outcome.indexed = outcome.record._word_count_index != nullptr;
    return outcome;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt then runs once
// per row.
class TestCorpusStatistics : public QObject {
    Q_OBJECT

private slots:
    void segment_rules_data();
    void segment_rules();
    void shares_and_coverage();
    void empty_corpus_and_corpus_without_words();
    void progress_once_per_integer_percentage();
    void order_of_rows_and_breakdowns();
    void speaker_values_data();
    void speaker_values();
    void index_refusals_fall_back_to_the_scan_data();
    void index_refusals_fall_back_to_the_scan();
    void index_answers_as_the_scan_data();
    void index_answers_as_the_scan();
    void index_that_does_not_match_the_run();
    void index_loaded_from_the_cache_file();
    void index_progress_and_empty_corpus();
    void index_progress_once_per_percent_over_many_texts();
    void index_without_speaker_tables_of_a_file();
    void scan_and_index_agree_on_random_corpora();
};

void TestCorpusStatistics::segment_rules_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");

    // "hello" goes to A and "there" to B. The second line has no marker, so its three words are
    // B's too: 1 + 3 = 4. "again" counts twice as a word and once as a form.
    QTest::newRow("two markers on one line, the last stays active")
        << QStringList{"f|[A] hello [B] there", "f|again and again"}
        << "5w 4u 1t 2s | text f 5w 4u 2s [B 4, A 1] | speaker B 4w 3u 1t [f 4] | speaker A 1w 1u 1t [f 1]";
    // A is still active when the second line starts, so "well" is A's second word and B begins at
    // its marker.
    QTest::newRow("text before the first marker goes to the active speaker")
        << QStringList{"f|[A] hi", "f|well [B] yes"}
        << "3w 3u 1t 2s | text f 3w 3u 2s [A 2, B 1] | speaker A 2w 2u 1t [f 2] | speaker B 1w 1u 1t [f 1]";
    // The explicit cell names A alone, so [x] changes no speaker and "three" still goes to A. The
    // x itself is not counted.
    QTest::newRow("a bracket naming nobody hides its words and changes nobody")
        << QStringList{"f|[A] one", "f|two [x] three|A"}
        << "3w 3u 1t 1s | text f 3w 3u 1s [A 3] | speaker A 3w 3u 1t [f 3]";
    QTest::newRow("a comment spanning two lines hides both lines' words")
        << QStringList{"f|[A] yes (laughs a lot", "f|still laughing) ok"}
        << "2w 2u 1t 1s | text f 2w 2u 1s [A 2] | speaker A 2w 2u 1t [f 2]";
    // The bracket inside the comment does not switch to B, so "then" on the next line is still
    // A's.
    QTest::newRow("a code inside a comment is no marker")
        << QStringList{"f|[A] so (and [B] said)", "f|then"}
        << "2w 2u 1t 1s | text f 2w 2u 1s [A 2] | speaker A 2w 2u 1t [f 2]";
    QTest::newRow("a marker followed by a marker gives 0 words")
        << QStringList{"f|[A][B] hi"}
        << "1w 1u 1t 2s | text f 1w 1u 2s [B 1, A 0] | speaker B 1w 1u 1t [f 1] | speaker A 0w 0u 1t [f 0]";
    // Without a marker the words go to the first name of the cell. B gets none and is listed all
    // the same.
    QTest::newRow("a speaker named in a cell without a segment is listed with 0 words")
        << QStringList{"f|hello there|A;B"}
        << "2w 2u 1t 2s | text f 2w 2u 2s [A 2, B 0] | speaker A 2w 2u 1t [f 2] | speaker B 0w 0u 1t [f 0]";
    // The three words before the marker count for the file and the corpus but for no speaker, so
    // the speakers' words may add up to less than the file's.
    QTest::newRow("lines before the first code count for no speaker")
        << QStringList{"f|intro words here", "f|[A] hi"}
        << "4w 4u 1t 1s | text f 4w 4u 1s [A 1] | speaker A 1w 1u 1t [f 1]";
    // The cell of g names nobody and A does not carry over from f, so "two" belongs to no speaker.
    QTest::newRow("the active speaker restarts with every file")
        << QStringList{"f|[A] one", "g|two|-"}
        << "2w 2u 2t 1s | text f 1w 1u 1s [A 1] | text g 1w 1u 0s [] | speaker A 1w 1u 1t [f 1]";
    // Four raw names become two texts: " a " joins a, and the two blank names join under Untitled.
    // The scan still treats " a " as a new file, so A does not get "two".
    QTest::newRow("names that differ by surrounding blanks are scanned apart and counted as one")
        << QStringList{"a|[A] one", " a |two|-", "|three|-", " |four|-"}
        << "4w 4u 2t 1s | text a 2w 2u 1s [A 1] | text Untitled 2w 2u 0s [] | speaker A 1w 1u 1t [a 1]";
    // The three apostrophe characters are treated alike and U+00DF folds to "ss", so five words
    // make two forms.
    QTest::newRow("case and apostrophe variants are one word form")
        << QStringList{"f|[A] Don't DON\u2019T don\u02BCt", "f|[B] STRASSE Stra\u00DFe"}
        << "5w 2u 1t 2s | text f 5w 2u 2s [A 3, B 2] | speaker A 3w 1u 1t [f 3] | speaker B 2w 1u 1t [f 2]";
    QTest::newRow("the same code in two files is one speaker with two texts")
        << QStringList{"f|[A] one two", "g|[A] three"}
        << "3w 3u 2t 1s | text f 2w 2u 1s [A 2] | text g 1w 1u 1s [A 1] | speaker A 3w 3u 2t [f 2, g 1]";
    // The blanks inside the brackets go, but A and a remain two speakers, although words are
    // compared without regard to case.
    QTest::newRow("codes are trimmed, kept in their letter case")
        << QStringList{"f|[ A ] one", "f|[a] two"}
        << "2w 2u 1t 2s | text f 2w 2u 2s [A 1, a 1] | speaker A 1w 1u 1t [f 1] | speaker a 1w 1u 1t [f 1]";
    // U+1D49C takes two UTF-16 units and is a letter, so it forms one word with the x after it.
    QTest::newRow("words above U+FFFF") << QStringList{"f|[A] \U0001D49Cx \U0001D49Cx y"}
                                        << "3w 2u 1t 1s | text f 3w 2u 1s [A 3] | speaker A 3w 2u 1t [f 3]";
}

void TestCorpusStatistics::segment_rules()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    QCOMPARE(describe(scan(rows)), expected);
}

void TestCorpusStatistics::shares_and_coverage()
{
    // 8 words, 5 forms: f has A's 6 and B's 1, g B's 1, h none.
    const CorpusStatisticsRecord record = scan({"f|[A] a b c a b c", "f|[B] d", "g|[B] e", "h|(nothing)|-"});
    // Forms divided by words: 5 / 8.
    QCOMPARE(record.overview.lexical_diversity, 62.5);
    QCOMPARE(record.texts.at(0).name, QStringLiteral("f"));
    // f has 7 of the 8 words.
    QCOMPARE(record.texts.at(0).share, 87.5);
    QCOMPARE(record.texts.at(0).speaker_coverage, 100.0);
    QCOMPARE(record.texts.at(1).name, QStringLiteral("g"));
    QCOMPARE(record.texts.at(1).share, 12.5);
    // g names one of the two speakers in the corpus.
    QCOMPARE(record.texts.at(1).speaker_coverage, 50.0);
    QCOMPARE(record.texts.at(2).name, QStringLiteral("h"));
    QCOMPARE(record.texts.at(2).share, 0.0);
    QCOMPARE(record.texts.at(2).speaker_coverage, 0.0);
    QCOMPARE(record.speakers.at(1).name, QStringLiteral("B"));
    QCOMPARE(record.speakers.at(1).share, 25.0);
    // h has no words but counts as a text, so B appears in 2 of 3.
    QCOMPARE(record.speakers.at(1).text_coverage, 2 * 100.0 / 3);
    const auto &f = *record.text_details.get(QStringLiteral("f"));
    // Breakdown shares are taken of the words of the row they belong to: 6 of the 7 in f, not of
    // the corpus's 8.
    QCOMPARE(f.at(0).share, 6 * 100.0 / 7);
    QCOMPARE(f.at(1).share, 100.0 / 7);
    const auto &b = *record.speaker_details.get(QStringLiteral("B"));
    // B has one word in f and one in g, half of B's own total each.
    QCOMPARE(b.at(0).share, 50.0);
    QCOMPARE(b.at(1).share, 50.0);
}

void TestCorpusStatistics::empty_corpus_and_corpus_without_words()
{
    QList<int> progress;
    const CorpusStatisticsRecord empty = scan({}, true, &progress);
    // The scan reports nothing when there are no rows, while a run answered by an index reports
    // 100.
    QVERIFY(progress.isEmpty());
    QCOMPARE(describe(empty), QStringLiteral("0w 0u 0t 0s"));
    QCOMPARE(empty.overview.lexical_diversity, 0.0);
    QVERIFY(empty.text_details.empty() && empty.speaker_details.empty());

    const CorpusStatisticsRecord wordless = scan({"f|[A] (laughs)", "f|[B] ..."});
    // Both speakers are listed because their markers name them, though neither has a counted word.
    // Their tie on 0 words is settled by name.
    QCOMPARE(describe(wordless), QStringLiteral("0w 0u 1t 2s | text f 0w 0u 2s [A 0, B 0] | speaker A 0w 0u 1t [f 0] "
                                                "| speaker B 0w 0u 1t [f 0]"));
    // The word count is the divisor of this ratio and of the shares below; with no words they have
    // to be 0 and not NaN.
    QCOMPARE(wordless.overview.lexical_diversity, 0.0);
    QCOMPARE(wordless.texts.at(0).share, 0.0);
    QCOMPARE(wordless.speakers.at(0).share, 0.0);
    QCOMPARE(wordless.text_details.get(QStringLiteral("f"))->at(0).share, 0.0);
}

void TestCorpusStatistics::progress_once_per_integer_percentage()
{
    QList<int> three;
    scan({"f|a", "f|b", "g|c"}, true, &three);
    // The percentage after each row is rounded down: 100 / 3, 200 / 3 and 300 / 3.
    QCOMPARE(three, (QList<int>{33, 66, 100}));

    QStringList many;
    for (int i = 0; i < 250; ++i) {
        many << QStringLiteral("f|word %1").arg(i);
    }
    QList<int> progress;
    scan(many, true, &progress);
    // Each of the 250 rows adds 0.4 percent, so rows 1 and 2 both give 0, which is reported once.
    // The values 0 to 100 make 101 reports.
    QCOMPARE(progress.size(), 101);
    QCOMPARE(progress.first(), 0);
    QCOMPARE(progress.last(), 100);
}

void TestCorpusStatistics::order_of_rows_and_breakdowns()
{
    // Equal words order by case-folded name in code-point order; "Zebra" folds to
    // "zebra", after "apple", and "\u00E9" comes after "z".
    const CorpusStatisticsRecord record =
        scan({"Zebra|[b] one", "apple|[B2] one", "\u00E9t\u00E9|[a] one", "big|[c] one two"});
    QStringList texts;
    for (const auto &row : record.texts) {
        texts << row.name;
    }
    // "big" leads with two words; the other three have one each and are ordered by name.
    QCOMPARE(texts, (QStringList{"big", "apple", "Zebra", "\u00E9t\u00E9"}));
    QStringList speakers;
    for (const auto &row : record.speakers) {
        speakers << row.name;
    }
    // Folded, "B2" is "b2" and follows "b". Compared unfolded, its capital would put it before
    // "a".
    QCOMPARE(speakers, (QStringList{"c", "a", "b", "B2"}));

    // Breakdown ties stay in the order the names were first named in the file.
    const CorpusStatisticsRecord tied = scan({"f|[b] x [a] y [B] z"});
    // a comes first by name although it was named second. b and B fold alike, so the order of
    // their markers decides.
    QCOMPARE(describe(tied).section(QStringLiteral(" | "), 1, 1), QStringLiteral("text f 3w 3u 3s [a 1, b 1, B 1]"));
}

void TestCorpusStatistics::speaker_values_data()
{
    QTest::addColumn<QStringList>("cell");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("order and repeats kept") << QStringList{"B", "A", "B"} << QStringList{"B", "A", "B"};
    // U+001F, U+3000 and U+0085 are whitespace to Python and are trimmed like a plain blank.
    QTest::newRow("trimmed, Python whitespace") << QStringList{" A\u001F", "\u3000B\u0085"} << QStringList{"A", "B"};
    QTest::newRow("null and blank items dropped") << QStringList{QString(), "", "  ", "C"} << QStringList{"C"};
    QTest::newRow("empty cell") << QStringList{} << QStringList{};
}

void TestCorpusStatistics::speaker_values()
{
    QFETCH(QStringList, cell);
    QFETCH(QStringList, expected);
    QCOMPARE(CorpusStatisticsEngine::_speaker_values(cell), expected);
}

void TestCorpusStatistics::index_refusals_fall_back_to_the_scan_data()
{
    // The rows, and the rows the index was built from when they differ.
    QTest::addColumn<QStringList>("rows");
    // An empty list here means that the index is built from the rows themselves, so the refusal
    // comes from their content and not from a different corpus.
    QTest::addColumn<QStringList>("indexed_rows");
    QTest::newRow("a file name with a leading blank") << QStringList{"f|[A] one", " g|[B] two"} << QStringList{};
    QTest::newRow("an empty file name") << QStringList{"f|[A] one", "|[B] two"} << QStringList{};
    QTest::newRow("a file missing from the index") << QStringList{"f|[A] one", "g|[B] two"} << QStringList{"f|[A] one"};
    QTest::newRow("a file only in the index") << QStringList{"f|[A] one"} << QStringList{"f|[A] one", "g|[B] two"};
    // File names are matched with their letter case, so F does not stand in for f.
    QTest::newRow("file names differing in letter case") << QStringList{"f|[A] one"} << QStringList{"F|[A] one"};
    // The line holds the code C while the cell names A alone, so index and rows disagree on who
    // speaks in f.
    QTest::newRow("the index lists a code the rows do not name") << QStringList{"f|[A] x [C] y|A"} << QStringList{};
    QTest::newRow("an empty code") << QStringList{"f|[A] x [ ] y"} << QStringList{};
}

void TestCorpusStatistics::index_refusals_fall_back_to_the_scan()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, indexed_rows);
    const CorpusTablePtr table = corpus_of(rows);
    const auto index = index_of(indexed_rows.isEmpty() ? table : corpus_of(indexed_rows));
    CorpusStatisticsEngine engine(table, 7, true, index, QString(), QString(), baseline_key(7));
    // Asks the index path directly, without the fallback, so that a refusal shows up here and is
    // not covered by the scan's correct answer.
    QVERIFY(!engine._indexed_result({}));
    const Outcome outcome = run_with(table, index);
    QVERIFY(!outcome.indexed);
    // After a refusal the caller must see the same record as if no index had been given.
    QCOMPARE(outcome.record, CorpusStatisticsEngine(table, 7, true).full_scan({}));
    QCOMPARE(outcome.progress.last(), 100);
}

void TestCorpusStatistics::index_answers_as_the_scan_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");
    // One word under "[ A ]" and two under "[A]" add up to 3 for a single speaker A.
    QTest::newRow("codes with and without blanks are summed")
        << QStringList{"f|[ A ] one", "f|[A] two three", "g|[B] four"}
        << "4w 4u 2t 2s | text f 3w 3u 1s [A 3] | text g 1w 1u 1s [B 1] | speaker A 3w 3u 1t [f 3] "
           "| speaker B 1w 1u 1t [g 1]";
    // B has 2 words in g and 1 in f, which also puts g before f. A is named in f without a word,
    // so the pair appears with 0 on both sides.
    QTest::newRow("a named speaker without words has 0 in both breakdowns")
        << QStringList{"f|[A][B] hi", "g|[B] yes no"}
        << "3w 3u 2t 2s | text g 2w 2u 1s [B 2] | text f 1w 1u 2s [B 1, A 0] | speaker B 3w 3u 2t [g 2, f 1] "
           "| speaker A 0w 0u 1t [f 0]";
    // The two names tie on words and on the folded name, so they come out in the order of the
    // rows.
    QTest::newRow("names equal but for letter case are two files")
        << QStringList{"Alpha|[A] one", "alpha|[A] two"}
        << "2w 2u 2t 1s | text Alpha 1w 1u 1s [A 1] | text alpha 1w 1u 1s [A 1] | speaker A 2w 2u 2t [Alpha 1, alpha "
           "1]";
    // NURSE has "one" in f and "four one" in h: 3 words but 2 forms, since "one" is shared. Nurse
    // in g is not added to it.
    QTest::newRow("codes that differ in letter case, each in texts of its own")
        << QStringList{"f|[NURSE] one", "g|[Nurse] two three", "h|[NURSE] four one", "h|[B] two"}
        << "6w 4u 3t 3s | text h 3w 3u 2s [NURSE 2, B 1] | text g 2w 2u 1s [Nurse 2] | text f 1w 1u 1s [NURSE 1] "
           "| speaker NURSE 3w 2u 2t [h 2, f 1] | speaker Nurse 2w 2u 1t [g 2] | speaker B 1w 1u 1t [h 1]";
    // The index counts a text's speakers by folded code: a text naming two codes that
    // fold alike has its speakers counted by a scan of that text, the others from the index.
    QTest::newRow("codes of one text that differ in letter case")
        << QStringList{"f|[A] one", "g|[B] two", "f|[a] three"}
        << "3w 3u 2t 3s | text f 2w 2u 2s [A 1, a 1] | text g 1w 1u 1s [B 1] | speaker A 1w 1u 1t [f 1] "
           "| speaker a 1w 1u 1t [f 1] | speaker B 1w 1u 1t [g 1]";
    // Full case folding turns U+00DF into "ss", so these codes fold alike although their lengths
    // differ.
    QTest::newRow("codes of one text equal after full case folding")
        << QStringList{"f|[Stra\u00DFe] one", "f|[STRASSE] two"}
        << "2w 2u 1t 2s | text f 2w 2u 2s [Stra\u00DFe 1, STRASSE 1] | speaker Stra\u00DFe 1w 1u 1t [f 1] "
           "| speaker STRASSE 1w 1u 1t [f 1]";
    // In f, "three" still goes to NURSE and "and" to Nurse, as each line starts with the speaker
    // active at the end of the one before. That gives NURSE one, two, three, two and Nurse one,
    // and. In g the spelling nurse is a speaker of its own.
    QTest::newRow("two texts naming codes that fold alike, beside indexed ones")
        << QStringList{"f|[NURSE] one two",  "f|three [Nurse] one",
                       "f|and [NURSE] two",  "g|[Nurse] four [nurse] one one",
                       "h|[NURSE] one five", "h|[B] four"}
        << "12w 6u 3t 4s | text f 6w 4u 2s [NURSE 4, Nurse 2] | text g 3w 2u 2s [nurse 2, Nurse 1] "
           "| text h 3w 3u 2s [NURSE 2, B 1] | speaker NURSE 6w 4u 2t [f 4, h 2] | speaker Nurse 3w 3u 2t [f 2, g 1] "
           "| speaker nurse 2w 1u 1t [g 2] | speaker B 1w 1u 1t [h 1]";
    // The name in round brackets is a comment: it gives B no word and adds no speaker to g.
    QTest::newRow("codes equal after full case folding, in different texts")
        << QStringList{"f|[Stra\u00DFe] one", "g|[STRASSE] one two", "g|[B] (STRASSE) x"}
        << "4w 3u 2t 3s | text g 3w 3u 2s [STRASSE 2, B 1] | text f 1w 1u 1s [Stra\u00DFe 1] "
           "| speaker STRASSE 2w 2u 1t [g 2] | speaker B 1w 1u 1t [g 1] | speaker Stra\u00DFe 1w 1u 1t [f 1]";
    // Many words before two speakers of one word each: the second must still count the
    // word the first had.
    QStringList vocabulary;
    for (int word = 0; word < 200; ++word) {
        vocabulary << QStringLiteral("w%1").arg(word);
    }
    // There are 202 words but 201 forms, because B and C share "yes". Each of the two must still
    // show one form of its own.
    QTest::newRow("speakers of few words after one of many")
        << QStringList{"f|[A] " + vocabulary.join(QLatin1Char(' ')), "g|[B] yes", "h|[C] yes"}
        << "202w 201u 3t 3s | text f 200w 200u 1s [A 200] | text g 1w 1u 1s [B 1] | text h 1w 1u 1s [C 1] "
           "| speaker A 200w 200u 1t [f 200] | speaker B 1w 1u 1t [g 1] | speaker C 1w 1u 1t [h 1]";
    // The comment runs from "(and" to "then)" over the line end and hides its marker, so A has
    // "so" and "well". B starts at the second marker and keeps the last line.
    QTest::newRow("comments, codes in comments and the active speaker")
        << QStringList{"f|[A] so (and [B] said", "f|then) well [B] yes", "f|and more"}
        << "5w 5u 1t 2s | text f 5w 5u 2s [B 3, A 2] | speaker B 3w 3u 1t [f 3] | speaker A 2w 2u 1t [f 2]";
}

void TestCorpusStatistics::index_answers_as_the_scan()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    const CorpusTablePtr table = corpus_of(rows);
    const Outcome outcome = run_with(table, index_of(table));
    // Without this check a fallback would compare the scan with itself, and a refused index would
    // go unnoticed.
    QVERIFY(outcome.indexed);
    QCOMPARE(describe(outcome.record), expected);
    // The text form leaves out shares and coverage, so the whole record is compared with the scan
    // as well.
    QCOMPARE(outcome.record, CorpusStatisticsEngine(table, 7, true).full_scan({}));
}

void TestCorpusStatistics::index_that_does_not_match_the_run()
{
    const CorpusTablePtr table = corpus_of({"f|[A] don't stop"});
    const CorpusStatisticsRecord scanned = CorpusStatisticsEngine(table, 7, true).full_scan({});
    // Another revision's key, another option's index, no index: all scan.
    QVERIFY(!run_with(table, index_of(table, 6), 7).indexed);
    QVERIFY(!run_with(table, index_of(table, 7, false), 7).indexed);
    QVERIFY(!run_with(table, nullptr).indexed);
    // The index was built for revision 7 while the engine is given the key of revision 8, so the
    // two keys differ.
    CorpusStatisticsEngine wrong_key(table, 7, true, index_of(table), QString(), QString(), baseline_key(8));
    QVERIFY(!wrong_key._available_word_count_index());
    // No key is passed, and an index that cannot be matched against one is not used.
    CorpusStatisticsEngine no_key(table, 7, true, index_of(table));
    QVERIFY(!no_key._available_word_count_index());
    // Index and run agree on splitting apostrophe forms, so the index answers: "don't" gives two
    // words and "stop" one, 3 in all.
    const Outcome split = run_with(table, index_of(table, 7, false), 7, false);
    QVERIFY(split.indexed);
    QCOMPARE(split.record.overview.words, qint64(3));
    QCOMPARE(run_with(table, index_of(table)).record, scanned);
}

void TestCorpusStatistics::index_loaded_from_the_cache_file()
{
    const CorpusTablePtr table = corpus_of({"f|[A] one two", "g|[B] three [A] four"});
    const CorpusStatisticsRecord scanned = CorpusStatisticsEngine(table, 7, true).full_scan({});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("index.sqlite"));
    const QString signature = QStringLiteral("corpus-signature");
    // The runs below look for this file under the same signature, without being handed the index
    // just saved.
    index_of(table)->save(file, signature);
    // The cache file's modification time tells whether a run opened it.
    const QDateTime long_ago(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // True as long as the file still carries the date that age gives it.
    const auto untouched = [&] {
        QFile handle(file);
        return handle.open(QIODevice::ReadOnly) && handle.fileTime(QFileDevice::FileModificationTime) == long_ago;
    };
    // Qt sets a file time through an open handle, hence the read-write open although no content is
    // written.
    const auto age = [&] {
        QFile handle(file);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(long_ago, QFileDevice::FileModificationTime));
    };
    const auto run_from = [&](std::shared_ptr<CorpusWordIndex> index, const QString &path, const QString &wanted,
                              qint64 key_revision) {
        CorpusStatisticsEngine engine(table, 7, true, std::move(index), path, wanted, baseline_key(key_revision));
        return engine.run({});
    };

    age();
    // No index in memory, but path, signature and key fit, so run has to load the index from the
    // file.
    const CorpusStatisticsRecord loaded = run_from(nullptr, file, signature, 7);
    QVERIFY(loaded._word_count_index);
    // A run that opens the file changes its date. This has to hold for the untouched check at the
    // end to mean anything.
    QVERIFY(!untouched());
    QCOMPARE(loaded, scanned);

    // Another corpus signature, a missing file, no signature: the scan answers.
    QVERIFY(!run_from(nullptr, file, QStringLiteral("other"), 7)._word_count_index);
    QVERIFY(!run_from(nullptr, folder.filePath(QStringLiteral("missing")), signature, 7)._word_count_index);
    QVERIFY(!run_from(nullptr, file, QString(), 7)._word_count_index);
    // A baseline key of another revision, or an in-memory index for other options, never
    // opens the file.
    age();
    QCOMPARE(run_from(nullptr, file, signature, 8), scanned);
    // The file would suit this run, but an index given in memory is not replaced by the one on
    // disk, even when its options do not fit.
    QVERIFY(!run_from(index_of(table, 7, false), file, signature, 7)._word_count_index);
    QVERIFY(untouched());
}

void TestCorpusStatistics::index_progress_and_empty_corpus()
{
    QStringList rows;
    for (int i = 0; i < 40; ++i) {
        // i / 14 picks the file name: 14 rows for a, 14 for b and 12 for c.
        rows << QStringLiteral("%1|[A] word %2").arg(QStringLiteral("abc").at(i / 14)).arg(i);
    }
    const CorpusTablePtr table = corpus_of(rows);
    const Outcome outcome = run_with(table, index_of(table));
    QVERIFY(outcome.indexed);
    QList<int> expected;
    // The rows take the first 20 percent: row n of 40 gives n * 20 / 40 rounded down, so 0 to 20
    // each turn up.
    for (int i = 0; i <= 20; ++i) {
        expected << i;
    }
    // The three texts share the stretch from 20 to 90, in steps of 70 / 3 rounded down: 43, 66 and
    // 90. The end of the run adds 100.
    expected << 43 << 66 << 90 << 100;
    QCOMPARE(outcome.progress, expected);

    // Fewer rows than percents: a row's percent skips those between.
    const CorpusTablePtr few = corpus_of({"a|[A] 1", "a|[A] 2", "a|[A] 3", "a|[A] 4", "a|[A] 5", "a|[A] 6", "a|[A] 7"});
    const Outcome skipping = run_with(few, index_of(few));
    QVERIFY(skipping.indexed);
    // Row n gives n * 20 / 7, rounded down: 2, 5, 8 and so on up to 20. The single text then goes
    // straight to 90.
    QCOMPARE(skipping.progress, (QList<int>{2, 5, 8, 11, 14, 17, 20, 90, 100}));

    const CorpusTablePtr empty = corpus_of({});
    const Outcome nothing = run_with(empty, index_of(empty));
    QVERIFY(nothing.indexed);
    // With neither rows nor texts to report, the closing 100 is left.
    QCOMPARE(nothing.progress, QList<int>{100});
    QCOMPARE(describe(nothing.record), QStringLiteral("0w 0u 0t 0s"));
    QCOMPARE(nothing.record.overview.lexical_diversity, 0.0);
}

// More texts than percents: each percent is reported once, as the scan reports them.
void TestCorpusStatistics::index_progress_once_per_percent_over_many_texts()
{
    QStringList rows;
    for (int i = 0; i < 300; ++i) {
        // arg replaces both places with the same number, so row 5 reads "t5|[A] word 5" and makes
        // a text of its own.
        rows << QStringLiteral("t%1|[A] word %1").arg(i);
    }
    const CorpusTablePtr table = corpus_of(rows);
    const Outcome outcome = run_with(table, index_of(table));
    QVERIFY(outcome.indexed);
    QList<int> expected;
    // 300 rows cover 0 to 20 and 300 texts cover 20 to 90, in steps smaller than one percent. 20
    // is reached in both stretches and must appear once; nothing is reported between 90 and 100.
    for (int i = 0; i <= 90; ++i) {
        expected << i;
    }
    expected << 100;
    QCOMPARE(outcome.progress, expected);
}

void TestCorpusStatistics::index_without_speaker_tables_of_a_file()
{
    const CorpusTablePtr table = corpus_of({"f|[A] one two", "g|[A] three [B] four"});
    const auto built = index_of(table);
    // No speaker tables for g: its speakers have 0 words there.
    const Outcome outcome = run_with(table, index_without(*built, QString(), QStringLiteral("g")));
    QVERIFY(outcome.indexed);
    // The words of g come from its file counts, which are still there, so the text shows 2 while
    // its speakers show 0. Who speaks in g is known from the speaker list, so A keeps two texts.
    QCOMPARE(describe(outcome.record),
             QStringLiteral("4w 4u 2t 2s | text f 2w 2u 1s [A 2] | text g 2w 2u 2s [A 0, B 0] "
                            "| speaker A 2w 2u 2t [f 2, g 0] | speaker B 0w 0u 1t [g 0]"));
    // Counts of a listed file that cannot be loaded: the scan answers.
    const Outcome unloaded = run_with(table, index_without(*built, QStringLiteral("f"), QString()));
    QVERIFY(!unloaded.indexed);
    QCOMPARE(unloaded.record, CorpusStatisticsEngine(table, 7, true).full_scan({}));
}

void TestCorpusStatistics::scan_and_index_agree_on_random_corpora()
{
    // Small vocabularies and few speakers make ties, repeats and shared words common.
    const QStringList words{
        "a",           "b",       "Ab",          "don't",   "DON\u2019T", "x-y",         "1.5", "\u00E9t\u00E9",
        "Stra\u00DFe", "strasse", "\U0001D49Cz", "e\u0301", "na\u00EFve", "\u041A\u0430"};
    const QStringList codes{"A", "B", "C", " A ", "a", "Dr. X", "\u00C9mile", "\u00E9MILE"};
    const QStringList files{"one", "two", "three", "Four", "four", "f\u00EFve"};
    int indexed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // Each corpus has a generator of its own, so the seed printed on a failure is enough to
        // return to that corpus.
        std::mt19937 random(seed);
        const auto pick = [&](const QStringList &list) {
            return list.at(static_cast<int>(random() % static_cast<unsigned>(list.size())));
        };
        QStringList rows;
        const int file_count = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < file_count; ++f) {
            // Takes up to four neighbouring names from a list of six, wrapping at its end, so no
            // name comes twice in a corpus and a file's rows stay together.
            const QString file = files.at((static_cast<int>(seed) + f) % files.size());
            // Zero lines are possible, so a file may be missing and a corpus may even have no
            // rows.
            const int lines = static_cast<int>(random() % 6);
            for (int l = 0; l < lines; ++l) {
                QStringList pieces;
                const int length = static_cast<int>(random() % 9);
                for (int p = 0; p < length; ++p) {
                    // Opening and closing round brackets are drawn separately, so a comment may
                    // run over line ends, stay open, or be closed without having begun. Six of the
                    // ten values give a plain word.
                    switch (random() % 10) {
                    case 0:
                        pieces << QStringLiteral("[%1]").arg(pick(codes));
                        break;
                    case 1:
                        pieces << QStringLiteral("(%1").arg(pick(words));
                        break;
                    case 2:
                        pieces << QStringLiteral("%1)").arg(pick(words));
                        break;
                    case 3:
                        // Here the word follows the marker without a blank between them.
                        pieces << QStringLiteral("[%1]%2").arg(pick(codes), pick(words));
                        break;
                    default:
                        pieces << pick(words);
                    }
                }
                rows << file + QLatin1Char('|') + pieces.join(QLatin1Char(' '));
            }
        }
        const CorpusTablePtr table = corpus_of(rows);
        const Outcome outcome = run_with(table, index_of(table));
        // Counts the corpora that an index answered. The final check needs more than 150 of the
        // 300, so the comparison cannot turn into scan against scan unnoticed.
        indexed += outcome.indexed ? 1 : 0;
        const CorpusStatisticsRecord scanned = CorpusStatisticsEngine(table, 7, true).full_scan({});
        if (outcome.record != scanned) {
            // Prints the seed, the rows and both records in short form, which a plain comparison
            // of records would not show.
            QFAIL(qPrintable(QStringLiteral("seed %1\nrows: %2\nindexed: %3\nscanned: %4")
                                 .arg(seed)
                                 .arg(rows.join(QStringLiteral(" / ")), describe(outcome.record), describe(scanned))));
        }
    }
    // Most corpora are answered by the index; the rest check the refusals once more.
    QVERIFY2(indexed > 150, qPrintable(QString::number(indexed)));
}

QTEST_GUILESS_MAIN(TestCorpusStatistics)
#include "test_corpus_statistics.moc"
