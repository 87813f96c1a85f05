#pragma once

// A list of small unsigned numbers kept at the narrowest width that holds the largest:
// one byte each while every number is below 256, two below 65,536, else four. A corpus
// keeps one number per line and per speaker code (the position of a code among a text's
// few distinct ones), so the width decides most of what those tables cost.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace veldran {

class PackedNumbers {
public:
    PackedNumbers() = default;
    // These numbers, at the width of the largest.
    explicit PackedNumbers(const std::vector<uint32_t> &numbers)
    {
        uint32_t largest = 0;
        for (const uint32_t number : numbers) {
            largest = std::max(largest, number);
        }
        width_ = largest < 0x100U ? 1 : (largest < 0x10000U ? 2 : 4);
        bytes_.reserve(numbers.size() * static_cast<size_t>(width_));
        for (const uint32_t number : numbers) {
            push_back(number);
        }
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int width() const { return width_; }
    size_t memory_bytes() const { return bytes_.capacity(); }

    uint32_t operator[](size_t i) const
    {
        switch (width_) {
        case 1:
            return bytes_[i];
        case 2: {
            uint16_t value;
            std::memcpy(&value, bytes_.data() + i * 2, 2);
            return value;
        }
        default: {
            uint32_t value;
            std::memcpy(&value, bytes_.data() + i * 4, 4);
            return value;
        }
        }
    }

    void reserve(size_t count) { bytes_.reserve(count * static_cast<size_t>(width_)); }

    void push_back(uint32_t value)
    {
        const int needed = value < 0x100U ? 1 : (value < 0x10000U ? 2 : 4);
        if (needed > width_) {
            widen(needed);
        }
        const size_t at = bytes_.size();
        bytes_.resize(at + static_cast<size_t>(width_));
        switch (width_) {
        case 1:
            bytes_[at] = static_cast<uint8_t>(value);
            break;
        case 2: {
            const auto narrow = static_cast<uint16_t>(value);
            std::memcpy(bytes_.data() + at, &narrow, 2);
            break;
        }
        default:
            std::memcpy(bytes_.data() + at, &value, 4);
            break;
        }
        ++size_;
    }

    void shrink_to_fit() { bytes_.shrink_to_fit(); }

    // The numbers at four bytes each, for the readers that take a plain array.
    std::vector<uint32_t> to_vector() const
    {
        std::vector<uint32_t> out(size_);
        switch (width_) {
        case 1:
            for (size_t i = 0; i < size_; ++i) {
                out[i] = bytes_[i];
            }
            break;
        case 2:
            for (size_t i = 0; i < size_; ++i) {
                uint16_t value;
                std::memcpy(&value, bytes_.data() + i * 2, 2);
                out[i] = value;
            }
            break;
        default:
            if (size_ > 0) {
                std::memcpy(out.data(), bytes_.data(), size_ * 4);
            }
            break;
        }
        return out;
    }

    friend bool operator==(const PackedNumbers &a, const PackedNumbers &b)
    {
        if (a.size_ != b.size_) {
            return false;
        }
        for (size_t i = 0; i < a.size_; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    friend bool operator!=(const PackedNumbers &a, const PackedNumbers &b) { return !(a == b); }

private:
    void widen(int width)
    {
        std::vector<uint8_t> wider;
        wider.reserve(std::max(bytes_.capacity() / static_cast<size_t>(width_), size_ + 1) *
                      static_cast<size_t>(width));
        PackedNumbers out;
        out.width_ = width;
        out.bytes_ = std::move(wider);
        for (size_t i = 0; i < size_; ++i) {
            out.push_back((*this)[i]);
        }
        *this = std::move(out);
    }

    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
    int width_ = 1;
};

}  // namespace veldran
