#pragma once

// The colour operations under every themed colour of the window: blending two colours,
// their contrast, choosing black or white text for a background, and the one stored form
// of a custom accent colour.

#include <QColor>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace veldran::appearance {

// Relative luminance above which text on a background is black, else white.
inline constexpr double CONTRAST_TEXT_LUMINANCE_CROSSOVER = 0.179;

// first × (1 − ratio) + second × ratio per red, green and blue channel, on the 0 to 255
// components, rounded half to even (so 0.5 gives 0 and 1.5 gives 2). The ratio is
// clamped to 0..1 (NaN reads 1). Neither alpha is used: the result is opaque. A colour
// that is not valid counts as black.
QColor blend_colors(const QColor &first, const QColor &second, double second_ratio);

// The WCAG relative luminance of a colour (alpha ignored), and the contrast ratio of two
// colours, from 1 (the same) to 21 (black on white).
double relative_luminance(const QColor &colour);
double contrast_ratio(const QColor &first, const QColor &second);

// The WCAG 2.1 least contrast of text (1.4.3) and of a control's parts (1.4.11).
inline constexpr double TEXT_CONTRAST_MINIMUM = 4.5;
inline constexpr double COMPONENT_CONTRAST_MINIMUM = 3.0;

// What a themed ink aims at against the surface it is drawn on: the WCAG 2.1 4.5:1 of text
// and 3:1 of a control's glyph, outline or indicator, each with room for the anti-aliased
// strokes of small type and thin glyphs, which the eye sees paler than their ink.
inline constexpr double LEGIBLE_TEXT_CONTRAST = 5.0;
inline constexpr double LEGIBLE_GLYPH_CONTRAST = 3.6;

// `ink` made darker (on light surfaces) or lighter (on dark ones), its hue and saturation
// kept, just as far as it stands out `ratio` from each of `surfaces`; `ink` itself when it
// already does. The side is the first surface's.
QColor legible_on(const QColor &ink, std::initializer_list<QColor> surfaces, double ratio);

// The colours a painted check box or radio button is drawn in on `surface`: its field as
// given, its outline and its checked fill made to stand out from the surface and the field
// as a control's parts must, and the mark that reads on the checked fill.
struct IndicatorInks {
    QColor field;
    QColor outline;
    QColor checked;
    QColor mark;
};
IndicatorInks indicator_inks(const QColor &surface, const QColor &field, const QColor &border, const QColor &accent);

// Black when the background's WCAG relative luminance is strictly above the crossover,
// else white. Alpha is ignored.
QColor readable_text_color(const QColor &background);

// The colour as "#RRGGBB" in upper case, alpha dropped: the form of custom accents and of
// accent role texts.
QString upper_hex(const QColor &colour);

// The stored form of a custom accent: "#RRGGBB" in upper case, or none for no accent, a
// value that is no valid colour, or the native accent (in any letter case). Any colour text
// QColor reads is accepted ("red" gives "#FF0000"); alpha is dropped.
std::optional<QString> normalize_custom_accent(const QColor &value);
std::optional<QString> normalize_custom_accent(const QString &value);
// A value as a settings store or a caller hands it over: none, a colour, a text, or
// anything else (which reads as no colour).
std::optional<QString> normalize_custom_accent(const QVariant &value);
inline std::optional<QString> normalize_custom_accent(const char *value)
{
    return normalize_custom_accent(QString::fromUtf8(value));
}
inline std::optional<QString> normalize_custom_accent(const std::optional<QString> &value)
{
    return value ? normalize_custom_accent(*value) : std::nullopt;
}

}  // namespace veldran::appearance
