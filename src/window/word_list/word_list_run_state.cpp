// The word list run's own bookkeeping: which run is current, how it is stopped, what the
// page shows of it and how long it took; and the page's texts that follow from their inputs
// alone.

#include "window/word_list/word_list_area.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "models/word_list_table_model.h"
#include "widgets/label_clearing.h"
#include "widgets/progress_bar_value.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/word_list/word_list_host.h"
#include "worker/worker.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// elide_word_list_scope measures this marker in the label's own font and takes its width off the
// room for the text, so a longer marker shortens what is kept of the scope.
const QString ELISION_MARKER = QStringLiteral("...  \u24d8");

// Marks the list on show stale once the event loop runs; `pending` holds back a second
// request until then.
void queue_stale_check(QObject *context, bool &pending, WordListHost &host)
{
    if (pending) {
        return;
    }
    pending = true;
    // The zero timer fires when control is back in the event loop, and Qt drops it if `context` is
    // destroyed first. The lambda holds references to the flag and the host, so both must live
    // until then.
    QTimer::singleShot(0, context, [&pending, &host] {
        // Cleared before the call, so a request made while the host is checking queues a new check
        // and is not lost.
        pending = false;
        host.mark_word_list_generation_stale();
    });
}

}  // namespace

WordListArea::WordListArea(WindowContext &context, std::unique_ptr<WordListHost> host)
    : _context(context), _host(std::move(host))
{
}

WordListArea::~WordListArea() = default;

// Returns true only for a Return or Enter press it has handled; everything else goes on to its
// normal receiver. The key press arrives at the line edit inside the spin box, so `watched` is
// compared with that child and not with the spin box.
bool WordListArea::filter_minimum_frequency_return(QObject *watched, QEvent *event)
{
    QAbstractSpinBox *field = _host->word_list_minimum_frequency_field();
    if (event->type() != QEvent::KeyPress || field == nullptr) {
        return false;
    }
    const int key = static_cast<const QKeyEvent *>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || watched != field->findChild<QLineEdit *>()) {
        return false;
    }
    // The typed value and the delayed apply it may schedule are settled first, so the
    // filters apply exactly once, now.
    field->interpretText();
    drop_pending_minimum_filter();
    _host->apply_word_list_view_filters();
    event->accept();
    return true;
}

// Only a tooltip event is consumed. Resize, Leave and Hide are merely observed and return false,
// so the widgets still handle them.
bool WordListArea::filter_scope_label(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QWidget *label = _host->word_list_scope_label();
    const QWidget *card = _page.word_list_summary_group;
    if (type == QEvent::Resize && (watched == label || (card != nullptr && watched == card))) {
        // A burst of resizes in one turn gives one fit, with the sizes of the next turn.
        if (!_word_list_scope_elision_pending) {
            _word_list_scope_elision_pending = true;
            QTimer::singleShot(0, _context.context_window(), [this] {
                // The flag falls before the fit: if the new text resizes the label again, that
                // resize can queue another fit.
                _word_list_scope_elision_pending = false;
                update_scope_elision();
            });
        }
        return false;
    }
    if (watched != label || label == nullptr) {
        return false;
    }
    // Consumed even when show_scope_hover finds nothing to show, so Qt's own tooltip does not
    // appear beside the card.
    if (type == QEvent::ToolTip) {
        show_scope_hover();
        event->accept();
        return true;
    }
    // Hide counts as well as Leave, so the card does not stay behind when the label itself
    // disappears under the pointer.
    if ((type == QEvent::Leave || type == QEvent::Hide) && _page.word_list_scope_hover != nullptr) {
        _page.word_list_scope_hover->hide();
    }
    return false;
}

void WordListArea::schedule_minimum_filter(int value)
{
    // Values below 1 are raised to 1, so -5 is kept as 1. apply_pending_minimum_filter tests only
    // that a value is present.
    _pending_word_list_minimum_frequency = std::max(1, value);
    if (_page.word_list_minimum_filter_timer == nullptr) {
        apply_pending_minimum_filter();
        return;
    }
    // Starting a running timer begins its interval again, so quick changes in a row keep putting
    // the apply off instead of filtering for each step.
    _page.word_list_minimum_filter_timer->start();
}

