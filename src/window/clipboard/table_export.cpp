// Exporting a result table to CSV: the refusals, the destination chooser, the immediate
// write of small tables and the sliced job of large ones.

#include "window/clipboard/clipboard_area.h"

#include "base/error.h"
#include "window/clipboard/clipboard_host.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/unicode.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/csv_export.h"
#include "models/csv_export_job.h"
#include "widgets/veldran_export_progress_popup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Shared by the refusals for an empty row choice, a job with nothing to do and an empty snapshot,
// so the three read alike.
const QString &no_selected_rows_text()
{
    static const QString text = QStringLiteral("There are no selected results to export.");
    return text;
}

// A path's last component split as a file system path splits it: the suffix runs from the
// last dot, a lone dot at the end included ("report." has the suffix "."), unless only dots
// stand before it (".hidden" and "..x" have none).
std::pair<QString, QString> stem_and_suffix(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // One character other than a dot before the last dot is enough to split there: "a.b.csv" gives
    // "a.b" and ".csv". Without a dot the index is -1, the loop never runs and the whole name is
    // the stem.
    for (int index = 0; index < dot; ++index) {
        if (name.at(index) != QLatin1Char('.')) {
            return {name.left(dot), name.mid(dot)};
        }
    }
    return {name, QString()};
}

using veldran::window_forms::casefolded;

bool path_exists(const QString &path) { return QFileInfo::exists(path); }

// The wait cursor for the writing step only, put back however the step ends.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so one restore must answer each set; a copy of this
    // object would restore twice, hence the deleted copies.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace

std::optional<QString> ClipboardArea::choose_csv_export_path(const QString &suggested_filename)
{
    return choose_export_path(suggested_filename, QStringLiteral("Export CSV"),
                              QStringLiteral("CSV Files (*.csv);;All Files (*)"), QStringLiteral(".csv"));
}

std::optional<QString> ClipboardArea::choose_xlsx_export_path(const QString &suggested_filename)
{
    return choose_export_path(suggested_filename, QStringLiteral("Export Complete Corpus Statistics"),
                              QStringLiteral("Excel Workbooks (*.xlsx);;All Files (*)"), QStringLiteral(".xlsx"));
}

// Proposes a name not yet taken, lets the user choose, forces the extension and asks before
// replacing. No value means the user closed the chooser or declined the replacement, and callers
// then write nothing. `extension` must be lower case with its dot, since it is compared with a
// casefolded suffix.
std::optional<QString> ClipboardArea::choose_export_path(const QString &suggested_filename, const QString &title,
                                                         const QString &filter, const QString &extension)
{
    QString proposed = _host.suggested_output_path(suggested_filename);
    if (path_exists(proposed)) {
        const QFileInfo info(proposed);
        const auto [stem, suffix] = stem_and_suffix(info.fileName());
        const QDir folder = info.dir();
        // With "Clipboard.csv" taken at 14:05 the proposal becomes "Clipboard — 14-05.csv", and if
        // that is taken too, "Clipboard — 14-05 (2).csv". The hyphen stands in the time because
        // Windows allows no colon in file names.
        const QString timed_stem =
            stem + QStringLiteral(" \u2014 ") + _host.local_now().toString(QStringLiteral("HH-mm"));
        proposed = folder.filePath(timed_stem + suffix);
        for (qint64 counter = 2; path_exists(proposed); ++counter) {
            // Joined, not substituted: a name may itself hold "%1".
            proposed = folder.filePath(timed_stem + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')') +
                                       suffix);
        }
    }
    const QString chosen = _host.choose_save_file(title, proposed, filter, false);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // Remembered as soon as a path is chosen, so the folder is kept even when the replacement is
    // then declined.
    _host.remember_output_directory(chosen);
    QString destination = chosen;
    const QFileInfo chosen_info(chosen);
    const auto [stem, suffix] = stem_and_suffix(chosen_info.fileName());
    // "Report.CSV" stays as typed, while "report.txt" and "report." both become "report.csv", and
    // a bare "report" gains the extension.
    if (casefolded(suffix) != extension) {
        // Cutting the name off the chosen text keeps the folder as the chooser wrote it:
        // "/out/report.txt" loses its last 10 characters and leaves "/out/".
        const QString folder = chosen.left(chosen.size() - chosen_info.fileName().size());
        destination = folder + stem + extension;
    }
    // Asked about the final path, after the extension is settled: choosing "data" may land on an
    // existing "data.csv" that the chooser was never asked about.
    if (path_exists(destination)) {
        const QString question = QStringLiteral("\u201C") + QFileInfo(destination).fileName() +
                                 QStringLiteral("\u201D already exists. Do you want to replace it?");
        // Any answer but Yes, a dismissed question included, leaves the existing file alone.
        if (_host.ask_yes_no(QStringLiteral("Replace Existing File"), question, QMessageBox::No) != QMessageBox::Yes) {
            return std::nullopt;
        }
    }
    return destination;
}

