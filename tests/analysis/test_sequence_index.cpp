// Sequences counted from the word index's sentence streams: the first run of a scope
// records its sentences, later runs of any length count from them and must publish what a
// scan publishes.

#include "analysis/index/corpus_word_index.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/sequences/speaker_statistics.h"

#include "sequence_test_support.h"
#include "support/test_support.h"

#include <QtTest>

#include <algorithm>
#include <mutex>
#include <random>

using namespace veldran;
using namespace veldran::sequence_analysis;
using analysis_index::CacheKey;
using analysis_index::CorpusWordIndex;
using analysis_index::CorpusWordIndexPtr;
using veldran::test::RecordingSequenceRun;

namespace {

// Only include_numbers varies here; the other parts are fixed, so two calls with the same argument
// give equal keys. Tests that need a key that doesn't fit pass false to one side and leave the
// other at true.
CacheKey baseline_key(bool include_numbers = true)
{
    return analysis_index::word_list_baseline_key(1, false, false, include_numbers, true, true, 1);
}

// Builds under the same key that configure() gives a run by default, so index and run fit each
// other unless a test changes one of them. A fresh index holds no stream: the first run over a
// scope has to scan.
CorpusWordIndexPtr index_of(const std::shared_ptr<const CorpusTable> &table, bool include_numbers = true)
{
    return CorpusWordIndex::build(*table, baseline_key(include_numbers), analysis_index::Retention(), 1);
}

// What a run reads. An empty file list restricts nothing, and speakers without a value means no
// speaker selection.
struct Scope {
    QStringList files;
    std::optional<QStringList> speakers;
};

// Sets up everything a run needs before process_sequences() or _process_indexed_sequences() is
// called. The key is passed apart from the index so that a test can give a run an index built
// under another key. Speaker names go through the normalizer, which turns the no-speaker value
// into the empty code.
void configure(RecordingSequenceRun &run, const std::shared_ptr<const CorpusTable> &table, const Scope &scope, int n,
               const CorpusWordIndexPtr &index, const CacheKey &key = baseline_key())
{
    run.org_df = table;
    run.ngram_size = n;
    run.file_names_to_search = scope.files;
    run.speaker_names_to_search = speaker_statistics::normalize_speaker_scope_names(scope.speakers);
    run.word_count_index = index;
    run.word_list_baseline_cache_key = key;
}

// The rows a plain scan publishes, without any index.
QString scanned_rows(const std::shared_ptr<const CorpusTable> &table, const Scope &scope, int n)
{
    RecordingSequenceRun run;
    configure(run, table, scope, n, nullptr);
    run.process_sequences();
    return run.described_rows();
}

// Looks the scope up under the key that CorpusWordIndex itself derives, so this helper needs no
// knowledge of how keys are made. The key folds speaker codes: a stream found for "A" may be one
// recorded for "a".
bool holds_stream(const CorpusWordIndex &index, const Scope &scope)
{
    std::vector<std::u32string> speakers;
    // No selection leaves the list empty, which gives the same key as a selection of no names.
    if (const auto codes = speaker_statistics::normalize_speaker_scope_names(scope.speakers)) {
        for (const QString &code : *codes) {
            speakers.push_back(test::u(code));
        }
    }
    const std::lock_guard<std::recursive_mutex> lock(index.lock());
    return index.sequence_scope_streams().contains(
        CorpusWordIndex::sequence_scope_key(std::vector<QString>(scope.files.begin(), scope.files.end()), speakers));
}

// An index of the table that holds the scope's stream, recorded by a first run.
CorpusWordIndexPtr index_with_stream(const std::shared_ptr<const CorpusTable> &table, const Scope &scope = Scope())
{
    // The length 2 is arbitrary: the stream holds whole sentences, so later runs may count any
    // length from it. The run itself is dropped; what it recorded stays in the index.
    const CorpusWordIndexPtr index = index_of(table);
    RecordingSequenceRun first;
    configure(first, table, scope, 2, index);
    first.process_sequences();
    return index;
}

// The scan emits the fixed 10 after its turns; the count from a stream never does.
bool scanned(const RecordingSequenceRun &run) { return run.events.contains(QStringLiteral("progress 10")); }

// Makes a small table of mixed rows. The generator comes by reference, so each call moves it on
// and successive rounds get different tables from one seed.
std::shared_ptr<const CorpusTable> random_corpus(std::mt19937 &random)
{
    // Besides plain letters the words bring upper case, accents, an apostrophe, digits and a
    // hyphen, the places where the scan and the index could split or fold words differently.
    const QStringList words{"x", "y", "z", "w", "Ab", "\u00E9t\u00E9", "don't", "1999", "x-y"};
    // The codes include an empty one and both "[a]" and "[A]", which differ only in case.
    const QStringList codes{"[a] ", "[b] ", "[] ", "[A] "};
    // Three of the seven endings are plain spaces, so sentences run on over several words instead
    // of ending after each one.
    const QStringList ends{". ", "? ", "! ", " ", " ", " ", "\u201D. "};
    QStringList rows;
    const int row_count = 4 + static_cast<int>(random() % 12);
    for (int r = 0; r < row_count; ++r) {
        QString line;
        if (random() % 2 == 0) {
            line += codes[static_cast<int>(random() % static_cast<unsigned>(codes.size()))];
        }
        // Lengths run from 0 to 8, so a row may hold no words, or nothing but a speaker code.
        const int length = static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) {
            line += words[static_cast<int>(random() % static_cast<unsigned>(words.size()))];
            if (random() % 7 == 0) {
                line += QStringLiteral(" (aside x)");
            }
            line += ends[static_cast<int>(random() % static_cast<unsigned>(ends.size()))];
        }
        // Each row draws its file from f0 to f3, so the rows of one file can lie apart in the
        // table and some files may get no row at all.
        rows << QStringLiteral("f%1|").arg(random() % 4) + line;
    }
    return test::corpus_from_rows(rows);
}

