/*
 * Paints a rounded card from a stored radius and two stored colours; set_colours replaces the
 * colours and schedules the repaint that shows them.
 */
#include "widgets/calm_notification_lane_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

CalmNotificationLaneFrame::CalmNotificationLaneFrame(double radius, QWidget *parent) : QFrame(parent), radius_(radius)
{
}

void CalmNotificationLaneFrame::set_colours(const QColor &background, const QColor &top_border)
{
    fill_ = background;
    outline_ = top_border;
    update();
}

void CalmNotificationLaneFrame::paintEvent(QPaintEvent *)
{
    // The frame's own painting replaces the base class's: no styled panel behind the card.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The corner shrinks with a small card: at radius 12, a frame 100 by 11 pixels leaves a card
    // 99 by 10, so the corner is 10.
    const double corner = std::min({radius_, card.width(), card.height()});
    QPainterPath path;
    path.addRoundedRect(card, corner, corner);
    painter.setPen(QPen(outline_, 1.0));
    painter.setBrush(fill_);
    painter.drawPath(path);
}
