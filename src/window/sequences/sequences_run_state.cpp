// The sequences run's own bookkeeping: which run is current, how it is stopped and how
// long it took.

#include "window/sequences/sequences_area.h"

#include "window/common/results_card_parts.h"
#include "window/core/window_display_forms.h"
#include "window/sequences/sequences_host.h"
#include "worker/worker.h"

#include <QLabel>
#include <QTimer>

SequencesArea::SequencesArea(std::unique_ptr<SequencesHost> host) : _owned_host(std::move(host)), _host(*_owned_host) {}

SequencesArea::~SequencesArea() = default;

void SequencesArea::track_run(std::uint64_t run, veldran::Worker *worker, QThread *thread,
                              std::shared_ptr<veldran::WorkerCancellation> cancellation)
{
    _sequence_cancellation = std::move(cancellation);
    sequence_thread = thread;
    sequence_worker = worker;
    _sequence_current_run = run;
}

void SequencesArea::release_run()
{
    sequence_thread = nullptr;
    sequence_worker = nullptr;
    _sequence_cancellation.reset();
    _sequence_current_run.reset();
}

bool SequencesArea::accepts_progress(std::uint64_t run) const
{
    return _sequence_current_run == run && !_sequence_cancel_pending && _sequence_generation_running &&
           !worker_cancel_requested();
}

bool SequencesArea::worker_cancel_requested() const
{
    return (_sequence_cancellation && _sequence_cancellation->sequence_cancel_requested()) ||
           (!sequence_thread.isNull() && sequence_thread->isInterruptionRequested());
}

void SequencesArea::request_worker_cancel()
{
    if (_sequence_cancellation) {
        _sequence_cancellation->request_sequence_cancel();
    }
}

// ---- Timing -----------------------------------------------------------------------------------

void SequencesArea::begin_timing()
{
    QLabel *label = _page.sequence_time_label.data();
    if (label != nullptr) {
        _sequence_time_before_generation = label->text();
    }
    _sequence_generation_started_at = _host.sequence_clock_seconds();
    _sequence_last_elapsed_seconds.reset();
    if (label != nullptr) {
        label->setText(QStringLiteral("Time: 0.00 seconds"));
    }
    if (QTimer *ticker = _page.sequence_elapsed_timer.data()) {
        ticker->start();
    }
}

std::optional<double> SequencesArea::update_elapsed_time()
{
    return veldran::window::show_elapsed_time(_sequence_generation_started_at, _host.sequence_clock_seconds(),
                                              _sequence_last_elapsed_seconds, _page.sequence_time_label);
}

void SequencesArea::finish_elapsed_time(std::optional<qint64> result_count)
{
    if (QTimer *ticker = _page.sequence_elapsed_timer.data()) {
        ticker->stop();
    }
    if (!_sequence_generation_started_at) {
        return;
    }
    const double elapsed = update_elapsed_time().value_or(0.0);
    _sequence_generation_started_at.reset();
    _host.record_sequence_performance(elapsed, result_count);
}

void SequencesArea::restore_time_after_cancellation()
{
    if (QTimer *ticker = _page.sequence_elapsed_timer.data()) {
        ticker->stop();
    }
    _sequence_generation_started_at.reset();
    _sequence_last_elapsed_seconds.reset();
    if (QLabel *label = _page.sequence_time_label.data()) {
        label->setText(_sequence_time_before_generation);
    }
}

void SequencesArea::reset_timing()
{
    restore_time_after_cancellation();
    _sequence_time_before_generation = veldran::window_forms::TIME_DASH;
    if (QLabel *label = _page.sequence_time_label.data()) {
        label->setText(_sequence_time_before_generation);
    }
}

SequencesHost::~SequencesHost() = default;
