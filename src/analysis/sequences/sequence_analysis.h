#pragma once

// Recurring word sequences: runs of n adjacent words inside one sentence of one speaker
// turn, counted over a scope of text files and speaker codes, then ordered, filtered and
// published as table rows.
//
// The engine is a base of the analysis worker. The worker sets the run's inputs (the
// public fields below), runs process_sequences on its own thread and turns the three
// report hooks into its signals. One object serves one run.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/sequences/sequence_count_map.h"
#include "analysis/sequences/sequence_filters.h"
#include "analysis/sequences/sequence_order.h"
#include "analysis/sequences/stretch_count_map.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veldran::sequence_analysis {

// One row of the sequence table.
struct SequenceRow {
    QString sequence;  // the words joined by single spaces
    int64_t frequency = 0;
    double per_thousand = 0.0;  // frequency per 1,000 counted sequences, full precision
};

// The published rows in order. They keep the ordered sequences as packed word ranks and
// make each row's text from the shared words when asked, so millions of rows cost little
// more than their keys. Read-only, and safe to read from several threads.
class SequenceRows {
public:
    SequenceRows() = default;
    SequenceRows(OrderedSequences ordered, std::shared_ptr<const std::vector<QString>> words, int64_t total);

    size_t size() const { return ordered_.size(); }
    bool empty() const { return ordered_.empty(); }
    QString sequence(size_t row) const;
    int64_t frequency(size_t row) const { return ordered_.frequency(row); }
    // frequency x 1000.0 / total, 0.0 when nothing was counted.
    double per_thousand(size_t row) const;
    SequenceRow at(size_t row) const { return SequenceRow{sequence(row), frequency(row), per_thousand(row)}; }

private:
    OrderedSequences ordered_;
    std::shared_ptr<const std::vector<QString>> words_;  // in the order of the ranks
    int64_t total_ = 0;
};

// What the sequence table shows first: which rows pass the run's minimum frequency and
// word filter, and the settings that decided it.
struct SequencePreparedView {
    std::vector<uint32_t> visible_indices;  // ascending positions in the rows
    int64_t minimum_frequency = 1;
    QString word_filter;
    QString filter_mode;
    // The word index whose vocabulary the run used, for the receiver to keep; null when
    // the run had none.
    analysis_index::CorpusWordIndexPtr word_count_index;
};

// Whether a word index can answer a run: built for exactly the run's word list baseline
// key and, when speakers are selected, holding per-file speaker counts.
bool index_supports(const analysis_index::CorpusWordIndex &index, const analysis_index::CacheKey &cache_key,
                    const std::optional<QStringList> &speaker_names);

// A scan's record of its scope's sentences as token ids, for the word index to keep.
struct SequenceStreamCapture {
    analysis_index::CorpusWordIndexPtr index;
    // What the index held when the capture began: the stream is stored only into the same
    // state, so a corpus edit during the scan never receives sentences of the old corpus.
    analysis_index::SequenceVocabularyPtr vocabulary;
    analysis_index::CacheKey cache_key;
    std::vector<QString> file_order;
    std::vector<const void *> partitions;
    // The sentences so far; none once a word without a token id abandoned the capture.
    std::optional<analysis_index::SentenceCounts> sentences;
};

// The sentences of a turn text whose comments and speaker codes are masked: the pieces
// between sentence ends, as (start, end) offsets, empty pieces left out. A sentence end is
// a run of ".", "!" and "?", any closing quotes and brackets (" U+201D U+2019 ' ) ]), then
// whitespace or the end of the text; a line feed alone ends nothing.
std::vector<std::pair<size_t, size_t>> sentence_spans(const CodePointText &text);

// The turns of a scope, produced one at a time, files in order of first appearance and
// turns in text order (see iter_sequence_turns).
class SequenceTurnIterator {
public:
    SequenceTurnIterator() = default;
    SequenceTurnIterator(CorpusTablePtr table, const QStringList &file_names,
                         const std::optional<QStringList> &speaker_names);

    bool next(CodePointText &turn);
    // The same turn, and beside it the turn with its comments and speaker codes masked.
    bool next(CodePointText &turn, CodePointText &masked_turn);

    // The next turn as a stretch [start, end) of file_text() without copying it. A turn
    // holds no speaker code, and comments never cross a turn's edge, so the stretch read
    // with the file's comments blanked is the turn with its comments and codes masked.
    bool next_stretch(size_t &start, size_t &end);
    const BlankedText &file_text() const { return file_text_; }
    // Counts the files read so far: it changes exactly when source() does.
    size_t files_read() const { return next_file_; }

    // The files of the scope, and the rows each holds, before any is read.
    size_t file_count() const { return files_.size(); }
    size_t file_rows(size_t file) const;
    // The turns of files [first, last) of the scope alone, in the same order; for an
    // iterator that has read nothing yet.
    SequenceTurnIterator files_between(size_t first, size_t last) const;

private:
    bool load_next_file();

