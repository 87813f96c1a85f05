#pragma once

// Recurring word sequences: runs of n adjacent words inside one sentence of one speaker
// turn, counted over a scope of text files and speaker codes, then ordered, filtered and
// published as table rows.
//
// The engine is a base of the analysis worker. The worker sets the run's inputs (the
// public fields below), runs process_sequences on its own thread and turns the three
// report hooks into its signals. One object serves one run.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_filters.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veldran::sequence_analysis {

// The longest sequence the engine counts; the worker clamps the requested length to
// 1..MAXIMUM_SEQUENCE_LENGTH.
inline constexpr int MAXIMUM_SEQUENCE_LENGTH = 4;

// One sequence: the ids of its words, unused trailing slots zero.
struct SequenceKey {
    std::array<uint32_t, MAXIMUM_SEQUENCE_LENGTH> ids{};

    friend bool operator==(const SequenceKey &a, const SequenceKey &b) { return a.ids == b.ids; }
    friend bool operator!=(const SequenceKey &a, const SequenceKey &b) { return !(a == b); }
};

struct SequenceKeyHash {
    size_t operator()(const SequenceKey &key) const
    {
        uint64_t h = 0;
        for (const uint32_t id : key.ids) {
            h = (h ^ id) * 0x9E3779B97F4A7C15ULL;
        }
        return static_cast<size_t>(h);
    }
};

using SequenceCountMap = OrderedMap<SequenceKey, int64_t, SequenceKeyHash>;

// The count table handed from counting to publishing: every sequence of `width` words
// with its number of occurrences, in the order counting first met it. The ids index
// `vocabulary`; `ranks`, when not empty, gives each id's position in the code-point order
// of the words (ids that already follow that order, as the word index's do, need none).
struct SequenceCountTable {
    int width = 1;
    SequenceCountMap counts;
    std::shared_ptr<const std::vector<std::u32string>> vocabulary;
    std::vector<uint32_t> ranks;

    // The words of a key joined by single spaces.
    std::u32string sequence_text(const SequenceKey &key) const;
};

// A (sequence, frequency) pair in published order.
using SequencePair = std::pair<SequenceKey, int64_t>;

// One row of the sequence table.
struct SequenceRow {
    QString sequence;
    int64_t frequency = 0;
    double per_thousand = 0.0;  // frequency per 1,000 counted sequences, full precision
};
using SequenceRows = std::vector<SequenceRow>;

// What the sequence table shows first: which rows pass the run's minimum frequency and
// word filter, and the settings that decided it.
struct SequencePreparedView {
    std::vector<size_t> visible_indices;  // ascending positions in the rows
    int64_t minimum_frequency = 1;
    QString word_filter;
    QString filter_mode;
};

// Text stored with one byte per character when it can be, hashed by its stored bytes.
// Turn and sentence texts are always made by CodePointText's constructors or substr,
// which pick the narrowest width, so equal texts are stored alike.
struct StoredTextHash {
    size_t operator()(const CodePointText &text) const;
};
using TextCountMap = OrderedMap<CodePointText, int64_t, StoredTextHash>;

// The turns of a scope, produced one at a time, files in order of first appearance and
// turns in text order (see iter_sequence_turns).
class SequenceTurnIterator {
public:
    SequenceTurnIterator() = default;
    SequenceTurnIterator(CorpusTablePtr table, const QStringList &file_names,
                         const std::optional<QStringList> &speaker_names);

    bool next(CodePointText &turn);

private:
    bool load_next_file();

    CorpusTablePtr table_;
    // Per file in order of first appearance, its segments in table order.
    std::vector<std::vector<const CorpusTable::Segment *>> files_;
    size_t next_file_ = 0;
    bool selection_ = false;
    bool prefix_selected_ = false;
    std::unordered_set<std::u32string> selected_codes_;
    CodePointText source_;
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
    QStringList file_names_to_search;                       // empty: every text file
    std::optional<QStringList> speaker_names_to_search;     // empty or none: every speaker
    int ngram_size = 1;
    bool keep_apostrophe_forms = false;
    int64_t sequence_minimum_frequency = 1;
    QString sequence_filter_mode = SEQUENCE_FILTER_CONTAINS;
    QString sequence_word_filter;                           // already a needle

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
    std::optional<std::vector<SequencePair>> sort_sequence_counts(const SequenceCountTable &table) const;

    void _publish_sequence_counts(const SequenceCountTable &table);

protected:
    // --- Reports, in the order of a run: progress (percent), then either one
    // cancellation or the result (progress 100 first) --------------------------------------
    virtual void report_sequence_progress(int percent) = 0;
    virtual void report_sequence_attributes(int64_t unique, int64_t total,
                                            std::shared_ptr<const SequencePreparedView> prepared_view,
                                            std::shared_ptr<const SequenceRows> rows) = 0;
    virtual void report_sequence_cancelled() = 0;

private:
    CancelEvent sequence_cancel_event_;
    bool sequence_cancel_emitted_ = false;
};

}  // namespace veldran::sequence_analysis
