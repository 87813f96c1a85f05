#pragma once

// The small rounded panel that opens beside a control and closes on a click elsewhere
// (the toolkit's popup behaviour): the concordance context-width editor and the scope
// details panel. Only the frame: its owner fills it, places it, shows it and recolours
// it. Colours come as colours or as style-sheet colour texts, including "rgba(r,g,b,a)"
// with alpha on the 0–255 scale.

#include <QColor>
#include <QFrame>
#include <QVariant>

class CalmContextPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr double CORNER_RADIUS = 10.0;

    explicit CalmContextPopover(QWidget *parent = nullptr);

    // A colour is copied. A text is trimmed; "rgba(" four comma-separated decimal numbers
    // ")" (lower case, as written) gives those channels truncated toward zero, every other
    // text goes to QColor's name parsing. A piece that is not a finite decimal, or a
    // channel outside 0–255, gives an invalid colour.
    static QColor _colour(const QVariant &value);
    // Both converted before either is stored; repaints.
    void set_colours(const QVariant &background, const QVariant &border);

    QColor background() const { return background_; }
    QColor border() const { return border_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor background_;
    QColor border_;
};
