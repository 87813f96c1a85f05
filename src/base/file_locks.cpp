#include "base/file_locks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran {

namespace {

// `path` opened as a regular file, never through a link, never waiting; -1 otherwise.
int open_regular_file(const QString &path, int flags)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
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

}  // namespace veldran
