// The window's share of opening and saving a project of transcript lines with many texts
// and a long Clipboard: opening into a shown window (reading, the rollback snapshot, the
// restore and the first layout), and the interface thread's part of a save, up to the
// hand-over to the save thread. Their anchors are the storage's own load and full save of
// the same file, run in the same bench run. File › Open of the corpus as a project is timed
// from the open dialog's end until the texts are listed, with the longest time the window
// could not answer the user meanwhile.

#include "bench_application.h"
#include "bench_common.h"
#include "stall_meter.h"

#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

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

int window_open(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> shown = shown_window();
    Main &window = *shown;
    // The dialog takes a relative name as one in the folder it shows.
    const QString path = QFileInfo(QString::fromStdString(input.path)).absoluteFilePath();

    // The open dialog is answered with the project as soon as it shows; the open itself
    // starts once the dialog has gone and handed the path back.
    StallMeter stalls;
    std::optional<Stopwatch> watch;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        answer.stop();
        dialog->selectFile(path);
        QObject::connect(dialog, &QObject::destroyed, [&] {
            stalls.start();
            watch.emplace();
        });
        // Through the base class, where it is public; the dialog's own still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    answer.start();
    window.actionOpen->trigger();
    const double seconds = watch ? watch->seconds() : 0.0;
    const double stall = stalls.stop_milliseconds();
    if (!watch || !window.shared_state.veldran_file_name || *window.shared_state.veldran_file_name != path) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"texts\": %d, \"note\": \"longest interface stall %.1f ms "
                "(target under 100 ms)\"}\n",
                seconds, window.shared_state.combined_files_lines->row_count(), window.listview_files_conc->count(),
                stall);
    return 0;
}

const Registration open_registration("project_open", project_open);
const Registration window_open_registration("window_open", window_open);
const Registration save_prepare_registration("project_save_prepare", project_save_prepare);

}  // namespace
}  // namespace veldran::bench
