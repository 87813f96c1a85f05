/*
 * Runs word-list counts over small in-memory corpora and checks the events, progress, rows and
 * payload that come out. Most tests fill the settings of a RecordingEngine, hand it a table
 * through run(), and then read what the engine recorded; a few call word_counts_for_scope() or the
 * unit counter directly. Settings have to be in place before run(), which sets the table, sequence
 * length and filters itself and then starts the count. Many checks compare two ways of counting
 * the same text, so the describe helpers turn results into sorted or ordered strings that can be
 * compared whole. Random corpora come from fixed seeds, so a failure repeats.
 */
#include "analysis/index/corpus_word_index.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list_fixture.h"
#include "base/python_number.h"
#include "base/unicode.h"

#include <QtTest>

#include <map>
#include <random>

using veldran::CorpusRow;
using veldran::CorpusTable;
using veldran::CorpusTablePtr;
using veldran::py::repr;
using veldran::test::corpus;
using veldran::test::corpus_with_split_files;
using veldran::test::describe_counts_sorted;
using veldran::test::describe_rows;
using veldran::test::names;
using veldran::test::no_speaker;
using veldran::test::q;
using veldran::test::random_transcripts;
using veldran::test::RecordingEngine;
using veldran::test::TranscriptFile;
using veldran::test::u;
using veldran::word_list_analysis::CorpusBaseline;
using veldran::word_list_analysis::CountMap;
using veldran::word_list_analysis::WordListPayload;
using veldran::word_list_analysis::WordListScope;

// Qt Test stores data columns in QVariant, so the type must be declared before the first addColumn
// or QFETCH that uses it, and outside any namespace.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// The rows as a count map, for comparing runs whose order may differ.
CountMap payload_counts(const WordListPayload &payload)
{
    CountMap counts;
    for (const auto &row : payload.rows) {
        // The first cell's text is the unit and the second cell's sort value is the count as a
        // number, so no displayed figure has to be parsed. A unit listed twice would keep its last
        // count; the two are not added up.
        counts.insert_or_assign(u(row[0].text), row[1].sort_value.toLongLong());
    }
    return counts;
}

