#pragma once

// The corpus: one row per transcript line, in six columns. The table is immutable; every
// change builds a new one, so analyses, saves and tooltip threads keep reading the
// snapshot they were given while the interface thread moves on. Rows are stored in
// segments (runs of consecutive rows of one text) that successive tables share, so
// adding, replacing, renaming or dropping a text costs little more than the text itself.

#include "analysis/corpus/corpus_text_form.h"
#include "base/cancel_event.h"
#include "base/error.h"
#include "base/packed_numbers.h"
#include "base/progress_meter.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran {

// Replacing a text that has no rows.
VELDRAN_DECLARE_ERROR(CorpusTextNotFoundError, Error);

// One row as a record: for restoring a table and for reading a single row.
struct CorpusRow {
    QString file_name;
    qint64 line_number = 0;
    // The speaker codes the line carries; a null QString is "no code yet" (lines of a
    // text before its first code).
    QStringList speaker_name;
    std::optional<QString> pre_line;   // none on a text's first line
    QString current_line;              // a null QString stands for a missing value
    std::optional<QString> next_line;  // none on a text's last line

    friend bool operator==(const CorpusRow &a, const CorpusRow &b);
    friend bool operator!=(const CorpusRow &a, const CorpusRow &b) { return !(a == b); }
};

class CorpusTable {
public:
    // "file_name", "line_number", "speaker_name", "pre_line", "current_line", "next_line".
    static const QStringList &column_names();

    // The columns of consecutive rows of one text, for building a segment.
    struct SegmentColumns {
        std::vector<qint64> line_number;
        std::vector<QStringList> speaker_name;
        std::vector<std::optional<QString>> pre_line;
        std::vector<QString> current_line;
        std::vector<std::optional<QString>> next_line;
    };

    // Consecutive rows of one text. The current lines are kept once, joined into one
    // compact text (a byte per character for most transcripts) with where each line
    // starts; a row's line is read out of it. A previous or next line that is the
    // neighbouring row's line, as nearly all are, is read from that row; each distinct
    // list of speaker codes is kept once and every row holds its number.
    class Segment {
    public:
        Segment();
        // The segment of these rows. OverflowError when the joined text leaves the
        // unsigned 32-bit offsets.
        Segment(QString file_name, const SegmentColumns &columns);

        QString file_name;

        size_t size() const { return rows_; }

        qint64 line_number(size_t row) const
        {
            // Counted in unsigned arithmetic, which wraps as the stored numbers did.
            return line_numbers_.empty()
                       ? static_cast<qint64>(static_cast<uint64_t>(first_line_number_) + static_cast<uint64_t>(row))
                       : line_numbers_[row];
        }
        const QStringList &speaker_name(size_t row) const { return speaker_lists_[speaker_numbers_[row]]; }
        // A null QString stands for a missing value.
        QString current_line(size_t row) const;
        std::optional<QString> pre_line(size_t row) const;
        std::optional<QString> next_line(size_t row) const;
        // Whether a row's previous line is the row before's line, and its next line the
        // row after's.
        bool pre_line_is_previous(size_t row) const { return row > 0 && !find_neighbour(pre_lines_, row); }
        bool next_line_is_following(size_t row) const { return row + 1 < rows_ && !find_neighbour(next_lines_, row); }

        // Where a row's line lies in text(), end exclusive.
        size_t line_start(size_t row) const { return (*line_starts_)[row]; }
        size_t line_end(size_t row) const { return row + 1 < rows_ ? (*line_starts_)[row + 1] - 1 : text_.size(); }

        // The current lines in order, and the line numbers.
        std::vector<QString> current_lines(size_t begin = 0, size_t end = npos) const;
        std::vector<int64_t> line_numbers(size_t begin = 0, size_t end = npos) const;
        // The distinct lists of speaker codes, in order of first appearance.
        const std::vector<QStringList> &speaker_lists() const { return speaker_lists_; }

        // The current lines joined by line feeds (a missing line as empty text), and the
        // offset of each line's first character.
        const CodePointText &text() const { return text_; }
        const PackedOffsetsPtr &line_starts() const { return line_starts_; }

        // The segment's lines as one searchable text: made on first use (import makes it
        // at once) and kept while a table holds the segment, so every search of every
        // revision that shares the segment reads it without masking again.
        CorpusTextFormPtr text_form() const;
        CorpusTextFormSlot text_form_slot;

        // Bytes held by the segment, its kept form included.
        size_t memory_bytes() const;

    private:
        // Rows whose previous or next line is not simply the neighbouring row's.
        struct Neighbour {
            uint32_t row;
            std::optional<QString> line;
        };
        static const std::optional<QString> *find_neighbour(const std::vector<Neighbour> &list, size_t row);

