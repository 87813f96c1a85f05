#pragma once

// The glyph of one corpus statistic on the overview cards: letters for the word counts,
// an outlined line drawing for texts, speakers and lexical diversity. The glyph keeps its
// pixel size and sits centred in whatever rectangle the label has; the line stays 1.45 px
// wide although the drawing is scaled to its box.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>

#include <optional>

class StatisticsMetricIcon : public QLabel {
    Q_OBJECT

public:
    explicit StatisticsMetricIcon(const QString &kind, QWidget *parent = nullptr);

    void set_colour(const QColor &colour);
    QString kind() const { return kind_; }
    QColor accent() const { return accent_; }

    // The font of the glyph's letters; none for a line drawing.
    std::optional<QFont> letters_font() const;

    // A width × height box about the rectangle's integer centre, with exact halves.
    static QRectF _centred_rect(const QRect &widget_rect, double width, double height);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QString kind_;
    QColor accent_;
    // The letters' font as a paint resolves it, held between paints: a painter's font is
    // its own, let go after the paint, and Qt's font cache dropped it unused after some
    // seconds, so that the glyph's next paint looked it up among the system's fonts again
    // (about 1.5 ms a font).
    std::optional<QFontMetricsF> letters_held_;
};
