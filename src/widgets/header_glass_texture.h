#pragma once

// The aurora title glass as a raster: the shell-wide gradient sampled once per device
// column and its colour channels quantised with an 8 × 8 ordered dither, so the shallow
// gradient shows no banding. Alpha is not dithered.

#include <QImage>
#include <QRectF>

#include <optional>

namespace veldran::widgets {

struct HeaderGlassGeometry {
    QRectF target;      // the area the texture is tiled over, in the frame's coordinates
    double offset = 0;  // the frame's left edge in the shell
    double span = 1;    // the shell's width: the gradient runs over it
    double dpr = 1;
    bool light = true;
};

// The dither thresholds' index matrix, row by y mod 8, column by x mod 8.
extern const int header_glass_bayer[8][8];

// ceil(width × dpr) columns (at least 1) by round(8 × dpr) rows (at least 8), ARGB32 with
// straight alpha, device pixel ratio dpr (at least 1).
QImage header_glass_image(const HeaderGlassGeometry &geometry, std::optional<int> alpha_override = std::nullopt);

}  // namespace veldran::widgets
