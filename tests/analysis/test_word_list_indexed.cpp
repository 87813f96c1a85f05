/*
 * Checks that a word list answered from a prebuilt word index equals one counted by scanning the
 * corpus, and that requests the index cannot answer are scanned instead. Some tests hand finished
 * counts straight to the publication step, while the others put a table, an index and its key into
 * the settings and run the whole process. Progress values show which route was taken: the index
 * route reports 70 right after 1, then publication continues from 72. Later tests cover
 * cancelling, an index whose stored texts cannot be read, and look-ups made after the result was
 * delivered, while another thread may hold the index lock.
 */
#include "analysis/index/corpus_word_index.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list_fixture.h"

#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

using veldran::CorpusTablePtr;
using veldran::test::corpus;
using veldran::test::counts_of;
using veldran::test::describe_rows;
using veldran::test::names;
using veldran::test::no_speaker;
using veldran::test::random_transcripts;
using veldran::test::RecordingEngine;
using veldran::test::TranscriptFile;
using veldran::test::u;
using veldran::word_list_analysis::CandidateFileMap;
using veldran::word_list_analysis::CountMap;
using veldran::word_list_analysis::WordListPayload;

// Needed for the optional speaker list used as a data column, since Qt Test stores columns in
// QVariant.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

namespace index = veldran::analysis_index;

// Two keys are equal when these three arguments are equal, because the other parts are fixed. The
// order differs between the functions: here case sensitivity comes first, in the call below the
// apostrophe setting does.
index::CacheKey key_for(bool case_sensitive = false, bool keep_apostrophes = false, int ngram_size = 1)
{
    return index::word_list_baseline_key(7, keep_apostrophes, case_sensitive, true, true, true, ngram_size);
}

const CorpusTablePtr &small_corpus()
{
    // The table has a comment in parentheses, a text that starts without a speaker and a paragraph
    // in which the speaker changes. a.txt counts 4 words: apple twice, banana and cherry.
    static const CorpusTablePtr table = corpus({{"a.txt", {"[Ann] apple (aside) banana", "[Bo] apple cherry"}},
                                                {"b.txt", {"intro words", "[Bo] banana [Ann] date"}}});
    return table;
}

void run(RecordingEngine &engine, const CorpusTablePtr &table, const index::CorpusWordIndexPtr &word_index,
         const std::optional<QStringList> &files, const std::optional<QStringList> &speakers, int n = 1,
         const std::optional<index::CacheKey> &key = key_for())
{
    auto &settings = engine.word_list_settings();
    settings.org_df = table;
    // A null index makes the run scan the corpus. An index is used only if its own key equals the
    // one set on the next line, so tests that build an index with special options must pass the
    // same key here.
    settings.word_count_index = word_index;
    settings.word_list_baseline_cache_key = key;
    settings.file_names_to_search = files;
    settings.speaker_names_to_search = speakers;
    settings.ngram_size = n;
    engine.process_word_list();
}

// Everything both routes publish alike: rows, candidates, spans, records and the overview.
QStringList described(const WordListPayload &payload)
{
    // The payload is flattened into lines of text, so that two results can be compared at once and
    // a mismatch shows readable text.
    QStringList lines = describe_rows(payload.rows);
    QStringList units;
    for (const auto &row : payload.rows) {
        units << row[0].text;
    }
    for (const QString &unit : units) {
        const std::optional<QStringList> files = payload.candidate_files->find(unit);
        // An absent answer, "(unknown)", is kept apart from an empty list, which states that no
        // file holds the unit.
        lines << QStringLiteral("candidates %1=%2").arg(unit, files ? files->join(QLatin1Char(',')) : "(unknown)");
    }
    // Having no span source at all and having a source without spans for a unit give different
    // lines, so the two cases cannot pass for each other.
    if (payload.match_spans) {
        // Asking every listed unit finds all the spans.
        for (const QString &unit : units) {
            const std::optional<index::Posting> posting = payload.match_spans->find(unit);
            if (!posting) {
                lines << QStringLiteral("no spans %1").arg(unit);
                continue;
            }
            for (const auto &[file, spans] : *posting) {
                // Only the number of spans per file goes into the text; their contents are
                // compared in the last test.
                lines << QStringLiteral("spans %1 %2 %3").arg(unit, file).arg(spans->size());
            }
        }
    } else {
        lines << QStringLiteral("no spans");
    }
    for (const auto &[file, record] : payload.source_cache) {
        lines << QStringLiteral("record %1 %2").arg(file).arg(record->token_arrays().starts->size());
    }
    for (const auto &[name, value] : payload.properties) {
        lines << name + QLatin1Char('=') + value.toString();
    }
    lines << QStringLiteral("baseline %1 %2").arg(payload.corpus_baseline.total).arg(payload.corpus_baseline.unique);
    // Sorting removes the influence of map iteration order. It also drops the order of the rows,
    // so this text says nothing about that.
    lines.sort();
    return lines;
}

}  // namespace

