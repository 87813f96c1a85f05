#pragma once

// A one-pixel rule painted by hand: translucent workspace surfaces would swallow a
// style-sheet border, and clicks on it reach what lies beneath.

#include <QColor>
#include <QFrame>

class CalmHairlineFrame : public QFrame {
    Q_OBJECT

public:
    explicit CalmHairlineFrame(QWidget *parent = nullptr);

    void set_colour(const QColor &colour);
    QColor line_colour() const { return line_colour_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor line_colour_;
};
