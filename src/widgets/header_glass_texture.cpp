/*
 * Works column by column: the column's place in the shell picks two neighbouring gradient stops,
 * their mix gives the colour, and down the rows only the dither threshold changes. Because the
 * place is measured from the shell's edge and not the frame's, frames at different offsets show
 * parts of one continuous gradient.
 */
#include "widgets/header_glass_texture.h"

#include "base/python_number.h"
#include "shell/shell_colours.h"

#include <algorithm>
#include <cmath>

namespace veldran::widgets {

// Holds each value from 0 to 63 once, so the thresholds made from it are evenly spread between 0
// and 1.
const int header_glass_bayer[8][8] = {
    {0, 48, 12, 60, 3, 51, 15, 63},   {32, 16, 44, 28, 35, 19, 47, 31}, {8, 56, 4, 52, 11, 59, 7, 55},
    {40, 24, 36, 20, 43, 27, 39, 23}, {2, 50, 14, 62, 1, 49, 13, 61},   {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},    {42, 26, 38, 22, 41, 25, 37, 21},
};

QImage header_glass_image(const HeaderGlassGeometry &geometry, std::optional<int> alpha_override)
{
    const double dpr = std::max(1.0, geometry.dpr);
    const int pixel_width = std::max(1, static_cast<int>(std::ceil(geometry.target.width() * dpr)));
    const int pixel_height = std::max(8, static_cast<int>(veldran::py::round_half_even(8.0 * dpr)));
    const QVector<QPair<double, QColor>> stops = veldran::shell::aurora_header_gradient_stops(geometry.light);

    QImage image(pixel_width, pixel_height, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    for (int x = 0; x < pixel_width; ++x) {
        // The half samples the middle of the device pixel: at a ratio of 2, column 0 lies 0.25
        // right of the target's left edge.
        const double logical_x = geometry.target.left() + (x + 0.5) / dpr;
        const double position = std::clamp((geometry.offset + logical_x) / geometry.span, 0.0, 1.0);
        QPair<double, QColor> lower = stops.front();
        QPair<double, QColor> upper = stops.back();
        // Relies on stops in ascending order; starting at 1 keeps index - 1 valid.
        for (int index = 1; index < stops.size(); ++index) {
            if (stops[index].first >= position) {
                lower = stops[index - 1];
                upper = stops[index];
                break;
            }
        }
        // The lower bound avoids a division by zero when two stops share a position.
        const double distance = std::max(0.000001, upper.first - lower.first);
        const double amount = (position - lower.first) / distance;
        auto channel = [amount](int first, int second) { return first + (second - first) * amount; };
        const double red = channel(lower.second.red(), upper.second.red());
        const double green = channel(lower.second.green(), upper.second.green());
        const double blue = channel(lower.second.blue(), upper.second.blue());
        // An override replaces the gradient's alpha in every column and leaves the colours alone.
        const int alpha = alpha_override ? std::clamp(*alpha_override, 0, 255)
                                         : std::clamp(static_cast<int>(veldran::py::round_half_even(
                                                          channel(lower.second.alpha(), upper.second.alpha()))),
                                                      0, 255);
        for (int y = 0; y < pixel_height; ++y) {
            // A channel of 100.25 becomes 101 where the threshold is at least 0.75, in 16 of 64
            // cells, and 100 elsewhere, so the block averages 100.25. Whole values stay unchanged,
            // as no threshold reaches 1.
            const double threshold = (header_glass_bayer[y % 8][x % 8] + 0.5) / 64.0;
            auto dithered = [threshold](double value) {
                return std::clamp(static_cast<int>(std::floor(value + threshold)), 0, 255);
            };
            image.setPixel(x, y, qRgba(dithered(red), dithered(green), dithered(blue), alpha));
        }
    }
    return image;
}

}  // namespace veldran::widgets
