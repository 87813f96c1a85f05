#pragma once

// Distinct stretches of text with their occurrences, in order of first sight: the turns
// and the sentences of a scan. A stretch is a range of one of the texts the map keeps (a
// file's text, say), so the distinct turns and sentences of a corpus cost no copy of
// their text. Stretches are equal when their characters are, wherever they lie; a map
// made to read blanked texts compares and hashes them as read, blanks as spaces.

#include "analysis/sequences/blanked_text.h"
#include "base/code_point_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace veldran::sequence_analysis {

class StretchCountMap {
public:
    explicit StretchCountMap(bool read_blanked = false) : read_blanked_(read_blanked) {}

    struct Stretch {
        uint32_t text = 0;
        size_t start = 0;
        size_t end = 0;
        int64_t count = 0;
        uint64_t hash = 0;

        size_t size() const { return end - start; }
    };

    // Keeps a text, whose stretches add() then takes.
    uint32_t add_text(BlankedText text)
    {
        if (!read_blanked_) {
            text.blanked.clear();
        }
        texts_.push_back(std::move(text));
        return static_cast<uint32_t>(texts_.size() - 1);
    }
    const BlankedText &text(uint32_t index) const { return texts_[index]; }

    // Adds occurrences to the stretch text[start, end), first sight of its characters or
    // not; true at first sight.
    bool add(uint32_t text_index, size_t start, size_t end, int64_t occurrences)
    {
        if ((stretches_.size() + 1) * 2 > buckets_.size()) {
            grow();
        }
        const uint64_t hash = hash_of(texts_[text_index], start, end);
        const uint64_t tag = hash & TAG_MASK;
        const size_t mask = buckets_.size() - 1;
        for (size_t bucket = static_cast<size_t>(hash >> TAG_BITS) & mask;; bucket = (bucket + 1) & mask) {
            const uint64_t slot = buckets_[bucket];
            if (slot == 0) {
                buckets_[bucket] = (static_cast<uint64_t>(stretches_.size()) + 1) << TAG_BITS | tag;
                stretches_.push_back(Stretch{text_index, start, end, occurrences, hash});
                return true;
            }
            if ((slot & TAG_MASK) == tag) {
                Stretch &stretch = stretches_[static_cast<size_t>(slot >> TAG_BITS) - 1];
                if (stretch.hash == hash && same_text(stretch, text_index, start, end)) {
                    stretch.count += occurrences;
                    return false;
                }
            }
        }
    }

    size_t size() const { return stretches_.size(); }
    const Stretch &operator[](size_t position) const { return stretches_[position]; }
    std::vector<Stretch>::const_iterator begin() const { return stretches_.begin(); }
    std::vector<Stretch>::const_iterator end() const { return stretches_.end(); }

    // Drops the lookup once every stretch is in; the stretches stay readable.
    void release_lookup() { std::vector<uint64_t>().swap(buckets_); }

private:
    static constexpr int TAG_BITS = 24;
    static constexpr uint64_t TAG_MASK = (uint64_t(1) << TAG_BITS) - 1;

    // Over code points as read, so a text stored wider than it needs hashes as its narrow
    // copy and a blanked character as a space. Eight characters below U+0100 are taken
    // in one step, as the bytes of one integer, which a text of a byte a character
    // holds as they are: one multiplication where there were eight in a row.
    static uint64_t hash_of(const BlankedText &text, size_t start, size_t end)
    {
        return text.visit_stretch(start, end, [start, end](const auto &units) {
            uint64_t h = 0xCBF29CE484222325ULL ^ (end - start);
            size_t i = start;
            for (; i + 8 <= end; i += 8) {
                uint64_t chunk = 0;
                if (latin1_chunk(units, i, chunk)) {
                    h = (h ^ chunk) * 0x9E3779B97F4A7C15ULL;
                    h ^= h >> 32;
                } else {
                    for (size_t k = i; k < i + 8; ++k) {
                        h = (h ^ units[k]) * 0x100000001B3ULL;
                    }
                }
            }
            for (; i < end; ++i) {
                h = (h ^ units[i]) * 0x100000001B3ULL;
            }
            h ^= h >> 31;
            h *= 0x9E3779B97F4A7C15ULL;
            return h ^ (h >> 29);
        });
    }

    // The eight characters from `position` as the bytes of one integer, the first lowest;
    // false when one of them lies above U+00FF.
    template <typename Units>
    static bool latin1_chunk(const Units &units, size_t position, uint64_t &chunk)
    {
        if constexpr (std::is_same_v<Units, CodeUnits<uint8_t>>) {
            uint8_t bytes[8];
            std::memcpy(bytes, units.data + position, 8);
            chunk = 0;
            for (size_t k = 0; k < 8; ++k) {
                chunk |= static_cast<uint64_t>(bytes[k]) << (8 * k);
            }
            return true;
        } else {
            chunk = 0;
            for (size_t k = 0; k < 8; ++k) {
                const char32_t c = units[position + k];
                if (c > 0xFF) {
                    return false;
                }
                chunk |= static_cast<uint64_t>(c) << (8 * k);
            }
            return true;
        }
    }

    static const char *raw_bytes(const BlankedText &text) { return static_cast<const char *>(text.text.storage()); }

    bool same_text(const Stretch &stretch, uint32_t text_index, size_t start, size_t end) const
    {
        const size_t length = end - start;
        if (stretch.size() != length) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        const BlankedText &a = texts_[stretch.text];
        const BlankedText &b = texts_[text_index];
        const bool a_blanked = a.any_blanked(stretch.start, stretch.end);
        const bool b_blanked = b.any_blanked(start, end);
        if (a.text.width() == b.text.width() && a.text.single_width() && b.text.single_width() && !a_blanked &&
            !b_blanked) {
            const size_t width = static_cast<size_t>(a.text.width());
            return std::memcmp(raw_bytes(a) + stretch.start * width, raw_bytes(b) + start * width, length * width) == 0;
        }
        return a.visit_stretch(stretch.start, stretch.end, [&](const auto &units_a) {
            return b.visit_stretch(start, end, [&](const auto &units_b) {
                for (size_t i = 0; i < length; ++i) {
                    if (units_a[stretch.start + i] != units_b[start + i]) {
                        return false;
                    }
                }
                return true;
            });
        });
    }

    void grow()
    {
        size_t capacity = 64;
        while (capacity < (stretches_.size() + 1) * 2) {
            capacity *= 2;
        }
        std::vector<uint64_t>(capacity, 0).swap(buckets_);
        const size_t mask = capacity - 1;
        for (size_t i = 0; i < stretches_.size(); ++i) {
            const uint64_t hash = stretches_[i].hash;
            size_t bucket = static_cast<size_t>(hash >> TAG_BITS) & mask;
            while (buckets_[bucket] != 0) {
                bucket = (bucket + 1) & mask;
            }
            buckets_[bucket] = (static_cast<uint64_t>(i) + 1) << TAG_BITS | (hash & TAG_MASK);
        }
    }

    bool read_blanked_ = false;
    std::vector<BlankedText> texts_;
    std::vector<Stretch> stretches_;
    std::vector<uint64_t> buckets_;
};

}  // namespace veldran::sequence_analysis
