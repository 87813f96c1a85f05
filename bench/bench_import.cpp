// Figures of corpus import.

#include "bench_application.h"
#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "storage/import/import_pipeline.h"
#include "window/core/main_window.h"

#include <QListWidget>

#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

constexpr int WORDS_PER_LINE = 10;
constexpr int LINES_PER_TEXT = 5000;

// "[S<k>] w<line> w<line+1> ...": ten words a line, one speaker code per line.
QString synthetic_line(long long line)
{
    QString text = QStringLiteral("[S%1]").arg(line % 7);
    for (int word = 1; word < WORDS_PER_LINE; ++word) {
        text += QStringLiteral(" w%1").arg((line + word) % 5000);
    }
    return text;
}

QStringList synthetic_lines(long long first, long long count)
{
    QStringList lines;
    lines.reserve(static_cast<int>(count));
    for (long long line = first; line < first + count; ++line) {
        lines << synthetic_line(line);
    }
    return lines;
}

// The window with a corpus of `words` words in texts of LINES_PER_TEXT lines.
std::unique_ptr<Main> window_with_corpus(long long words)
{
    auto window = std::make_unique<Main>();
    const long long lines = words / WORDS_PER_LINE;
    std::vector<CorpusTable::SegmentPtr> segments;
    for (long long first = 0, text = 0; first < lines; first += LINES_PER_TEXT, ++text) {
        const QString name = QStringLiteral("text%1").arg(text);
        const CorpusTable rows =
            build_corpus_rows(name, synthetic_lines(first, std::min<long long>(LINES_PER_TEXT, lines - first)));
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
        window->add_corpus_file_item(name);
    }
    window->combined_files_lines = std::make_shared<const CorpusTable>(CorpusTable::from_segments(segments));
    window->refresh_after_corpus_change(QStringLiteral("text0"));
    // A word list's index of the whole corpus is cached, as after a first analysis: the
    // commit carries it over the new text.
    const analysis_index::CacheKey key = window->word_list_baseline_cache_key();
    auto index = analysis_index::CorpusWordIndex::build(*window->combined_files_lines, key);
    window->cache_word_list_baseline_payload(key, Main::CorpusTotals{index->corpus_total(), index->corpus_unique()},
                                             index);
    return window;
}

// Committing a text of 2,000 lines whose rows were built off the interface thread, into
// corpora of 1 and 10 million words with their word index cached: the time on the
// interface thread, the index's carry over the new text included, summed.
int import_commit(const Input &input)
{
    const WindowApplication application;
    const long long text_lines = std::stoll(input.option("text_lines", "2000"));

    double total = 0;
    std::vector<std::pair<std::string, std::size_t>> counts;
    std::string note;
    for (const long long words : {1000000LL, 10000000LL}) {
        const auto window = window_with_corpus(words);
        corpus_import::ImportCandidate candidate = corpus_import::prepare_pasted_import_candidate(
            QStringLiteral("Incoming"), synthetic_lines(0, text_lines).join(QLatin1Char('\n')));
        candidate.prepared_rows =
            std::make_shared<const CorpusTable>(build_corpus_rows(candidate.file_name, candidate.lines));
        const Stopwatch watch;
        window->commit_import_candidate(candidate);
        const double seconds = watch.seconds();
        total += seconds;
        counts.emplace_back(words == 1000000LL ? "rows_1m" : "rows_10m", window->combined_files_lines->row_count());
        const bool carried = window->word_list_baseline_worker_options(std::nullopt).word_count_index != nullptr;
        char line[128];
        std::snprintf(line, sizeof line, "%s%lld words: %.6f s, index %s", note.empty() ? "" : ", ", words, seconds,
                      carried ? "carried" : "dropped");
        note += line;
    }
    std::printf("{\"seconds\": %.6f", total);
    for (const auto &[count_name, count] : counts) {
        std::printf(", \"%s\": %zu", count_name.c_str(), count);
    }
    std::printf(", \"note\": \"%s\"}\n", note.c_str());
    return 0;
}
const Registration import_commit_registration("import_commit", import_commit);

}  // namespace
}  // namespace veldran::bench
