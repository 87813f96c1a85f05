#include "models/clipboard_store_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace veldran::models {

namespace {

struct HeldLocks {
    std::mutex mutex;
    std::map<QString, int> descriptors;

    static HeldLocks &instance()
    {
        static HeldLocks locks;
        return locks;
    }
};

}  // namespace

namespace {

// Opens `path` as a regular file, never through a link and never waiting on a FIFO, and
// holds a shared lock on it for this process.
bool hold_lock(const QString &path, int flags)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    // Shared: a test of the lock opens its own description, which conflicts with this one
    // even inside this process.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    HeldLocks &locks = HeldLocks::instance();
    const std::lock_guard<std::mutex> guard(locks.mutex);
    auto [place, inserted] = locks.descriptors.emplace(path, descriptor);
    if (!inserted) {
        ::close(place->second);
        place->second = descriptor;
    }
    return true;
}

}  // namespace

void hold_clipboard_store_lock(const QString &store_path) { hold_lock(store_path, O_RDONLY); }

bool create_and_hold_lock_file(const QString &path) { return hold_lock(path, O_WRONLY | O_CREAT); }

void drop_clipboard_store_lock(const QString &store_path)
{
    HeldLocks &locks = HeldLocks::instance();
    const std::lock_guard<std::mutex> guard(locks.mutex);
    const auto found = locks.descriptors.find(store_path);
    if (found == locks.descriptors.end()) {
        return;
    }
    ::close(found->second);
    locks.descriptors.erase(found);
}

bool clipboard_store_locked(const QString &store_path)
{
    // Anyone may leave a FIFO or a device under a store's name, and opening one of those
    // could wait forever: only a regular file is opened, and never so that it blocks.
    const QByteArray native = QFile::encodeName(store_path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

}  // namespace veldran::models
