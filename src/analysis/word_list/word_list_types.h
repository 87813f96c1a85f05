#pragma once

// The values a word list is made of: units and their count maps, scope records and keys,
// the compact statistics of one scope and the sourced segments that scans read.

#include "base/code_point_text.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::word_list_analysis {

// What a word list counts: a normalised word, or two to four normalised words joined by
// single spaces.
using Unit = std::u32string;

// Unit -> frequency, in the order units were first counted (the order shows in the
// candidate maps and the word index built from a scan).
using CountMap = OrderedMap<Unit, std::int64_t>;
using CountEntry = std::pair<Unit, std::int64_t>;

// Start, end, start, end, ... code-point offsets of one unit's occurrences in one file.
using SpanArray = std::vector<std::uint32_t>;

// Adds every count of `from` into `into`; units new to `into` are appended in `from`'s order.
void add_counts(CountMap &into, const CountMap &from);
std::int64_t total_of(const CountMap &counts);

// Totals of the whole corpus under one set of token options: units and distinct units.
struct CorpusBaseline {
    std::int64_t total = 0;
    std::int64_t unique = 0;

    friend bool operator==(const CorpusBaseline &a, const CorpusBaseline &b)
    {
        return a.total == b.total && a.unique == b.unique;
    }
};

// One scope of a word list or a comparison. An absent or empty list puts no restriction on
// its side; a record restricting neither side is the whole corpus. Speaker values may hold
// the no-speaker scope value.
struct WordListScope {
    std::optional<QStringList> file_names;
    std::optional<QStringList> speaker_names;
    std::optional<QString> label;
};

// A scope named independently of the order its files and speakers were listed in: the file
// names sorted by code point, and the case-folded speaker values sorted the same way.
// Duplicates stay. The whole corpus has two empty lists.
struct WordListScopeKey {
    QStringList file_names;
    QStringList speaker_names;

    bool is_whole_corpus() const { return file_names.isEmpty() && speaker_names.isEmpty(); }
    friend bool operator==(const WordListScopeKey &a, const WordListScopeKey &b)
    {
        return a.file_names == b.file_names && a.speaker_names == b.speaker_names;
    }
    friend bool operator!=(const WordListScopeKey &a, const WordListScopeKey &b) { return !(a == b); }
};

// The compact statistics of one scope. Ratios are unrounded; each is 0.0 when its divisor
// is 0.
struct ScopeStatistics {
    std::int64_t words = 0;
    std::int64_t unique = 0;
    std::int64_t files = 0;
    std::int64_t speakers = 0;
    double average_length = 0.0;
    std::int64_t hapax_count = 0;
    double words_per_text = 0.0;
    double words_per_speaker = 0.0;
    double hapax_percentage = 0.0;
    double diversity_percentage = 0.0;
    double corpus_share_percentage = 0.0;
    double vocabulary_coverage_percentage = 0.0;

    // The twelve entries by key, in record order ("words", "unique", ...), integers as
    // qlonglong and ratios as double.
    std::vector<std::pair<QString, QVariant>> entries() const;
};

// A stretch of transcript text within which word sequences may be formed, with the name of
// the file it comes from.
struct SourcedSegment {
    QString file_name;
    CodePointText text;
};

}  // namespace veldran::word_list_analysis
