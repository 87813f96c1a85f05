#pragma once

// The hue strip beside the saturation surface: hue 359 at the top, 0 at the bottom, a
// one-pixel line at the current hue. Only the user's picks are announced; set_hue is silent.

#include <QWidget>

class AccentHuePicker : public QWidget {
    Q_OBJECT

public:
    explicit AccentHuePicker(QWidget *parent = nullptr);

    // Stores the hue modulo 360 (never negative); a fractional hue is truncated first.
    void set_hue(double hue);
    int hue() const { return _hue; }
    // The pixel row of the marker line.
    int marker_row() const;
    // Picks the hue of the point's row (clamped into the strip); the column is ignored.
    void update_from_position(const QPoint &position);

signals:
    void hueChanged(int hue);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int _hue = 330;
};
