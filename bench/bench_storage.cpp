// Project storage on a project of 1,000,000 transcript lines built from the corpus (its
// files repeated under new names until there are enough lines): the full save, the fast
// save, loading, and the quick check that inspection runs. The project file lives beside
// the corpus folder; project_save writes it, the others read it.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "storage/vdn_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace veldran::bench {
namespace {

constexpr int kLines = 1000000;

QString project_path(const std::string &folder) { return QString::fromStdString(folder) + "-project.veldran"; }

storage::ProjectPayload corpus_project(const std::string &folder)
{
    const auto files = read_corpus(folder);
    storage::ProjectPayload payload;
    std::vector<CorpusTable::SegmentPtr> segments;
    int lines_left = kLines;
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
            lines_left -= lines.size();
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

void report(double seconds, std::size_t rows, const QString &path)
{
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"bytes\": %lld}\n", seconds, rows,
                static_cast<long long>(QFileInfo(path).size()));
}

int project_save(const std::string &folder)
{
    const storage::ProjectPayload payload = corpus_project(folder);
    const QString path = project_path(folder);
    QFile::remove(path);
    const Stopwatch watch;
    storage::save_project(path, payload);
    report(watch.seconds(), payload.corpus_rows.row_count(), path);
    return 0;
}

int project_save_fast(const std::string &folder)
{
    const QString source = project_path(folder);
    const QString path = source + ".fast.veldran";
    storage::ProjectPayload payload = storage::load_project(source, storage::LoadOptions{true});
    payload.project_state["current_workspace"] = "words";
    QFile::remove(path);
    const Stopwatch watch;
    if (!storage::save_project_from_existing(source, path, payload)) {
        std::fprintf(stderr, "the fast save did not apply\n");
        return 1;
    }
    report(watch.seconds(), payload.corpus_rows.row_count(), path);
    return 0;
}

int project_load(const std::string &folder)
{
    const QString path = project_path(folder);
    const Stopwatch watch;
    const storage::ProjectPayload payload = storage::load_project(path);
    report(watch.seconds(), payload.corpus_rows.row_count(), path);
    return 0;
}

int quick_check(const std::string &folder)
{
    const QString path = project_path(folder);
    const Stopwatch watch;
    storage::inspect_project(path);
    report(watch.seconds(), 0, path);
    return 0;
}

const Registration save_registration("project_save", project_save);
const Registration fast_registration("project_save_fast", project_save_fast);
const Registration load_registration("project_load", project_load);
const Registration check_registration("quick_check", quick_check);

}  // namespace
}  // namespace veldran::bench