// Each listed unit's candidate files.
QString describe_candidates(const WordListPayload &payload)
{
    QStringList parts;
    for (const auto &row : payload.rows) {
        const std::optional<QStringList> files = payload.candidate_files->find(row[0].text);
        // A unit without a candidate entry reads "word=(unknown)", while one with an empty file
        // list reads "word=", so the two cases cannot be taken for each other.
        parts << row[0].text + QLatin1Char('=') + (files ? files->join(QLatin1Char(',')) : QStringLiteral("(unknown)"));
    }
    // Sorting drops the row order, which lets runs with different orders compare equal. The order
    // of the files within one unit's list still counts.
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

QVariant property_of(const WordListPayload &payload, const char *name)
{
    return payload.properties.value(QString::fromLatin1(name));
}

// Makes files f0.txt, f1.txt and so on, each with one line by speaker A, such as "[A] word number
// 0". A count of zero gives an empty corpus.
std::vector<TranscriptFile> numbered_files(int count)
{
    std::vector<TranscriptFile> files;
    for (int i = 0; i < count; ++i) {
        files.push_back({QStringLiteral("f%1.txt").arg(i), {QStringLiteral("[A] word number %1").arg(i)}});
    }
    return files;
}

namespace index = veldran::analysis_index;

// Entries name their word by number, and the number has meaning only in the index that gave it.
// The counts must therefore come from the same word_index that is passed in.
QString words_of(const index::CorpusWordIndex &word_index, const index::TextCounts &counts)
{
    QStringList parts;
    for (const index::WordCount &entry : counts) {
        parts << QStringLiteral("%1:%2").arg(q(word_index.words().word(entry.word))).arg(entry.count);
    }
    // Two indexes may number the same words differently, so the parts are ordered by text, as in
    // "one:2 two:1".
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

// Everything a word index holds, by word text, in a form two indexes can be compared in.
QStringList describe_index(const index::CorpusWordIndex &word_index)
{
    QStringList lines;
    // Files are walked in the index's own order and their lines are not sorted afterwards, so two
    // indexes that hold the same files in a different order do not compare equal.
    for (const QString &file : word_index.file_order()) {
        lines << file + QStringLiteral(" counts ") + words_of(word_index, *word_index.file_counts().at(file));
        QStringList speakers;
        for (const std::u32string &code : word_index.file_speakers().at(file)) {
            speakers << q(code);
        }
        lines << file + QStringLiteral(" speakers ") + speakers.join(QLatin1Char(','));
        for (const auto &[code, counts] : *word_index.file_speaker_counts().at(file)) {
            lines << file + QStringLiteral(" [") + q(code) + QStringLiteral("] ") + words_of(word_index, *counts);
        }
        // The number of token starts stands for the whole record here, and a file whose source
        // record was not kept reads "none".
        const auto record = word_index.source_cache().get(file);
        lines << file + QStringLiteral(" record ") +
                     (record ? QString::number((*record)->token_arrays().starts->size()) : QStringLiteral("none"));
    }
    QStringList candidates;
    for (const auto &[word, files] : word_index.candidate_files()) {
        candidates << q(word_index.words().word(word)) + QLatin1Char('=') +
                          QStringList(files->begin(), files->end()).join(QLatin1Char(','));
    }
    // The candidate lines are sorted by word text because the container's order may follow word
    // numbers. Each word's file list is joined in the order the index holds it.
    candidates.sort();
    lines << candidates;
    // An index that kept no spans adds no lines here, so it differs from one that did as soon as
    // the latter holds a span.
    if (word_index.match_spans()) {
        QStringList spans_lines;
        for (const auto &[word, posting] : *word_index.match_spans()) {
            for (const auto &[file, spans] : posting) {
                QStringList offsets;
                // The offsets are a flat list of start and end pairs, so an even number of them is
                // expected for each word and file.
                for (const std::uint32_t offset : *spans) {
                    offsets << QString::number(offset);
                }
                spans_lines << QStringLiteral("spans ") + q(word_index.words().word(word)) + QLatin1Char(' ') + file +
                                   QLatin1Char(' ') + offsets.join(QLatin1Char(','));
            }
        }
        spans_lines.sort();
        lines << spans_lines;
    }
    lines << QStringLiteral("total %1 unique %2").arg(word_index.corpus_total()).arg(word_index.corpus_unique());
    return lines;
}

// Sets the table, the sequence length and both filters on every call, so a value a caller gave
// these four beforehand is overwritten. Other settings, such as case or sort order, stay as the
// caller left them. An absent filter means no restriction, which is different from a filter that
// matches nothing. Tests read the engine's results as soon as this returns.
void run(RecordingEngine &engine, const CorpusTablePtr &table, int ngram_size = 1,
         const std::optional<QStringList> &files = std::nullopt,
         const std::optional<QStringList> &speakers = std::nullopt)
{
    auto &settings = engine.word_list_settings();
    settings.org_df = table;
    settings.ngram_size = ngram_size;
    settings.file_names_to_search = files;
    settings.speaker_names_to_search = speakers;
    engine.process_word_list();
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data instead fills the
// table of rows for the slot named before that ending, and that slot then runs once per row. The
// class has no fields and every test builds its own engines, so the slots do not depend on their
// order.
class TestWordListRun : public QObject {
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void progress_of_a_scan_data();
    void progress_of_a_scan();
    void cancel_before_the_start();
    void every_poll_ends_the_run_once_data();
    void every_poll_ends_the_run_once();
    void fast_count_path_equals_exact_loop();
    void counters_match_a_map_whatever_their_numbers_data();
    void counters_match_a_map_whatever_their_numbers();
    void thousands_of_speakers_after_a_long_text();
    void sequences_counted_on_threads_equal_one_thread();
    void sequences_ordered_by_numbers_equal_ordered_texts_data();
    void sequences_ordered_by_numbers_equal_ordered_texts();
    void whole_corpus_scan_builds_the_index();
    void row_limits_data();
    void row_limits();
    void rates_per_thousand_data();
    void rates_per_thousand();
    void corpus_baseline_data();
    void corpus_baseline();
    void empty_scope_still_publishes();
    void rows_and_sidebar_orders();
    void sidebar_holds_2000_units();
    void alphabetical_rows_say_they_are_in_word_order();
    void source_records_and_spans();
    void line_numbers_come_from_the_rows();
    void texts_are_read_from_the_kept_forms();
};

void TestWordListRun::routes_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::optional<QStringList>>("files");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("spans");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<qint64>("file_count");
    QTest::addColumn<qint64>("speaker_count");

    // A typed empty value is needed because Qt Test checks each streamed cell against its column's
    // type, and a bare std::nullopt has another type. The qint64 casts below are there for the
    // same reason.
    const std::optional<QStringList> none;
    QTest::newRow("words of the whole corpus: per-file scan")
        << 1 << none << none << "Word" << true << QStringList{"a.txt", "b.txt"} << qint64(2) << qint64(3);
    QTest::newRow("words of one file: per-file scan")
        << 1 << names({"b.txt"}) << none << "Word" << true << QStringList{"b.txt"} << qint64(1) << qint64(1);
    // The filter says "anna" while the text says "[Anna]", so this row also expects speaker names
    // to match without regard to case. She speaks in a.txt alone, which makes the file count 1.
    QTest::newRow("words of a speaker: segment scan")
        << 1 << none << names({"anna"}) << "Word" << false << QStringList{} << qint64(1) << qint64(1);
    QTest::newRow("pairs: segment scan") << 2 << none << none << "Sequence" << false << QStringList{} << qint64(2)
                                         << qint64(3);
    // Both speakers of a.txt count even though the filter names a file: Anna and Bob give a
    // speaker count of 2.
    QTest::newRow("quadruples of a file: segment scan")
        << 4 << names({"a.txt"}) << none << "Sequence" << false << QStringList{} << qint64(1) << qint64(2);
}

void TestWordListRun::routes()
{
    QFETCH(int, n);
    QFETCH(std::optional<QStringList>, files);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(QString, heading);
    QFETCH(bool, spans);
    QFETCH(QStringList, sources);
    QFETCH(qint64, file_count);
    QFETCH(qint64, speaker_count);

    RecordingEngine engine;
    run(engine,
        corpus({{"a.txt", {"[Anna] one two three four", "[Bob] five six seven eight"}},
                {"b.txt", {"[Cy] nine ten eleven twelve"}}}),
        n, files, speakers);
    // QCOMPARE leaves the test on a mismatch, so the payload below is read only after the run has
    // announced a result. The next check expects that result to be the one terminal event.
    QCOMPARE(engine.events.last(), QStringLiteral("result"));
    QCOMPARE(engine.terminal_events(), 1);
    const WordListPayload &payload = *engine.payload;
    QCOMPARE(payload.headers, (QStringList{heading, "Frequency", "Per 1,000"}));
    // Spans are expected as present or absent as a whole. In the data they go with single words
    // and no speaker filter, and the source records follow the same rule.
    QCOMPARE(payload.match_spans != nullptr, spans);
    QStringList source_names;
    for (const auto &entry : payload.source_cache) {
        source_names << entry.first;
    }
    // The cache is walked in its own order, so the comparison covers the order of the files as
    // well as their names.
    QCOMPARE(source_names, sources);
    QCOMPARE(property_of(payload, "word_list_file_count").toLongLong(), file_count);
    QCOMPARE(property_of(payload, "word_list_speaker_count").toLongLong(), speaker_count);
    QCOMPARE(property_of(payload, "word_list_ngram_size").toInt(), n);
}

// Expected scan values follow 1 + 69 * done / files, with the product rounded before the 1 is
// added and halves going to the even number. With two files the first step is 34.5, which rounds
// to 34 and reports 35. With ten files the first is 6.9, which rounds to 7 and reports 8.
void TestWordListRun::progress_of_a_scan_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("n");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<QList<int>>("progress");

    const std::optional<QStringList> none;
    // These values follow the scan in every row, whatever the number of files, so they are
    // appended to each expected list.
    const QList<int> publication{72, 78, 86, 90, 100};
    QTest::newRow("one file") << 1 << 1 << none << QList<int>{1, 70} + publication;
    QTest::newRow("two files: 34.5 rounds to 34") << 2 << 1 << none << QList<int>{1, 35, 70} + publication;
    QTest::newRow("three files") << 3 << 1 << none << QList<int>{1, 24, 47, 70} + publication;
    QTest::newRow("ten files") << 10 << 1 << none << QList<int>{1, 8, 15, 22, 29, 35, 42, 49, 56, 63, 70} + publication;
    // With many files, steps less than four points above the last reported value are left out. The
    // values run 1, 5, 9 up to 69, and the final 70 is only one point higher, so it is not
    // reported.
    QTest::newRow("a hundred files end at 69")
        << 100 << 1 << none
        << QList<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 65, 69} + publication;
    QTest::newRow("segment scan: three files") << 3 << 2 << none << QList<int>{1, 24, 47, 70} + publication;
    // No file means no scan step, so the list goes from 1 straight to 72.
    QTest::newRow("no file in scope") << 0 << 1 << none << QList<int>{1} + publication;
}

void TestWordListRun::progress_of_a_scan()
{
    QFETCH(int, files);
    QFETCH(int, n);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(QList<int>, progress);

    RecordingEngine engine;
    run(engine, corpus(numbered_files(files)), n, std::nullopt, speakers);
    // The whole list is compared, so a repeated, missing or extra report fails just as a wrong
    // value does.
    QCOMPARE(QList<int>(engine.progress.begin(), engine.progress.end()), progress);
}

