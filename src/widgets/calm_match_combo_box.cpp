#include "widgets/calm_match_combo_box.h"

#include "shell/shell_owner.h"
#include "widgets/painted_glyphs.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

CalmMatchComboBox::CalmMatchComboBox(QWidget *parent) : QComboBox(parent)
{
    // The entries change with the query: the row asks again for the width they need.
    const auto ask_again = [this] { updateGeometry(); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, ask_again);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, ask_again);
    connect(model(), &QAbstractItemModel::dataChanged, this, ask_again);
    connect(model(), &QAbstractItemModel::modelReset, this, ask_again);
}

int CalmMatchComboBox::longest_entry_width() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The padding and the arrow's room, which the sheet gives in pixels whatever the width.
    option.rect = QRect(0, 0, 1000, std::max(height(), 1));
    const int around =
        option.rect.width() -
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    // The text's painted extent, not its rounded advance: a room that fits the rounded
    // figure still cuts the last letter, and a slightly wider font cuts more of it.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int index = 0; index < count(); ++index) {
        const qreal icon = itemIcon(index).isNull() ? 0 : iconSize().width() + 4;
        widest = std::max(widest, metrics.horizontalAdvance(itemText(index)) + icon);
    }
    return static_cast<int>(std::ceil(widest)) + around;
}

QSize CalmMatchComboBox::sizeHint() const
{
    QSize hint = QComboBox::sizeHint();
    hint.setWidth(std::max(hint.width(), longest_entry_width()));
    return hint;
}

QSize CalmMatchComboBox::minimumSizeHint() const
{
    QSize hint = QComboBox::minimumSizeHint();
    hint.setWidth(std::max(hint.width(), longest_entry_width()));
    return hint;
}

void CalmMatchComboBox::showPopup()
{
    if (ShellOwner *owner = shell_owner_of(this)) {
        owner->style_combo_popup(this);
    }
    QComboBox::showPopup();
    if (shell_owner_of(this) != nullptr) {
        // The combo box is the timer's context: deleting it drops the pending call, and
        // the window is asked again because the combo box may have moved to another.
        QTimer::singleShot(0, this, [this] {
            if (ShellOwner *owner = shell_owner_of(this)) {
                owner->style_combo_popup(this);
            }
        });
    }
}

void CalmMatchComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    veldran::widgets::set_glyph_pen(painter, veldran::widgets::property_colour(this, "calmChevronColour", "#5F6672"),
                                    1.15);
    veldran::widgets::draw_vertical_chevron(painter, QPointF(width() - 15.5, rect().center().y() + 0.5), 3.0, 1.5);
}