void WordListArea::apply_pending_minimum_filter()
{
    if (!_pending_word_list_minimum_frequency) {
        return;
    }
    // Emptied before the host is called, so a change scheduled while the filters run stays pending
    // instead of being wiped afterwards.
    _pending_word_list_minimum_frequency.reset();
    _host->apply_word_list_view_filters();
}

void WordListArea::request_selection_refresh()
{
    queue_stale_check(_context.context_window(), _word_list_refresh_pending, *_host);
}

// Has its own flag, apart from the one for selection changes: repeats of one kind in a turn
// collapse into one check, but one of each kind queues two.
void WordListArea::request_options_refresh()
{
    queue_stale_check(_context.context_window(), _word_list_options_refresh_pending, *_host);
}

void WordListArea::position_empty_label()
{
    if (!_page.word_list_empty_label) {
        return;
    }
    // The geometry is copied once and does not follow the viewport, so this has to be called again
    // after the table's size changes.
    _page.word_list_empty_label->setGeometry(_host->word_list_table()->viewport()->rect());
    _page.word_list_empty_label->raise();
}

void WordListArea::style_action_button(QPushButton *button)
{
    const bool light = _host->word_list_light_appearance();
    const QString background = light ? QStringLiteral("#E5E9EF") : QStringLiteral("#272C36");
    const QString text = light ? QStringLiteral("#1C1C1E") : QStringLiteral("#F7F7F8");
    const QString border = light ? QStringLiteral("#C8CCD4") : QStringLiteral("#343B48");
    const QString hover = light ? QStringLiteral("#D9DEE6") : QStringLiteral("#343B48");
    const QString pressed = light ? QStringLiteral("#CCD2DB") : QStringLiteral("#1E222A");
    const QString sheet = QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 2px; padding: 0px 7px; }\n"
                                         "QPushButton:hover { background-color: %4; }\n"
                                         "QPushButton:pressed { background-color: %5; }")
                              .arg(background, text, border, hover, pressed);
    // The colours follow the mode alone: an accent change would only polish the button again.
    if (button->styleSheet() != sheet) {
        button->setStyleSheet(sheet);
    }
}

// Stops the timer and forgets the value: even if apply_pending_minimum_filter is still called, it
// then finds nothing pending and does nothing.
void WordListArea::drop_pending_minimum_filter()
{
    if (_page.word_list_minimum_filter_timer != nullptr) {
        _page.word_list_minimum_filter_timer->stop();
    }
    _pending_word_list_minimum_frequency.reset();
}

void WordListArea::clear_pending_stages()
{
    // While this flag is set, is_current_run and accepts_delivery refuse everything, so it must be
    // down before a new run delivers.
    _word_list_cancel_pending = false;
    _word_list_failure_pending = false;
    _word_list_restart_requested = false;
}

void WordListArea::mark_stale_against(const WordListGenerationScope &live)
{
    // Without a generated scope nothing is stale. The flag is worked out anew each time: a list
    // counted with case sensitivity off turns stale when the box is ticked and is current again
    // when it is unticked.
    _word_list_generation_stale = _word_list_generated_scope && *_word_list_generated_scope != live;
}

void WordListArea::forget_generated_scope()
{
    _word_list_generated_scope.reset();
    _word_list_generation_stale = false;
}

// ---- The current run ----------------------------------------------------------------------

void WordListArea::track_run(veldran::Worker *worker, QThread *thread,
                             std::shared_ptr<veldran::WorkerCancellation> cancellation)
{
    // The token identifies the run in is_current_run, the worker pointer in accepts_delivery; all
    // three members must describe the same run and are cleared together by release_run.
    _word_list_cancellation = std::move(cancellation);
    word_list_thread = thread;
    word_list_worker = worker;
}

