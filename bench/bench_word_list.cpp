// Word lists of the whole corpus (single words and pairs) and the comparison of two
// half-corpus scopes, each a complete run from the corpus table to the published payload,
// with the peak resident memory of the process (corpus table included).

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/word_list/word_list_analysis.h"
#include "base/code_point_text.h"

#include <QString>
#include <QStringList>


#include <cstdio>
#include <filesystem>

namespace veldran::bench {
namespace {

using word_list_analysis::WordComparisonPayload;
using word_list_analysis::WordListAnalysisMixin;
using word_list_analysis::WordListPayload;
using word_list_analysis::WordListScope;

struct Corpus {
    CorpusTablePtr table;
    QStringList file_names;
};

// The files as an import reads them: one text per file, its lines as transcript_lines gives them.
Corpus load_corpus(const std::string &folder)
{
    std::vector<CorpusTable::SegmentPtr> segments;
    Corpus corpus;
    for (const auto &file : read_corpus(folder)) {
        const QString name = QString::fromStdString(std::filesystem::path(file.first).filename().string());
        const CorpusTable rows = build_corpus_rows(name, transcript_lines(file.second));
        for (const auto &segment : rows.segments()) {
            segments.push_back(segment);
        }
        corpus.file_names << name;
    }
    corpus.table = std::make_shared<const CorpusTable>(CorpusTable::from_segments(std::move(segments)));
    return corpus;
}

// The high-water mark of this program's own memory. getrusage's maximum is not it: Linux
// carries the forking runner's resident size across exec into the child's maximum.
std::size_t peak_resident_kilobytes() { return resident_bytes().second / 1024; }

int word_list(const Input &input, int ngram_size)
{
    const Corpus corpus = load_corpus(input.path);
    WordListAnalysisMixin engine;
    engine.word_list_settings().org_df = corpus.table;
    engine.word_list_settings().ngram_size = ngram_size;
    std::int64_t total = -1;
    std::int64_t unique = -1;
    engine.word_list_hooks().word_list_attributes = [&](std::int64_t unique_words, std::int64_t total_words,
                                                        const QStringList &, std::shared_ptr<const WordListPayload>) {
        unique = unique_words;
        total = total_words;
    };
    const Stopwatch watch;
    engine.process_word_list();
    const double seconds = watch.seconds();
    std::printf("{\"seconds\": %.6f, \"tokens\": %lld, \"unique\": %lld, \"memory\": \"%.1f MB peak resident, "
                "corpus table included\"}\n",
                seconds, static_cast<long long>(total), static_cast<long long>(unique),
                static_cast<double>(peak_resident_kilobytes()) / 1024.0);
    return total < 0 ? 1 : 0;
}

int word_list_comparison(const Input &input)
{
    const Corpus corpus = load_corpus(input.path);
    const int half = corpus.file_names.size() / 2;
    WordListAnalysisMixin engine;
    auto &settings = engine.word_list_settings();
    settings.org_df = corpus.table;
    settings.comparison_scope_a = WordListScope{corpus.file_names.mid(0, half), std::nullopt, std::nullopt};
    settings.comparison_scope_b = WordListScope{corpus.file_names.mid(half), std::nullopt, std::nullopt};
    std::int64_t total_a = -1;
    std::int64_t total_b = -1;
    std::size_t rows = 0;
    engine.word_list_hooks().word_comparison_attributes = [&](const QString &, const QString &, std::int64_t a,
                                                              std::int64_t b,
                                                              std::shared_ptr<const WordComparisonPayload> payload) {
        total_a = a;
        total_b = b;
        rows = payload->rows.size();
    };
    const Stopwatch watch;
    engine.process_word_comparison();
    const double seconds = watch.seconds();
    std::printf("{\"seconds\": %.6f, \"tokens_a\": %lld, \"tokens_b\": %lld, \"rows\": %zu, \"memory\": \"%.1f MB "
                "peak resident, corpus table included\"}\n",
                seconds, static_cast<long long>(total_a), static_cast<long long>(total_b), rows,
                static_cast<double>(peak_resident_kilobytes()) / 1024.0);
    return total_a < 0 ? 1 : 0;
}

const Registration words("word_list", [](const Input &input) { return word_list(input, 1); });
const Registration bigrams("word_list_bigrams", [](const Input &input) { return word_list(input, 2); });
const Registration comparison("word_list_comparison", word_list_comparison);

}  // namespace
}  // namespace veldran::bench
