#pragma once

// Advisory locks (flock) on files that a running program keeps using and that others may
// take for left-overs: the user holds one while the file is in use, and a sweep passes
// over the files whose lock is held. Only regular files are opened, never through a link
// and never so that the call waits (a FIFO planted under the name).

#include <QString>

namespace veldran {

// Whether `path` names a regular file of this user's itself, not a link to one.
bool is_own_regular_file(const QString &path);

// Whether any running process, this one included, holds a lock on the regular file at
// `path`; false for anything else under that name.
bool regular_file_locked(const QString &path);

// A shared lock on the regular file at `path` while this lives; with `create` the file is
// made (owner only) when it is missing. Nothing is held when the name is a link or not a
// regular file, or the file cannot be opened.
class SharedFileLock {
public:
    explicit SharedFileLock(const QString &path, bool create = false);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// A lock file that tells running programs a file is in use: each one using the file holds a
// shared advisory lock (flock) on the lock file while it does, and the last one to let go
// removes it. The system drops a process's locks when it ends, however it ends, so a lock
// file that a crash left behind holds no lock and counts as free; it is used again or
// removed by the next one to let go of it.
//
// The lock file is readable by everyone the folder lets in, so that another user with the
// same file open sees the lock too. It is only ever opened as a regular file, never through
// a link and never so that the open waits (a FIFO planted under the name).
class InUseLock {
public:
    // Takes a shared lock on the file at `lock_path`, making it when it is missing. Nothing
    // is held when the folder takes no new file (read-only), or the name is a link or
    // anything but a regular file.
    explicit InUseLock(const QString &lock_path);
    // Lets go; removes the lock file when no other holder remains.
    ~InUseLock();
    InUseLock(const InUseLock &) = delete;
    InUseLock &operator=(const InUseLock &) = delete;

    bool held() const { return descriptor_ >= 0; }
    const QString &path() const { return path_; }

    // Whether any running process, this one included, holds the lock at `lock_path`.
    static bool in_use(const QString &lock_path);

private:
    QString path_;
    int descriptor_ = -1;
};

}  // namespace veldran