void WordListArea::release_run()
{
    word_list_thread = nullptr;
    word_list_worker = nullptr;
    _word_list_cancellation.reset();
}

bool WordListArea::is_current_run(const veldran::WorkerCancellation *run) const
{
    // Compares the token's identity, so a late call from an earlier run fails once track_run has
    // stored another token. A run being cancelled is refused although it is still tracked.
    return run == _word_list_cancellation.get() && !_word_list_cancel_pending;
}

bool WordListArea::accepts_delivery(const QObject *worker) const
{
    // The null test matters: with no run tracked the stored worker is null too, and a null sender
    // would otherwise match it.
    return worker != nullptr && worker == word_list_worker.data() && !_word_list_cancel_pending;
}

bool WordListArea::run_can_cancel() const { return !word_list_worker.isNull() && _word_list_cancellation; }

// Only passes the request on and does not wait; the run stays tracked until release_run. Without a
// token it does nothing.
void WordListArea::request_worker_cancel()
{
    if (_word_list_cancellation) {
        _word_list_cancellation->request_word_list_cancel();
    }
}

void WordListArea::shutdown_run()
{
    request_worker_cancel();
    // A guarded local copy: the thread object may delete itself after finishing, and a call
    // delivered in the loop below may change the member.
    QPointer<QThread> thread = word_list_thread;
    if (thread.isNull()) {
        return;
    }
    // Whatever the run still delivers must not reach a window that is going away.
    QWidget *window = _context.context_window();
    if (!word_list_worker.isNull()) {
        word_list_worker->disconnect(window);
    }
    thread->disconnect(window);
    thread->requestInterruption();
    // A failing run waits on a blocking report to this thread: keep delivering queued
    // calls while waiting, or the two threads would wait for each other.
    while (!thread.isNull() && !thread->wait(10)) {
        // Only queued calls are delivered between the 10 ms waits, not input or paint events. For
        // a thread from new_analysis_thread these include its own quit, because the QThread object
        // belongs to the thread that created it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    release_run();
}

WordListArea::TablePreparationPtr WordListArea::take_table_preparation()
{
    // Hands the preparation over and leaves null behind, so a second call gets nothing.
    return std::exchange(_word_list_table_preparation, nullptr);
}

// Deletes nothing: the models are only noted through guarded pointers until take_retired_models
// collects them.
void WordListArea::retire_models(const std::vector<QAbstractItemModel *> &models)
{
    for (QAbstractItemModel *model : models) {
        if (model != nullptr) {
            _word_list_retired_models.emplace_back(model);
        }
    }
}

std::vector<QAbstractItemModel *> WordListArea::take_retired_models()
{
    std::vector<QAbstractItemModel *> models;
    // The exchange empties the member before the walk, and models destroyed in the meantime read
    // as null and are left out.
    for (const QPointer<QAbstractItemModel> &model : std::exchange(_word_list_retired_models, {})) {
        if (model) {
            models.push_back(model.data());
        }
    }
    return models;
}

void WordListArea::begin_feedback()
{
    clear_pending_stages();
    begin_timing();
    if (_page.calm_word_list_progress) {
        // Reset before it is shown, since finish_feedback leaves the bar at 100.
        veldran::widgets::set_progress_value(_page.calm_word_list_progress, 0);
        _page.calm_word_list_progress->show();
        _page.calm_word_list_progress->raise();
    }
    show_generation_progress(0);
}

void WordListArea::finish_feedback()
{
    finish_elapsed_time();
    if (_page.calm_word_list_progress) {
        veldran::widgets::set_progress_value(_page.calm_word_list_progress, 100);
        _page.calm_word_list_progress->hide();
    }
    if (_page.calm_word_list_status_label) {
        veldran::widgets::clear_label(_page.calm_word_list_status_label);
    }
}

void WordListArea::show_generation_progress(int value)
{
    // Keeps the bar and the text in step within 0 to 100: 130 shows as 100%, -5 as 0%.
    const int clamped = std::max(0, std::min(100, value));
    if (_page.calm_word_list_progress) {
        veldran::widgets::set_progress_value(_page.calm_word_list_progress, clamped);
    }
    if (_page.calm_word_list_status_label) {
        _page.calm_word_list_status_label->setText(QStringLiteral("Generating Word List\u2026 ") +
                                                   QString::number(clamped) + QLatin1Char('%'));
        _page.calm_word_list_status_label->updateGeometry();
    }
}

QString WordListArea::word_list_empty_text(bool running, bool has_model, bool has_rows, bool filtered)
{
    // The order decides: a running generation hides every other state, and a missing model is
    // reported before missing rows. An empty result means there are rows and no message is needed.
    if (running) {
        return QStringLiteral("Generating the word list\u2026");
    }
    if (!has_model) {
        return QStringLiteral("Choose an Active selection, then generate the word list.");
    }
    if (!has_rows) {
        return filtered ? QStringLiteral("No results match the current filters.")
                        : QStringLiteral("No words were found for this selection.");
    }
    return QString();
}

// Always appends the marker, even to text that would fit, so the caller decides first whether to
// elide. It searches by halves for the longest beginning that fits, cutting between code points so
// that no surrogate pair is split.
QString WordListArea::elide_word_list_scope(const QString &text, const QFontMetrics &metrics, int width)
{
    const int usable = std::max(10, width - metrics.horizontalAdvance(ELISION_MARKER));
    const std::u32string points = veldran::code_points_of(text);
    size_t low = 0;
    size_t high = points.size();
    while (low < high) {
        // Rounded up so that `low = mid` always advances; with low 0 and high 1, rounding down
        // would repeat 0 forever. Five characters of 10 pixels in 32 usable ones try 3 (fits),
        // then 4 (too wide), and keep 3.
        const size_t mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(veldran::qstring_from_code_points(points.substr(0, mid))) <= usable) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return veldran::py::rstrip(veldran::qstring_from_code_points(points.substr(0, low))) + ELISION_MARKER;
}

// ---- Timing -----------------------------------------------------------------------------------

void WordListArea::begin_timing()
{
    _word_list_generation_started_at = _host->word_list_clock_seconds();
    _word_list_last_elapsed_seconds.reset();
    if (QLabel *label = _page.calm_word_list_time_label.data()) {
        // Saved before the label is overwritten, because restore_time_after_cancellation puts this
        // text back.
        _word_list_time_before_generation = label->text();
        label->setText(QStringLiteral("Time: 0.00 seconds"));
    }
    if (QTimer *ticker = _page.word_list_elapsed_timer) {
        ticker->start();
    }
}

std::optional<double> WordListArea::update_elapsed_time()
{
    return _host->show_word_list_elapsed_time(_word_list_generation_started_at, _word_list_last_elapsed_seconds);
}

void WordListArea::finish_elapsed_time()
{
    if (QTimer *ticker = _page.word_list_elapsed_timer) {
        ticker->stop();
    }
    if (!_word_list_generation_started_at) {
        // With no start time there is nothing to record, so a second call after a finished run
        // does not record it twice.
        return;
    }
    // Must come before the start time is reset, as the host is handed that start to work from.
    const double elapsed = update_elapsed_time().value_or(0.0);
    _word_list_generation_started_at.reset();
    _host->record_word_list_performance(elapsed);
}

// Ends the timing without recording a performance, and shows the dash when no earlier text was
// saved.
void WordListArea::restore_time_after_cancellation()
{
    if (QTimer *ticker = _page.word_list_elapsed_timer) {
        ticker->stop();
    }
    _word_list_generation_started_at.reset();
    _word_list_last_elapsed_seconds.reset();
    if (QLabel *label = _page.calm_word_list_time_label.data()) {
        label->setText(_word_list_time_before_generation.value_or(veldran::window_forms::TIME_DASH));
    }
}

void WordListArea::reset_timing()
{
    // Nothing shown before: the blank time is what a stop puts back.
    _word_list_time_before_generation.reset();
    restore_time_after_cancellation();
}

WordListHost::~WordListHost() = default;
