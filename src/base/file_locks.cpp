#include "base/file_locks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veldran {

namespace {

// `path` opened as a regular file, never through a link, never waiting; -1 otherwise. A
// file it makes gets `mode`.
int open_regular_file(const QString &path, int flags, mode_t mode = 0600)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Whether `path` still names the file open at `descriptor`: the last holder removes the
// file while it holds it exclusively, and one who opened it just before then holds a lock
// on a file nobody else will find.
bool names_open_file(const QByteArray &path, int descriptor)
{
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

}  // namespace

bool is_own_regular_file(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid();
}

bool regular_file_locked(const QString &path)
{
    // Checked before the open too: opening a FIFO or a device at all is left to nobody.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const int descriptor = open_regular_file(path, O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    // Its own description: a lock this process holds elsewhere conflicts with it too.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

SharedFileLock::SharedFileLock(const QString &path, bool create)
    : descriptor_(open_regular_file(path, create ? O_WRONLY | O_CREAT : O_RDONLY))
{
    if (descriptor_ >= 0 && ::flock(descriptor_, LOCK_SH | LOCK_NB) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

SharedFileLock::~SharedFileLock()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

InUseLock::InUseLock(const QString &lock_path) : path_(lock_path)
{
    const QByteArray path = QFile::encodeName(lock_path);
    // Looked at before the open too: a device under the name is never opened at all.
    struct stat named {};
    if (::lstat(path.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
        return;
    }
    // Each failed round is a moment in which another holder removes the file or a check
    // holds it: short, so a few rounds always do.
    for (int round = 0; round < 100; ++round) {
        // Readable by others, so that another user with the file open sees the lock too.
        const int descriptor = open_regular_file(lock_path, O_RDONLY | O_CREAT, 0644);
        if (descriptor < 0) {
            return;
        }
        if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            if (error != EWOULDBLOCK) {
                return;
            }
            ::usleep(1000);
            continue;
        }
        if (names_open_file(path, descriptor)) {
            descriptor_ = descriptor;
            return;
        }
        ::close(descriptor);
    }
}

InUseLock::~InUseLock()
{
    if (descriptor_ < 0) {
        return;
    }
    // Exclusive only when no one else holds it: the file may go then. A conversion that
    // fails gives up the shared lock first, which no longer matters here.
    const QByteArray path = QFile::encodeName(path_);
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 && names_open_file(path, descriptor_)) {
        ::unlink(path.constData());
    }
    ::close(descriptor_);
}

bool InUseLock::in_use(const QString &lock_path) { return regular_file_locked(lock_path); }

}  // namespace veldran
