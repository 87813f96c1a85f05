// Recurring word sequences of length 2, 3 and 4 over the whole corpus: the full run from
// the corpus table to ordered, published rows, with the peak resident memory of the
// process (corpus table included). The anchors, in bench/figures/sequences.py,
// count the same sentences' words, which "sequence_sentences" writes out for them.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"

#include <QString>
#include <QStringList>


#include <cstdio>
#include <fstream>
#include <memory>

namespace veldran::bench {
namespace {

// The corpus as the program holds it after an import: one row per line of each file, the
// lines as an import splits them.
std::shared_ptr<const CorpusTable> corpus_table(const std::string &folder)
{
    CorpusTable table;
    for (const auto &[path, bytes] : read_corpus(folder)) {
        const QString name = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
        table = table.appended(build_corpus_rows(name, transcript_lines(bytes)));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

class Run : public sequence_analysis::SequenceAnalysisMixin {
public:
    int64_t unique = -1;
    int64_t total = -1;

protected:
    void report_sequence_progress(int) override {}
    void report_sequence_attributes(int64_t distinct, int64_t occurrences,
                                    std::shared_ptr<const sequence_analysis::SequencePreparedView>,
                                    std::shared_ptr<const sequence_analysis::SequenceRows>) override
    {
        unique = distinct;
        total = occurrences;
    }
    void report_sequence_cancelled() override {}
};

// Building the corpus table is not timed; the run from it to the published rows is.
int sequences(const Input &input, int n)
{
    Run run;
    run.org_df = corpus_table(input.path);
    run.ngram_size = n;
    const Stopwatch watch;
    run.process_sequences();
    const double seconds = watch.seconds();
    if (run.unique < 0) {
        return 1;
    }
    // Not getrusage's maximum, which includes the forking runner's resident size.
    const std::size_t peak = resident_bytes().second;
    std::printf("{\"seconds\": %.6f, \"sequences\": %lld, \"occurrences\": %lld, \"memory\": \"%.1f MB peak "
                "resident, corpus table included\"}\n",
                seconds, static_cast<long long>(run.unique), static_cast<long long>(run.total),
                static_cast<double>(peak) / (1024.0 * 1024.0));
    return 0;
}

// Every sentence of every turn, once per place, as its normalised words separated by
// spaces, one sentence a line, into the file given as --output.
int sequence_sentences(const Input &input)
{
    Run run;
    run.org_df = corpus_table(input.path);
    std::ofstream out(input.option("output"), std::ios::binary);
    const text_processing::AdaptiveWordPattern &pattern = text_processing::word_pattern(false);
    sequence_analysis::SequenceTurnIterator turns = run.iter_sequence_turns();
    CodePointText turn;
    CodePointText masked;
    size_t sentences = 0;
    std::u32string word;
    while (turns.next(turn, masked)) {
        for (const auto &[start, end] : sequence_analysis::sentence_spans(masked)) {
            std::string line;
            pattern.for_each(
                masked,
                [&](const text_processing::TokenMatch &token) {
                    text_processing::normalize_token_into(masked, token, false, word);
                    if (!word.empty()) {
                        if (!line.empty()) {
                            line.push_back(' ');
                        }
                        line += CodePointText(word).to_utf8();
                    }
                },
                start, end);
            line.push_back('\n');
            out << line;
            ++sentences;
        }
    }
    out.close();
    if (!out) {
        return 1;
    }
    print_result(0.0, {{"sentences", sentences}});
    return 0;
}

const Registration sequences_2_registration("sequences_2", [](const Input &input) { return sequences(input, 2); });
const Registration sequences_3_registration("sequences_3", [](const Input &input) { return sequences(input, 3); });
const Registration sequences_4_registration("sequences_4", [](const Input &input) { return sequences(input, 4); });
const Registration sentences_registration("sequence_sentences", sequence_sentences);

}  // namespace
}  // namespace veldran::bench
