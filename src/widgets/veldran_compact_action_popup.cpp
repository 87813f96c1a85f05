#include "widgets/veldran_compact_action_popup.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

bool FittedWrapLabel::Measured::operator==(const Measured &other) const
{
    return width == other.width && minimum_width == other.minimum_width && margin == other.margin &&
           indent == other.indent && contents == other.contents && format == other.format &&
           alignment == other.alignment && word_wrap == other.word_wrap && text == other.text && font == other.font;
}

int FittedWrapLabel::heightForWidth(int width) const
{
    Measured now{text(),       font(),      width,     minimumWidth(), margin(), indent(), contentsMargins(),
                 textFormat(), alignment(), wordWrap()};
    if (!measured_ || !(*measured_ == now)) {
        height_ = QLabel::heightForWidth(width);
        measured_ = std::move(now);
    }
    return height_;
}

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
