#include "models/clipboard_store_lock.h"

#include "base/file_locks.h"

#include <map>
#include <memory>
#include <mutex>

namespace veldran::models {

namespace {

struct HeldLocks {
    std::mutex mutex;
    std::map<QString, std::unique_ptr<SharedFileLock>> locks;

    static HeldLocks &instance()
    {
        static HeldLocks held;
        return held;
    }
};

// Shared: a test of the lock opens its own description, which conflicts with this one
// even inside this process.
bool hold_lock(const QString &path, bool create)
{
    auto lock = std::make_unique<SharedFileLock>(path, create);
    if (!lock->held()) {
        return false;
    }
    HeldLocks &held = HeldLocks::instance();
    const std::lock_guard<std::mutex> guard(held.mutex);
    held.locks[path] = std::move(lock);
    return true;
}

}  // namespace

void hold_clipboard_store_lock(const QString &store_path) { hold_lock(store_path, false); }

bool create_and_hold_lock_file(const QString &path) { return hold_lock(path, true); }

void drop_clipboard_store_lock(const QString &store_path)
{
    HeldLocks &held = HeldLocks::instance();
    const std::lock_guard<std::mutex> guard(held.mutex);
    held.locks.erase(store_path);
}

// Anyone may leave a FIFO or a device under a store's name, and opening one of those
// could wait forever: the check opens only a regular file, and never so that it blocks.
bool clipboard_store_locked(const QString &store_path) { return regular_file_locked(store_path); }

}  // namespace veldran::models