// A cancel requested before the run begins must not be cleared by starting it. The exact event
// list shows that the first progress report still goes out and that no result or second
// announcement follows.
void TestWordListRun::cancel_before_the_start()
{
    RecordingEngine engine;
    engine.request_word_list_cancel();
    run(engine, corpus(numbered_files(3)));
    QCOMPARE(engine.events, (QStringList{"progress 1", "cancelled"}));
}

void TestWordListRun::every_poll_ends_the_run_once_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<int>("span_row_limit");
    QTest::addColumn<bool>("include_numbers");

    const std::optional<QStringList> none;
    // The limit is a number of table rows. 200000 is high enough here to keep spans, while 0 is
    // exceeded by any table with rows and leads to the path that keeps counts only.
    QTest::newRow("per-file scan, exact loop") << 1 << none << 200000 << true;
    QTest::newRow("per-file scan, fast path") << 1 << none << 0 << true;
    QTest::newRow("per-file scan, counts only, numbers filtered") << 1 << none << 0 << false;
    QTest::newRow("segment scan of pairs") << 2 << none << 200000 << true;
    // A speaker filter restricts the scope, and with no cached baseline the corpus must then be
    // counted as well. That gives the run further places where a cancel can arrive.
    QTest::newRow("segment scan of speakers with the baseline count")
        << 1 << names({"anna", no_speaker}) << 200000 << true;
}

// A first run that is never cancelled tells how often the engine polls. The same run is then
// repeated once for each of those polls, with the cancel appearing at exactly that one.
void TestWordListRun::every_poll_ends_the_run_once()
{
    QFETCH(int, n);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(int, span_row_limit);
    QFETCH(bool, include_numbers);

    std::mt19937 random(7);
    // The table is built once and shared, so the poll numbers found by the complete run point to
    // the same work in the repeated runs.
    const CorpusTablePtr table = corpus(random_transcripts(random, 6));
    // The same settings must reach the complete run and the cancelled ones. A difference would
    // change the path taken and make the poll numbers meaningless.
    auto configure = [&](RecordingEngine &engine) {
        engine.span_row_limit = span_row_limit;
        engine.word_list_settings().include_numbers = include_numbers;
    };
    RecordingEngine complete;
    configure(complete);
    run(complete, table, n, std::nullopt, speakers);
    QCOMPARE(complete.terminal_events(), 1);
    QCOMPARE(complete.events.last(), QStringLiteral("result"));
    // With only a handful of polls the loop below would prove little, so at least six are
    // required.
    QVERIFY(complete.polls > 5);

    // A cancel that appears at any poll ends the run there: one announcement, and nothing
    // after it.
    for (int poll = 1; poll <= complete.polls; ++poll) {
        RecordingEngine engine;
        configure(engine);
        engine.cancel_at_poll = poll;
        run(engine, table, n, std::nullopt, speakers);
        QCOMPARE(engine.terminal_events(), 1);
        QCOMPARE(engine.events.last(), QStringLiteral("cancelled"));
        // Callers of a cut-short operation poll once more on their way out.
        QVERIFY(engine.polls <= poll + 2);
        // A cancelled run must not publish partial counts, so no payload may have been recorded.
        QVERIFY(!engine.payload);
    }
}

// Counts the same table in four ways: with spans, with counts only, over segments by scope, and
// through a filter that names every speaker. The exact run is the reference that the other three
// are compared with.
void TestWordListRun::fast_count_path_equals_exact_loop()
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 25; ++round) {
        const std::vector<TranscriptFile> files = random_transcripts(random, 10);
        // The table form changes every round, case every three rounds and apostrophes in a pattern
        // of four. Together they repeat after 12 rounds, so 25 rounds meet each combination at
        // least twice.
        const CorpusTablePtr table = round % 2 ? corpus(files) : corpus_with_split_files(files);
        const bool case_sensitive = round % 3 == 0;
        const bool keep_apostrophes = round % 4 < 2;
        auto configure = [&](RecordingEngine &engine) {
            engine.word_list_settings().word_list_case_sensitive = case_sensitive;
            engine.word_list_settings().keep_apostrophe_forms = keep_apostrophes;
        };
        RecordingEngine exact;
        configure(exact);
        run(exact, table);
        RecordingEngine fast;
        configure(fast);
        // Any table with rows is above a limit of 0, which sends this run down the counts-only
        // path.
        fast.span_row_limit = 0;
        run(fast, table);
        QVERIFY(exact.payload && fast.payload);
        // Shows that the two runs really took different paths. Without it, the comparisons below
        // could pass by setting one path against itself.
        QVERIFY(exact.payload->match_spans && !fast.payload->match_spans);
        const CountMap counts = payload_counts(*exact.payload);
        QCOMPARE(describe_counts_sorted(payload_counts(*fast.payload)), describe_counts_sorted(counts));
        QCOMPARE(describe_candidates(*fast.payload), describe_candidates(*exact.payload));
        QCOMPARE(fast.payload->properties, exact.payload->properties);

        // The segments of the whole corpus, and the turns of all its speakers with the
        // unattributed text, hold the same words: comments and codes are masked alike.
        RecordingEngine segments;
        configure(segments);
        // word_counts_for_scope() is called without run(), so the table has to be set by hand. The
        // default scope restricts neither files nor speakers.
        segments.word_list_settings().org_df = table;
        const auto [scope_counts, scope_total] = segments.word_counts_for_scope(WordListScope{});
        QCOMPARE(describe_counts_sorted(scope_counts), describe_counts_sorted(counts));
        QCOMPARE(scope_total, exact.total_words);

        RecordingEngine speakers;
        configure(speakers);
        // Speaker codes alone would leave out text that belongs to nobody, so the marker for no
        // speaker is added to make the filter cover the whole table.
        run(speakers, table, 1, std::nullopt, table->speaker_codes() << no_speaker);
        QCOMPARE(describe_counts_sorted(payload_counts(*speakers.payload)), describe_counts_sorted(counts));
    }
}

void TestWordListRun::counters_match_a_map_whatever_their_numbers_data()
{
    QTest::addColumn<quint32>("lowest");
    QTest::addColumn<quint32>("spread");
    QTest::addColumn<int>("adds");
    // An upper bound on the slots a counter may hold. It keeps the memory tied to how many numbers
    // were counted and not to how large they are.
    QTest::addColumn<int>("most_slots");

    // A counter's numbers are the whole run's: a speaker of a short text that follows a
    // text of half a million words counts a few numbers near 550,000.
    QTest::newRow("numbers from zero") << 0u << 300u << 5000 << 2000;
    // Draws 40 times from the five numbers 550000 to 550004. An array reaching up to the largest
    // number would need over 550,000 slots, and the limit here is 400.
    QTest::newRow("a few far numbers") << 550000u << 5u << 40 << 400;
    // At most 3,000 different numbers lie scattered over four million, so the limit of 40,000
    // rules out an array over the whole range.
    QTest::newRow("far numbers spread wide") << 0u << 4000000u << 3000 << 40000;
    // 200,000 draws from 40,000 numbers hit each about five times, so nearly the whole range ends
    // up in use.
    QTest::newRow("far numbers that come to fill the array") << 0u << 40000u << 200000 << 200000;
}

