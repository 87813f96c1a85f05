#pragma once

// The visual styles and the two colour sets the interface paints with: the accent roles,
// shades of the current accent, and the surface roles, the neutral surfaces and inks of a
// visual style in light or dark mode.

#include <QColor>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace veldran::appearance {

// ---- Visual styles ------------------------------------------------------------------------

enum class VisualStyle { calm, aurora, clarity };

// "calm", "aurora" or "clarity": the full case fold of the value's text when it is one of
// the three, else "calm" (also for none, empty text and values that are no text). Nothing
// is stripped, so " aurora" is calm.
QString normalize_visual_style(const QString &value);
QString normalize_visual_style(const QVariant &value);

// The style a stored style text stands for, compared exactly: "Aurora" is calm.
VisualStyle visual_style_of(const QString &visual_style);
inline bool is_aurora(const QString &visual_style) { return visual_style_of(visual_style) == VisualStyle::aurora; }
inline bool is_clarity(const QString &visual_style) { return visual_style_of(visual_style) == VisualStyle::clarity; }

// ---- Accent roles -------------------------------------------------------------------------

// In the order the roles are listed everywhere.
enum class AccentRole {
    base,
    hover,
    pressed,
    deep_pressed,
    token_dark,
    soft,
    soft_hover,
    deep_text,
    border,
    on_base,
    on_active,
    on_hover,
    on_pressed,
};
inline constexpr std::array<AccentRole, 13> ACCENT_ROLES = {
    AccentRole::base,       AccentRole::hover,   AccentRole::pressed,    AccentRole::deep_pressed,
    AccentRole::token_dark, AccentRole::soft,    AccentRole::soft_hover, AccentRole::deep_text,
    AccentRole::border,     AccentRole::on_base, AccentRole::on_active,  AccentRole::on_hover,
    AccentRole::on_pressed,
};
// The role's key, "base" to "on_pressed".
QString accent_role_name(AccentRole role);
// The role of a key; none for a text that is no role.
std::optional<AccentRole> accent_role_from_name(const QString &name);

// The accent and its shades. `base` is the accent; the next eight are `base` blended
// toward white or black; the `on_` roles are text colours for the matching fills.
struct AccentColors {
    QColor base;
    QColor hover;
    QColor pressed;
    QColor deep_pressed;
    QColor token_dark;
    QColor soft;
    QColor soft_hover;
    QColor deep_text;
    QColor border;
    QColor on_base;
    QColor on_active;
    QColor on_hover;
    QColor on_pressed;

    const QColor &role(AccentRole which) const;
};

// Every role derived from one accent colour.
AccentColors accent_colors_for_base(const QColor &base);

// The accent of an appearance: a fixed blue per mode in the clarity style (the custom
// accent is ignored there), else the custom accent, or the native accent when there is
// none. Any mode but "light" is dark.
QColor accent_base(const QString &visual_style, const QString &effective_mode,
                   const std::optional<QString> &custom_accent);

// ---- Surface roles ------------------------------------------------------------------------

enum class SurfaceRole { canvas, panel, card, reading, field, group, header, border, ink, muted };
inline constexpr std::array<SurfaceRole, 10> SURFACE_ROLES = {
    SurfaceRole::canvas, SurfaceRole::panel,  SurfaceRole::card,   SurfaceRole::reading, SurfaceRole::field,
    SurfaceRole::group,  SurfaceRole::header, SurfaceRole::border, SurfaceRole::ink,     SurfaceRole::muted,
};
QString surface_role_name(SurfaceRole role);

// Colour texts for style sheets: "#RRGGBB", except the aurora style's `canvas` (a
// diagonal gradient) and `panel` (an rgba text with alpha out of 255).
struct SurfaceRoles {
    QString canvas;   // the window's backdrop
    QString panel;    // panels laid on it
    QString card;     // cards and popup surfaces
    QString reading;  // surfaces that hold text to read
    QString field;    // input fields and tooltips
    QString group;    // grouped controls
    QString header;   // header bands
    QString border;   // outlines
    QString ink;      // main text
    QString muted;    // secondary text

    const QString &role(SurfaceRole which) const;
};

SurfaceRoles appearance_surface_roles(VisualStyle style, bool light);

// The aurora style's canvas gradients, from the top-left to the bottom-right corner.
extern const QString AURORA_LIGHT_CANVAS_GRADIENT;
extern const QString AURORA_DARK_CANVAS_GRADIENT;

}  // namespace veldran::appearance
