#pragma once

// The speaker code of every code position of a text, in order. A text has thousands of
// code positions but only a few distinct codes, so each distinct code is kept once with
// its length, and each position holds its number among them. Reads like a vector of
// strings.

#include "base/packed_numbers.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace veldran {

class SpeakerNameArray {
public:
    SpeakerNameArray() = default;
    // From codes in position order.
    explicit SpeakerNameArray(const std::vector<QString> &names);
    SpeakerNameArray(std::initializer_list<QString> names) : SpeakerNameArray(std::vector<QString>(names)) {}

    size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    const QString &operator[](size_t i) const { return distinct_[numbers_[i]]; }
    const QString &at(size_t i) const;
    // Length in code points of the code at position i.
    size_t code_point_length(size_t i) const { return lengths_[numbers_[i]]; }
    // The distinct codes in order of first appearance, and the number of position i's.
    const std::vector<QString> &distinct() const { return distinct_; }
    uint32_t number(size_t i) const { return numbers_[i]; }

    void push_back(const QString &name);
    void shrink_to_fit();

    size_t memory_bytes() const;

    friend bool operator==(const SpeakerNameArray &a, const SpeakerNameArray &b);
    friend bool operator!=(const SpeakerNameArray &a, const SpeakerNameArray &b) { return !(a == b); }

private:
    uint32_t number_of(const QString &name);

    std::vector<QString> distinct_;
    std::vector<uint32_t> lengths_;
    PackedNumbers numbers_;
    uint32_t last_ = 0;
    // Made once a text has more distinct codes than a short scan should pass; keys are
    // the codes that are not null.
    QHash<QString, uint32_t> lookup_;
};

using SpeakerNameArrayPtr = std::shared_ptr<const SpeakerNameArray>;

}  // namespace veldran
