#pragma once

// One analysis run off the interface thread. The interface builds a Worker with every
// input of the run, moves it to a fresh QThread and connects the thread's start to one run
// slot (new_analysis_thread in analysis_thread.h does the wiring). The worker runs the
// concordance search, a word list or a comparison of two, the word sequences, the
// transcript view analysis or a table export, and reports back only through its signals.
// No worker runs twice.
//
// The engines are plain base classes: the worker fills their inputs from its fields when
// a run starts and turns their report hooks into signals. Every run slot goes through one
// guard that turns an error into analysis_failed, a report of code locations only.
//
// Ownership: the model carried by the concordance result signals belongs to the receiver,
// which deletes it (also when it ignores a stale result).

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/word_index_cache_key.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/text/token_search.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_payload.h"
#include "analysis/word_list/word_list_types.h"
#include "base/error.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veldran {

// The finished word list and comparison, handed to the interface thread.
using WordListPayloadPtr = std::shared_ptr<const word_list_analysis::WordListPayload>;
using WordComparisonPayloadPtr = std::shared_ptr<const word_list_analysis::WordComparisonPayload>;
// The finished sequences: the first view of the table, and its rows.
using SequencePreparedViewPtr = std::shared_ptr<const sequence_analysis::SequencePreparedView>;
using SequenceRowsPtr = std::shared_ptr<const sequence_analysis::SequenceRows>;

// A table model builder given no model to read or fill, or a saved value that has no plain
// text form.
VELDRAN_DECLARE_ERROR(TableModelBuildError, Error);

// Saved rows of plain values and the model they are appended to. Absent rows restore
// nothing; an empty list restores nothing either.
struct SavedTableRows {
    std::optional<QList<QVariantList>> rows;
    QStandardItemModel *model = nullptr;
};

// Everything a run reads. The worker keeps these as given, except for the integer clamps
// and the normalisations that its constructor applies. Absent (nullopt, a null pointer)
// and empty differ wherever the type can tell them apart.
struct WorkerFields {
    // Transcript view: the text file to show.
    std::optional<QString> file_name;
    // Concordance: the expression searched when there is no query.
    std::optional<QString> pattern;
    // The corpus of the run, shared, never copied. Null reads as the empty corpus.
    CorpusTablePtr org_df;
    // Speaker codes and text files of the scope; absent means no restriction. The
    // no-speaker scope value becomes the empty speaker code.
    std::optional<QStringList> speaker_names_to_search;
    std::optional<QStringList> file_names_to_search;
    // Table exports: the model written, and the file it is written to. The clipboard
    // builder reads checked rows from source_model into target_model.
    QAbstractItemModel *source_model = nullptr;
    QStandardItemModel *target_model = nullptr;
    std::optional<QString> file_path;
    bool sort_by_freq = false;
    // Read by the full export; it does not change what is written.
    QVariant flag;
    // The table that restore_table_model rebuilds.
    std::optional<SavedTableRows> parameters;

    // Concordance options.
    std::int64_t context_characters = 80;
    std::optional<std::int64_t> context_words;
    bool include_comments = false;
    std::optional<QString> search_query;
    text_processing::MatchMode match_mode = text_processing::MatchMode::equals;
    bool keep_apostrophe_forms = false;
    bool case_sensitive = false;
    bool exclude_exact = false;
    bool partial_final_word = false;
    // At least 0.
    std::int64_t max_between_words = 0;

    // Word list options.
    bool include_numbers = true;
    bool include_alphanumeric = true;
    bool include_one_character = true;
    bool word_list_case_sensitive = false;
    // 1 to 4; below 1 becomes 1, above 4 becomes 4.
    std::int64_t ngram_size = 1;
    // The two scopes of a word list comparison.
    std::optional<word_list_analysis::WordListScope> comparison_scope_a;
    std::optional<word_list_analysis::WordListScope> comparison_scope_b;

    // Sequence options. The minimum frequency is at least 1. An empty filter mode is
    // "contains"; the word filter is normalised under the stored mode and apostrophe rule.
    std::int64_t sequence_minimum_frequency = 1;
    QString sequence_word_filter;
    QString sequence_filter_mode = sequence_analysis::SEQUENCE_FILTER_CONTAINS;

