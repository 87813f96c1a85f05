// Figures of corpus import.

#include "bench_application.h"
#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "base/zip_archive.h"
#include "stall_meter.h"
#include "storage/import/import_pipeline.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "widgets/veldran_popup_window.h"
#include "widgets/veldran_text_input_prompt.h"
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
#include <QTemporaryDir>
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
// for a shared code, import anyway for formatting problems or a missing speaker, and a
// text identical to one already imported kept as well, under its own file name.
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
            popup.finish_with(VeldranDuplicateTextPrompt::RENAME);
        } else if (auto *name = qobject_cast<VeldranTextInputPrompt *>(&popup);
                   name != nullptr && title == QLatin1String("Import Text")) {
            // The name offered is the file's own, which no other text has.
            name->ok_button->click();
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

// ---- Hostile text against plain text of the same size --------------------------------------

// One input of the hostile-text figure: a Word document's body, a pasted text or the lines
// whose speaker codes are listed.
struct TextInput {
    enum class Kind { Word, Pasted, Codes };
    std::string group;
    Kind kind = Kind::Word;
    QByteArray bytes;  // the body, the text, or the lines joined by line feeds, as UTF-8
};

QByteArray word_paragraph(const QByteArray &text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Paragraphs of about a hundred characters, each opened by one of seven speaker codes,
// exactly `size` bytes of body in all.
QByteArray plain_word_body(qint64 size)
{
    const qint64 frame = word_paragraph(QByteArray()).size();
    QByteArray body;
    body.reserve(static_cast<int>(size));
    for (int paragraph = 0;; ++paragraph) {
        QByteArray text = "[S" + QByteArray::number(paragraph % 7) + "]";
        for (int word = 0; text.size() < 96; ++word) {
            text += " w" + QByteArray::number((paragraph + word) % 5000);
        }
        const qint64 rest = size - body.size() - frame;
        if (rest < 2 * (frame + text.size())) {
            // The last one takes what is left, its text filled out with one long word.
            return body + word_paragraph(text.left(static_cast<int>(rest)) +
                                         QByteArray(static_cast<int>(std::max<qint64>(0, rest - text.size())), 'x'));
        }
        body += word_paragraph(text);
    }
}

// Lines of about a hundred characters, each opened by one of seven speaker codes, exactly
// `size` bytes with their line feeds.
QByteArray plain_lines(qint64 size)
{
    QByteArray text;
    text.reserve(static_cast<int>(size));
    for (int line = 0; text.size() < size; ++line) {
        QByteArray next = (line > 0 ? "\n[S" : "[S") + QByteArray::number(line % 7) + "]";
        for (int word = 0; next.size() < 96; ++word) {
            next += " w" + QByteArray::number((line + word) % 5000);
        }
        text += next.left(static_cast<int>(size - text.size()));
    }
    return text;
}

// Each hostile input the import guards against (long runs of text, markup that costs far
// more than the text it gives, many problems or codes); `plain` gives instead text of the
// same size and kind that a transcript would hold.
std::vector<TextInput> text_inputs(bool plain)
{
    std::vector<TextInput> inputs;
    const auto word = [&](const std::string &group, const QByteArray &body) {
        inputs.push_back({group, TextInput::Kind::Word, plain ? plain_word_body(body.size()) : body});
    };
    const QByteArray words = QByteArray("word ").repeated(200000);
    word("one paragraph of 2 M characters",
         word_paragraph("[Speaker One] " + words + "[Speaker Two] " + words + "[Speaker Three]"));
    const auto attributes = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            text += " a" + QByteArray::number(i) + "=\"1\"";
        }
        return text;
    };
    const std::string markup = "Word markup of little text";
    word(markup, "<w:p><w:r>" + QByteArray("<w:br/>").repeated(2000000) + "</w:r></w:p>");
    word(markup, QByteArray("<w:p/>").repeated(2000000));
    word(markup, "<w:p><w:r" + attributes(200000) + "><w:t>x</w:t></w:r></w:p>");
    word(markup, "<w:p>" + QByteArray("<w:r>").repeated(200000) + "<w:t>x</w:t>" +
                     QByteArray("</w:r>").repeated(200000) + "</w:p>");
    const QByteArray long_words = QByteArray("word ").repeated(4000000);
    word(markup, "<w:p><w:r><w:t>[Speaker One] " + long_words + "[Speaker Two] " + long_words + "(</w:t></w:r></w:p>");
    word(markup, "<w:p>" + QByteArray("<w:r/>").repeated(3000000) + "<w:r><w:t>x</w:t></w:r></w:p>");
    word(markup, "<w:p><w:r w:rsidR=\"" + QByteArray(8000000, 'a') + "\"><w:t>x</w:t></w:r></w:p>");
    word(markup, "<w:p><w:r w:rsidR=\"" + QByteArray(20000000, 'a') + "\"><w:t>x</w:t></w:r></w:p>");
    word(markup, "<w:p><!--" + QByteArray(20000000, '-').replace("--", "- ") + "--><w:r><w:t>x</w:t></w:r></w:p>");
    word("100,000 bracket problems",
         QByteArray(plain ? "<w:p><w:r><w:t>x y</w:t></w:r></w:p>" : "<w:p><w:r><w:t>x (</w:t></w:r></w:p>")
             .repeated(100000));
    const QByteArray pasted = QByteArray("word ").repeated(400000);
    inputs.push_back(
        {"a pasted line of 2 M characters", TextInput::Kind::Pasted, plain ? plain_lines(pasted.size()) : pasted});
    // The same lengths of line, with a hundred thousand codes or with seven.
    QByteArray lines;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray hostile = "[S" + QByteArray::number(i) + "] hi [S" + QByteArray::number(i / 2) + "]";
        QByteArray line = hostile;
        if (plain) {
            line = "[S" + QByteArray::number(i % 7) + "] h";
            line += QByteArray(hostile.size() - line.size() - 5, 'i') + " [S" + QByteArray::number(i % 5) + "]";
        }
        lines += (i > 0 ? "\n" : "") + line;
    }
    inputs.push_back({"100,000 speaker codes", TextInput::Kind::Codes, lines});
    return inputs;
}