void TestWordListRun::counters_match_a_map_whatever_their_numbers()
{
    QFETCH(quint32, lowest);
    QFETCH(quint32, spread);
    QFETCH(int, adds);
    QFETCH(int, most_slots);
    using veldran::word_list_analysis::detail::UnitCounter;
    using veldran::word_list_analysis::detail::UnitId;
    std::mt19937 random(lowest + spread);
    // The distribution includes both ends, hence the minus one. It also means lowest + spread is
    // never drawn, and the check further down relies on that to have a number that was not
    // counted.
    std::uniform_int_distribution<quint32> number(lowest, lowest + spread - 1);
    UnitCounter counter;
    // Taken and counted again, as a counter reused from text to text is.
    for (int round = 0; round < 3; ++round) {
        // The map gives the right sums but orders them by number. The order of first appearance is
        // what entries() must keep, so it is recorded separately.
        std::map<UnitId, std::int64_t> expected;
        std::vector<UnitId> first_counted;
        for (int i = 0; i < adds; ++i) {
            const UnitId id = number(random);
            // Amounts cycle through 1, 2 and 3, so a counter that adds one per call and ignores
            // the amount fails.
            const std::int64_t by = 1 + i % 3;
            if (expected.find(id) == expected.end()) {
                first_counted.push_back(id);
            }
            expected[id] += by;
            // The returned position must point at the number's own entry straight away, both when
            // it is new and when it has been counted before.
            const size_t position = counter.add(id, by);
            QCOMPARE(counter.entries().at(position).first, id);
        }
        QCOMPARE(counter.entries().size(), first_counted.size());
        for (size_t i = 0; i < first_counted.size(); ++i) {
            QCOMPARE(counter.entries()[i].first, first_counted[i]);
            QCOMPARE(counter.entries()[i].second, expected[first_counted[i]]);
            QCOMPARE(counter.count_of(first_counted[i]), expected[first_counted[i]]);
        }
        // Asking for a number that was never added gives 0. For the row that starts at 550000,
        // that number is 550005.
        QCOMPARE(counter.count_of(lowest + spread), std::int64_t{0});
        QVERIFY2(counter.slots_held() <= static_cast<size_t>(most_slots),
                 qPrintable(QString::number(counter.slots_held())));
        // Taking the entries must leave the counter empty and ready for the next round. The check
        // on the first number below catches a count that stays behind in the lookup after the
        // entries are gone.
        const auto taken = counter.take();
        QCOMPARE(taken.size(), first_counted.size());
        QVERIFY(counter.empty());
        QCOMPARE(counter.count_of(first_counted.front()), std::int64_t{0});
    }
}

void TestWordListRun::thousands_of_speakers_after_a_long_text()
{
    // One long text of many words, then a text of a few words from each of 1,500
    // speakers: every speaker's words count, none twice.
    QStringList long_lines;
    CountMap expected;
    for (int line = 0; line < 600; ++line) {
        QStringList words;
        for (int w = 0; w < 5; ++w) {
            const QString word = QStringLiteral("w%1").arg(line * 5 + w);
            words << word;
            expected[u(word)] += 1;
        }
        long_lines << QStringLiteral("[LONG] ") + words.join(QLatin1Char(' '));
    }
    QStringList coded_lines;
    for (int speaker = 0; speaker < 1500; ++speaker) {
        // Speaker 1499 gets w2998, so every shared word also occurs in the long text. The
        // even-numbered words thus reach a count of 2 and the odd ones stay at 1.
        const QString shared = QStringLiteral("w%1").arg(speaker * 2);
        const QString own = QStringLiteral("x%1").arg(speaker);
        // Speaker 3 says "[S3] w6 x3 zz": one word known from the long text, one of their own, and
        // one common to all 1,500 speakers.
        coded_lines << QStringLiteral("[S%1] %2 %3 zz").arg(speaker).arg(shared, own);
        expected[u(shared)] += 1;
        expected[u(own)] += 1;
        expected[u(QStringLiteral("zz"))] += 1;
    }
    const CorpusTablePtr table = corpus(
        {TranscriptFile{QStringLiteral("long"), long_lines}, TranscriptFile{QStringLiteral("codes"), coded_lines}});
    // The same expected counts must come from the path with spans and from the one that keeps
    // counts only.
    for (const bool fast_path : {false, true}) {
        RecordingEngine engine;
        if (fast_path) {
            engine.span_row_limit = 0;
        }
        run(engine, table);
        QVERIFY(engine.payload);
        QCOMPARE(describe_counts_sorted(payload_counts(*engine.payload)), describe_counts_sorted(expected));
    }
    // The speakers of the second text alone.
    QStringList speakers;
    CountMap spoken;
    // Takes speakers 0, 7, 14 up to 1498, which makes 215. The long text's speaker is not among
    // them, so w0 is expected once here although the whole corpus has it twice, and zz is expected
    // 215 times.
    for (int speaker = 0; speaker < 1500; speaker += 7) {
        speakers << QStringLiteral("S%1").arg(speaker);
        spoken[u(QStringLiteral("w%1").arg(speaker * 2))] += 1;
        spoken[u(QStringLiteral("x%1").arg(speaker))] += 1;
        spoken[u(QStringLiteral("zz"))] += 1;
    }
    RecordingEngine some;
    run(some, table, 1, std::nullopt, speakers);
    QVERIFY(some.payload);
    QCOMPARE(describe_counts_sorted(payload_counts(*some.payload)), describe_counts_sorted(spoken));
}

