/*
 * Supplies the interface's colours from a style text, a mode and an accent. Style texts are
 * reduced to one of three styles, with calm as the fallback. Accent roles are calculated by
 * blending one base colour toward white or black, while surface roles are picked from fixed
 * palettes by style and mode. The name tables and the palette helper work by position, so their
 * order must follow the enums and the SurfaceRoles members.
 */
#include "appearance/appearance_roles.h"

#include "appearance/colour_blending.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"

namespace veldran::appearance {

// ---- Visual styles ------------------------------------------------------------------------

QString normalize_visual_style(const QString &value)
{
    const QString folded = qstring_from_code_points(unicode::casefold(code_points_of(value)));
    if (folded == QLatin1String("aurora") || folded == QLatin1String("clarity")) {
        return folded;
    }
    return QStringLiteral("calm");
}

// The type is tested before the conversion because toString also converts byte arrays: bytes
// spelling "aurora" still give calm.
QString normalize_visual_style(const QVariant &value)
{
    if (value.userType() == QMetaType::QString) {
        return normalize_visual_style(value.toString());
    }
    // None, numbers, flags, lists and bytes: their text is never a style name.
    return QStringLiteral("calm");
}

// Does no folding of its own, so raw text must pass through normalize_visual_style first.
VisualStyle visual_style_of(const QString &visual_style)
{
    if (visual_style == QLatin1String("aurora")) {
        return VisualStyle::aurora;
    }
    if (visual_style == QLatin1String("clarity")) {
        return VisualStyle::clarity;
    }
    return VisualStyle::calm;
}

// ---- Accent roles -------------------------------------------------------------------------

namespace {

// Indexed by the enumerator's value, so the order must match AccentRole. A list shorter than the
// array size would still compile and leave null pointers at its end.
const std::array<const char *, 13> ACCENT_ROLE_NAMES = {
    "base",      "hover",  "pressed", "deep_pressed", "token_dark", "soft",       "soft_hover",
    "deep_text", "border", "on_base", "on_active",    "on_hover",   "on_pressed",
};

const QColor WHITE(QStringLiteral("#FFFFFF"));
const QColor BLACK(QStringLiteral("#000000"));

}  // namespace

QString accent_role_name(AccentRole role) { return QString::fromLatin1(ACCENT_ROLE_NAMES[static_cast<size_t>(role)]); }

// The match is exact and case-sensitive: "Base" gives none.
std::optional<AccentRole> accent_role_from_name(const QString &name)
{
    for (AccentRole role : ACCENT_ROLES) {
        if (name == QLatin1String(ACCENT_ROLE_NAMES[static_cast<size_t>(role)])) {
            return role;
        }
    }
    return std::nullopt;
}

// The reference points into this object and is valid only as long as the object lives.
const QColor &AccentColors::role(AccentRole which) const
{
    switch (which) {
    case AccentRole::base:
        return base;
    case AccentRole::hover:
        return hover;
    case AccentRole::pressed:
        return pressed;
    case AccentRole::deep_pressed:
        return deep_pressed;
    case AccentRole::token_dark:
        return token_dark;
    case AccentRole::soft:
        return soft;
    case AccentRole::soft_hover:
        return soft_hover;
    case AccentRole::deep_text:
        return deep_text;
    case AccentRole::border:
        return border;
    case AccentRole::on_base:
        return on_base;
    case AccentRole::on_active:
        return on_active;
    case AccentRole::on_hover:
        return on_hover;
    case AccentRole::on_pressed:
        return on_pressed;
    }
    // Reached only by a value outside the enumerators; with no default case above, a compiler can
    // point out a role left unhandled.
    return base;
}

// Each ratio is the share of white or black in the mix, worked out per channel.
AccentColors accent_colors_for_base(const QColor &base)
{
    AccentColors colours;
    colours.base = base;
    // A channel of 100 becomes 100 * 0.18 + 255 * 0.82 = 227.1, so 227: a pale tint, not a slight
    // change of the accent.
    colours.hover = blend_colors(base, WHITE, 0.82);
    // A channel of 200 becomes 120 here and 104 in deep_pressed.
    colours.pressed = blend_colors(base, BLACK, 0.4);
    colours.deep_pressed = blend_colors(base, BLACK, 0.48);
    // Lighter than the base: a channel of 100 becomes 152.7, rounded to 153.
    colours.token_dark = blend_colors(base, WHITE, 0.34);
    colours.soft = blend_colors(base, WHITE, 0.82);
    colours.soft_hover = blend_colors(base, WHITE, 0.72);
    colours.deep_text = blend_colors(base, BLACK, 0.55);
    colours.border = blend_colors(base, WHITE, 0.62);
    // Chosen by the luminance of the base. on_active below starts from the same choice, so the two
    // differ only when the text is black.
    colours.on_base = readable_text_color(base);
    // The light text on a black-text accent is softened a little.
    colours.on_active = readable_text_color(base) == BLACK ? QColor(QStringLiteral("#111111")) : WHITE;
    // The hover fill is pale, so its text is the dark shade of the accent; deep_text must be set
    // before this line.
    colours.on_hover = colours.deep_text;
    // Measured against the pressed fill and not the base, since the added black can turn the
    // choice from black text to white.
    colours.on_pressed = readable_text_color(colours.pressed);
    return colours;
}

QColor accent_base(const QString &visual_style, const QString &effective_mode,
                   const std::optional<QString> &custom_accent)
{
    if (is_clarity(visual_style)) {
        return QColor(effective_mode == QLatin1String("light") ? QStringLiteral("#005EA8") : QStringLiteral("#5CC8FF"));
    }
    // An empty text counts as no accent. Any other text goes to QColor unchecked, and one it
    // cannot parse gives an invalid colour, so pass texts that normalize_custom_accent has
    // returned.
    if (custom_accent && !custom_accent->isEmpty()) {
        return QColor(*custom_accent);
    }
    return QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR));
}

