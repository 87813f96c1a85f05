/*
 * Replaces QLabel's painting outright: the base class still holds the text, but its own alignment
 * and word wrap settings have no effect here.
 */
#include "widgets/veldran_settings_form_label.h"

#include <QApplication>
#include <QPainter>

VeldranSettingsFormLabel::VeldranSettingsFormLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent), _text_colour(QStringLiteral("#202124")), _paint_font(QApplication::font())
{
    // The font was copied at construction, so a later application font does not reach it.
    _paint_font.setPixelSize(13);
    _paint_font.setWeight(QFont::Normal);
}

void VeldranSettingsFormLabel::set_text_colour(const QColor &colour)
{
    _text_colour = colour;
    update();
}

void VeldranSettingsFormLabel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(_paint_font);
    painter.setPen(_text_colour);
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
}
