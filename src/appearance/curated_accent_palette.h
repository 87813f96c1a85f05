#pragma once

// The 48 curated colours of the colour picker: eight colour families (neutral grey,
// magenta with the native accent, orange, yellow, green, teal, blue, violet), each in six
// shade levels from the darkest to the lightest.

#include <QColor>

#include <vector>

namespace veldran::appearance {

// Family by family, level by level: a colour's index is (family − 1) × 6 + (level − 1).
// The native accent is level 4 of the second family, index 9.
std::vector<QColor> curated_accent_palette();

}  // namespace veldran::appearance
