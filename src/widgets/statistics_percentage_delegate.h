#pragma once

// Paints a percentage cell as a thin rounded bar with the exact value at the cell's right.
// The value comes from the item's UserRole, the number the column sorts by; the model's
// display text is never drawn.

#include <QColor>
#include <QStyledItemDelegate>

class StatisticsPercentageDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int TEXT_WIDTH = 58;

    explicit StatisticsPercentageDelegate(QObject *parent = nullptr);

    // No repaint: the view shows the colours when it next paints the cells.
    void set_colours(const QColor &track, const QColor &fill, const QColor &ink);

    // The UserRole value as painted: missing, false, non-numeric or NaN is 0; then
    // limited to 0–100.
    static double percentage_of(const QVariant &value);
    // "12.50%", whatever the locale.
    static QString percentage_text(double value);
    static QRectF bar_rect(const QRect &cell);
    static QRect text_rect(const QRect &cell);
    // The narrowest cell whose bar, at its least length, ends before the figure's box.
    static constexpr int LEAST_CELL_WIDTH = 10 + 18 + 8 + TEXT_WIDTH + 8;

    QColor track() const { return track_; }
    QColor fill() const { return fill_; }
    QColor ink() const { return ink_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor track_;
    QColor fill_;
    QColor ink_;
};
