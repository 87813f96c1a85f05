#pragma once

// The word list engine: frequency lists of words or of sequences of two to four words for
// a selection of text files, of speakers or for the whole corpus, and the comparison of
// two such scopes. It runs on an analysis worker's thread, reports progress in whole
// percent through hooks, and stops at any poll once a cancel is requested, never
// publishing a partial result. Every run ends with exactly one of its result hook,
// `word_list_cancelled`, or an exception that the worker reports as a failure.
//
// The worker derives from WordListAnalysisMixin, fills its settings before the run and
// turns the hooks into signals. The virtual services (limits, the zero-length sleep, the
// cancel test, the available word index) are the worker's to override.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/word_index_cache_key.h"
#include "analysis/text/text_tokens.h"
#include "analysis/word_list/word_list_payload.h"
#include "analysis/word_list/word_list_types.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::word_list_analysis {

class WordListAnalysisMixin;

// What the worker hands the engine for one run. Speaker names are already translated:
// the no-speaker scope value has become the empty code.
struct WordListSettings {
    CorpusTablePtr org_df;
    std::optional<QStringList> file_names_to_search;
    std::optional<QStringList> speaker_names_to_search;
    // 1 to 4 as the worker stores it; anything below 1 counts as 1.
    int ngram_size = 1;
    bool keep_apostrophe_forms = false;
    bool word_list_case_sensitive = false;
    bool include_numbers = true;
    bool include_alphanumeric = true;
    bool sort_by_freq = false;
    std::optional<WordListScope> comparison_scope_a;
    std::optional<WordListScope> comparison_scope_b;
    // Corpus totals cached for the baseline key; counted afresh when absent.
    std::optional<CorpusBaseline> word_list_corpus_baseline;
    std::optional<analysis_index::CacheKey> word_list_baseline_cache_key;
    // A word index handed over for the run; see _available_word_count_index.
    analysis_index::CorpusWordIndexPtr word_count_index;
};

// The engine's outlets, which the worker turns into its signals. An unset hook is skipped.
struct WordListHooks {
    std::function<void(int percent)> word_list_progress;
    std::function<void()> word_list_cancelled;
    std::function<void(std::int64_t unique_words, std::int64_t total_words, const QStringList &word_list,
                       std::shared_ptr<const WordListPayload> payload)>
        word_list_attributes;
    std::function<void(const QString &label_a, const QString &label_b, std::int64_t total_a, std::int64_t total_b,
                       std::shared_ptr<const WordComparisonPayload> payload)>
        word_comparison_attributes;
};

// The scope's segments, lazily: rows of the chosen files (or of the whole corpus) in table
// order, or the chosen speakers' turns file after file.
class WordListSegmentIterator {
public:
    WordListSegmentIterator() = default;
    WordListSegmentIterator(CorpusTablePtr table, const std::optional<QStringList> &file_names,
                            const std::optional<QStringList> &speaker_names);
    ~WordListSegmentIterator();
    WordListSegmentIterator(WordListSegmentIterator &&) noexcept;
    WordListSegmentIterator &operator=(WordListSegmentIterator &&) noexcept;

    bool next(SourcedSegment &segment);

private:
    struct State;
    std::unique_ptr<State> state_;
};

namespace detail {
class UnitSource;
using UnitId = std::uint32_t;
}  // namespace detail

// The units of one segment, lazily, under the owner's n-gram size and token options.
class WordListUnitIterator {
public:
    WordListUnitIterator(WordListAnalysisMixin &owner, CodePointText segment);
    // Units numbered by a source shared with other segments of the same run.
    WordListUnitIterator(WordListAnalysisMixin &owner, CodePointText segment,
                         std::shared_ptr<detail::UnitSource> source);

    bool next(Unit &unit);
    // The next unit's number in the source.
    bool next_id(detail::UnitId &unit);
    const detail::UnitSource &source() const { return *source_; }
    // True once a poll has ended the sequence early.
    bool cancelled() const { return cancelled_; }

private:
    bool open_next_piece();

    WordListAnalysisMixin *owner_;
    CodePointText segment_;  // masked once the first piece opens
    std::shared_ptr<detail::UnitSource> source_;
    int n_ = 1;
    std::vector<std::pair<size_t, size_t>> pieces_;
    size_t next_piece_ = 0;
    bool in_piece_ = false;
    text_processing::TokenIterator tokens_;
    size_t token_position_ = 0;
    detail::UnitId window_[4] = {};  // the last n kept words, oldest first
    int window_size_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
};

// The units of every segment of a scope, segment after segment.
class WordListScopeUnitIterator {
public:
    WordListScopeUnitIterator(WordListAnalysisMixin &owner, WordListSegmentIterator segments,
                              std::shared_ptr<detail::UnitSource> source = nullptr);

    bool next(Unit &unit);
    bool next_id(detail::UnitId &unit);
    const detail::UnitSource &source() const { return *source_; }

private:
    WordListAnalysisMixin *owner_;
    WordListSegmentIterator segments_;
    std::shared_ptr<detail::UnitSource> source_;
    std::optional<WordListUnitIterator> units_;
};

class WordListAnalysisMixin {
public:
    WordListAnalysisMixin() = default;
    virtual ~WordListAnalysisMixin();
    WordListAnalysisMixin(const WordListAnalysisMixin &) = delete;
    WordListAnalysisMixin &operator=(const WordListAnalysisMixin &) = delete;

