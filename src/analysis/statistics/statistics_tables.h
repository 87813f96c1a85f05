#pragma once

// What the full scan and the sums over the word index share: the figures gathered per text
// file and per speaker, and the one way both turn them into a record, so the two paths
// give the same record from the same figures.

#include "analysis/statistics/corpus_statistics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veldran::statistics_tables {

// A set of 64-bit keys (an owner id in the high half, a word id in the low half), for the
// distinct word forms per file and per speaker without one hash set per owner.
class PairSet {
public:
    // True when the key was not in the set yet.
    bool insert(std::uint64_t key)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = spread(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == empty) {
                slots_[i] = key;
                ++size_;
                return true;
            }
            if (slots_[i] == key) {
                return false;
            }
        }
    }

    static std::uint64_t key(std::uint32_t owner, std::uint32_t word) { return (std::uint64_t(owner) << 32) | word; }

private:
    // No owner reaches 2^32 - 1, so this key never occurs.
    static constexpr std::uint64_t empty = ~std::uint64_t(0);

    static std::size_t spread(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }

    void grow()
    {
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, empty);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t k : old) {
            if (k == empty) {
                continue;
            }
            std::size_t i = spread(k) & mask;
            while (slots_[i] != empty) {
                i = (i + 1) & mask;
            }
            slots_[i] = k;
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
};

// The figures of one text file or one speaker while a record is gathered.
struct Owner {
    QString name;
    qint64 words = 0;
    qint64 unique = 0;
    // The related speakers (of a file) or files (of a speaker), in order of first naming,
    // with the words of the pair.
    OrderedMap<std::uint32_t, qint64> related;
};

// Passes a percentage on only when it differs from the last one passed.
class ChangedPercent {
public:
    explicit ChangedPercent(const CorpusStatisticsEngine::ProgressHook &progress) : progress_(progress) {}
    void operator()(int percent)
    {
        if (percent != last_) {
            last_ = percent;
            if (progress_) {
                progress_(percent);
            }
        }
    }

private:
    const CorpusStatisticsEngine::ProgressHook &progress_;
    int last_ = -1;
};

// The words of one text's speakers: the text's word forms that a speaker says, and per
// speaker code as the rows write it, (form number, count) of each word it says.
struct TextSpeakerWords {
    std::vector<std::u32string> forms;
    OrderedMap<QString, std::vector<std::pair<std::uint32_t, qint64>>, QStringHash> speakers;
};

// The words the full scan gives each speaker in the rows of a text, for a text whose
// speakers the word index cannot tell apart. One scanner serves any number of texts.
class TextSpeakerScan {
public:
    explicit TextSpeakerScan(bool keep_apostrophe_forms);
    ~TextSpeakerScan();
    TextSpeakerScan(const TextSpeakerScan &) = delete;
    TextSpeakerScan &operator=(const TextSpeakerScan &) = delete;

    // The text's segments in table order; `line_done` is called after each line.
    TextSpeakerWords scan(const QString &file_name, const std::vector<const CorpusTable::Segment *> &segments,
                          const std::function<void()> &line_done);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The record of these figures: shares, coverages, the rows sorted and their breakdowns in
// the order of `related`, then sorted.
CorpusStatisticsRecord build_record(qint64 words, qint64 unique, const std::vector<Owner> &files,
                                    const std::vector<Owner> &speakers);

}  // namespace veldran::statistics_tables
