#pragma once

// Two-user cases: what a second local user could do to this user's files. When the test
// runs as root, that user is "nobody", reached in a forked child; otherwise the test's own
// user stands in and only what does not depend on ownership can be shown.

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace veldran::test {

inline bool runs_as_root() { return ::geteuid() == 0; }

// The user who plays the attacker: "nobody" under root, else this user.
inline uid_t other_user_id()
{
    if (!runs_as_root()) {
        return ::geteuid();
    }
    const passwd *entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 65534;
}

// Runs `act` as the other user and gives its result. The child of a threaded process may
// only make system calls: `act` must touch nothing but data prepared before the call.
inline bool as_other_user(const std::function<bool()> &act)
{
    if (!runs_as_root()) {
        return act();
    }
    const uid_t uid = other_user_id();
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const bool done = ::setgid(uid) == 0 && ::setuid(uid) == 0 && act();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file the other user makes at `path` (readable by all) and holds a lock on, as a program
// of theirs that uses it would, until this is destroyed; from a forked child, which only
// makes system calls.
class OtherUserLock {
public:
    explicit OtherUserLock(const char *path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0) {
            return;
        }
        if (::pipe(release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const uid_t uid = other_user_id();
        const bool switch_user = runs_as_root();
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const bool as_other = !switch_user || (::setgid(uid) == 0 && ::setuid(uid) == 0);
            const int descriptor = as_other ? ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
            const char held = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            (void)!::write(ready[1], &held, 1);
            char ignored = 0;
            // Until the parent closes its end.
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 0;
        held_ = child_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~OtherUserLock()
    {
        if (release_ >= 0) {
            ::close(release_);
        }
        if (child_ > 0) {
            int status = 0;
            while (::waitpid(child_, &status, 0) < 0) {
            }
        }
    }
    OtherUserLock(const OtherUserLock &) = delete;
    OtherUserLock &operator=(const OtherUserLock &) = delete;

    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace veldran::test
