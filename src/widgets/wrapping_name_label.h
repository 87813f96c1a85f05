#pragma once

// A label for a name that may be long: it wraps onto further lines at a space or a dash,
// and where a piece of the name between them is wider than the label (the date and number
// of a file name such as "2019-07-21_take3.txt"), within that piece. Its height follows
// its width; the name is drawn as plain text.

#include <QLabel>

class QTextLayout;

class WrappingNameLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingNameLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in `layout` at a contents width of `width`; the height it takes.
    int lay_out(QTextLayout &layout, int width) const;
    // What the frame and margins add round the text.
    QSize around() const;
};
