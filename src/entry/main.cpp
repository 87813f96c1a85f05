#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "resources/veldran_resources.h"

int main(int argc, char *argv[])
{
    return exit_code_guarded([&]() {
        // The embedded images are registered before anything names one.
        veldran_init_resources();
        VeldranApplication app(argc, argv);
        return run_veldran(app);
    });
}
