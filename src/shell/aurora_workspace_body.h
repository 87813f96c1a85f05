#pragma once

// The workspace canvas below the project header. In the aurora style it paints a diagonal
// wash crossed by four softly feathered light rays; otherwise a flat surface. Either way
// only its exposed bottom-right corner is rounded and nothing is painted outside it.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QVector>
#include <QWidget>

#include <array>
#include <optional>

class QPainter;

class AuroraWorkspaceBody : public QWidget {
    Q_OBJECT

public:
    static constexpr double BOTTOM_RIGHT_RADIUS = 12.0;

    // One ray: four corners as fractions of the body's size, and per mode a colour and the
    // alpha of its centre line.
    struct Ray {
        std::array<QPointF, 4> points;
        QColor light_colour;
        int light_strength;
        QColor dark_colour;
        int dark_strength;
    };
    static const std::array<Ray, 4> RAYS;

    explicit AuroraWorkspaceBody(QWidget *parent = nullptr);

    bool aurora_enabled() const { return aurora_enabled_; }
    bool aurora_light() const { return aurora_light_; }
    QColor surface_colour() const { return surface_colour_; }

    // A surface colour that is missing or not valid keeps the previous one.
    void set_aurora(bool enabled, bool light = true, const std::optional<QColor> &surface_colour = std::nullopt);

    // The body's outline with only the bottom-right corner rounded, radius
    // min(BOTTOM_RIGHT_RADIUS, width, height).
    static QPainterPath _surface_path(double width, double height);
    // The closed polygon through the points scaled by width and height.
    static QPainterPath _ray_path(double width, double height, const QVector<QPointF> &points);
    // The gradient axis of a ray: from the middle of side p3-p0 to the middle of side p1-p2.
    static QPair<QPointF, QPointF> ray_axis(double width, double height, const Ray &ray);
    // Fills the path with the ray's feathered gradient along start → end.
    static void _paint_ray(QPainter &painter, const QPainterPath &path, const QPointF &start, const QPointF &end,
                           const QColor &colour, int strength);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool aurora_enabled_ = false;
    bool aurora_light_ = true;
    QColor surface_colour_{QStringLiteral("#F4F5F7")};
};