class TestWordListIndexed : public QObject {
    Q_OBJECT

private slots:
    void publishes_precounted_words();
    void empty_counts_still_publish();
    void every_poll_ends_the_publication_once();
    void indexed_word_list_equals_scanned();
    void declined_requests_are_scanned_data();
    void declined_requests_are_scanned();
    void an_unreadable_partition_is_counted_from_the_corpus();
    void cancel_after_the_index_answered();
    void spans_are_read_when_asked();
};

void TestWordListIndexed::publishes_precounted_words()
{
    RecordingEngine engine;
    // Frequency order applies to the published rows. The engine's separate word list stays
    // alphabetical, as checked further down.
    engine.word_list_settings().sort_by_freq = true;
    engine.word_list_settings().word_list_case_sensitive = true;
    CandidateFileMap candidates;
    candidates.insert_or_assign(QStringLiteral("banana"), QStringList{"a.txt"});
    // The counts add up to 8 tokens in 4 distinct words. The numbers at the end are 2 files, 0
    // speakers, and a corpus of 16 tokens and 8 distinct words.
    engine._publish_precounted_word_list(counts_of({"banana", "Apple", "Banana", "apple"}, {1, 1, 2, 4}),
                                         veldran::word_list_analysis::held_candidate_files(candidates), nullptr,
                                         nullptr, 2, 0, 16, 8);
    // Publication starts at 72, because 1 and 70 are reported by the process that normally calls
    // it.
    QCOMPARE(engine.progress, (std::vector<int>{72, 78, 90, 100}));
    const WordListPayload &payload = *engine.payload;
    // The rates use the total of the counts: apple is 4 of 8, so 500.00. Apple and banana both
    // occur once and fall back to alphabetical order.
    QCOMPARE(describe_rows(payload.rows),
             (QStringList{"apple:4:500.00", "Banana:2:250.00", "Apple:1:125.00", "banana:1:125.00"}));
    QCOMPARE(engine.word_list, (QStringList{"Apple", "apple", "Banana", "banana"}));
    QCOMPARE(payload.headers, (QStringList{"Word", "Frequency", "Per 1,000"}));
    QCOMPARE(payload.header_tooltips.value(2),
             QStringLiteral("How often this word occurs for every 1,000 analyzed tokens; useful when comparing "
                            "differently sized scopes"));
    QCOMPARE(payload.candidate_files->find(QStringLiteral("banana")).value_or(QStringList()), QStringList{"a.txt"});
    // A unit missing from a held map has an empty list of files. The "?" would appear if the
    // answer were unknown instead.
    QCOMPARE(payload.candidate_files->find(QStringLiteral("cherry")).value_or(QStringList{"?"}), QStringList());
    QVERIFY(!payload.match_spans);
    QVERIFY(payload.source_cache.empty());
    QCOMPARE(payload.corpus_baseline.total, 16);
    // Share is 8 of 16 tokens and coverage 4 of 8 distinct words, both 50 percent. Words per file
    // is 8 / 2 = 4, and with 0 speakers the average is 0 rather than a division by zero.
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_corpus_share_percentage")).toDouble(), 50.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_vocabulary_coverage_percentage")).toDouble(), 50.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_words_per_file")).toDouble(), 4.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_words_per_speaker")).toDouble(), 0.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_ngram_size")).toInt(), 1);
}

