// Project storage on a project of transcript lines built once from the corpus (its files
// repeated under new names until there are enough lines): the full save, the fast save,
// loading, and the inspection every open runs. project_make writes the project that the
// other figures read; with --texts and --clipboard-rows it deals the lines into that many
// texts and adds clipboard rows, as the window's figures need, and with --import-records
// it gives each text the import record an import of its file writes, content hash and all,
// as a project the program has saved carries them.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "storage/import/import_pipeline.h"
#include "storage/project_clipboard_rows.h"
#include "storage/vdn_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>

namespace veldran::bench {
namespace {

// The payload around the texts' rows: file names in order, speakers, a small state.
storage::ProjectPayload payload_of(QStringList file_names, std::vector<CorpusTable::SegmentPtr> segments)
{
    storage::ProjectPayload payload;
    payload.file_names = std::move(file_names);
    payload.corpus_rows = CorpusTable::from_segments(std::move(segments));
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"current_workspace", "search"}};
    return payload;
}

storage::ProjectPayload corpus_project(const std::string &folder, int line_limit)
{
    const auto files = read_corpus(folder);
    QStringList file_names;
    std::vector<CorpusTable::SegmentPtr> segments;
    int lines_left = line_limit;
    for (int round = 1; lines_left > 0 && !files.empty(); ++round) {
        for (const auto &file : files) {
            if (lines_left == 0) {
                break;
            }
            QStringList lines = transcript_lines(file.second);
            if (lines.size() > lines_left) {
                lines = lines.mid(0, lines_left);
            }
            lines_left -= static_cast<int>(lines.size());
            QString name = QFileInfo(QString::fromStdString(file.first)).fileName();
            if (round > 1) {
                name += QStringLiteral(" (%1)").arg(round);
            }
            file_names << name;
            const CorpusTable rows = build_corpus_rows(name, lines);
            segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
        }
    }
    return payload_of(std::move(file_names), std::move(segments));
}

// The corpus lines dealt into `texts` texts of equal length, the files' lines taken in
// turn and again from the start when they run out.
storage::ProjectPayload corpus_project_of_texts(const std::string &folder, int line_limit, int texts)
{
    QStringList pool;
    for (const auto &file : read_corpus(folder)) {
        pool += transcript_lines(file.second);
    }
    QStringList file_names;
    std::vector<CorpusTable::SegmentPtr> segments;
    int next = 0;
    for (int text = 0; text < texts && !pool.isEmpty(); ++text) {
        const int count = line_limit / texts + (text < line_limit % texts ? 1 : 0);
        QStringList lines;
        lines.reserve(count);
        for (int line = 0; line < count; ++line) {
            lines << pool[next];
            next = (next + 1) % static_cast<int>(pool.size());
        }
        const QString name = QStringLiteral("Text %1.txt").arg(text + 1, 4, 10, QLatin1Char('0'));
        file_names << name;
        const CorpusTable rows = build_corpus_rows(name, lines);
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
    }
    return payload_of(std::move(file_names), std::move(segments));
}

