// One sequences generation: the request frozen at the click, its worker thread, and the
// three ways a run ends on the interface thread (published, cancelled, failed). Every
// callback carries the number of the run it belongs to: signals are queued, so a late
// progress value or result of a replaced run must change nothing.

#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/sequences/sequences_part.h"

#include "window/core/window_display_forms.h"
#include "window/core/word_index_caches.h"
#include "window/sequences/sequences_area.h"

#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"

#include "analysis/sequences/sequence_analysis.h"
#include "base/python_number.h"
#include "models/sequence_result_model.h"
#include "worker/analysis_thread.h"
#include "worker/worker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The same key is used to request the slot, look it up in the queue, withdraw it and give it back,
// so these calls must go on naming one operation.
const QString SEQUENCES_KEY = QStringLiteral("sequences");
const QString SEQUENCES_LABEL = QStringLiteral("Sequence generation");

using veldran::window_forms::grouped;

// The files or the speakers a selected scope names; none searches the whole corpus.
std::pair<std::optional<QStringList>, std::optional<QStringList>> sequence_scope_targets(const Main &window)
{
    // The scope is reconciled before it is read, and an empty mode counts as "all". The result is
    // a pair of files first and speakers second, with at most one side filled.
    const Main::AnalysisScope scope = window.concordance_shared().reconcile_active_analysis_scope();
    const QString mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    // Single files and text groups share one path because the details go out as file names in both
    // cases. With details {a, b} the pair is ({a, b}, none), and the worker gets no speaker
    // restriction.
    if (mode == QLatin1String("selected_files") || mode == QLatin1String("selected_text_groups")) {
        return {scope.details, std::nullopt};
    }
    if (mode == QLatin1String("selected_speakers") || mode == QLatin1String("selected_speaker_groups")) {
        return {std::nullopt, scope.details};
    }
    // "all" ends here, and so does any mode not tested above.
    return {std::nullopt, std::nullopt};
}

// The run's request, frozen at the click: later edits of the controls do not reach it.
Main::SequenceRequest capture_sequence_request(Main &window)
{
    Main::SequenceRequest request;
    const auto targets = sequence_scope_targets(window);
    request.file_names = targets.first;
    request.speaker_names = targets.second;
    // This record carries its own copy of the length and the apostrophe setting. It becomes the
    // area's generated scope when the run starts, while the other fields of the request feed the
    // worker.
    request.generation_scope = window.sequences_part().sequence_generation_scope();
    request.keep_apostrophe_forms = window.shared_state.keep_apostrophe_forms;
    request.ngram_size = window.sequences_shared().current_sequence_length();
    // A missing spin box gives a minimum frequency of 2, and a missing filter box below gives an
    // empty filter, so a request can be built without these controls.
    request.minimum_frequency =
        window.controls().sequence_min_frequency ? window.controls().sequence_min_frequency->value() : 2;
    request.word_filter =
        window.controls().sequence_filter_edit ? window.controls().sequence_filter_edit->text() : QString();
    request.filter_mode = window.sequences_shared().current_sequence_filter_mode();
    request.dataframe = window.shared_state.combined_files_lines;
    return request;
}

}  // namespace

// ---- Length, mode and scope -------------------------------------------------------------------

int Main::SequencesShared::current_sequence_length()
{
    // QButtonGroup::checkedId() is -1 when no button is checked, so a missing group and an empty
    // selection take the same path below.
    const int id =
        _window.controls().sequence_length_group ? _window.controls().sequence_length_group->checkedId() : -1;
    // The button ids are the lengths themselves: id 3 means three-word sequences. Buttons added to
    // the group must keep to this, and an id outside 2 to 4 falls back to 2.
    if (id >= 2 && id <= 4) {
        return id;
    }
    // The fallback also checks button 2, so the control shows the length that is returned. This
    // getter can therefore change the interface, and setChecked emits its signals when the state
    // changes.
    if (_window.controls().sequence_length_group) {
        if (QAbstractButton *two = _window.controls().sequence_length_group->button(2)) {
            two->setChecked(true);
        }
    }
    return 2;
}

QString Main::SequencesShared::current_sequence_filter_mode() const
{
    if (_window.controls().sequence_filter_mode_combo.isNull()) {
        return QStringLiteral("contains");
    }
    // The mode is read from the item's data, not from its visible text, so labels can be reworded
    // freely. With no current item the data is invalid, the string is empty and "contains" is
    // used.
    const QString mode = _window.controls().sequence_filter_mode_combo->currentData().toString();
    return mode.isEmpty() ? QStringLiteral("contains") : mode;
}

