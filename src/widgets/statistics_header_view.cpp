/*
 * Paints a header's sections and measures them in two separate ways. Section sizes asked for by
 * the view go through a small cache that imitates the stock bold measure, which can be filled
 * before a model arrives; the width of a heading as it is really painted is worked out afresh from
 * the painting font. Painting draws the ground or the divider first, then the elided heading, then
 * the chevron of the sorted column. The painted width and the painting share the same margins and
 * font, so they must change together.
 */
#include "widgets/statistics_header_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cmath>

namespace {

// The heading's margins within its section; the sorted one leaves the chevron its room.
constexpr int TEXT_LEFT = 6;
constexpr int TEXT_RIGHT = 6;
// The chevron is centred 10 px inside the right edge and reaches 3 px to each side, so it covers 7
// to 13 px from the edge; text that stops at 20 px keeps a 7 px gap.
constexpr int SORTED_TEXT_RIGHT = 20;

void make_see_through(QWidget *widget)
{
    // Window and Base are cleared in a copy of the palette, so the widget's other colour roles
    // stay as they were.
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
    // The header and its viewport are separate widgets, and the sections are painted on the
    // viewport, so both need to be see-through.
    make_see_through(this);
    make_see_through(viewport());
}

void StatisticsHeaderView::set_colours(const QColor &ink, const QColor & /*background*/, const QColor &divider)
{
    ink_ = ink;
    divider_ = divider;
    // Colours play no part in the measured sizes, so a repaint is enough and the cache stays.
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

// The sizes are thrown away here because filling the cache is the point. An entry is found again
// only for an equal font, so the font must be the one the section will be measured with: the
// model's FontRole, or else the header's own.
void StatisticsHeaderView::measure_ahead(const QFont &font, const QStringList &headings)
{
    for (const QString &heading : headings) {
        for (const bool sort_indicator : {false, true}) {
            static_cast<void>(measured_size(heading, font, sort_indicator));
        }
    }
}

QSize StatisticsHeaderView::measured_size(const QString &text, const QFont &font, bool sort_indicator) const
{
    for (const Measured &entry : measured_) {
        if (entry.sort_indicator == sort_indicator && entry.text == text && entry.font == font) {
            return entry.size;
        }
    }
    // As the stock header measures a heading with no icon.
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    QFont bold = font;
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    option.text = text;
    if (sort_indicator) {
        option.sortIndicator = QStyleOptionHeader::SortDown;
    }
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    // A header shown many models of other headings keeps no more than a page of them.
    if (measured_.size() >= 64) {
        // Everything goes at once, not the oldest entry. Starting empty, 32 different headings
        // measured ahead fill the 64 entries, two each; a 33rd clears them and is then kept alone.
        measured_.clear();
    }
    measured_.push_back({text, font, sort_indicator, size});
    return size;
}

QSize StatisticsHeaderView::sectionSizeFromContents(int logical_index) const
{
    const QAbstractItemModel *source = model();
    // A size hint from the model, or an icon or pixmap below, changes the size in ways the cache
    // key does not hold, so such sections are left to the stock measure.
    if (source == nullptr || source->headerData(logical_index, orientation(), Qt::SizeHintRole).isValid()) {
        return QHeaderView::sectionSizeFromContents(logical_index);
    }
    const QVariant decoration = source->headerData(logical_index, orientation(), Qt::DecorationRole);
    if (!qvariant_cast<QIcon>(decoration).isNull() || !qvariant_cast<QPixmap>(decoration).isNull()) {
        return QHeaderView::sectionSizeFromContents(logical_index);
    }
    const QVariant role_font = source->headerData(logical_index, orientation(), Qt::FontRole);
    const QFont heading_font =
        role_font.isValid() && role_font.canConvert<QFont>() ? qvariant_cast<QFont>(role_font) : font();
    // The flag says whether the header shows an indicator at all, not whether this column is the
    // sorted one, so a section's size does not change when the sorting moves to another column.
    return measured_size(source->headerData(logical_index, orientation(), Qt::DisplayRole).toString(), heading_font,
                         isSortIndicatorShown());
}

QFont StatisticsHeaderView::heading_font() const
{
    QFont heading = font();
    heading.setPixelSize(13);
    heading.setBold(false);
    heading.setWeight(QFont::Normal);
    return heading;
}

int StatisticsHeaderView::heading_width(int logical_index, bool sorted) const
{
    const QString text =
        model() ? model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString() : QString();
    // Rounded up so that a fraction of a pixel cannot cause eliding: an advance of 41.2 becomes
    // 42, and the section needs 6 + 42 + 6 = 54 px, or 68 px when sorted.
    const int advance = static_cast<int>(std::ceil(QFontMetricsF(heading_font()).horizontalAdvance(text)));
    return TEXT_LEFT + advance + (sorted ? SORTED_TEXT_RIGHT : TEXT_RIGHT);
}

void StatisticsHeaderView::changeEvent(QEvent *event)
{
    // The kept sizes depend on the style, which is not part of their key. They are dropped before
    // the base class reacts, so whatever it measures then is fresh.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        measured_.clear();
    }
    QHeaderView::changeEvent(event);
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
        // This control element is the section's ground without its label, and the option carries
        // no text, so the heading is drawn once, below.
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    }

    const QString text =
        model() ? model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString() : QString();
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logical_index;
    const QRect text_rect = rect.adjusted(TEXT_LEFT, 0, sorted ? -SORTED_TEXT_RIGHT : -TEXT_RIGHT, 0);

    const QFont heading = heading_font();

    painter->save();
    painter->setFont(heading);
    painter->setPen(ink_);
    const QString elided = QFontMetrics(heading).elidedText(text, Qt::ElideRight, text_rect.width());
    painter->drawText(text_rect, static_cast<int>(defaultAlignment()), elided);
    if (sorted) {
        const QPointF c(rect.right() - 10, rect.center().y());
        // Y grows downwards. Descending gives 1.5, so the arms start 1.5 px above the centre and
        // meet 1.5 px below it, pointing down; ascending swaps the signs and points up.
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
