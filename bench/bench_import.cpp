// Figures of corpus import.

#include "bench_application.h"
#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "stall_meter.h"
#include "storage/import/import_pipeline.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <map>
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
        window->import_shared().add_corpus_file_item(name);
    }
    window->shared_state.combined_files_lines =
        std::make_shared<const CorpusTable>(CorpusTable::from_segments(segments));
    window->refresh_after_corpus_change(QStringLiteral("text0"));
    // A word list's index of the whole corpus is cached, as after a first analysis: the
    // commit carries it over the new text.
    const analysis_index::CacheKey key = window->word_list_baseline_cache_key();
    auto index = analysis_index::CorpusWordIndex::build(*window->shared_state.combined_files_lines, key);
    window->concordance_shared().cache_word_list_baseline_payload(
        key, Main::CorpusTotals{index->corpus_total(), index->corpus_unique()}, index);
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
        counts.emplace_back(words == 1000000LL ? "rows_1m" : "rows_10m",
                            window->shared_state.combined_files_lines->row_count());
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

// The folder's transcripts, sorted by name, as the import is given them.
QStringList folder_files(const std::string &folder)
{
    QStringList paths;
    const QDir dir(QString::fromStdString(folder));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        paths << dir.filePath(name);
    }
    return paths;
}

// Answers every prompt of an import at once, keeping each text as it is: the same person
// for a shared code, import anyway for formatting problems or a missing speaker, and no
// second copy of a duplicate.
class InstantAnswers {
public:
    void operator()(VeldranPopupWindow &popup)
    {
        const QString title = popup.title_label != nullptr ? popup.title_label->text() : QString();
        ++counts_[title.toStdString()];
        summary_shown_ = summary_shown_ || title == QLatin1String("Import Summary");
        if (auto *formatting = qobject_cast<FormattingErrorDialog *>(&popup)) {
            formatting->import_button->click();
        } else if (qobject_cast<VeldranDuplicateTextPrompt *>(&popup) != nullptr) {
            popup.finish_with(VeldranDuplicateTextPrompt::CANCEL);
        } else if (title == QLatin1String("Speaker Code Already in Corpus")) {
            popup.finish_with(QStringLiteral("same"));
        } else if (title == QLatin1String("Speaker Not Assigned")) {
            popup.finish_with(QStringLiteral("without"));
        } else {
            popup.finish_with(int(QMessageBox::Ok));
        }
    }
    std::string note() const
    {
        std::string text;
        for (const auto &[title, count] : counts_) {
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " \u201c" + title + "\u201d";
        }
        return text;
    }
    bool summary_shown() const { return summary_shown_; }
    size_t prompts() const
    {
        size_t total = 0;
        for (const auto &entry : counts_) {
            total += entry.second;
        }
        return total;
    }

private:
    std::map<std::string, size_t> counts_;
    bool summary_shown_ = false;
};

void print_import(double seconds, const CorpusTable &table, size_t texts, const std::string &note)
{
    const auto [now, peak] = resident_bytes();
    (void)now;
    std::printf("{\"seconds\": %.6f, \"texts\": %zu, \"rows\": %zu, \"note\": \"peak %.0f MB; %s\"}\n", seconds, texts,
                table.row_count(), static_cast<double>(peak) / 1e6, note.c_str());
}

// The folder through the window's import: the command, every file prepared on the
// import's threads and passed through its steps with each prompt answered at once, to the
// summary; the longest stall of the interface thread meanwhile.
int import_files(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> window = shown_window();
    const QStringList files = folder_files(input.path);
    auto answers = std::make_shared<InstantAnswers>();
    StallMeter stalls;
    double before_summary = 0;
    // Each answer comes from the prompt's own wait, as a user's click would: a chain of
    // prompts then shows as the steps between them, not as one stall.
    window->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        QTimer::singleShot(0, &popup, [&, target = &popup] {
            if (!answers->summary_shown()) {
                before_summary = stalls.longest_milliseconds();
            }
            (*answers)(*target);
        });
    });
    const Stopwatch watch;
    stalls.start();
    if (!window->start_file_import(files)) {
        return 1;
    }
    while (!answers->summary_shown()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double stall = stalls.stop_milliseconds();
    const double seconds = watch.seconds();
    char stall_note[160];
    std::snprintf(stall_note, sizeof stall_note,
                  "longest interface stall %.1f ms (target under 100 ms) ending at %.1f s, %.1f ms before the summary; "
                  "%zu prompts: ",
                  stall, stalls.longest_ended_seconds(), before_summary, answers->prompts());
    print_import(seconds, *window->shared_state.combined_files_lines,
                 static_cast<size_t>(window->listview_files_conc->count()), stall_note + answers->note());
    return 0;
}
const Registration import_files_registration("import_files", import_files);

// The import pipeline alone on the same files: each file prepared, its rows built and
// joined to the corpus, one after another on one thread.
int import_files_pipeline(const Input &input)
{
    const QStringList files = folder_files(input.path);
    auto table = std::make_shared<const CorpusTable>();
    const Stopwatch watch;
    for (const QString &path : files) {
        const corpus_import::ImportCandidate candidate = corpus_import::prepare_import_candidate(path);
        const CorpusTable rows = build_corpus_rows(candidate.file_name, candidate.lines);
        table = std::make_shared<const CorpusTable>(table->appended(rows));
    }
    print_import(watch.seconds(), *table, static_cast<size_t>(table->file_names().size()), "");
    return 0;
}
const Registration import_files_pipeline_registration("import_files_pipeline", import_files_pipeline);

}  // namespace
}  // namespace veldran::bench