// A corpus of many files whose turns, sentences and words recur across files and come
// first in later ones too, for counting split by files.
std::shared_ptr<const CorpusTable> many_file_corpus(std::mt19937 &random)
{
    // The order matters: file 0 draws from the first three words, file 1 from four, and file 7
    // onwards from all ten. New words therefore keep turning up in later files, and parts counted
    // separately have to agree on them.
    const QStringList words{
        "x",   "y", "z", "Ab", "\u00E9t\u00E9", "\u0434\u043E\u043C", "\U0001F600w", "don't", "extraordinarily-long",
        "1999"};
    const QStringList lines{"[a] x y. z x y", "[b] x y", "(aside) x y z", "Ab \u00E9t\u00E9. x y"};
    const QStringList codes{"[a] ", "[b] ", "", "[] "};
    QStringList rows;
    const int files = 2 + static_cast<int>(random() % 10);
    for (int file = 0; file < files; ++file) {
        const int row_count = 1 + static_cast<int>(random() % 12);
        for (int r = 0; r < row_count; ++r) {
            QString line;
            if (random() % 3 == 0) {
                // A third of the rows on average repeat one of four fixed lines, which makes whole
                // turns and sentences recur across files.
                line = lines[static_cast<int>(random() % static_cast<unsigned>(lines.size()))];
            } else {
                line = codes[static_cast<int>(random() % static_cast<unsigned>(codes.size()))];
                const int length = static_cast<int>(random() % 8);
                for (int i = 0; i < length; ++i) {
                    // Later files reach further into the words.
                    const unsigned reach =
                        std::min<unsigned>(static_cast<unsigned>(words.size()), 3 + static_cast<unsigned>(file));
                    line += words[static_cast<int>(random() % reach)];
                    line += random() % 4 == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
                }
            }
            // Now and then a row goes to an earlier file, apart from its other rows.
            const int owner = random() % 9 == 0 ? static_cast<int>(random() % static_cast<unsigned>(file + 1)) : file;
            // The owner is this file or, now and then, one drawn from f0 up to this file, so a
            // file's rows need not be neighbours in the table.
            rows << QStringLiteral("f%1|").arg(owner) + line;
        }
    }
    return test::corpus_from_rows(rows);
}