    WordListSettings &word_list_settings() { return settings_; }
    const WordListSettings &word_list_settings() const { return settings_; }
    WordListHooks &word_list_hooks() { return hooks_; }

    // --- cancellation and sorting ------------------------------------------------------

    // Any thread. Only sets the flag; the run stops at its next poll.
    void request_word_list_cancel();
    virtual bool word_list_cancel_requested() const;
    // The poll of every engine operation: true when the run must stop now. The first true
    // answer of a run announces the cancellation; later ones stay silent.
    bool finish_cancelled_word_list_work();

    // The entries in one global order, sorted in cancellable chunks: by frequency, highest
    // first, then by the case-folded unit and the unit; or by the case-folded unit and the
    // unit. No value when cancelled, never a partial list.
    std::optional<std::vector<CountEntry>> sort_word_list_counts(const CountMap &counts, bool by_frequency,
                                                                 size_t chunk_size = 4096);

    // --- segments and units --------------------------------------------------------------

    WordListSegmentIterator iter_word_list_segments_with_sources(
        const std::optional<QStringList> &file_names = std::nullopt,
        const std::optional<QStringList> &speaker_names = std::nullopt) const;
    std::vector<CodePointText> word_list_segments(const std::optional<QStringList> &file_names = std::nullopt,
                                                  const std::optional<QStringList> &speaker_names = std::nullopt) const;

    WordListUnitIterator iter_word_list_units_from_segment(const CodePointText &segment);
    WordListScopeUnitIterator iter_word_list_units(const std::optional<QStringList> &file_names = std::nullopt,
                                                   const std::optional<QStringList> &speaker_names = std::nullopt);
    std::vector<Unit> word_list_units(const std::optional<QStringList> &file_names = std::nullopt,
                                      const std::optional<QStringList> &speaker_names = std::nullopt);

    // --- scope dimensions, counts, keys and statistics -----------------------------------

    // (file count, attributed-speaker count) of a scope; (0, 0) when cancelled.
    std::pair<std::int64_t, std::int64_t> word_list_scope_dimensions(
        const std::optional<QStringList> &file_names = std::nullopt,
        const std::optional<QStringList> &speaker_names = std::nullopt);
    // Every unit of the scope with its total; a cancelled call returns what it had counted.
    std::pair<CountMap, std::int64_t> word_counts_for_scope(const WordListScope &scope);
    static WordListScopeKey word_list_scope_key(const WordListScope &scope);
    ScopeStatistics word_list_statistics_for_scope(const WordListScope &scope, const CountMap &counts,
                                                   std::int64_t total, std::int64_t corpus_total = 0,
                                                   std::int64_t corpus_unique = 0);

    // --- runs ------------------------------------------------------------------------------

    // Answers a single-word list from the available word index when it was built for this
    // run's key; true when it took the run over (published, or stopped at a cancel). An
    // error of the index ends the run: there is no fall-back scan.
    bool _process_indexed_word_list();
    // Publishes a prepared single-word count map as a word list: rows, overview against the
    // given corpus totals, the sidebar slice, and the given candidates, spans, records and
    // index. Any of the three may be absent.
    void _publish_precounted_word_list(const CountMap &word_counts, UnitCandidateFilesPtr candidate_files,
                                       UnitMatchSpansPtr match_spans, const SourceCache *source_cache,
                                       std::int64_t file_count, std::int64_t speaker_count, std::int64_t corpus_total,
                                       std::int64_t corpus_unique,
                                       analysis_index::CorpusWordIndexPtr word_count_index = nullptr);

    // One word list for the settings' scope: published, cancelled or failed.
    void process_word_list();
    // One comparison of the settings' two scopes.
    void process_word_comparison();

    // --- worker services ------------------------------------------------------------------

    // The word index the run may answer from: the one handed over, by default. The worker
    // also loads one from its cache file here.
    virtual analysis_index::CorpusWordIndexPtr _available_word_count_index() { return settings_.word_count_index; }

    virtual int _word_list_sidebar_limit() const { return WORD_LIST_SIDEBAR_LIMIT; }
    virtual int _word_list_exact_span_row_limit() const { return WORD_LIST_EXACT_SPAN_ROW_LIMIT; }
    virtual int _word_list_source_cache_row_limit() const { return WORD_LIST_SOURCE_CACHE_ROW_LIMIT; }
    virtual int _analysis_progress_step() const { return ANALYSIS_PROGRESS_STEP; }
    // The zero-length sleep after a poll that does not stop: lets other threads run.
    virtual void yield_processor();

    // The n-gram size the units use: below 1 counts as 1.
    int effective_ngram_size() const;
    // A fresh numbering of units under the settings' size and token options.
    std::shared_ptr<detail::UnitSource> new_unit_source() const;

protected:
    void emit_word_list_progress(int percent);

private:
    friend class WordListUnitIterator;
    friend class WordListRun;

    CancelEvent _word_list_cancel_event;
    bool _word_list_cancel_emitted = false;
    std::chrono::steady_clock::time_point last_yield_{};
    WordListSettings settings_;
    WordListHooks hooks_;
};

}  // namespace veldran::word_list_analysis
