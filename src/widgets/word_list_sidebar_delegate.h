#pragma once

// The rows of the word list sidebar: the word at the left in the ink colour, its
// frequency right-aligned in a quieter colour, so the words stay readable while the
// numbers read as a discreet column. The style paints hover and selection; a selected
// row's texts turn demi-bold in the selected ink.

#include <QColor>
#include <QStyledItemDelegate>

class WordListSidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit WordListSidebarDelegate(QObject *parent = nullptr);

    // Stores the three colours; repaints the parent's viewport when the parent is an
    // item view.
    void set_colours(const QColor &ink, const QColor &muted, const QColor &selected_ink);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The frequency column's text: the value as a whole number (a fraction truncated
    // toward zero, a text read as a whole number after trimming) in groups of three
    // digits separated by ",", whatever the locale; empty for a missing value or one
    // that is no whole number, so the row shows the word alone.
    static QString frequency_text(const QVariant &frequency);

    QColor ink() const { return ink_; }
    QColor muted() const { return muted_; }
    QColor selected_ink() const { return selected_ink_; }

private:
    QColor ink_;
    QColor muted_;
    QColor selected_ink_;
};
