#pragma once

// Handing a live control over to the shell's themes when the shell adopts it.

#include <QPointer>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace veldran::window {

// Takes the widget out of the register the appearance re-applies the form's sheets from
// and empties its own sheet; a widget that is not registered loses only its sheet.
inline void forget_dark_widget_style(std::vector<std::pair<QPointer<QWidget>, QString>> &styles, QWidget *widget)
{
    if (widget == nullptr) {
        return;
    }
    styles.erase(std::remove_if(styles.begin(), styles.end(),
                                [widget](const std::pair<QPointer<QWidget>, QString> &entry) {
                                    return entry.first.data() == widget;
                                }),
                 styles.end());
    widget->setStyleSheet(QString());
}

// The one control of a frame whose style may draw a border: as large as `largest`, the
// frame's own size, and otherwise the room inside the border, so that it never runs over
// the border it sits in whatever width the border has in the style shown.
inline void fill_bordered_frame(QWidget *control, QSize largest)
{
    control->setMinimumSize(0, 0);
    control->setMaximumSize(largest);
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace veldran::window
