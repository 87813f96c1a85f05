#include "widgets/elegant_spin_box.h"

#include "base/python_number.h"
#include "widgets/calm_spin_step_button.h"

#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int step_button_width = 16;
constexpr int step_button_gap = 3;

}  // namespace

ElegantSpinBox::ElegantSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    up_button = new CalmSpinStepButton(-1, this);
    down_button = new CalmSpinStepButton(1, this);
    for (CalmSpinStepButton *button : {up_button, down_button}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(350);
        button->setAutoRepeatInterval(80);
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(up_button, &QToolButton::clicked, this, &QSpinBox::stepUp);
    connect(down_button, &QToolButton::clicked, this, &QSpinBox::stepDown);
    lineEdit()->setTextMargins(0, 0, step_button_width, 0);
    set_appearance_mode(QStringLiteral("dark"));
}

void ElegantSpinBox::set_appearance_mode(const QString &mode)
{
    const bool light = mode == QLatin1String("light");
    const QColor arrow(light ? QStringLiteral("#667080") : QStringLiteral("#AEB8C4"));
    const QColor hover(light ? QStringLiteral("#EEF0F3") : QStringLiteral("#2B3640"));
    for (CalmSpinStepButton *button : {up_button, down_button}) {
        button->setStyleSheet(QStringLiteral("background:transparent; border:none; padding:0;"));
        button->set_colours(arrow, hover);
    }
}

void ElegantSpinBox::resizeEvent(QResizeEvent *event)
{
    QSpinBox::resizeEvent(event);
    const int height = std::max(8, static_cast<int>(veldran::py::floordiv(this->height() - 2, 2)));
    const int x = width() - step_button_width - step_button_gap;
    up_button->setGeometry(x, 1, step_button_width, height);
    down_button->setGeometry(x, 1 + height, step_button_width, height);
}
