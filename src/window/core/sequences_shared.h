#pragma once

// What the sequences/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::SequencesShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // What other areas read and steer of the run.
    bool sequence_cancel_pending() const;
    void note_sequence_run_failed();
    std::optional<double> &sequence_generation_started_at();
    void _configure_calm_sequences_workspace();
    int current_sequence_length();
    QString current_sequence_filter_mode() const;
    void update_sequence_actions();
    void clear_sequences();
    int _sequence_sort_column = 1;
    Qt::SortOrder _sequence_sort_order = Qt::DescendingOrder;
};
