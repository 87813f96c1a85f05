// One word list run at a time, single list or comparison, in the heavy-operation lane
// "word_list". The interface never waits on the worker while the window is open: a cancel
// only signals, and the thread's end decides, failure first, then cancel, then completion.

#include "base/error.h"
#include "window/common/latest_progress.h"
#include "window/common/results_card_parts.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/word_list/word_list_payload.h"
#include "base/python_number.h"
#include "models/word_list_table_model.h"
#include "worker/analysis_thread.h"
#include "worker/worker.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace {

// Requesting, withdrawing and finishing a run must all use this one key, since a claim made under
// another key would never be given back. A comparison ends through the same
// finish_word_list_thread, so it too is finished under this key.
const QString WORD_LIST_KEY = QStringLiteral("word_list");
const QString WORD_LIST_LABEL = QStringLiteral("Word List generation");

// The summary of a generation's scope and the tooltip beside it.
std::pair<QString, QString> word_list_scope_summary(const QString &mode, const QStringList &details,
                                                    const QStringList &labels)
{
    const QString joined_labels = labels.join(QLatin1Char('\n'));
    // One file is named and several are only counted: details holding just "a.txt" give "Text
    // file: a.txt", while three entries give "3 selected text files". The tooltip lists the labels
    // one per line in both cases.
    if (mode == QLatin1String("selected_files")) {
        return {details.size() == 1 ? QStringLiteral("Text file: ") + details.front()
                                    : QString::number(details.size()) + QStringLiteral(" selected text files"),
                joined_labels};
    }
    if (mode == QLatin1String("selected_speakers")) {
        // The display label wins over the raw detail. With no labels, value(0) yields the first
        // detail, or an empty string when details is empty too, where front() would not be
        // allowed.
        const QString display = !labels.isEmpty() ? labels.front() : details.value(0);
        // The label for unassigned speech is not a speaker's name, so it stands alone without the
        // "Speaker: " prefix.
        if (display == veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL) {
            return {display, joined_labels};
        }
        return {details.size() == 1 ? QStringLiteral("Speaker: ") + display
                                    : QString::number(details.size()) + QStringLiteral(" selected speakers"),
                joined_labels};
    }
    // For the two group modes the labels are the groups and the details are their members. The
    // summary therefore counts labels: two groups with nine files between them read "2 text
    // groups", and the nine names appear only in the tooltip.
    const QString groups_tooltip = QStringLiteral("Groups:\n") + joined_labels + QStringLiteral("\n\nMembers:\n") +
                                   details.join(QLatin1Char('\n'));
    if (mode == QLatin1String("selected_text_groups")) {
        return {labels.size() == 1 ? QStringLiteral("Text group: ") + labels.front()
                                   : QString::number(labels.size()) + QStringLiteral(" text groups"),
                groups_tooltip};
    }
    // Any mode not matched above ends here and is worded as speaker groups. The caller handles
    // "all" itself, so a new mode needs its own branch before this line.
    return {labels.size() == 1 ? QStringLiteral("Speaker group: ") + labels.front()
                               : QString::number(labels.size()) + QStringLiteral(" speaker groups"),
            groups_tooltip};
}

}  // namespace

// One action serves four states, tested in this order: a cancel still settling, a run in progress,
// a run waiting in the queue, and idle. Only the idle case captures a new request and starts a
// list.
void Main::WordListPart::generate_word_list()
{
    if (_window.no_files_uploaded()) {
        return;
    }
    // This has to come before the running test, because cancel_word_list_generation leaves the
    // running flag set until the thread ends. In between, a further click is remembered as a
    // restart, which finish_word_list_cancellation carries out. With the tests swapped, that click
    // would be taken for another cancel.
    if (_word_list_area->cancel_pending()) {
        _word_list_area->set_restart_requested(true);
        _window.word_list_shared().update_word_list_generate_action();
        return;
    }
    if (_word_list_area->generation_running()) {
        cancel_word_list_generation();
        return;
    }
    if (_window.services_shared().heavy_operation_is_queued(WORD_LIST_KEY)) {
        _window.cancel_queued_heavy_operation(WORD_LIST_KEY, WORD_LIST_LABEL);
        // The withdrawn run leaves the action reading "Cancel queued" otherwise.
        _window.word_list_shared().update_word_list_generate_action();
        return;
    }
    _window.word_list(_window.concordance_shared().capture_word_list_request());
}

