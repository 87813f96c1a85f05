// Concordance searches over a corpus already in memory, as after opening a project: the
// corpus table is built first (not timed), then one search runs. Cold: no word index.
// Warm: the corpus's word index is built (with positions) and a first search has made
// ready its source records; the second search is timed.
//
// Memory: the peak resident size during the search beside the size before it. The texts
// of the result files and the line and speaker tables of the files are the corpus in the
// form every search result needs; what remains, divided by the rows, is the cost of a row.
// Texts and tables the corpus already kept before the search (its text forms) are part of
// the size before it, so only those the search made itself are set against its growth.
// The program's code and read-only data are paged in before the size is taken: the first
// search runs code the process has not run yet, and those pages of the program file are
// neither the search's memory nor its rows'.
// The query comes as the option "query".

#include "bench_common.h"

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace veldran::bench {
namespace {

class SilentSearch : public concordance::ConcordanceAnalysisMixin {
protected:
    void emit_concordance_progress(int) override {}
    void emit_concordance_cancelled() override {}
    void emit_concordance_request_attributes(int64_t, int64_t, double, QObject *) override {}
    void emit_conc_attributes(int64_t, double, QObject *) override {}
};

const void *text_data(const CodePointText &text) { return text.storage(); }

// The texts and tables the corpus keeps in its text forms, and their bytes.
struct KeptForms {
    std::set<const void *> held;
    size_t bytes = 0;
};

KeptForms kept_forms(const CorpusTable &corpus)
{
    KeptForms out;
    for (const CorpusTable::SegmentPtr &segment : corpus.segments()) {
        if (const CorpusTextFormPtr form = segment->text_form_slot.peek()) {
            out.held.insert(text_data(form->text));
            out.held.insert(&form->speaker_names);
            out.bytes += segment->memory_bytes();
        }
    }
    return out;
}

// Bytes of the line and speaker tables the rows refer to, each table once, leaving out
// those the corpus held before the search.
size_t table_bytes(const concordance::ConcordanceResult &result, const KeptForms &kept)
{
    size_t bytes = 0;
    std::set<const void *> seen = kept.held;
    auto count = [&](const void *table, size_t size) {
        if (seen.insert(table).second) {
            bytes += size;
        }
    };
    if (const auto *lazy = dynamic_cast<const concordance::ConcordanceLazyRows *>(result.rows.get())) {
        for (const auto &block : lazy->blocks()) {
            count(block.line_starts.get(), block.line_starts->size() * 4);
            count(block.line_numbers.get(), block.line_numbers->size() * 8);
            count(block.speaker_starts.get(), block.speaker_starts->size() * 4);
            count(block.speaker_names.get(), block.speaker_names->memory_bytes());
        }
    }
    return bytes;
}

int search(const Input &input, text_processing::MatchMode mode, bool warm)
{
    const QString query = QString::fromStdString(input.option("query"));
    const auto files = read_corpus(input.path);
    size_t utf8_bytes = 0;
    std::vector<CorpusTable::SegmentPtr> segments;
    for (const auto &[name, bytes] : files) {
        utf8_bytes += bytes.size();
        const CorpusTable rows = build_corpus_rows(QString::fromStdString(name), transcript_lines(bytes));
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
    }
    auto corpus = std::make_shared<const CorpusTable>(CorpusTable::from_segments(std::move(segments)));
    const analysis_index::CacheKey key = analysis_index::word_list_baseline_key(1, true, false, true, true, true, 1);

    auto prepare = [&](SilentSearch &run, const analysis_index::CorpusWordIndexPtr &index) {
        run.concordance_inputs.org_df = corpus;
        run.concordance_inputs.search_query = query;
        run.concordance_inputs.match_mode = mode;
        run.concordance_inputs.word_list_baseline_cache_key = key;
        run.word_count_index = index;
        if (const char *threads = std::getenv("VELDRAN_SCAN_THREADS")) {
            run.concordance_scan_threads = std::atoi(threads);
        }
    };
    analysis_index::CorpusWordIndexPtr index;
    if (warm) {
        index = analysis_index::CorpusWordIndex::build(*corpus, key, analysis_index::Retention{true, false});
        SilentSearch first;
        prepare(first, index);
        first.process_concordance_results();
    }
    SilentSearch run;
    prepare(run, index);
    const KeptForms kept = kept_forms(*corpus);
    page_in_program_files();
    const size_t before = resident_bytes().first;
    reset_peak();
    const Stopwatch watch;
    run.process_concordance_results();
    const double seconds = watch.seconds();
    const size_t peak = resident_bytes().second;
    size_t text_bytes = 0;
    for (const auto &record : *run.concordance_result->files) {
        if (kept.held.count(text_data(record.text)) == 0) {
            text_bytes += record.text.memory_bytes();
        }
    }
    const size_t rows = run.concordance_result->rows->size();
    const size_t grown = peak > before ? peak - before : 0;
    const size_t tables = table_bytes(*run.concordance_result, kept);
    const size_t beyond = grown > text_bytes + tables ? grown - text_bytes - tables : 0;
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"memory\": \"rows %zu; +%.1f MB over %.1f MB at the start (texts "
                "%.1f MB, line tables %.1f MB outside the corpus's text forms; those forms %.1f MB; the corpus "
                "is %.1f MB "
                "as UTF-8): %.1f bytes per row beyond them\"}\n",
                seconds, rows, rows, static_cast<double>(grown) / 1e6, static_cast<double>(before) / 1e6,
                static_cast<double>(text_bytes) / 1e6, static_cast<double>(tables) / 1e6,
                static_cast<double>(kept.bytes) / 1e6, static_cast<double>(utf8_bytes) / 1e6,
                rows > 0 ? static_cast<double>(beyond) / static_cast<double>(rows) : 0.0);
    return 0;
}

using text_processing::MatchMode;
const Registration frequent_cold("search_frequent_cold",
                                 [](const Input &input) { return search(input, MatchMode::equals, false); });
const Registration frequent_warm("search_frequent_warm",
                                 [](const Input &input) { return search(input, MatchMode::equals, true); });
const Registration rare("search_rare", [](const Input &input) { return search(input, MatchMode::equals, false); });
const Registration character("search_character",
                             [](const Input &input) { return search(input, MatchMode::anywhere, false); });
const Registration phrase("search_phrase", [](const Input &input) { return search(input, MatchMode::equals, false); });

}  // namespace
}  // namespace veldran::bench