// Gathers what a generation depends on: the scope, the length, the apostrophe setting and the
// corpus revision. The values are read live, so a caller that needs the state at the click must
// keep the returned record, as the captured request does.
Main::SequenceGenerationScope Main::SequencesPart::sequence_generation_scope()
{
    const AnalysisScope scope = _window.concordance_shared().reconcile_active_analysis_scope();
    SequenceGenerationScope record;
    record.mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    record.details = scope.details;
    record.source_labels = scope.source_labels;
    record.ngram_size = _window.sequences_shared().current_sequence_length();
    record.keep_apostrophe_forms = _window.shared_state.keep_apostrophe_forms;
    record.corpus_revision = _window.shared_state._corpus_revision;
    return record;
}

// Changes only the status text and the actions; the table and its models are not touched here.
// With length 3 and no generated scope the label reads "3-word length selected · click Generate
// Sequences"; with a scope it ends in "Update Sequences".
void Main::mark_sequence_generation_stale()
{
    const int length = sequences_shared().current_sequence_length();
    if (sequences_part()._sequences_area->page().sequence_status_label) {
        sequences_part()._sequences_area->page().sequence_status_label->setText(
            QString::number(length) + QStringLiteral("-word length selected \u00b7 click ") +
            (sequences_part()._sequences_area->generated_scope() ? QStringLiteral("Update Sequences")
                                                                 : QStringLiteral("Generate Sequences")));
    }
    sequences_shared().update_sequence_actions();
}

veldran::Worker *Main::new_sequence_worker(const veldran::WorkerFields &fields) { return new veldran::Worker(fields); }

// ---- The command ------------------------------------------------------------------------------

