#include "entry/veldran_application.h"

#include "base/error.h"
#include "base/uncaught_error_hooks.h"
#include "window/core/main_window_paths.h"
#include "window/shell/main_window_icon.h"
#include "worker/failure_trail.h"

#include <QFileOpenEvent>
#include <QtGlobal>

#include <cxxabi.h>

VeldranApplication::VeldranApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    veldran::mark_interface_thread();
}

bool VeldranApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (has_project_extension(path)) {
            // Queued as delivered: resolving and checking existence is the opener's job.
            pending_open_files.append(path);
            emit file_open_requested(path);
            return true;
        }
    }
    return QApplication::event(event);
}

bool VeldranApplication::notify(QObject *receiver, QEvent *event)
{
    // An exception unwinding through Qt's event dispatch is undefined behaviour, so every
    // one stops here: it is recorded and the event counts as not handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        record_uncaught_error(&error, nullptr);
    } catch (...) {
        record_uncaught_error(nullptr, abi::__cxa_current_exception_type());
    }
    return false;
}

void VeldranApplication::set_uncaught_error_handler(UncaughtErrorHandler handler)
{
    uncaught_error_handler_ = std::move(handler);
}

void VeldranApplication::record_uncaught_error(const std::exception *error, const std::type_info *type)
{
    ++uncaught_error_count_;
    last_uncaught_error_type_ = error != nullptr ? veldran::error_type_name(*error) : std::string("unknown");
    // The locations the error collected on its way out; taken even when a handler of this
    // object answers, so that they do not linger into the next error's report.
    std::vector<veldran::CodeLocation> trail = veldran::take_failure_trail(error);
    if (!uncaught_error_handler_ && veldran::report_uncaught_error(error, type, std::move(trail))) {
        return;
    }
    if (uncaught_error_handler_) {
        try {
            uncaught_error_handler_(error);
            return;
        } catch (...) {
            // A failing handler must not take the event loop down either; fall through
            // to the plain note below.
        }
    }
    if (error != nullptr) {
        const auto locations = veldran::error_locations(*error);
        if (!locations.empty()) {
            const auto &where = locations.front();
            qWarning("VELDRAN: uncaught %s in %s (%s:%d)", last_uncaught_error_type_.c_str(), where.function.c_str(),
                     where.file.c_str(), where.line);
            return;
        }
    }
    qWarning("VELDRAN: uncaught %s", last_uncaught_error_type_.c_str());
}

void apply_veldran_application_identity(QApplication &app)
{
    app.setApplicationName(QStringLiteral("VELDRAN"));
    app.setApplicationDisplayName(QStringLiteral("VELDRAN"));
    app.setOrganizationName(QStringLiteral("Tormel Brackin"));
    app.setWindowIcon(veldran_application_icon());
}
