#pragma once

// The window's own code of the corpus lists: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include "window/corpus/corpus_host.h"

class CorpusArea;

class CorpusHost;

class Main::CorpusPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    // The application's default font on the window and every widget it holds now.
    void apply_system_font();
    // The selected texts go, after one question, from the corpus, their groups, the
    // speaker list and every selection and result that names them. Refused while a
    // clipboard addition runs or waits.
    void delete_selected_items();
    void make_corpus_area();

    CorpusArea &corpus_area() { return *_corpus_area; }
    std::unique_ptr<CorpusArea> _corpus_area;

private:
    // Before the area, which it outlives.
    std::unique_ptr<CorpusHost> _corpus_host;
    const CorpusArea &corpus_area() const { return *_corpus_area; }
};
