#pragma once

// A tool bar's row of controls that breaks onto further rows when the bar is narrower than
// the row: items keep their order and their size hints, left to right, and an item or a
// stretch with a stretch factor gives way down to its least width, or takes the room its
// row leaves. The bar's least width is its widest control's, so the bar never forces its
// window wider; its height follows its width.

#include <QBoxLayout>
#include <QLayout>
#include <QList>

class WrappingBarLayout : public QLayout {
    Q_OBJECT

public:
    explicit WrappingBarLayout(QWidget *parent = nullptr);
    ~WrappingBarLayout() override;

    // Moves the items of `row`'s box layout, in their order and with their stretches, into
    // a wrapping layout that takes its place, with its margins and spacing; the row's height
    // then follows its width. `layout` is deleted.
    static WrappingBarLayout *take_over(QWidget *row, QBoxLayout *layout);

    void add_widget(QWidget *widget, int stretch = 0);
    void add_stretch(int stretch = 1);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // The number of rows the items take in a bar `width` wide.
    int rows_at(int width) const;

private:
    struct Entry {
        QLayoutItem *item;
        int stretch;
    };
    static int packed_width(const Entry &entry);
    // The height the rows need within `rect`, margins included; places the items unless
    // `test_only`. Counts the rows into `rows` when given.
    int arrange(const QRect &rect, bool test_only, int *rows = nullptr) const;

    QList<Entry> entries_;
};
