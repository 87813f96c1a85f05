/*
 * Carries one analysis from its stored fields to its signals. The constructor normalises the
 * fields and binds the word list hooks; a run slot then enters the guard, copies the fields into
 * one engine's inputs and starts that engine, whose hooks or overridden report methods emit the
 * results. An exception that leaves the analysis, other than a thread's forced unwinding, becomes
 * analysis_failed. Cancel requests take a separate path: a shared WorkerCancellation holds a bare
 * pointer to the worker, and its mutex orders a request against the destructor that clears that
 * pointer.
 */
#include "worker/worker.h"

#include "analysis/sequences/sequence_filters.h"
#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "worker/failure_trail.h"

#include <QFile>
#include <QThread>
#include <QVariantMap>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace veldran {

namespace {

// The short name of the type of the exception being handled, for one that is not a
// std::exception: demangled, without its namespaces.
std::string current_exception_type_name()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    // There may be no C++ type to name, and type->name() below needs one, so a fixed name stands
    // in.
    if (type == nullptr) {
        return "RuntimeError";
    }
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. When it fails,
    // the mangled name is used instead.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
    // The scope is searched for only up to the first '<', so that a "::" inside template arguments
    // is not taken for the type's own. For "a::b::Foo<c::D>" end is 9, the last "::" before it is
    // at 4, and the result is "Foo<c::D>". Without a '<', find gives npos and min turns it into
    // the whole length.
    const size_t end = std::min(name.find('<'), name.size());
    const size_t scope = name.rfind("::", end);
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

// Moves an optional value whose type can be moved but not assigned.
template <class T>
void move_into(std::optional<T> &target, std::optional<T> &source)
{
    // Clearing first means an absent source also leaves the target absent, instead of keeping an
    // older value.
    target.reset();
    if (source) {
        // emplace constructs in place, which needs only a move constructor. A moved-from optional
        // still counts as holding a value, so the source is reset to read as absent afterwards.
        target.emplace(std::move(*source));
        source.reset();
    }
}

}  // namespace

WorkerFields normalized_worker_fields(WorkerFields fields)
{
    fields.max_between_words = std::max<std::int64_t>(0, fields.max_between_words);
    // 0 becomes 1 and 7 becomes 4. The load functions rely on this range when they narrow the size
    // to int.
    fields.ngram_size = std::clamp<std::int64_t>(fields.ngram_size, 1, 4);
    fields.sequence_minimum_frequency = std::max<std::int64_t>(1, fields.sequence_minimum_frequency);
    fields.speaker_names_to_search = speaker_statistics::normalize_speaker_scope_names(fields.speaker_names_to_search);
    // An empty mode has to be replaced before the word filter is normalised below, because that
    // call reads the mode.
    if (fields.sequence_filter_mode.isEmpty()) {
        fields.sequence_filter_mode = sequence_analysis::SEQUENCE_FILTER_CONTAINS;
    }
    // Last: it depends on the stored mode and apostrophe rule.
    fields.sequence_word_filter = sequence_analysis::normalized_sequence_filter(
        fields.sequence_word_filter, fields.sequence_filter_mode, fields.keep_apostrophe_forms);
    fields.candidate_phrase_anchor_index = std::max<std::int64_t>(0, fields.candidate_phrase_anchor_index);
    return fields;
}

void WorkerCancellation::request_concordance_cancel()
{
    forward([](Worker &worker) { worker.request_concordance_cancel(); });
}

void WorkerCancellation::request_word_list_cancel()
{
    forward([](Worker &worker) { worker.request_word_list_cancel(); });
}

void WorkerCancellation::request_sequence_cancel()
{
    // Recorded before forwarding and without the mutex, so the request is remembered even when no
    // worker is left to receive it, and is already visible by the time the worker reacts to it.
    sequence_cancel_requested_.store(true);
    forward([](Worker &worker) { worker.request_sequence_cancel(); });
}

void WorkerCancellation::forward(void (*request)(Worker &worker))
{
    // The lock is held for the whole call, not just the pointer test, so the worker cannot be
    // destroyed while a request runs on it. The mutex is not recursive: a request must not come
    // back through this handle or delete the worker, or it would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (worker_ != nullptr) {
        request(*worker_);
    }
}

