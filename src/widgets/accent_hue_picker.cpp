/*
 * Turns a click, a drag or an arrow key into a whole hue from 0 to 359. Each pick stores the hue
 * first, then schedules a repaint and emits, so a slot that reads hue() sees the new value.
 * marker_row and update_from_position are inverse mappings over the same rows and must change
 * together.
 */
#include "widgets/accent_hue_picker.h"

#include "base/python_number.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

int non_negative_mod(long long value, int divisor)
{
    // C++ gives the remainder the sign of the dividend, so -30 % 360 is -30 and becomes 330 here.
    const long long rest = value % divisor;
    return static_cast<int>(rest < 0 ? rest + divisor : rest);
}

}  // namespace

AccentHuePicker::AccentHuePicker(QWidget *parent) : QWidget(parent)
{
    setFixedSize(18, 200);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("veldranKeyboardFocusable", true);
    setAccessibleName(QStringLiteral("Hue"));
}

void AccentHuePicker::set_hue(double hue)
{
    _hue = non_negative_mod(static_cast<long long>(std::trunc(hue)), 360);
    update();
}

int AccentHuePicker::marker_row() const
{
    // With 200 rows, hue 330 gives 29 / 359 * 199 = 16.08, so row 16; a click there picks 330
    // again. Rows are fewer than hues, so the mouse skips some that the keys reach.
    return static_cast<int>(veldran::py::round_half_even((359 - _hue) / 359.0 * (height() - 1)));
}

void AccentHuePicker::update_from_position(const QPoint &position)
{
    const int y = std::min(std::max(position.y(), 0), height() - 1);
    _hue = 359 -
           static_cast<int>(veldran::py::round_half_even(static_cast<double>(y) / std::max(1, height() - 1) * 359.0));
    update();
    emit hueChanged(_hue);
}

void AccentHuePicker::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    QLinearGradient strip(0, 0, 0, height());
    for (int i = 0; i <= 6; ++i) {
        // The last stop computes 359 - 360 = -1, which Qt would read as no hue; the wrap makes it
        // 359.
        strip.setColorAt(i / 6.0, QColor::fromHsv(non_negative_mod(359 - 60 * i, 360), 255, 255));
    }
    painter.fillRect(rect(), strip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#111111")), 1.0));
    const double marker_y = std::min(height() - 0.5, std::max(0.5, marker_row() + 0.5));
    painter.drawLine(QPointF(0.5, marker_y), QPointF(width() - 0.5, marker_y));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void AccentHuePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        update_from_position(event->pos());
    }
    QWidget::mousePressEvent(event);
}

void AccentHuePicker::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        update_from_position(event->pos());
    }
    QWidget::mouseMoveEvent(event);
}

void AccentHuePicker::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        // The hue circles round instead of stopping: Shift and Up at 355 give 5.
        _hue = non_negative_mod(_hue + step, 360);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        _hue = non_negative_mod(_hue - step, 360);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    update();
    emit hueChanged(_hue);
    event->accept();
}
