#pragma once

// A hash map that iterates in insertion order, as Python's dict and Counter do. Counts,
// payloads and blobs are written in the order their keys first appeared, so the order is
// part of the program's output and std::unordered_map cannot be used where it shows.
//
// Entries live in a vector in insertion order; an open-addressing table of entry indices
// finds them. Assigning to an existing key keeps its place; erasing and inserting again
// moves the key to the end. Erasing leaves a hole that iteration skips and that a later
// insertion compacts away, so erase is O(1) and never moves the remaining entries.
//
// Like std::vector, an insertion may invalidate iterators and references; erase
// invalidates those to the erased entry and end(). Hash and KeyEqual are stateless.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veldran {

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::size_t;
    using hasher = Hash;
    using key_equal = KeyEqual;

private:
    struct Slot {
        std::size_t hash = 0;
        std::optional<value_type> entry;  // empty once erased
    };

    template <bool Const>
    class Iter {
        using SlotPointer = std::conditional_t<Const, const Slot *, Slot *>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = OrderedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type *, value_type *>;
        using reference = std::conditional_t<Const, const value_type &, value_type &>;

        Iter() = default;
        // iterator converts to const_iterator.
        template <bool C = Const, std::enable_if_t<C, int> = 0>
        Iter(const Iter<false> &other) : slot_(other.slot_), end_(other.end_)
        {
        }

        reference operator*() const { return *slot_->entry; }
        pointer operator->() const { return &*slot_->entry; }
        Iter &operator++()
        {
            ++slot_;
            skip_holes();
            return *this;
        }
        Iter operator++(int)
        {
            Iter copy = *this;
            ++*this;
            return copy;
        }
        template <bool C>
        bool operator==(const Iter<C> &other) const
        {
            return slot_ == other.slot_;
        }
        template <bool C>
        bool operator!=(const Iter<C> &other) const
        {
            return slot_ != other.slot_;
        }

    private:
        friend class OrderedMap;
        template <bool>
        friend class Iter;
        Iter(SlotPointer slot, SlotPointer end) : slot_(slot), end_(end) { skip_holes(); }
        void skip_holes()
        {
            while (slot_ != end_ && !slot_->entry) {
                ++slot_;
            }
        }
        SlotPointer slot_ = nullptr;
        SlotPointer end_ = nullptr;
    };

