/*
 * Installs one event filter on the application object for the panel's whole lifetime, and acts on
 * what it sees only while the panel is visible.
 */
#include "widgets/veldran_child_context_popover.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

VeldranChildContextPopover::VeldranChildContextPopover(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    // Hidden explicitly, the panel stays hidden when its parent is shown, until something shows
    // it.
    hide();
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

VeldranChildContextPopover::~VeldranChildContextPopover()
{
    // Null once the application object is gone, when no filter is left to remove.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool VeldranChildContextPopover::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden panel costs one test per event of the application.
    if (!isVisible()) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // The watched object may belong to any window, so the press is compared through global
        // coordinates: with the panel's left edge at 500, a press at 480 maps to x = -20, outside.
        // A press on a child within the panel's bounds keeps it open.
        if (!rect().contains(mapFromGlobal(press->globalPos()))) {
            hide();
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hide();
    }
    return QFrame::eventFilter(watched, event);
}
