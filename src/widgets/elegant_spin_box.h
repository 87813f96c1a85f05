#pragma once

// The integer field of the numeric settings: the style's arrow buttons give way to two
// painted step buttons laid over the field's right end, which repeat while held and never
// take the focus. The field's own frame and text stay with the page's style sheets.

#include <QSpinBox>

class CalmSpinStepButton;

class ElegantSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit ElegantSpinBox(QWidget *parent = nullptr);

    // "light" exactly selects the light step buttons; anything else the dark ones.
    void set_appearance_mode(const QString &mode);

    CalmSpinStepButton *up_button = nullptr;
    CalmSpinStepButton *down_button = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
