#include "widgets/veldran_settings_check_box.h"

#include "base/veldran_brand.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

VeldranSettingsCheckBox::VeldranSettingsCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), field_(QStringLiteral("#FFFFFF")), border_(QStringLiteral("#AEB3BA")),
      accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)), mark_(QStringLiteral("#FFFFFF"))
{
}

void VeldranSettingsCheckBox::set_indicator_colours(const QColor &field, const QColor &border, const QColor &accent,
                                                    const QColor &mark)
{
    field_ = field;
    border_ = border;
    accent_ = accent;
    mark_ = mark;
    update();
}

void VeldranSettingsCheckBox::paintEvent(QPaintEvent * /*event*/)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    // The label as the style draws it; the indicator is ours.
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    style()->drawControl(QStyle::CE_CheckBoxLabel, &label, &painter, this);

    const QRectF box =
        QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool checked = checkState() != Qt::Unchecked;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(QPen(checked ? accent_ : border_, 1.0));
    painter.setBrush(checked ? accent_ : field_);
    painter.drawRoundedRect(box, 3.0, 3.0);
    if (!checked) {
        return;
    }
    QPen pen(mark_, std::max(1.5, box.width() / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (checkState() == Qt::PartiallyChecked) {
        painter.drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                         QPointF(box.right() - box.width() * 0.25, box.center().y()));
        return;
    }
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    mark.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
    painter.drawPath(mark);
}
