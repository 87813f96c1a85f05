#pragma once

// The window's chosen appearance (mode, custom accent, visual style) and what follows from
// it alone: the effective mode, the signature that decides whether an appearance must be
// applied again, and the accent and surface roles of the choice.

#include "appearance/appearance_roles.h"

#include <QString>

#include <optional>

namespace veldran::appearance {

// The stored appearance read before any window exists: mode, custom accent (none for the
// native accent) and visual style.
struct AppearancePreferences {
    QString mode;
    std::optional<QString> custom_accent;
    QString visual_style;
};

struct AppearanceState {
    // The mode last applied: "dark" or "light"; "dark" until an appearance is applied.
    QString appearance_mode = QStringLiteral("dark");
    // None for the native accent, else "#RRGGBB" in upper case (normalize_custom_accent).
    std::optional<QString> custom_accent_color;
    // "calm", "aurora" or "clarity" (normalize_visual_style).
    QString visual_style = QStringLiteral("calm");
};

// The mode painting code uses: the stored mode. The window does not follow the system's
// colour scheme while it runs, so no stored mode ever stands for the system's. Every
// result but "light" counts as dark.
QString effective_appearance_mode(const AppearanceState &state);
bool is_light(const AppearanceState &state);

// The key of an applied appearance: mode, custom accent text ("" for none) and the
// normalised visual style, compared element by element.
struct AppearanceSignature {
    QString mode;
    QString accent;
    QString style;

    friend bool operator==(const AppearanceSignature &a, const AppearanceSignature &b)
    {
        return a.mode == b.mode && a.accent == b.accent && a.style == b.style;
    }
    friend bool operator!=(const AppearanceSignature &a, const AppearanceSignature &b) { return !(a == b); }
};

// The signature for a requested mode; none or an empty text takes the stored mode.
AppearanceSignature appearance_signature(const AppearanceState &state,
                                         const std::optional<QString> &mode = std::nullopt);

// The accent roles of the appearance, computed afresh.
AccentColors accent_colors(const AppearanceState &state);
// One accent role as "#RRGGBB" in upper case.
QString accent_hex(const AppearanceState &state, AccentRole role);

// The surface roles of the appearance's visual style; `light` none follows the effective
// mode, a given value asks for that mode's roles.
SurfaceRoles appearance_surface_roles(const AppearanceState &state, std::optional<bool> light = std::nullopt);

}  // namespace veldran::appearance
