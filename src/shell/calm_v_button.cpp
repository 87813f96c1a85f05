/*
 * Draws a light that runs round the button's edge, over its normal look, while an update is
 * available and attention is active. The caller drives it by passing a phase to
 * set_attention_progress; nothing here advances it. For each paint seamless_attention_frame turns
 * the phase into a place on the edge and a strength, attention_trail derives the dots from both,
 * and paint_attention draws them with a sparkle at the head.
 */
#include "shell/calm_v_button.h"

#include "base/python_number.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HALF_PI = 1.57079632679489661923;
constexpr int TRAIL_DOTS = 8;
constexpr double TRAIL_SPACING = 0.018;

double clamped_phase(double progress) { return std::max(0.0, std::min(1.0, progress)); }

double squared_sine(double x)
{
    const double s = std::sin(x);
    return s * s;
}

// x mod 1.0, floored, so a position just behind the start wraps: -0.008 gives 0.992.
double unit_mod(double x) { return veldran::py::mod(x, 1.0); }

// half is the reach along each axis, so a diagonal arm is longer than a straight one: 1.5 gives
// about 2.1.
void draw_cross(QPainter &painter, const QPointF &head, const QColor &colour, double width, double half, bool diagonal)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    const double x = head.x();
    const double y = head.y();
    if (diagonal) {
        painter.drawLine(QPointF(x - half, y - half), QPointF(x + half, y + half));
        painter.drawLine(QPointF(x + half, y - half), QPointF(x - half, y + half));
    } else {
        painter.drawLine(QPointF(x - half, y), QPointF(x + half, y));
        painter.drawLine(QPointF(x, y - half), QPointF(x, y + half));
    }
}

}  // namespace

CalmVButton::CalmVButton(QWidget *parent) : QToolButton(parent) {}

void CalmVButton::set_update_available(bool available)
{
    update_available_ = available;
    update();
}

void CalmVButton::set_attention_active(bool active)
{
    attention_active_ = active;
    update();
}

void CalmVButton::set_attention_progress(double progress)
{
    attention_progress_ = clamped_phase(progress);
    update();
}

CalmVButton::AttentionFrame CalmVButton::seamless_attention_frame(double progress)
{
    const double p = clamped_phase(progress);
    if (p <= 0.0 || p >= 1.0) {
        return {};
    }
    // The strength rises over the first 12 % of the phase, stays at 1 and falls over the last 24
    // %. Squared sines make it start and end gently at 0, so a repeated run shows no jump. At p =
    // 0.06 fade_in is 0.5 and the strength 0.5.
    const double fade_in = std::min(1.0, p / 0.12);
    const double fade_out = std::min(1.0, (1.0 - p) / 0.24);
    const double strength = squared_sine(HALF_PI * fade_in) * squared_sine(HALF_PI * fade_out);
    // The light makes two and a quarter laps per run: p = 0.5 gives 1.125, which wraps to 0.125.
    return {unit_mod(p * 2.25), strength, p};
}

QVector<CalmVButton::TrailDot> CalmVButton::attention_trail(double position, double strength)
{
    QVector<TrailDot> dots;
    // Counts down so that the head, index 0, comes last and is painted on top. At full strength
    // the head has radius 4.6 and alpha 225, the tail, index 7, about 1.84 and 4.
    for (int trail_index = TRAIL_DOTS - 1; trail_index >= 0; --trail_index) {
        const double falloff = std::pow(1.0 - trail_index / static_cast<double>(TRAIL_DOTS), 2);
        dots.append({unit_mod(position - trail_index * TRAIL_SPACING), 1.8 + 2.8 * falloff,
                     attention_alpha(225.0 * falloff, strength)});
    }
    return dots;
}

// With a scale up to 255 and a strength from 0 to 1 the result stays in the range QColor accepts.
// Halves go to the even number: 2.5 gives 2.
int CalmVButton::attention_alpha(double scale, double strength)
{
    return static_cast<int>(veldran::py::round_half_even(scale * strength));
}

void CalmVButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!update_available_ || !attention_active_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint_attention(painter);
}

void CalmVButton::paint_attention(QPainter &painter) const
{
    const QRectF bounds = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath edge;
    edge.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 8, 8);
    const AttentionFrame frame = seamless_attention_frame(attention_progress_);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 238, 184, attention_alpha(72, frame.strength)), 1.2));
    painter.drawPath(edge);

    for (const TrailDot &dot : attention_trail(frame.position, frame.strength)) {
        // pointAtPercent accepts only 0 to 1, which is why the positions are wrapped: dots behind
        // the path's start appear at its end.
        const QPointF centre = edge.pointAtPercent(dot.trail_position);
        QRadialGradient glow(centre, dot.radius);
        glow.setColorAt(0.0, QColor(255, 255, 246, dot.alpha));
        glow.setColorAt(0.38, QColor(255, 221, 126, dot.alpha));
        // Alpha 0 at the full radius lets the glow fade out before the ellipse ends, so no rim
        // shows.
        glow.setColorAt(1.0, QColor(255, 178, 54, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, dot.radius, dot.radius);
    }

    const QPointF head = edge.pointAtPercent(frame.position);
    const int sparkle_alpha = attention_alpha(255, frame.strength);
    painter.setBrush(Qt::NoBrush);
    draw_cross(painter, head, QColor(255, 247, 218, attention_alpha(62, frame.strength)), 3.2, 3.0, false);
    // sparkle_alpha already contains the strength, so 0.76 is a fixed share here: 255 becomes 194
    // at full strength.
    draw_cross(painter, head, QColor(255, 255, 250, attention_alpha(sparkle_alpha, 0.76)), 0.9, 2.5, false);
    draw_cross(painter, head, QColor(255, 244, 207, attention_alpha(92, frame.strength)), 0.75, 1.5, true);
}
