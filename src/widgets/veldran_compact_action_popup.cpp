#include "widgets/veldran_compact_action_popup.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

VeldranCompactActionPopup::VeldranCompactActionPopup(const QString &title, QWidget *parent)
    : VeldranPopupWindow(title, parent)
{
    const QMargins body = body_layout->contentsMargins();
    const int outer_bottom = layout()->contentsMargins().bottom();
    body_layout->setContentsMargins(body.left(), body.top(), body.right(),
                                    std::max(0, ACTION_BOTTOM_GAP - outer_bottom));
}

void VeldranCompactActionPopup::fit_wrapped_label(QLabel *label, double width)
{
    if (label == nullptr) {
        return;
    }
    const double whole = std::isnan(width) ? 1.0 : std::clamp(std::trunc(width), 1.0, 1.0e6);
    const int height = label->heightForWidth(static_cast<int>(whole));
    if (height > 0) {
        label->setFixedHeight(height);
    }
}
