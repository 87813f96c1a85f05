#pragma once

// What the statistics/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

namespace veldran {
struct CorpusStatisticsRecord;
}  // namespace veldran

class Main::StatisticsShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    void _configure_calm_statistics_workspace();
    // What other areas read of the run: the cached result (null while none) and its export.
    const veldran::CorpusStatisticsRecord *cached_corpus_statistics() const;
    QObject *statistics_export_job() const;
    void _clear_statistics();
    // The page's commands follow the run's state.
    void refresh_statistics_commands();
};
