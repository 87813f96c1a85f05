/*
 * Draws a combo box whose chosen entry is shortened in the middle to fit the room the style gives
 * it, and keeps the tooltip in step. Painting and the tooltip both take their text from
 * shown_text, which measures the room afresh at each call, so they agree at any width. The tooltip
 * is worked out again after an index change and after a resize.
 */
#include "widgets/middle_elided_combo_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

MiddleElidedComboBox::MiddleElidedComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { update_tooltip(); });
}

int MiddleElidedComboBox::text_room() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

QString MiddleElidedComboBox::shown_text(int index) const
{
    const QString text = itemText(index);
    // The icon shares the field with the text, so its width and a gap of 4 come off the room: 120
    // with an icon 16 wide leaves 100.
    const int icon = itemIcon(index).isNull() ? 0 : iconSize().width() + 4;
    return fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, text_room() - icon));
}

void MiddleElidedComboBox::update_tooltip()
{
    const int index = currentIndex();
    // The tooltip is cleared when nothing is chosen (-1) or the name already shows whole.
    setToolTip(index >= 0 && shown_text(index) != itemText(index) ? itemText(index) : QString());
}

void MiddleElidedComboBox::paintEvent(QPaintEvent * /*event*/)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0) {
        // Only this local option gets the shortened text; the item keeps its whole name.
        option.currentText = shown_text(currentIndex());
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void MiddleElidedComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    update_tooltip();
}

void MiddleElidedComboBox::showPopup()
{
    // As wide as the longest name and the list's margins and scroll bar, never narrower
    // than the box, nor wider than the screen.
    QAbstractItemView *list = view();
    int widest = 0;
    for (int index = 0; index < count(); ++index) {
        widest =
            std::max(widest, list->sizeHintForIndex(model()->index(index, modelColumn(), rootModelIndex())).width());
    }
    // The list scrolls only when it has more entries than it may show at once, so only then is
    // room kept for the bar.
    const int scroll_bar =
        count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    const int frame = list->width() - list->viewport()->width() + scroll_bar;
    const int screen = this->screen() != nullptr ? this->screen()->availableGeometry().width() : widest + frame;
    // This must come before the base class opens the popup. With the widest entry at 300, a frame
    // of 20, a box of 200 and a screen of 1920, the list gets 324.
    list->setMinimumWidth(std::min(std::max(width(), widest + frame + 4), screen));
    QComboBox::showPopup();
}
