#pragma once

// A disk that fills, for as long as one of these lives: the process may write no file
// beyond `bytes`, and a write past that fails with EFBIG (the signal it would raise is
// ignored), as one on a full disk fails with ENOSPC.

#include <csignal>

#include <sys/resource.h>

namespace veldran::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &kept_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = kept_;
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return active_; }
    // Ends the limit before the end of the scope.
    void lift()
    {
        if (lifted_) {
            return;
        }
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &kept_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit kept_{};
    void (*previous_handler_)(int) = nullptr;
    bool active_ = false;
    bool lifted_ = false;
};

}  // namespace veldran::test
