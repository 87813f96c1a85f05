#pragma once

// Size and place of the scope details popover, as pure functions over rectangles so that
// they hold whatever screens the machine has.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace veldran::window {

struct ScopePopoverSize {
    int row_height = 0;
    int visible_rows = 0;
    int list_height = 0;
    QSize popover;
};

// Rows at least 22 high (font height + 6), at most 8 of them shown; 300 to 520 wide,
// room for the widest text plus 44.
ScopePopoverSize scope_popover_size(int font_height, int item_count, int widest_text_width);

// 4 px below the button's bottom-left corner; above the button (its bottom 4 px over the
// button's top) when it would pass the bottom of the available area; then x kept between
// the area's left edge and its right edge less the popover's width. `button` is in global
// coordinates.
QPoint scope_popover_position(const QSize &popover, const QRect &button, const QRect &available);

}  // namespace veldran::window
