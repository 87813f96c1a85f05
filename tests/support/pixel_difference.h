#pragma once

// Header only: the support library itself links QtCore alone.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdlib>

namespace veldran::test {

// Empty when both images have the same size and pixels; else where the first pixel, in
// reading order, differs and its two colours, for a failure message.
inline QString first_pixel_difference(const QImage &expected, const QImage &actual)
{
    if (expected.size() != actual.size()) {
        return QStringLiteral("sizes differ: expected %1x%2, actual %3x%4")
            .arg(expected.width())
            .arg(expected.height())
            .arg(actual.width())
            .arg(actual.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return QStringLiteral("first difference at (%1, %2): expected #%3, actual #%4")
                    .arg(x)
                    .arg(y)
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'));
            }
        }
    }
    return QString();
}

// The smallest rectangle holding every pixel in which two images of one size differ; empty
// when they are equal.
inline QRect differing_region(const QImage &first, const QImage &second)
{
    QRect region;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (first.pixel(x, y) != second.pixel(x, y)) {
                region |= QRect(x, y, 1, 1);
            }
        }
    }
    return region;
}

// How far apart two colours are: the sum of their red, green and blue differences.
inline int colour_distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace veldran::test
