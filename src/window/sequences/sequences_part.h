#pragma once

// The window's own code of the sequences: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class SequencesArea;

class Main::SequencesPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    QPointer<QWidget> calm_sequences_rules;
    std::unique_ptr<SequencesArea> make_sequences_area();
    SequenceGenerationScope sequence_generation_scope();
    void handle_sequence_generation_progress(std::uint64_t run, int value);
    void sort_sequences_by_header(int column);
    QTableView *sequence_table_view() const;

    // The area that owns the run's state and timing; the operations below hand over to it.
    SequencesArea &sequences_area() { return *_sequences_area; }
    std::unique_ptr<SequencesArea> _sequences_area;

private:
    const SequencesArea &sequences_area() const { return *_sequences_area; }
};
