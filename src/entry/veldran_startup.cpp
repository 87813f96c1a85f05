#include "entry/veldran_startup.h"

#include "base/error.h"
#include "entry/veldran_application.h"
#include "window/main_window.h"

#include <cstdio>
#include <exception>

int run_veldran(VeldranApplication &app)
{
    apply_veldran_application_identity(app);

    Main window;
    window.show();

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