void TestWordListRun::sequences_counted_on_threads_equal_one_thread()
{
    // Rows of whole files are counted on several threads; a corpus whose files' rows lie
    // apart in the table is counted on one, and the scope's unit iterator counts one
    // unit at a time. All three must agree, rows and candidate lists alike.
    std::mt19937 random(20261218);
    for (int round = 0; round < 12; ++round) {
        const std::vector<TranscriptFile> files = random_transcripts(random, 9);
        // Sequence lengths go through 2, 3 and 4.
        const int n = 2 + round % 3;
        // Rounds 3, 7 and 11 count three chosen files and the others count the whole corpus. The
        // highest index is 6, so at least seven transcripts are needed.
        const std::optional<QStringList> chosen =
            round % 4 == 3 ? names({files[1].name, files[4].name, files[6].name}) : std::nullopt;
        RecordingEngine together;
        // Case is kept in rounds 0, 5 and 10. All three engines of a round need the same value, or
        // their units would differ for a reason that has nothing to do with threads.
        together.word_list_settings().word_list_case_sensitive = round % 5 == 0;
        run(together, corpus(files), n, chosen);
        RecordingEngine apart;
        apart.word_list_settings().word_list_case_sensitive = round % 5 == 0;
        run(apart, corpus_with_split_files(files), n, chosen);
        RecordingEngine reference;
        reference.word_list_settings().word_list_case_sensitive = round % 5 == 0;
        reference.word_list_settings().org_df = corpus(files);
        reference.word_list_settings().ngram_size = n;
        // This call gives counts without rows, so the reference can confirm the numbers only. The
        // order of the rows and the candidate lists are compared between the two full runs.
        const auto [expected, total] = reference.word_counts_for_scope(WordListScope{chosen, std::nullopt, {}});
        QVERIFY(together.payload && apart.payload);
        QCOMPARE(describe_counts_sorted(payload_counts(*together.payload)), describe_counts_sorted(expected));
        QCOMPARE(describe_rows(together.payload->rows), describe_rows(apart.payload->rows));
        QCOMPARE(describe_candidates(*together.payload), describe_candidates(*apart.payload));
        QCOMPARE(together.payload->properties, apart.payload->properties);
    }
}

void TestWordListRun::sequences_ordered_by_numbers_equal_ordered_texts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("by_frequency");
    QTest::addColumn<bool>("case_sensitive");
    // Small limits such as 5 or 7 cut the sidebar in the middle of the sorted units, so a wrong
    // order near the cut shows up as a different set of units.
    QTest::addColumn<int>("sidebar_limit");
    QTest::addColumn<std::optional<QStringList>>("files");

    const std::optional<QStringList> none;
    QTest::newRow("pairs by frequency") << 2 << true << false << 2000 << none;
    QTest::newRow("pairs by frequency, case kept, short sidebar") << 2 << true << true << 7 << none;
    QTest::newRow("triples in word order, case kept") << 3 << false << true << 5 << none;
    QTest::newRow("quadruples by frequency") << 4 << true << false << 2000 << none;
    // The selection leaves out the added prefixes.txt. If none of the three names matched a
    // transcript, the check that rows exist would fail.
    QTest::newRow("pairs of some files by frequency, baseline counted")
        << 2 << true << true << 9 << names({"file 1.txt", "file 3.txt", "file 6.txt"});
}

void TestWordListRun::sequences_ordered_by_numbers_equal_ordered_texts()
{
    // Sequences counted on threads are ordered by the numbers of their words, their texts
    // made only for the rows; one thread orders the joined texts themselves. Prefixes of
    // words ("ab x" against "abc y"), foldings that change a word's length and code
    // points beyond U+FFFF must order alike, ties included, in the rows and the sidebar.
    QFETCH(int, n);
    QFETCH(bool, by_frequency);
    QFETCH(bool, case_sensitive);
    QFETCH(int, sidebar_limit);
    QFETCH(std::optional<QStringList>, files);
    // The seed depends on the length and the order, so pairs by frequency use 2 * 31 + 7 = 69 in
    // each of their rows and see the same transcripts under different settings.
    std::mt19937 random(static_cast<std::mt19937::result_type>(n * 31 + (by_frequency ? 7 : 0)));
    std::vector<TranscriptFile> transcripts = random_transcripts(random, 9);
    // U+1D49C lies above U+FFDC as a code point, but its first UTF-16 unit is a surrogate and lies
    // below it, so comparing UTF-16 units would reverse the two. STRASSE and Straße fold to the
    // same text, which makes a tie when case is kept. The space in "ab x" sorts before the c of
    // "abc y".
    transcripts.push_back(TranscriptFile{QStringLiteral("prefixes.txt"),
                                         {"ab x ab x abc y ab-c y", "Ab X STRASSE Stra\u00dfe zz",
                                          "\U0001D49Cbc \uffdc \U0001D49Cbc \uffdcb \uffdc x", "abc y ab x"}});
    const auto configure = [&](RecordingEngine &engine) {
        engine.word_list_settings().sort_by_freq = by_frequency;
        engine.word_list_settings().word_list_case_sensitive = case_sensitive;
        engine.sidebar_limit = sidebar_limit;
    };
    RecordingEngine together;
    configure(together);
    run(together, corpus(transcripts), n, files);
    RecordingEngine apart;
    configure(apart);
    run(apart, corpus_with_split_files(transcripts), n, files);
    QVERIFY(together.payload && apart.payload);
    // Two empty results would agree in every comparison below, so rows are required first.
    QVERIFY(!together.payload->rows.empty());
    QCOMPARE(describe_rows(together.payload->rows), describe_rows(apart.payload->rows));
    QCOMPARE(together.word_list, apart.word_list);
    QCOMPARE(describe_candidates(*together.payload), describe_candidates(*apart.payload));
    QCOMPARE(together.payload->properties, apart.payload->properties);
    QCOMPARE(together.unique_words, apart.unique_words);
    QCOMPARE(together.total_words, apart.total_words);
}

void TestWordListRun::whole_corpus_scan_builds_the_index()
{
    // The index a scan leaves behind holds what the index builds itself from the corpus.
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        const std::vector<TranscriptFile> files = random_transcripts(random, 8);
        const CorpusTablePtr table = round % 2 ? corpus(files) : corpus_with_split_files(files);
        const bool case_sensitive = round % 3 == 1;
        const bool keep_apostrophes = round % 4 >= 2;
        const bool include_numbers = round % 5 != 0;
        const bool retained = round % 2 == 0;
        // build() below gets no settings apart from this key, so the key must carry the same case,
        // apostrophe and number choices as the engine. A difference would make the two indexes
        // count different words.
        const index::CacheKey key =
            index::word_list_baseline_key(round, keep_apostrophes, case_sensitive, include_numbers, true, true, 1);
        RecordingEngine engine;
        auto &settings = engine.word_list_settings();
        settings.word_list_case_sensitive = case_sensitive;
        settings.keep_apostrophe_forms = keep_apostrophes;
        settings.include_numbers = include_numbers;
        settings.word_list_baseline_cache_key = key;
        // The limit decides whether the scan keeps spans and source records. The index built for
        // comparison is told the same through Retention, since describe_index() shows both.
        engine.span_row_limit = retained ? 200000 : 0;
        run(engine, table);
        const index::CorpusWordIndexPtr built = engine.payload->word_count_index;
        QVERIFY(built);
        QVERIFY(built->cache_key() == key);
        const auto expected = index::CorpusWordIndex::build(*table, key, index::Retention{retained, retained}, 1);
        const QStringList description = describe_index(*built);
        // Eight files give 24 lines of counts, speakers and records, and the total adds one more.
        // More than 32 lines shows that there are also speaker counts or words to compare.
        QVERIFY(description.size() > 8 * 4);
        QCOMPARE(description, describe_index(*expected));
    }

    // Any restriction of the scope, or sequences, leave no index behind.
    const CorpusTablePtr table = corpus({{"a.txt", {"[A] one two"}}, {"b.txt", {"[B] three"}}});
    for (const auto &[n, files, speakers] :
         std::vector<std::tuple<int, std::optional<QStringList>, std::optional<QStringList>>>{
             {1, names({"a.txt"}), std::nullopt}, {1, std::nullopt, names({"a"})}, {2, std::nullopt, std::nullopt}}) {
        RecordingEngine engine;
        run(engine, table, n, files, speakers);
        QVERIFY(!engine.payload->word_count_index);
    }
}

