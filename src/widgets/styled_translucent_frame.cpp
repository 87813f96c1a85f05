/*
 * Has the style draw the widget's background, then ends that painter before QFrame paints over it.
 */
#include "widgets/styled_translucent_frame.h"

#include <QPainter>
#include <QStyleOption>

void StyledTranslucentFrame::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QFrame::paintEvent(event);
}
