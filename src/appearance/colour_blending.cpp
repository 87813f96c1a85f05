#include "appearance/colour_blending.h"

#include "base/python_number.h"
#include "base/veldran_brand.h"

#include <algorithm>
#include <cmath>

namespace veldran::appearance {

namespace {

int blended_channel(int first, int second, double ratio)
{
    // Written as the blend is defined, so the halves fall where the rounding expects them.
    return static_cast<int>(py::round_half_even(first * (1.0 - ratio) + second * ratio));
}

double linearised(double channel)
{
    if (channel <= 0.04045) {
        return channel / 12.92;
    }
    return std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

QColor blend_colors(const QColor &first, const QColor &second, double second_ratio)
{
    // This argument order keeps NaN at 1.0, where std::clamp would pass it through.
    const double ratio = std::max(0.0, std::min(1.0, second_ratio));
    return QColor(blended_channel(first.red(), second.red(), ratio),
                  blended_channel(first.green(), second.green(), ratio),
                  blended_channel(first.blue(), second.blue(), ratio));
}

double relative_luminance(const QColor &colour)
{
    return 0.2126 * linearised(colour.redF()) + 0.7152 * linearised(colour.greenF()) +
           0.0722 * linearised(colour.blueF());
}

double contrast_ratio(const QColor &first, const QColor &second)
{
    const double a = relative_luminance(first);
    const double b = relative_luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor legible_on(const QColor &ink, std::initializer_list<QColor> surfaces, double ratio)
{
    if (surfaces.size() == 0) {
        return ink;
    }
    const bool darken = relative_luminance(*surfaces.begin()) > CONTRAST_TEXT_LUMINANCE_CROSSOVER;
    const auto stands_out = [&surfaces, ratio](const QColor &colour) {
        return std::all_of(surfaces.begin(), surfaces.end(), [&colour, ratio](const QColor &surface) {
            return contrast_ratio(colour, surface) >= ratio;
        });
    };
    const qreal hue = std::max<qreal>(0.0, ink.hslHueF());  // -1 for a grey
    QColor shown = ink;
    for (int step = 1; step <= 100 && !stands_out(shown); ++step) {
        const qreal lightness =
            std::max<qreal>(0.0, std::min<qreal>(1.0, ink.lightnessF() + (darken ? -0.01 : 0.01) * step));
        shown = QColor::fromHslF(hue, ink.hslSaturationF(), lightness).toRgb();
    }
    return shown;
}

IndicatorInks indicator_inks(const QColor &surface, const QColor &field, const QColor &border, const QColor &accent)
{
    // The surface roles' border is a divider's shade, 1.1 to 2.4:1 from the cards, and the
    // accent on a dark card 2.3:1: a box drawn in them was all but invisible. A thin outline
    // round a small box or ring is smoothed at its corners and curves, which the eye sees
    // paler than its ink: it is drawn as deep as text.
    const QColor checked = legible_on(accent, {surface, field}, LEGIBLE_GLYPH_CONTRAST);
    return {field, legible_on(border, {surface, field}, TEXT_CONTRAST_MINIMUM), checked, readable_text_color(checked)};
}

QColor readable_text_color(const QColor &background)
{
    if (relative_luminance(background) > CONTRAST_TEXT_LUMINANCE_CROSSOVER) {
        return QColor(QStringLiteral("#000000"));
    }
    return QColor(QStringLiteral("#FFFFFF"));
}

QString upper_hex(const QColor &colour) { return colour.name(QColor::HexRgb).toUpper(); }

std::optional<QString> normalize_custom_accent(const QColor &value)
{
    if (!value.isValid()) {
        return std::nullopt;
    }
    const QString text = upper_hex(value);
    if (text == QLatin1String(VELDRAN_ACCENT_COLOR)) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> normalize_custom_accent(const QString &value)
{
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return normalize_custom_accent(QColor(value));
}

std::optional<QString> normalize_custom_accent(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor) {
        return normalize_custom_accent(value.value<QColor>());
    }
    if (value.userType() == QMetaType::QString) {
        return normalize_custom_accent(value.toString());
    }
    // None, numbers, flags, lists and bytes: their text is never a colour name.
    return std::nullopt;
}

}  // namespace veldran::appearance
