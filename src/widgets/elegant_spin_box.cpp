#include "widgets/elegant_spin_box.h"

#include "base/python_number.h"
#include "widgets/calm_spin_step_button.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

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
    // Deep enough that the small anti-aliased chevrons, which draw paler than their ink,
    // still stand out 3:1 from the field.
    const QColor arrow(light ? QStringLiteral("#4A5361") : QStringLiteral("#C7CDD6"));
    const QColor hover(light ? QStringLiteral("#EEF0F3") : QStringLiteral("#2B3640"));
    // The buttons paint themselves from their own colours; setting their sheet again
    // would only polish them again.
    const QString sheet = QStringLiteral("background:transparent; border:none; padding:0;");
    for (CalmSpinStepButton *button : {up_button, down_button}) {
        if (button->styleSheet() != sheet) {
            button->setStyleSheet(sheet);
        }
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

void ElegantSpinBox::fit_width_to_value(const QString &widest_value, int least_width)
{
    widest_value_ = widest_value;
    least_width_ = least_width;
    refit_width();
}

int ElegantSpinBox::width_for_text(const QString &text) const
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The frame and padding around the edit field do not depend on the box's width.
    const int probe = 400;
    option.rect = QRect(0, 0, probe, std::max(height(), 20));
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    const QMargins margins = lineEdit()->textMargins();
    // QLineEdit keeps two pixels of its own on either side of the text, and one more so
    // that the cursor after the last digit does not scroll the prefix away.
    const int line_edit_room = 2 * 2 + 1;
    return probe - field.width() + margins.left() + margins.right() + line_edit_room +
           lineEdit()->fontMetrics().horizontalAdvance(text);
}

void ElegantSpinBox::refit_width()
{
    if (widest_value_.isEmpty()) {
        return;
    }
    const int width = std::max(least_width_, width_for_text(prefix() + widest_value_ + suffix()));
    if (width != minimumWidth() || width != maximumWidth()) {
        setFixedWidth(width);
    }
}

void ElegantSpinBox::changeEvent(QEvent *event)
{
    QSpinBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        refit_width();
    }
}
