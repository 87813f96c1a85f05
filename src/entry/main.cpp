#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "resources/veldran_resources.h"
#include "shell/veldran_colour_management.h"

int main(int argc, char *argv[])
{
    return exit_code_guarded([&]() {
        // The embedded images are registered before anything names one.
        veldran_init_resources();
        // Surfaces take their colour space from the default format when they are made,
        // so it is set before the application object exists.
        veldran::shell::configure_default_srgb_surface();
        VeldranApplication app(argc, argv);
        return run_veldran(app);
    });
}
