/*
 * Exports a table in slices run by zero-delay timers, so the event loop gets its turn between
 * them. The constructor fixes columns, headers, row order and total and starts watching the model.
 * start() must come next, as it creates the file writer; then _write_next_batch schedules itself
 * until processed_ reaches total_. Completion, failure and cancelling each set finished_, so the
 * job ends once, and all of them pass through _release, which reports the result and schedules the
 * job's deletion.
 */
#include "models/csv_export_job.h"

#include "base/atomic_file.h"
#include "base/error.h"
#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/model_values.h"
#include "models/word_list_table_model.h"

#include <algorithm>

#include <QFileInfo>
#include <QTimer>

#include <chrono>

namespace veldran::models {

CsvExportJob::CsvExportJob(QObject *owner, QAbstractItemModel *model, const QString &destination, CsvExportHooks hooks,
                           const CsvExportOptions &options, const QString &operation_key)
    : QObject(owner), owner_(owner), model_(model), destination_(destination), operation_key_(operation_key),
      hooks_(std::move(hooks))
{
    started_at_ = now();
    // Without a model the total stays 0, and the first slice ends the job at its check of model_,
    // so no file is put in place.
    if (!model)
        return;
    column_count_ = csv_column_count(*model, options.maximum_columns);
    headers_ = csv_headers(*model, column_count_, options.header_overrides);
    auto *clipboard = qobject_cast<ClipboardTableModel *>(model);
    auto *concordance = qobject_cast<ConcordanceTableModel *>(model);
    use_result_rows_ = clipboard != nullptr || concordance != nullptr;
    // With every row exported no list is built: row_order_ stays unset and a position is itself
    // the row number.
    if (!options.rows) {
        total_ = clipboard     ? clipboard->total_row_count()
                 : concordance ? concordance->total_row_count()
                               : model->rowCount();
    } else if (use_result_rows_ && !options.result_rows) {
        // Rows of the shown page are turned into global rows now, because the page may change
        // before their slice runs. Rows off the page give a negative number and are dropped, so
        // the total can be smaller than the list given.
        row_order_.emplace();
        for (const std::int64_t view_row : *options.rows) {
            const std::int64_t global = clipboard ? clipboard->global_row_for_view(static_cast<int>(view_row))
                                                  : concordance->result_row_for_view(view_row);
            if (global >= 0)
                row_order_->push_back(global);
        }
        total_ = static_cast<std::int64_t>(row_order_->size());
    } else {
        row_order_ = options.rows;
        total_ = static_cast<std::int64_t>(row_order_->size());
    }
    // Rows read by position lose their meaning when the table is reset, re-sorted or
    // shortened; clipboard rows are global, and only a change of the clipboard's content
    // moves them (its page resets do not).
    if (clipboard) {
        connect(clipboard, &ClipboardTableModel::contentChanged, this, &CsvExportJob::rows_changed_meaning);
    } else if (concordance) {
        // Result rows keep their meaning over page changes; a sort, a restore or new
        // results install another row container.
        const void *rows_identity = concordance->rows().get();
        connect(concordance, &QAbstractItemModel::modelReset, this, [this, concordance, rows_identity] {
            if (concordance->rows().get() != rows_identity)
                rows_changed_meaning();
        });
    } else {
        // The total and the positions were fixed above. If rows 0 to 4 are written and a row is
        // then inserted at 3, position 5 would show the old row 4 a second time.
        connect(model, &QAbstractItemModel::modelReset, this, &CsvExportJob::rows_changed_meaning);
        connect(model, &QAbstractItemModel::layoutChanged, this, &CsvExportJob::rows_changed_meaning);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CsvExportJob::rows_changed_meaning);
        connect(model, &QAbstractItemModel::rowsInserted, this, &CsvExportJob::rows_changed_meaning);
    }
}

CsvExportJob::~CsvExportJob() = default;

