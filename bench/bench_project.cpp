// The window's share of opening and saving a project of transcript lines with many texts
// and a long Clipboard: opening into a shown window (reading, the rollback snapshot, the
// restore and the first layout), and the interface thread's part of a save, up to the
// hand-over to the save thread. Their anchors are the storage's own load and full save of
// the same file, run in the same bench run.

#include "bench_application.h"
#include "bench_common.h"

#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

int project_open(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> shown = shown_window();
    Main &window = *shown;

    const Stopwatch watch;
    const bool opened = window.load_state(QString::fromStdString(input.path));
    // The restored window laid out and painted once, as the user first sees it.
    QCoreApplication::processEvents();
    const double seconds = watch.seconds();
    if (!opened) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    print_result(seconds, {{"rows", window.shared_state.combined_files_lines->row_count()}});
    return 0;
}

int project_save_prepare(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> opened = window_with_project(input.path);
    if (!opened) {
        return 1;
    }
    Main &window = *opened;
    window.mark_project_dirty();
    const QString target = application.file_path(QStringLiteral("saved.veldran"));

    const Stopwatch watch;
    const bool started = window.project_part().start_manual_save(target);
    const double seconds = watch.seconds();
    if (!started || !window.project_part().wait_for_manual_save()) {
        std::fprintf(stderr, "the save did not succeed\n");
        return 1;
    }
    print_result(seconds, {{"rows", window.shared_state.combined_files_lines->row_count()}});
    return 0;
}

const Registration open_registration("project_open", project_open);
const Registration save_prepare_registration("project_save_prepare", project_save_prepare);

}  // namespace
}  // namespace veldran::bench
