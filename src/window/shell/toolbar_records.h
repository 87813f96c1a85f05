#pragma once

// What the legacy toolbar remembers about each entry while it is pressed.

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace veldran::window {

// What the pressed look replaced, to be put back exactly.
struct ToolbarPressState {
    QString style;
    QPalette palette;
    bool auto_raise = false;
    QString label_text;
};

struct ToolbarButtonState {
    QPointer<QWidget> button;        // the entry is stale once this is null
    QPointer<QLabel> popup_label;    // the permanent label
    QPointer<QLabel> pressed_label;  // the pressed overlay
    std::optional<ToolbarPressState> press_state;
    // Advanced by every reset; a deferred press of an older generation does nothing.
    int press_generation = 0;
};

}  // namespace veldran::window
