// How an import ends: its summary, the synchronous import of files, and the Import
// workspace's busy state.

#include "window/core/main_window.h"

#include "window/import/import_area.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ci = veldran::corpus_import;

void Main::show_import_summary(const std::vector<ImportOutcome> &outcomes, bool force)
{
    if (const ImportArea::SummaryHandler &handler = _import_area->summary_handler()) {
        handler(outcomes, force);
        return;
    }
    const ci::ImportSummary summary = ci::import_summary(outcomes, force);
    if (summary.kind == ci::ImportSummary::Kind::Notice) {
        display_info_box(summary.notice);
    } else if (summary.kind == ci::ImportSummary::Kind::Summary) {
        show_expandable_summary(QStringLiteral("Import Summary"), summary.statement, QString(), summary.details,
                                {{QStringLiteral("OK"), int(QMessageBox::Ok)}}, int(QMessageBox::Ok),
                                int(QMessageBox::Ok),
                                summary.has_problems ? QMessageBox::Warning : QMessageBox::Information);
    }
}

std::optional<std::vector<Main::ImportOutcome>> Main::import_text_files(const QStringList &files)
{
    if (files.isEmpty()) {
        return std::nullopt;
    }
    std::vector<ImportOutcome> outcomes;
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        const auto skip = [&outcomes, &name](const QString &detail) {
            outcomes.push_back(ImportOutcome{name, QStringLiteral("skipped"), detail});
        };
        const QString suffix = ci::casefold_text(ci::split_last_extension(name).suffix);
        if (suffix != QLatin1String(".txt") && suffix != QLatin1String(".docx")) {
            skip(QStringLiteral("unsupported file type"));
            continue;
        }
        ImportCandidate prepared;
        try {
            prepared = ci::prepare_import_candidate(path, nullptr, _local_now);
        } catch (const veldran::Error &error) {
            // The reading, decoding and naming failures the user can act on; anything
            // else ends the import.
            outcomes.push_back(ImportOutcome{name, QStringLiteral("problem"), QString::fromUtf8(error.what())});
            continue;
        }
        auto conflict = _import_area->resolve_external_import_conflict(std::move(prepared));
        if (!conflict) {
            skip(QStringLiteral("cancelled"));
            continue;
        }
        ImportCandidate candidate = std::move(conflict->first);
        const std::optional<QString> replace_name = conflict->second;
        _last_reviewed_text.reset();
        if (resolve_formatting_errors(candidate.errors, candidate.file_name, candidate.review_text, name) !=
            QLatin1String("import")) {
            skip(QStringLiteral("review cancelled"));
            continue;
        }
        _import_area->apply_reviewed_text(candidate);
        auto attributed = resolve_missing_speaker_attribution(candidate);
        if (!attributed) {
            skip(QStringLiteral("speaker choice cancelled"));
            continue;
        }
        auto resolved = resolve_speaker_code_conflicts(*attributed, replace_name);
        if (!resolved) {
            skip(QStringLiteral("speaker identity not confirmed"));
            continue;
        }
        commit_import_candidate(*resolved, replace_name);
        outcomes.push_back(ImportOutcome{resolved->file_name, QStringLiteral("imported"), QString()});
    }
    QCoreApplication::processEvents();
    show_import_summary(outcomes, files.size() > 1);
    return outcomes;
}
