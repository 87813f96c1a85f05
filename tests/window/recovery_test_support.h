/*
 * Builds tiny projects whose lines begin with a marker word and saves them in the shape of
 * recovery copies. write_copy fills a payload through project_with and corpus_with, adds the
 * recovery keys to its project state and saves it. After a load, marker_of reads the first word of
 * the first line back, so a test can tell which copy it was given.
 */
#pragma once

// Small projects and copies for the recovery tests, written with storage's own save.

#include "analysis/corpus/corpus_table.h"
#include "storage/vdn_storage.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace recovery_test {

// A corpus of one text with `lines` lines whose words carry `marker`.
inline veldran::CorpusTable corpus_with(const QString &marker, int lines = 2,
                                        const QString &file_name = QStringLiteral("interview.txt"))
{
    std::vector<veldran::CorpusRow> rows;
    for (int i = 0; i < lines; ++i) {
        veldran::CorpusRow row;
        row.file_name = file_name;
        row.line_number = i + 1;
        row.speaker_name = QStringList{QStringLiteral("*A")};
        row.current_line = marker + QStringLiteral(" line ") + QString::number(i + 1);
        rows.push_back(row);
    }
    // The neighbours need a second pass, since a row's next line does not exist yet while the rows
    // are being made. The first row keeps an empty pre_line and the last an empty next_line.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            rows[i].pre_line = rows[i - 1].current_line;
        }
        if (i + 1 < rows.size()) {
            rows[i].next_line = rows[i + 1].current_line;
        }
    }
    return veldran::CorpusTable::from_rows(rows);
}

inline veldran::storage::ProjectPayload project_with(const QString &marker)
{
    veldran::storage::ProjectPayload payload;
    payload.corpus_rows = corpus_with(marker);
    payload.file_names = payload.corpus_rows.file_names();
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    return payload;
}

// A copy as the window writes it; a missing value leaves its key out.
struct CopyState {
    std::optional<QString> source_path;
    // Kept as JSON and not as a number, so a test can also store a value of another type.
    std::optional<veldran::ordered_json> created_ns;
    QString project_name = QStringLiteral("Untitled");
};

inline void write_copy(const QString &path, const QString &marker, const CopyState &state)
{
    veldran::storage::ProjectPayload payload = project_with(marker);
    payload.project_state = veldran::ordered_json::object();
    if (state.source_path) {
        payload.project_state["__recovery_source_path"] = state.source_path->toStdString();
    }
    payload.project_state["__recovery_project_name"] = state.project_name.toStdString();
    if (state.created_ns) {
        payload.project_state["__recovery_created_ns"] = *state.created_ns;
    }
    veldran::storage::save_project(path, payload);
}

inline QString marker_of(const veldran::storage::ProjectPayload &payload)
{
    return payload.corpus_rows.empty() ? QString()
                                       : payload.corpus_rows.current_line(0).section(QLatin1Char(' '), 0, 0);
}

}  // namespace recovery_test