public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries)
    {
        reserve(entries.size());
        for (const auto &entry : entries) {
            insert_or_assign(entry.first, entry.second);
        }
    }

    iterator begin() { return iterator(slots_.data(), slots_.data() + slots_.size()); }
    iterator end() { return iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }
    const_iterator begin() const { return const_iterator(slots_.data(), slots_.data() + slots_.size()); }
    const_iterator end() const { return const_iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    size_type size() const noexcept { return slots_.size() - holes_; }
    bool empty() const noexcept { return size() == 0; }

    void clear() noexcept
    {
        slots_.clear();
        buckets_.clear();
        holes_ = 0;
        deleted_buckets_ = 0;
    }

    void reserve(size_type count)
    {
        slots_.reserve(count);
        if (bucket_capacity_for(count) > buckets_.size()) {
            rebuild_buckets(bucket_capacity_for(count));
        }
    }

    iterator find(const K &key)
    {
        const std::size_t bucket = find_bucket(key, hash_of(key));
        return bucket == npos ? end() : iterator_at(buckets_[bucket]);
    }
    const_iterator find(const K &key) const
    {
        const std::size_t bucket = find_bucket(key, hash_of(key));
        return bucket == npos ? end() : const_iterator_at(buckets_[bucket]);
    }
    bool contains(const K &key) const { return find_bucket(key, hash_of(key)) != npos; }
    size_type count(const K &key) const { return contains(key) ? 1 : 0; }

    // Pointer to the value, or null: dict.get without a default.
    V *get(const K &key)
    {
        const std::size_t bucket = find_bucket(key, hash_of(key));
        return bucket == npos ? nullptr : &slots_[buckets_[bucket]].entry->second;
    }
    const V *get(const K &key) const
    {
        const std::size_t bucket = find_bucket(key, hash_of(key));
        return bucket == npos ? nullptr : &slots_[buckets_[bucket]].entry->second;
    }
    // dict.get(key, fallback).
    V value(const K &key, V fallback = V()) const
    {
        const V *found = get(key);
        return found ? *found : std::move(fallback);
    }

    V &at(const K &key)
    {
        V *found = get(key);
        if (!found) {
            throw std::out_of_range("OrderedMap::at: key not found");
        }
        return *found;
    }
    const V &at(const K &key) const
    {
        const V *found = get(key);
        if (!found) {
            throw std::out_of_range("OrderedMap::at: key not found");
        }
        return *found;
    }

    // A missing key is appended with a value-initialised V (0 for counts).
    V &operator[](const K &key) { return try_emplace(key).first->second; }
    V &operator[](K &&key) { return try_emplace(std::move(key)).first->second; }

    // Inserts when the key is missing; otherwise leaves the present value and place alone.
    template <class Key, class... Args>
    std::pair<iterator, bool> try_emplace(Key &&key, Args &&...args)
    {
        const std::size_t hash = hash_of(key);
        const std::size_t bucket = find_bucket(key, hash);
        if (bucket != npos) {
            return {iterator_at(buckets_[bucket]), false};
        }
        const std::size_t index = append(hash, std::forward<Key>(key), std::forward<Args>(args)...);
        return {iterator_at(index), true};
    }

    // Assigning to a present key keeps its place, as assignment to a dict key does.
    template <class Key, class Value>
    std::pair<iterator, bool> insert_or_assign(Key &&key, Value &&value)
    {
        const std::size_t hash = hash_of(key);
        const std::size_t bucket = find_bucket(key, hash);
        if (bucket != npos) {
            const std::size_t index = buckets_[bucket];
            slots_[index].entry->second = std::forward<Value>(value);
            return {iterator_at(index), false};
        }
        const std::size_t index = append(hash, std::forward<Key>(key), std::forward<Value>(value));
        return {iterator_at(index), true};
    }

    std::pair<iterator, bool> insert(const value_type &entry) { return try_emplace(entry.first, entry.second); }

    size_type erase(const K &key)
    {
        const std::size_t bucket = find_bucket(key, hash_of(key));
        if (bucket == npos) {
            return 0;
        }
        erase_at(bucket);
        return 1;
    }

    // Returns the iterator after the erased entry; the other entries stay where they are.
    iterator erase(const_iterator position)
    {
        const std::size_t index = static_cast<std::size_t>(position.slot_ - slots_.data());
        const std::size_t bucket = find_bucket(slots_[index].entry->first, slots_[index].hash);
        erase_at(bucket);
        return index >= slots_.size() ? end() : iterator_at(index);
    }
    iterator erase(iterator position) { return erase(const_iterator(position)); }

    // Python compares dicts by content; the order of the entries does not matter.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto &entry : a) {
            const V *other = b.get(entry.first);
            if (!other || !(*other == entry.second)) {
                return false;
            }
        }
        return true;
    }
    friend bool operator!=(const OrderedMap &a, const OrderedMap &b) { return !(a == b); }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t empty_bucket = static_cast<std::size_t>(-1);
    static constexpr std::size_t deleted_bucket = static_cast<std::size_t>(-2);

    template <class Key>
    std::size_t hash_of(const Key &key) const
    {
        // std::hash of integers is the identity; spread the bits before masking.
        std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key));
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }

    static std::size_t bucket_capacity_for(std::size_t count)
    {
        std::size_t capacity = 8;
        while (capacity * 3 < count * 4 + 4) {
            capacity *= 2;
        }
        return capacity;
    }

    template <class Key>
    std::size_t find_bucket(const Key &key, std::size_t hash) const
    {
        if (buckets_.empty()) {
            return npos;
        }
        const std::size_t mask = buckets_.size() - 1;
        for (std::size_t bucket = hash & mask;; bucket = (bucket + 1) & mask) {
            const std::size_t index = buckets_[bucket];
            if (index == empty_bucket) {
                return npos;
            }
            if (index != deleted_bucket && slots_[index].hash == hash && KeyEqual{}(slots_[index].entry->first, key)) {
                return bucket;
            }
        }
    }

    void place(std::size_t index, std::size_t hash)
    {
        const std::size_t mask = buckets_.size() - 1;
        for (std::size_t bucket = hash & mask;; bucket = (bucket + 1) & mask) {
            if (buckets_[bucket] == empty_bucket) {
                buckets_[bucket] = index;
                return;
            }
            if (buckets_[bucket] == deleted_bucket) {
                buckets_[bucket] = index;
                --deleted_buckets_;
                return;
            }
        }
    }

    void rebuild_buckets(std::size_t capacity)
    {
        buckets_.assign(capacity, empty_bucket);
        deleted_buckets_ = 0;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].entry) {
                place(i, slots_[i].hash);
            }
        }
    }

    // Drops the holes left by erase, keeping the order of what remains.
    void compact()
    {
        std::vector<Slot> kept;
        kept.reserve(size() + 1);
        for (auto &slot : slots_) {
            if (slot.entry) {
                kept.push_back(Slot{slot.hash, std::move(slot.entry)});
            }
        }
        slots_ = std::move(kept);
        holes_ = 0;
    }

    template <class Key, class... Args>
    std::size_t append(std::size_t hash, Key &&key, Args &&...args)
    {
        if (holes_ > 8 && holes_ * 2 > slots_.size()) {
            compact();
            rebuild_buckets(bucket_capacity_for(size() + 1));
        } else if ((slots_.size() - holes_ + deleted_buckets_ + 1) * 4 > buckets_.size() * 3) {
            rebuild_buckets(bucket_capacity_for(size() + 1));
        }
        Slot slot;
        slot.hash = hash;
        slot.entry.emplace(std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                           std::forward_as_tuple(std::forward<Args>(args)...));
        slots_.push_back(std::move(slot));
        const std::size_t index = slots_.size() - 1;
        place(index, hash);
        return index;
    }

    void erase_at(std::size_t bucket)
    {
        const std::size_t index = buckets_[bucket];
        slots_[index].entry.reset();
        buckets_[bucket] = deleted_bucket;
        ++deleted_buckets_;
        ++holes_;
        if (index + 1 == slots_.size()) {
            // A hole at the end costs nothing to drop, and keeps pop-like use tidy.
            while (!slots_.empty() && !slots_.back().entry) {
                slots_.pop_back();
                --holes_;
            }
        }
    }

    iterator iterator_at(std::size_t index) { return iterator(slots_.data() + index, slots_.data() + slots_.size()); }
    const_iterator const_iterator_at(std::size_t index) const
    {
        return const_iterator(slots_.data() + index, slots_.data() + slots_.size());
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> buckets_;  // entry index, or empty/deleted marker
    std::size_t holes_ = 0;             // erased entries still in slots_
    std::size_t deleted_buckets_ = 0;   // deleted markers in buckets_
};

}  // namespace veldran