// Returns false only when no files are loaded. True covers a run that started, one the lane did
// not admit yet, and one whose start failed and was reported to the user. With _heavy_claimed set,
// a failed start throws instead.
bool Main::word_list(std::optional<WordListRequest> request, bool _heavy_claimed)
{
    // Asking for a single list ends comparison mode at once, even if the run then has to wait.
    // These resets happen again when the waiting run starts, so a comparison set up in the
    // meantime does not leak into it.
    word_list_part()._word_list_area->set_comparison_scopes(std::nullopt);
    word_list_part().hide_word_list_comparison_key();
    word_list_part()._word_list_area->drop_pending_minimum_filter();
    if (no_files_uploaded()) {
        return false;
    }
    if (!request) {
        request = concordance_shared().capture_word_list_request();
    }
    if (!_heavy_claimed) {
        // A list that waited for an import (or another job that changes the corpus) counts
        // the corpus it starts on: its scope and options as asked, its texts as they are then.
        // Counted on the texts of the click, an "Entire corpus" list lacked those the import
        // it waited for had added, and nothing said so.
        const auto starter = [this, frozen = *request]() -> bool {
            // The captured request is constant inside this lambda, so a copy takes the fresh
            // corpus and the baseline options worked out anew from the frozen analysis options.
            // The true passed on below keeps the second call from asking for the lane again.
            WordListRequest started = frozen;
            started.dataframe = shared_state.combined_files_lines;
            started.baseline_worker_options = word_list_baseline_worker_options(frozen.analysis_options);
            return word_list(started, true);
        };
        // On refusal nothing below has run, so the table, statistics and scope of the previous
        // list stay on the page. Only the action's wording is refreshed before leaving.
        if (!request_heavy_operation(WORD_LIST_KEY, WORD_LIST_LABEL, starter)) {
            word_list_shared().update_word_list_generate_action();
            return true;
        }
    }

    word_list_part()._word_list_area->set_generation_running(true);
    word_list_part()._word_list_area->set_generation_stale(false);
    // The scope is recorded as the run begins, so that finish_word_list_generation can later
    // compare it with what the page then asks for.
    word_list_part()._word_list_area->set_generated_scope(request->generation_scope);
    word_list_part()._word_list_area->begin_feedback();
    word_list_shared().update_word_list_generate_action();
    word_list_shared().update_word_list_empty_state();
    // The old models are set aside here rather than released. finish_word_list_thread releases
    // them once the run ends, or the error path of start_word_list_worker does if no thread was
    // started.
    word_list_part().retire_word_list_models();
    word_list_shared().update_word_list_empty_state();
    set_word_list_scope_summary(QStringLiteral("Not generated yet"));
    word_list_part().reset_word_list_statistics();
    listview_lateral_wordlist->clear();
    listview_WL_active->clear();
    // The running state is painted by the window's next pass, while the run works: painting
    // it here first only delayed the run's start.

    const AnalysisScope &scope = request->scope;
    // An empty mode counts as the whole corpus.
    const QString mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    // Both selections are cleared first because the branches below set at most one of them.
    // Without this, a list by speaker would still carry the files chosen for the list before it.
    shared_state.wordlist_selected_files.reset();
    shared_state.wordlist_selected_speakers.reset();
    std::optional<QStringList> file_restriction;
    std::optional<QStringList> speaker_restriction;
    if (mode == QLatin1String("all")) {
        listview_WL_active->addItem(QStringLiteral("All Text Files"));
        set_word_list_scope_summary(QStringLiteral("Entire corpus"));
    } else {
        listview_WL_active->addItems(scope.source_labels);
        // Text groups end up as a file restriction and speaker groups as a speaker restriction,
        // since details already holds the members. The worker is given names and never sees a
        // group.
        const bool by_files = mode == QLatin1String("selected_files") || mode == QLatin1String("selected_text_groups");
        if (by_files) {
            shared_state.wordlist_selected_files = scope.details;
            file_restriction = scope.details;
        } else {
            shared_state.wordlist_selected_speakers = scope.details;
            speaker_restriction = scope.details;
        }
        const auto [summary, tooltip] = word_list_scope_summary(mode, scope.details, scope.source_labels);
        set_word_list_scope_summary(summary, tooltip);
    }
    // The pair is files first, speakers second. Both are empty for the entire corpus, and
    // otherwise exactly one is set.
    shared_state.active_selection = {file_restriction, speaker_restriction};

    veldran::WorkerFields fields;
    fields.org_df = request->dataframe;
    fields.speaker_names_to_search = speaker_restriction;
    fields.file_names_to_search = file_restriction;
    fields.sort_by_freq = request->sort_by_frequency;
    const WordListAnalysisOptions &options = request->analysis_options;
    fields.keep_apostrophe_forms = options.keep_apostrophe_forms;
    fields.include_numbers = options.include_numbers;
    fields.include_alphanumeric = options.include_alphanumeric;
    fields.include_one_character = options.include_one_character;
    fields.word_list_case_sensitive = options.word_list_case_sensitive;
    fields.ngram_size = options.ngram_size;
    const BaselineHandOver &hand_over = request->baseline_worker_options;
    // Applied after the options above, so anything the baseline hand-over sets takes precedence
    // over them.
    hand_over.apply_to(fields);
    word_list_part().start_word_list_worker(fields, false, _heavy_claimed);
    return true;
}

