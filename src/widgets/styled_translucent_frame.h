#pragma once

// A frame on a translucent window that paints the background its style sheet gives it.
// A translucent window paints no background of its own, the styled one included: a card
// styled white or slate showed as a hole, black on a screen without a compositor.

#include <QFrame>

class StyledTranslucentFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};
