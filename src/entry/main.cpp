#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "resources/veldran_resources.h"
#include "shell/veldran_colour_management.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif

namespace {

// Windows groups the taskbar entries and jump lists of a process by this identifier. The
// function is looked up at run time because older systems do not offer it; other systems
// have no counterpart, so nothing happens there.
void set_application_user_model_id()
{
#ifdef Q_OS_WIN
    using SetId = HRESULT(WINAPI *)(PCWSTR);
    const auto set_id = reinterpret_cast<SetId>(
        QLibrary::resolve(QStringLiteral("shell32"), "SetCurrentProcessExplicitAppUserModelID"));
    if (set_id != nullptr) {
        set_id(L"Tormel Brackin.VELDRAN");
    }
#endif
}

}  // namespace

int main(int argc, char *argv[])
{
    set_application_user_model_id();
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
