#pragma once

// Empties a plain item model clipboard from its end, at most 2000 rows a slice, scaling the
// size estimate by the rows that remain. The store-backed clipboard never uses it: it is
// emptied at once by moving to a new store. The window's part (detaching the view,
// suspending its size bookkeeping, the popup, the messages) comes through the hooks.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QAbstractItemModel;

namespace veldran::models {

struct ClipboardClearHooks {
    // The window suspends its size bookkeeping and detaches the view.
    std::function<void()> begin;
    std::function<void(std::int64_t processed, std::int64_t total)> set_progress;
    std::function<void(std::int64_t estimated_bytes)> show_size;
    // The window resumes, shows the model again, and tells the user; failed or not.
    std::function<void(bool failed, std::int64_t total)> end;
};

class ClipboardClearJob : public QObject {
    Q_OBJECT

public:
    ClipboardClearJob(QObject *owner, QAbstractItemModel *model, std::int64_t starting_estimated_bytes,
                      ClipboardClearHooks hooks);

    void start();
    std::int64_t total() const { return total_; }

public slots:
    void _remove_next_batch();

signals:
    void finished();

private:
    void _complete(bool failed = false);

    QPointer<QAbstractItemModel> model_;
    std::int64_t total_;
    std::int64_t starting_estimated_bytes_;
    ClipboardClearHooks hooks_;
    bool finished_ = false;
};

}  // namespace veldran::models
