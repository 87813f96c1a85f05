/*
 * Turns the horizontal scroll bar off or lets it appear as needed, by the area's own width,
 * checked after each resize and show event.
 */
#include "widgets/responsive_sidebar_scroll_area.h"

void ResponsiveSidebarScrollArea::update_horizontal_scrollbar_policy()
{
    // The trigger itself counts as wide enough: 270 keeps the bar off, 269 allows it.
    const Qt::ScrollBarPolicy desired =
        width() >= scroll_trigger_width ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != desired) {
        setHorizontalScrollBarPolicy(desired);
    }
}

void ResponsiveSidebarScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    update_horizontal_scrollbar_policy();
}

void ResponsiveSidebarScrollArea::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    update_horizontal_scrollbar_policy();
}
