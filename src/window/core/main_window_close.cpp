// Closing the window: an open review holding unapplied text keeps it open; otherwise, after
// the unsaved-changes question, the running work winds down in a fixed order before the
// window goes. Every step is guarded: a step that fails is recorded and the later ones
// still run, because they stop threads that would otherwise outlive the window and delete
// the clipboard store, which holds research data.

#include "base/error.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/import/import_part.h"
#include "window/menus/menus_part.h"
#include "window/project/project_part.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_part.h"

#include "models/clipboard_table_model.h"
#include "models/csv_export_job.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_popup_window.h"
#include "window/clipboard/clipboard_area.h"
#include "window/concordance/concordance_area.h"
#include "window/diagnostics/diagnostics_area.h"
#include "window/import/import_area.h"
#include "window/menus/menus_area.h"
#include "window/sequences/sequences_area.h"
#include "window/services/services_area.h"
#include "window/shell/shell_area.h"
#include "window/statistics/statistics_area.h"
#include "window/transcript/transcript_area.h"
#include "worker/statistics_workbook_export_job.h"
#include "worker/worker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <exception>

void Main::WindowClosing::run_close_step(const char *name, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        _close_step_failures.append(
            QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromStdString(veldran::error_message(error))));
        qWarning("Closing the window: %s failed: %s", name, error.what());
    } catch (...) {
        _close_step_failures.append(QStringLiteral("%1: unknown error").arg(QLatin1String(name)));
        qWarning("Closing the window: %s failed", name);
    }
}

void Main::WindowClosing::close_keeping_recovery_copy()
{
    if (_window.shared_state.project_dirty) {
        // A copy still being written is of an older state: the present one follows it,
        // and the close waits for both.
        _window._consume_recovery_future(true);
        _window.create_recovery_snapshot();
    }
    _closing_without_question = true;
    if (!_in_close_event) {
        _window.close();
        return;
    }
    // The session ended while a close of the user's waits on a question ("Unsaved
    // Changes"), which nobody will now answer: it goes as Escape would, that close gives
    // up, and the window closes again, keeping the copy, once it has.
    const QPointer<VeldranPopupWindow> &question = _window.services_part()._services_area->active_popup();
    if (!question.isNull()) {
        question->close();
    }
    QTimer::singleShot(0, &_window, [this] { _window.close(); });
}

void Main::closeEvent(QCloseEvent *event)
{
    window_closing()._in_close_event = true;
    const auto closed = qScopeGuard([this] { window_closing()._in_close_event = false; });
    // Text typed in a review is in the project only once it is applied, and a review that
    // goes drops it without asking: the window stays, with the review in front, until the
    // user applies or cancels it. A session that ends has nobody to ask, so it closes.
    if (!window_closing()._closing_without_question) {
        if (TranscriptReviewDialog *review = import_shared().review_with_unapplied_changes()) {
            review->raise();
            review->activateWindow();
            // A question asked over the review stays over it.
            const QPointer<VeldranPopupWindow> &newest = services_part()._services_area->active_popup();
            if (!newest.isNull() && newest != review) {
                newest->raise();
                newest->activateWindow();
            }
            event->ignore();
            return;
        }
    }
    bool may_close = true;
    try {
        may_close = window_closing()._closing_without_question || project_part().maybe_save_changes();
    } catch (const std::exception &error) {
        // Without an answer, unsaved changes are not given up.
        window_closing()._close_step_failures.append(
            QStringLiteral("maybe_save_changes: %1").arg(QString::fromStdString(veldran::error_message(error))));
        may_close = !shared_state.project_dirty;
    }
    if (!may_close) {
        event->ignore();
        return;
    }
    // An open still reading its file stops, and puts nothing on screen once this returns.
    window_closing().run_close_step("cancel_project_open", [this] { project_part().cancel_project_open(); });
    // Nothing new starts: a cancelled job frees its slot, and a freed slot would start the
    // next waiting operation.
    window_closing().run_close_step("shut_down_heavy_operation_queue",
                                    [this] { services_part().shut_down_heavy_operation_queue(); });
    window_closing().run_close_step("csv_export_job", [this] {
        if (auto *job =
                qobject_cast<veldran::models::CsvExportJob *>(clipboard_part()._clipboard_area->csv_export_job())) {
            job->cancel(false);
        }
    });
    window_closing().run_close_step("statistics_export_job", [this] {
        // Waits for the writer's thread, so nothing is destroyed while it runs.
        if (auto *job = qobject_cast<veldran::StatisticsWorkbookExportJob *>(
                statistics_part()._statistics_area->export_job())) {
            job->shutdown();
        }
    });
    window_closing().run_close_step("clipboard_add_job", [this] { clipboard_shared().cancel_clipboard_add_job(); });
    // A running analysis thread must not outlive the window it reports to.
    window_closing().run_close_step("shutdown_running_analyses",
                                    [this] { window_closing().shutdown_running_analyses(); });
    window_closing().run_close_step("clear_recovery_snapshot", [this] {
        // Changes the user has settled need no copy any more; unsettled ones keep theirs.
        if (!shared_state.project_dirty) {
            clear_recovery_snapshot();
        }
    });
    window_closing().run_close_step("flush_concordance_column_save", [this] {
        // A column resized just before closing is saved now, not after the delay.
        concordance_part()._concordance_area->flush_concordance_column_save();
    });
    window_closing().run_close_step("shutdown_runtime_services",
                                    [this] { window_closing().shutdown_runtime_services(); });
    window_closing().run_close_step("save_window_placement", [this] {
        // A window that start-up never showed (the session ended first) has no placement of
        // the user's: the one stored stays for the next start.
        if (isVisible()) {
            services_part().save_window_placement();
        }
    });
    // A closed window has its project open no more, for other windows to see.
    window_closing().run_close_step("release_project_lock", [this] { project_part()._project_lock.reset(); });
    // Only now: the save and the recovery copy read the clipboard rows while they write.
    window_closing().run_close_step("release_clipboard_storage", [this] {
        if (shared_state.table_results_to_export_model != nullptr) {
            shared_state.table_results_to_export_model->release_storage();
        }
    });
    event->accept();
}

