#pragma once

// What the sequences area needs of the rest of the window beyond the shared context: the
// steady clock a run is timed by and the performance record a finished run is entered in.

#include <QtGlobal>

#include <optional>

class QTableView;
class QWidget;

class SequencesHost {
public:
    SequencesHost() = default;
    SequencesHost(const SequencesHost &) = delete;
    SequencesHost &operator=(const SequencesHost &) = delete;
    virtual ~SequencesHost();

    // Seconds on the steady clock.
    virtual double sequence_clock_seconds() const = 0;
    // The results table and the card's rules the progress strip sits on; null before the
    // page is built.
    virtual QTableView *sequence_table() const = 0;
    virtual QWidget *sequence_rules() const = 0;
    // Enters a finished run in the performance record.
    virtual void record_sequence_performance(double elapsed, std::optional<qint64> result_count) = 0;
};
