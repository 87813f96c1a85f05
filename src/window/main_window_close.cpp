// Closing the window: the services stop in order before the window goes.

#include "window/main_window.h"

#include <QCloseEvent>

void Main::closeEvent(QCloseEvent *event)
{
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
    shutdown_recovery();
    save_window_placement();
}
