#include "entry/veldran_startup.h"

#include "base/error.h"
#include "entry/veldran_application.h"
#include "window/core/main_window.h"
#include "window/core/main_window_paths.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <system_error>

namespace {

// The project on the command line, then those the desktop asked to open before the
// window existed, each once; true when one of them opened.
bool open_startup_projects(VeldranApplication &app, Main &window)
{
    // From here on a request to open a file opens it at once.
    QObject::connect(&app, &VeldranApplication::file_open_requested, &window,
                     [&window](const QString &path) { window.load_state(path); });
    QStringList startup_files;
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1) {
        const QFileInfo candidate(arguments.at(1));
        if (has_project_extension(arguments.at(1)) && candidate.isFile()) {
            startup_files.append(arguments.at(1));
        }
    }
    startup_files.append(app.pending_open_files);
    QStringList opened_files;
    bool opened_project = false;
    for (const QString &path : startup_files) {
        QString resolved = python_abspath(path);
        try {
            resolved = python_realpath(resolved);
        } catch (const std::system_error &) {
            // An unreadable link: the path is tried as it is written.
        }
        if (opened_files.contains(resolved)) {
            continue;
        }
        opened_project = window.load_state(resolved) || opened_project;
        opened_files.append(resolved);
    }
    app.pending_open_files.clear();
    return opened_project;
}

// With the reopen option on, the first recent project whose file still exists is opened
// (its outcome ends the walk); entries whose file is gone before it leave the list.
bool reopen_last_project(Main &window)
{
    const auto store = Main::window_preferences();
    const QStringList recent = Main::stored_setting(*store, Main::RECENT_PROJECTS_KEY).toStringList();
    QStringList kept = recent;
    bool opened = false;
    for (const QString &entry : recent) {
        if (QFileInfo(entry).isFile()) {
            opened = window.load_state(entry);
            break;
        }
        kept.removeAll(entry);
        const auto writer = Main::window_preferences();
        writer->setValue(Main::RECENT_PROJECTS_KEY, kept);
        writer->sync();
    }
    return opened;
}

}  // namespace

int run_veldran(VeldranApplication &app)
{
    apply_veldran_application_identity(app);

    // The stored appearance is read before any window exists, and the window starts in it.
    Main window(nullptr, Main::stored_appearance_preferences());
    window.prepare_crash_diagnostics_session();
    const bool release_smoke_test = qEnvironmentVariable("VELDRAN_RELEASE_SMOKE_TEST") == QLatin1String("1");
    window.restore_window_placement();
    bool opened_project = open_startup_projects(app, window);
    if (!opened_project && !release_smoke_test) {
        opened_project = window.check_for_recovery_at_startup();
    }
    if (!opened_project && !release_smoke_test && window.reopen_last_project_enabled()) {
        opened_project = reopen_last_project(window);
    }
    window.schedule_analysis_cache_cleanup();
    if (window.restore_window_maximized()) {
        window.showMaximized();
    } else {
        window.show();
    }
    // Once the event loop has shown the window, a placement from a screen that is gone
    // is brought back.
    QTimer::singleShot(0, &window, &Main::ensure_window_is_visible);
    QTimer::singleShot(Main::AUTOMATIC_UPDATE_LAUNCH_DELAY_MS, &window, &Main::start_launch_update_check);
    QTimer::singleShot(350, &window, &Main::offer_pending_crash_diagnostic);

    int exit_code = 0;
    try {
        exit_code = app.exec();
    } catch (...) {
        // The session still ends; the error then ends the program.
        window.finish_crash_diagnostics_session();
        throw;
    }
    window.finish_crash_diagnostics_session();
    return exit_code;
}

int exit_code_guarded(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "VELDRAN: start-up failed: %s\n", veldran::error_type_name(error).c_str());
    } catch (...) {
        std::fprintf(stderr, "VELDRAN: start-up failed\n");
    }
    return 1;
}
