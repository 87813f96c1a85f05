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
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) && option != nullptr) {
        const QPalette shown = indicator_palette(option->palette, widget);
        if (shown.color(QPalette::Window) != option->palette.color(QPalette::Window)) {
            // Only the palette differs: the rest of the option, its kind included, is kept.
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton copy(*button);
                copy.palette = shown;
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
                return;
            }
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                QStyleOptionViewItem copy(*item);
                copy.palette = shown;
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
                return;
            }
            QStyleOption copy(*option);
            copy.palette = shown;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace veldran::widgets
