#pragma once

// The content-sized popup every decision prompt stands on: one shared gap of
// ACTION_BOTTOM_GAP pixels between its final row of buttons and its lower edge.

#include "widgets/veldran_popup_window.h"

class QLabel;

class VeldranCompactActionPopup : public VeldranPopupWindow {
    Q_OBJECT

public:
    static constexpr int ACTION_BOTTOM_GAP = 25;

    explicit VeldranCompactActionPopup(const QString &title, QWidget *parent = nullptr);

    // Fixes a word-wrapped label at the height it needs at `width` (truncated, at least 1),
    // so the layout reserves what the label really shows. A label that answers no height
    // is left as it is.
    static void fit_wrapped_label(QLabel *label, double width);
};
