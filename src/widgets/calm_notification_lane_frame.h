#pragma once

#include <QColor>
#include <QFrame>

// A frame that paints its own rounded card: the fill and a one-pixel outline, antialiased
// and half a pixel inside its rectangle so the outline stays sharp. The toast lane floats
// over the workspace on it; style sheets only clear the standard background.
class CalmNotificationLaneFrame : public QFrame {
    Q_OBJECT

public:
    explicit CalmNotificationLaneFrame(double radius = 12.0, QWidget *parent = nullptr);

    // Keeps copies of both colours and repaints: `background` fills the card and
    // `top_border` outlines it all round.
    void set_colours(const QColor &background, const QColor &top_border);

    double radius() const { return radius_; }
    QColor fill_colour() const { return fill_; }
    QColor outline_colour() const { return outline_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double radius_;
    QColor fill_ = QColor(QStringLiteral("#171B20"));
    QColor outline_ = QColor(0, 0, 0, 0);
};
