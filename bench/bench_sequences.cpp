// Recurring word sequences of length 2, 3 and 4 over the whole corpus: the full run from
// the corpus table to ordered, published rows. The anchor counts the same sentences'
// tokens, which "sequence_sentences" writes out for it.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <fstream>
#include <memory>

namespace veldran::bench {
namespace {

// The corpus as the program holds it after an import: one row per line of each file.
std::shared_ptr<const CorpusTable> corpus_table(const std::string &folder)
{
    CorpusTable table;
    for (const auto &[path, bytes] : read_corpus(folder)) {
        QStringList lines = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        const QString name = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
        table = table.appended(build_corpus_rows(name, lines));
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

int sequences(const std::string &folder, int n)
{
    Run run;
    run.org_df = corpus_table(folder);
    run.ngram_size = n;
    const Stopwatch watch;
    run.process_sequences();
    const double seconds = watch.seconds();
    std::printf("{\"seconds\": %.6f, \"sequences\": %lld, \"occurrences\": %lld}\n", seconds,
                static_cast<long long>(run.unique), static_cast<long long>(run.total));
    return run.unique < 0 ? 1 : 0;
}

// Every sentence of every turn, once per place, as its normalised words separated by
// spaces, one sentence a line, into FOLDER-sentences.txt.
int sequence_sentences(const std::string &folder)
{
    Run run;
    run.org_df = corpus_table(folder);
    const std::string path = folder + "-sentences.txt";
    std::ofstream out(path, std::ios::binary);
    const text_processing::AdaptiveWordPattern &pattern = text_processing::word_pattern(false);
    sequence_analysis::SequenceTurnIterator turns = run.iter_sequence_turns();
    CodePointText turn;
    size_t sentences = 0;
    std::u32string word;
    while (turns.next(turn)) {
        const CodePointText masked = text_processing::mask_annotations(turn);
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
    std::printf("{\"path\": \"%s\", \"sentences\": %zu}\n", path.c_str(), sentences);
    return out ? 0 : 1;
}

const Registration registration_2("sequences_2", [](const std::string &folder) { return sequences(folder, 2); });
const Registration registration_3("sequences_3", [](const std::string &folder) { return sequences(folder, 3); });
const Registration registration_4("sequences_4", [](const std::string &folder) { return sequences(folder, 4); });
const Registration registration_sentences("sequence_sentences", sequence_sentences);

}  // namespace
}  // namespace veldran::bench
