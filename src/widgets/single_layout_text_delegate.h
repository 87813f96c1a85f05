#pragma once

// An item delegate whose cells look exactly as the standard delegate paints them, at a
// fraction of the text-shaping cost. The style lays out a cell's text several times on
// its way to drawing it (to size it, to elide it, to elide its last line, to draw it);
// this delegate lets the style paint the cell without its text and draws the text from a
// single layout, laying it out again only for a cell whose text must be elided.
//
// Cells it cannot reproduce pixel for pixel (an icon, a check box, the focused cell, an
// editor open, another style) are left to the standard delegate unchanged.

#include <QStyledItemDelegate>

class SingleLayoutTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A cell that wraps anywhere is as tall as its lines at the cell's width.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // True when a cell with this option (after initStyleOption) has its text drawn here
    // rather than by the style.
    static bool draws_text_itself(const QStyleOptionViewItem &option);

protected:
    // Off, a word wider than its cell runs past it as the style draws it; on, it breaks
    // where it must.
    void set_wraps_anywhere(bool anywhere) { wraps_anywhere_ = anywhere; }

private:
    bool wraps_anywhere_ = false;
};
