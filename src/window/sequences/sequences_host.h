#pragma once

// What the sequences area needs of the rest of the window beyond the shared context: the
// steady clock a run is timed by, the time display and its ticker on the Sequences page,
// and the performance record a finished run is entered in.

#include <QtGlobal>

#include <optional>

class QLabel;
class QTimer;

class SequencesHost {
public:
    SequencesHost() = default;
    SequencesHost(const SequencesHost &) = delete;
    SequencesHost &operator=(const SequencesHost &) = delete;
    virtual ~SequencesHost();

    // Seconds on the steady clock.
    virtual double sequence_clock_seconds() const = 0;
    // The page's time display and the timer that refreshes it while a run is timed; null
    // before the page is built.
    virtual QLabel *sequence_time_display() const = 0;
    virtual QTimer *sequence_elapsed_ticker() const = 0;
    // Shows the seconds since `started_at` on the time display and keeps them in `last`;
    // none while nothing is timed.
    virtual std::optional<double> show_sequence_elapsed_time(const std::optional<double> &started_at,
                                                             std::optional<double> &last) = 0;
    // Enters a finished run in the performance record.
    virtual void record_sequence_performance(double elapsed, std::optional<qint64> result_count) = 0;
};
