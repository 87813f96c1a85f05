#pragma once

// The records with which a finished word list or comparison leaves the engine: rows of
// (display text, sort value) cells already in their final order, headers, tooltips, the
// overview properties, the corpus baseline and its key, and for a word list the candidate
// files, match spans and source records that later concordances of a listed word reuse.

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/word_index_cache_key.h"
#include "analysis/index/word_index_data.h"
#include "analysis/word_list/word_list_types.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace veldran::word_list_analysis {

// One cell: what the table shows, and what it sorts by (the case-folded unit, an integer
// frequency or a real rate).
struct WordListCell {
    QString text;
    QVariant sort_value;
};

// One row's cells.
class WordListRowView {
public:
    WordListRowView(const WordListCell *cells, size_t size) : cells_(cells), size_(size) {}
    size_t size() const { return size_; }
    const WordListCell &operator[](size_t column) const { return cells_[column]; }
    const WordListCell *begin() const { return cells_; }
    const WordListCell *end() const { return cells_ + size_; }

private:
    const WordListCell *cells_;
    size_t size_;
};

// Rows of a fixed number of cells, in their final order, held in one block: a word list
// of millions of units costs one allocation for its rows, not one per row.
class WordListRows {
public:
    class const_iterator {
    public:
        const_iterator(const WordListCell *cells, size_t columns) : cells_(cells), columns_(columns) {}
        WordListRowView operator*() const { return WordListRowView(cells_, columns_); }
        const_iterator &operator++()
        {
            cells_ += columns_;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return cells_ != other.cells_; }
        bool operator==(const const_iterator &other) const { return cells_ == other.cells_; }

    private:
        const WordListCell *cells_;
        size_t columns_;
    };

    WordListRows() = default;
    explicit WordListRows(size_t columns) : columns_(columns) {}

    size_t size() const { return columns_ == 0 ? 0 : cells_.size() / columns_; }
    bool empty() const { return cells_.empty(); }
    size_t columns() const { return columns_; }
    WordListRowView operator[](size_t row) const { return WordListRowView(cells_.data() + row * columns_, columns_); }
    WordListRowView front() const { return (*this)[0]; }
    const_iterator begin() const { return const_iterator(cells_.data(), columns_); }
    const_iterator end() const { return const_iterator(cells_.data() + cells_.size(), columns_); }

    void reserve(size_t rows) { cells_.reserve(rows * columns_); }
    // Cells are appended row after row.
    void append(WordListCell cell) { cells_.push_back(std::move(cell)); }

private:
    size_t columns_ = 0;
    std::vector<WordListCell> cells_;
};

// Unit -> (file name -> span array), for the files of the scope; the arrays are shared
// with the word index.
using MatchSpanMap = OrderedMap<QString, analysis_index::Posting>;

// The exact spans of a list's units, asked for one unit at a time. A concordance of a
// listed word needs that one word's spans, so a list answered by the word index reads them
// from the index when asked instead of copying every word's while the list is made.
class UnitMatchSpans {
public:
    virtual ~UnitMatchSpans() = default;
    // File name -> span array over the files of the list's scope; nullopt when the unit
    // does not occur there or its spans are not known exactly (then a scan finds them).
    virtual std::optional<analysis_index::Posting> find(const QString &unit) const = 0;
};
using UnitMatchSpansPtr = std::shared_ptr<const UnitMatchSpans>;

// Spans a scan collected, held as they are.
UnitMatchSpansPtr held_match_spans(std::shared_ptr<const MatchSpanMap> spans);

// Spans read from `index` when asked, limited to `file_names` (the whole corpus when
// unset); null when the index keeps no spans. A unit is looked up under the index's lock
// only if it is free at once: a hint is never worth making the interface wait for a save.
UnitMatchSpansPtr indexed_match_spans(analysis_index::CorpusWordIndexPtr index,
                                      std::optional<std::vector<QString>> file_names);
// Unit -> the files of the scope in which it occurs, ascending by code point.
using CandidateFileMap = OrderedMap<QString, QStringList>;

// The files of a list's scope that hold a unit, asked for one unit at a time. A concordance
// of a listed word needs that one word's files, so a list answered by the word index keeps
// the index's shared lists instead of copying every word's into a map of texts while the
// list is made.
class UnitCandidateFiles {
public:
    virtual ~UnitCandidateFiles() = default;
    // The files, ascending by code point, none when the list does not hold the unit;
    // nullopt when it cannot be looked up at once (then a concordance searches every file).
    virtual std::optional<QStringList> find(const QString &unit) const = 0;
};
using UnitCandidateFilesPtr = std::shared_ptr<const UnitCandidateFiles>;

// Files a scan collected, held as they are.
UnitCandidateFilesPtr held_candidate_files(CandidateFileMap files);

// The lists `candidates` holds for the words of `index`'s word table. A unit is looked up
// under the index's lock only if it is free at once, as for indexed match spans.
UnitCandidateFilesPtr indexed_candidate_files(analysis_index::CorpusWordIndexPtr index,
                                              analysis_index::CandidateTable candidates);
// File name -> its concordance source record.
using SourceCache = analysis_index::ByName<analysis_index::SourceRecordPtr>;
// Property name -> value, in the order the overview reads them.
using PropertyMap = OrderedMap<QString, QVariant>;
// Column -> header tooltip.
using HeaderTooltipMap = OrderedMap<int, QString>;

struct WordListPayload {
    WordListRows rows;
    QStringList headers;
    // Null only in a payload no run made.
    UnitCandidateFilesPtr candidate_files;
    // Null when the run kept no exact spans.
    UnitMatchSpansPtr match_spans;
    SourceCache source_cache;
    HeaderTooltipMap header_tooltips;
    PropertyMap properties;
    CorpusBaseline corpus_baseline;
    std::optional<analysis_index::CacheKey> baseline_cache_key;
    // The index that answered the run, or that a whole-corpus scan of words built.
    analysis_index::CorpusWordIndexPtr word_count_index;
    // The rows stand in word order (full case folding, then code points), as a run that
    // does not sort by frequency leaves them: a table can take that order without checking.
    bool rows_in_word_order = false;
};

struct WordComparisonPayload {
    WordListRows rows;
    QStringList headers;
    HeaderTooltipMap header_tooltips;
    PropertyMap properties;
    CorpusBaseline corpus_baseline;
    std::optional<analysis_index::CacheKey> baseline_cache_key;
};

// Header texts and tooltips.
inline const QString WORD_HEADING = QStringLiteral("Word");
inline const QString SEQUENCE_HEADING = QStringLiteral("Sequence");
inline const QString FREQUENCY_HEADING = QStringLiteral("Frequency");
inline const QString PER_THOUSAND_HEADING = QStringLiteral("Per 1,000");
inline const QString FREQUENCY_TOOLTIP = QStringLiteral("The exact number of occurrences in the selected scope");
inline const QString SCAN_PER_THOUSAND_TOOLTIP =
    QStringLiteral("Occurrences per 1,000 words, useful for comparing differently sized selections");
inline const QString INDEXED_PER_THOUSAND_TOOLTIP = QStringLiteral(
    "How often this word occurs for every 1,000 analyzed tokens; useful when comparing differently sized scopes");
inline const QString COMPARISON_DIFFERENCE_TOOLTIP = QStringLiteral("Rate per 1,000 words in A minus the rate in B");

// "Word" for single words, "Sequence" for two to four.
const QString &unit_heading(int ngram_size);

}  // namespace veldran::word_list_analysis