void TestWordListRun::row_limits_data()
{
    QTest::addColumn<bool>("extra_row");
    QTest::addColumn<bool>("kept");

    QTest::newRow("200,000 rows keep spans and source records") << false << true;
    QTest::newRow("200,001 rows keep counts only") << true << false;
}

void TestWordListRun::row_limits()
{
    QFETCH(bool, extra_row);
    QFETCH(bool, kept);

    QStringList lines;
    // Two files of 100,000 lines make exactly 200,000 rows, the largest table that still keeps its
    // spans. The aside in parentheses is not counted, so each line gives two words.
    for (int i = 0; i < 100000; ++i) {
        lines << QStringLiteral("hello (aside) World");
    }
    std::vector<TranscriptFile> files{{"one.txt", lines}, {"two.txt", lines}};
    // One more row, with a single word, takes the table over the limit.
    if (extra_row) {
        files.push_back({"extra.txt", {"hello"}});
    }
    RecordingEngine engine;
    run(engine, corpus(files));
    const WordListPayload &payload = *engine.payload;
    QCOMPARE(payload.match_spans != nullptr, kept);
    QCOMPARE(payload.source_cache.size(), kept ? size_t(2) : size_t(0));
    // With the extra row, hello is 200001 of 400001 words, or 500.001 per thousand, and world is
    // 499.999. Both still round to 500.00, so only the count of hello changes.
    QCOMPARE(describe_rows(payload.rows),
             (QStringList{QStringLiteral("hello:%1:500.00").arg(extra_row ? 200001 : 200000), "world:200000:500.00"}));
    // Candidate files are expected on both sides of the limit, since they do not depend on spans.
    // The extra file never says "world" and so is not listed.
    QCOMPARE(payload.candidate_files->find(QStringLiteral("world")), (QStringList{"one.txt", "two.txt"}));
    if (kept) {
        // The 100,000 occurrences in this file take two offsets each, a start and an end.
        QCOMPARE(payload.match_spans->find(QStringLiteral("world"))->at(QStringLiteral("two.txt"))->size(),
                 size_t(200000));
    }
}

void TestWordListRun::rates_per_thousand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("repeat_first_word");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");

    // One rare word and 7,999 others make 8,000 tokens, and 1000 / 8000 = 0.125 exactly. A half
    // goes to the even digit, so 0.12 is expected where rounding up would give 0.13.
    QTest::newRow("1 in 8000: 0.125 reads 0.12") << "rare" << 7999 << "rare"
                                                 << "0.12";
    // Three of eight tokens give 3 * 1000 / 8 = 375.
    QTest::newRow("3 in 8") << "a a a b c d e f" << 0 << "a"
                            << "375.00";
    QTest::newRow("one token") << "alone" << 0 << "alone"
                               << "1000.00";
}

void TestWordListRun::rates_per_thousand()
{
    QFETCH(QString, line);
    QFETCH(int, repeat_first_word);
    QFETCH(QString, unit);
    QFETCH(QString, rate);

    QStringList lines{line};
    if (repeat_first_word > 0) {
        // The repeated word is "common", on a second line of its own, whatever the first line
        // holds. A count of zero adds no line.
        lines << QStringLiteral("common ").repeated(repeat_first_word);
    }
    RecordingEngine engine;
    run(engine, corpus({{"t.txt", lines}}));
    bool found = false;
    for (const auto &row : engine.payload->rows) {
        if (row[0].text == unit) {
            QCOMPARE(row[2].text, rate);
            found = true;
        }
    }
    // Without this, a unit missing from the rows would skip the comparison in the loop and the
    // test would pass.
    QVERIFY(found);
}

void TestWordListRun::corpus_baseline_data()
{
    QTest::addColumn<std::optional<QStringList>>("files");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("unique");
    QTest::addColumn<QString>("share");

    const std::optional<QStringList> none;
    // a.txt: 4 tokens, 3 distinct; the corpus: 7 tokens, 5 distinct.
    QTest::newRow("the whole corpus measures itself") << none << false << qint64(7) << qint64(5) << "100.0";
    QTest::newRow("the whole corpus ignores a cached baseline") << none << true << qint64(7) << qint64(5) << "100.0";
    // The cached baseline of 40 and 8 differs on purpose from the corpus's real 7 and 5, so the
    // numbers show which one was used. The share is 4 of 40, or 10 percent.
    QTest::newRow("a selection uses the cached baseline")
        << names({"a.txt"}) << true << qint64(40) << qint64(8) << "10.0";
    // The share is 4 of 7 tokens, measured against the freshly counted corpus.
    QTest::newRow("a selection without one counts the corpus")
        << names({"a.txt"}) << false << qint64(7) << qint64(5) << "57.142857142857146";
}

void TestWordListRun::corpus_baseline()
{
    QFETCH(std::optional<QStringList>, files);
    QFETCH(bool, cached);
    QFETCH(qint64, total);
    QFETCH(qint64, unique);
    QFETCH(QString, share);

    RecordingEngine engine;
    if (cached) {
        engine.word_list_settings().word_list_corpus_baseline = CorpusBaseline{40, 8};
    }
    run(engine, corpus({{"a.txt", {"one two one three"}}, {"b.txt", {"four five one"}}}), 1, files);
    const WordListPayload &payload = *engine.payload;
    QCOMPARE(qint64(payload.corpus_baseline.total), total);
    QCOMPARE(qint64(payload.corpus_baseline.unique), unique);
    // The share is compared as text with all its digits, as in 57.142857142857146, so a small
    // difference in the arithmetic shows where a tolerant comparison of doubles might hide it.
    QCOMPARE(QString::fromStdString(repr(property_of(payload, "word_list_corpus_share_percentage").toDouble())), share);
}

