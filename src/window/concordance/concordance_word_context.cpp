// The word context of the concordance results: the word positions a results model lacks are
// found on the area's own thread from copies of the sources, and installed only when they
// are still for the results, unit and apostrophe rule on show.

#include "window/common/single_worker_queue.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"
#include "window/core/window_context.h"

#include "analysis/concordance/concordance_word_context.h"
#include "base/cancel_event.h"
#include "models/concordance_table_model.h"

#include <QTableView>
#include <QTimer>

// ---- Preparation on the area's thread -----------------------------------------------------

bool ConcordanceArea::start_concordance_word_context_preparation(ConcordanceTableModel *model, int word_count)
{
    const bool apostrophe_rule = _host.concordance_keep_apostrophe_forms();
    // A preparation still running for the same model and rule is kept, because the worker's input
    // does not include the word count. Asking for 5 words and then 8 while it runs gives one job,
    // and the width applied at the end is 8.
    if (_context_token_outcome && !_context_token_outcome->done() && _context_token_target &&
        _context_token_target->model == model && _context_token_target->keep_apostrophe_forms == apostrophe_rule) {
        _context_token_target = WordContextTarget{model, word_count, apostrophe_rule, _concordance_request_id};
        return true;
    }
    cancel_concordance_word_context_preparation();
    // Results found under the other apostrophe rule count their context words under this one.
    model->set_word_context_rule(apostrophe_rule);
    std::vector<std::pair<int64_t, veldran::CodePointText>> missing = model->missing_word_context_sources();
    // With nothing to find, the width is applied at once and the model's answer is returned. A
    // queued preparation returns true before any width has changed.
    if (missing.empty()) {
        return model->set_context_width(_host.concordance_context_characters(), word_count);
    }
    // Each preparation gets its own flag, so a cancelled job still sees its flag set after a new
    // one has started. Flag and outcome are shared, which keeps both alive for the worker when the
    // members are reset.
    _context_token_cancel_event = std::make_shared<veldran::CancelEvent>();
    _context_token_target = WordContextTarget{model, word_count, apostrophe_rule, _concordance_request_id};
    auto outcome = std::make_shared<WordContextOutcome>();
    _context_token_outcome = outcome;
    // Only copies and the cancel flag go to the worker: the window may close meanwhile.
    word_context_executor().submit(
        [sources = std::move(missing), apostrophe_rule, cancel = _context_token_cancel_event, outcome] {
            WordContextOutcome::Result result;
            bool failed = false;
            // A job cancelled while it waited in the queue does no work: it finishes with an empty
            // result and is not marked as failed.
            if (!cancel->is_set()) {
                // An exception must not skip finish(), or the outcome would never be done and
                // polling would go on. It is carried to the window as a failure.
                try {
                    result = veldran::concordance::prepare_concordance_word_context_positions(sources, apostrophe_rule,
                                                                                              cancel.get());
                } catch (...) {
                    failed = true;
                }
            }
            outcome->finish(std::move(result), failed);
        });
    _context_token_timer->start();
    _context.show_toast(QStringLiteral("Preparing word context\u2026"), 10000);
    return true;
}

void ConcordanceArea::poll_concordance_word_context_preparation()
{
    // Polls that come before the worker has finished change nothing, and the timer keeps running.
    if (!_context_token_outcome || !_context_token_outcome->done()) {
        return;
    }
    _context_token_timer->stop();
    // Target and outcome are copied before the members are cleared, so the area is already idle
    // when a notice is shown or the model is changed below.
    const std::optional<WordContextTarget> target = _context_token_target;
    const std::shared_ptr<WordContextOutcome> outcome = _context_token_outcome;
    _context_token_outcome.reset();
    _context_token_cancel_event.reset();
    _context_token_target.reset();
    if (outcome->failed()) {
        _context.show_notice(
            QStringLiteral("Word Context Could Not Be Prepared"),
            QStringLiteral("VELDRAN could not prepare the requested word context. The existing Dududividur "
                           "results were not changed."),
            QMessageBox::Warning);
        return;
    }
    WordContextOutcome::Result prepared = outcome->take();
    // An empty result without a failure comes, for example, from a job that saw its cancel flag,
    // so it passes without a message.
    if (!prepared || !target) {
        return;
    }
    // The null test is needed beside the comparison: a destroyed model leaves the pointer null,
    // which would equal the null returned when no concordance model is on show.
    if (_host.concordance_results_model() != target->model.data() || target->model.isNull() ||
        target->request_id != _concordance_request_id || _host.concordance_context_mode() != QLatin1String("words") ||
        _host.concordance_keep_apostrophe_forms() != target->keep_apostrophe_forms) {
        return;
    }
    // The positions go in before the width that relies on them; the table is repainted only if the
    // model accepts that width.
    target->model->install_word_context_positions(prepared);
    if (target->model->set_context_width(_host.concordance_context_characters(), target->word_count)) {
        _host.concordance_results_table()->viewport()->update();
        _context.show_toast(QStringLiteral("Word context updated."));
    }
}

void ConcordanceArea::cancel_concordance_word_context_preparation()
{
    // Only asks the worker to stop and does not wait. A job still running writes to its own
    // outcome, which the area no longer reads. With nothing pending, the call does nothing of
    // note.
    if (_context_token_cancel_event) {
        _context_token_cancel_event->set();
    }
    _context_token_timer->stop();
    _context_token_outcome.reset();
    _context_token_cancel_event.reset();
    _context_token_target.reset();
}

void ConcordanceArea::shutdown_concordance_word_context_preparation()
{
    // The flag is set before the queue is shut down, so that a job still waiting can skip its
    // work.
    cancel_concordance_word_context_preparation();
    if (_context_token_executor) {
        _context_token_executor->shutdown();
        _context_token_executor.reset();
    }
}

veldran::window::SingleWorkerQueue &ConcordanceArea::word_context_executor()
{
    // The queue is created at the first preparation, and again if one is started after a shutdown.
    // The reference holds only until that shutdown.
    if (!_context_token_executor) {
        _context_token_executor =
            std::make_unique<veldran::window::SingleWorkerQueue>(QStringLiteral("veldran-context"));
    }
    return *_context_token_executor;
}
