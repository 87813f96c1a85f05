/*
 * Flattens a fixed table of colour texts, one family to a row and darkest first, into a single
 * list in reading order.
 */
#include "appearance/curated_accent_palette.h"

#include "base/veldran_brand.h"

#include <QString>

#include <array>

namespace veldran::appearance {

// The list is built anew on each call and belongs to the caller.
std::vector<QColor> curated_accent_palette()
{
    const std::array<std::array<const char *, 6>, 8> families = {{
        {"#1C1C1E", "#3A3A3C", "#636366", "#8E8E93", "#C7C7CC", "#F2F2F7"},
        {"#4A1028", "#7D1F45", "#A9164E", VELDRAN_ACCENT_COLOR, "#E56B9A", "#F6D6E3"},
        {"#4A210B", "#7A3511", "#B45309", "#EA6A0A", "#F5A45D", "#FBE0C5"},
        {"#3D3000", "#6B5200", "#9A7600", "#C99A00", "#E8C34A", "#F8E8A0"},
        {"#123A27", "#1F6042", "#27855A", "#2FA66D", "#72C89A", "#D1EFDF"},
        {"#0D3B3B", "#116363", "#168585", "#1AA6A6", "#65CACA", "#CFEEEE"},
        {"#142D59", "#1D4A8A", "#2867B2", "#3478D4", "#78A7E3", "#D4E3F6"},
        {"#30164D", "#55287D", "#7439A3", "#8F4CBD", "#B88ADD", "#E7D7F3"},
    }};
    std::vector<QColor> palette;
    // 8 rows × 6 levels = 48, so the list grows without reallocating; another row would need a
    // larger figure to keep that.
    palette.reserve(48);
    for (const auto &family : families) {
        for (const char *level : family) {
            palette.emplace_back(QString::fromLatin1(level));
        }
    }
    return palette;
}

}  // namespace veldran::appearance
