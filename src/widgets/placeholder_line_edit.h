#pragma once

// A line edit that never gets narrower than its placeholder: its least width is the
// placeholder's in the font it is drawn in, with the style's frame and margins, so a bar
// that gives way still shows the hint whole.

#include <QLineEdit>

class PlaceholderLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    QSize minimumSizeHint() const override;
};
