/*
 * Builds the window palettes in layers: a base palette first, then the surface colours of a style,
 * then the accent colours. The light palette is made from fixed colours, while the dark forms
 * start from a copy of the palette the caller passes in. Later setColor calls overwrite earlier
 * ones for the same group and role, so the order of the layers decides the result. No state is
 * kept between calls.
 */
#include "appearance/window_palettes.h"

#include <QColor>

#include <initializer_list>

namespace veldran::appearance {

namespace {

// The groups are listed so that one loop also reaches Disabled; a role set through this list loses
// whatever the base palette held for disabled widgets.
constexpr QPalette::ColorGroup ALL_GROUPS[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

void set_in_every_group(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    for (QPalette::ColorGroup group : ALL_GROUPS) {
        palette.setColor(group, role, colour);
    }
}

// The colour is text for QColor's string constructor, such as #E8EEFF. A style sheet form such as
// rgba(20,28,49,200) is not understood there and would give an invalid colour.
struct RoleColour {
    QPalette::ColorRole role;
    QString colour;
};

// The roles of the Active and Inactive groups; Disabled keeps the base palette's.
void set_active_and_inactive(QPalette &palette, std::initializer_list<RoleColour> roles)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const RoleColour &entry : roles) {
            palette.setColor(group, entry.role, QColor(entry.colour));
        }
    }
}

// The accent matters in light mode alone: the dark branch returns the caller's palette as it is,
// and the callers below then set their own selection colours over it.
QPalette style_base_palette(bool light, const AccentColors &accent, const QPalette &dark_palette)
{
    return light ? light_palette(accent) : QPalette(dark_palette);
}

}  // namespace

QPalette light_palette(const AccentColors &accent)
{
    QPalette palette;
    const auto colour = [](const char *text) { return QColor(QString::fromLatin1(text)); };
    set_in_every_group(palette, QPalette::Window, colour("#F3F4F7"));
    set_in_every_group(palette, QPalette::WindowText, colour("#202124"));
    set_in_every_group(palette, QPalette::Base, colour("#ffffff"));
    set_in_every_group(palette, QPalette::AlternateBase, colour("#F8F8FA"));
    set_in_every_group(palette, QPalette::Text, colour("#202124"));
    set_in_every_group(palette, QPalette::Button, colour("#E4E6EB"));
    set_in_every_group(palette, QPalette::ButtonText, colour("#202124"));
    set_in_every_group(palette, QPalette::ToolTipBase, colour("#ffffff"));
    set_in_every_group(palette, QPalette::ToolTipText, colour("#202124"));
    set_in_every_group(palette, QPalette::PlaceholderText, colour("#989CA5"));
    // These must follow the calls that fill every group. Disabled WindowText, for example, is
    // first set to #202124 with the other groups and then to #A4A8B0 here; in the reverse order
    // the grey would be lost.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour("#A4A8B0"));
    palette.setColor(QPalette::Disabled, QPalette::Text, colour("#A4A8B0"));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour("#A4A8B0"));
    palette.setColor(QPalette::Disabled, QPalette::Button, colour("#E0E3E8"));
    set_in_every_group(palette, QPalette::Highlight, accent.soft);
    set_in_every_group(palette, QPalette::HighlightedText, accent.deep_text);
    return palette;
}

QPalette apply_accent_to_palette(const QPalette &palette, const AccentColors &accent)
{
    QPalette accented(palette);
    // A fill and its text come from the same accent pair, base with on_base; changing one alone
    // can make selected text unreadable.
    set_in_every_group(accented, QPalette::Highlight, accent.base);
    set_in_every_group(accented, QPalette::HighlightedText, accent.on_base);
    set_in_every_group(accented, QPalette::Link, accent.base);
    set_in_every_group(accented, QPalette::LinkVisited, accent.deep_text);
    return accented;
}

QPalette aurora_palette(bool light, const SurfaceRoles &surface, const AccentColors &accent,
                        const QPalette &dark_palette)
{
    QPalette palette = style_base_palette(light, accent, dark_palette);
    // The gradient canvas cannot be a palette colour: a fixed tint of it stands in.
    set_active_and_inactive(palette,
                            {
                                {QPalette::Window, light ? QStringLiteral("#E8EEFF") : QStringLiteral("#141C31")},
                                {QPalette::WindowText, surface.ink},
                                {QPalette::Base, surface.reading},
                                {QPalette::AlternateBase, surface.reading},
                                {QPalette::Text, surface.ink},
                                {QPalette::Button, surface.header},
                                {QPalette::ButtonText, surface.ink},
                                {QPalette::ToolTipBase, surface.field},
                                {QPalette::ToolTipText, surface.ink},
                            });
    // The selection is set for Disabled too, which the surfaces above leave alone. Light mode puts
    // deep_text on the soft fill, as light_palette does; dark mode puts on_base on the base
    // accent.
    set_in_every_group(palette, QPalette::Highlight, light ? accent.soft : accent.base);
    set_in_every_group(palette, QPalette::HighlightedText, light ? accent.deep_text : accent.on_base);
    return palette;
}

QPalette clarity_palette(bool light, const SurfaceRoles &surface, const AccentColors &accent,
                         const QPalette &dark_palette)
{
    QPalette palette = style_base_palette(light, accent, dark_palette);
    set_active_and_inactive(palette, {
                                         {QPalette::Window, surface.canvas},
                                         {QPalette::WindowText, surface.ink},
                                         {QPalette::Base, surface.reading},
                                         {QPalette::AlternateBase, surface.field},
                                         {QPalette::Text, surface.ink},
                                         {QPalette::Button, surface.header},
                                         {QPalette::ButtonText, surface.ink},
                                         {QPalette::ToolTipBase, surface.field},
                                         {QPalette::ToolTipText, surface.ink},
                                         {QPalette::PlaceholderText, surface.muted},
                                     });
    // Unlike aurora, both modes use the base accent here, so in light mode this replaces the soft
    // selection that light_palette put in.
    set_in_every_group(palette, QPalette::Highlight, accent.base);
    set_in_every_group(palette, QPalette::HighlightedText, accent.on_base);
    set_in_every_group(palette, QPalette::Link, accent.base);
    set_in_every_group(palette, QPalette::LinkVisited, accent.pressed);
    return palette;
}

}  // namespace veldran::appearance