Worker::Worker(WorkerFields fields)
    : fields_(normalized_worker_fields(std::move(fields))), cancellation_(std::make_shared<WorkerCancellation>())
{
    // No lock is needed yet: the handle was created just above and nobody else can hold it before
    // the constructor returns.
    cancellation_->worker_ = this;
    // A function-local static runs its initialiser once per process, however many workers are
    // built. Queued delivery to another thread copies the signal arguments, which requires these
    // types to be registered with Qt.
    static const bool registered = [] {
        qRegisterMetaType<WordListPayloadPtr>();
        qRegisterMetaType<WordComparisonPayloadPtr>();
        qRegisterMetaType<SequencePreparedViewPtr>();
        qRegisterMetaType<SequenceRowsPtr>();
        return true;
    }();
    Q_UNUSED(registered)
    word_list_analysis::WordListHooks &hooks = word_list_hooks();
    // The hooks capture a bare this, so they must not be called once the worker is destroyed. They
    // emit on whichever thread the engine calls them from.
    hooks.word_list_progress = [this](int percent) { emit word_list_progress(percent); };
    hooks.word_list_cancelled = [this] { emit word_list_cancelled(); };
    hooks.word_list_attributes = [this](std::int64_t unique_words, std::int64_t total_words,
                                        const QStringList &word_list, WordListPayloadPtr payload) {
        emit word_list_attributes(unique_words, total_words, word_list, std::move(payload));
    };
    hooks.word_comparison_attributes = [this](const QString &label_a, const QString &label_b, std::int64_t total_a,
                                              std::int64_t total_b, WordComparisonPayloadPtr payload) {
        emit word_comparison_attributes(label_a, label_b, total_a, total_b, std::move(payload));
    };
}

Worker::~Worker()
{
    // Waits for a request in progress to return. This body runs before the members and engine base
    // classes are destroyed, so that request still finds them whole, and later ones see null.
    std::lock_guard<std::mutex> lock(cancellation_->mutex_);
    cancellation_->worker_ = nullptr;
}

void Worker::set_concordance_model_factory(ConcordanceModelFactory factory)
{
    // Not guarded by the mutex, while _new_concordance_model reads it during a run; setting it
    // then would be a data race.
    concordance_model_factory_ = std::move(factory);
}

int Worker::_analysis_progress_step() const { return ANALYSIS_PROGRESS_STEP; }

analysis_index::CorpusWordIndexPtr Worker::_available_word_count_index()
{
    // Path and signature must both be present and non-empty; an empty string counts as no file.
    const bool has_file = fields_.word_count_index_path && !fields_.word_count_index_path->isEmpty() &&
                          fields_.word_count_index_signature && !fields_.word_count_index_signature->isEmpty();
    // Without the run's key the file cannot be checked, so it is neither trusted nor
    // deleted as stale.
    if (!fields_.word_count_index && has_file && fields_.word_list_baseline_cache_key) {
        // Stored back into the fields, so that a later call returns the loaded index without
        // reading the file again.
        fields_.word_count_index = analysis_index::CorpusWordIndex::load(
            *fields_.word_count_index_path, *fields_.word_list_baseline_cache_key, *fields_.word_count_index_signature);
        if (!fields_.word_count_index) {
            // A file that does not load as this run's index is never worth trying again.
            // One that cannot be deleted stays, and the run scans the corpus.
            QFile::remove(*fields_.word_count_index_path);
        }
    }
    return fields_.word_count_index;
}

// --- The guard ---------------------------------------------------------------------------------

QVariantList Worker::_safe_failure_stack(const std::exception *error)
{
    // Built from plain Qt value types, which queued signals can carry without any registration.
    QVariantList stack;
    for (const CodeLocation &location : take_failure_trail(error)) {
        QVariantMap record;
        record.insert(QStringLiteral("file"), QString::fromStdString(location.file));
        record.insert(QStringLiteral("function"), QString::fromStdString(location.function));
        record.insert(QStringLiteral("line"), location.line);
        stack.append(record);
    }
    return stack;
}

