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

    // Keeps the box at least `least_width` wide and wide enough to show its prefix,
    // `widest_value` and its suffix whole beside the step buttons, in the font and style it
    // has now and after every change of either.
    void fit_width_to_value(const QString &widest_value, int least_width);
    // The width that shows `text` whole in the edit field, in the present font and style.
    int width_for_text(const QString &text) const;

    CalmSpinStepButton *up_button = nullptr;
    CalmSpinStepButton *down_button = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit_width();

    QString widest_value_;
    int least_width_ = 0;
};
