// What the window hands over to the sequences area, and what the area asks of the window:
// the page's time display and the performance record.

#include "window/core/main_window.h"

#include "window/common/results_card_parts.h"
#include "window/sequences/sequences_area.h"

#include <QLabel>
#include <QTimer>

bool Main::sequence_cancel_pending() const { return _sequences_area->cancel_pending(); }

void Main::note_sequence_run_failed() { _sequences_area->set_failure_pending(true); }

std::optional<double> &Main::sequence_generation_started_at() { return _sequences_area->generation_started_at(); }

void Main::request_sequence_worker_cancel() { _sequences_area->request_worker_cancel(); }

QThread *Main::sequence_run_thread() const { return _sequences_area->thread(); }

void Main::finish_sequence_elapsed_time(std::optional<qint64> result_count)
{
    _sequences_area->finish_elapsed_time(result_count);
}

double Main::sequence_clock_seconds() const { return monotonic_seconds(); }

QLabel *Main::sequence_time_display() const { return sequence_time_label.data(); }

QTimer *Main::sequence_elapsed_ticker() const { return sequence_elapsed_timer.data(); }

std::optional<double> Main::show_sequence_elapsed_time(const std::optional<double> &started_at,
                                                       std::optional<double> &last)
{
    return veldran::window::show_elapsed_time(started_at, monotonic_seconds(), last, sequence_time_label);
}

void Main::record_sequence_performance(double elapsed, std::optional<qint64> result_count)
{
    record_performance(QStringLiteral("Sequences"), elapsed, {}, true, QString(), true,
                       result_count ? std::optional<double>(static_cast<double>(*result_count)) : std::nullopt);
}