    // Concordance hints from a word index. An empty candidate list scans no file; an
    // absent one restricts nothing.
    std::optional<QStringList> candidate_file_names;
    std::optional<concordance::SpanMap> candidate_match_spans;
    std::optional<concordance::SpanMap> candidate_phrase_anchor_spans;
    // At least 0.
    std::int64_t candidate_phrase_anchor_index = 0;
    std::optional<concordance::SourceRecordMap> candidate_source_cache;
    // Sent back with the concordance result.
    std::int64_t concordance_request_id = 0;

    // The word index hand-over: the corpus totals and the index held in memory for the
    // run's baseline key, and the cache file (with its corpus signature) to load one from.
    std::optional<word_list_analysis::CorpusBaseline> word_list_corpus_baseline;
    std::optional<analysis_index::CacheKey> word_list_baseline_cache_key;
    analysis_index::CorpusWordIndexPtr word_count_index;
    std::optional<QString> word_count_index_path;
    std::optional<QString> word_count_index_signature;
};

// The fields with the constructor's clamps and normalisations applied.
WorkerFields normalized_worker_fields(WorkerFields fields);

// Holds a concordance result on its way to the interface thread, when the worker was given
// no table model factory.
class ConcordanceResultObject : public QObject {
    Q_OBJECT

public:
    explicit ConcordanceResultObject(concordance::ConcordanceResultPtr result) : result_(std::move(result)) {}
    const concordance::ConcordanceResultPtr &result() const { return result_; }

private:
    concordance::ConcordanceResultPtr result_;
};

class Worker;

// Cancels a run from the interface thread without touching a worker that is gone: a worker
// deletes itself on its own thread once its run ends, possibly while the interface still
// holds its address. After the worker's deletion every request does nothing.
class WorkerCancellation {
public:
    void request_concordance_cancel();
    void request_word_list_cancel();
    void request_sequence_cancel();
    // Whether a sequence cancel was asked for through this handle; still true once the
    // worker is gone, so a result it sent before seeing the request can be told apart.
    bool sequence_cancel_requested() const { return sequence_cancel_requested_.load(); }

private:
    friend class Worker;

    // Calls `request` on the worker while it exists. A plain function rather than a member
    // pointer: the requests live in the engines' base classes, and calling them through a
    // pointer to a member of the derived worker trips the sanitizers' type check.
    void forward(void (*request)(Worker &worker));

    std::mutex mutex_;
    Worker *worker_ = nullptr;
    std::atomic<bool> sequence_cancel_requested_{false};
};

