#pragma once

// The reset button inside the concordance query field. The style's clear icon is never
// quite centred in a small button, so the button draws its own cross at its exact
// geometric centre, over the hover and pressed looks the style gives it.

#include <QToolButton>

class CalmQueryClearButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    // The cross takes the colour named by the property `calmClearColour`; focused from the
    // keyboard, the button is ringed in the colour named by `calmFocusColour`, as the
    // window's other controls are.
    void paintEvent(QPaintEvent *event) override;
};