        size_t rows_ = 0;
        CodePointText text_;
        PackedOffsetsPtr line_starts_;
        qint64 first_line_number_ = 1;
        std::vector<qint64> line_numbers_;  // empty when they count up from the first
        std::vector<QStringList> speaker_lists_;
        PackedNumbers speaker_numbers_;
        std::vector<uint32_t> missing_rows_;  // rows whose line is missing, ascending
        std::vector<Neighbour> pre_lines_;    // by row, ascending
        std::vector<Neighbour> next_lines_;
    };
    using SegmentPtr = std::shared_ptr<const Segment>;

    // The empty corpus: the six columns and no rows.
    CorpusTable() = default;

    // A table holding exactly these rows in this order, for example a restored project's.
    static CorpusTable from_rows(const std::vector<CorpusRow> &rows);
    // A table made of these segments in this order (empty segments are dropped).
    static CorpusTable from_segments(std::vector<SegmentPtr> segments);

    size_t row_count() const { return row_count_; }
    bool empty() const { return row_count_ == 0; }

    // Cells by row position, 0 to row_count() - 1.
    const QString &file_name(size_t row) const;
    qint64 line_number(size_t row) const;
    const QStringList &speaker_name(size_t row) const;
    std::optional<QString> pre_line(size_t row) const;
    QString current_line(size_t row) const;
    std::optional<QString> next_line(size_t row) const;
    CorpusRow row(size_t row) const;
    std::vector<CorpusRow> rows() const;

    // The segments in table order, for walking the table without per-row lookups.
    const std::vector<SegmentPtr> &segments() const { return segments_; }

    // Text names in order of first appearance.
    QStringList file_names() const;
    bool contains_text(const QString &file_name) const;
    size_t text_row_count(const QString &file_name) const;

    // The transcript text of one file: its current lines in table order joined with line
    // feeds, a missing line as empty text. Every character offset of the analyses refers
    // to this text. Empty for a name without rows.
    QString corpus_text(const QString &file_name) const;

    // The corpus's speaker codes in order of first appearance, without repeats. Null codes
    // and codes that are empty after stripping white space are left out; the others are
    // kept exactly as written.
    QStringList speaker_codes() const;

    // The rows of `text_rows` after all existing rows.
    CorpusTable appended(const CorpusTable &text_rows) const;
    // The block from the text's first to its last row replaced by `text_rows`; the rows
    // before and after keep their order. Fails with CorpusTextNotFoundError, whose text is
    // "Corpus text “NAME” was not found.", when the text has no rows.
    CorpusTable with_text_replaced(const QString &file_name, const CorpusTable &text_rows) const;
    // The text's rows with their file name rewritten in place.
    CorpusTable with_text_renamed(const QString &old_name, const QString &new_name) const;
    // Every row whose file name is among `file_names` dropped.
    CorpusTable without_texts(const QSet<QString> &file_names) const;

private:
    explicit CorpusTable(std::vector<SegmentPtr> segments);
    // The segment holding a row and the row's position inside it.
    std::pair<const Segment *, size_t> locate(size_t row) const;

    std::vector<SegmentPtr> segments_;
    std::vector<size_t> segment_starts_;
    size_t row_count_ = 0;
};

using CorpusTablePtr = std::shared_ptr<const CorpusTable>;

// A shared empty table, for holders that start with no corpus.
CorpusTablePtr empty_corpus_table();

// The text of the error that replacing a missing text raises.
QString corpus_text_not_found_message(const QString &file_name);

// The rows of one text built from its lines: speaker codes found outside parenthetical
// comments (a comment running over several lines hides the codes of every line it
// covers), a line without a code carrying the last code of an earlier line, line numbers
// from 1 and each line's unmasked neighbours. The cancel event is checked at the start,
// inside the comment masking and on every 256th line (the first included); a set event
// fails with TextProcessingCancelled and no rows are returned. Runs on any thread.
CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines,
                              const CancelEvent *cancel_event = nullptr);
// The same, for callers that also stop on a request of their own (a thread interruption,
// say): `cancel_requested` is asked at the start and on every 256th line, beside the event;
// the span fills as the lines are done.
CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, const CancelEvent *cancel_event,
                              const CancelCallback &cancel_requested, ProgressSpan progress = {});

// The lines joined by line feeds, in code points, their parenthetical comments masked: the
// text build_corpus_rows finds the speaker codes in. The cancel event is checked inside.
std::u32string comment_masked_lines(const QStringList &lines, const CancelEvent *cancel_event = nullptr);
// build_corpus_rows given that text, for a caller that needs it for more than the rows and
// so masks the lines once.
CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, std::u32string_view masked,
                              const CancelEvent *cancel_event);

}  // namespace veldran