void TestWordListIndexed::empty_counts_still_publish()
{
    RecordingEngine engine;
    // Empty counts with zero files, speakers and corpus totals make every denominator zero at
    // once.
    engine._publish_precounted_word_list(CountMap(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
    QCOMPARE(engine.events, (QStringList{"progress 72", "progress 78", "progress 90", "progress 100", "result"}));
    QCOMPARE(engine.unique_words, 0);
    QCOMPARE(engine.total_words, 0);
    QVERIFY(engine.word_list.isEmpty());
    for (const auto &entry : engine.payload->properties) {
        // Shares, coverage and averages are the properties of type double. Each must be exactly
        // 0.0; a NaN from 0 / 0 would fail the comparison.
        if (entry.second.type() == QVariant::Double) {
            QCOMPARE(entry.second.toDouble(), 0.0);
        }
    }
}

void TestWordListIndexed::every_poll_ends_the_publication_once()
{
    QStringList units;
    QList<int> counts;
    for (int i = 0; i < 600; ++i) {
        units << QStringLiteral("w%1").arg(i);
        // The counts run from 1 to 5 and repeat, so 120 units share each frequency.
        counts << i % 5 + 1;
    }
    const CountMap map = counts_of(units, counts);
    RecordingEngine complete;
    // The uncancelled publication sets the upper limit for the loop. The map is built once and
    // reused, so the runs differ only in the poll that cancels them.
    complete._publish_precounted_word_list(map, nullptr, nullptr, nullptr, 1, 1, 100, 10);
    QCOMPARE(complete.terminal_events(), 1);
    for (int poll = 1; poll <= complete.polls; ++poll) {
        RecordingEngine engine;
        engine.cancel_at_poll = poll;
        engine._publish_precounted_word_list(map, nullptr, nullptr, nullptr, 1, 1, 100, 10);
        QCOMPARE(engine.terminal_events(), 1);
        // Nothing may follow the cancellation, neither a progress value nor a result.
        QCOMPARE(engine.events.last(), QStringLiteral("cancelled"));
    }
}

void TestWordListIndexed::indexed_word_list_equals_scanned()
{
    std::mt19937 random(31);
    for (int round = 0; round < 10; ++round) {
        const std::vector<TranscriptFile> files = random_transcripts(random, 8);
        const CorpusTablePtr table = corpus(files);
        // Case sensitivity is on in rounds 0, 3, 6 and 9 and apostrophe forms are kept in even
        // rounds. Together the ten rounds cover all four combinations, for example case alone in
        // round 3 and neither in round 1.
        const bool case_sensitive = round % 3 == 0;
        const index::CacheKey key = key_for(case_sensitive, round % 2 == 0);
        // The index is built with both retention flags on, as the scanned result it is compared
        // with carries spans as well.
        const auto word_index = index::CorpusWordIndex::build(*table, key, index::Retention{true, true}, 1);
        std::vector<std::pair<std::optional<QStringList>, std::optional<QStringList>>> scopes = {
            {std::nullopt, std::nullopt},
            {names({files[0].name, files[3].name, QStringLiteral("missing.txt")}), std::nullopt},
            {names({files[5].name}), std::nullopt},
            {std::nullopt, names({"anna"})},
            {std::nullopt, names({" BOB ", "dr. who", "nobody"})},
        };
        for (const auto &[scope_files, scope_speakers] : scopes) {
            RecordingEngine indexed;
            indexed.word_list_settings().word_list_case_sensitive = case_sensitive;
            // This setting and the one above must agree with the key built for the round, because
            // the index was counted under that key while the scan follows the settings.
            indexed.word_list_settings().keep_apostrophe_forms = round % 2 == 0;
            run(indexed, table, word_index, scope_files, scope_speakers, 1, key);
            RecordingEngine scanned;
            scanned.word_list_settings().word_list_case_sensitive = case_sensitive;
            scanned.word_list_settings().keep_apostrophe_forms = round % 2 == 0;
            run(scanned, table, nullptr, scope_files, scope_speakers, 1, key);
            // The 70 directly after 1 shows that the index answered. Without this check a silent
            // fall back to scanning would still give equal results.
            QCOMPARE(indexed.progress, (std::vector<int>{1, 70, 72, 78, 90, 100}));
            QVERIFY(indexed.payload->word_count_index == word_index);
            QCOMPARE(described(*indexed.payload), described(*scanned.payload));
            // Compared on its own because the described lines were sorted and no longer show
            // order.
            QCOMPARE(indexed.word_list, scanned.word_list);
        }
    }
}

void TestWordListIndexed::declined_requests_are_scanned_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<bool>("other_key");
    QTest::addColumn<bool>("speaker_counts");

    const std::optional<QStringList> none;
    // The index is built for pairs and the key matches, so the n-gram size alone is the reason for
    // declining.
    QTest::newRow("word pairs") << 2 << none << false << true;
    QTest::newRow("the no-speaker choice") << 1 << names({"ann", no_speaker}) << false << true;
    // The request asks for case-sensitive counts while the index was built without case, and its
    // numbers would be wrong for that request.
    QTest::newRow("an index of another key") << 1 << none << true << true;
    QTest::newRow("speakers, and no speaker counts in the index") << 1 << names({"ann"}) << false << false;
}

void TestWordListIndexed::declined_requests_are_scanned()
{
    QFETCH(int, n);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(bool, other_key);
    QFETCH(bool, speaker_counts);

    index::CorpusWordIndexPtr word_index = index::CorpusWordIndex::build(*small_corpus(), key_for(false, false, n));
    if (!speaker_counts) {
        // These parts hold a key and nothing else. The key matches the request, so what rules the
        // index out is the missing speaker counts.
        index::CorpusWordIndex::Parts parts;
        parts.cache_key = key_for();
        word_index = std::make_shared<index::CorpusWordIndex>(std::move(parts));
    }
    RecordingEngine engine;
    run(engine, small_corpus(), word_index, std::nullopt, speakers, n,
        other_key ? key_for(true) : key_for(false, false, n));
    QCOMPARE(engine.terminal_events(), 1);
    // The two routes word this tooltip differently. This is the text of a scanned list; precounted
    // words get the one that starts with "How often this word occurs".
    QCOMPARE(engine.payload->header_tooltips.value(2),
             QStringLiteral("Occurrences per 1,000 words, useful for comparing differently sized selections"));
    // The second progress value is 70 only when the index has answered.
    QCOMPARE(engine.progress.at(1) == 70, false);
}

void TestWordListIndexed::an_unreadable_partition_is_counted_from_the_corpus()
{
    // An index whose texts wait in a cache file that is no longer there: removed, or
    // rewritten by another window's save.
    index::CorpusWordIndex::Parts parts;
    parts.cache_key = key_for();
    parts.words = std::make_shared<index::WordTable>();
    parts.file_order = std::vector<QString>{"a.txt", "b.txt"};
    parts.lazy_partition_path = QStringLiteral("/nonexistent/word-index.sqlite3");
    // The key matches and the speaker counts are marked as present, so the index is not turned
    // down at once. The file scope then needs the stored texts, and reading them fails.
    parts.corpus_counts = index::CorpusCountMap();
    parts.has_file_speaker_counts = true;
    const auto word_index = std::make_shared<index::CorpusWordIndex>(std::move(parts));
    RecordingEngine scanned;
    run(scanned, small_corpus(), nullptr, names({"a.txt"}), std::nullopt);
    RecordingEngine engine;
    run(engine, small_corpus(), word_index, names({"a.txt"}), std::nullopt);
    // The failed attempt must not end the run itself; the scan that takes over delivers the one
    // terminal event.
    QCOMPARE(engine.terminal_events(), 1);
    QVERIFY(engine.payload != nullptr && scanned.payload != nullptr);
    // a.txt has 4 counted words: apple 2 / 4 gives 500.00, the other two 250.00 each. The word in
    // parentheses is left out.
    QCOMPARE(describe_rows(engine.payload->rows),
             (QStringList{"apple:2:500.00", "banana:1:250.00", "cherry:1:250.00"}));
    QCOMPARE(describe_rows(engine.payload->rows), describe_rows(scanned.payload->rows));
    QVERIFY(word_index->lock().try_lock());
    // Pairs with the successful try_lock, since destroying a mutex that is still locked is
    // undefined behaviour.
    word_index->lock().unlock();
}

void TestWordListIndexed::cancel_after_the_index_answered()
{
    RecordingEngine engine;
    engine.cancel_at_poll = 2;  // the publication's first poll
    run(engine, small_corpus(), index::CorpusWordIndex::build(*small_corpus(), key_for()), std::nullopt, std::nullopt);
    // Progress 70 is already out when the second poll cancels, but 72 is not, so the counted words
    // are never published.
    QCOMPARE(engine.events, (QStringList{"progress 1", "progress 70", "cancelled"}));
}

void TestWordListIndexed::spans_are_read_when_asked()
{
    // Turning on the first retention flag makes the index keep spans. With the default retention,
    // used at the end of this test, there are none.
    const auto word_index = index::CorpusWordIndex::build(*small_corpus(), key_for(), index::Retention{true, false}, 1);
    RecordingEngine indexed;
    run(indexed, small_corpus(), word_index, names({"b.txt"}), std::nullopt);
    RecordingEngine scanned;
    run(scanned, small_corpus(), nullptr, names({"b.txt"}), std::nullopt);
    // The payload carries an object that looks spans up on request, so calls to find still reach
    // the index after the run has ended.
    const veldran::word_list_analysis::UnitMatchSpansPtr spans = indexed.payload->match_spans;
    QVERIFY(spans && scanned.payload->match_spans);

    const veldran::word_list_analysis::UnitCandidateFilesPtr candidates = indexed.payload->candidate_files;
    for (const QString unit : {"banana", "apple", "pear"}) {
        // Covers a word inside the scope, one found only in a.txt and one found nowhere. The
        // scanned answer is the reference for each.
        QCOMPARE(candidates->find(unit), scanned.payload->candidate_files->find(unit));
    }
    QCOMPARE(candidates->find(QStringLiteral("banana")), std::optional<QStringList>(QStringList{"b.txt"}));
    QCOMPARE(candidates->find(QStringLiteral("pear")), std::optional<QStringList>(QStringList()));

    const std::optional<index::Posting> banana = spans->find(QStringLiteral("banana"));
    const std::optional<index::Posting> expected = scanned.payload->match_spans->find(QStringLiteral("banana"));
    QVERIFY(banana && expected);
    QCOMPARE(banana->size(), size_t(1));
    // Compares the spans themselves, not the pointers to them, because the two routes hold
    // separate objects.
    QCOMPARE(*banana->at(QStringLiteral("b.txt")), *expected->at(QStringLiteral("b.txt")));
    // "apple" is only in a.txt, outside the scope; "pear" is nowhere.
    QVERIFY(!spans->find(QStringLiteral("apple")));
    QVERIFY(!spans->find(QStringLiteral("pear")));

    // While a save holds the index, a look-up gives up at once: a scan finds the spans.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock has to be taken by another thread: the mutex is recursive, so this thread could
    // lock it a second time and the look-ups would not find it busy.
    std::thread saver([&] {
        const std::lock_guard<std::recursive_mutex> lock(word_index->lock());
        held = true;
        while (!release) {
            std::this_thread::yield();
        }
    });
    // Waits until the other thread really owns the lock; otherwise the look-ups could run too
    // early and succeed.
    while (!held) {
        std::this_thread::yield();
    }
    // The answers are stored and checked after the join. A failing QVERIFY returns from the
    // function at once, and destroying a thread that is still joinable would end the program.
    const bool found_while_held = spans->find(QStringLiteral("banana")).has_value();
    const bool files_while_held = candidates->find(QStringLiteral("banana")).has_value();
    release = true;
    saver.join();
    QVERIFY(!found_while_held);
    // No value here means "cannot tell now", which differs from the empty list that pear got
    // above.
    QVERIFY(!files_while_held);
    // A refused look-up leaves no trace: once the lock is free, the same objects answer again.
    QVERIFY(spans->find(QStringLiteral("banana")));
    QVERIFY(candidates->find(QStringLiteral("banana")));

    // An index that keeps no spans gives none.
    RecordingEngine counts_only;
    run(counts_only, small_corpus(), index::CorpusWordIndex::build(*small_corpus(), key_for()), std::nullopt,
        std::nullopt);
    QVERIFY(!counts_only.payload->match_spans);
}

// Creates a QCoreApplication without a GUI and runs the test slots. The .moc include after it
// supplies the meta-object code for the class in this source file.
QTEST_GUILESS_MAIN(TestWordListIndexed)
#include "test_word_list_indexed.moc"