veldran::Worker *Main::new_word_list_worker(const veldran::WorkerFields &fields) { return new veldran::Worker(fields); }

// Starts either kind of run; comparison selects both the result signal that is connected and the
// worker method that is run. heavy_claimed says who cleans up after a failed start: the queue that
// called in, or this method.
void Main::WordListPart::start_word_list_worker(const veldran::WorkerFields &fields, bool comparison,
                                                bool heavy_claimed)
{
    try {
        try {
            // An earlier thread is stopped before the new run is tracked. An error while stopping
            // it is dropped so that it cannot prevent the new run.
            _window.concordance_shared().stop_thread(_word_list_area->run_thread());
        } catch (...) {
        }
        _word_list_area->set_run_corpus_revision(_window.shared_state._corpus_revision);
        veldran::Worker *worker = _window.new_word_list_worker(fields);
        // The worker deletes itself right after delivering, before its delivery is handled
        // here: its cancellation handle, which this window keeps, names the run instead.
        const veldran::WorkerCancellation *run = worker->cancellation().get();
        // The handlers ask this on the interface thread at the moment they act, because a delivery
        // can sit in the event queue while its run is replaced. The pointer serves only as an
        // identity and is not read through here.
        const auto current = [this, run] { return _word_list_area->is_current_run(run); };
        if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
            veldran::window::connect_latest_progress(worker, &veldran::Worker::word_list_progress, &_window,
                                                     [this, current](int value) {
                                                         if (current()) {
                                                             _word_list_area->show_generation_progress(value);
                                                         }
                                                     });
        }
        if (comparison) {
            // With the window as context and no connection type named, the handler is queued to
            // the interface thread when the worker emits from its own. It may therefore touch the
            // page directly, unlike the list handler below.
            connect(worker, &veldran::Worker::word_comparison_attributes, &_window,
                    [this, current](const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
                                    const veldran::WordComparisonPayloadPtr &payload) {
                        if (current()) {
                            _window.update_word_list_comparison(label_a, label_b, total_a, total_b, payload);
                        }
                    });
        } else {
            // Called on the run's thread, which prepares the table there: for a list of many
            // thousand words that takes long enough to be felt on the interface thread, which
            // is left only the handing over.
            connect(
                worker, &veldran::Worker::word_list_attributes, &_window,
                [this, current](qint64 unique_words, qint64 total_words, const QStringList &words,
                                const veldran::WordListPayloadPtr &payload) {
                    // Stays null when there is no payload; the result is still passed on. Nothing
                    // before the queued call may touch widgets or the area's state, because this
                    // part runs off the interface thread.
                    std::shared_ptr<veldran::models::WordListTablePreparation> prepared;
                    if (payload) {
                        using veldran::models::WordListTableModel;
                        prepared = std::make_shared<veldran::models::WordListTablePreparation>(
                            WordListTableModel::prepare(payload->rows, static_cast<int>(payload->headers.size()),
                                                        WordListTableModel::comparison_properties(payload->properties),
                                                        payload->rows_in_word_order));
                    }
                    // Everything is captured by value because the signal's reference arguments may
                    // be gone by the time the queued call runs. The shared pointers keep the
                    // payload and the prepared table alive until then.
                    QMetaObject::invokeMethod(
                        &_window,
                        [this, current, unique_words, total_words, words, payload, prepared] {
                            if (current()) {
                                _word_list_area->set_table_preparation(prepared);
                                // Whatever preparation is left is removed when this scope ends,
                                // also on an early return or an exception in update_word_list.
                                // Otherwise a later table could pick up rows prepared for this
                                // one.
                                const auto forget = qScopeGuard([this] { _word_list_area->take_table_preparation(); });
                                _window.update_word_list(unique_words, total_words, words, payload);
                            }
                        },
                        Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        }
        // Copied before the thread starts, while the worker surely exists, so the run can still be
        // cancelled and recognised after the worker has deleted itself.
        const std::shared_ptr<veldran::WorkerCancellation> cancellation = worker->cancellation();
        QThread *thread = veldran::new_analysis_thread(
            worker, comparison ? &veldran::Worker::run_word_comparison_safely : &veldran::Worker::run_word_list_safely,
            &_window, [this](const QString &operation, const QString &error_type, const QVariantList &stack) {
                _window.handle_analysis_worker_failure(operation, error_type, stack);
            });
        connect(thread, &QThread::finished, &_window, &Main::finish_word_list_thread);
        _word_list_area->track_run(worker, thread, cancellation);
        // Starting comes last. A very short run could end before the finished signal was
        // connected, and then finish_word_list_thread would never be called and the lane would
        // stay claimed.
        thread->start();
    } catch (const std::exception &error) {
        // The lane was claimed: keeping it would make every later heavy operation wait.
        _word_list_area->release_run();
        _window.release_result_models(_word_list_area->take_retired_models());
        _word_list_area->set_generation_running(false);
        _word_list_area->clear_pending_stages();
        if (_window.word_list_shared().word_list_page().word_list_elapsed_timer != nullptr) {
            _window.word_list_shared().word_list_page().word_list_elapsed_timer->stop();
        }
        _word_list_area->generation_started_at().reset();
        if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
            _window.word_list_shared().word_list_page().calm_word_list_progress->setValue(0);
            _window.word_list_shared().word_list_page().calm_word_list_progress->hide();
        }
        _window.word_list_shared().update_word_list_empty_state();
        if (_window.word_list_shared().word_list_page().calm_word_list_status_label) {
            _window.word_list_shared().word_list_page().calm_word_list_status_label->setText(
                QStringLiteral("Word List generation was not completed."));
        }
        if (heavy_claimed) {
            // The queue frees the slot and tells the user itself.
            _window.word_list_shared().update_word_list_generate_action();
            throw;
        }
        // Reached only when word_list claimed the lane directly. The lane is given back before the
        // message appears, so work waiting for it does not depend on when the user closes the box.
        _window.services_shared().finish_heavy_operation(WORD_LIST_KEY);
        _window.word_list_shared().update_word_list_generate_action();
        _window.services_shared().display_info_box(QStringLiteral("VELDRAN could not start ") + WORD_LIST_LABEL +
                                                   QStringLiteral(".\n\n") +
                                                   QString::fromStdString(veldran::error_message(error)));
    }
}

void Main::WordListPart::handle_word_list_generation_progress(QObject *worker, int value)
{
    // The handlers here recognise a run by its worker object, whereas the connections in
    // start_word_list_worker go by the cancellation handle. A delivery that is not accepted leaves
    // the page as it is.
    if (!_word_list_area->accepts_delivery(worker)) {
        return;
    }
    _word_list_area->show_generation_progress(value);
}

void Main::WordListPart::handle_word_list_result(QObject *worker, qint64 unique_words, qint64 total_words,
                                                 const QStringList &words, const veldran::WordListPayloadPtr &payload)
{
    if (!_word_list_area->accepts_delivery(worker)) {
        return;
    }
    _window.update_word_list(unique_words, total_words, words, payload);
}

void Main::WordListPart::handle_word_list_comparison_result(QObject *worker, const QString &label_a,
                                                            const QString &label_b, qint64 total_a, qint64 total_b,
                                                            const veldran::WordComparisonPayloadPtr &payload)
{
    if (!_word_list_area->accepts_delivery(worker)) {
        return;
    }
    _window.update_word_list_comparison(label_a, label_b, total_a, total_b, payload);
}

// Returns false and changes nothing when there is no run to cancel. Otherwise the page reads as
// cancelled at once, but the running flag and the lane are kept until the thread really ends, so
// no other run can overlap with it.
bool Main::WordListPart::cancel_word_list_generation()
{
    if (!_word_list_area->run_can_cancel()) {
        return false;
    }
    _word_list_area->request_worker_cancel();
    // Two places read this flag: generate_word_list, to turn the next click into a restart, and
    // finish_word_list_thread, to choose the cancelled ending.
    _word_list_area->set_cancel_pending(true);
    _word_list_area->restore_time_after_cancellation();
    if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
        _window.word_list_shared().word_list_page().calm_word_list_progress->hide();
    }
    if (_window.word_list_shared().word_list_page().calm_word_list_status_label) {
        _window.word_list_shared().word_list_page().calm_word_list_status_label->setText(
            QStringLiteral("Word List generation cancelled."));
    }
    _window.word_list_shared().update_word_list_generate_action();
    return true;
}

