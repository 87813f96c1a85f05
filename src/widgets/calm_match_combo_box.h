#pragma once

// A quiet match selector: a combo box that draws its own small chevron, centred exactly
// 15.5 px from its right edge (the theme's style sheet hides the native arrow), and whose
// popup list the window restyles every time it opens. It asks for the width its longest
// entry needs beside the arrow, in the font and sheet it is drawn with, so that whichever
// entry is chosen shows whole.

#include <QComboBox>

class CalmMatchComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CalmMatchComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The least width that shows every entry whole in the room the sheet leaves for text.
    int longest_entry_width() const;

    // Asks the window to style the list before it opens and once more from a zero-delay
    // timer, after the list is shown and its container exists. A combo box in a window
    // without the owner services opens the plain list.
    void showPopup() override;

protected:
    // The chevron takes the colour named by `calmChevronColour`, enabled or not.
    void paintEvent(QPaintEvent *event) override;
};
