/*
 * Draws a chevron in the button's centre after QToolButton has painted itself, so the button's
 * background cannot cover it.
 */
#include "widgets/calm_find_arrow_button.h"

#include "widgets/painted_glyphs.h"

#include <QPainter>

CalmFindArrowButton::CalmFindArrowButton(const QString &direction, QWidget *parent)
    : QToolButton(parent), direction_(direction)
{
}

void CalmFindArrowButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    // Both states share one fallback colour.
    const char *property = isEnabled() ? "calmChevronColour" : "calmDisabledChevronColour";
    veldran::widgets::set_glyph_pen(painter, veldran::widgets::property_colour(this, property, "#7D8795"), 1.35);
    // The comparison is case-sensitive, so "Up" points down.
    veldran::widgets::draw_vertical_chevron(painter, QPointF(width() / 2.0, height() / 2.0), 2.5, 1.25,
                                            direction_ == QLatin1String("up"));
}
