// Searches that take a word index: the index's hints, the source records it prepares and
// the postings it learns change how a search works, never what it finds.

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/index/word_index_queries.h"

#include "concordance_test_support.h"
#include "support/test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::concordance;
using namespace veldran::analysis_index;
using text_processing::MatchMode;
using veldran::test::corpus_of;
using veldran::test::RecordingSearch;
using veldran::test::u;

namespace {

using Files = std::vector<std::pair<QString, QString>>;

// Only the two settings that vary between tests are parameters. The key given to a search has to
// equal the one its index was built under, or the search goes without the index.
CacheKey key_for(bool keep_apostrophe_forms, bool case_sensitive)
{
    return word_list_baseline_key(1, keep_apostrophe_forms, case_sensitive, true, true, true, 1);
}

// Makes a new corpus table from the files on each call, so a test can search a corpus that differs
// from the one its index was built on. The index itself is not set here; the caller assigns
// word_count_index.
void configure(RecordingSearch &search, const Files &files, const QString &query, MatchMode mode = MatchMode::equals)
{
    search.concordance_inputs.org_df = corpus_of(files);
    search.concordance_inputs.search_query = query;
    search.concordance_inputs.match_mode = mode;
    search.concordance_inputs.word_list_baseline_cache_key = key_for(true, false);
}

// No words give an empty string, so comparing with QString() checks that nothing was learned.
QString texts(const std::vector<std::u32string> &words)
{
    QStringList out;
    for (const std::u32string &word : words) {
        out << veldran::test::q(word);
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// The tests use two ways in. process_concordance_results runs a whole search, for checks on rows,
// counts and learned words; _prepare_indexed_concordance runs only the step that fills the inputs
// from the index, for checks on what a scan would be given.
class ConcordanceIndexedTest : public QObject {
    Q_OBJECT
private slots:
    // For each seed the search without an index sets the expected rows, and three further searches
    // must repeat them: two with the index and one that is also handed source records.
    void indexed_search_finds_what_the_plain_search_finds()
    {
        for (quint32 seed = 1; seed <= 400; ++seed) {
            // Corpus, query and settings all come from this one generator, so a seed reported on
            // failure reproduces the case. Adding, removing or moving a draw changes what the
            // later draws give for every seed.
            veldran::test::RandomCorpus random(seed);
            const Files files = random.files();
            const std::string mode_name =
                veldran::test::match_modes()[random.bounded(static_cast<quint32>(veldran::test::match_modes().size()))];
            const QString query = random.query(mode_name);
            const MatchMode mode = text_processing::match_mode_from_name(mode_name);
            const bool keep_apostrophe_forms = random.bounded(2u) == 0;
            const bool case_sensitive = random.bounded(3u) == 0;
            const bool exclude_exact = random.bounded(3u) == 0;
            const bool partial_final_word = random.bounded(3u) == 0;
            const bool include_comments = random.bounded(4u) == 0;
            const bool words_context = random.bounded(3u) == 0;
            std::optional<QStringList> speakers;
            if (random.bounded(4u) == 0) {
                // The empty name is listed beside A so that matches with no speaker can be found
                // too.
                speakers = QStringList{QStringLiteral("A"), QString()};
            }
            std::optional<QStringList> scope;
            if (random.bounded(4u) == 0) {
                // In table order: source records handed to a search are scanned in the order
                // of the scope's names.
                scope = QStringList{QStringLiteral("f0.txt"), QStringLiteral("f2.txt")};
            }
            const CorpusTablePtr table = corpus_of(files);
            // The index is built from the same table and with the same settings as the searches.
            // Keeping spans and keeping source records are drawn separately, so some indexes start
            // out with them and others have to gain them from the searches.
            const CorpusWordIndexPtr index =
                CorpusWordIndex::build(*table, key_for(keep_apostrophe_forms, case_sensitive),
                                       Retention{random.bounded(2u) == 0, random.bounded(2u) == 0}, 1);
            // Makes a fresh search each time, so the index is the only thing that carries state
            // from one run to the next. Everything else is captured by reference and stays the
            // same within a seed.
            auto run = [&](bool with_index, bool one_shot_sources) {
                auto search = std::make_unique<RecordingSearch>();
                ConcordanceSearchInputs &in = search->concordance_inputs;
                in.org_df = table;
                in.search_query = query;
                in.match_mode = mode;
                in.keep_apostrophe_forms = keep_apostrophe_forms;
                in.case_sensitive = case_sensitive;
                in.exclude_exact = exclude_exact;
                in.partial_final_word = partial_final_word;
                in.include_comments = include_comments;
                if (words_context) {
                    in.context_words = 3;
                }
                in.speaker_names_to_search = speakers;
                in.file_names_to_search = scope;
                // Gives 0, 1 or 2 threads in turn: seed 3 gives 0, seed 4 gives 1, seed 5 gives 2.
                // All runs of a seed use the same number.
                search->concordance_scan_threads = static_cast<int>(seed % 3);
                // Index and key are set together; the plain run has neither and so shows the
                // result without any help.
                if (with_index) {
                    search->word_count_index = index;
                    in.word_list_baseline_cache_key = key_for(keep_apostrophe_forms, case_sensitive);
                }
                if (one_shot_sources) {
                    // The records are read under the index's lock, which is released at the end of
                    // this block, before the search starts.
                    std::lock_guard<std::recursive_mutex> lock(index->lock());
                    ByName<SourceRecordPtr> records = source_cache_for(*index);
                    // An index without records must leave the field unset. An empty map would
                    // stand for a search with no file to scan, and rows the plain search finds
                    // would be missing.
                    if (!records.empty()) {
                        in.candidate_source_cache.emplace(std::move(records));
                    }
                }
                search->process_concordance_results();
                return search;
            };
            // The search returned by run lives until the end of this statement; what is kept is
            // the list of described rows, not a reference into the result.
            const QStringList plain = veldran::test::describe_rows(*run(false, false)->concordance_result);
            // Twice with the index: the second search finds the postings and records the
            // first one left in it.
            for (int pass = 0; pass < 2; ++pass) {
                const QStringList indexed = veldran::test::describe_rows(*run(true, false)->concordance_result);
                // Compared first and reported second: QCOMPARE ends the test function, so the
                // seed, pass and query have to be logged before it.
                if (indexed != plain) {
                    qWarning() << "seed" << seed << "pass" << pass << "query" << query << mode_name.c_str();
                    QCOMPARE(indexed, plain);
                }
            }
            // Runs last, after both indexed passes, so the index may already hold records and
            // spans they left behind.
            const QStringList from_records = veldran::test::describe_rows(*run(true, true)->concordance_result);
            if (from_records != plain) {
                qWarning() << "seed" << seed << "source records, query" << query << mode_name.c_str();
                QCOMPARE(from_records, plain);
            }
        }
    }

    // A candidate list set before the search is a limit the index may tighten but not widen or
    // reorder.
    void one_shot_files_are_only_narrowed()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("go")},
                          {QStringLiteral("b"), QStringLiteral("go")},
                          {QStringLiteral("c"), QStringLiteral("stop")}};
        const CorpusWordIndexPtr index =
            CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention(), 1);
        RecordingSearch search;
        configure(search, files, QStringLiteral("go"));
        search.word_count_index = index;
        search.concordance_inputs.candidate_file_names =
            QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
        QVERIFY(search._prepare_indexed_concordance() == index);
        // c has no "go" and is dropped. The rest stay as the caller ordered them, b before a,
        // though the index was built with a first.
        QCOMPARE(*search.concordance_inputs.candidate_file_names,
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        // A one-shot hint: nothing is learned.
        QVERIFY(search._concordance_index_learn_tokens.empty());
        QVERIFY(search.concordance_inputs.candidate_source_cache);
        // Records are made for the two files that remain, not for the three first named.
        QCOMPARE(search.concordance_inputs.candidate_source_cache->size(), size_t(2));
    }