class Worker : public QObject,
               public concordance::ConcordanceAnalysisMixin,
               public sequence_analysis::SequenceAnalysisMixin,
               public word_list_analysis::WordListAnalysisMixin {
    Q_OBJECT

public:
    // Makes the concordance result model on the worker thread, without a parent.
    using ConcordanceModelFactory = std::function<QObject *(const concordance::ConcordanceResultPtr &result)>;
    using RunSlot = void (Worker::*)();

    // Starts nothing. Made on the interface thread, without a parent.
    explicit Worker(WorkerFields fields = WorkerFields());
    ~Worker() override;

    const WorkerFields &fields() const { return fields_; }
    // Safe to keep and use from any thread, also after the worker is deleted.
    std::shared_ptr<WorkerCancellation> cancellation() const { return cancellation_; }
    // Before the worker is moved to its thread.
    void set_concordance_model_factory(ConcordanceModelFactory factory);

    // --- Services the engines call -------------------------------------------------------
    int _analysis_progress_step() const override;
    // The index handed over in memory, as it is; otherwise the one stored in the cache
    // file for the run's key and corpus signature, kept for the rest of the run. A cache
    // file that gives no index is deleted. Null when there is none: the engines then scan.
    analysis_index::CorpusWordIndexPtr _available_word_count_index() override;

    // --- The guard -------------------------------------------------------------------------
    // The code locations of the error being handled on the calling thread, outermost first,
    // each a map of "file" (base name), "function" and "line"; never the error's text.
    static QVariantList _safe_failure_stack(const std::exception *error);
    // Runs one analysis on the calling thread. An error becomes analysis_failed (operation,
    // the error type's short name, its code locations) and the call returns normally; a
    // cancelled analysis is no error. Must not run on the interface thread, where the
    // blocking delivery of analysis_failed would wait for itself: that aborts.
    void _run_analysis_safely(const QString &operation, const std::function<void()> &callback);

    // --- Analyses and exports ----------------------------------------------------------------
    // The text of `file_name` rebuilt from the corpus, with its line, word and distinct word
    // counts and its speaker codes; emits file_view_text_ready with the text as soon as it
    // is made, then file_view_attributes.
    virtual void process_file_view();
    // Writes source_model to file_path as CSV, header row first; emits export_all with 1
    // once the file is in place, 0 when anything failed (the target then stays as it was).
    void export_to_csv();
    // The same for the rows whose column 6 is checked, without the last column; emits
    // export_selected.
    void export_selected_to_csv();

    // --- Table models --------------------------------------------------------------------
    // Both read and fill their models directly, so they run on the thread that owns them.
    // An error leaves the rows appended so far in place and emits nothing.
    //
    // Appends the rows of source_model whose check box (the column headed "☑") is ticked to
    // target_model in the clipboard's six columns, formatted as the clipboard shows them,
    // after the rows already there; emits clipboard_data once.
    void process_checked_rows();
    // Appends the saved rows of `parameters` to its model, each cell formatted by its
    // position in the legacy clipboard layout with the check state at position 6; emits
    // restore_model once and keeps the model as model().
    void restore_table_model();
    // The model the last restore published; null before.
    QStandardItemModel *model() const { return model_; }

signals:
    // The text of a file view ahead of its counts; file_view_attributes follows with it.
    void file_view_text_ready(const QString &file_data);
    void file_view_attributes(qint64 number_of_lines, qint64 number_of_words, qint64 number_of_unique_words,
                              const QStringList &speaker_names, const QString &file_data);
    // Follows concordance_request_attributes with the same values; ends the run.
    void conc_attributes(qint64 token_count, double time_taken, QObject *model);
    void word_list_attributes(qint64 unique_words, qint64 total_words, const QStringList &word_list,
                              veldran::WordListPayloadPtr payload);
    void word_comparison_attributes(const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
                                    veldran::WordComparisonPayloadPtr payload);
    void clipboard_data(QStandardItemModel *model);
    void export_all(int outcome);
    void export_selected(int outcome);
    void restore_model(QStandardItemModel *model);
    void sequence_progress(int value);
    void concordance_progress(int value);
    void concordance_cancelled();
    void concordance_request_attributes(qint64 request_id, qint64 token_count, double time_taken, QObject *model);
    void word_list_progress(int value);
    void word_list_cancelled();
    void sequence_cancelled();
    void sequence_attributes(qint64 unique_sequences, qint64 total_occurrences,
                             veldran::SequencePreparedViewPtr prepared_view, veldran::SequenceRowsPtr rows);
    // Operation, error type name and code locations (see _safe_failure_stack). Connect it
    // with Qt::BlockingQueuedConnection to the interface's handler, before anything else.
    void analysis_failed(const QString &operation, const QString &error_type, const QVariantList &stack);

public slots:
    void run_concordance_safely();
    void run_word_list_safely();
    void run_word_comparison_safely();
    void run_sequences_safely();
    void run_file_view_safely();

protected:
    void emit_concordance_progress(int value) override;
    void emit_concordance_cancelled() override;
    void emit_concordance_request_attributes(int64_t request_id, int64_t token_count, double time_taken,
                                             QObject *result_model) override;
    void emit_conc_attributes(int64_t token_count, double time_taken, QObject *result_model) override;
    QObject *_new_concordance_model(const concordance::ConcordanceResultPtr &result) override;
    void report_sequence_progress(int percent) override;
    void report_sequence_attributes(int64_t unique, int64_t total, SequencePreparedViewPtr prepared_view,
                                    SequenceRowsPtr rows) override;
    void report_sequence_cancelled() override;

private:
    // Copies the concordance fields into the engine's inputs; the hint maps are moved, as
    // the worker runs once.
    void load_concordance_inputs();
    void load_word_list_settings();
    void load_sequence_inputs();
    void write_csv(bool selected_only);

    WorkerFields fields_;
    ConcordanceModelFactory concordance_model_factory_;
    std::shared_ptr<WorkerCancellation> cancellation_;
    QPointer<QStandardItemModel> model_;
};

}  // namespace veldran

Q_DECLARE_METATYPE(veldran::WordListPayloadPtr)
Q_DECLARE_METATYPE(veldran::WordComparisonPayloadPtr)
Q_DECLARE_METATYPE(veldran::SequencePreparedViewPtr)
Q_DECLARE_METATYPE(veldran::SequenceRowsPtr)
