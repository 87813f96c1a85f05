#include "widgets/calm_query_clear_button.h"

#include "widgets/painted_glyphs.h"

#include <QPainter>

void CalmQueryClearButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    veldran::widgets::set_glyph_pen(painter, veldran::widgets::property_colour(this, "calmClearColour", "#7D8795"),
                                    1.4);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double half = 2.75;
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
}
