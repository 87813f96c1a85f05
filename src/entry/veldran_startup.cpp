#include "entry/veldran_startup.h"

#include "base/error.h"
#include "entry/release_smoke_test.h"
#include "entry/veldran_application.h"
#include "window/core/main_window.h"
#include "window/core/main_window_paths.h"

#include <QFileInfo>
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

}  // namespace

int run_veldran(VeldranApplication &app)
{
    apply_veldran_application_identity(app);

    // The stored appearance is read before any window exists, and the window starts in it.
    Main window(nullptr, Main::stored_appearance_preferences());
    const bool release_smoke_test = qEnvironmentVariable("VELDRAN_RELEASE_SMOKE_TEST") == QLatin1String("1");
    window.restore_window_placement();
    bool opened_project = open_startup_projects(app, window);
    if (!opened_project && !release_smoke_test) {
        opened_project = window.check_for_recovery_at_startup();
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

    if (release_smoke_test) {
        QTimer::singleShot(250, &window, [&window] { run_release_smoke_test(window); });
    }

    return app.exec();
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
