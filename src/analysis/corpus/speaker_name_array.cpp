/*
 * Stores a sequence of strings as numbers into a table of distinct ones. push_back() asks
 * number_of() for a string's number, which adds unseen strings to the table, and reading goes back
 * through that number. The strings and their lengths are appended together and not reordered, so a
 * number once given keeps its meaning.
 */
#include "analysis/corpus/speaker_name_array.h"

#include "base/code_point_text.h"

#include <stdexcept>

namespace veldran {

namespace {

// QString's == holds a null and an empty string equal; the null test keeps them apart.
bool same_name(const QString &a, const QString &b) { return a.isNull() == b.isNull() && a == b; }

}  // namespace

SpeakerNameArray::SpeakerNameArray(const std::vector<QString> &names)
{
    numbers_.reserve(names.size());
    for (const QString &name : names) {
        push_back(name);
    }
    shrink_to_fit();
}

const QString &SpeakerNameArray::at(size_t i) const
{
    if (i >= size()) {
        throw std::out_of_range("speaker code position out of range");
    }
    return (*this)[i];
}

uint32_t SpeakerNameArray::number_of(const QString &name)
{
    // Turns run over several lines, so the code before is the likeliest; a text has few
    // distinct codes, so a scan finds the others.
    if (last_ < distinct_.size() && same_name(distinct_[last_], name)) {
        return last_;
    }
    constexpr size_t scanned = 32;
    // Null names are scanned for at any table size, because the hash leaves them out.
    if (distinct_.size() > scanned && !name.isNull()) {
        const auto found = lookup_.constFind(name);
        if (found != lookup_.constEnd()) {
            last_ = found.value();
            return last_;
        }
    } else {
        for (size_t i = 0; i < distinct_.size(); ++i) {
            if (same_name(distinct_[i], name)) {
                last_ = static_cast<uint32_t>(i);
                return last_;
            }
        }
    }
    // Runs as the 33rd distinct name is added: the first 32 enter the hash, then the new one
    // follows as number 32. Later names add only themselves.
    if (distinct_.size() == scanned) {
        for (size_t i = 0; i < distinct_.size(); ++i) {
            if (!distinct_[i].isNull()) {
                lookup_.insert(distinct_[i], static_cast<uint32_t>(i));
            }
        }
    }
    if (distinct_.size() >= scanned && !name.isNull()) {
        // The size before the append is the index the name is about to get.
        lookup_.insert(name, static_cast<uint32_t>(distinct_.size()));
    }
    distinct_.push_back(name);
    lengths_.push_back(static_cast<uint32_t>(veldran::code_point_length(name)));
    last_ = static_cast<uint32_t>(distinct_.size() - 1);
    return last_;
}

void SpeakerNameArray::push_back(const QString &name) { numbers_.push_back(number_of(name)); }

void SpeakerNameArray::shrink_to_fit()
{
    numbers_.shrink_to_fit();
    distinct_.shrink_to_fit();
    lengths_.shrink_to_fit();
}

size_t SpeakerNameArray::memory_bytes() const
{
    return numbers_.memory_bytes() + distinct_.capacity() * sizeof(QString) + lengths_.capacity() * sizeof(uint32_t);
}

bool operator==(const SpeakerNameArray &a, const SpeakerNameArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!same_name(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace veldran