// A thread's cancellation unwinds as no C++ object: the runtime binds the handler's
// reference to none, which the undefined-behaviour checks would take for a fault.
__attribute__((no_sanitize("null"))) void Worker::_run_analysis_safely(const QString &operation,
                                                                       const std::function<void()> &callback)
{
    // Declared outside the try block so that the signal is emitted after the handler has ended and
    // the exception is released, rather than while a blocking delivery waits.
    QString error_type;
    QVariantList stack;
    // The order of the handlers matters: the forced unwind must be caught and rethrown before
    // catch (...) can swallow it, since the runtime aborts the process when it is not rethrown.
    try {
        FailureFrame::call(callback);
        return;
    } catch (abi::__forced_unwind &) {
        // The thread is being torn down: that is no analysis failure.
        throw;
    } catch (const std::exception &error) {
        error_type = QString::fromStdString(error_type_name(error));
        stack = _safe_failure_stack(&error);
    } catch (...) {
        // Has to be read inside the handler, the only place where the runtime still knows the
        // current exception.
        error_type = QString::fromStdString(current_exception_type_name());
        stack = _safe_failure_stack(nullptr);
    }
    // Reached only after an error. A null gui_thread skips the check.
    if (gui_thread != nullptr && QThread::currentThread() == gui_thread) {
        // The interface handler is connected with a blocking queued connection: emitting
        // here would wait for this very thread for ever.
        qFatal("analysis_failed must not be emitted on the interface thread");
    }
    emit analysis_failed(operation, error_type, stack);
}

void Worker::run_concordance_safely()
{
    // Loading happens inside the guard too, so an error while the inputs are copied is reported
    // like one from the search itself.
    _run_analysis_safely(QStringLiteral("concordance"), [this] {
        load_concordance_inputs();
        process_concordance_results();
    });
}

void Worker::run_word_list_safely()
{
    _run_analysis_safely(QStringLiteral("word_list"), [this] {
        load_word_list_settings();
        process_word_list();
    });
}

void Worker::run_word_comparison_safely()
{
    // Shares the operation name "word_list" with the plain word list, so a handler of
    // analysis_failed cannot tell the two apart by it.
    _run_analysis_safely(QStringLiteral("word_list"), [this] {
        load_word_list_settings();
        process_word_comparison();
    });
}

void Worker::run_sequences_safely()
{
    _run_analysis_safely(QStringLiteral("sequences"), [this] {
        load_sequence_inputs();
        process_sequences();
    });
}

void Worker::run_file_view_safely()
{
    // There is no load step here; process_file_view is virtual, so an override runs under the same
    // guard.
    _run_analysis_safely(QStringLiteral("file_view"), [this] { process_file_view(); });
}

// --- Concordance -------------------------------------------------------------------------------

void Worker::load_concordance_inputs()
{
    concordance::ConcordanceSearchInputs &in = concordance_inputs;
    in.org_df = fields_.org_df;
    in.search_query = fields_.search_query;
    // An absent pattern reaches the engine as an empty string.
    in.pattern = fields_.pattern.value_or(QString());
    in.match_mode = fields_.match_mode;
    in.keep_apostrophe_forms = fields_.keep_apostrophe_forms;
    in.case_sensitive = fields_.case_sensitive;
    in.exclude_exact = fields_.exclude_exact;
    in.partial_final_word = fields_.partial_final_word;
    in.include_comments = fields_.include_comments;
    in.max_between_words = fields_.max_between_words;
    in.context_characters = fields_.context_characters;
    in.context_words = fields_.context_words;
    in.speaker_names_to_search = fields_.speaker_names_to_search;
    in.file_names_to_search = fields_.file_names_to_search;
    in.candidate_file_names = fields_.candidate_file_names;
    // These moves leave the worker's own hints absent, so loading a second time would hand the
    // engine no hints.
    move_into(in.candidate_match_spans, fields_.candidate_match_spans);
    move_into(in.candidate_phrase_anchor_spans, fields_.candidate_phrase_anchor_spans);
    in.candidate_phrase_anchor_index = fields_.candidate_phrase_anchor_index;
    move_into(in.candidate_source_cache, fields_.candidate_source_cache);
    // An absent key becomes a default-constructed one here, while the word list settings keep the
    // optional as it is.
    in.word_list_baseline_cache_key = fields_.word_list_baseline_cache_key.value_or(analysis_index::CacheKey());
    in.concordance_request_id = fields_.concordance_request_id;
}

