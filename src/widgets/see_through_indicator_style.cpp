#include "widgets/see_through_indicator_style.h"

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>

namespace veldran::widgets {

namespace {

// The style draws the tick in the text colour on the box's base: the dark look's light
// text on a box left light hid every tick, and a ticked row read as an unticked one.
QPalette with_readable_tick(QPalette palette)
{
    const int base = palette.color(QPalette::Base).lightness();
    if (std::abs(base - palette.color(QPalette::Text).lightness()) < 128) {
        palette.setColor(QPalette::Text, base >= 128 ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF7, 0xF7, 0xF8));
    }
    return palette;
}

}  // namespace

QPalette indicator_palette(const QPalette &palette, const QWidget *widget)
{
    if (widget == nullptr || palette.color(QPalette::Window).alpha() != 0) {
        return with_readable_tick(palette);
    }
    const QPalette &window = widget->window()->palette();
    QPalette shown(palette);
    shown.setColor(QPalette::Base, window.color(QPalette::Base));
    shown.setColor(QPalette::Window, window.color(QPalette::Window));
    return with_readable_tick(shown);
}

SeeThroughIndicatorStyle *SeeThroughIndicatorStyle::instance()
{
    static QPointer<SeeThroughIndicatorStyle> style;
    if (style.isNull()) {
        style = new SeeThroughIndicatorStyle;
        style->setParent(qApp);
    }
    return style.data();
}

void SeeThroughIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                             const QWidget *widget) const
{
    const auto *box = element == PE_IndicatorCheckBox ? qstyleoption_cast<const QStyleOptionButton *>(option) : nullptr;
    if (box == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionButton shown(*box);
    shown.palette = indicator_palette(box->palette, widget);
    QProxyStyle::drawPrimitive(element, &shown, painter, widget);
}

}  // namespace veldran::widgets