void Main::finish_word_list_thread()
{
    // A direct call has no sender and is accepted. A signal counts only if it comes from the
    // tracked thread; a late one from a replaced thread would otherwise free the lane while the
    // newer run still uses it.
    QObject *origin = sender();
    if (origin != nullptr && origin != word_list_part()._word_list_area->run_thread().data()) {
        return;
    }
    // Both flags are read before the run is released and the lane freed, so the choice of ending
    // rests on the state in which the thread finished.
    const bool cancelled = word_list_part()._word_list_area->cancel_pending();
    const bool failed = word_list_part()._word_list_area->failure_pending();
    word_list_part()._word_list_area->release_run();
    release_result_models(word_list_part()._word_list_area->take_retired_models());
    services_shared().finish_heavy_operation(WORD_LIST_KEY);
    if (failed) {
        word_list_part().finish_word_list_failure();
    } else if (cancelled) {
        word_list_part().finish_word_list_cancellation();
    } else {
        word_list_part().finish_word_list_generation();
    }
}

void Main::WordListPart::finish_word_list_generation()
{
    _word_list_area->set_generation_running(false);
    _word_list_area->set_cancel_pending(false);
    _word_list_area->finish_feedback();
    // If the user changed the scope or options during the run, the list can be out of date the
    // moment it arrives. This is settled before the two refreshes below so that they show it.
    _word_list_area->mark_stale_against(_window.concordance_shared().word_list_generation_scope());
    _window.word_list_shared().update_word_list_generate_action();
    _window.word_list_shared().update_word_list_empty_state();
}

