#pragma once

// The concordance search: every occurrence of a query (or of a regular expression when
// there is no query) in the chosen text files and speakers of the corpus, as compact
// rows, with progress, cancellation and the hand-over of the result to the interface
// thread. The analysis worker combines this class and turns its emit_* hooks into Qt
// signals; the search runs on the worker's thread.
//
// Files are prepared (joined, masked, their speaker codes found) and matched ahead of the
// scan on a few threads; the scan itself takes them in file order, so rows, result
// files, progress values and cancellation points are those of a scan of one file after
// another.

#include "analysis/concordance/concordance_file_scan.h"
#include "analysis/concordance/concordance_results.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/text/token_search.h"
#include "base/cancel_event.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QThread;

namespace veldran::concordance {

// File name to span array (start, end, start, end, ... in text order).
using SpanMap = analysis_index::Posting;
// File name to the source record a search may take a file's text and positions from.
using SourceRecordMap = analysis_index::ByName<analysis_index::SourceRecordPtr>;

// What a search reads, set when the worker is made. Absent and empty differ: an absent
// file list, speaker list or hint means no restriction, an empty candidate list scans no
// file.
struct ConcordanceSearchInputs {
    CorpusTablePtr org_df;
    // Absent: the search runs `pattern` instead; an empty text is present.
    std::optional<QString> search_query;
    QString pattern;
    text_processing::MatchMode match_mode = text_processing::MatchMode::equals;
    bool keep_apostrophe_forms = true;
    bool case_sensitive = false;
    bool exclude_exact = false;
    bool partial_final_word = false;
    bool include_comments = false;
    // Between markers: the most words between the markers, 0 for no limit.
    int64_t max_between_words = 0;
    int64_t context_characters = 80;
    // Context words per side when contexts are counted in words.
    std::optional<int64_t> context_words;
    // Speaker codes to keep ("" for text before the first code); empty keeps all.
    std::optional<QStringList> speaker_names_to_search;
    std::optional<QStringList> file_names_to_search;
    // Hints handed to this search (from a word list, say); a word index may narrow them.
    std::optional<QStringList> candidate_file_names;
    std::optional<SpanMap> candidate_match_spans;
    std::optional<SpanMap> candidate_phrase_anchor_spans;
    int64_t candidate_phrase_anchor_index = 0;
    std::optional<SourceRecordMap> candidate_source_cache;
    // The key a word index must have been built for to serve this search.
    analysis_index::CacheKey word_list_baseline_cache_key;
    int64_t concordance_request_id = 0;
};

// What the result model is made from: the rows, one record per scanned file and the
// display options. An empty scope gives neither rows nor files.
struct ConcordanceResult {
    ConcordanceRowSequencePtr rows;
    std::shared_ptr<ConcordanceFileRecords> files;
    int64_t context_characters = 80;
    std::optional<int64_t> context_words;
    bool keep_apostrophe_forms = true;
    text_processing::MatchMode match_mode = text_processing::MatchMode::equals;
    std::optional<QString> search_query;
    // Words whose complete postings this search added to its word index; absent for an
    // empty scope.
    std::optional<std::vector<std::u32string>> learned_concordance_index_tokens;
    std::optional<std::u32string> learned_concordance_index_token;
    // The word index the search used, which holds what it learned.
    analysis_index::CorpusWordIndexPtr word_count_index;
};
using ConcordanceResultPtr = std::shared_ptr<ConcordanceResult>;

class ConcordanceAnalysisMixin {
public:
    ConcordanceAnalysisMixin();
    virtual ~ConcordanceAnalysisMixin();
    ConcordanceAnalysisMixin(const ConcordanceAnalysisMixin &) = delete;
    ConcordanceAnalysisMixin &operator=(const ConcordanceAnalysisMixin &) = delete;

    // Any thread: asks the search to stop at its next checkpoint.
    void request_concordance_cancel();
    // A cancel was asked for, or the calling thread was asked to stop.
    bool concordance_cancel_requested() const;
    // The checkpoint: true when the search must stop; reports the cancel once.
    bool finish_cancelled_concordance_work();
    // Moves the model to the interface thread, then reports the result twice.
    void emit_concordance_results(int64_t token_count, double time_taken, QObject *result_model);
    // The search; every input is in `concordance_inputs`.
    void process_concordance_results();
    // Takes a word index that supports the search, narrows the hints with its answers and
    // makes ready a source record per candidate file; none when the search runs without.
    analysis_index::CorpusWordIndexPtr _prepare_indexed_concordance();

    ConcordanceSearchInputs concordance_inputs;
    // Words whose postings the search learns; set by the indexed preparation.
    std::vector<std::u32string> _concordance_index_learn_tokens;
    // The thread of the application object when the worker was made, or null.
    QThread *gui_thread = nullptr;
    // The published model, and what it was made from.
    QObject *model = nullptr;
    ConcordanceResultPtr concordance_result;
    // Threads that prepare and match files ahead of the scan; 0 does all on the search
    // thread.
    int concordance_scan_threads = 0;

protected:
    virtual void emit_concordance_progress(int value) = 0;
    virtual void emit_concordance_cancelled() = 0;
    virtual void emit_concordance_request_attributes(int64_t request_id, int64_t token_count, double time_taken,
                                                     QObject *result_model) = 0;
    virtual void emit_conc_attributes(int64_t token_count, double time_taken, QObject *result_model) = 0;

    // The result model made on the calling thread; none by default, until a model exists.
    virtual QObject *_new_concordance_model(const ConcordanceResultPtr &result);
    // The token matcher; called from several threads at once when files are matched ahead.
    virtual text_processing::TokenSpanResult _find_concordance_token_matches(
        const CodePointText &text, const QString &query, const text_processing::TokenMatchOptions &options);
    virtual int _analysis_progress_step() const;
    // The word index this run may use: the worker's, or one it loads from its cache file.
    virtual analysis_index::CorpusWordIndexPtr _available_word_count_index();

public:
    // The worker's word index, if it holds one.
    analysis_index::CorpusWordIndexPtr word_count_index;

private:
    friend class ConcordanceSearchRun;

    CancelEvent _concordance_cancel_event;
    bool _concordance_cancel_emitted = false;
};

// The interface's request numbers. A result is shown only when it carries the current
// number; cancelling raises the number before it asks the search to stop, so a result
// handed over between the search's last checkpoint and the cancel carries a stale number
// and is dropped.
class ConcordanceRequestNumbers {
public:
    int64_t start_request() { return ++current_; }
    void cancel(ConcordanceAnalysisMixin *search)
    {
        ++current_;
        if (search != nullptr) {
            search->request_concordance_cancel();
        }
    }
    bool accepts(int64_t request_id) const { return request_id == current_; }
    int64_t current() const { return current_; }

private:
    int64_t current_ = 0;
};

// Threads used to scan ahead when the worker sets none: the machine's cores, at most 4.
int default_concordance_scan_threads();

}  // namespace veldran::concordance
