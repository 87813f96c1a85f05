/*
 * Adds a set of source rows to the clipboard in short slices on the event loop, all within one
 * bulk add that is either committed or rolled back. start() suspends the owner's state and opens
 * the bulk add, then _add_next_batch() re-arms itself until the rows are used up and _complete()
 * commits. A failure or cancel() ends through end_without_rows() instead. The finished_ flag lets
 * one ending take effect, after which the job emits finished and deletes itself.
 */
#include "models/clipboard_add_job.h"

#include "base/error.h"
#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace veldran::models {

ClipboardRowSet ClipboardRowSet::range(std::int64_t first, std::int64_t count)
{
    // Only the bounds are stored: range(5, 3) stands for rows 5, 6 and 7, and a negative count
    // gives an empty set.
    ClipboardRowSet set;
    set.first_ = first;
    set.count_ = std::max<std::int64_t>(0, count);
    return set;
}

ClipboardRowSet ClipboardRowSet::of(std::vector<std::int64_t> rows)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first: {7, 3, 7}
    // becomes {3, 7} with a count of 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    ClipboardRowSet set;
    set.count_ = static_cast<std::int64_t>(rows.size());
    set.rows_ = std::move(rows);
    return set;
}

std::int64_t ClipboardRowSet::size() const { return count_; }

std::int64_t ClipboardRowSet::at(std::int64_t position) const
{
    // The caller keeps position from 0 to size() - 1. For range(5, 3), position 1 gives row 6.
    return rows_ ? (*rows_)[static_cast<size_t>(position)] : first_ + position;
}

std::vector<std::int64_t> ClipboardRowSet::to_vector() const
{
    if (rows_)
        return *rows_;
    std::vector<std::int64_t> rows(static_cast<size_t>(count_));
    for (std::int64_t i = 0; i < count_; ++i)
        rows[static_cast<size_t>(i)] = first_ + i;
    return rows;
}

ClipboardAddJob::ClipboardAddJob(QObject *owner, ClipboardTableModel *clipboard, QAbstractItemModel *source,
                                 ClipboardRowSet rows, ClipboardAddHooks hooks, bool reset_checks)
    : QObject(owner), clipboard_(clipboard), source_(source), rows_(std::move(rows)), hooks_(std::move(hooks)),
      reset_checks_(reset_checks)
{
    started_at_ = now();
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(source)) {
        // Result rows keep their meaning over page changes; a sort, a restore or new
        // results install another row container.
        const void *rows_identity = concordance->rows().get();
        connect(concordance, &QAbstractItemModel::modelReset, this, [this, concordance, rows_identity] {
            if (concordance->rows().get() != rows_identity)
                source_changed_ = true;
        });
    } else if (source) {
        // rows_ holds positions in this model, and these changes can make them point at other
        // rows. The flag is read when the next slice starts, which then fails the job.
        const auto changed = [this] { source_changed_ = true; };
        connect(source, &QAbstractItemModel::modelReset, this, changed);
        connect(source, &QAbstractItemModel::layoutChanged, this, changed);
        connect(source, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(source, &QAbstractItemModel::rowsInserted, this, changed);
    }
}

