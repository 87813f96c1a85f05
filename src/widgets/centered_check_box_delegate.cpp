#include "widgets/centered_check_box_delegate.h"

#include "widgets/see_through_indicator_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {

QStyle *style_for(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

QRect CenteredCheckBoxDelegate::indicator_rect(const QStyleOptionViewItem &option)
{
    QStyle *style = style_for(option);
    // A probe with the cell's size: a style-sheet style places its indicator inside the
    // probe's rectangle, and an empty one left it a line high at the top of the cell.
    QStyleOptionButton probe;
    probe.rect = QRect(QPoint(0, 0), option.rect.size().expandedTo(QSize(64, 64)));
    QRect rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, option.widget);
    if (rect.width() < 2 || rect.height() < 2) {
        rect.setSize(QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &probe, option.widget),
                           style->pixelMetric(QStyle::PM_IndicatorHeight, &probe, option.widget)));
    }
    rect.moveCenter(option.rect.center());
    return rect;
}

void CenteredCheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QVariant check_state = index.data(Qt::CheckStateRole);
    if (!check_state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle *style = style_for(option);

    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionViewItem indicator(option);
    indicator.rect = indicator_rect(option);
    indicator.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    const int state = check_state.toInt();
    if (state == Qt::Checked) {
        indicator.state |= QStyle::State_On;
    } else if (state == Qt::PartiallyChecked) {
        indicator.state |= QStyle::State_NoChange;
    } else {
        indicator.state |= QStyle::State_Off;
    }
    // A view whose style sheet makes its background transparent is left with an opaque
    // black base, and the style fills the box with it: an empty box would look filled,
    // and its outline, taken from the transparent window colour, would not show.
    indicator.palette = veldran::widgets::indicator_palette(indicator.palette, option.widget);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, painter, option.widget);
}

bool CenteredCheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // The base delegate hit-tests the style's left-aligned box, where nothing is painted
    // here. The cell holds nothing but the box, so a click anywhere in it toggles it.
    const Qt::ItemFlags flags = model->flags(index);
    const QVariant value = index.data(Qt::CheckStateRole);
    if (!value.isValid() || !flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled)) {
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos())) {
        return false;
    }
    if (type != QEvent::MouseButtonRelease) {
        // Pressing and double-clicking the box neither select nor toggle twice.
        return true;
    }
    const int state = value.toInt();
    Qt::CheckState next = Qt::Checked;
    if (flags.testFlag(Qt::ItemIsUserTristate)) {
        next = static_cast<Qt::CheckState>((state + 1) % 3);
    } else if (state == Qt::Checked) {
        next = Qt::Unchecked;
    }
    return model->setData(index, next, Qt::CheckStateRole);
}
