#pragma once

// The saturation and brightness surface of the accent editor: one hue's colours, white at
// the top left, the pure hue at the top right and black along the bottom, with a ring at
// the current pick. Only the user's picks are announced; set_colour is silent, so the
// owner can push every colour back without starting a loop.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QWidget>

class AccentSaturationValuePicker : public QWidget {
    Q_OBJECT

public:
    explicit AccentSaturationValuePicker(QWidget *parent = nullptr);

    // Takes the colour's hue (an achromatic colour counts as hue 0), saturation and value.
    void set_colour(const QColor &colour);
    QColor current_colour() const;
    // Picks the saturation and value under the point (clamped into the surface).
    void update_from_position(const QPoint &position);

    int hue() const { return _hue; }
    int saturation() const { return _saturation; }
    int value() const { return _value; }
    // The centre of the ring, in widget pixels.
    QPointF marker_centre() const;

signals:
    void colourChanged(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int _hue = 330;
    int _saturation = 220;
    int _value = 194;
};
