/*
 * Paints a panel in two passes, the fill and then the divider over its left edge, without calling
 * QFrame's own painting, so a frame style set on it does not show.
 */
#include "widgets/calm_attached_inspector_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CalmAttachedInspectorFrame::CalmAttachedInspectorFrame(double radius, QWidget *parent)
    : QFrame(parent), radius_(radius), background_(QStringLiteral("#172830")), divider_(QStringLiteral("#35424D"))
{
}

void CalmAttachedInspectorFrame::set_colours(const QColor &background, const QColor &divider)
{
    background_ = background;
    divider_ = divider;
    update();
}

QPainterPath CalmAttachedInspectorFrame::outline(const QSizeF &size, double radius)
{
    const double w = size.width();
    const double h = size.height();
    // The bound keeps each curve within its own half of the panel: at 16 by 100, radius 11 becomes
    // 8.
    const double r = std::min({radius, w / 2.0, h / 2.0});
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w - r, 0);
    path.quadTo(w, 0, w, r);
    path.lineTo(w, h - r);
    path.quadTo(w, h, w - r, h);
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

void CalmAttachedInspectorFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawPath(outline(QSizeF(size()), radius_));
    painter.setPen(QPen(divider_, 1.0, Qt::SolidLine, Qt::SquareCap));
    // Half a pixel in, the one-pixel pen covers just the first column.
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}
