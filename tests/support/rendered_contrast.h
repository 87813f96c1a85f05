#pragma once

// How well a control stands out in a picture of it, measured on the pixels a person sees:
// the contrast ratio of the WCAG, a check box's or radio button's indicator against what it
// is drawn on, a text's ink against its background, and the ink of a line edit's hint.
//
// Header only: the support library itself links QtCore alone.

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace veldran::test {

// Interface components (an indicator against what it is drawn on) and normal text.
inline constexpr double COMPONENT_CONTRAST = 3.0;
inline constexpr double TEXT_CONTRAST = 4.5;

inline double relative_luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

inline double contrast_ratio(const QColor &first, const QColor &second)
{
    const double a = relative_luminance(first);
    const double b = relative_luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour most pixels of `region` have (pixels inside `left_out` not counted): the
// surface under whatever is drawn on it.
inline QColor dominant_colour(const QImage &image, const QRect &region, const QRect &left_out = QRect())
{
    QHash<QRgb, int> counts;
    const QRect inside = region.intersected(image.rect());
    QRgb best = 0;
    int most = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (left_out.contains(x, y)) {
                continue;
            }
            const QRgb pixel = image.pixel(x, y) | 0xFF000000U;
            const int count = ++counts[pixel];
            if (count > most) {
                most = count;
                best = pixel;
            }
        }
    }
    return most == 0 ? QColor() : QColor::fromRgb(best);
}

// The contrasts against `background` of the pixels of `region`, highest first.
inline std::vector<double> contrasts_against(const QImage &image, const QRect &region, const QColor &background)
{
    std::vector<double> out;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            out.push_back(contrast_ratio(QColor::fromRgb(image.pixel(x, y)), background));
        }
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

struct RenderedContrast {
    double ratio = 0;
    QColor ink;
    QColor background;
};

// An indicator is seen by its outline or its fill: at least a sixth of its square (about
// what a one-pixel outline covers) must stand out from the ring of pixels just outside it.
inline RenderedContrast indicator_contrast(const QImage &image, const QRect &indicator)
{
    const QRect ring = indicator.adjusted(-3, -3, 3, 3);
    const QColor background = dominant_colour(image, ring, indicator);
    const std::vector<double> contrasts = contrasts_against(image, indicator, background);
    if (!background.isValid() || contrasts.empty()) {
        return {};
    }
    const std::size_t stroke = contrasts.size() / 6;
    // The ink: the colour of the pixel that reaches that contrast.
    QColor ink;
    const QRect inside = indicator.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom() && !ink.isValid(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (contrast_ratio(QColor::fromRgb(image.pixel(x, y)), background) == contrasts[stroke]) {
                ink = QColor::fromRgb(image.pixel(x, y));
                break;
            }
        }
    }
    return {contrasts[stroke], ink, background};
}

// A text's ink is its strongest strokes: the contrast a few pixels of `region` reach
// against the colour most of it has. Anti-aliased edges only ever fall short of it.
inline RenderedContrast text_contrast(const QImage &image, const QRect &region)
{
    const QColor background = dominant_colour(image, region);
    const std::vector<double> contrasts = contrasts_against(image, region, background);
    if (!background.isValid() || contrasts.size() < 3) {
        return {};
    }
    const double ratio = contrasts[2];
    QColor ink;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom() && !ink.isValid(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (contrast_ratio(QColor::fromRgb(image.pixel(x, y)), background) == ratio) {
                ink = QColor::fromRgb(image.pixel(x, y));
                break;
            }
        }
    }
    return {ratio, ink, background};
}

// Where a check box or radio button draws its indicator, in its own coordinates.
inline QRect indicator_rect(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<const QRadioButton *>(button) != nullptr;
    return button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                           &option, button);
}

}  // namespace veldran::test