double CsvExportJob::now() const
{
    if (hooks_.clock)
        return hooks_.clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Only a flag is set, so nothing is torn down inside the model's own signal; the next slice sees
// it and fails the job.
void CsvExportJob::rows_changed_meaning() { rows_changed_ = true; }

std::int64_t CsvExportJob::row_at(std::int64_t position) const
{
    return row_order_ ? (*row_order_)[static_cast<size_t>(position)] : position;
}

QStringList CsvExportJob::_row_values(std::int64_t row) const
{
    QAbstractItemModel *model = model_.data();
    if (!model)
        return {};
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model))
        return concordance->result_csv_values(row, column_count_);
    // The concordance case has been handled above, so the flag can only mean a clipboard here, and
    // the static cast relies on that.
    if (use_result_rows_)
        return static_cast<ClipboardTableModel *>(model)->result_csv_values(row, column_count_);
    QStringList values;
    for (int column = 0; column < column_count_; ++column)
        values << csv_cell_text(*model, static_cast<int>(row), column);
    return values;
}

void CsvExportJob::_append_row(CsvRecordWriter &writer, std::int64_t row) const
{
    // A word list's cells are read directly: the same texts as through data() and the
    // cell rule, without a variant per cell.
    if (auto *words = qobject_cast<WordListTableModel *>(model_.data())) {
        const WordListTableModel::RowView record = words->row_record(static_cast<int>(row));
        const std::vector<int> &frequencies = words->frequency_columns();
        for (int column = 0; column < column_count_; ++column) {
            // A record shorter than the header row is filled up with empty fields, so each line
            // keeps the same number of columns.
            if (static_cast<size_t>(column) >= record.size()) {
                writer.field(QStringView());
            } else if (std::find(frequencies.begin(), frequencies.end(), column) != frequencies.end()) {
                // Frequencies come from the sort value, as a number written without making a text
                // first; a value that does not read as an integer is written as 0.
                writer.field(py_int(record[static_cast<size_t>(column)].sort_value).value_or(0));
            } else {
                writer.field(QStringView(record[static_cast<size_t>(column)].text));
            }
        }
        writer.end_record();
        return;
    }
    for (const QString &value : _row_values(row))
        writer.field(QStringView(value));
    writer.end_record();
}

