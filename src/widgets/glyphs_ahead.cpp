#include "widgets/glyphs_ahead.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <cmath>

namespace veldran::widgets {

namespace {

// The raster engine keeps a glyph once for each quarter of a pixel it may start at.
constexpr int subpixel_positions = 4;

}  // namespace

void draw_glyphs_ahead(const QFont &font, const QString &characters, const QWidget &like)
{
    if (characters.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(font, &like);
    // On a screen of two device pixels to the point the widgets paint scaled, and the
    // glyphs are kept at that scale.
    const double ratio = like.devicePixelRatioF();
    QImage scratch(static_cast<int>(std::ceil((metrics.horizontalAdvance(characters) + 2) * ratio)),
                   static_cast<int>(std::ceil((metrics.height() + 2) * ratio)), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull()) {
        return;
    }
    scratch.setDevicePixelRatio(ratio);
    // A point size becomes the same pixel size on the image as on the widget: otherwise the
    // image would draw in a font of its own and warm nothing the widget paints with.
    constexpr double inches_per_metre = 1 / 0.0254;
    scratch.setDotsPerMeterX(static_cast<int>(std::lround(like.logicalDpiX() * inches_per_metre)));
    scratch.setDotsPerMeterY(static_cast<int>(std::lround(like.logicalDpiY() * inches_per_metre)));
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(font);
    for (int position = 0; position < subpixel_positions; ++position) {
        const double offset = static_cast<double>(position) / (subpixel_positions * ratio);
        painter.drawText(QPointF(offset, metrics.ascent()), characters);
    }
}

}  // namespace veldran::widgets
