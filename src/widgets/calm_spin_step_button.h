#pragma once

// A step button that paints only a chevron and, under the pointer, a rounded highlight:
// the style's own arrow buttons do not follow the workspaces' light and dark looks.

#include <QColor>
#include <QToolButton>

class CalmSpinStepButton : public QToolButton {
    Q_OBJECT

public:
    // A negative direction draws the up chevron, any other the down chevron.
    explicit CalmSpinStepButton(int direction, QWidget *parent = nullptr);

    void set_colours(const QColor &arrow, const QColor &hover);

    // The chevron's three points for a button of `size`, about its integer centre.
    static QPolygonF chevron(const QSize &size, int step_direction);

    int direction;
    QColor arrow_colour;
    QColor hover_colour;

protected:
    void paintEvent(QPaintEvent *event) override;
};
