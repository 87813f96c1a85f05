// Project storage on a project of transcript lines built once from the corpus (its files
// repeated under new names until there are enough lines): the full save, the fast save,
// loading, and the inspection every open runs. project_make writes the project that the
// other figures read.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "storage/vdn_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>

namespace veldran::bench {
namespace {

storage::ProjectPayload corpus_project(const std::string &folder, int line_limit)
{
    const auto files = read_corpus(folder);
    storage::ProjectPayload payload;
    std::vector<CorpusTable::SegmentPtr> segments;
    int lines_left = line_limit;
    for (int round = 1; lines_left > 0 && !files.empty(); ++round) {
        for (const auto &file : files) {
            if (lines_left == 0) {
                break;
            }
            QStringList lines =
                QString::fromUtf8(file.second.data(), static_cast<int>(file.second.size())).split(QLatin1Char('\n'));
            if (!lines.isEmpty() && lines.last().isEmpty()) {
                lines.removeLast();
            }
            if (lines.size() > lines_left) {
                lines = lines.mid(0, lines_left);
            }
            lines_left -= static_cast<int>(lines.size());
            QString name = QFileInfo(QString::fromStdString(file.first)).fileName();
            if (round > 1) {
                name += QStringLiteral(" (%1)").arg(round);
            }
            payload.file_names << name;
            const CorpusTable rows = build_corpus_rows(name, lines);
            segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
        }
    }
    payload.corpus_rows = CorpusTable::from_segments(std::move(segments));
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"current_workspace", "search"}};
    return payload;
}

QString input_path(const Input &input) { return QString::fromStdString(input.path); }

int project_make(const Input &input)
{
    const QString path = QString::fromStdString(input.option("output"));
    const storage::ProjectPayload payload = corpus_project(input.path, std::stoi(input.option("lines", "1000000")));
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
    print_result(watch.seconds(), {{"rows", payload.corpus_rows.row_count()}});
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

}  // namespace
}  // namespace veldran::bench
