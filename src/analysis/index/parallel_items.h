#pragma once

// Independent items worked on by a few threads, for the cache file's blobs: each item's
// result goes to its own slot, so the caller reads them back in item order and the outcome
// does not depend on how the threads were scheduled.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace veldran::analysis_index {

// Calls work(i) for every i below count, on up to `threads` threads (every core when 0).
// The first exception stops the remaining items and is rethrown once every thread ended.
template <class Work>
void parallel_items(std::size_t count, Work &&work, std::size_t threads = 0)
{
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto run = [&] {
        try {
            for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                work(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(failure_mutex);
            if (!failure) {
                failure = std::current_exception();
            }
            next.store(count);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace veldran::analysis_index
