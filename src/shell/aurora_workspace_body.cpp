/*
 * Paints the widget either as one flat colour or as a gradient wash with translucent rays over it.
 * set_aurora stores the mode and colour and requests a repaint; paintEvent reads them and passes
 * the current size to static helpers that build the paths and gradients. The shapes are fractions
 * of that size and are worked out again on each paint, so a resize needs no handling of its own.
 */
#include "shell/aurora_workspace_body.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

// The strengths go to setAlpha unchanged, so they must stay within 0 to 255.
AuroraWorkspaceBody::Ray ray(std::array<QPointF, 4> points, const char *light_colour, int light_strength,
                             const char *dark_colour, int dark_strength)
{
    return {points, QColor(QString::fromLatin1(light_colour)), light_strength, QColor(QString::fromLatin1(dark_colour)),
            dark_strength};
}

}  // namespace

// The corner order matters: p0-p3 and p1-p2 must be the long sides, because ray_axis runs between
// their middles. Fractions below 0 or above 1 put the short ends outside the body, where the clip
// hides them.
const std::array<AuroraWorkspaceBody::Ray, 4> AuroraWorkspaceBody::RAYS = {
    ray({QPointF(-0.24, -0.1), QPointF(0.12, -0.12), QPointF(0.76, 1.1), QPointF(0.35, 1.12)}, "#A979FF", 116,
        "#7955D9", 98),
    ray({QPointF(0.2, 1.12), QPointF(0.58, 1.1), QPointF(1.12, -0.12), QPointF(0.78, -0.1)}, "#5FD8FF", 126, "#2DAED3",
        94),
    ray({QPointF(-0.12, 0.76), QPointF(-0.08, 1.02), QPointF(1.12, 0.34), QPointF(1.08, 0.1)}, "#E69CFF", 96, "#A552C4",
        82),
    ray({QPointF(0.15, -0.12), QPointF(0.4, -0.1), QPointF(0.62, 1.1), QPointF(0.35, 1.12)}, "#FFFFFF", 154, "#AFCBFF",
        58),
};

AuroraWorkspaceBody::AuroraWorkspaceBody(QWidget *parent) : QWidget(parent) {}

void AuroraWorkspaceBody::set_aurora(bool enabled, bool light, const std::optional<QColor> &surface_colour)
{
    aurora_enabled_ = enabled;
    aurora_light_ = light;
    if (surface_colour && surface_colour->isValid()) {
        surface_colour_ = *surface_colour;
    }
    // update only schedules a paint, so several calls in a row can end in a single repaint.
    update();
}

QPainterPath AuroraWorkspaceBody::_surface_path(double width, double height)
{
    // The limit keeps height - r and width - r from going negative. At 200 by 8 the radius is 8
    // and the right side has no straight part left.
    const double r = std::min({BOTTOM_RIGHT_RADIUS, width, height});
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width, 0);
    path.lineTo(width, height - r);
    // Angle 0 is the three o'clock point and a negative sweep runs clockwise, so the arc starts at
    // (width, height - r), where the line ended, and finishes at (width - r, height).
    path.arcTo(QRectF(width - 2 * r, height - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(0, height);
    path.closeSubpath();
    return path;
}

QPainterPath AuroraWorkspaceBody::_ray_path(double width, double height, const QVector<QPointF> &points)
{
    QPainterPath path;
    // first() needs a non-empty list; without points the path stays empty and fills nothing.
    if (points.isEmpty()) {
        return path;
    }
    path.moveTo(width * points.first().x(), height * points.first().y());
    for (int i = 1; i < points.size(); ++i) {
        path.lineTo(width * points.at(i).x(), height * points.at(i).y());
    }
    path.closeSubpath();
    return path;
}

// The axis crosses the ray instead of following it, so the bright centre runs along the ray's
// length. For the first ray at 100 by 100 it goes from (5.5, 51) to (44, 49).
QPair<QPointF, QPointF> AuroraWorkspaceBody::ray_axis(double width, double height, const Ray &ray)
{
    const auto &p = ray.points;
    return {QPointF(width * (p[0].x() + p[3].x()) / 2, height * (p[0].y() + p[3].y()) / 2),
            QPointF(width * (p[1].x() + p[2].x()) / 2, height * (p[1].y() + p[2].y()) / 2)};
}

void AuroraWorkspaceBody::_paint_ray(QPainter &painter, const QPainterPath &path, const QPointF &start,
                                     const QPointF &end, const QColor &colour, int strength)
{
    QColor transparent = colour;
    transparent.setAlpha(0);
    QColor centre = colour;
    centre.setAlpha(strength);
    QColor shoulder = colour;
    // Half the centre's alpha, rounded down: a strength of 116 gives 58.
    shoulder.setAlpha(strength / 2);
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0.0, transparent);
    // The gradient is already transparent here and again at 0.84, so the long edges of the polygon
    // do not show as hard lines. The stops mirror each other around 0.5.
    gradient.setColorAt(0.16, transparent);
    gradient.setColorAt(0.31, shoulder);
    gradient.setColorAt(0.5, centre);
    gradient.setColorAt(0.69, shoulder);
    gradient.setColorAt(0.84, transparent);
    gradient.setColorAt(1.0, transparent);
    painter.fillPath(path, gradient);
}

void AuroraWorkspaceBody::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    if (!aurora_enabled_) {
        painter.fillPath(_surface_path(w, h), surface_colour_);
        return;
    }
    // The clip must be set before any drawing below, since the wash fills the full rectangle and
    // the rays reach beyond it.
    painter.setClipPath(_surface_path(w, h));
    QLinearGradient wash(QPointF(0, 0), QPointF(w, h));
    if (aurora_light_) {
        wash.setColorAt(0.0, QColor(QStringLiteral("#DCE6FF")));
        wash.setColorAt(0.48, QColor(QStringLiteral("#EDE4FF")));
        wash.setColorAt(1.0, QColor(QStringLiteral("#DDF5FF")));
    } else {
        wash.setColorAt(0.0, QColor(QStringLiteral("#111B35")));
        wash.setColorAt(0.48, QColor(QStringLiteral("#2A2148")));
        wash.setColorAt(1.0, QColor(QStringLiteral("#123B51")));
    }
    painter.fillRect(QRectF(0, 0, w, h), wash);
    // The rays blend over the wash and over each other, so the order of RAYS is the order from
    // back to front.
    for (const Ray &ray : RAYS) {
        const QVector<QPointF> points(ray.points.begin(), ray.points.end());
        const auto axis = ray_axis(w, h, ray);
        _paint_ray(painter, _ray_path(w, h, points), axis.first, axis.second,
                   aurora_light_ ? ray.light_colour : ray.dark_colour,
                   aurora_light_ ? ray.light_strength : ray.dark_strength);
    }
}
