#pragma once

// Small line icons painted in code at twice their logical size, so that they stay crisp on
// dense screens and take any colour of the accent and surface roles, and the accent swatch
// of the appearance menu.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace veldran::appearance {

// One 15 × 15 (30 × 30 device pixels) drawing of a search option toggle: "case" (the text
// "Aa" in the application's font), "comments" (a speech bubble) or "links" (two chain
// links); any other kind leaves the pixmap transparent.
QPixmap calm_search_option_pixmap(const QString &kind, const QColor &colour);

// The toggle's icon: the off colour only on an unchecked toggle at rest; an unchecked
// toggle under the pointer (Active) already shows the on colour.
QIcon calm_search_option_icon(const QString &kind, const QColor &off_colour, const QColor &on_colour);

// One 16 × 16 (32 × 32 device pixels) drawing: "plus", or an eraser for any other kind.
QPixmap calm_import_action_pixmap(const QString &kind, const QColor &colour);
QIcon calm_import_action_icon(const QString &kind, const QColor &colour);

// The appearance menu's swatch of a custom accent: a 16 × 16 rounded square in the colour
// with a grey edge and a check mark in the colour's readable text colour.
QPixmap accent_swatch_pixmap(const QColor &colour);
QIcon accent_swatch_icon(const QColor &colour);

}  // namespace veldran::appearance
