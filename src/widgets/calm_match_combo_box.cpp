#include "widgets/calm_match_combo_box.h"

#include "shell/shell_owner.h"
#include "widgets/painted_glyphs.h"

#include <QPainter>
#include <QTimer>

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