// The import's preparation of each input, timed apart from writing the documents: a Word
// document read into a candidate or refused, a pasted text made one, the codes listed.
int import_text_inputs(bool plain)
{
    QTemporaryDir folder;
    const std::vector<TextInput> inputs = text_inputs(plain);
    std::vector<QString> paths;
    size_t bytes = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        bytes += static_cast<size_t>(inputs[i].bytes.size());
        paths.push_back(folder.filePath(QStringLiteral("input%1.docx").arg(i)));
        if (inputs[i].kind == TextInput::Kind::Word) {
            ZipWriter writer(paths.back());
            writer.add_entry(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
            writer.add_entry(QStringLiteral("word/document.xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body>" +
                                 inputs[i].bytes + "</w:body></w:document>");
            writer.close();
        }
    }
    // The peak then counts the inputs held and what their preparation adds.
    reset_peak();
    std::vector<std::pair<std::string, double>> groups;
    double total = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const TextInput &input = inputs[i];
        const QString text = input.kind == TextInput::Kind::Word ? QString() : QString::fromUtf8(input.bytes);
        const Stopwatch watch;
        if (input.kind == TextInput::Kind::Word) {
            try {
                (void)corpus_import::prepare_import_candidate(paths[i]);
            } catch (const Error &) {
                // refused, as hostile markup is meant to be
            }
        } else if (input.kind == TextInput::Kind::Pasted) {
            (void)corpus_import::prepare_pasted_import_candidate(QStringLiteral("p"), text);
        } else {
            corpus_import::ImportCandidate candidate;
            candidate.lines = text.split(QLatin1Char('\n'));
            (void)corpus_import::candidate_speaker_codes(candidate);
            (void)corpus_import::transcript_speaker_codes(candidate.lines);
        }
        const double seconds = watch.seconds();
        total += seconds;
        if (groups.empty() || groups.back().first != input.group) {
            groups.emplace_back(input.group, 0.0);
        }
        groups.back().second += seconds;
    }
    const auto [now, peak] = resident_bytes();
    (void)now;
    std::string note;
    for (const auto &[group, seconds] : groups) {
        char part[160];
        std::snprintf(part, sizeof part, "%s%s %.3f s", note.empty() ? "" : "; ", group.c_str(), seconds);
        note += part;
    }
    std::printf("{\"seconds\": %.6f, \"inputs\": %zu, \"bytes\": %zu, \"groups\": [", total, inputs.size(), bytes);
    for (size_t g = 0; g < groups.size(); ++g) {
        std::printf("%s{\"label\": \"%s\", \"seconds\": %.6f}", g > 0 ? ", " : "", groups[g].first.c_str(),
                    groups[g].second);
    }
    std::printf("], \"note\": \"peak %.0f MB; %s\"}\n", static_cast<double>(peak) / 1e6, note.c_str());
    return 0;
}

const Registration import_hostile_text_registration("import_hostile_text",
                                                    [](const Input &) { return import_text_inputs(false); });
const Registration import_plain_text_registration("import_plain_text",
                                                  [](const Input &) { return import_text_inputs(true); });

}  // namespace
}  // namespace veldran::bench
