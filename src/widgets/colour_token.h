#pragma once

// Reads the colours the workspace theme hands painted frames: a QColor, or a style-sheet
// colour text such as "rgba(255,255,255,38)" or "#1D2329". Two readings of the rgba form
// exist because two kinds of frame grew them apart; they agree on everything the theme
// writes (four integers, alpha on the 0-255 scale) and differ on unusual texts.

#include <QColor>
#include <QVariant>

namespace veldran::widgets {

// The card reading: "rgba(" … ")" split at commas; four pieces are read as decimal numbers
// (sign, fraction and exponent allowed) truncated toward zero, so an alpha of 0.5 is 0.
// A piece that is no finite number, or a component outside 0-255, gives an invalid colour.
QColor card_colour_token(const QVariant &value);

// The frame reading: exactly "rgba(" four unsigned integers ")" with optional blanks
// around each; anything else falls to the colour-name reading.
QColor frame_colour_token(const QVariant &value);

}  // namespace veldran::widgets
