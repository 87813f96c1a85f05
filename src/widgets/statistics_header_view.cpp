#include "widgets/statistics_header_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cmath>

namespace {

void make_see_through(QWidget *widget)
{
    QPalette palette = widget->palette();
    const QColor clear(0, 0, 0, 0);
    palette.setColor(QPalette::Window, clear);
    palette.setColor(QPalette::Base, clear);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
}

}  // namespace

StatisticsHeaderView::StatisticsHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), ink_(QStringLiteral("#25313D")), divider_(QStringLiteral("#C5D0EE"))
{
    make_see_through(this);
    make_see_through(viewport());
}

void StatisticsHeaderView::set_colours(const QColor &ink, const QColor & /*background*/, const QColor &divider)
{
    ink_ = ink;
    divider_ = divider;
    viewport()->update();
}

void StatisticsHeaderView::set_colour(const QColor &ink)
{
    ink_ = ink;
    viewport()->update();
}

void StatisticsHeaderView::set_top_radius(double radius)
{
    // std::max(0.0, NaN) would keep the NaN.
    top_radius_ = radius > 0.0 ? radius : 0.0;
    viewport()->update();
}

void StatisticsHeaderView::paintSection(QPainter *painter, const QRect &rect, int logical_index) const
{
    if (!rect.isValid()) {
        return;
    }
    painter->save();
    if (top_radius_ > 0.0) {
        painter->setPen(QPen(divider_, 1.0));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical_index;
        option.orientation = orientation();
        if (count() == 1) {
            option.position = QStyleOptionHeader::OnlyOneSection;
        } else if (logical_index == 0) {
            option.position = QStyleOptionHeader::Beginning;
        } else if (logical_index == count() - 1) {
            option.position = QStyleOptionHeader::End;
        } else {
            option.position = QStyleOptionHeader::Middle;
        }
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    }

    const QString text =
        model() ? model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString() : QString();
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logical_index;
    const QRect text_rect = rect.adjusted(6, 0, sorted ? -20 : -6, 0);

    QFont heading = font();
    heading.setPixelSize(13);
    heading.setBold(false);
    heading.setWeight(QFont::Normal);

    painter->save();
    painter->setFont(heading);
    painter->setPen(ink_);
    const QString elided = QFontMetrics(heading).elidedText(text, Qt::ElideRight, text_rect.width());
    painter->drawText(text_rect, static_cast<int>(defaultAlignment()), elided);
    if (sorted) {
        const QPointF c(rect.right() - 10, rect.center().y());
        const double tip = sortIndicatorOrder() == Qt::DescendingOrder ? 1.5 : -1.5;
        QPainterPath chevron;
        chevron.moveTo(c.x() - 3, c.y() - tip);
        chevron.lineTo(c.x(), c.y() + tip);
        chevron.lineTo(c.x() + 3, c.y() - tip);
        painter->setPen(QPen(ink_, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(chevron);
    }
    painter->restore();
    painter->restore();
}
