// The performance record: one content-free timing record per operation the user waited
// for, shown per workspace and appended to an optional log. Records hold names, times and
// counts only, never corpus text, file names, speaker codes or paths.

#include "window/core/diagnostics_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include "window/services/services_area.h"

#include "analysis/statistics/corpus_statistics.h"
#include "base/python_number.h"

#include <QFile>
#include <QHash>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

// The workspace an operation's timing is shown in; others show as the global entry.
QString performance_workspace(const QString &operation)
{
    // Built once, on the first call. Keys are matched exactly, case included, against the
    // operation name that record_performance receives, so renaming an operation there moves its
    // timing to the global entry unless its key changes too.
    static const QHash<QString, QString> workspaces{
        {QStringLiteral("Dududividur"), QStringLiteral("search")},
        {QStringLiteral("Word list"), QStringLiteral("words")},
        {QStringLiteral("Sequences"), QStringLiteral("sequences")},
        {QStringLiteral("Statistics"), QStringLiteral("stats")},
        {QStringLiteral("Transcript"), QStringLiteral("file")},
        {QStringLiteral("Import"), QStringLiteral("import")},
    };
    // An operation not in the table gives a null string, which stands for the global entry.
    return workspaces.value(operation);
}

QString two_decimals(double seconds) { return QString::fromStdString(veldran::py::format_fixed(seconds, 2)); }

QString grouped(long long count) { return QString::fromStdString(veldran::py::group_thousands(count)); }

// A count made an integer toward zero and at least 0.
std::int64_t non_negative_count(double count)
{
    // NaN is asked for by name because it compares false with everything and would slip past the
    // second test. The cap of 9.0e18 lies just under the 64-bit maximum of about 9.22e18, so
    // infinity converts as well; 2.9 becomes 2.
    if (std::isnan(count) || count <= 0) {
        return 0;
    }
    return veldran::py::to_int(std::min(count, 9.0e18));
}

}  // namespace

// Builds the record as JSON and, from the same values, the text a person reads, then gives both to
// the services area. With display false the record is still kept, but no entry is made and the
// workspace is not refreshed. The record is also returned to the caller.
veldran::ordered_json Main::record_performance(const QString &operation, double elapsed_seconds,
                                               const PerformancePhases &phases, bool success,
                                               const QString &project_path, bool display,
                                               std::optional<double> result_count)
{
    // max with 0.0 first: a NaN time reads as 0.0.
    const double elapsed = std::max(0.0, elapsed_seconds);
    veldran::ordered_json phase_record = veldran::ordered_json::object();
    for (const auto &phase : phases) {
        // Clamped like the total, so a negative or NaN phase reads as 0.0. Two phases of the same
        // name share one key, and the later time stands.
        phase_record[phase.first.toStdString()] = std::max(0.0, phase.second);
    }
    // The corpus word total is the last corpus statistics' overview, when there are any.
    const veldran::ordered_json corpus_words =
        statistics_shared().cached_corpus_statistics() != nullptr
            ? veldran::ordered_json(
                  static_cast<std::int64_t>(statistics_shared().cached_corpus_statistics()->overview.words))
            : veldran::ordered_json(nullptr);

    veldran::ordered_json record = veldran::ordered_json::object();
    record["timestamp"] = shared_state._local_now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString();
    record["operation"] = operation.toStdString();
    record["elapsed_seconds"] = elapsed;
    record["success"] = success;
    record["phases"] = phase_record;
    // With no corpus table loaded the count is 0, not null; the missing file list below is treated
    // alike.
    record["corpus_rows"] = static_cast<std::int64_t>(
        shared_state.combined_files_lines ? shared_state.combined_files_lines->row_count() : 0);
    record["corpus_words"] = corpus_words;
    record["text_files"] = static_cast<std::int64_t>(listview_files_conc != nullptr ? listview_files_conc->count() : 0);
    record["speakers"] = static_cast<std::int64_t>(shared_state.actual_speaker_code_names.size());
    // A count handed in wins over the one looked up by operation. NaN or a negative number handed
    // in becomes 0, while null is kept for an operation whose count is not known.
    if (result_count) {
        record["result_count"] = non_negative_count(*result_count);
    } else {
        const std::optional<std::int64_t> counted = diagnostic_result_count(operation);
        record["result_count"] = counted ? veldran::ordered_json(*counted) : veldran::ordered_json(nullptr);
    }
    const QString measured =
        !project_path.isEmpty() ? project_path : shared_state.veldran_file_name.value_or(QString());
    // Three outcomes to tell apart: with no path at all the key is absent, with a path that stat
    // cannot read it is null, and otherwise it holds the size in bytes. The path itself stays out
    // of the record.
    if (!measured.isEmpty()) {
        struct stat status {};
        if (::stat(QFile::encodeName(measured).constData(), &status) == 0) {
            record["project_size_bytes"] = static_cast<std::int64_t>(status.st_size);
        } else {
            record["project_size_bytes"] = nullptr;
        }
    }

    QStringList details{operation + QStringLiteral(": ") + two_decimals(elapsed) + QStringLiteral(" seconds"),
                        QStringLiteral("Status: ") +
                            (success ? QStringLiteral("Completed") : QStringLiteral("Failed"))};
    // Reads the phases back from the record, so the text shows the clamped times and not the raw
    // ones.
    for (auto phase = phase_record.begin(); phase != phase_record.end(); ++phase) {
        details.append(QString::fromStdString(phase.key()) + QStringLiteral(": ") +
                       two_decimals(phase.value().get<double>()) + QStringLiteral(" seconds"));
    }
    details.append(QStringLiteral("Corpus rows: ") + grouped(record["corpus_rows"].get<long long>()));
    // Left out when no corpus statistics exist; a null value cannot be read as a number.
    if (!corpus_words.is_null()) {
        details.append(QStringLiteral("Corpus words: ") + grouped(corpus_words.get<long long>()));
    }
    details.append(QStringLiteral("Text files: ") + grouped(record["text_files"].get<long long>()));
    details.append(QStringLiteral("Speakers: ") + grouped(record["speakers"].get<long long>()));

    std::optional<QPair<QString, QString>> entry;
    if (display) {
        // The first half is the short line, such as "Import: 1.23 s"; the second is the full
        // details, one per line.
        entry = QPair<QString, QString>{operation + QStringLiteral(": ") + two_decimals(elapsed) + QStringLiteral(" s"),
                                        details.join(QLatin1Char('\n'))};
    }
    // Comes before the workspace refresh, so that what is redrawn can already include this record.
    services_part()._services_area->keep_performance_record(record, performance_workspace(operation), entry);
    if (display) {
        shell_shared().refresh_current_workspace_performance();
    }

    // Set before the marker is refreshed, so that the refresh runs with this operation as the last
    // action. Both happen whatever display and success say.
    services_shared().last_diagnostic_action() = _diagnostic_operation_name(operation);
    diagnostics_shared().refresh_crash_diagnostics_marker();
    return record;
}
