#include "widgets/veldran_settings_check_box.h"

#include "base/veldran_brand.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace {

// The application's style without its box: the box painted over it came a pixel short of
// the style's on every side, and the style's outline showed as a second ring around it.
class BoxlessIndicatorStyle : public QProxyStyle {
public:
    static BoxlessIndicatorStyle *instance()
    {
        static QPointer<BoxlessIndicatorStyle> style;
        if (style.isNull()) {
            style = new BoxlessIndicatorStyle;
            style->setParent(qApp);
        }
        return style.data();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};

}  // namespace

VeldranSettingsCheckBox::VeldranSettingsCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), field_(QStringLiteral("#FFFFFF")), border_(QStringLiteral("#AEB3BA")),
      accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)), mark_(QStringLiteral("#FFFFFF"))
{
    setStyle(BoxlessIndicatorStyle::instance());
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

QRect VeldranSettingsCheckBox::indicator_rect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).adjusted(1, 1, -1, -1);
}

QPainterPath VeldranSettingsCheckBox::tick_path() const
{
    // Right and bottom are the last pixel column and row, the centre QRect's own.
    const QRect box = indicator_rect();
    const qreal left = box.left();
    const qreal top = box.top();
    const qreal right = box.left() + box.width() - 1;
    const qreal bottom = box.top() + box.height() - 1;
    QPainterPath tick;
    tick.moveTo(left + 3.2, box.center().y());
    tick.lineTo(left + 6.2, bottom - 3.2);
    tick.lineTo(right - 2.8, top + 3.1);
    return tick;
}

void VeldranSettingsCheckBox::paintEvent(QPaintEvent *event)
{
    // The label, focus frame and the style's own box come from the base class; ours covers
    // the box so that it looks the same under every style. Hover, press, focus and the
    // enabled state change only what the base class draws.
    QCheckBox::paintEvent(event);

    const QRect box = indicator_rect();
    const bool checked = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The outline on the pixels' centres, whole, and corners rounded little enough to leave
    // most of it straight: an outline spread over two pixels, or mostly curved, shows at
    // half its contrast.
    painter.setPen(QPen(checked ? accent_ : border_, 1.0));
    painter.setBrush(checked ? accent_ : field_);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    if (!checked) {
        return;
    }
    painter.setPen(QPen(mark_, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick_path());
}
