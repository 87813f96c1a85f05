// The window's appearance: its chosen mode, accent and visual style and the colours that
// follow from them.

#include "window/main_window.h"

using veldran::appearance::AccentColors;
using veldran::appearance::AccentRole;
using veldran::appearance::SurfaceRoles;

// These accessors keep no copies: each call works from the appearance value as it stands, so there
// is nothing to refresh after it changes.
QString Main::effective_appearance_mode() const { return veldran::appearance::effective_appearance_mode(appearance); }

bool Main::is_aurora() const { return veldran::appearance::is_aurora(appearance.visual_style); }

bool Main::is_clarity() const { return veldran::appearance::is_clarity(appearance.visual_style); }

AccentColors Main::accent_colors() const { return veldran::appearance::accent_colors(appearance); }

QString Main::accent_hex(AccentRole role) const { return veldran::appearance::accent_hex(appearance, role); }

// An absent light value is passed on unfilled, so what it stands for is settled in the free
// function and not here.
SurfaceRoles Main::appearance_surface_roles(std::optional<bool> light) const
{
    return veldran::appearance::appearance_surface_roles(appearance, light);
}

QString Main::visual_style() const { return appearance.visual_style; }
