#pragma once

// A caption that wraps onto a second line rather than widen its column: its least width is
// the wider of its two lines at the best break between words, in the font it is drawn in,
// so a narrow column shows it whole on two lines and a wide one on one.

#include <QLabel>

class TwoLineLabel : public QLabel {
    Q_OBJECT

public:
    explicit TwoLineLabel(const QString &text, QWidget *parent = nullptr);

    // The least width that shows `text` on at most two lines in `metrics`.
    static int two_line_width(const QFontMetrics &metrics, const QString &text);

    QSize minimumSizeHint() const override;
};
