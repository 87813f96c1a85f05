#pragma once

// The column of category buttons at the left of the settings prompt: the part of a list
// box's interface the prompt needs, over checkable buttons in an exclusive group, without
// a list box's frame. Only the current row's button takes Tab; the arrow keys move between
// rows, wrapping, and Home and End jump to the ends. Its look comes from its owner's style
// sheets.

#include <QFrame>
#include <QList>

#include <memory>

class QButtonGroup;
class QPushButton;
class QStyle;

class VeldranSettingsCategoryRail : public QFrame {
    Q_OBJECT

public:
    VeldranSettingsCategoryRail(const QStringList &labels, int width, int item_height, int spacing = 5,
                                QWidget *parent = nullptr);
    ~VeldranSettingsCategoryRail() override;

    int count() const { return static_cast<int>(buttons.size()); }
    // The button of a row; null outside the rows.
    QPushButton *item(int index) const;
    // The checked button's row, or -1 before any row was chosen.
    int currentRow() const;
    // Checks the row and makes it the only Tab stop; announces a change of row. A row
    // outside the rows changes nothing.
    void setCurrentRow(int row);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The buttons in row order; their owner styles and sizes them.
    QList<QPushButton *> buttons;
    QButtonGroup *button_group = nullptr;

signals:
    void currentRowChanged(int row);

private:
    void _set_keyboard_row(int row, bool focus = false);

    // Shared by every button and released only after them (see the destructor).
    std::unique_ptr<QStyle> _button_style;
};