    CorpusTablePtr table_;
    // Per file in order of first appearance, its segments in table order.
    std::vector<std::vector<const CorpusTable::Segment *>> files_;
    size_t next_file_ = 0;
    bool selection_ = false;
    bool prefix_selected_ = false;
    std::unordered_set<std::u32string> selected_codes_;
    BlankedText file_text_;                           // the file's text, its comments blanked
    std::vector<std::pair<size_t, size_t>> markers_;  // (start, end) in the source text
    size_t next_marker_ = 0;
    bool prefix_pending_ = false;
};

class SequenceAnalysisMixin {
public:
    SequenceAnalysisMixin() = default;
    SequenceAnalysisMixin(const SequenceAnalysisMixin &) = delete;
    SequenceAnalysisMixin &operator=(const SequenceAnalysisMixin &) = delete;
    virtual ~SequenceAnalysisMixin();

    // --- Inputs of the run, set by the worker before it starts -------------------------
    CorpusTablePtr org_df;
    QStringList file_names_to_search;                    // empty: every text file
    std::optional<QStringList> speaker_names_to_search;  // empty or none: every speaker
    int ngram_size = 1;
    bool keep_apostrophe_forms = false;
    int64_t sequence_minimum_frequency = 1;
    QString sequence_filter_mode = SEQUENCE_FILTER_CONTAINS;
    QString sequence_word_filter;  // already a needle
    analysis_index::CacheKey word_list_baseline_cache_key;
    analysis_index::CorpusWordIndexPtr word_count_index;
    // The fewest rows worth a counting thread of their own: a larger scope is cut into
    // runs of files counted side by side.
    size_t sequence_part_rows = 16384;
    // Threads for those runs; 0: one per core the process may use.
    size_t sequence_threads = 0;

    // The word index of the run, if any. The worker may load one from a cache file here.
    virtual analysis_index::CorpusWordIndexPtr _available_word_count_index();

    // --- Cancellation -----------------------------------------------------------------
    // Safe from any thread, any number of times.
    void request_sequence_cancel();
    // The event, or an interruption request of the QThread the caller runs on.
    bool sequence_cancel_requested() const;
    // True means: stop now and publish nothing. The first true answer reports the
    // cancellation; later ones report nothing more. Called on the worker's thread only.
    bool finish_cancelled_sequence_work();

    // --- Counting, ordering and publishing --------------------------------------------
    // One whole run on the calling thread; its outcome leaves only through the hooks.
    void process_sequences();

    // The turn texts of a scope, unmasked, in corpus order. Speaker selection is exact
    // (case and spaces count); the empty code selects the text before a file's first code.
    SequenceTurnIterator iter_sequence_turns(const QStringList &file_names = {},
                                             const std::optional<QStringList> &speaker_names = std::nullopt) const;

    // Frequency descending, then the words item by item in code-point order. No value when
    // a cancellation request was seen.
    std::optional<OrderedSequences> sort_sequence_counts(const SequenceCountTable &table) const;

    // Counts the run from the word index's sentence stream of the scope: true when the
    // run was answered (published or cancelled) that way. False sends the run to the
    // scan; when the index fits the run but holds no stream for the scope yet, the scan
    // is first set to capture one.
    bool _process_indexed_sequences();

    void _publish_sequence_counts(SequenceCountTable table,
                                  analysis_index::CorpusWordIndexPtr vocabulary_index = nullptr);

    // The capture the indexed path set up for the scan, if any (for tests and the worker).
    const std::optional<SequenceStreamCapture> &sequence_stream_capture() const { return sequence_stream_capture_; }

protected:
    // --- Reports, in the order of a run: progress (percent), then either one
    // cancellation or the result (progress 100 first) --------------------------------------
    virtual void report_sequence_progress(int percent) = 0;
    virtual void report_sequence_attributes(int64_t unique, int64_t total,
                                            std::shared_ptr<const SequencePreparedView> prepared_view,
                                            std::shared_ptr<const SequenceRows> rows) = 0;
    virtual void report_sequence_cancelled() = 0;

private:
    // Publishes ordered counts: the rows that pass the run's filters, and every row.
    void publish_ordered_sequences(OrderedSequences ordered, int64_t unique, int64_t total,
                                   analysis_index::CorpusWordIndexPtr vocabulary_index);
    // Stores the captured stream when the capture stayed whole and the index is as it was.
    void store_captured_stream();

    CancelEvent sequence_cancel_event_;
    bool sequence_cancel_emitted_ = false;
    std::optional<SequenceStreamCapture> sequence_stream_capture_;
};

}  // namespace veldran::sequence_analysis
