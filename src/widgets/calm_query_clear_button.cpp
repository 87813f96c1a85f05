/*
 * Lets the base class paint the button, then draws a cross and, under keyboard focus, a ring on
 * top of it.
 */
#include "widgets/calm_query_clear_button.h"

#include "base/veldran_brand.h"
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
    // The property is a dynamic one; while unset it reads as false, and focus alone draws no ring.
    if (hasFocus() && property("keyboardFocus").toBool()) {
        veldran::widgets::set_glyph_pen(
            painter, veldran::widgets::property_colour(this, "calmFocusColour", VELDRAN_ACCENT_COLOR), 2.0);
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 2-pixel stroke, which is centred on this outline, inside the
        // button.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0), 5.0, 5.0);
    }
}
