#pragma once

// One text file of a concordance search: its text (the corpus lines joined by line
// feeds), where its lines and speaker codes start, the masked texts the matcher reads, and
// the record the table model gets for it.

#include "analysis/concordance/concordance_results.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/index/concordance_source_record.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace veldran::concordance {

// What the table model gets for each scanned file, in scan order; a row's file index is
// the position of its file's record. The model may fill in the word positions later.
struct ConcordanceFileRecord {
    QString name;
    CodePointText text;
    OffsetArrayPtr token_starts;
    OffsetArrayPtr token_ends;
    bool token_positions_ready = false;
};
using ConcordanceFileRecords = std::vector<ConcordanceFileRecord>;

struct CorpusFileGroup;

// A file's text and positions, as the scan makes them from corpus rows or takes them from
// a source record. The three masked texts exist only for corpus rows.
struct ConcordanceFileText {
    QString name;
    CodePointText source_text;
    OffsetArrayPtr line_starts;
    LineNumberArrayPtr line_numbers;
    OffsetArrayPtr speaker_starts;
    SpeakerNameArrayPtr speaker_names;
    OffsetArrayPtr context_token_starts;
    OffsetArrayPtr context_token_ends;
    // Comments masked (speaker codes kept), for the comment flag: only when comments are
    // searched. The text the matcher searches.
    std::optional<CodePointText> comment_masked_text;
    std::optional<CodePointText> searchable_text;
    // Instead of searchable_text, for a file read from corpus rows with comments left out:
    // the form that knows where its codes and comments lie, so the matcher can read the
    // text in place and make the blanked copy only when it must.
    CorpusTextFormPtr blanks_form;
    // A file read from corpus rows gets its line starts and numbers only when it has rows
    // to show (most files of a narrow search have none); until then, where they come from.
    // The group belongs to the search, which outlives its files' preparation.
    CorpusTextFormPtr line_table_form;
    const CorpusFileGroup *line_table_group = nullptr;

    // Makes line_starts and line_numbers when they are not there yet.
    void make_line_tables();
};

// Consecutive corpus rows of one file inside one segment of the table.
struct CorpusRowRange {
    CorpusTable::SegmentPtr segment;
    size_t begin = 0;
    size_t end = 0;
};

// The rows of one file in table order.
struct CorpusFileGroup {
    QString file_name;
    std::vector<CorpusRowRange> ranges;

    size_t row_count() const;
};

// The rows whose file name is among `names` (every row when absent), grouped by file name
// in order of first appearance, rows of a group in table order; nothing is sorted.
std::vector<CorpusFileGroup> group_rows_by_file(const CorpusTable &table, const std::optional<QSet<QString>> &names);

// The current lines of a group (a missing line as empty text) and their line numbers.
std::pair<std::vector<QString>, LineNumberArray> group_lines(const CorpusFileGroup &group);
// The line numbers of a group alone.
LineNumberArray group_line_numbers(const CorpusFileGroup &group);

// The text form of a group: its segment's own when the group is exactly one whole
// segment (kept with the corpus), else one made from the group's lines for this search.
CorpusTextFormPtr group_text_form(const CorpusFileGroup &group);

// Start and end offsets of every word token of `text`, speaker codes and comments blanked
// out first. `annotations_masked`, when given, is that masked text already made. The cancel
// test is asked before every 2048th token (the first included); no value when it says so.
std::optional<std::pair<OffsetArray, OffsetArray>> word_token_positions(
    const CodePointText &text, bool keep_apostrophe_forms, const CodePointText *annotations_masked = nullptr,
    const CancelCallback &cancel_requested = {});

// Text, positions and masked texts of a file from its corpus rows, shared with the group's
// text form; only a search inside comments masks a copy of its own. Word positions are
// made only when `word_positions` is on.
ConcordanceFileText prepare_file_from_rows(const CorpusFileGroup &group, bool include_comments, bool word_positions,
                                           bool keep_apostrophe_forms);

// Text and positions of a file from its source record; no masked texts (the matcher masks
// the text itself). Word positions come with the record: when contexts are counted in
// words, or when the record stores them.
ConcordanceFileText prepare_file_from_record(const QString &name, const analysis_index::SourceRecordPtr &record,
                                             bool word_positions);

// The walk that places ascending match starts on ascending line or speaker starts: forward
// while the starts go up, an upper-bound search when they go back.
class StartCursor {
public:
    // The position of the last entry at or before `start`, -1 when none; `previous_start`
    // is the start placed before (-1 for the first).
    int64_t place(const OffsetArray &starts, int64_t start, int64_t previous_start);

private:
    int64_t index_ = -1;
};

}  // namespace veldran::concordance
