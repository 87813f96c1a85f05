#pragma once

// What the word list area needs of the rest of the window beyond the shared context: the
// steady clock a run is timed by, the page's time display, and the performance record a
// finished run is entered in.

#include <optional>

class WordListHost {
public:
    WordListHost() = default;
    WordListHost(const WordListHost &) = delete;
    WordListHost &operator=(const WordListHost &) = delete;
    virtual ~WordListHost();

    // Seconds on the steady clock.
    virtual double word_list_clock_seconds() const = 0;
    // Shows the seconds since `started_at` on the time display and keeps them in `last`;
    // none while nothing is timed.
    virtual std::optional<double> show_word_list_elapsed_time(const std::optional<double> &started_at,
                                                              std::optional<double> &last) = 0;
    // Enters a finished run in the performance record.
    virtual void record_word_list_performance(double elapsed) = 0;
};
