// One rewrite of the crash-diagnostics session marker with a large project open: the
// snapshot of the window's state, its JSON and the atomic write. It runs on the interface
// thread every 3 seconds and at every breadcrumb, so it must not grow with the project.

#include "bench_application.h"
#include "bench_common.h"

#include "window/core/main_window.h"

#include <QFileInfo>

#include <cstdio>

namespace veldran::bench {
namespace {

int crash_marker_refresh(const Input &input)
{
    const WindowApplication application;
    Main window;
    if (!window.load_state(QString::fromStdString(input.path))) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    window.mark_project_dirty();
    if (!window.prepare_crash_diagnostics_session()) {
        std::fprintf(stderr, "no diagnostics folder\n");
        return 1;
    }
    const Stopwatch watch;
    const bool written = window.refresh_crash_diagnostics_marker();
    const double seconds = watch.seconds();
    const auto marker_bytes = static_cast<std::size_t>(QFileInfo(Main::crash_diagnostics_session_marker()).size());
    window.finish_crash_diagnostics_session();
    if (!written) {
        std::fprintf(stderr, "the marker was not written\n");
        return 1;
    }
    print_result(seconds,
                 {{"rows", window.combined_files_lines->row_count()}, {"markers", marker_bytes > 0 ? 1u : 0u}});
    return 0;
}

const Registration crash_marker_refresh_registration("crash_marker_refresh", crash_marker_refresh);

}  // namespace
}  // namespace veldran::bench
