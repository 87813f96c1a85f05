#pragma once

// Independent items worked on by a few threads, for the cache file's blobs: each item's
// result goes to its own slot, so the caller reads them back in item order and the outcome
// does not depend on how the threads were scheduled.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sched.h>

namespace veldran::analysis_index {

// The cores this process may run on: fewer than the machine has when it is pinned to some
// (taskset, a container's cpuset), where a thread for every core of the machine would
// only take turns with the others.
inline std::size_t usable_cores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        const int count = CPU_COUNT(&cores);
        if (count > 0) {
            return static_cast<std::size_t>(count);
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The threads for `count` items: every usable core when `threads` is 0, never more
// threads than items.
inline std::size_t threads_for(std::size_t count, std::size_t threads)
{
    return std::min(threads == 0 ? usable_cores() : threads, count);
}

// Calls work(i) for every i below count, on up to `threads` threads (every usable core
// when 0).
// The first exception stops the remaining items and is rethrown once every thread ended.
template <class Work>
void parallel_items(std::size_t count, Work &&work, std::size_t threads = 0)
{
    threads = threads_for(count, threads);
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

// The same, with take(i) also called for every item, in item order and on the calling
// thread alone: each as soon as its item and those before it are done, between the
// caller's own items. What must happen in order (rows going into one database) then
// overlaps the work on later items instead of waiting for the last. An exception of work
// or take stops the items not yet begun and is rethrown once every thread ended.
template <class Work, class Take>
void parallel_items_taken_in_order(std::size_t count, Work &&work, Take &&take, std::size_t threads = 0)
{
    threads = threads_for(count, threads);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            take(i);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t i = 0; i < count; ++i) {
        done[i].store(false, std::memory_order_relaxed);
    }
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr failure;
    const auto fail = [&] {
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
            next.store(count);
        }
        finished.notify_all();
    };
    const auto finish = [&](std::size_t i) {
        done[i].store(true, std::memory_order_release);
        // Through the mutex, so that a caller about to wait for this item either sees it
        // done or is woken.
        {
            const std::lock_guard<std::mutex> guard(mutex);
        }
        finished.notify_one();
    };
    auto run = [&] {
        try {
            for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                work(i);
                finish(i);
            }
        } catch (...) {
            fail();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) {
        pool.emplace_back(run);
    }
    try {
        std::size_t taken = 0;
        while (taken < count) {
            if (done[taken].load(std::memory_order_acquire)) {
                take(taken++);
                continue;
            }
            if (const std::size_t i = next.fetch_add(1); i < count) {
                work(i);
                done[i].store(true, std::memory_order_release);
                continue;
            }
            // Nothing is left to begin: the next item in order is still being worked on.
            std::unique_lock<std::mutex> guard(mutex);
            finished.wait(guard, [&] { return failure || done[taken].load(std::memory_order_acquire); });
            if (failure) {
                break;
            }
        }
    } catch (...) {
        fail();
    }
    for (std::thread &thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Items made one at a time on the calling thread and worked on by `helpers` other threads
// as soon as each is made, so that making them (reading rows) overlaps working on them.
// make(item) fills the next item, false when there is none; work(item) runs on any
// thread, the caller's too once everything is made, and between makes whenever more than
// `waiting_most` items wait (when given). Gives the items in the order made. An exception
// of make or work ends the others' work and is rethrown once every thread ended.
// Where making is much quicker than working, a caller that only made would hold nearly
// every item (a row's blob, say) at once, in memory touched for the first time, and leave
// its own core's share of the work until the end: `waiting_most` keeps it working.
template <class Item, class Make, class Work>
std::deque<Item> pipelined_items(Make &&make, Work &&work, std::size_t helpers,
                                 std::optional<std::size_t> waiting_most = std::nullopt)
{
    std::deque<Item> items;  // grows at its end without moving the items being worked on
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t made = 0;
    std::size_t taken = 0;
    bool done = false;
    std::exception_ptr failure;
    const auto failed = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        if (!failure) {
            failure = std::current_exception();
        }
    };
    auto run = [&] {
        try {
            for (;;) {
                Item *item = nullptr;
                {
                    std::unique_lock<std::mutex> guard(mutex);
                    ready.wait(guard, [&] { return taken < made || done; });
                    if (taken == made || failure) {
                        return;
                    }
                    item = &items[taken++];
                }
                work(*item);
            }
        } catch (...) {
            failed();
        }
    };
    std::vector<std::thread> pool;
    // Whatever ends the making, the helpers are told and joined before the items go.
    struct Finish {
        std::mutex &mutex;
        std::condition_variable &ready;
        bool &done;
        std::vector<std::thread> &pool;
        ~Finish()
        {
            {
                std::lock_guard<std::mutex> guard(mutex);
                done = true;
            }
            ready.notify_all();
            for (std::thread &thread : pool) {
                thread.join();
            }
        }
    };
    {
        Finish finish{mutex, ready, done, pool};
        pool.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i) {
            pool.emplace_back(run);
        }
        for (;;) {
            Item item;
            if (!make(item)) {
                break;
            }
            Item *own = nullptr;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (failure) {
                    break;
                }
                items.push_back(std::move(item));
                ++made;
                if (waiting_most && made - taken > *waiting_most) {
                    own = &items[taken++];
                }
            }
            ready.notify_one();
            if (own != nullptr) {
                try {
                    work(*own);
                } catch (...) {
                    failed();
                    break;
                }
            }
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            done = true;
        }
        ready.notify_all();
        run();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return items;
}

}  // namespace veldran::analysis_index
