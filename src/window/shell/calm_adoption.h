#pragma once

// Handing a live control over to the shell's themes when the shell adopts it.

#include <QPointer>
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

}  // namespace veldran::window
