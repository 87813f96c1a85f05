#pragma once

// What the small painted controls share: the colour a theme hands them through a dynamic
// property, and the thin round-capped stroke every glyph is drawn with. The controls keep
// no colours of their own, so a theme change reaches them at their next paint.

#include <QColor>
#include <QPointF>

class QObject;
class QPainter;

namespace veldran::widgets {

// The colour of the object's dynamic property `name`: a colour value as it is, a colour
// name read as one; `fallback` when the property is unset or holds an empty text.
QColor property_colour(const QObject *object, const char *name, const char *fallback);

// Switches on antialiasing and strokes with a solid, round-capped, round-joined pen of
// `colour` and `width`; the brush is left as the painter has it.
void set_glyph_pen(QPainter &painter, const QColor &colour, double width);

// An open three-point path: first point, apex, last point.
void draw_chevron(QPainter &painter, const QPointF &first, const QPointF &apex, const QPointF &last);

// A chevron `half_width` to each side of `centre` and `half_height` above and below it;
// its apex points down, or up when `up` is true.
void draw_vertical_chevron(QPainter &painter, const QPointF &centre, double half_width, double half_height,
                           bool up = false);

}  // namespace veldran::widgets