void TestWordListRun::empty_scope_still_publishes()
{
    RecordingEngine engine;
    // The corpus has two files but the filter names neither. The scan therefore has nothing to do,
    // and progress goes from 1 to 72 as it does for an empty corpus.
    run(engine, corpus(numbered_files(2)), 1, names({"missing.txt"}));
    QCOMPARE(QList<int>(engine.progress.begin(), engine.progress.end()), (QList<int>{1, 72, 78, 86, 90, 100}));
    QCOMPARE(engine.unique_words, 0);
    QCOMPARE(engine.total_words, 0);
    QVERIFY(engine.word_list.isEmpty());
    const WordListPayload &payload = *engine.payload;
    QVERIFY(payload.rows.empty());
    // The order of the keys is part of the check, because the properties are walked in their own
    // order and compared with this list.
    const QStringList keys{"word_list_ttr",
                           "word_list_average_length",
                           "word_list_hapax_count",
                           "word_list_hapax_percentage",
                           "word_list_corpus_share_percentage",
                           "word_list_vocabulary_coverage_percentage",
                           "word_list_total",
                           "word_list_file_count",
                           "word_list_speaker_count",
                           "word_list_words_per_file",
                           "word_list_words_per_speaker",
                           "word_list_ngram_size",
                           "word_list_case_sensitive",
                           "word_list_keep_apostrophe_forms"};
    QStringList present;
    for (const auto &entry : payload.properties) {
        present << entry.first;
        // With no words, files or speakers, an average or percentage could turn into a division by
        // zero. Every floating-point property must read 0.0, and a NaN would fail.
        if (entry.second.type() == QVariant::Double) {
            QCOMPARE(entry.second.toDouble(), 0.0);
        }
    }
    QCOMPARE(present, keys);
    // Tooltips are looked up by column: 1 is the frequency and 2 the rate per thousand.
    QCOMPARE(payload.header_tooltips.value(1), QStringLiteral("The exact number of occurrences in the selected scope"));
    QCOMPARE(payload.header_tooltips.value(2),
             QStringLiteral("Occurrences per 1,000 words, useful for comparing differently sized selections"));
}

void TestWordListRun::rows_and_sidebar_orders()
{
    // Six tokens with case kept: apple occurs twice, which is 333.33 per thousand, and the other
    // four units once, which is 166.67.
    const CorpusTablePtr table = corpus({{"t.txt", {"banana Apple Banana apple apple cherry"}}});
    RecordingEngine by_frequency;
    by_frequency.word_list_settings().sort_by_freq = true;
    by_frequency.word_list_settings().word_list_case_sensitive = true;
    run(by_frequency, table);
    QCOMPARE(
        describe_rows(by_frequency.payload->rows),
        (QStringList{"apple:2:333.33", "Apple:1:166.67", "Banana:1:166.67", "banana:1:166.67", "cherry:1:166.67"}));
    // The sidebar stays in word order even when the rows go by frequency. Words compare by their
    // folded form first, and equal forms by their own characters, so Apple comes before apple and
    // both before Banana.
    QCOMPARE(by_frequency.word_list, (QStringList{"Apple", "apple", "Banana", "banana", "cherry"}));
    QCOMPARE(by_frequency.payload->rows[0][0].sort_value.toString(), QStringLiteral("apple"));

    RecordingEngine by_unit;
    by_unit.word_list_settings().word_list_case_sensitive = true;
    run(by_unit, table);
    QCOMPARE(by_unit.word_list, by_frequency.word_list);
    // The rows now follow word order too, so Apple with one occurrence comes ahead of apple with
    // two.
    QCOMPARE(describe_rows(by_unit.payload->rows).first(), QStringLiteral("Apple:1:166.67"));
}

