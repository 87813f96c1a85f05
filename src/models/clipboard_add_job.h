#pragma once

// Adds a large selection of result rows to the clipboard in slices of at most 2000 rows or
// about 0.04 s on the interface thread, all inside one bulk addition: the last slice
// commits it, a failure or a cancel rolls every slice back. The window lends the job its
// popup, toasts, notices, tracking state and operation lane through ClipboardAddHooks.

#include "models/clipboard_record.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;

namespace veldran::models {

class ClipboardTableModel;

// The rows of one addition: a contiguous range, never spelled out, or sorted distinct rows.
class ClipboardRowSet {
public:
    static ClipboardRowSet range(std::int64_t first, std::int64_t count);
    // Sorted, duplicates dropped.
    static ClipboardRowSet of(std::vector<std::int64_t> rows);

    std::int64_t size() const;
    std::int64_t at(std::int64_t position) const;
    bool is_range() const { return !rows_.has_value(); }
    std::vector<std::int64_t> to_vector() const;

private:
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
    std::optional<std::vector<std::int64_t>> rows_;
};

struct ClipboardAddHooks {
    // The record of one source row (the concordance's clipboard record).
    std::function<ClipboardInput(std::int64_t row)> record_of_row;
    // Suspends the window's size and project tracking; the job gives it back once.
    std::function<void()> suspend_owner_state;
    std::function<void()> restore_owner_state;
    std::function<void(std::int64_t processed, std::int64_t total)> set_progress;
    std::function<void(std::int64_t estimated_bytes)> show_size;
    std::function<void(const ClipboardRowSet &rows)> uncheck_rows;
    std::function<void()> mark_project_dirty;
    std::function<void()> recalculate_size;
    std::function<void(const QString &operation, double seconds, bool success, std::int64_t result_count)>
        record_performance;
    std::function<void(std::int64_t added, std::int64_t skipped, double seconds)> show_result;
    std::function<void(const QString &text)> display_file_status;
    std::function<void(const QString &text, int milliseconds)> show_toast;
    std::function<double()> clock;
};

class ClipboardAddJob : public QObject {
    Q_OBJECT

public:
    // `source` is the table the rows are read from; a reset, re-sort or removal there
    // between slices means the remaining positions name other rows, and the job fails.
    ClipboardAddJob(QObject *owner, ClipboardTableModel *clipboard, QAbstractItemModel *source, ClipboardRowSet rows,
                    ClipboardAddHooks hooks, bool reset_checks = false);

    void start();
    std::int64_t total() const { return rows_.size(); }
    std::int64_t processed() const { return processed_; }
    std::int64_t added() const { return added_; }
    std::int64_t skipped() const { return skipped_; }
    bool has_finished() const { return finished_; }
    const std::vector<std::int64_t> &slice_sizes() const { return slice_sizes_; }

public slots:
    void _add_next_batch();
    void cancel(bool notify = true);

signals:
    void finished(bool succeeded, int added, int skipped);

private:
    double now() const;
    void _complete();
    void _fail(const QString &message);
    // Ends the bulk addition and gives the owner its state back, whatever fails.
    void end_bulk(bool commit);
    void _restore_owner_state();
    // The shared end of a failure and a cancel: rollback, size recount, performance entry.
    // False when the job had ended already.
    bool end_without_rows();

    QPointer<ClipboardTableModel> clipboard_;
    QPointer<QAbstractItemModel> source_;
    ClipboardRowSet rows_;
    ClipboardAddHooks hooks_;
    bool reset_checks_;
    std::int64_t processed_ = 0;
    std::int64_t added_ = 0;
    std::int64_t skipped_ = 0;
    double started_at_;
    bool finished_ = false;
    bool owner_suspended_ = false;
    bool source_changed_ = false;
    std::vector<std::int64_t> slice_sizes_;
};

}  // namespace veldran::models
