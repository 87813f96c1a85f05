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

// One row's cells: its first, and the others it may share with other rows.
class WordListRowView {
public:
    WordListRowView(const WordListCell *first, const WordListCell *rest, size_t size)
        : first_(first), rest_(rest), size_(size)
    {
    }
    // `size` cells one after another.
    WordListRowView(const WordListCell *cells, size_t size)
        : WordListRowView(cells, cells == nullptr ? nullptr : cells + 1, size)
    {
    }
    class const_iterator {
    public:
        const_iterator(const WordListCell *first, const WordListCell *rest, size_t column)
            : first_(first), rest_(rest), column_(column)
        {
        }
        const WordListCell &operator*() const { return column_ == 0 ? *first_ : rest_[column_ - 1]; }
        const WordListCell *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            ++column_;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return column_ != other.column_; }
        bool operator==(const const_iterator &other) const { return column_ == other.column_; }

    private:
        const WordListCell *first_;
        const WordListCell *rest_;
        size_t column_;
    };

    size_t size() const { return size_; }
    const WordListCell &operator[](size_t column) const { return column == 0 ? *first_ : rest_[column - 1]; }
    const_iterator begin() const { return const_iterator(first_, rest_, 0); }
    const_iterator end() const { return const_iterator(first_, rest_, size_); }

private:
    const WordListCell *first_;
    const WordListCell *rest_;
    size_t size_;
};

// Rows of a fixed number of cells, in their final order, held in a few blocks: a word list
// of millions of units costs no allocation per row. Each row has a first cell of its own;
// its other cells may be shared with other rows (in a word list, most units share a few
// small frequencies, and so their frequency and rate cells).
class WordListRows {
public:
    class const_iterator {
    public:
        const_iterator(const WordListRows *rows, size_t row) : rows_(rows), row_(row) {}
        WordListRowView operator*() const { return (*rows_)[row_]; }
        const_iterator &operator++()
        {
            ++row_;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return row_ != other.row_; }
        bool operator==(const const_iterator &other) const { return row_ == other.row_; }

    private:
        const WordListRows *rows_;
        size_t row_;
    };

    WordListRows() = default;
    explicit WordListRows(size_t columns) : columns_(columns) {}

    size_t size() const { return columns_ == 0 ? 0 : firsts_.size(); }
    bool empty() const { return firsts_.empty(); }
    size_t columns() const { return columns_; }
    WordListRowView operator[](size_t row) const
    {
        const size_t others = columns_ - 1;
        return WordListRowView(&firsts_[row], rests_.data() + static_cast<size_t>(rest_of_[row]) * others, columns_);
    }
    WordListRowView front() const { return (*this)[0]; }
    // Rows with the same number here share every cell but their first.
    std::uint32_t rest_number(size_t row) const { return rest_of_[row]; }
    // How many such numbers there are: the numbers run from 0 below it.
    size_t rest_count() const { return columns_ <= 1 ? 0 : rests_.size() / (columns_ - 1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Room for `rows` rows, `own_rests` of them with other cells of their own.
    void reserve(size_t rows, size_t own_rests)
    {
        firsts_.reserve(rows);
        rest_of_.reserve(rows);
        rests_.reserve(own_rests * (columns_ - 1));
    }
    void reserve(size_t rows) { reserve(rows, rows); }
    // Cells are appended row after row.
    void append(WordListCell cell)
    {
        if (pending_ == 0) {
            firsts_.push_back(std::move(cell));
            if (columns_ > 1) {
                rest_of_.push_back(static_cast<std::uint32_t>(rests_.size() / (columns_ - 1)));
            } else {
                rest_of_.push_back(0);
            }
        } else {
            rests_.push_back(std::move(cell));
        }
        pending_ = pending_ + 1 == columns_ ? 0 : pending_ + 1;
    }
    // The other cells of rows to come, held once: the number to append them by.
    std::uint32_t add_rest(std::vector<WordListCell> cells)
    {
        const auto number = static_cast<std::uint32_t>(rests_.size() / (columns_ - 1));
        for (WordListCell &cell : cells) {
            rests_.push_back(std::move(cell));
        }
        return number;
    }
    // A whole row: its first cell, and other cells added with add_rest.
    void append_row(WordListCell first, std::uint32_t rest)
    {
        firsts_.push_back(std::move(first));
        rest_of_.push_back(rest);
    }

private:
    size_t columns_ = 0;
    size_t pending_ = 0;  // cells of the row being appended cell by cell
    std::vector<WordListCell> firsts_;
    std::vector<std::uint32_t> rest_of_;
    std::vector<WordListCell> rests_;  // columns_ - 1 cells per rest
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
