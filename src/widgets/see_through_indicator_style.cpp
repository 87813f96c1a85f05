#include "widgets/see_through_indicator_style.h"

#include "appearance/colour_blending.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>

namespace veldran::widgets {

namespace {

// WCAG's least contrast for a control's parts is 3:1; the box is measured against the base
// and the window colour, and the bar or card it sits on may be a shade off either.
constexpr double OUTLINE_CONTRAST = 4.0;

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

void paint_box(QPainter *painter, const QRect &rect, QStyle::State state, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool keyboard_focus =
        state.testFlag(QStyle::State_HasFocus) && state.testFlag(QStyle::State_KeyboardFocusChange);
    painter->save();
    // Crisp: an anti-aliased outline off the pixel grid fades to half its contrast.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(keyboard_focus ? palette.color(QPalette::Highlight) : indicator_outline(palette), 0));
    painter->setBrush(state.testFlag(QStyle::State_Sunken) ? appearance::blend_colors(base, text, 0.15) : base);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect);
    const qreal width = box.width();
    const qreal height = box.height();
    if (state.testFlag(QStyle::State_On)) {
        QPainterPath tick;
        tick.moveTo(box.left() + width * 0.22, box.top() + height * 0.52);
        tick.lineTo(box.left() + width * 0.42, box.top() + height * 0.72);
        tick.lineTo(box.left() + width * 0.78, box.top() + height * 0.30);
        painter->setPen(QPen(text, std::max<qreal>(1.5, width / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    } else if (state.testFlag(QStyle::State_NoChange)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(text);
        painter->drawRect(QRectF(box.left() + width * 0.25, box.center().y() - height * 0.08, width * 0.5,
                                 std::max<qreal>(1.5, height * 0.16)));
    }
    painter->restore();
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

QColor indicator_outline(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::Text);
    // Half the text colour at least, so the box reads as one of the texts' controls.
    for (int share = 50; share < 100; share += 5) {
        const QColor outline = appearance::blend_colors(base, text, share / 100.0);
        if (appearance::contrast_ratio(outline, base) >= OUTLINE_CONTRAST &&
            appearance::contrast_ratio(outline, window) >= OUTLINE_CONTRAST) {
            return outline;
        }
    }
    return text;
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
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    paint_box(painter, option->rect, option->state, indicator_palette(option->palette, widget));
}

}  // namespace veldran::widgets
