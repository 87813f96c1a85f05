#include "analysis/word_list/word_list_counting.h"

namespace veldran::word_list_analysis::detail {

UnitId UnitTable::intern(std::u32string_view unit)
{
    const std::uint64_t h = hash_code_points(unit, 0, unit.size());
    if ((units_.size() + 1) * 4 >= buckets_.size() * 3) {
        grow();
    }
    const size_t mask = buckets_.size() - 1;
    for (size_t b = static_cast<size_t>(h) & mask;; b = (b + 1) & mask) {
        const UnitId slot = buckets_[b];
        if (slot == 0) {
            units_.emplace_back(unit);
            hashes_.push_back(h);
            buckets_[b] = static_cast<UnitId>(units_.size());
            return static_cast<UnitId>(units_.size() - 1);
        }
        if (hashes_[slot - 1] == h && units_[slot - 1] == unit) {
            return slot - 1;
        }
    }
}

void UnitTable::grow()
{
    std::vector<UnitId> buckets(buckets_.empty() ? 1024 : buckets_.size() * 2, 0);
    const size_t mask = buckets.size() - 1;
    for (size_t id = 0; id < hashes_.size(); ++id) {
        size_t b = static_cast<size_t>(hashes_[id]) & mask;
        while (buckets[b] != 0) {
            b = (b + 1) & mask;
        }
        buckets[b] = static_cast<UnitId>(id + 1);
    }
    buckets_ = std::move(buckets);
}

void RawTokenUnits::grow()
{
    std::vector<std::uint32_t> buckets(buckets_.empty() ? 1024 : buckets_.size() * 2, 0);
    const size_t mask = buckets.size() - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t b = static_cast<size_t>(entries_[i].hash) & mask;
        while (buckets[b] != 0) {
            b = (b + 1) & mask;
        }
        buckets[b] = static_cast<std::uint32_t>(i + 1);
    }
    buckets_ = std::move(buckets);
}

}  // namespace veldran::word_list_analysis::detail
