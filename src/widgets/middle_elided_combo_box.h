#pragma once

// A combo box of names: when the chosen name is wider than the room beside the arrow, its
// middle gives way to an ellipsis, so that names sharing a long beginning (a study's file
// names, "Text group: ..." and "Speaker group: ...") still show how they end, and the whole
// name is its tooltip. Its open list is as wide as its longest name, up to the screen's
// width, so each name can be read whole before it is chosen.

#include <QComboBox>

class MiddleElidedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit MiddleElidedComboBox(QWidget *parent = nullptr);

    // The entry at `index` as it shows once chosen, at the present width.
    QString shown_text(int index) const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The room beside the arrow, as the style paints the chosen entry.
    int text_room() const;
    void update_tooltip();
};
