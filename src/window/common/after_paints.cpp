#include "window/common/after_paints.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace veldran::window {
namespace {

QEvent::Type after_paints_event_type()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries the work to its event; a child of the context, so it goes with it, and the
// event posted to it with it.
class AfterPaintsWork final : public QObject {
public:
    AfterPaintsWork(QObject *context, std::function<void()> work) : QObject(context), work_(std::move(work)) {}

    bool event(QEvent *event) override
    {
        if (event->type() != after_paints_event_type()) {
            return QObject::event(event);
        }
        const std::function<void()> work = std::move(work_);
        deleteLater();
        if (work) {
            work();
        }
        return true;
    }

private:
    std::function<void()> work_;
};

}  // namespace

void post_after_paints(QObject *context, std::function<void()> work)
{
    auto *carrier = new AfterPaintsWork(context, std::move(work));
    QCoreApplication::postEvent(carrier, new QEvent(after_paints_event_type()), Qt::LowEventPriority - 1);
}

}  // namespace veldran::window