// The index's stored streams, each sentence with its count, in stored order.
QString described_streams(const CorpusWordIndex &index)
{
    // Writes a sentence as its token ids, a colon and its count, for example "3 4:2; 5:1".
    // Comparing two indexes this way needs both to number their words alike, which holds for
    // indexes built from one table under one key. Nothing is sorted, so a different order of
    // sentences shows as a difference.
    QStringList described;
    const std::lock_guard<std::recursive_mutex> lock(index.lock());
    for (const auto &[key, stream] : index.sequence_scope_streams()) {
        QStringList sentences;
        for (const auto &[sentence, count] : *stream) {
            QStringList ids;
            for (const int64_t id : sentence) {
                ids << QString::number(id);
            }
            sentences << ids.join(QLatin1Char(' ')) + QLatin1Char(':') + QString::number(count);
        }
        described << sentences.join(QStringLiteral("; "));
    }
    return described.join(QStringLiteral(" | "));
}

}  // namespace

// The tests share one method: scanned_rows() gives the expected rows from a run without an index,
// scanned() tells which path a run took, and holds_stream() tells what the index kept afterwards.
class SequenceIndexTest : public QObject {
    Q_OBJECT
private slots:
    // For random tables and scopes, a first run must scan and record, and each later run must
    // count from the stream and still match a scan of its own length.
    void indexed_rows_equal_scanned_rows()
    {
        std::mt19937 random(20240613);
        for (int round = 0; round < 60; ++round) {
            const auto table = random_corpus(random);
            const CorpusWordIndexPtr index = index_of(table);
            Scope scope;
            QStringList files{"f0", "f1", "f2", "f3"};
            std::shuffle(files.begin(), files.end(), random);
            // Keeps 0 to 4 of the shuffled names. With 0 the list is empty and the scope covers
            // all files.
            files = files.mid(0, static_cast<int>(random() % 5));
            scope.files = files;
            if (random() % 2 == 0) {
                const QStringList speakers{"a", "b", speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE};
                // Cuts 0 to 2 names off the front, so the selection is a, b and no speaker, or b
                // and no speaker, or no speaker alone.
                scope.speakers = speakers.mid(static_cast<int>(random() % 3));
            }
            const int first_n = 1 + static_cast<int>(random() % 4);
            const QString context = QStringLiteral("round %1").arg(round);

            RecordingSequenceRun first;
            configure(first, table, scope, first_n, index);
            first.process_sequences();
            // The index is new in each round, so a first run that did not scan would have counted
            // from a stream nobody recorded.
            QVERIFY2(scanned(first), qPrintable(context));
            QCOMPARE(first.described_rows(), scanned_rows(table, scope, first_n));
            QVERIFY2(holds_stream(*index, scope), qPrintable(context));
            QCOMPARE(first.view->word_count_index, index);

            // Any length, the files in any order: counted from the stream.
            Scope reordered = scope;
            // The shuffled scope must find the stream recorded under the first order, so the key
            // may not depend on the order of the files. The rows are compared with a scan in the
            // first order, so they may not depend on it either.
            std::shuffle(reordered.files.begin(), reordered.files.end(), random);
            // The lengths include first_n again: the run that recorded the stream has no special
            // standing.
            for (int n = 1; n <= MAXIMUM_SEQUENCE_LENGTH; ++n) {
                RecordingSequenceRun again;
                configure(again, table, reordered, n, index);
                again.process_sequences();
                QVERIFY2(!scanned(again), qPrintable(context));
                QCOMPARE(again.described_rows(), scanned_rows(table, scope, n));
                QCOMPARE(again.view->word_count_index, index);
            }
        }
    }

