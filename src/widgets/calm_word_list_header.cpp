/*
 * Paints table header sections, giving logical sections 1 to 4 a look of their own while the model
 * is marked as a comparison and leaving the rest to QHeaderView. paintSection asks is_comparison
 * for that mark each time it handles one of those four sections, then picks the colours of the
 * first or second pair. set_group_colours replaces the stored colours and schedules the repaint.
 */
#include "widgets/calm_word_list_header.h"

#include "base/veldran_brand.h"
#include "widgets/painted_glyphs.h"

#include <QAbstractProxyModel>
#include <QPainter>

CalmWordListHeader::CalmWordListHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), group_a_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)),
      group_b_(QStringLiteral("#87919E")), divider_(QStringLiteral("#39424C")),
      group_a_background_(QStringLiteral("#F2D6E1")), group_b_background_(QStringLiteral("#E7E9ED")),
      group_a_ink_(QStringLiteral("#58152F")), group_b_ink_(QStringLiteral("#373C46"))
{
}

void CalmWordListHeader::set_group_colours(const QColor &group_a, const QColor &group_b, const QColor &divider,
                                           const std::optional<QColor> &group_a_background,
                                           const std::optional<QColor> &group_b_background,
                                           const std::optional<QColor> &group_a_ink,
                                           const std::optional<QColor> &group_b_ink)
{
    group_a_ = group_a;
    group_b_ = group_b;
    divider_ = divider;
    group_a_background_ = group_a_background.value_or(group_a);
    group_b_background_ = group_b_background.value_or(group_b);
    group_a_ink_ = group_a_ink.value_or(group_a);
    group_b_ink_ = group_b_ink.value_or(group_b);
    // A header view is a scroll area whose sections are drawn on its viewport, so the update has
    // to go there.
    viewport()->update();
}

bool CalmWordListHeader::is_comparison() const
{
    const QAbstractItemModel *source = model();
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source)) {
        source = proxy->sourceModel();
    }
    // Without a model, or with a proxy that has no source, the answer is false; a property that
    // was never set also reads as false.
    return source != nullptr && source->property("word_list_comparison").toBool();
}

void CalmWordListHeader::paintSection(QPainter *painter, const QRect &rect, int logical_index) const
{
    // Passing this test also means that model() is not null, which the headerData call below
    // relies on.
    if (logical_index < 1 || logical_index > 4 || !is_comparison()) {
        QHeaderView::paintSection(painter, rect, logical_index);
        return;
    }
    painter->save();
    const bool is_group_a = logical_index <= 2;
    const QColor background = is_group_a ? group_a_background_ : group_b_background_;
    const QColor ink = is_group_a ? group_a_ink_ : group_b_ink_;
    const QColor band = is_group_a ? group_a_ : group_b_;

    painter->fillRect(rect, background);
    painter->setPen(QPen(divider_, 1));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    // Drawn after the borders, the band covers the top 2 pixels of the right-hand line.
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), band);
    if (logical_index == 2) {
        // QRect's right edge is its last pixel column: a section from 100, 80 wide, ends at 179,
        // so the bar fills columns 178 and 179 and stays inside the section. Coming after the
        // band, it runs the full height.
        painter->fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), divider_);
    }

    // The label comes from the header's own model, even when the comparison mark was read from the
    // source behind a proxy, because logical_index belongs to that model.
    const QString label = model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
    const bool sorted_section = sortIndicatorSection() == logical_index;
    QRect text_rect = rect.adjusted(6, 2, -6, 0);
    if (sorted_section) {
        // In a section from 100 to 179 the text area ends at 173, or at 158 when sorted. The
        // chevron, centred at 169 and 2.5 wide to each side, then stays clear of the label.
        text_rect.setRight(text_rect.right() - 15);
    }
    painter->setPen(ink);
    QFont header_font = font();
    header_font.setPixelSize(11);
    header_font.setWeight(QFont::Normal);
    painter->setFont(header_font);
    painter->drawText(text_rect, Qt::AlignCenter, label);

    if (sorted_section) {
        painter->setPen(QPen(ink, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF centre(rect.right() - 10, rect.center().y() + 1);
        veldran::widgets::draw_vertical_chevron(*painter, centre, 2.5, 1.25,
                                                sortIndicatorOrder() == Qt::AscendingOrder);
    }
    painter->restore();
}
