/*
 * Lets QToolButton paint itself first, then adds the chevron on top, reading its dynamic
 * properties at each paint.
 */
#include "widgets/calm_chevron_tool_button.h"

#include "widgets/painted_glyphs.h"

#include <QPainter>
#include <QVariant>

void CalmChevronToolButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    const QVariant visible = property("calmChevronVisible");
    // A property that was never set is not a Bool, so the chevron shows by default.
    if (visible.userType() == QMetaType::Bool && !visible.toBool()) {
        return;
    }
    QPainter painter(this);
    veldran::widgets::set_glyph_pen(painter, veldran::widgets::property_colour(this, "calmChevronColour", "#5F6672"),
                                    1.05);
    veldran::widgets::draw_vertical_chevron(painter, QPointF(width() - 12.5, rect().center().y() + 0.5), 2.5, 1.25);
}
