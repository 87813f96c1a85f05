#include "entry/veldran_application.h"

#include "base/error.h"
#include "window/shell/main_window_icon.h"
#include "window/core/main_window_paths.h"

#include <QFileOpenEvent>
#include <QtGlobal>

VeldranApplication::VeldranApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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
        record_uncaught_error(&error);
    } catch (...) {
        record_uncaught_error(nullptr);
    }
    return false;
}

void VeldranApplication::set_uncaught_error_handler(UncaughtErrorHandler handler)
{
    uncaught_error_handler_ = std::move(handler);
}

void VeldranApplication::record_uncaught_error(const std::exception *error)
{
    ++uncaught_error_count_;
    last_uncaught_error_type_ = error != nullptr ? veldran::error_type_name(*error) : std::string("unknown");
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
