/*
 * Turns colours into the texts that style sheets take, and holds the aurora gradient as plain
 * data. The CSS form is built from the same stop list on each call, so changing a stop there
 * changes both forms together.
 */
#include "shell/shell_colours.h"

#include "appearance/colour_blending.h"
#include "base/veldran_brand.h"

#include <QStringList>

#include <algorithm>

namespace veldran::shell {

QString _mix(const QColor &first, const QColor &second, double amount)
{
    return appearance::blend_colors(first, second, amount).name(QColor::HexRgb);
}

QString _name(const QColor &colour)
{
    // name() would give an invalid colour as black, so validity is tested first.
    if (colour.isValid()) {
        return colour.name(QColor::HexRgb);
    }
    return QString::fromLatin1(VELDRAN_ACCENT_COLOR);
}

QString rgba_text(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()),
             QString::number(rgb.alpha()));
}

QVector<QPair<double, QColor>> aurora_header_gradient_stops(bool light)
{
    // Positions must rise from 0 to 1, and the fourth number of each colour is an alpha on the 0
    // to 255 scale.
    if (light) {
        return {{0.0, QColor(231, 239, 255, 246)},
                {0.34, QColor(242, 232, 255, 244)},
                {0.68, QColor(220, 244, 255, 246)},
                {1.0, QColor(237, 229, 255, 244)}};
    }
    return {{0.0, QColor(25, 35, 59, 246)},
            {0.34, QColor(43, 31, 67, 244)},
            {0.68, QColor(24, 54, 73, 246)},
            {1.0, QColor(42, 31, 64, 244)}};
}

QString aurora_header_gradient_css(bool light)
{
    QStringList stops;
    for (const auto &stop : aurora_header_gradient_stops(light)) {
        // 'g' with six digits drops trailing zeros and the point: 0, 0.34, 1.
        stops << QStringLiteral("stop:%1 %2").arg(QString::number(stop.first, 'g', 6), rgba_text(stop.second));
    }
    // Both y values are 0, so the gradient runs left to right. The light one starts with stop:0
    // rgba(231,239,255,246).
    return QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,") + stops.join(QLatin1Char(',')) + QStringLiteral(")");
}

}  // namespace veldran::shell
