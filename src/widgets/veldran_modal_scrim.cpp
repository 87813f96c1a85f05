#include "widgets/veldran_modal_scrim.h"

#include "widgets/window_silhouette.h"

#include <QPainter>

VeldranModalScrim::VeldranModalScrim(QWidget *parent)
    : QWidget(parent), surface_(0, 0, 0, 132), top_radius_(veldran::widgets::silhouette_top_radius(parent)),
      bottom_radius_(veldran::widgets::silhouette_bottom_radius())
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    // No style sheet draws a background for it and nothing but its own painting covers it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Mouse events stay on: the scrim keeps the pointer from the widgets beneath.
    hide();
}

void VeldranModalScrim::set_appearance(bool light)
{
    surface_ = light ? QColor(42, 44, 48, 142) : QColor(7, 10, 13, 142);
    update();
}

void VeldranModalScrim::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface_);
    painter.drawPath(veldran::widgets::window_silhouette(QRectF(rect()), top_radius_, bottom_radius_, this));
}
