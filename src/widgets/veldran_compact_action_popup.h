#pragma once

// The content-sized popup every decision prompt stands on: one shared gap of
// ACTION_BOTTOM_GAP pixels between its final row of buttons and its lower edge.

#include "widgets/veldran_popup_window.h"

#include <QLabel>

#include <optional>

// A word-wrapped label that remembers its last height for a width. A popup fits its
// wrapped labels to their column and its layouts then ask them the same again on every
// pass, and each answer laid the text out anew: a popup asked again and again spent much
// of each showing on those answers.
class FittedWrapLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;

private:
    // Everything of the label the height is measured from.
    struct Measured {
        QString text;
        QFont font;
        int width = 0;
        int minimum_width = 0;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        Qt::TextFormat format = Qt::AutoText;
        Qt::Alignment alignment;
        bool word_wrap = false;
        bool operator==(const Measured &other) const;
    };
    mutable std::optional<Measured> measured_;
    mutable int height_ = -1;
};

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
