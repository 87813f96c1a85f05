/*
 * Sets sRGB as the default surface colour space and passes windows to a native hook as they
 * appear. Later windows reach the hook through the Show events seen by the application-wide
 * filter, while those already visible at installation are handed over directly. The application
 * owns the filter through the parent link.
 */
#include "shell/veldran_colour_management.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

SrgbWindowEventFilter::SrgbWindowEventFilter(QObject *parent) : QObject(parent) {}

bool SrgbWindowEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Every other event costs one comparison.
    if (event->type() == QEvent::Show) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget != nullptr && widget->isWindow()) {
            // Counts Show events rather than distinct windows: one that is hidden and shown again
            // adds two.
            ++offered_windows_;
            veldran::shell::apply_srgb_to_native_window(widget);
        }
    }
    return false;
}

namespace veldran::shell {

QSurfaceFormat configure_default_srgb_surface()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setColorSpace(QSurfaceFormat::sRGBColorSpace);
    QSurfaceFormat::setDefaultFormat(format);
    return format;
}

bool apply_srgb_to_native_window(QWidget * /*widget*/) { return false; }

SrgbWindowEventFilter *install_srgb_window_management(QCoreApplication *application)
{
    if (application == nullptr) {
        application = QCoreApplication::instance();
    }
    if (application == nullptr) {
        return nullptr;
    }
    // The filter is a child of the application: finding it is how a second call knows.
    if (auto *existing = application->findChild<SrgbWindowEventFilter *>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    auto *filter = new SrgbWindowEventFilter(application);
    application->installEventFilter(filter);
    // These windows had their Show event before the filter existed. They go straight to the hook,
    // so offered_windows_ does not count them.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            apply_srgb_to_native_window(widget);
        }
    }
    return filter;
}

}  // namespace veldran::shell
