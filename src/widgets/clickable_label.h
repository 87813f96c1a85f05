#pragma once

// A label that works as a compact text-only control: a left-button release while it is
// enabled is a click. Where the press began and where the release happens are not
// checked, so a press dragged off the label still clicks.

#include <QLabel>

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    // Emits `clicked` before the label's own handling of the release.
    void mouseReleaseEvent(QMouseEvent *event) override;
};
