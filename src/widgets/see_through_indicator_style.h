#pragma once

// A check box's box on a see-through surface. The platform style takes the box's outline
// from the palette's window colour and fills it with the base colour; a transparent
// background, which several of the window's sheets give, leaves both without colour, so an
// unticked box drew nothing but the shading along its top. The colours of the widget's
// window stand in for them.

#include <QPalette>
#include <QProxyStyle>

class QWidget;

namespace veldran::widgets {

// `palette` with the window and base colours of `widget`'s window when its window colour
// is transparent; `palette` itself otherwise or without a widget.
QPalette indicator_palette(const QPalette &palette, const QWidget *widget);

// The application's style, drawing a check box's box with that palette.
class SeeThroughIndicatorStyle : public QProxyStyle {
    Q_OBJECT

public:
    // One for the program, deleted with the application after its windows.
    static SeeThroughIndicatorStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    SeeThroughIndicatorStyle() = default;
};

}  // namespace veldran::widgets
