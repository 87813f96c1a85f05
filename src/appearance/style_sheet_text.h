#pragma once

// The text rules of the themed style sheets. Every style sheet of the window is written
// once for the dark appearance in the stock accent colours; the light form is derived
// from it by colour substitution, and the stock accent colours of any sheet are resolved
// to the current accent.

#include "appearance/appearance_roles.h"

#include <QString>

namespace veldran::appearance {

// The light form of a dark sheet: thirteen literal, case-sensitive substitutions in order
// (each on the result of the ones before), then every `color` declaration of white or
// #ffffff (not a hyphenated property such as background-color; any letter case and
// spacing; a word boundary after the value) becomes "color: #202124".
QString light_stylesheet(const QString &dark_style);

// The sheet with each of the fifteen stock accent values replaced, in order and ignoring
// letter case, by the lower-case "#rrggbb" of its accent role. Each row works on the
// result of the rows before it, so an inserted colour equal to a later stock value is
// replaced again.
QString apply_accent_to_stylesheet(const QString &style, const AccentColors &accent);

}  // namespace veldran::appearance
