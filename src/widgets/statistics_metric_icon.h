#pragma once

// The glyph of one corpus statistic on the overview cards: letters for the word counts,
// an outlined line drawing for texts, speakers and lexical diversity. The glyph keeps its
// pixel size and sits centred in whatever rectangle the label has; the line stays 1.45 px
// wide although the drawing is scaled to its box.

#include <QColor>
#include <QLabel>

class StatisticsMetricIcon : public QLabel {
    Q_OBJECT

public:
    explicit StatisticsMetricIcon(const QString &kind, QWidget *parent = nullptr);

    void set_colour(const QColor &colour);
    QString kind() const { return kind_; }
    QColor accent() const { return accent_; }

    // A width × height box about the rectangle's integer centre, with exact halves.
    static QRectF _centred_rect(const QRect &widget_rect, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QString kind_;
    QColor accent_;
};
