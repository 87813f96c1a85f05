#pragma once

// A one-line label that keeps room for the widest text it will show (a running time, a
// progress figure), so the row around it does not shift as the text changes. The room is
// measured in the font the label is drawn in, which a style sheet may set after it is made.

#include <QFont>
#include <QLabel>

class ReservedWidthLabel : public QLabel {
    Q_OBJECT

public:
    ReservedWidthLabel(const QString &text, const QString &widest_text, int extra, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    // Off, an empty label asks for no more room than any empty label, so that a row can
    // give the room to what shows while no text is expected.
    void set_reserves_when_empty(bool reserves);

private:
    QString widest_text_;
    int extra_ = 0;
    bool reserves_when_empty_ = true;
    // The widest text's width, measured once for the font it was measured in: a layout asks
    // for the hint each time the shown text changes, and measuring shapes the text anew.
    mutable QFont measured_font_;
    mutable int measured_dpi_ = 0;
    mutable int measured_width_ = -1;
};
