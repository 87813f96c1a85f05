// How an import ends: its summary, the synchronous import of files, and the Import
// workspace's busy state and timing line.

#include "window/core/main_window.h"

#include "base/python_number.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ci = veldran::corpus_import;

void Main::show_import_summary(const std::vector<ImportOutcome> &outcomes, bool force)
{
    if (import_summary_handler) {
        import_summary_handler(outcomes, force);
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
        auto conflict = resolve_external_import_conflict(std::move(prepared));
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
        apply_reviewed_text(candidate);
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

void Main::set_import_controls_busy(bool busy)
{
    for (QWidget *button : {static_cast<QWidget *>(btn_import_text), static_cast<QWidget *>(btn_import_clear)}) {
        if (button != nullptr) {
            button->setEnabled(!busy);
        }
    }
    if (lineEdit_FileName != nullptr) {
        lineEdit_FileName->setReadOnly(busy);
    }
    if (plainTextEdit != nullptr) {
        plainTextEdit->setReadOnly(busy);
    }
}

namespace {

QString seconds_text(const std::optional<double> &seconds)
{
    return seconds ? QString::fromStdString(veldran::py::format_fixed(*seconds, 2)) + QStringLiteral(" s")
                   : QStringLiteral("\u2014");
}

}  // namespace

void Main::update_import_time_label()
{
    if (calm_import_time_label.isNull()) {
        return;
    }
    QString summary = QStringLiteral("Time: Paste ") + seconds_text(_last_import_paste_seconds) +
                      QStringLiteral(" \u00B7 Import ") + seconds_text(_last_import_elapsed_seconds);
    QString tooltip;
    if (_last_import_elapsed_seconds && !_last_import_phase_times.empty()) {
        auto slowest = _last_import_phase_times.begin();
        QStringList lines{QStringLiteral("Import processing breakdown (dialog time excluded):")};
        for (auto entry = _last_import_phase_times.begin(); entry != _last_import_phase_times.end(); ++entry) {
            if (entry->second > slowest->second) {
                slowest = entry;
            }
            lines << entry->first + QStringLiteral(": ") + seconds_text(entry->second);
        }
        summary +=
            QStringLiteral(" \u00B7 Slowest: ") + slowest->first + QLatin1Char(' ') + seconds_text(slowest->second);
        tooltip = lines.join(QLatin1Char('\n'));
    }
    calm_import_time_label->setToolTip(tooltip);
    calm_import_time_label->setText(summary);
}

void Main::finish_pasted_import_timing(std::optional<double> elapsed_seconds)
{
    const double waited = finish_import_prompt_timing();
    if (!elapsed_seconds) {
        return;
    }
    const double shown = std::max(0.0, *elapsed_seconds - waited);
    _last_import_elapsed_seconds = shown;
    _last_import_phase_times = veldran::OrderedMap<QString, double>{{QStringLiteral("Background import"), shown}};
    update_import_time_label();
}
