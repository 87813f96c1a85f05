/*
 * Emits `clicked` first, so directly connected slots run before QLabel handles the release.
 */
#include "widgets/clickable_label.h"

#include <QMouseEvent>

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}