void TestWordListRun::sidebar_holds_2000_units()
{
    QStringList words;
    // The words go in from last to first, so neither the sidebar nor the rows can look sorted just
    // by keeping the order of the text. Padding to four digits makes word order the same as number
    // order.
    for (int i = 2499; i >= 0; --i) {
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    // A second w2499 gives 2,501 tokens but 2,500 units. It is the one word with a count of 2, so
    // it leads the rows by frequency, while in word order it falls outside the 2,000 units of the
    // sidebar.
    words << QStringLiteral("w2499");
    for (const bool by_frequency : {false, true}) {
        RecordingEngine engine;
        engine.word_list_settings().sort_by_freq = by_frequency;
        run(engine, corpus({{"t.txt", {words.join(QLatin1Char(' '))}}}));
        QCOMPARE(engine.unique_words, 2500);
        QCOMPARE(engine.word_list.size(), 2000);
        QCOMPARE(engine.word_list.first(), QStringLiteral("w0000"));
        QCOMPARE(engine.word_list.last(), QStringLiteral("w1999"));
        // A described row reads "unit:count:rate", and the first section is the unit.
        QCOMPARE(describe_rows(engine.payload->rows).first().section(QLatin1Char(':'), 0, 0),
                 by_frequency ? QStringLiteral("w2499") : QStringLiteral("w0000"));
    }
}

// A table takes the rows of a run that says they are in word order without checking, so
// the claim must hold for words whose folding lengthens them, ties them or reaches past
// U+FFFF, whether the rows come from a scan or from the word index.
void TestWordListRun::alphabetical_rows_say_they_are_in_word_order()
{
    std::mt19937 random(3301);
    std::vector<TranscriptFile> files = random_transcripts(random, 8);
    // ß and ẞ fold to "ss" and the ligature ﬁ to "fi", so these words get longer when folded. The
    // Deseret letters lie beyond U+FFFF, and é appears both as one code point and as a letter with
    // a combining accent.
    files.push_back({"folds.txt", {"Straße STRASSE strasse ß ẞ ss Ǆ ǆ ǅ éa Éa ea e\u0301a 𐐀 𐐨 ﬁ fi FI"}});
    const CorpusTablePtr table = corpus(files);
    const index::CacheKey key = index::word_list_baseline_key(1, true, false, true, true, true, 1);
    // Compares each row with the one before: the folded text may not go down, and where it is
    // equal the word itself must go up. A repeated word therefore fails, and a list of one row or
    // none passes.
    const auto in_word_order = [](const WordListPayload &payload) {
        std::u32string folded_before;
        std::u32string before;
        for (size_t row = 0; row < payload.rows.size(); ++row) {
            const std::u32string word = u(payload.rows[row][0].text);
            const std::u32string folded = veldran::unicode::casefold(word);
            if (row > 0 && (folded < folded_before || (folded == folded_before && !(before < word)))) {
                return false;
            }
            folded_before = folded;
            before = word;
        }
        return true;
    };
    for (const int n : {1, 2}) {
        for (const bool by_frequency : {false, true}) {
            RecordingEngine scanned;
            scanned.word_list_settings().sort_by_freq = by_frequency;
            scanned.word_list_settings().word_list_baseline_cache_key = key;
            run(scanned, table, n);
            // A short list sorted by frequency could be in word order by chance, which would upset
            // the check that it is not.
            QVERIFY(scanned.payload->rows.size() > 20);
            QCOMPARE(scanned.payload->rows_in_word_order, !by_frequency);
            // Works out the order from the rows themselves, so the flag is checked both when it
            // claims word order and when it denies it.
            QCOMPARE(in_word_order(*scanned.payload), !by_frequency);
            // Sequences leave no word index behind, so the second half of the loop applies to
            // single words only.
            if (n > 1) {
                continue;
            }
            QVERIFY(scanned.payload->word_count_index);
            RecordingEngine indexed;
            indexed.word_list_settings().sort_by_freq = by_frequency;
            indexed.word_list_settings().word_list_baseline_cache_key = key;
            // Hands the scan's index to a second engine under the same key. Its rows must equal
            // those of the scan, in the same order and with the same claim about it.
            indexed.word_list_settings().word_count_index = scanned.payload->word_count_index;
            run(indexed, table, n);
            QCOMPARE(describe_rows(indexed.payload->rows), describe_rows(scanned.payload->rows));
            QCOMPARE(indexed.payload->rows_in_word_order, !by_frequency);
        }
    }
}

void TestWordListRun::source_records_and_spans()
{
    RecordingEngine engine;
    engine.word_list_settings().include_numbers = false;
    run(engine, corpus({{"f.txt", {"Hello world 2024", "[ Anna ] x3 (note) y hello"}}}));
    const WordListPayload &payload = *engine.payload;
    const auto &record = *payload.source_cache.at(QStringLiteral("f.txt"));
    // Lines are joined with one newline and the speaker tag stays in the text. The first line has
    // 16 characters and its newline is at 16, so the second line and its speaker both start at 17.
    QCOMPARE(record.text.to_qstring(), QStringLiteral("Hello world 2024\n[ Anna ] x3 (note) y hello"));
    QCOMPARE(record.line_starts, (std::vector<std::uint32_t>{0, 17}));
    QCOMPARE(record.line_numbers, (std::vector<std::int64_t>{1, 2}));
    QCOMPARE(record.speaker_starts, (std::vector<std::uint32_t>{17}));
    // The speaker's name is kept as written between the brackets, spaces included.
    QVERIFY(record.speaker_names == std::vector<std::u32string>{U" Anna "});
    // The dropped number keeps its place among the tokens.
    QCOMPARE(*record.token_arrays().starts, (std::vector<std::uint32_t>{0, 6, 12, 26, 36, 38}));
    QCOMPARE(*record.token_arrays().ends, (std::vector<std::uint32_t>{5, 11, 16, 28, 37, 43}));
    // Each pair is a start and the position after the end: Hello at 0 to 5 and hello at 38 to 43.
    // Both fall under one unit because case is ignored here.
    QCOMPARE(*payload.match_spans->find(QStringLiteral("hello"))->at(QStringLiteral("f.txt")),
             (std::vector<std::uint32_t>{0, 5, 38, 43}));
    QVERIFY(!payload.match_spans->find(QStringLiteral("2024")));
    // Five words count, so two hellos give 400 per thousand. The number 2024 and the note are left
    // out of the total, while x3 stays although it holds a digit.
    QCOMPARE(describe_rows(payload.rows),
             (QStringList{"hello:2:400.00", "world:1:200.00", "x3:1:200.00", "y:1:200.00"}));
    QCOMPARE(property_of(payload, "word_list_speaker_count").toLongLong(), qint64(1));
}

void TestWordListRun::line_numbers_come_from_the_rows()
{
    std::vector<CorpusRow> rows;
    // The gap between 6 and 9 shows whether line numbers are taken from the rows or simply counted
    // up from the first.
    const QList<qint64> numbers{5, 6, 9};
    const QStringList lines{"0123456789", "abc", "end"};
    for (int i = 0; i < 3; ++i) {
        CorpusRow row;
        row.file_name = QStringLiteral("n.txt");
        row.line_number = numbers[i];
        row.speaker_name = QStringList{QString()};
        row.current_line = lines[i];
        rows.push_back(row);
    }
    RecordingEngine engine;
    run(engine, std::make_shared<const CorpusTable>(CorpusTable::from_rows(rows)));
    const auto &record = *engine.payload->source_cache.at(QStringLiteral("n.txt"));
    QCOMPARE(record.line_numbers, (std::vector<std::int64_t>{5, 6, 9}));
    // Starts come from the lengths of the lines plus one newline each: 10 + 1 = 11, then 11 + 3 +
    // 1 = 15.
    QCOMPARE(record.line_starts, (std::vector<std::uint32_t>{0, 11, 15}));
}

// A text in one segment is read from the form the segment keeps for every search of the
// revision, not joined again; a text split over segments is joined for the run alone.
void TestWordListRun::texts_are_read_from_the_kept_forms()
{
    const CorpusTablePtr table = corpus_with_split_files(
        {{"a.txt", {"[A] one two", "[B] two"}}, {"b.txt", {"[C] three", "four"}}, {"c.txt", {"five"}}});
    auto data_of = [](const veldran::CodePointText &text) { return text.storage(); };
    // Gives one form for each segment of the file, in table order. It looks at what the slots hold
    // at that moment, so it has to be called after the run to show what the run left there.
    auto form_of = [&](const QString &name) {
        std::vector<veldran::CorpusTextFormPtr> forms;
        for (const CorpusTable::SegmentPtr &segment : table->segments()) {
            if (segment->file_name == name) {
                forms.push_back(segment->text_form_slot.peek());
            }
        }
        return forms;
    };
    RecordingEngine engine;
    run(engine, table);
    const auto &cache = engine.payload->source_cache;
    // a.txt comes in two runs of rows apart in the table.
    QCOMPARE(form_of(QStringLiteral("a.txt")).size(), size_t{2});
    QCOMPARE(cache.at(QStringLiteral("a.txt"))->text.to_qstring(), QStringLiteral("[A] one two\n[B] two"));
    // "[A] one two" has 11 characters and a newline follows, so Bob's line starts at 12 in the
    // joined text.
    QCOMPARE(cache.at(QStringLiteral("a.txt"))->line_starts, (std::vector<std::uint32_t>{0, 12}));
    for (const QString &name : {QStringLiteral("b.txt"), QStringLiteral("c.txt")}) {
        const std::vector<veldran::CorpusTextFormPtr> forms = form_of(name);
        QCOMPARE(forms.size(), size_t{1});
        QVERIFY(forms.front());
        // The two texts are compared through their storage, not by their characters alone, because
        // equal characters would not show that the kept form was used.
        QCOMPARE(data_of(cache.at(name)->text), data_of(forms.front()->text));
        QCOMPARE(cache.at(name)->line_starts, forms.front()->line_starts->to_vector());
    }
    // The distinct words are one, two, three, four and five. Anna's and Bob's "two" come from
    // separate segments of a.txt and still make one unit.
    QCOMPARE(payload_counts(*engine.payload).size(), size_t{5});
}

// The guiless main creates a core application, so the tests need no display. The moc file is
// included below it because a class with Q_OBJECT declared in a .cpp file needs its generated code
// in the same unit.
QTEST_GUILESS_MAIN(TestWordListRun)
#include "test_word_list_run.moc"