double ClipboardAddJob::now() const
{
    if (hooks_.clock)
        return hooks_.clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ClipboardAddJob::start()
{
    if (hooks_.suspend_owner_state)
        hooks_.suspend_owner_state();
    owner_suspended_ = true;
    try {
        if (!clipboard_)
            throw Error("The clipboard is gone.");
        clipboard_->begin_bulk_add();
    } catch (const std::exception &error) {
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    if (hooks_.set_progress)
        hooks_.set_progress(0, total());
    // The zero timer lets start() return before a row is read, and lets the event loop handle
    // input between slices.
    QTimer::singleShot(0, this, &ClipboardAddJob::_add_next_batch);
}

void ClipboardAddJob::_add_next_batch()
{
    // A cancel between slices leaves this timer call queued, so it may still arrive after the job
    // has ended.
    if (finished_)
        return;
    const double deadline = now() + CSV_EXPORT_EVENT_SLICE_SECONDS;
    const std::int64_t slice_end = std::min(total(), processed_ + CLIPBOARD_ADD_BATCH_ROWS);
    std::int64_t position = processed_;
    std::int64_t inserted = 0;
    std::vector<ClipboardInput> batch;
    try {
        if (!clipboard_)
            throw Error("The clipboard is gone.");
        if (!source_ || source_changed_)
            throw Error("The results changed while they were being added.");
        while (position < slice_end) {
            // The clock is checked after the row is read, so even a row slower than the whole time
            // slice moves the job forward.
            batch.push_back(hooks_.record_of_row(rows_.at(position)));
            ++position;
            if (now() >= deadline)
                break;
        }
        inserted = clipboard_->append_records(batch, false);
    } catch (const std::exception &error) {
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    slice_sizes_.push_back(position - processed_);
    processed_ = position;
    added_ += inserted;
    // Records the clipboard did not insert count as skipped: 10 handed over with 7 inserted adds
    // 3.
    skipped_ += static_cast<std::int64_t>(batch.size()) - inserted;
    if (hooks_.show_size)
        hooks_.show_size(clipboard_->estimated_bytes());
    if (hooks_.set_progress)
        hooks_.set_progress(processed_, total());
    if (processed_ >= total())
        _complete();
    else
        QTimer::singleShot(0, this, &ClipboardAddJob::_add_next_batch);
}

void ClipboardAddJob::_restore_owner_state()
{
    if (!owner_suspended_)
        return;
    // Cleared before the hook runs, so the second end_bulk() that follows a failed commit does not
    // restore the owner twice.
    owner_suspended_ = false;
    if (hooks_.restore_owner_state)
        hooks_.restore_owner_state();
}

void ClipboardAddJob::end_bulk(bool commit)
{
    // The owner gets its state and lane back even when the commit or rollback fails.
    struct Restore {
        ClipboardAddJob *job;
        ~Restore() { job->_restore_owner_state(); }
    } restore{this};
    if (clipboard_)
        clipboard_->finish_bulk_add(commit);
}

void ClipboardAddJob::_complete()
{
    if (finished_)
        return;
    finished_ = true;
    try {
        end_bulk(true);
    } catch (const std::exception &error) {
        // Reopened so that _fail() passes the check in end_without_rows() and rolls back;
        // otherwise finished would not be emitted and the job would not be deleted.
        finished_ = false;
        _fail(QString::fromStdString(veldran::error_message(error)));
        return;
    }
    // Runs after the commit, so a failed add leaves the user's checks in place.
    if (reset_checks_ && hooks_.uncheck_rows)
        hooks_.uncheck_rows(rows_);
    if (added_ > 0 && hooks_.mark_project_dirty)
        hooks_.mark_project_dirty();
    if (hooks_.recalculate_size)
        hooks_.recalculate_size();
    // A clock hook may step backwards, hence the floor at zero.
    const double elapsed = std::max(0.0, now() - started_at_);
    if (hooks_.record_performance)
        hooks_.record_performance(QStringLiteral("Clipboard add"), elapsed, true, added_);
    if (hooks_.show_result)
        hooks_.show_result(added_, skipped_, elapsed);
    emit finished(true, static_cast<int>(added_), static_cast<int>(skipped_));
    // Deferred because the job is still running one of its own methods.
    deleteLater();
}

// True only for the call that ends the job, so _fail() and cancel() report and delete once.
bool ClipboardAddJob::end_without_rows()
{
    if (finished_)
        return false;
    finished_ = true;
    try {
        end_bulk(false);
    } catch (const std::exception &) {
        // The store keeps the open transaction; the owner was given its state back.
    }
    if (hooks_.recalculate_size)
        hooks_.recalculate_size();
    if (hooks_.record_performance)
        hooks_.record_performance(QStringLiteral("Clipboard add"), now() - started_at_, false, 0);
    return true;
}

void ClipboardAddJob::_fail(const QString &message)
{
    if (!end_without_rows())
        return;
    if (hooks_.display_file_status)
        hooks_.display_file_status(QStringLiteral("VELDRAN could not finish adding results to the Clipboard.\n\n") +
                                   message);
    // The counts are zero even when earlier slices inserted rows, since the bulk add was ended
    // without a commit.
    emit finished(false, 0, 0);
    deleteLater();
}

// With notify false the toast is left out, but finished is still emitted.
void ClipboardAddJob::cancel(bool notify)
{
    if (!end_without_rows())
        return;
    if (notify && hooks_.show_toast)
        hooks_.show_toast(QStringLiteral("Adding to the VELDRAN Clipboard was cancelled. No results were added."),
                          6000);
    emit finished(false, 0, 0);
    deleteLater();
}

}  // namespace veldran::models
