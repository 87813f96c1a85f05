#pragma once

// Text drawn in a font for the first time has each of its glyphs rasterized as it is
// painted, at each fraction of a pixel it lands on; a page that shows a new result in a
// dozen fonts spends about a millisecond of its paint on that. Drawn ahead, off screen, the
// glyphs are in the cache the widgets' painting reads, and the paint only copies them.

class QFont;
class QString;
class QWidget;

namespace veldran::widgets {

// Draws `characters` in `font`, as `like` resolves it, at each fraction of a pixel a glyph
// is rasterized for, into a scratch image.
void draw_glyphs_ahead(const QFont &font, const QString &characters, const QWidget &like);

}  // namespace veldran::widgets