// The hooks a job reports through, short of the three for progress, which start_csv_export_job
// adds once it has a popup cell. They capture `this`, so the area must outlive whatever holds
// them.
veldran::models::CsvExportHooks ClipboardArea::csv_export_hooks()
{
    veldran::models::CsvExportHooks hooks;
    hooks.show_toast = [this](const QString &text, int milliseconds) { _context.show_toast(text, milliseconds); };
    hooks.display_file_status = [this](const QString &text) { _host.display_file_status(text); };
    hooks.record_performance = [this](const QString &operation, double seconds, bool success,
                                      std::int64_t result_count) {
        _host.record_performance(operation, seconds, success, static_cast<double>(result_count));
    };
    hooks.finish_heavy_operation = [this](const QString &key) { _host.finish_heavy_operation(key); };
    hooks.clock = [this] { return _host.clock_seconds(); };
    return hooks;
}

// Builds the job and its popup, wires them and starts the job. It returns false when another job
// is held or there is nothing to write; the caller that was granted the operation then has to
// finish it.
bool ClipboardArea::start_csv_export_job(const QString &operation_key, QAbstractItemModel *model,
                                         const QString &destination, const veldran::models::CsvExportOptions &options,
                                         std::function<void()> success_callback)
{
    // Checked again although export_model_to_csv has checked: the chooser, or a wait in the queue,
    // lies between that check and this call, and another export may have begun meanwhile.
    if (!_csv_export_job.isNull()) {
        return false;
    }
    // The popup is made for the job's row count, which the job computes: the hooks reach it
    // through this cell.
    auto popup = std::make_shared<QPointer<VeldranExportProgressPopup>>();
    veldran::models::CsvExportHooks hooks = csv_export_hooks();
    // The cell is empty until the popup is made and again after hide_progress, so a report
    // arriving outside that span is dropped.
    hooks.set_progress = [popup](std::int64_t processed, std::int64_t total) {
        if (!popup->isNull()) {
            (*popup)->setProgress(processed, total);
        }
    };
    hooks.show_progress = [this, popup] {
        if (!popup->isNull()) {
            _host.show_export_progress(popup->data());
        }
    };
    hooks.hide_progress = [this, popup] {
        _host.hide_export_progress(popup->data());
        *popup = nullptr;
    };
    auto *job = new veldran::models::CsvExportJob(_context.context_window(), model, destination, std::move(hooks),
                                                  options, operation_key);
    *popup = new VeldranExportProgressPopup(static_cast<double>(job->total()), _context.context_window());
    // Neither object is kept or started here, and `_csv_export_job` stays unset, so this attempt
    // does not block the next export.
    if (job->total() == 0) {
        (*popup)->deleteLater();
        job->deleteLater();
        _host.display_file_status(no_selected_rows_text());
        return false;
    }
    QObject::connect(popup->data(), &VeldranExportProgressPopup::canceled, job, [job] { job->cancel(); });
    // Set before start(), so that a second export asked for while this one runs meets the guards
    // above.
    _csv_export_job = job;
    if (success_callback) {
        // A run that ends without success skips the callback, so a clipboard due to be cleared
        // after export keeps its rows. Connected before start(), so that even an end reached
        // inside it is heard.
        QObject::connect(job, &veldran::models::CsvExportJob::finished, _context.context_window(),
                         [callback = std::move(success_callback)](bool ok) {
                             if (ok) {
                                 callback();
                             }
                         });
    }
    job->start();
    return true;
}

