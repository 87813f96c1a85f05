#pragma once

// The delegate of a result table's first column. It paints the cell as the standard
// delegate does (through the single-layout text painter, with the same pixels) but never
// with a focus rectangle, marks a selected row with a 3 px bar in the accent colour along
// the cell's left edge, and answers a tooltip request with the cell's whole text only when
// that text does not fit the cell; otherwise it hides any tooltip, so cells that show
// their text in full never repeat it.

#include "widgets/single_layout_text_delegate.h"

#include <QColor>

class StatisticsPrimaryDelegate : public SingleLayoutTextDelegate {
    Q_OBJECT

public:
    static constexpr int BAR_WIDTH = 3;
    // The room the cell gives its text: its width less this, never below 0.
    static constexpr int TEXT_INSET = 12;

    explicit StatisticsPrimaryDelegate(QObject *parent = nullptr);

    // Stores the accent; repaints the parent's viewport when the parent is an item view.
    void set_colour(const QColor &colour);
    QColor accent() const { return accent_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // For a tooltip request, true when the text was shown (in the window's own tooltip
    // popup when it has one, else the platform's), false when every tooltip was hidden;
    // other events go to the base delegate.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // A display value as text, as Python's str(value or "") gives it: a value that tests
    // false (missing, 0, 0.0, false, "") gives ""; 1.0 gives "1.0" and true "True".
    static QString tooltip_text(const QVariant &value);

private:
    QColor accent_;
};