// Clipboard rows cut from the corpus lines, one per row from the start.
std::shared_ptr<storage::ClipboardRowList> clipboard_of(const CorpusTable &corpus, std::size_t count)
{
    auto rows = std::make_shared<storage::ClipboardRowList>();
    const ordered_json columns = {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"};
    for (std::size_t row = 0; row < count && row < corpus.row_count(); ++row) {
        const QString line = corpus.current_line(row);
        const int middle = static_cast<int>(line.size()) / 2;
        rows->rows().push_back(
            ordered_json{{"columns", columns},
                         {"values",
                          {corpus.speaker_name(row).join(QLatin1Char(',')).toStdString(),
                           line.left(middle).toStdString(), "token", line.mid(middle).toStdString(),
                           corpus.file_name(row).toStdString(), std::to_string(corpus.line_number(row))}},
                         {"token_start", middle},
                         {"token_end", middle + 5}});
    }
    return rows;
}

QString input_path(const Input &input) { return QString::fromStdString(input.path); }

int project_make(const Input &input)
{
    const QString path = QString::fromStdString(input.option("output"));
    const int lines = std::stoi(input.option("lines", "1000000"));
    const int texts = std::stoi(input.option("texts", "0"));
    storage::ProjectPayload payload =
        texts > 0 ? corpus_project_of_texts(input.path, lines, texts) : corpus_project(input.path, lines);
    const auto clipboard_rows = static_cast<std::size_t>(std::stoul(input.option("clipboard-rows", "0")));
    if (clipboard_rows > 0) {
        payload.clipboard_rows = clipboard_of(payload.corpus_rows, clipboard_rows);
    }
    if (input.option("import-records", "no") == "yes") {
        const QStringList &names = payload.file_names;
        const QHash<QString, QString> hashes =
            corpus_import::transcript_content_hashes(payload.corpus_rows, QSet<QString>(names.begin(), names.end()));
        ordered_json records = ordered_json::object();
        for (const QString &name : names) {
            records[name.toStdString()] = ordered_json{{"original_filename", name.toStdString()},
                                                       {"source_type", "txt"},
                                                       {"import_method", "TXT"},
                                                       {"imported_at", "2026-01-05T09:30:00"},
                                                       {"wrapped_long_lines", false},
                                                       {"corrected_in_veldran", false},
                                                       {"content_sha256", hashes.value(name).toStdString()}};
        }
        payload.project_state["import_metadata"] = std::move(records);
    }
    QFile::remove(path);
    const Stopwatch watch;
    storage::save_project(path, payload);
    print_result(watch.seconds(), {{"rows", payload.corpus_rows.row_count()}});
    return 0;
}

int project_save(const Input &input)
{
    const storage::ProjectPayload payload = storage::load_project(input_path(input));
    const QString path = input_path(input) + ".save.veldran";
    QFile::remove(path);
    const Stopwatch watch;
    storage::save_project(path, payload);
    const double seconds = watch.seconds();
    QFile::remove(path);
    print_result(seconds, {{"rows", payload.corpus_rows.row_count()}});
    return 0;
}

int project_save_fast(const Input &input)
{
    storage::ProjectPayload payload = storage::load_project(input_path(input), storage::LoadOptions{true});
    payload.project_state["current_workspace"] = "words";
    const QString path = input_path(input) + ".fast.veldran";
    QFile::remove(path);
    const Stopwatch watch;
    if (!storage::save_project_from_existing(input_path(input), path, payload)) {
        std::fprintf(stderr, "the fast save did not apply\n");
        return 1;
    }
    const double seconds = watch.seconds();
    QFile::remove(path);
    print_result(seconds, {{"rows", payload.corpus_rows.row_count()}});
    return 0;
}

int project_load(const Input &input)
{
    const Stopwatch watch;
    const storage::ProjectPayload payload = storage::load_project(input_path(input));
    print_result(watch.seconds(), {{"rows", payload.corpus_rows.row_count()},
                                   {"texts", static_cast<std::size_t>(payload.file_names.size())}});
    return 0;
}

// The corpus as a user holds it after opening the project: the rows and, made at once
// as the window makes them after an open, every text's kept search form. Measured as the
// resident size the open leaves behind, with the rest of the project let go and freed
// memory given back, beside the corpus's size as UTF-8 (each line with its line break).
int corpus_resident(const Input &input)
{
    page_in_program_files();
    malloc_trim(0);
    const size_t before = resident_bytes().first;
    const struct mallinfo2 heap_before = mallinfo2();
    const Stopwatch watch;
    CorpusTable table = storage::load_project(input_path(input)).corpus_rows;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        segment->text_form();
    }
    const double seconds = watch.seconds();
    malloc_trim(0);
    const size_t after = resident_bytes().first;
    const struct mallinfo2 heap_after = mallinfo2();

    size_t utf8 = 0;
    size_t text_bytes = 0;
    size_t held = 0;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        utf8 += segment->text().to_utf8().size() + 1;
        text_bytes += segment->text().memory_bytes();
        held += segment->memory_bytes();
    }
    const size_t grown = after > before ? after - before : 0;
    const size_t heap = (heap_after.uordblks + heap_after.hblkhd) - (heap_before.uordblks + heap_before.hblkhd);
    const auto mb = [](size_t bytes) { return static_cast<double>(bytes) / 1e6; };
    const auto times = [&](size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(utf8); };
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"texts\": %zu, \"utf8_bytes\": %zu, \"memory\": \"resident "
                "+%.1f MB = %.3fx the %.1f MB of UTF-8 (target <= 1.3x); heap in use +%.1f MB = %.3fx; of it the "
                "texts %.1f MB = %.3fx, their line, speaker and comment tables %.1f MB = %.3fx\"}\n",
                seconds, table.row_count(), static_cast<size_t>(table.file_names().size()), utf8, mb(grown), times(grown), mb(utf8),
                mb(heap), times(heap), mb(text_bytes), times(text_bytes), mb(held - text_bytes),
                times(held - text_bytes));
    return 0;
}

int quick_check(const Input &input)
{
    const Stopwatch watch;
    storage::inspect_project(input_path(input));
    print_result(watch.seconds(), {{"ok", 1}});
    return 0;
}

const Registration make_registration("project_make", project_make);
const Registration save_registration("project_save", project_save);
const Registration fast_registration("project_save_fast", project_save_fast);
const Registration load_registration("project_load", project_load);
const Registration check_registration("quick_check", quick_check);
const Registration resident_registration("corpus_resident", corpus_resident);

}  // namespace
}  // namespace veldran::bench
