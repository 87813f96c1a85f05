/*
 * Empties an item model over several turns of the event loop, so the interface can handle other
 * events between slices. start() announces the work and queues the first slice; each slice removes
 * rows, reports what is left and queues the next. Every ending goes through _complete, which calls
 * the end hook, emits the signal and schedules the job's deletion.
 */
#include "models/clipboard_clear_job.h"

#include "base/item_roles_and_limits.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <algorithm>

namespace veldran::models {

ClipboardClearJob::ClipboardClearJob(QObject *owner, QAbstractItemModel *model, std::int64_t starting_estimated_bytes,
                                     ClipboardClearHooks hooks)
    : QObject(owner), model_(model), total_(model ? model->rowCount() : 0),
      starting_estimated_bytes_(std::max<std::int64_t>(0, starting_estimated_bytes)), hooks_(std::move(hooks))
{
}

void ClipboardClearJob::start()
{
    if (hooks_.begin)
        hooks_.begin();
    if (hooks_.set_progress)
        hooks_.set_progress(0, total_);
    QTimer::singleShot(0, this, &ClipboardClearJob::_remove_next_batch);
}

void ClipboardClearJob::_remove_next_batch()
{
    if (finished_)
        return;
    if (!model_) {
        _complete(true);
        return;
    }
    const int remaining = model_->rowCount();
    if (remaining <= 0) {
        _complete();
        return;
    }
    // Removing from the end leaves the remaining rows' numbers unchanged: with slices of 2000,
    // 4500 rows lose 2500–4499 first.
    const int count = std::min(CLIPBOARD_CLEAR_BATCH_ROWS, remaining);
    if (!model_->removeRows(remaining - count, count)) {
        _complete(true);
        return;
    }
    const std::int64_t left = model_->rowCount();
    if (hooks_.show_size)
        hooks_.show_size(total_ == 0 ? 0 : starting_estimated_bytes_ * left / total_);
    if (hooks_.set_progress)
        hooks_.set_progress(total_ - left, total_);
    if (left > 0)
        QTimer::singleShot(0, this, &ClipboardClearJob::_remove_next_batch);
    else
        _complete();
}

void ClipboardClearJob::_complete(bool failed)
{
    if (finished_)
        return;
    // Set before the hook runs, so a re-entrant call cannot end the job twice.
    finished_ = true;
    if (hooks_.end)
        hooks_.end(failed, total_);
    emit finished();
    deleteLater();
}

}  // namespace veldran::models
