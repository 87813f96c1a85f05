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

}  // namespace veldran
