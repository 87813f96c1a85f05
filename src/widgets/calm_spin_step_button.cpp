/*
 * Paints a step button from a direction and two colours held in the object; new colours and hover
 * changes lead to a repaint.
 */
#include "widgets/calm_spin_step_button.h"

#include "base/python_number.h"

#include <QPainter>
#include <QPolygonF>

CalmSpinStepButton::CalmSpinStepButton(int direction_, QWidget *parent)
    : QToolButton(parent), direction(direction_), arrow_colour(QStringLiteral("#636366")),
      hover_colour(QStringLiteral("#E5E5EA"))
{
    // Hover events make the toolkit repaint on enter and leave, so the highlight follows
    // the pointer.
    setAttribute(Qt::WA_Hover, true);
}

void CalmSpinStepButton::set_colours(const QColor &arrow, const QColor &hover)
{
    arrow_colour = arrow;
    hover_colour = hover;
    update();
}

// A 16 by 10 button has its centre at (7, 4). Direction -1 makes the rise -1.25, so the ends sit
// at y 5.25 and the tip at 2.75, pointing up; direction 0 or 1 swaps the two heights.
QPolygonF CalmSpinStepButton::chevron(const QSize &size, int step_direction)
{
    const double cx = veldran::py::floordiv(size.width() - 1, 2);
    const double cy = veldran::py::floordiv(size.height() - 1, 2);
    const double rise = step_direction < 0 ? -1.25 : 1.25;
    return QPolygonF({QPointF(cx - 2.5, cy - rise), QPointF(cx, cy + rise), QPointF(cx + 2.5, cy - rise)});
}

void CalmSpinStepButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The highlight goes first so that the chevron stays visible on top of it.
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover_colour);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 0, -1, 0), 3, 3);
    }
    painter.setPen(QPen(arrow_colour, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chevron(size(), direction));
}
