/*
 * Answers questions about an AppearanceState by passing its fields to the role functions; nothing
 * is cached, so a caller needing several accent roles should fetch them once.
 */
#include "appearance/appearance_state.h"

#include "appearance/colour_blending.h"

namespace veldran::appearance {

QString effective_appearance_mode(const AppearanceState &state) { return state.appearance_mode; }

bool is_light(const AppearanceState &state) { return effective_appearance_mode(state) == QLatin1String("light"); }

AppearanceSignature appearance_signature(const AppearanceState &state, const std::optional<QString> &mode)
{
    AppearanceSignature signature;
    signature.mode = mode && !mode->isEmpty() ? *mode : state.appearance_mode;
    // No accent and an empty one give equal signatures, just as accent_base treats them alike.
    signature.accent = state.custom_accent_color.value_or(QString());
    signature.style = normalize_visual_style(state.visual_style);
    return signature;
}

AccentColors accent_colors(const AppearanceState &state)
{
    return accent_colors_for_base(
        accent_base(state.visual_style, effective_appearance_mode(state), state.custom_accent_color));
}

// The temporary colour set lives until the full expression ends, so the reference from role stays
// valid for upper_hex.
QString accent_hex(const AppearanceState &state, AccentRole role) { return upper_hex(accent_colors(state).role(role)); }

SurfaceRoles appearance_surface_roles(const AppearanceState &state, std::optional<bool> light)
{
    return appearance_surface_roles(visual_style_of(state.visual_style), light.value_or(is_light(state)));
}

}  // namespace veldran::appearance
