#pragma once

// The window palettes of the three visual styles: calm light, the accent on the stored dark
// palette for calm dark, and the aurora and clarity palettes of either mode. Every
// operation returns a new palette and leaves its arguments unchanged.

#include "appearance/appearance_roles.h"

#include <QPalette>

namespace veldran::appearance {

// Fixed light surfaces and inks, grey texts on disabled controls and the accent's pale
// selection. Roles it does not set (Light, Mid, Link, ...) are left unset, so they follow
// the application palette wherever the palette is installed.
QPalette light_palette(const AccentColors &accent);

// A copy of `palette` with Highlight, HighlightedText, Link and LinkVisited in every group
// taken from the accent.
QPalette apply_accent_to_palette(const QPalette &palette, const AccentColors &accent);

// The aurora and clarity palettes: the light palette (light) or a copy of the stored dark
// palette (dark) under the style's surfaces in the Active and Inactive groups and its
// selection and link colours in every group. `surface` must be the style's roles for the
// same mode.
QPalette aurora_palette(bool light, const SurfaceRoles &surface, const AccentColors &accent,
                        const QPalette &dark_palette);
QPalette clarity_palette(bool light, const SurfaceRoles &surface, const AccentColors &accent,
                         const QPalette &dark_palette);

}  // namespace veldran::appearance