    // A scope cut into runs of files counted on several threads gives what one reading
    // gives: the same rows and totals, and the same stream, sentence by sentence in order.
    void counting_in_parts_equals_one_reading()
    {
        std::mt19937 random(20261219);
        for (int round = 0; round < 60; ++round) {
            const auto table = many_file_corpus(random);
            Scope scope;
            if (random() % 3 == 0) {
                // The names go up to f11 while a corpus has at most f0 to f10, so a scope can name
                // files that have no rows. If the draws pick no name, the scope covers all files.
                for (int file = 0; file < 12; ++file) {
                    if (random() % 2 == 0) {
                        scope.files << QStringLiteral("f%1").arg(file);
                    }
                }
            }
            if (random() % 3 == 0) {
                scope.speakers = QStringList{"a", speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE};
            }
            const int n = 1 + static_cast<int>(random() % 4);
            // Without an index nothing is recorded, so half of the rounds on average compare the
            // split count alone.
            const bool with_index = random() % 2 == 0;
            const QString context = QStringLiteral("round %1").arg(round);

            const CorpusWordIndexPtr whole_index = with_index ? index_of(table) : nullptr;
            RecordingSequenceRun whole;
            configure(whole, table, scope, n, whole_index);
            // One thread gives the single reading that the split run is measured against.
            whole.sequence_threads = 1;
            whole.process_sequences();

            // The second run needs an index of its own. With whole_index it would find the stream
            // just recorded and count from it instead of scanning in parts.
            const CorpusWordIndexPtr parts_index = with_index ? index_of(table) : nullptr;
            RecordingSequenceRun parts;
            configure(parts, table, scope, n, parts_index);
            parts.sequence_threads = 3;
            // The smallest part size, so that even tables of a few rows can be cut into several
            // parts.
            parts.sequence_part_rows = 1;
            parts.process_sequences();

            QVERIFY2(parts.published(), qPrintable(context));
            // Only the last event is compared: it carries the result's totals, while progress on
            // the way there may differ between the two runs.
            QCOMPARE(parts.events.last(), whole.events.last());
            QCOMPARE(parts.described_rows(), whole.described_rows());
            if (with_index) {
                QVERIFY2(holds_stream(*whole_index, scope), qPrintable(context));
                QVERIFY2(holds_stream(*parts_index, scope), qPrintable(context));
                QCOMPARE(described_streams(*parts_index), described_streams(*whole_index));
            }
        }
    }

    // The captures column says whether the run, though not answered, prepares to record a stream.
    // Just the last row does: its index is there, its key fits and its speaker code is unchanged
    // by folding.
    void runs_the_index_does_not_answer_data()
    {
        QTest::addColumn<bool>("with_index");
        QTest::addColumn<bool>("same_key");
        QTest::addColumn<QStringList>("speakers");  // empty: no selection
        QTest::addColumn<bool>("captures");
        QTest::newRow("no index") << false << true << QStringList() << false;
        QTest::newRow("index of another key") << true << false << QStringList() << false;
        QTest::newRow("speaker code that case folding changes") << true << true << QStringList{"A"} << false;
        QTest::newRow("fitting index, no stream yet") << true << true << QStringList{"a"} << true;
    }

    // Calls the index path by itself first, then the whole run on the same object, to see both the
    // refusal and the scan that follows it.
    void runs_the_index_does_not_answer()
    {
        QFETCH(bool, with_index);
        QFETCH(bool, same_key);
        QFETCH(QStringList, speakers);
        QFETCH(bool, captures);
        const auto table = test::corpus_from_rows({"f|[a] x y z. [A] x y", "g|[b] y z"});
        const CorpusWordIndexPtr index = with_index ? index_of(table) : nullptr;
        Scope scope;
        if (!speakers.isEmpty()) {
            scope.speakers = speakers;
        }
        RecordingSequenceRun run;
        configure(run, table, scope, 2, index, same_key ? baseline_key() : baseline_key(false));
        // False tells process_sequences() to go on to the scan. A refusal must leave no event
        // behind, as the scan then reports on the same run.
        QVERIFY(!run._process_indexed_sequences());
        QCOMPARE(run.sequence_stream_capture().has_value(), captures);
        QVERIFY(run.events.isEmpty());

        run.process_sequences();
        QCOMPARE(run.described_rows(), scanned_rows(table, scope, 2));
        if (index) {
            QCOMPARE(holds_stream(*index, scope), captures);
            // An index that did not fit must not reach the published view; one that did is named
            // there even though this run scanned.
            QCOMPARE(run.view->word_count_index, captures ? index : nullptr);
        }
    }

