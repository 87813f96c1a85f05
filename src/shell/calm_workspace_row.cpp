/*
 * Draws the row's hover highlight from current state: entering, leaving or a new colour just
 * schedules a repaint, and paintEvent then asks paints_hover_tile whether to draw the tile over
 * the plain widget.
 */
#include "shell/calm_workspace_row.h"

#include <QPainter>
#include <QVariant>

CalmWorkspaceRow::CalmWorkspaceRow(QWidget *parent) : QWidget(parent) {}

void CalmWorkspaceRow::set_hover_colour(const QColor &colour)
{
    hover_colour_ = colour;
    update();
}

bool CalmWorkspaceRow::paints_hover_tile() const
{
    // A property that was never set reads as an invalid QVariant, which toBool turns into false,
    // so a row with neither flag shows its tile.
    return !property("compact").toBool() && !property("active").toBool() && underMouse();
}

QRectF CalmWorkspaceRow::hover_tile(const QRect &row_rect)
{
    return QRectF(row_rect).adjusted(HIGHLIGHT_LEFT_INSET, 0, 0, 0);
}

void CalmWorkspaceRow::enterEvent(QEvent *event)
{
    update();
    QWidget::enterEvent(event);
}

void CalmWorkspaceRow::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}

void CalmWorkspaceRow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!paints_hover_tile()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover_colour_);
    painter.drawRoundedRect(hover_tile(rect()), 10, 10);
}
