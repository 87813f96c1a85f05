#pragma once

// A bounded memo shared by all threads, dropping the least recently used entry when full,
// as functools.lru_cache(maxsize=N) does. A capacity of 0 keeps nothing.
//
// Lookups may go through a cheaper view of the key (a std::u32string_view for a
// std::u32string key), so that a hit builds no key object: the index holds views into the
// stored keys, which list nodes keep at a fixed address. View must be constructible from
// const Key & and Key from View; without a View type the key itself is used.
//
// Two threads that miss the same key at once may both compute and store it; the value
// depends only on the key, so the later store simply replaces the earlier one.

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace veldran {

template <class Key, class Value, class View = Key, class ViewHash = std::hash<View>,
          class ViewEqual = std::equal_to<View>>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

    LruCache(const LruCache &) = delete;
    LruCache &operator=(const LruCache &) = delete;

    std::size_t capacity() const noexcept { return capacity_; }

    // Copies the cached value into out and marks the entry most recently used.
    bool lookup(const View &key, Value &out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end()) {
            return false;
        }
        order_.splice(order_.begin(), order_, found->second);
        out = found->second->second;
        return true;
    }

    std::optional<Value> get(const View &key)
    {
        Value value;
        if (!lookup(key, value)) {
            return std::nullopt;
        }
        return value;
    }

    // Stores or replaces the value and marks the entry most recently used.
    void store(const View &key, Value value)
    {
        if (capacity_ == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = index_.find(key);
        if (found != index_.end()) {
            found->second->second = std::move(value);
            order_.splice(order_.begin(), order_, found->second);
            return;
        }
        order_.emplace_front(Key(key), std::move(value));
        // The index refers to the key inside the list node, never to the caller's key.
        index_.emplace(View(order_.front().first), order_.begin());
        if (order_.size() > capacity_) {
            index_.erase(View(order_.back().first));
            order_.pop_back();
        }
    }

    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_.size();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index_.clear();
        order_.clear();
    }

private:
    using Entry = std::pair<Key, Value>;

    const std::size_t capacity_;
    std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<View, typename std::list<Entry>::iterator, ViewHash, ViewEqual> index_;
};

}  // namespace veldran