void Main::WindowClosing::shutdown_runtime_services()
{
    run_close_step("shutdown_file_import_job",
                   [this] { _window.import_part()._import_area->shutdown_file_import_job(); });
    run_close_step("remove_shell_event_filters",
                   [this] { _window.shell_part()._shell_area->remove_shell_event_filters(); });
    run_close_step("hide_transient_notification", [this] { _window.services_part().hide_transient_notification(); });
    run_close_step("shutdown_recovery", [this] { _window.project_part().shutdown_recovery(); });
    run_close_step("shutdown_update_checker", [this] { _window.shutdown_update_checker(); });
    run_close_step("shutdown_crash_report_sender",
                   [this] { _window.diagnostics_part()._diagnostics_area->shutdown_crash_report_sender(); });
    run_close_step("shutdown_native_desktop_menus",
                   [this] { _window.menus_part()._menus_area->shutdown_native_desktop_menus(); });
    run_close_step("shutdown_analysis_cache_cleanup",
                   [this] { _window.concordance_part().shutdown_analysis_cache_cleanup(); });
    run_close_step("shutdown_word_count_index_cache",
                   [this] { _window.concordance_shared().shutdown_word_count_index_cache(); });
    run_close_step("shutdown_speaker_tooltip_statistics",
                   [this] { _window.transcript_part()._transcript_area->shutdown_speaker_figures(); });
    run_close_step("shutdown_concordance_word_context_preparation", [this] {
        _window.concordance_part()._concordance_area->shutdown_concordance_word_context_preparation();
    });
}

void Main::WindowClosing::shutdown_running_analyses()
{
    _window._analyses_shut_down = true;
    _window.transcript_part()._transcript_area->shutdown_load_threads();
    _window.word_list_part().shutdown_word_list_run();
    _window.concordance_part()._concordance_area->request_search_cancel();
    _window.sequences_part()._sequences_area->request_worker_cancel();
    // The statistics scan looks for the interruption between lines.
    const std::vector<QPointer<QThread>> threads{_window.concordance_part()._concordance_area->search_thread(),
                                                 _window.sequences_part()._sequences_area->thread(),
                                                 _window.statistics_part()._statistics_area->run_thread()};
    for (const QPointer<QThread> &thread : threads) {
        if (!thread.isNull()) {
            thread->requestInterruption();
        }
    }
    // A failing run waits on a blocking report to this thread: keep delivering queued
    // calls while waiting, or the two threads would wait for each other.
    for (const QPointer<QThread> &thread : threads) {
        while (!thread.isNull() && !thread->wait(10)) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
}