    // Each row names one change to a search that could otherwise use the index; the test applies
    // that change and nothing else.
    void no_index_for_these_searches_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("comments searched") << QStringLiteral("comments");
        QTest::newRow("between markers") << QStringLiteral("between");
        QTest::newRow("no query") << QStringLiteral("pattern");
        QTest::newRow("another key") << QStringLiteral("key");
    }
    // Shows that any one of these conditions is enough to refuse the index, and that a refusal
    // leaves the inputs as they were.
    void no_index_for_these_searches()
    {
        QFETCH(QString, case_name);
        const Files files{{QStringLiteral("a"), QStringLiteral("go")}};
        RecordingSearch search;
        configure(search, files, QStringLiteral("go"));
        search.word_count_index = CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention(), 1);
        ConcordanceSearchInputs &in = search.concordance_inputs;
        if (case_name == QStringLiteral("comments")) {
            in.include_comments = true;
        } else if (case_name == QStringLiteral("between")) {
            in.match_mode = MatchMode::between_markers;
        } else if (case_name == QStringLiteral("pattern")) {
            in.search_query.reset();
        } else {
            // Only the revision differs, 2 against the 1 of the index. An index of another corpus
            // revision could name the wrong files, so a single differing part must be enough to
            // refuse it.
            in.word_list_baseline_cache_key = word_list_baseline_key(2, true, false, true, true, true, 1);
        }
        // Stands for words left from an earlier search on the same object. They have to be cleared
        // even when the index is refused, or the next result could be taken as the posting of a
        // word it did not look for.
        search._concordance_index_learn_tokens = {U"stale"};
        QVERIFY(!search._prepare_indexed_concordance());
        QVERIFY(search._concordance_index_learn_tokens.empty());
        // Unset, not empty: an empty list would tell the scan that no file can match, while here
        // the search has to read the whole corpus.
        QVERIFY(!in.candidate_file_names);
        QVERIFY(!in.candidate_source_cache);
    }

    // The three blocks share one index and depend on their order: the first must leave no posting,
    // the second writes it, and the third answers from it.
    void learned_postings_are_written_only_when_complete()
    {
        // The index was built when c also held "go"; the first corpus searched no longer does.
        const Files all_three{{QStringLiteral("a"), QStringLiteral("go")},
                              {QStringLiteral("b"), QStringLiteral("go go")},
                              {QStringLiteral("c"), QStringLiteral("go")}};
        const CorpusWordIndexPtr index =
            CorpusWordIndex::build(*corpus_of(all_three), key_for(true, false), Retention(), 1);
        {
            RecordingSearch search;
            configure(search,
                      {{QStringLiteral("a"), QStringLiteral("go")}, {QStringLiteral("b"), QStringLiteral("go go")}},
                      QStringLiteral("go"));
            search.word_count_index = index;
            search.process_concordance_results();
            // The index counted 1 + 2 + 1 = 4 occurrences of "go", but this corpus gives only 3. A
            // posting made from them would lack c, and later searches relying on it would miss
            // that text.
            QCOMPARE(search.reported_token_count, int64_t(3));
            QCOMPARE(texts(*search.concordance_result->learned_concordance_index_tokens), QString());
            QVERIFY(!search.concordance_result->learned_concordance_index_token);
            // The result still carries the index, although nothing was learned from this search.
            QVERIFY(search.concordance_result->word_count_index == index);
        }
        {
            RecordingSearch search;
            configure(search, all_three, QStringLiteral("go"));
            search.word_count_index = index;
            search.process_concordance_results();
            QCOMPARE(texts(*search.concordance_result->learned_concordance_index_tokens), QStringLiteral("go"));
            // With exactly one learned word, the single-word field is set along with the list;
            // with none or two it stays unset.
            QCOMPARE(*search.concordance_result->learned_concordance_index_token, std::u32string(U"go"));
            // The index is shared and the search may have written to it, so the test reads its
            // tables while holding the lock, until the end of the block.
            std::lock_guard<std::recursive_mutex> lock(index->lock());
            const WordId go = *index->words().find(U"go");
            QVERIFY(index->complete_match_span_tokens().count(go) == 1);
            // "go go" matches at 0-2 and 3-5, stored as a flat run of starts and ends.
            QCOMPARE(*index->match_spans()->get(go)->at(QStringLiteral("b")), (OffsetArray{0, 2, 3, 5}));
        }
        {
            // Now the index answers with spans: no matcher run.
            RecordingSearch search;
            configure(search, all_three, QStringLiteral("go"));
            search.word_count_index = index;
            search.process_concordance_results();
            QCOMPARE(search.matcher_calls.load(), 0);
            // All four occurrences are still reported, now from the stored spans alone.
            QCOMPARE(search.reported_token_count, int64_t(4));
        }
    }

    // The prefix "walk" matches "walk" and "walked", and both are learned from one scan. The
    // single-word field cannot stand for two words, so it stays empty while the list has both.
    void two_learned_words_name_no_single_word()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("walk walked")},
                          {QStringLiteral("b"), QStringLiteral("talk")}};
        RecordingSearch search;
        configure(search, files, QStringLiteral("walk"), MatchMode::starts_with);
        search.word_count_index = CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention(), 1);
        search.process_concordance_results();
        QCOMPARE(texts(*search.concordance_result->learned_concordance_index_tokens), QStringLiteral("walk walked"));
        QVERIFY(!search.concordance_result->learned_concordance_index_token);
        // b holds only "talk", so the index keeps it out of the scan altogether.
        QCOMPARE(search.scanned_files(), QStringList{QStringLiteral("a")});
    }

    void records_are_made_for_candidate_files_with_rows()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("go")}, {QStringLiteral("b"), QStringLiteral("go on")}};
        const CorpusWordIndexPtr index =
            CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention(), 1);
        {
            // The corpus searched lost b: no record for it, so none is handed to the scan,
            // but a's record stays with the index for later searches.
            RecordingSearch search;
            // The index still lists a and b for "go", while the searched corpus has rows for a
            // alone.
            configure(search, {{QStringLiteral("a"), QStringLiteral("go")}}, QStringLiteral("go"));
            search.word_count_index = index;
            QVERIFY(search._prepare_indexed_concordance());
            QVERIFY(!search.concordance_inputs.candidate_source_cache);
            std::lock_guard<std::recursive_mutex> lock(index->lock());
            QCOMPARE(index->concordance_source_cache().size(), size_t(1));
        }
        {
            // No candidate file: an empty map of records, and nothing to scan.
            RecordingSearch search;
            configure(search, files, QStringLiteral("zebra"));
            search.word_count_index = index;
            QVERIFY(search._prepare_indexed_concordance());
            // Set but empty, unlike the unset field above: here the index is sure that no text
            // holds the word, so there is nothing to fall back to.
            QVERIFY(search.concordance_inputs.candidate_source_cache);
            QVERIFY(search.concordance_inputs.candidate_source_cache->empty());
        }
    }

    void records_share_the_corpus_text()
    {
        // A text held in one segment gives its record the segment's own joined text; one
        // split over two segments is joined for the record. Both read as the lines do.
        const Files files{{QStringLiteral("a"), QStringLiteral("[A] go (x)\n[B] go on")},
                          {QStringLiteral("b"), QStringLiteral("go \u00e9\ngo")}};
        const CorpusTablePtr whole = corpus_of(files);
        // Works on a copy of the rows, so the table in whole keeps its one segment per text for
        // the first round.
        std::vector<CorpusRow> rows = whole->rows();
        std::swap(rows[1], rows[2]);  // a, b, a, b
        for (const CorpusTablePtr &table : {whole, std::make_shared<const CorpusTable>(CorpusTable::from_rows(rows))}) {
            const CorpusWordIndexPtr index = CorpusWordIndex::build(*table, key_for(true, false), Retention(), 1);
            RecordingSearch search;
            configure(search, files, QStringLiteral("go"));
            // Replaces the table that configure made from the files. The storage check below makes
            // sense only if search and index use this very table.
            search.concordance_inputs.org_df = table;
            search.word_count_index = index;
            QVERIFY(search._prepare_indexed_concordance());
            std::lock_guard<std::recursive_mutex> lock(index->lock());
            for (const auto &[name, text] : files) {
                const SourceRecordPtr record = index->concordance_source_cache().at(name);
                // Rebuilds the lines from the plain text, independently of the table, so both
                // layouts are held to the same expected record.
                const std::vector<QString> lines = [&] {
                    std::vector<QString> out;
                    for (const QString &line : text.split(QLatin1Char('\n'))) {
                        out.push_back(line);
                    }
                    return out;
                }();
                QVERIFY(*record == *build_concordance_source_record(lines, {1, 2}));
                // Only this table keeps each text in a single segment, so only here can the record
                // share its storage; a text joined from two segments has no single segment to
                // compare with.
                if (table == whole) {
                    const CorpusTable::Segment &segment = *table->segments().at(name == QStringLiteral("a") ? 0 : 1);
                    const auto data = [](const CodePointText &t) { return t.storage(); };
                    QCOMPARE(data(record->text), data(segment.text()));
                }
            }
        }
    }

    // This search has a pattern instead of a query and no word_count_index; the records are handed
    // to it directly. The index is built only to supply them, which is why its second retention
    // flag is on.
    void a_pattern_search_over_source_records_masks_their_text()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("[THEN] then (than) than")}};
        const CorpusWordIndexPtr index =
            CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention{false, true}, 1);
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(files);
        search.concordance_inputs.pattern = QStringLiteral("th.n");
        {
            std::lock_guard<std::recursive_mutex> lock(index->lock());
            search.concordance_inputs.candidate_source_cache.emplace(source_cache_for(*index));
        }
        search.process_concordance_results();
        // The pattern fits four places, if case is ignored: the speaker code, "then" at 7-11, the
        // bracketed "than" at 13-17 and the last "than" at 19-23. Only the two outside brackets
        // and parentheses may give rows, and THEN appears as their speaker.
        QCOMPARE(veldran::test::describe_rows(*search.concordance_result),
                 (QStringList{QStringLiteral("0|a:1:THEN:7-11:00"), QStringLiteral("0|a:1:THEN:19-23:00")}));
    }

    // The cancel is requested before the preparation starts. Without it, this search would leave a
    // record for a in the index; with it, the call returns no index and stores no record.
    void a_cancel_while_records_are_built_leaves_the_index_alone()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("go")}};
        RecordingSearch search;
        configure(search, files, QStringLiteral("go"));
        const CorpusWordIndexPtr index =
            CorpusWordIndex::build(*corpus_of(files), key_for(true, false), Retention(), 1);
        search.word_count_index = index;
        search.request_concordance_cancel();
        QVERIFY(!search._prepare_indexed_concordance());
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        QVERIFY(index->concordance_source_cache().empty());
    }
};

QTEST_GUILESS_MAIN(ConcordanceIndexedTest)
#include "test_concordance_indexed.moc"