// Refuses what cannot be exported before opening the chooser, then hands large exports to a job
// and writes small ones at once. True means written, started or left with the host to start, so
// only `success_callback` tells that a large file is complete.
bool ClipboardArea::export_model_to_csv(QAbstractItemModel *model, const QString &suggested_filename,
                                        const veldran::models::CsvExportOptions &options, const QString &empty_message,
                                        std::function<void()> success_callback)
{
    auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model);
    const QString key = clipboard ? QStringLiteral("clipboard_export") : QStringLiteral("csv_export");
    const QString operation_label = clipboard ? QStringLiteral("Clipboard export") : QStringLiteral("CSV export");
    // Asking again while the same kind of export still waits withdraws it instead of queueing a
    // second one.
    if (_host.heavy_operation_is_queued(key)) {
        return _host.cancel_queued_heavy_operation(key, operation_label);
    }
    if (!_csv_export_job.isNull()) {
        _context.show_toast(QStringLiteral("A CSV export is already in progress."));
        return false;
    }
    // A null model matches no branch, leaves the count at 0 and is refused as empty.
    std::int64_t row_count = 0;
    if (clipboard) {
        row_count = clipboard->total_row_count();
    } else if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        row_count = concordance->total_row_count();
    } else if (model) {
        row_count = model->rowCount();
    }
    if (row_count == 0) {
        _host.display_file_status(empty_message);
        return false;
    }
    // An unset `rows` means the whole table; a set but empty one means a choice of nothing, which
    // must not export everything.
    if (options.rows && options.rows->empty()) {
        _host.display_file_status(no_selected_rows_text());
        return false;
    }
    const std::optional<QString> destination = choose_csv_export_path(suggested_filename);
    if (!destination) {
        return false;
    }
    // The choice decides the route, not the table: 5 rows picked from 100,000 count as 5.
    const std::int64_t export_count = options.rows ? static_cast<std::int64_t>(options.rows->size()) : row_count;

    if (export_count >= CSV_PROGRESS_EXPORT_THRESHOLD) {
        // The starter may run after this call has returned, so it watches the model through a
        // QPointer, which turns null if the model is deleted, and holds its own copies of the
        // rest.
        const QPointer<QAbstractItemModel> held(model);
        std::function<bool()> starter = [this, key, held, destination = *destination, options, success_callback]() {
            return start_csv_export_job(key, held.data(), destination, options, success_callback);
        };
        // True lets the export start here, and a start that fails must give the operation back. On
        // false the starter is left with the host.
        if (_host.request_heavy_operation(key, operation_label, starter)) {
            if (!starter()) {
                _host.finish_heavy_operation(key);
                return false;
            }
        }
        return true;
    }

    // Taken after the chooser closes, so the user's time in it is not counted.
    const double started = _host.clock_seconds();
    _host.begin_diagnostic_operation(key, QStringLiteral("writing"));
    std::int64_t written = 0;
    {
        // The block ends before the toast and the callback, which therefore run under the ordinary
        // cursor.
        const WaitCursor wait_cursor;
        try {
            const veldran::models::CsvSnapshot snapshot = veldran::models::model_csv_snapshot(model, options);
            if (snapshot.values.empty()) {
                _host.finish_diagnostic_operation(key, QStringLiteral("cancelled"));
                _host.display_file_status(no_selected_rows_text());
                return false;
            }
            veldran::models::write_csv_atomic(*destination, snapshot.headers, snapshot.values);
            written = static_cast<std::int64_t>(snapshot.values.size());
        } catch (const std::exception &error) {
            _host.finish_diagnostic_operation(key, QStringLiteral("failed"));
            _host.display_file_status(QStringLiteral("VELDRAN could not export the CSV file.\n\n") +
                                      QString::fromStdString(veldran::error_message(error)));
            return false;
        }
    }
    // Both values go into one arg() call, which replaces them in a single pass: a file name
    // holding "%1" is shown as it is.
    _context.show_toast(
        QStringLiteral("Exported %1 row(s) to %2.").arg(QString::number(written), QFileInfo(*destination).fileName()),
        6000);
    // Runs only once the file is written, and before the time is recorded, so its own work counts
    // in the duration.
    if (success_callback) {
        success_callback();
    }
    _host.record_performance(operation_label, _host.clock_seconds() - started, true, static_cast<double>(written));
    _host.finish_diagnostic_operation(key, QStringLiteral("completed"));
    return true;
}

bool ClipboardArea::export_clipboard(bool selected_only, bool clear_after_success)
{
    veldran::models::CsvExportOptions options;
    // Without `selected_only` the rows stay unset, which exports the whole clipboard.
    if (selected_only) {
        const std::vector<int> selected = selected_rows();
        if (selected.empty()) {
            _host.display_file_status(QStringLiteral("Select one or more clipboard rows first."));
            return false;
        }
        options.rows.emplace(selected.begin(), selected.end());
    }
    options.maximum_columns = 6;
    const QString filename = _host.suggested_csv_filename(
        selected_only ? QStringLiteral("Clipboard \u2014 Selected") : QStringLiteral("Clipboard"), QString());
    std::function<void()> callback;
    if (clear_after_success) {
        // Left empty when nothing is to be cleared; both export routes test the callback before
        // using it.
        callback = [this] { clear_after_successful_export(); };
    }
    return export_model_to_csv(store_model(), filename, options, QStringLiteral("The VELDRAN Clipboard is empty."),
                               std::move(callback));
}
