#pragma once

// Two-user cases: what a second local user could do to this user's files. When the test
// runs as root, that user is "nobody", reached in a forked child; otherwise the test's own
// user stands in and only what does not depend on ownership can be shown.

#include <pwd.h>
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

}  // namespace veldran::test