std::optional<bool> Main::generate_sequences(bool heavy_claimed, const std::optional<SequenceRequest> &given)
{
    // One command starts, cancels or withdraws a run, depending on the state it finds. An empty
    // result means the call was ignored or used to stop something, false means no run was started,
    // and true means the run started or the request was left with the heavy-operation service.
    // heavy_claimed is true when the starter below calls back with the slot already held.
    SequencesArea &area = *sequences_part()._sequences_area;
    // A click aimed at cancelling can arrive just after the result was published and would then
    // start a new run. Clicks are ignored until the time set in update_sequences; the starter's
    // own call is exempt.
    if (!heavy_claimed && !area.generation_running() &&
        DiagnosticsShared::monotonic_seconds() < area.ignore_click_until()) {
        return std::nullopt;
    }
    if (area.generation_running()) {
        if (!area.run_can_cancel()) {
            return std::nullopt;
        }
        // Both calls only ask: the thread goes on until it notices. The heavy-operation slot is
        // therefore not given back here but in finish_sequence_thread, once the thread has ended.
        area.request_worker_cancel();
        if (area.thread() != nullptr && area.thread()->isRunning()) {
            area.thread()->requestInterruption();
        }
        // A finished result may already be queued for this thread. This flag makes the result
        // callback treat it as a cancellation instead of publishing it over the stopped state.
        area.set_cancel_pending(true);
        area.restore_time_after_cancellation();
        area.show_stopped(area.status_before_generation(), QStringLiteral("Sequence generation was cancelled."));
        sequences_shared().update_sequence_actions();
        return std::nullopt;
    }
    // While the request still waits in the queue, a second click withdraws it. A claimed call
    // skips this test, as it is the queued request itself being started.
    if (!heavy_claimed && services_shared().heavy_operation_is_queued(SEQUENCES_KEY)) {
        cancel_queued_heavy_operation(SEQUENCES_KEY, SEQUENCES_LABEL);
        return std::nullopt;
    }
    if (no_files_uploaded()) {
        return false;
    }
    // A call from the starter brings the request captured at the click, so a run that waited still
    // uses the settings of that moment.
    const SequenceRequest request = given ? *given : capture_sequence_request(*this);
    if (!heavy_claimed) {
        // The request is captured by value because the starter may run long after this function
        // has returned. It passes true so that the second call does not ask for the slot again,
        // and an empty result is reported as not started.
        const auto starter = [this, request] { return generate_sequences(true, request).value_or(false); };
        if (!request_heavy_operation(SEQUENCES_KEY, SEQUENCES_LABEL, starter)) {
            sequences_shared().update_sequence_actions();
            return true;
        }
    }
    // The window began closing while this run waited: it never starts.
    if (_analyses_shut_down) {
        // Only a direct call gives the slot back itself. A claimed call returns false through the
        // starter, which tells its caller that no run began; the other early exits and the error
        // path follow the same rule.
        if (!heavy_claimed) {
            services_shared().finish_heavy_operation(SEQUENCES_KEY);
        }
        return false;
    }

    // The running state must be set before events are processed below. Otherwise a click delivered
    // there would be taken for a new start and enter this function a second time.
    area.set_generation_running(true);
    area.set_generated_scope(request.generation_scope);
    area.begin_feedback();
    sequences_shared().update_sequence_actions();
    // The running look is painted before the wait below; a click delivered here cancels.
    QApplication::processEvents();
    // The events just processed may have closed the window or ended the run, so both conditions
    // are tested again before a thread is created.
    if (_analyses_shut_down || !area.generation_running()) {
        area.set_generation_running(false);
        if (!heavy_claimed) {
            services_shared().finish_heavy_operation(SEQUENCES_KEY);
        }
        return false;
    }

    try {
        // An earlier thread is stopped before its pointer is dropped. Its finished signal may
        // still be queued, but it will no longer match area.thread(), so finish_sequence_thread
        // ignores it and the new run keeps its slot.
        if (area.thread() != nullptr) {
            concordance_shared().stop_thread(area.thread());
        }
        area.forget_thread();

        // The baseline takes the apostrophe setting from the frozen request, not from the live
        // window state, so what is handed over follows the same word rules as the run.
        WordListAnalysisOptions baseline;
        baseline.keep_apostrophe_forms = request.keep_apostrophe_forms;
        const BaselineHandOver hand_over = word_list_baseline_worker_options(baseline);

        veldran::WorkerFields fields;
        fields.org_df = request.dataframe;
        fields.speaker_names_to_search = request.speaker_names;
        fields.file_names_to_search = request.file_names;
        fields.sort_by_freq = true;
        fields.keep_apostrophe_forms = request.keep_apostrophe_forms;
        fields.ngram_size = request.ngram_size;
        fields.sequence_minimum_frequency = request.minimum_frequency;
        fields.sequence_word_filter = request.word_filter;
        fields.sequence_filter_mode = request.filter_mode;
        hand_over.apply_to(fields);

        veldran::Worker *worker = new_sequence_worker(fields);
        // The number is taken before the connections because each callback captures it by value.
        // The same number must reach track_run, or the run's own signals would be rejected as
        // belonging to another run.
        const std::uint64_t run = area.next_run();
        connect(worker, &veldran::Worker::sequence_progress, this,
                [this, run](int value) { sequences_part().handle_sequence_generation_progress(run, value); });
        connect(worker, &veldran::Worker::sequence_cancelled, this, [this, run] { finish_sequence_cancellation(run); });
        connect(worker, &veldran::Worker::sequence_attributes, this,
                [this, run](qint64 unique, qint64 total, const veldran::SequencePreparedViewPtr &prepared,
                            const veldran::SequenceRowsPtr &rows) {
                    if (!sequences_part()._sequences_area->is_current_run(run)) {
                        return;
                    }
                    // The worker can finish before it notices a cancel request. Its result is then
                    // dropped and the run ends as cancelled, as the user was already told.
                    if (sequences_part()._sequences_area->cancel_pending() ||
                        sequences_part()._sequences_area->worker_cancel_requested()) {
                        finish_sequence_cancellation(run);
                        return;
                    }
                    update_sequences(unique, total, prepared, rows);
                });
        QThread *thread = veldran::new_analysis_thread(
            worker, &veldran::Worker::run_sequences_safely, this,
            [this, run](const QString &operation, const QString &error_type, const QVariantList &stack) {
                if (sequences_part()._sequences_area->is_current_run(run)) {
                    handle_analysis_worker_failure(operation, error_type, stack);
                }
            });
        connect(thread, &QThread::finished, this, &Main::finish_sequence_thread);
        // Tracking and all connections come before start(), since the worker may report at once
        // and its first signals must find their run registered as current.
        area.track_run(run, worker, thread, worker->cancellation());
        thread->start();
    } catch (const std::exception &) {
        // Without this the run would hold the heavy-operation slot forever: no thread end
        // would ever free it.
        area.set_generation_running(false);
        area.set_cancel_pending(false);
        // Destroying a QThread that is still running is a fatal error in Qt, so only a thread that
        // is not running is deleted. The test needs area.thread() and so comes before release_run.
        if (area.thread() != nullptr && !area.thread()->isRunning()) {
            area.thread()->deleteLater();
        }
        area.release_run();
        if (sequences_part()._sequences_area->page().sequence_elapsed_timer) {
            sequences_part()._sequences_area->page().sequence_elapsed_timer->stop();
        }
        area.generation_started_at().reset();
        if (sequences_part()._sequences_area->page().sequence_progress) {
            sequences_part()._sequences_area->page().sequence_progress->hide();
        }
        if (sequences_part()._sequences_area->page().sequence_status_label) {
            sequences_part()._sequences_area->page().sequence_status_label->setText(
                QStringLiteral("Sequence generation was not completed."));
        }
        if (sequences_part()._sequences_area->page().sequence_empty_label) {
            // Results of an earlier run are still in the table, as a failure here does not replace
            // the models; the message would cover them, so it appears only when nothing was
            // visible.
            if (area.had_visible_results()) {
                sequences_part()._sequences_area->page().sequence_empty_label->hide();
            } else {
                sequences_part()._sequences_area->page().sequence_empty_label->setText(
                    QStringLiteral("Sequences could not be generated."));
                sequences_part()._sequences_area->page().sequence_empty_label->show();
            }
        }
        show_toast(QStringLiteral("VELDRAN could not generate Sequences. Your corpus and project data were not "
                                  "changed. Please try again."),
                   7000);
        if (!heavy_claimed) {
            services_shared().finish_heavy_operation(SEQUENCES_KEY);
        }
        sequences_part()._sequences_area->position_empty_label();
        sequences_shared().update_sequence_actions();
        return false;
    }
    return true;
}

