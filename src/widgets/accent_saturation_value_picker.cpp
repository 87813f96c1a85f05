/*
 * Holds a colour as integer hue, saturation and brightness; the mouse and the arrow keys change
 * the last two, while the hue changes only through set_colour. A pick stores its values before it
 * emits, so a slot reading the getters sees the same colour as the signal carries. The ring's
 * position is computed from the stored numbers when asked for, never kept.
 */
#include "widgets/accent_saturation_value_picker.h"

#include "base/python_number.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>

namespace {

int rounded(double value) { return static_cast<int>(veldran::py::round_half_even(value)); }

}  // namespace

AccentSaturationValuePicker::AccentSaturationValuePicker(QWidget *parent) : QWidget(parent)
{
    setFixedSize(220, 200);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("veldranKeyboardFocusable", true);
    setAccessibleName(QStringLiteral("Saturation and brightness"));
}

void AccentSaturationValuePicker::set_colour(const QColor &colour)
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
    QColor(colour).getHsv(&hue, &saturation, &value);
    // getHsv reports hue -1 for greys, black and white; 0 keeps current_colour and the gradient on
    // a real hue.
    _hue = std::max(0, hue);
    _saturation = saturation;
    _value = value;
    update();
}

QColor AccentSaturationValuePicker::current_colour() const { return QColor::fromHsv(_hue, _saturation, _value); }

QPointF AccentSaturationValuePicker::marker_centre() const
{
    // Saturation 220 and value 194 put the ring at (189, 48). A click there gives 220 and 193,
    // because 200 rows cannot tell 256 values apart.
    return QPointF(rounded(_saturation / 255.0 * (width() - 1)), rounded((255 - _value) / 255.0 * (height() - 1)));
}

void AccentSaturationValuePicker::update_from_position(const QPoint &position)
{
    // A drag can leave the widget; the fixed size keeps both upper bounds at or above 0, as
    // std::clamp requires.
    const int x = std::clamp(position.x(), 0, width() - 1);
    const int y = std::clamp(position.y(), 0, height() - 1);
    _saturation = rounded(static_cast<double>(x) / std::max(1, width() - 1) * 255.0);
    _value = 255 - rounded(static_cast<double>(y) / std::max(1, height() - 1) * 255.0);
    update();
    emit colourChanged(current_colour());
}

void AccentSaturationValuePicker::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    QLinearGradient across(0, 0, width(), 0);
    across.setColorAt(0.0, QColor(QStringLiteral("#FFFFFF")));
    across.setColorAt(1.0, QColor::fromHsv(_hue, 255, 255));
    painter.fillRect(rect(), across);
    // Black laid over the hue layer scales each channel by the share left uncovered, which matches
    // a falling value, so this fill must come second.
    QLinearGradient down(0, 0, 0, height());
    down.setColorAt(0.0, QColor(0, 0, 0, 0));
    down.setColorAt(1.0, QColor(0, 0, 0, 255));
    painter.fillRect(rect(), down);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#111111")), 1.25));
    painter.drawEllipse(marker_centre(), 5.25, 5.25);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void AccentSaturationValuePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        update_from_position(event->pos());
    }
    QWidget::mousePressEvent(event);
}

void AccentSaturationValuePicker::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        update_from_position(event->pos());
    }
    QWidget::mouseMoveEvent(event);
}

void AccentSaturationValuePicker::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // Both axes stop at 0 and 255; a key press at the limit still emits the unchanged colour.
        _saturation = std::max(0, _saturation - step);
        break;
    case Qt::Key_Right:
        _saturation = std::min(255, _saturation + step);
        break;
    case Qt::Key_Up:
        _value = std::min(255, _value + step);
        break;
    case Qt::Key_Down:
        _value = std::max(0, _value - step);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    update();
    emit colourChanged(current_colour());
    event->accept();
}
