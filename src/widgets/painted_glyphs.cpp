/*
 * Reads a glyph's colour from a dynamic property and strokes open chevrons. The drawing functions
 * use whatever pen and brush the painter holds, so set_glyph_pen has to come before them.
 */
#include "widgets/painted_glyphs.h"

#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace veldran::widgets {

QColor property_colour(const QObject *object, const char *name, const char *fallback)
{
    const QVariant value = object->property(name);
    // The type is checked first so that a colour value is returned untouched, alpha included. An
    // unset property yields an invalid variant, whose text is empty, and so ends at the fallback.
    if (value.userType() == QMetaType::QColor) {
        return value.value<QColor>();
    }
    const QString text = value.toString();
    return QColor(text.isEmpty() ? QString::fromLatin1(fallback) : text);
}

void set_glyph_pen(QPainter &painter, const QColor &colour, double width)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void draw_chevron(QPainter &painter, const QPointF &first, const QPointF &apex, const QPointF &last)
{
    QPainterPath path;
    path.moveTo(first);
    path.lineTo(apex);
    path.lineTo(last);
    painter.drawPath(path);
}

void draw_vertical_chevron(QPainter &painter, const QPointF &centre, double half_width, double half_height, bool up)
{
    // Painter y grows downwards: with half_height 2 the apex lies at +2 and the ends at -2, and
    // `up` swaps the signs.
    const double tip = up ? -half_height : half_height;
    draw_chevron(painter, centre + QPointF(-half_width, -tip), centre + QPointF(0.0, tip),
                 centre + QPointF(half_width, -tip));
}

}  // namespace veldran::widgets
