#pragma once

// A fixed-size, zero-filled array for big tables (a sequence count's millions of keys, a
// word table's slots). Large arrays are mapped straight from the system and marked for huge pages, so
// filling a table of hundreds of megabytes takes a few hundred page faults rather than
// hundreds of thousands, and its zeroes cost nothing until a page is first written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace veldran {

// Marks the whole pages of a buffer of someone else's making (a byte array about to be
// filled from a file) for huge pages, before they are first written: a buffer of many
// megabytes then takes a few faults rather than thousands, on the thread that fills it.
// Only a hint, and only worth giving for a buffer that is about to be filled whole.
inline void advise_huge_pages(void *data, size_t bytes)
{
#ifdef __linux__
    constexpr uintptr_t page = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are zero-filled and moved as bytes");

public:
    LargeArray() = default;
    // Without `huge_pages`, a large array is still mapped straight from the system but
    // faults in small pages: for one that may stay nearly empty, where each huge page
    // touched would be zeroed whole.
    explicit LargeArray(size_t size, bool huge_pages = true) : size_(size)
    {
        if (size == 0) {
            return;
        }
        const size_t bytes = size * sizeof(T);
#ifdef __linux__
        if (bytes >= MAPPED_THRESHOLD) {
            // Over-allocate by one huge page so the array can start on a huge-page border.
            mapped_bytes_ = bytes + HUGE_PAGE;
            void *mapped = mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) {
                throw std::bad_alloc();
            }
            mapping_ = mapped;
            const uintptr_t aligned =
                (reinterpret_cast<uintptr_t>(mapped) + HUGE_PAGE - 1) & ~static_cast<uintptr_t>(HUGE_PAGE - 1);
            data_ = reinterpret_cast<T *>(aligned);
            if (huge_pages) {
                advise_huge_pages(data_, bytes);
            }
            return;
        }
#endif
        data_ = static_cast<T *>(std::calloc(size, sizeof(T)));
        if (data_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    LargeArray(const LargeArray &) = delete;
    LargeArray &operator=(const LargeArray &) = delete;
    LargeArray(LargeArray &&other) noexcept { swap(other); }
    LargeArray &operator=(LargeArray &&other) noexcept
    {
        LargeArray(std::move(other)).swap(*this);
        return *this;
    }
    ~LargeArray() { release(); }

    void swap(LargeArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(mapping_, other.mapping_);
        std::swap(mapped_bytes_, other.mapped_bytes_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }

private:
    static constexpr size_t HUGE_PAGE = size_t(2) << 20;
    static constexpr size_t MAPPED_THRESHOLD = size_t(2) << 20;

    void release() noexcept
    {
#ifdef __linux__
        if (mapping_ != nullptr) {
            munmap(mapping_, mapped_bytes_);
            mapping_ = nullptr;
            data_ = nullptr;
            return;
        }
#endif
        std::free(data_);
        data_ = nullptr;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    void *mapping_ = nullptr;
    size_t mapped_bytes_ = 0;
};

}  // namespace veldran