// --- Word lists --------------------------------------------------------------------------------

void Worker::load_word_list_settings()
{
    word_list_analysis::WordListSettings &settings = word_list_settings();
    settings.org_df = fields_.org_df;
    settings.file_names_to_search = fields_.file_names_to_search;
    settings.speaker_names_to_search = fields_.speaker_names_to_search;
    settings.ngram_size = static_cast<int>(fields_.ngram_size);
    settings.keep_apostrophe_forms = fields_.keep_apostrophe_forms;
    settings.word_list_case_sensitive = fields_.word_list_case_sensitive;
    settings.include_numbers = fields_.include_numbers;
    settings.include_alphanumeric = fields_.include_alphanumeric;
    settings.sort_by_freq = fields_.sort_by_freq;
    settings.comparison_scope_a = fields_.comparison_scope_a;
    settings.comparison_scope_b = fields_.comparison_scope_b;
    settings.word_list_corpus_baseline = fields_.word_list_corpus_baseline;
    settings.word_list_baseline_cache_key = fields_.word_list_baseline_cache_key;
    // Copies the pointer as it is now. An index that _available_word_count_index loads later is
    // stored in the fields, not in this copy.
    settings.word_count_index = fields_.word_count_index;
}

// --- Sequences ---------------------------------------------------------------------------------

void Worker::load_sequence_inputs()
{
    // A view of this same object as its sequence engine: the assignments below set members the
    // worker inherits, not a separate input structure.
    sequence_analysis::SequenceAnalysisMixin &in = *this;
    in.org_df = fields_.org_df;
    // Absent and empty file scopes become the same empty list here; the speaker scope is passed on
    // without such a default.
    in.file_names_to_search = fields_.file_names_to_search.value_or(QStringList());
    in.speaker_names_to_search = fields_.speaker_names_to_search;
    in.ngram_size = static_cast<int>(fields_.ngram_size);
    in.keep_apostrophe_forms = fields_.keep_apostrophe_forms;
    in.sequence_minimum_frequency = fields_.sequence_minimum_frequency;
    in.sequence_filter_mode = fields_.sequence_filter_mode;
    in.sequence_word_filter = fields_.sequence_word_filter;
    in.word_list_baseline_cache_key = fields_.word_list_baseline_cache_key.value_or(analysis_index::CacheKey());
    in.word_count_index = fields_.word_count_index;
}

// Like the other overrides below, this emits on the engine's calling thread; Qt queues the
// delivery for receivers that live on another thread under an automatic connection.
void Worker::report_sequence_progress(int percent) { emit sequence_progress(percent); }

void Worker::report_sequence_attributes(int64_t unique, int64_t total, SequencePreparedViewPtr prepared_view,
                                        SequenceRowsPtr rows)
{
    emit sequence_attributes(unique, total, std::move(prepared_view), std::move(rows));
}

void Worker::report_sequence_cancelled() { emit sequence_cancelled(); }

void Worker::emit_concordance_progress(int value) { emit concordance_progress(value); }

void Worker::emit_concordance_cancelled() { emit concordance_cancelled(); }

void Worker::emit_concordance_request_attributes(int64_t request_id, int64_t token_count, double time_taken,
                                                 QObject *result_model)
{
    emit concordance_request_attributes(request_id, token_count, time_taken, result_model);
}

void Worker::emit_conc_attributes(int64_t token_count, double time_taken, QObject *result_model)
{
    emit conc_attributes(token_count, time_taken, result_model);
}

QObject *Worker::_new_concordance_model(const concordance::ConcordanceResultPtr &result)
{
    // A factory's result is passed on unchanged, even when it is null.
    if (concordance_model_factory_) {
        return concordance_model_factory_(result);
    }
    // Created without a parent, so nothing in the worker deletes it; it lives until the receiver
    // of the result signal does so.
    return new ConcordanceResultObject(result);
}

}  // namespace veldran