void Main::WordListPart::finish_word_list_cancellation()
{
    // Kept in a local because the flag is cleared below, before the restart is scheduled. Left
    // set, it would make the next cancelled run restart without being asked.
    const bool restart = _word_list_area->restart_requested();
    _word_list_area->set_generation_running(false);
    _word_list_area->set_cancel_pending(false);
    _word_list_area->set_restart_requested(false);
    if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
        _window.word_list_shared().word_list_page().calm_word_list_progress->setValue(0);
        _window.word_list_shared().word_list_page().calm_word_list_progress->hide();
    }
    _window.word_list_shared().update_word_list_generate_action();
    _window.word_list_shared().update_word_list_empty_state();
    if (restart) {
        // The restart waits for the event loop, so this ending is complete first.
        // generate_word_list needs the cancel and running flags cleared, or it would read the call
        // as another click on the old run. It captures a new request, so the restarted list
        // follows the settings of that moment.
        QTimer::singleShot(0, &_window, [this] { generate_word_list(); });
    }
}

void Main::WordListPart::finish_word_list_failure()
{
    _word_list_area->clear_pending_stages();
    _word_list_area->set_generation_running(false);
    if (_window.word_list_shared().word_list_page().word_list_elapsed_timer != nullptr) {
        _window.word_list_shared().word_list_page().word_list_elapsed_timer->stop();
    }
    if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
        _window.word_list_shared().word_list_page().calm_word_list_progress->setValue(0);
        _window.word_list_shared().word_list_page().calm_word_list_progress->hide();
    }
    _window.word_list_shared().update_word_list_generate_action();
    _window.word_list_shared().update_word_list_empty_state();
    // The message is written after the empty state is refreshed, so it is the last text set on the
    // label here.
    if (_window.word_list_shared().word_list_page().calm_word_list_status_label) {
        _window.word_list_shared().word_list_page().calm_word_list_status_label->setText(
            QStringLiteral("Word List generation was not completed."));
    }
}
