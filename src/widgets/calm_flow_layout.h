#pragma once

// Rows of items left to right, wrapping when the next item would pass the right edge;
// every item gets exactly its size hint. Holds the transcript workspace's speaker chips.

#include <QLayout>
#include <QList>

#include <optional>

class CalmFlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit CalmFlowLayout(QWidget *parent = nullptr, int margin = 0, int horizontal_spacing = 6,
                            int vertical_spacing = 6);
    ~CalmFlowLayout() override;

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
    void invalidate() override;

    // Takes every item out and deletes it; widgets are deleted on a later turn of the event
    // loop. The caller lays out again after adding the new items.
    void clear_widgets();

    // The height the items need within `rect`, margins included; places them unless `test_only`.
    int _do_layout(const QRect &rect, bool test_only) const;

    int horizontal_spacing() const { return horizontal_spacing_; }
    int vertical_spacing() const { return vertical_spacing_; }

private:
    QList<QLayoutItem *> items_;
    // Asked for on every layout pass over the window; each item's own minimum is worked
    // out afresh by the toolkit. Kept until the items or their constraints change, which
    // invalidates the layout.
    mutable std::optional<QSize> minimum_size_;
    int horizontal_spacing_;
    int vertical_spacing_;
};
