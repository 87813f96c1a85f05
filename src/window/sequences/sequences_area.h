#pragma once

// The sequences area's run: one generation at a time, known by its number, so that a late
// signal of a replaced run changes nothing. The area owns the current run's worker, thread
// and cancel, the stages a run passes through and its timing, with the texts to put back
// when a run is stopped, and the page's parts that only it reads; the window builds the
// page and the request and shows what the run delivers.

#include "window/sequences/sequence_records.h"
#include "window/sequences/sequences_page.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>
#include <optional>

class SequencesHost;

namespace veldran {
class Worker;
class WorkerCancellation;
}  // namespace veldran

class SequencesArea {
public:
    using SequenceGenerationScope = veldran::window::SequenceGenerationScope;

    explicit SequencesArea(std::unique_ptr<SequencesHost> host);
    SequencesArea(const SequencesArea &) = delete;
    SequencesArea &operator=(const SequencesArea &) = delete;
    ~SequencesArea();

    // ---- The page's parts that follow the table and the run -------------------------------

    bool table_has_visible_rows() const;
    // The empty text covers the table's viewport; the progress strip sits on the card's
    // bottom rule. Both follow their owner's size.
    void position_empty_label();
    void position_progress();
    // Shows the run's progress, clamped to 0-100, on the strip and in the status.
    void show_progress(int value);
    // A run begins: its stages are reset, its timing starts, and the page shows its
    // progress over the rows on show or, without any, the text that it is working.
    void begin_feedback();
    // Hides the progress, shows `status` and, when no rows were on show, `empty_text`.
    void show_stopped(const QString &status, const QString &empty_text);

    // The page's parts that only the sequences area reads.
    SequencesPage &page() { return _page; }
    const SequencesPage &page() const { return _page; }

    // ---- The stages of a run ----------------------------------------------------------

    bool generation_running() const { return _sequence_generation_running; }
    void set_generation_running(bool running) { _sequence_generation_running = running; }
    // The user stopped the run; its outcome, when it still comes, is dropped.
    bool cancel_pending() const { return _sequence_cancel_pending; }
    void set_cancel_pending(bool pending) { _sequence_cancel_pending = pending; }
    // The run's worker failed; the thread's end reports it.
    bool failure_pending() const { return _sequence_failure_pending; }
    void set_failure_pending(bool pending) { _sequence_failure_pending = pending; }
    // A click before this steady-clock time is the second half of a double click on the
    // command that just published rows.
    double ignore_click_until() const { return _sequence_ignore_click_until; }
    void set_ignore_click_until(double seconds) { _sequence_ignore_click_until = seconds; }
    // What the rows on show were generated for; none before the first run.
    const std::optional<SequenceGenerationScope> &generated_scope() const { return _sequence_generated_scope; }
    void set_generated_scope(std::optional<SequenceGenerationScope> scope)
    {
        _sequence_generated_scope = std::move(scope);
    }
    // The status shown before the run, put back when it stops, and whether rows were on show.
    const QString &status_before_generation() const { return _sequence_status_before_generation; }
    void set_status_before_generation(const QString &status) { _sequence_status_before_generation = status; }
    bool had_visible_results() const { return _sequence_generation_had_visible_results; }
    void set_had_visible_results(bool shown) { _sequence_generation_had_visible_results = shown; }

    // ---- The current run ----------------------------------------------------------------

    // The number of the next run; numbers are never reused.
    std::uint64_t next_run() { return ++_sequence_run_serial; }
    void track_run(std::uint64_t run, veldran::Worker *worker, QThread *thread,
                   std::shared_ptr<veldran::WorkerCancellation> cancellation);
    // Forgets the run's worker, thread and cancel once its thread is gone.
    void release_run();
    // Forgets a stopped thread before the next run's is made.
    void forget_thread() { sequence_thread = nullptr; }
    bool is_current_run(std::uint64_t run) const { return _sequence_current_run == run; }
    void set_current_run(std::optional<std::uint64_t> run) { _sequence_current_run = run; }
    // Whether a progress value of `run` is still wanted.
    bool accepts_progress(std::uint64_t run) const;
    // The running worker was told to stop, by this window's cancel or its close, or its
    // thread was: what it still sends was made before it looked.
    bool worker_cancel_requested() const;
    // Whether the running worker can still be told to stop: the worker or its cancel remains.
    bool run_can_cancel() const { return !sequence_worker.isNull() || _sequence_cancellation; }
    // Tells the running worker to stop; it looks at the flag between steps.
    void request_worker_cancel();
    QThread *thread() const { return sequence_thread.data(); }

    // ---- Timing ---------------------------------------------------------------------------

    // Starts timing a run, keeping the time shown before it.
    void begin_timing();
    std::optional<double> update_elapsed_time();
    // Stops the clock and records the run's time once.
    void finish_elapsed_time(std::optional<qint64> result_count = std::nullopt);
    // A stopped run leaves the time of the run before it on show.
    void restore_time_after_cancellation();
    // Nothing timed and nothing shown: the state of a fresh or cleared page.
    void reset_timing();
    // Set while a run is timed; a failure's timing takes it.
    std::optional<double> &generation_started_at() { return _sequence_generation_started_at; }

private:
    std::unique_ptr<SequencesHost> _owned_host;
    SequencesHost &_host;
    bool _sequence_generation_running = false;
    bool _sequence_cancel_pending = false;
    bool _sequence_failure_pending = false;
    double _sequence_ignore_click_until = 0.0;
    std::optional<SequenceGenerationScope> _sequence_generated_scope;
    QString _sequence_status_before_generation;
    bool _sequence_generation_had_visible_results = false;
    std::optional<double> _sequence_generation_started_at;
    std::optional<double> _sequence_last_elapsed_seconds;
    QString _sequence_time_before_generation;
    QPointer<veldran::Worker> sequence_worker;
    QPointer<QThread> sequence_thread;
    std::uint64_t _sequence_run_serial = 0;
    std::optional<std::uint64_t> _sequence_current_run;
    // The running worker's cancel, reachable after the worker is gone.
    std::shared_ptr<veldran::WorkerCancellation> _sequence_cancellation;
    SequencesPage _page;
};
