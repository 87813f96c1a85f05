/*
 * Draws a cell in two layers: the style paints the ground with the text removed, then the bar and
 * the figure go on top. Both come from the same number, read from the item and limited to 0 to
 * 100, so they cannot disagree. Their rectangles are worked out separately from the cell's and
 * share the same side margins.
 */
#include "widgets/statistics_percentage_delegate.h"

#include "base/python_number.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

StatisticsPercentageDelegate::StatisticsPercentageDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      track_(QStringLiteral("#DCE4EC")),
      fill_(QStringLiteral("#00B6AD")),
      ink_(QStringLiteral("#25313D"))
{
}

void StatisticsPercentageDelegate::set_colours(const QColor &track, const QColor &fill, const QColor &ink)
{
    track_ = track;
    fill_ = fill;
    ink_ = ink;
}

double StatisticsPercentageDelegate::percentage_of(const QVariant &value)
{
    double number = 0.0;
    bool ok = false;
    if (value.type() == QVariant::String) {
        // Text is read with a decimal point whatever the user's locale, so " 12.5 " gives 12.5.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    } else if (value.canConvert<double>()) {
        number = value.toDouble(&ok);
    }
    if (!ok || std::isnan(number)) {
        return 0.0;
    }
    // An infinite number passes the check above and is limited here like any other, to 100 or 0.
    return std::max(std::min(number, 100.0), 0.0);
}

QString StatisticsPercentageDelegate::percentage_text(double value)
{
    return QString::fromStdString(veldran::py::format_fixed(value, 2)) + QLatin1Char('%');
}

QRectF StatisticsPercentageDelegate::bar_rect(const QRect &cell)
{
    const QRect content = cell.adjusted(10, 0, -8, 0);
    const int centre_row = content.center().y();
    // In a 200 px cell at x 0 the content is 182 px wide: the bar runs from 10 to 126 and the
    // figure's box starts at 133. In cells narrower than 102 px the bar stays 18 px long.
    return QRectF(content.left(), centre_row - 2, std::max(18, content.width() - TEXT_WIDTH - 8), 4);
}

QRect StatisticsPercentageDelegate::text_rect(const QRect &cell)
{
    const QRect content = cell.adjusted(10, 0, -8, 0);
    return QRect(content.right() - TEXT_WIDTH, content.top(), TEXT_WIDTH, content.height());
}

void StatisticsPercentageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QStyleOptionViewItem ground(option);
    ground.state &= ~QStyle::State_HasFocus;
    initStyleOption(&ground, index);
    // The call above fills in the model's display text, so clearing it has to come afterwards.
    ground.text.clear();
    QStyle *style = ground.widget ? ground.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, ground.widget);

    const double value = percentage_of(index.data(Qt::UserRole));
    const QRectF bar = bar_rect(option.rect);
    QRectF filled = bar;
    // At 25 % a 116 px bar is filled for 29 px.
    filled.setWidth(bar.width() * value / 100.0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(track_);
    painter->drawRoundedRect(bar, 2, 2);
    if (filled.width() > 0.0) {
        painter->setBrush(fill_);
        painter->drawRoundedRect(filled, 2, 2);
    }
    painter->setPen(ink_);
    painter->drawText(text_rect(option.rect), Qt::AlignRight | Qt::AlignVCenter, percentage_text(value));
    painter->restore();
}
