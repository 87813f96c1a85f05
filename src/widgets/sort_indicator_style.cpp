#include "widgets/sort_indicator_style.h"

#include "widgets/painted_glyphs.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionHeader>

namespace veldran::widgets {

SortIndicatorStyle *SortIndicatorStyle::instance()
{
    static QPointer<SortIndicatorStyle> style;
    if (style.isNull()) {
        style = new SortIndicatorStyle;
        style->setParent(qApp);
    }
    return style.data();
}

void SortIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const auto *header =
        element == PE_IndicatorHeaderArrow ? qstyleoption_cast<const QStyleOptionHeader *>(option) : nullptr;
    if (header == nullptr || header->sortIndicator == QStyleOptionHeader::None) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The header's own mapping: an ascending column is "sort down", a descending one "sort up".
    const bool ascending = header->sortIndicator == QStyleOptionHeader::SortDown;
    // In the colour the theme gives the heading's text, handed to the header as its
    // calmChevronColour: the platform's arrow colour, dark grey at two thirds, all but
    // vanished on the dark looks' headings, and a sheet's colour reaches only the labels.
    const QColor ink = widget != nullptr ? property_colour(widget, "calmChevronColour", "") : QColor();
    const QColor shown = ink.isValid() ? ink : header->palette.color(QPalette::ButtonText);
    painter->save();
    set_glyph_pen(*painter, shown, 1.1);
    draw_vertical_chevron(*painter, QRectF(header->rect).center(), 3.0, 1.5, ascending);
    painter->restore();
}

}  // namespace veldran::widgets