void CsvExportJob::start()
{
    try {
        AtomicWriteOptions options;
        options.sync_file = true;
        options.create_folders = true;
        options.suffix = QStringLiteral(".exporting");
        writer_ = std::make_unique<AtomicFileWriter>(destination_, options);
        QByteArray header = csv_byte_order_mark();
        append_csv_record(header, headers_);
        writer_->write(header);
    } catch (const std::exception &error) {
        // The writer may not exist yet when its construction threw, which end_without_file()
        // allows for. The job is due for deletion after this call, so nothing more is done with
        // it.
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    _update_progress();
    if (hooks_.show_progress)
        hooks_.show_progress();
    // The event loop runs before the first slice, which gives the popup a chance to appear. A
    // timer bound to this job does not fire once the job is destroyed.
    QTimer::singleShot(0, this, &CsvExportJob::_write_next_batch);
}

void CsvExportJob::_write_next_batch()
{
    // A cancel can come between setting the timer and its firing, while the object still waits for
    // its deletion.
    if (finished_)
        return;
    const double slice_start = now();
    const double deadline = slice_start + CSV_EXPORT_EVENT_SLICE_SECONDS;
    const std::int64_t batch_end = std::min(total_, processed_ + CSV_EXPORT_BATCH_ROWS);
    std::int64_t position = processed_;
    try {
        if (!model_)
            throw Error("The table being exported was closed.");
        if (rows_changed_)
            throw Error("The table changed while it was being exported.");
        QByteArray records;
        CsvRecordWriter writer(records);
        // Fast rows are timed in growing runs (a clock read cost more than such a row); a
        // run that takes a good share of what is left of the slice goes back to one row.
        std::int64_t run = 1;
        std::int64_t next_reading = position + run;
        double last_reading = slice_start;
        while (position < batch_end) {
            // The row is written before the clock is read, so even a row slower than the whole
            // slice moves the export forward.
            _append_row(writer, row_at(position));
            ++position;
            if (position < next_reading)
                continue;
            const double reading = now();
            if (reading >= deadline)
                break;
            // With 0.03 s left, a run of 0.001 s counts as 0.008 and the next is doubled, up to
            // 256 rows; a run of 0.005 s counts as 0.04 and the next is a single row. A doubled
            // run should thus take under a quarter of the time left.
            run = (reading - last_reading) * 8 < deadline - reading ? std::min<std::int64_t>(2 * run, 256) : 1;
            last_reading = reading;
            next_reading = position + run;
        }
        // The array still holds spare room beyond the last record until this call, and it must be
        // cut off before the bytes go to the file.
        writer.finish();
        writer_->write(records);
    } catch (const std::exception &error) {
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    slice_sizes_.push_back(position - processed_);
    longest_slice_seconds_ = std::max(longest_slice_seconds_, now() - slice_start);
    // Moved on only after the write succeeded, so the progress shown never counts rows that failed
    // to be written.
    processed_ = position;
    _update_progress();
    // An empty table gets here in its first slice with 0 of 0 rows and is completed as a file with
    // only the header record.
    if (processed_ >= total_)
        _complete();
    else
        QTimer::singleShot(0, this, &CsvExportJob::_write_next_batch);
}

void CsvExportJob::_update_progress()
{
    if (hooks_.set_progress)
        hooks_.set_progress(processed_, total_);
}

void CsvExportJob::_close_progress()
{
    if (hooks_.hide_progress)
        hooks_.hide_progress();
}

void CsvExportJob::_complete()
{
    if (finished_)
        return;
    try {
        // Committed before finished_ is set: if this throws, _fail() must still find the job
        // running, or it would return without a notice or release.
        writer_->commit();
    } catch (const std::exception &error) {
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    writer_.reset();
    finished_ = true;
    _update_progress();
    _close_progress();
    if (hooks_.show_toast) {
        hooks_.show_toast(QStringLiteral("Exported %1 row(s) to %2.")
                              .arg(QString::number(total_), QFileInfo(destination_).fileName()),
                          6000);
    }
    _release(true);
}

bool CsvExportJob::end_without_file()
{
    if (finished_)
        return false;
    // Set before the popup is closed, so a hook that calls cancel() in turn finds the job ended
    // and does nothing.
    finished_ = true;
    if (writer_)
        writer_->discard();
    writer_.reset();
    _close_progress();
    return true;
}

void CsvExportJob::_fail(const QString &message)
{
    if (!end_without_file())
        return;
    if (hooks_.display_file_status)
        hooks_.display_file_status(QStringLiteral("VELDRAN could not export the CSV file.\n\n") + message);
    _release(false);
}

// Does nothing once the job has ended. Without notify the toast is left out, but finished(false)
// is still emitted.
void CsvExportJob::cancel(bool notify)
{
    if (!end_without_file())
        return;
    if (notify && hooks_.show_toast)
        hooks_.show_toast(QStringLiteral("Export cancelled. No incomplete CSV was saved."), 5000);
    _release(false);
}

void CsvExportJob::_release(bool succeeded)
{
    if (hooks_.record_performance) {
        // The count passed is the planned total, also after a failure or a cancel. The time is
        // held at 0 or more in case the lent clock runs backwards.
        hooks_.record_performance(operation_key_ == QStringLiteral("clipboard_export")
                                      ? QStringLiteral("Clipboard export")
                                      : QStringLiteral("CSV export"),
                                  std::max(0.0, now() - started_at_), succeeded, total_);
    }
    // The operation is handed back before the signal, so a slot on finished() already finds it
    // ended.
    if (hooks_.finish_heavy_operation)
        hooks_.finish_heavy_operation(operation_key_);
    emit finished(succeeded);
    // Deletion waits for the event loop because the callers, such as a running slice, are still
    // inside this object's methods.
    deleteLater();
}

}  // namespace veldran::models
