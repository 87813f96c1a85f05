#pragma once

// A CSV export of a large table in cancellable slices on the interface thread: at most
// 10,000 rows or about 0.04 s per slice, each continued by a zero-delay timer, into a
// hidden temporary file that replaces the destination only when complete. The window
// lends the job its progress popup, notices, toasts, performance record and operation
// lane through CsvExportHooks.

#include "models/csv_export.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace veldran {
class AtomicFileWriter;
}

namespace veldran::models {

struct CsvExportHooks {
    std::function<void(std::int64_t processed, std::int64_t total)> set_progress;
    std::function<void()> show_progress;
    std::function<void()> hide_progress;
    std::function<void(const QString &text, int milliseconds)> show_toast;
    std::function<void(const QString &text)> display_file_status;
    std::function<void(const QString &operation, double seconds, bool success, std::int64_t result_count)>
        record_performance;
    std::function<void(const QString &operation_key)> finish_heavy_operation;
    // Seconds on a monotonic clock; the steady clock when unset.
    std::function<double()> clock;
};

class CsvExportJob : public QObject {
    Q_OBJECT

public:
    CsvExportJob(QObject *owner, QAbstractItemModel *model, const QString &destination, CsvExportHooks hooks,
                 const CsvExportOptions &options = CsvExportOptions(),
                 const QString &operation_key = QStringLiteral("csv_export"));
    ~CsvExportJob() override;

    void start();
    std::int64_t total() const { return total_; }
    std::int64_t processed() const { return processed_; }
    bool has_finished() const { return finished_; }
    const QString &destination() const { return destination_; }
    const QString &operation_key() const { return operation_key_; }
    // Rows per slice so far, for the benchmark's longest slice.
    const std::vector<std::int64_t> &slice_sizes() const { return slice_sizes_; }
    double longest_slice_seconds() const { return longest_slice_seconds_; }

    QStringList _row_values(std::int64_t row) const;
    void _append_row(CsvRecordWriter &writer, std::int64_t row) const;

public slots:
    void _write_next_batch();
    void cancel(bool notify = true);

signals:
    void finished(bool succeeded);

private:
    double now() const;
    std::int64_t row_at(std::int64_t position) const;
    void _update_progress();
    void _close_progress();
    void _complete();
    void _fail(const QString &message);
    void _release(bool succeeded);
    // Removes the temporary file and closes the popup; false when the job had ended already.
    bool end_without_file();
    void rows_changed_meaning();

    QObject *owner_;
    QPointer<QAbstractItemModel> model_;
    QString destination_;
    QString operation_key_;
    CsvExportHooks hooks_;
    double started_at_;
    bool finished_ = false;
    std::int64_t processed_ = 0;
    std::unique_ptr<AtomicFileWriter> writer_;
    int column_count_ = 0;
    QStringList headers_;
    std::optional<std::vector<std::int64_t>> row_order_;
    bool use_result_rows_ = false;
    std::int64_t total_ = 0;
    bool rows_changed_ = false;
    std::vector<std::int64_t> slice_sizes_;
    double longest_slice_seconds_ = 0.0;
};

}  // namespace veldran::models
