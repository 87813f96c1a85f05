#pragma once

// A flat swatch of the colour being edited: no frame, no bevel, no rounding.

#include <QColor>
#include <QWidget>

class AccentColourPreview : public QWidget {
    Q_OBJECT

public:
    explicit AccentColourPreview(QWidget *parent = nullptr);

    void set_colour(const QColor &colour);
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _colour;
};
