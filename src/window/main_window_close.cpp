// Closing the window: the services stop in order before the window goes.

#include "window/main_window.h"

#include <QCloseEvent>

void Main::closeEvent(QCloseEvent *event)
{
    // Unsaved work is asked about before anything stops; a declined question keeps the
    // window open.
    if (!maybe_save_changes()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) {
        return;
    }
    // Nothing queued starts any more, then the services stop, then the placement is kept.
    shut_down_heavy_operation_queue();
    shutdown_file_import_job();
    hide_transient_notification();
    remove_shell_event_filters();
    shutdown_analysis_cache_cleanup();
    // Changes the user has settled need no copy any more; unsettled ones keep theirs.
    if (!project_dirty) {
        clear_recovery_snapshot();
    }
    // Waits for a running save too, before the recovery thread goes.
    shutdown_recovery();
    save_window_placement();
}