    void case_variant_selections_never_share_a_stream()
    {
        // The index's scope key folds speaker codes; turns are selected by exact code.
        const auto table = test::corpus_from_rows({"f|[a] x y. [A] z w"});
        const CorpusWordIndexPtr index = index_of(table);
        Scope lower;
        lower.speakers = QStringList{"a"};
        Scope upper;
        upper.speakers = QStringList{"A"};
        // Each selection runs twice, with the other one in between, so a stream recorded for one
        // would be offered to the other if they shared it.
        for (const Scope &scope : {lower, upper, lower, upper}) {
            RecordingSequenceRun run;
            configure(run, table, scope, 2, index);
            run.process_sequences();
            QCOMPARE(run.described_rows(), scanned_rows(table, scope, 2));
        }
        // Anchors the comparison with a result worked out by hand: [A] says just "z w", one pair
        // met once. A stream taken over from [a] would give "x y" instead.
        QCOMPARE(scanned_rows(table, upper, 2), QStringLiteral("z w:1"));
    }

    void word_without_token_id_abandons_the_capture()
    {
        // The index leaves numbers out, the scan counts them: 1999 has no token id.
        const auto table = test::corpus_from_rows({"f|[a] x y. in 1999 x y", "f|[b] x y z"});
        // The run gets the same key as the index, so the capture does begin; it is the word met on
        // the way that ends it.
        const CorpusWordIndexPtr index = index_of(table, false);
        RecordingSequenceRun run;
        configure(run, table, Scope(), 2, index, baseline_key(false));
        run.process_sequences();
        QCOMPARE(run.described_rows(), scanned_rows(table, Scope(), 2));
        // The capture itself is still there, but its sentences are given up as a whole. A stream
        // without the sentence that holds 1999 would make later counts too low.
        QVERIFY(!run.sequence_stream_capture()->sentences.has_value());
        QVERIFY(!holds_stream(*index, Scope()));
        // The view still names the index the run was given.
        QCOMPARE(run.view->word_count_index, index);
    }

