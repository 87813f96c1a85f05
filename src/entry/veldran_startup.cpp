#include "entry/veldran_startup.h"

#include "base/error.h"
#include "entry/veldran_application.h"
#include "window/main_window.h"

#include <QTimer>

#include <cstdio>
#include <exception>

int run_veldran(VeldranApplication &app)
{
    apply_veldran_application_identity(app);

    // The stored appearance is read before any window exists, and the window starts in it.
    Main window(nullptr, Main::stored_appearance_preferences());
    const bool release_smoke_test = qEnvironmentVariable("VELDRAN_RELEASE_SMOKE_TEST") == QLatin1String("1");
    window.restore_window_placement();
    bool opened_project = false;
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
