#pragma once

// Pieces shared by the engine's own files: the sorted entries with their folded units,
// progress arithmetic, the number filter, rows of the corpus table grouped by file, and
// the two publishers' common parts.

#include "analysis/corpus/corpus_table.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list/word_list_payload.h"
#include "analysis/word_list/word_list_types.h"
#include "base/code_point_text.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::word_list_analysis::detail {

// One entry of a count map, by reference.
struct CountRef {
    const Unit *unit = nullptr;
    std::int64_t count = 0;
};

// One entry of a sorted count map with the unit's full case folding, which the rows and
// the sidebar slice reuse. `folded` points at the unit itself when folding leaves it
// unchanged (always after case-insensitive counting), else into `folds`.
struct SortedEntry {
    const Unit *unit = nullptr;
    std::int64_t count = 0;
    const Unit *folded = nullptr;
    size_t index = 0;  // position in the sorted list of references
    // The first four code points of the folded unit, 16 bits each (larger ones as 0xFFFF),
    // in one number that orders as the texts do wherever it differs.
    std::uint64_t prefix = 0;
};
struct SortedCounts {
    std::vector<SortedEntry> entries;
    std::deque<Unit> folds;
};

// sort_word_list_counts over references, keeping the folded units.
std::optional<SortedCounts> sort_counts_keyed(WordListAnalysisMixin &owner, const std::vector<CountRef> &counts,
                                              bool by_frequency, size_t chunk_size);

// Full case folding of a unit, and of a QString as QString.
Unit fold(std::u32string_view unit);
// False when folding certainly leaves the unit as it is (plain lower-case ASCII, say).
bool fold_may_change(const Unit &unit);
QString fold(const QString &text);
QString to_qstring(std::u32string_view text);

// 1 + round(position * 69 / total), ties to even.
int scan_progress(std::int64_t position, std::int64_t total);

// True when the number options drop the word: a word with a digit and no letter when
// numbers are left out, one with a digit and a letter when alphanumeric words are.
bool dropped_by_number_filter(std::u32string_view word, bool include_numbers, bool include_alphanumeric);

// Case-folded members of a speaker selection.
QSet<QString> folded_speaker_set(const QStringList &names);

// A run of consecutive rows of one file inside one segment of the corpus table.
struct RowRun {
    const CorpusTable::Segment *segment = nullptr;
    size_t begin = 0;
    size_t end = 0;
};

// One file's rows in table order.
struct FileRows {
    QString file_name;
    std::vector<RowRun> runs;
    size_t row_count = 0;
};

// The table's rows grouped by file, files in order of first appearance; with a filter,
// only the files it names.
std::vector<FileRows> group_rows_by_file(const CorpusTable &table, const QSet<QString> *only_files);
size_t count_rows(const CorpusTable &table, const QSet<QString> *only_files);

// A file's transcript text: its current lines joined with line feeds, a missing line as
// empty text, and the offset at which each line starts. A file that is one whole corpus
// segment shares the segment's kept form, so a word list joins no text that the searches
// of the same revision have joined already.
struct TranscriptText {
    CodePointText text;
    std::shared_ptr<const std::vector<std::uint32_t>> line_starts;
};
TranscriptText transcript_text(const FileRows &rows);

// One row of a file masked as it is masked inside the file's whole transcript text,
// given the comment depth the file's earlier rows left open (updated for the next row).
// Masking row by row would let the later lines of a comment that spans lines be counted
// as words.
CodePointText mask_row_in_file(const CodePointText &row, size_t &depth);

// The file names of a selection as a set, or none when the selection is absent or empty.
std::optional<QSet<QString>> file_filter(const std::optional<QStringList> &file_names);

// Ratio helpers: 0.0 when the divisor is 0.
inline double ratio(double numerator, double divisor) { return divisor == 0.0 ? 0.0 : numerator / divisor; }

// The "Frequency" and "Per 1,000" cells of a row, and the unit cell.
WordListCell unit_cell(const Unit &unit, const Unit &folded);
WordListCell frequency_cell(std::int64_t frequency);
WordListCell rate_cell(double rate);

// The overview figures both word list publishers compute from the counts.
struct OverviewFigures {
    std::int64_t total_words = 0;
    std::int64_t unique_words = 0;
    std::int64_t hapax_count = 0;
    double type_token_ratio = 0.0;
    double average_word_length = 0.0;
    double hapax_percentage = 0.0;
};
OverviewFigures overview_figures(const CountSummary &summary);

// The fourteen overview properties.
PropertyMap word_list_properties(const OverviewFigures &figures, const CorpusBaseline &baseline,
                                 std::int64_t file_count, std::int64_t speaker_count, int ngram_size,
                                 bool case_sensitive, bool keep_apostrophe_forms);

// One row's unit as the rows take it: its cell, its count, and its position in the run's
// counts (where `unit_texts` keeps its text).
struct ListedUnit {
    WordListCell cell;
    std::int64_t count = 0;
    size_t index = 0;
};
// Builds the rows of `size` units in order, polling before every 256th row; none when
// cancelled. With `unit_texts`, each unit's text is also left there by its index, for the
// payload's maps to share.
std::optional<WordListRows> build_word_list_rows(WordListAnalysisMixin &owner, size_t size, std::int64_t total_words,
                                                 std::vector<QString> *unit_texts,
                                                 const std::function<ListedUnit(size_t)> &unit_at);
std::optional<WordListRows> build_word_list_rows(WordListAnalysisMixin &owner, const SortedCounts &ordered,
                                                 std::int64_t total_words, std::vector<QString> *unit_texts = nullptr);

// The `limit` smallest units under (folded unit, unit), ascending.
QStringList sidebar_slice(const SortedCounts &ordered, bool ordered_by_unit, int limit);

// Counts the units of `units` (a unit iterator of a segment or a scope) into `counter` in
// chunks of at most 4096, polling and yielding after each chunk that holds any.
struct ChunkedCount {
    std::int64_t counted = 0;
    bool cancelled = false;
};
template <typename UnitIterator>
ChunkedCount count_in_chunks(WordListAnalysisMixin &owner, UnitIterator &units, UnitCounter &counter)
{
    ChunkedCount result;
    UnitId unit = 0;
    for (;;) {
        size_t taken = 0;
        while (taken < 4096 && units.next_id(unit)) {
            counter.add(unit);
            ++taken;
        }
        if (taken == 0) {
            return result;
        }
        result.counted += static_cast<std::int64_t>(taken);
        if (owner.finish_cancelled_word_list_work()) {
            result.cancelled = true;
            return result;
        }
        owner.yield_processor();
    }
}

// Every unit of a scope counted by number in chunks of 4096, polling after each chunk; a
// cancelled count keeps what it had counted.
struct ScopeCounts {
    UnitCounts counts;
    std::int64_t total = 0;
};
ScopeCounts count_scope_units(WordListAnalysisMixin &owner, const WordListScope &scope,
                              const std::shared_ptr<UnitSource> &source);
CountSummary summarise(const UnitCounts &counts, const UnitSource &source);

// The compact statistics of a scope from the summary of its counts and its dimensions.
ScopeStatistics scope_statistics(const CountSummary &summary, std::int64_t total, std::int64_t files,
                                 std::int64_t speakers, std::int64_t corpus_total, std::int64_t corpus_unique);

}  // namespace veldran::word_list_analysis::detail
