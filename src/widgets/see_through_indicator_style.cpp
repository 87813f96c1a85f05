#include "widgets/see_through_indicator_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace veldran::widgets {

QPalette indicator_palette(const QPalette &palette, const QWidget *widget)
{
    if (widget == nullptr || palette.color(QPalette::Window).alpha() != 0) {
        return palette;
    }
    const QPalette &window = widget->window()->palette();
    QPalette shown(palette);
    shown.setColor(QPalette::Base, window.color(QPalette::Base));
    shown.setColor(QPalette::Window, window.color(QPalette::Window));
    return shown;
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