// ---- Surface roles ------------------------------------------------------------------------

const QString AURORA_LIGHT_CANVAS_GRADIENT =
    QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #E8EEFF,stop:0.12 #CDD8FF,stop:0.27 #E7D8FF,stop:0.40 "
                   "#F5E6FF,stop:0.52 #DDF7FF,stop:0.64 #BDEBFF,stop:0.78 #D8DCFF,stop:0.90 #F1DFFF,stop:1 #E8EEFF)");
// Uses the same nine stop positions as the light gradient and, like it, ends on the colour it
// starts with.
const QString AURORA_DARK_CANVAS_GRADIENT =
    QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #101729,stop:0.12 #182443,stop:0.27 #30204F,stop:0.40 "
                   "#40285C,stop:0.52 #173A5B,stop:0.64 #155069,stop:0.78 #26365D,stop:0.90 #3A244F,stop:1 #101729)");

namespace {

// Indexed by the enumerator's value, in the order of SurfaceRole.
const std::array<const char *, 10> SURFACE_ROLE_NAMES = {
    "canvas", "panel", "card", "reading", "field", "group", "header", "border", "ink", "muted",
};

// Fills the members by position. The nine texts after the canvas share one type, so two swapped
// arguments compile and silently swap two roles.
SurfaceRoles surface_roles(const QString &canvas, const char *panel, const char *card, const char *reading,
                           const char *field, const char *group, const char *header, const char *border,
                           const char *ink, const char *muted)
{
    return SurfaceRoles{canvas,
                        QString::fromLatin1(panel),
                        QString::fromLatin1(card),
                        QString::fromLatin1(reading),
                        QString::fromLatin1(field),
                        QString::fromLatin1(group),
                        QString::fromLatin1(header),
                        QString::fromLatin1(border),
                        QString::fromLatin1(ink),
                        QString::fromLatin1(muted)};
}

}  // namespace

QString surface_role_name(SurfaceRole role)
{
    return QString::fromLatin1(SURFACE_ROLE_NAMES[static_cast<size_t>(role)]);
}

// The reference is tied to the lifetime of this record, as with AccentColors::role.
const QString &SurfaceRoles::role(SurfaceRole which) const
{
    switch (which) {
    case SurfaceRole::canvas:
        return canvas;
    case SurfaceRole::panel:
        return panel;
    case SurfaceRole::card:
        return card;
    case SurfaceRole::reading:
        return reading;
    case SurfaceRole::field:
        return field;
    case SurfaceRole::group:
        return group;
    case SurfaceRole::header:
        return header;
    case SurfaceRole::border:
        return border;
    case SurfaceRole::ink:
        return ink;
    case SurfaceRole::muted:
        return muted;
    }
    return canvas;
}

// Clarity and aurora return inside the switch; calm, like a value outside the enumerators, falls
// through to the palettes at the end.
SurfaceRoles appearance_surface_roles(VisualStyle style, bool light)
{
    switch (style) {
    case VisualStyle::clarity:
        if (light) {
            return surface_roles(QStringLiteral("#F7F9FC"), "#FFFFFF", "#FFFFFF", "#FFFFFF", "#F0F4F8", "#E7EDF3",
                                 "#DCE5EE", "#657687", "#101820", "#344454");
        }
        return surface_roles(QStringLiteral("#0B0F14"), "#141B23", "#141B23", "#141B23", "#1B2530", "#1B2530",
                             "#24313E", "#8C9AAA", "#FFFFFF", "#D6DEE8");
    case VisualStyle::aurora:
        if (light) {
            // An alpha of 218 out of 255 lets about 15 percent of the canvas show through the
            // panel. QColor parses neither this text nor the gradient, so both are fit for style
            // sheets only.
            return surface_roles(AURORA_LIGHT_CANVAS_GRADIENT, "rgba(250,252,255,218)", "#F9FBFF", "#FDFEFF", "#FAFCFF",
                                 "#F0F4FF", "#E8EDFB", "#C5D0EE", "#20263A", "#525C72");
        }
        // The dark panel is slightly denser: 224 out of 255 lets about 12 percent through.
        return surface_roles(AURORA_DARK_CANVAS_GRADIENT, "rgba(28,35,55,224)", "#1C2437", "#171D2C", "#1C2437",
                             "#252E49", "#2B3552", "#4A587D", "#F4F6FF", "#A4AEC8");
    case VisualStyle::calm:
        break;
    }
    if (light) {
        return surface_roles(QStringLiteral("#F5F6F8"), "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#F2F2F5",
                             "#EAEBEF", "#D7DCE4", "#242933", "#5C6470");
    }
    // Fields have a shade of their own here, while in light mode they share the white of the
    // cards.
    return surface_roles(QStringLiteral("#171B20"), "#1D2329", "#1D2329", "#1D2329", "#26323D", "#252C33", "#252C33",
                         "#35424D", "#EEF2F6", "#909BA8");
}

}  // namespace veldran::appearance
