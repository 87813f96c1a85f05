#pragma once

// The contour of a RoundedClipFrame painted above the frame's children. It keeps no
// colours of its own and lets every mouse event through to the widgets beneath.

#include <QPen>
#include <QWidget>

class RoundedClipFrame;

class RoundedClipOutline : public QWidget {
    Q_OBJECT

public:
    explicit RoundedClipOutline(RoundedClipFrame *owner);

    // Cosmetic unless a glass card sits on a dark background, where a scaled pen reads
    // better against the glass rim.
    QPen contour_pen() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RoundedClipFrame *owner_;
};