// ---- What the run reports ---------------------------------------------------------------------

void Main::SequencesPart::handle_sequence_generation_progress(std::uint64_t run, int value)
{
    if (!_sequences_area->accepts_progress(run)) {
        return;
    }
    _sequences_area->show_progress(value);
}

// Reached from the worker's cancel signal and from a result that arrives after a cancel request.
// Without a run number the check is skipped and the current run is ended. The slot stays taken
// until the thread finishes.
void Main::finish_sequence_cancellation(std::optional<std::uint64_t> run)
{
    SequencesArea &area = *sequences_part()._sequences_area;
    if (run && !area.is_current_run(*run)) {
        return;
    }
    area.set_generation_running(false);
    area.set_cancel_pending(false);
    area.restore_time_after_cancellation();
    area.show_stopped(area.status_before_generation(), QStringLiteral("Sequence generation was cancelled."));
    sequences_shared().update_sequence_actions();
}

void Main::update_sequences(qint64 unique, qint64 total, const veldran::SequencePreparedViewPtr &prepared,
                            const veldran::SequenceRowsPtr &rows)
{
    // The delivered view is read in place: a copy of its visible rows would cost the
    // window a pause on a large corpus.
    static const veldran::sequence_analysis::SequencePreparedView no_view;
    // A missing view is replaced by one static empty object. Both sides of the choice are const
    // lvalues of one type, so the reference binds without a copy; a temporary on the right would
    // force one.
    const veldran::sequence_analysis::SequencePreparedView &view = prepared ? *prepared : no_view;
    const WordIndexPtr index = view.word_count_index;
    // The run's word index is kept for reuse only if the first part of its key equals the present
    // corpus revision. An index built at revision 7 is not cached once the corpus is at revision
    // 8.
    if (index) {
        const veldran::analysis_index::CacheKey key = index->cache_key();
        if (!key.empty() && key.front().value == shared_state._corpus_revision) {
            _word_index_caches->keep_index(key, index);
        }
    }
    finish_sequence_elapsed_time(unique);
    if (sequences_part()._sequences_area->page().sequence_progress) {
        sequences_part()._sequences_area->page().sequence_progress->hide();
    }
    QTableView *table = sequences_part().sequence_table_view();
    // The old models are handed over before the pointers are replaced. After a first result both
    // entries name the same object, since one model is stored in both places below, so the list
    // can hold a pointer twice.
    dispose_result_models(table, {sequences_part()._sequences_area->page()._sequence_proxy_model.data(),
                                  controls().sequence_source_model.data()});
    // Missing rows become an empty list, so the model is given a valid pointer.
    const auto shared_rows = rows ? rows : std::make_shared<const veldran::sequence_analysis::SequenceRows>();
    auto *model =
        veldran::models::new_sequence_table_model(shared_rows, view, shared_state.keep_apostrophe_forms, table);
    model->setProperty("word_list_ngram_size", sequences_shared().current_sequence_length());
    model->setProperty("word_list_total", total);
    model->setProperty("sequence_keep_apostrophe_forms", shared_state.keep_apostrophe_forms);
    // One model serves as both source and proxy. Both pointers must be replaced together, or one
    // would still refer to the model disposed of above.
    controls().sequence_source_model = model;
    sequences_part()._sequences_area->page()._sequence_proxy_model = model;
    if (table != nullptr) {
        table->setModel(model);
    }
    // The filters come after the new model is in the table and in both pointers, so that they can
    // work on this result rather than on the previous one.
    apply_sequence_filters();
    if (sequences_part()._sequences_area->page().sequence_empty_label) {
        if (unique != 0) {
            sequences_part()._sequences_area->page().sequence_empty_label->setText(QString());
            sequences_part()._sequences_area->page().sequence_empty_label->hide();
        } else {
            sequences_part()._sequences_area->page().sequence_empty_label->setText(
                QStringLiteral("No sequences were found for this selection."));
            sequences_part()._sequences_area->page().sequence_empty_label->show();
        }
    }
    // With length 2, 12 occurrences and 5 unique sequences the text is "2-word sequences · 12
    // occurrences · 5 unique sequences".
    const QString summary =
        QString::number(sequences_shared().current_sequence_length()) + QStringLiteral("-word sequences \u00b7 ") +
        grouped(total) + QStringLiteral(" occurrences \u00b7 ") + grouped(unique) + QStringLiteral(" unique sequences");
    if (sequences_part()._sequences_area->page().sequence_status_label) {
        sequences_part()._sequences_area->page().sequence_status_label->setText(summary);
    }
    // The summary is also stored as the status to return to: a later run that is cancelled shows
    // status_before_generation again.
    sequences_part()._sequences_area->set_status_before_generation(summary);
    sequences_part()._sequences_area->set_had_visible_results(false);
    sequences_part()._sequences_area->set_generation_running(false);
    // The pause of 0.35 seconds is set together with the end of the running state, because the
    // test in generate_sequences applies only when no run is active. A result delivered at 100.00
    // blocks clicks until 100.35.
    sequences_part()._sequences_area->set_ignore_click_until(DiagnosticsShared::monotonic_seconds() + 0.35);
    sequences_part()._sequences_area->position_empty_label();
    sequences_shared().update_sequence_actions();
}

