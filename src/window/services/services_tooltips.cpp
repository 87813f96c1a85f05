// The window's own tooltip window, which the application's events reach first.

#include "window/services/services_area.h"

#include "widgets/veldran_tooltip_filter.h"
#include "window/core/window_context.h"

#include <QCoreApplication>

void ServicesArea::install_veldran_tooltip_filter()
{
    _veldran_tooltip_filter = new VeldranTooltipFilter(_context.context_window());
    // Without an application object the filter still exists and the accessor still returns it, but
    // it is installed nowhere.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        // Qt runs the newest filter first, so one installed on the application later sees events
        // before this one.
        application->installEventFilter(_veldran_tooltip_filter);
    }
}

VeldranTooltipFilter *ServicesArea::veldran_tooltip_filter() const { return _veldran_tooltip_filter.data(); }
