/*
 * Turns a widget's resize, show and, on request, layout-request events into calls of one callback,
 * through an event filter that lives as long as the caller keeps the returned object.
 */
#include "widgets/size_watch.h"

#include <QEvent>
#include <QWidget>

namespace veldran::widgets {

namespace {

class SizeWatch : public QObject {
public:
    SizeWatch(QWidget *widget, std::function<void()> fit, bool layout_requests)
        : fit_(std::move(fit)), layout_requests_(layout_requests)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || (layout_requests_ && type == QEvent::LayoutRequest)) {
            fit_();
        }
        // The event is never swallowed: the widget still handles it after the fit has run.
        return false;
    }

private:
    std::function<void()> fit_;
    bool layout_requests_;
};

}  // namespace

std::unique_ptr<QObject> watch_size(QWidget *widget, std::function<void()> fit, bool layout_requests)
{
    return std::make_unique<SizeWatch>(widget, std::move(fit), layout_requests);
}

}  // namespace veldran::widgets
