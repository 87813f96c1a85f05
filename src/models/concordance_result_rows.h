#pragma once

// A set of result rows named by number: either a range (start to end, end excluded),
// which stands for every row of it without storing one, or a list in any order. The
// check marks hand out a range when every row is checked, and recognise one when every
// row is to be unchecked.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace veldran::models {

class ConcordanceResultRows {
public:
    // The empty list.
    ConcordanceResultRows() = default;
    ConcordanceResultRows(std::vector<int64_t> rows) : list_(std::move(rows)) {}
    ConcordanceResultRows(std::initializer_list<int64_t> rows) : list_(rows) {}
    static ConcordanceResultRows range(int64_t start, int64_t end)
    {
        ConcordanceResultRows rows;
        rows.is_range_ = true;
        rows.start_ = start;
        rows.end_ = end < start ? start : end;
        return rows;
    }

    bool is_range() const { return is_range_; }
    int64_t range_start() const { return start_; }
    int64_t range_end() const { return end_; }
    std::size_t size() const { return is_range_ ? static_cast<std::size_t>(end_ - start_) : list_.size(); }
    bool empty() const { return size() == 0; }
    int64_t at(std::size_t i) const { return is_range_ ? start_ + static_cast<int64_t>(i) : list_[i]; }
    // The rows in their order, as a list (a range is written out).
    std::vector<int64_t> to_vector() const
    {
        if (!is_range_) {
            return list_;
        }
        std::vector<int64_t> out;
        out.reserve(size());
        for (int64_t row = start_; row < end_; ++row) {
            out.push_back(row);
        }
        return out;
    }
    template <typename F>
    void for_each(F &&f) const
    {
        if (is_range_) {
            for (int64_t row = start_; row < end_; ++row) {
                f(row);
            }
            return;
        }
        for (int64_t row : list_) {
            f(row);
        }
    }

    // Same kind and same rows.
    friend bool operator==(const ConcordanceResultRows &a, const ConcordanceResultRows &b)
    {
        if (a.is_range_ != b.is_range_) {
            return false;
        }
        return a.is_range_ ? a.start_ == b.start_ && a.end_ == b.end_ : a.list_ == b.list_;
    }

private:
    bool is_range_ = false;
    int64_t start_ = 0;
    int64_t end_ = 0;
    std::vector<int64_t> list_;
};

}  // namespace veldran::models