void Main::finish_sequence_thread()
{
    QObject *origin = sender();
    SequencesArea &area = *sequences_part()._sequences_area;
    // A late signal from a replaced thread must not release the current run or free its slot. A
    // direct call has no sender and is let through.
    if (origin != nullptr && origin != area.thread()) {
        return;
    }
    // The flag is read before the run is released, so the outcome is known whatever the release
    // resets.
    const bool failed = area.failure_pending();
    area.release_run();
    // The slot is freed for every ending, but only here, when the thread has really stopped.
    // Published and cancelled runs need no more, as their own callbacks set the interface; only a
    // failed run goes on below.
    services_shared().finish_heavy_operation(SEQUENCES_KEY);
    if (!failed) {
        return;
    }
    area.set_failure_pending(false);
    area.set_generation_running(false);
    area.set_cancel_pending(false);
    if (sequences_part()._sequences_area->page().sequence_elapsed_timer) {
        sequences_part()._sequences_area->page().sequence_elapsed_timer->stop();
    }
    if (sequences_part()._sequences_area->page().sequence_progress) {
        sequences_part()._sequences_area->page().sequence_progress->setValue(0);
    }
    // A failure replaces the earlier status with its own message, whereas a cancellation brings
    // the earlier status back.
    area.show_stopped(QStringLiteral("Sequence generation was not completed."),
                      QStringLiteral("Sequences could not be generated."));
    sequences_shared().update_sequence_actions();
}
