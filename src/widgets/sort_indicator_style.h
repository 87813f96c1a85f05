#pragma once

// A header's sort indicator that points the way its column's values run: down while they
// fall, up while they rise. The header hands its style "sort up" for a descending column,
// and the platform style draws that as an upward arrow, so a list of falling counts read
// as a rising one. The chevron is the one the statistics and comparison headers paint, so
// every result table shows an order alike.

#include <QProxyStyle>

namespace veldran::widgets {

// The application's style, drawing a header's sort indicator as that chevron, in the
// header's calmChevronColour (its theme's heading ink) where it has one.
class SortIndicatorStyle : public QProxyStyle {
    Q_OBJECT

public:
    // One for the program, deleted with the application after its windows.
    static SortIndicatorStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    SortIndicatorStyle() = default;
};

}  // namespace veldran::widgets
