#pragma once

// A text menu button with a small chevron near its right end, drawn over the button's
// normal look and centred on its middle pixel row, whatever the text.

#include <QToolButton>

class CalmChevronToolButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    // The chevron takes the colour named by `calmChevronColour`; the boolean false in
    // `calmChevronVisible` leaves it out (any other value, 0 included, shows it).
    void paintEvent(QPaintEvent *event) override;
};
