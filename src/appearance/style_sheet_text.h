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

// The sheet with every white text that reads under 4.5:1 on the fill of its own rule (a
// `color` on its `background` or `background-color`, a `selection-color` on its
// `selection-background-color`; the whole sheet is one rule when it has no braces) drawn in
// the text colour that reads there instead. The sheets were written for the stock accent,
// which takes white text; a light accent put in its place took the white along.
QString with_readable_white_text(const QString &style);

}  // namespace veldran::appearance
