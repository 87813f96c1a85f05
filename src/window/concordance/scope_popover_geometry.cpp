#include "window/concordance/scope_popover_geometry.h"

#include <algorithm>

namespace veldran::window {

ScopePopoverSize scope_popover_size(int font_height, int item_count, int widest_text_width)
{
    ScopePopoverSize size;
    size.row_height = std::max(22, font_height + 6);
    size.visible_rows = std::min(8, std::max(0, item_count));
    size.list_height = size.visible_rows * size.row_height + 2;
    const int width = std::min(520, std::max(300, widest_text_width + 44));
    size.popover = QSize(width, size.visible_rows * size.row_height + 18);
    return size;
}

QPoint scope_popover_position(const QSize &popover, const QRect &button, const QRect &available)
{
    // 4 px below the button's last row, not below QRect::bottom(), which is that row itself.
    QPoint position(button.left(), button.top() + button.height() + 4);
    if (position.y() + popover.height() > available.bottom()) {
        position = QPoint(button.left(), button.top() - 4 - popover.height());
    }
    // The right limit last: a popover wider than the area starts left of it.
    position.setX(std::min(std::max(position.x(), available.left()), available.right() - popover.width()));
    return position;
}

}  // namespace veldran::window
