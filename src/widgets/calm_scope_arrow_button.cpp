/*
 * Draws one chevron about the button's centre in place of the native look, choosing its direction
 * from arrowType() at each paint.
 */
#include "widgets/calm_scope_arrow_button.h"

#include "widgets/painted_glyphs.h"

#include <QPainter>

void CalmScopeArrowButton::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    veldran::widgets::set_glyph_pen(painter, veldran::widgets::property_colour(this, "calmChevronColour", "#5F6672"),
                                    1.35);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Any type but DownArrow falls to the right-pointing chevron, whose tip lies 1.25 right of
    // centre.
    if (arrowType() == Qt::DownArrow) {
        veldran::widgets::draw_vertical_chevron(painter, centre, 2.5, 1.25);
    } else {
        veldran::widgets::draw_chevron(painter, centre + QPointF(-1.25, -2.5), centre + QPointF(1.25, 0.0),
                                       centre + QPointF(-1.25, 2.5));
    }
}
