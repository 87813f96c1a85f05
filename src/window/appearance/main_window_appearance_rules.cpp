// The appearance layer's colour rules, icons and style sheets, reached as operations of the
// window: one implementation each, in src/appearance and component_style_sheets.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"

#include "appearance/appearance_roles.h"
#include "appearance/colour_blending.h"
#include "appearance/curated_accent_palette.h"
#include "appearance/painted_icons.h"
#include "appearance/quiet_glass_rules.h"
#include "window/appearance/quiet_glass_control_options.h"

#include <QIcon>

namespace va = veldran::appearance;

// Passes each request for a colour, icon or style sheet straight to a free function and returns
// the answer, keeping nothing between calls. Apart from _appearance_signature, which also reads
// the shared appearance, the answers draw only on what the caller hands in.
// quiet_glass_control_qss is the one that converts its input first, turning the caller's options
// into the plain colour set that the rule takes.
std::optional<QString> Main::normalize_custom_accent(const QVariant &value)
{
    return va::normalize_custom_accent(value);
}

std::optional<QString> Main::normalize_custom_accent(const QString &value)
{
    return va::normalize_custom_accent(value);
}

QString Main::normalize_visual_style(const QVariant &value) { return va::normalize_visual_style(value); }

QString Main::normalize_visual_style(const QString &value) { return va::normalize_visual_style(value); }

QColor Main::readable_text_color(const QColor &background) { return va::readable_text_color(background); }

QIcon Main::calm_search_option_icon(const QString &kind, const QColor &off_colour, const QColor &on_colour)
{
    return va::calm_search_option_icon(kind, off_colour, on_colour);
}

QIcon Main::calm_import_action_icon(const QString &kind, const QColor &colour)
{
    return va::calm_import_action_icon(kind, colour);
}

std::vector<QColor> Main::curated_accent_palette() { return va::curated_accent_palette(); }

QString Main::transparent_light_control_style(const QWidget *widget, const QString &existing_style)
{
    // The leading :: picks the free function. Without it the name would find this method first,
    // which takes the same arguments, and it would call itself without end.
    return ::transparent_light_control_style(widget, existing_style);
}

va::AppearanceSignature Main::_appearance_signature(const std::optional<QString> &mode) const
{
    // The mode is handed on as it came, empty or not; choosing what an empty mode stands for is
    // left to the rule.
    return va::appearance_signature(appearance_shared().appearance, mode);
}

QString Main::quiet_glass_control_qss(const QStringList &object_names, const QuietGlassControlOptions &options)
{
    // Copied field by field, so a colour added to the options reaches the sheet only once it is
    // copied here as well.
    va::QuietGlassColours colours;
    colours.light = options.light.value;
    colours.aurora = options.aurora.value;
    colours.accent = options.accent.value;
    colours.selected = options.selected.value;
    colours.ink = options.ink.value;
    colours.muted = options.muted.value;
    colours.border = options.border.value;
    colours.base_surface = options.base_surface.value;
    colours.hover_surface = options.hover_surface.value;
    return va::quiet_glass_control_qss(object_names, colours);
}