    // Each name selects a branch of the edit in the test below; "key" falls to its last branch.
    // The first two rows differ in whether the new text needs words the index has not seen.
    void corpus_edit_during_the_scan_drops_the_capture_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("text replaced, same words") << QStringLiteral("replace same words");
        QTest::newRow("text replaced, new words") << QStringLiteral("replace new words");
        QTest::newRow("text renamed") << QStringLiteral("rename");
        QTest::newRow("text removed") << QStringLiteral("remove");
        QTest::newRow("speaker renamed") << QStringLiteral("rename speaker");
        QTest::newRow("key replaced") << QStringLiteral("key");
    }

    // Changes the index from the progress callback, in the middle of a run. The table is left
    // alone, so the expected rows stay those of a plain scan.
    void corpus_edit_during_the_scan_drops_the_capture()
    {
        QFETCH(QString, edit);
        const auto table = test::corpus_from_rows({"f|[a] x y z. y z", "g|[b] z y x"});
        const CorpusWordIndexPtr index = index_of(table);
        RecordingSequenceRun run;
        configure(run, table, Scope(), 2, index);
        bool edited = false;
        run.on_progress = [&](int percent) {
            // Passes over the early reports and acts once, at the first report of 40 or more, when
            // the scan has begun and the stream is not yet stored.
            if (edited || percent < 40) {
                return;
            }
            edited = true;
            // The lock is recursive, so the callback can take it even where the calling thread
            // already holds it.
            const std::lock_guard<std::recursive_mutex> lock(index->lock());
            if (edit == QStringLiteral("replace same words")) {
                // All three words already have ids, yet the recorded sentences would be wrong: the
                // file said "z y x" before.
                index->replace_file(QStringLiteral("g"), {QStringLiteral("[b] x y z")});
            } else if (edit == QStringLiteral("replace new words")) {
                index->replace_file(QStringLiteral("g"), {QStringLiteral("[b] q r")});
            } else if (edit == QStringLiteral("rename")) {
                index->rename_file(QStringLiteral("g"), QStringLiteral("h"));
            } else if (edit == QStringLiteral("remove")) {
                index->remove_file(QStringLiteral("g"));
            } else if (edit == QStringLiteral("rename speaker")) {
                index->rename_speaker(U"b", U"c", {QStringLiteral("g")});
            } else {
                CacheKey key = baseline_key();
                // One changed part is enough to make this key differ from the one the run was
                // given.
                key[0] = analysis_index::CacheKeyValue::integer(2);
                index->set_cache_key(key);
            }
        };
        run.process_sequences();
        QVERIFY(edited);
        // The rows are those of the corpus the scan read; the index keeps no stream of it.
        QCOMPARE(run.described_rows(), scanned_rows(table, Scope(), 2));
        // The scope names no file or speaker, so its key is the same before and after a rename. A
        // missing stream therefore means it was dropped, not filed under another name.
        QVERIFY(!holds_stream(*index, Scope()));
    }

    // Fixes the exact reports of a count from the stream.
    void progress_of_a_count_from_the_stream()
    {
        QStringList rows;
        for (int i = 0; i < 10; ++i) {
            // The numbered word makes each row a different sentence. Equal sentences would be kept
            // as one with a higher count, and there would be fewer than ten steps. It also gives
            // ten different pairs, each met once, hence "result 10 10".
            rows << QStringLiteral("f|[a] x w%1.").arg(i);
        }
        const auto table = test::corpus_from_rows(rows);
        const CorpusWordIndexPtr index = index_with_stream(table);

        RecordingSequenceRun again;
        configure(again, table, Scope(), 2, index);
        again.process_sequences();
        // Sentence p of 10: 40 + p x 45 / 10, every call reported; then publishing.
        QCOMPARE(again.events, QStringList({"progress 44", "progress 49", "progress 53", "progress 58", "progress 62",
                                            "progress 67", "progress 71", "progress 76", "progress 80", "progress 85",
                                            "progress 100", "result 10 10"}));
    }

    // A speaker with no turns still leaves a stream, an empty one. It has to count as an answer:
    // the later run reports no scan and goes straight to 100 with zero rows.
    void empty_stream_counts_to_an_empty_result()
    {
        const auto table = test::corpus_from_rows({"f|[a] x y", "f|[b] z"});
        Scope scope;
        scope.speakers = QStringList{"nobody"};
        const CorpusWordIndexPtr index = index_with_stream(table, scope);
        QVERIFY(holds_stream(*index, scope));

        RecordingSequenceRun again;
        configure(again, table, scope, 2, index);
        again.process_sequences();
        QCOMPARE(again.events, QStringList({"progress 100", "result 0 0"}));
    }

    void cancellation_before_a_count_from_the_stream()
    {
        const auto table = test::corpus_from_rows({"f|[a] x y z. x y"});
        const CorpusWordIndexPtr index = index_with_stream(table);

        RecordingSequenceRun again;
        configure(again, table, Scope(), 2, index);
        again.request_sequence_cancel();
        // True although nothing was counted: a cancelled run is dealt with, and false would send
        // it on to a full scan. After this call and the whole run there is a single "cancelled"
        // event.
        QVERIFY(again._process_indexed_sequences());
        again.process_sequences();
        QCOMPARE(again.events, QStringList({"cancelled"}));
    }

    void cancellation_during_a_count_from_the_stream()
    {
        const auto table = test::corpus_from_rows({"f|[a] x y z. x y. y z. z x"});
        const CorpusWordIndexPtr index = index_with_stream(table);

        RecordingSequenceRun again;
        configure(again, table, Scope(), 2, index);
        // Asks for the stop from inside the first report. With four sentences that is 40 + 1 x 45
        // / 4 = 51, and no second report may follow.
        again.on_progress = [&again](int) { again.request_sequence_cancel(); };
        again.process_sequences();
        QCOMPARE(again.events, QStringList({"progress 51", "cancelled"}));
        QVERIFY(!again.published());
    }
};

// Supplies a main() without a GUI application. The .moc file is included after the class because
// Q_OBJECT is used in a source file, not a header.
QTEST_GUILESS_MAIN(SequenceIndexTest)
#include "test_sequence_index.moc"
