#pragma once

// A check box's box that stands out from what it is drawn on. The platform style takes the
// box's outline from the palette's window colour, a shade the eye hardly finds on a light
// card (1.8:1) and none at all on a dark one, and fills it with the base colour; a
// transparent background, which several of the window's sheets give, leaves both without
// colour. This style draws the box itself: the colours of the widget's window stand in for
// transparent ones, and the outline is the text colour mixed into the base just as far as
// it stands out 3:1 from the base and from the window behind.

#include <QPalette>
#include <QProxyStyle>

class QPainter;
class QRect;
class QWidget;

namespace veldran::widgets {

// `palette` with the window and base colours of `widget`'s window when its window colour
// is transparent; `palette` itself otherwise or without a widget.
QPalette indicator_palette(const QPalette &palette, const QWidget *widget);

// The outline of a box drawn with `palette` (as `indicator_palette` gives it).
QColor indicator_outline(const QPalette &palette);

// The application's style, drawing check boxes' boxes, in widgets and in item views' cells,
// with those colours.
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
