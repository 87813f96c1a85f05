#pragma once

// A one-line label in a fixed-width row: when its text is wider than the room the row
// leaves it, the text is drawn a pixel size or two smaller so that it shows whole; only
// below a floor it is elided. Everything else is QLabel's.

#include <QLabel>

class FittedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The smallest pixel size the text shrinks to before it is elided.
    static constexpr int FLOOR_PIXEL_SIZE = 10;

    // The font the text is drawn in at the label's present width.
    QFont shown_font() const;
    // The text as drawn: the whole text, or elided below the floor.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
