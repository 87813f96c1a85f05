#pragma once

// The seam through which a popup's appearance styles its action buttons. The program has
// one styler for the whole application; a popup styled without one keeps its buttons as
// they are.

class QPushButton;
class ShellOwner;

class DialogButtonStyler {
public:
    DialogButtonStyler() = default;
    DialogButtonStyler(const DialogButtonStyler &) = delete;
    DialogButtonStyler &operator=(const DialogButtonStyler &) = delete;
    virtual ~DialogButtonStyler();

    // Gives `button` the colours of its role and its fixed metrics, for the appearance of
    // `owner`; `default_button` is the popup's default button (null when it has none).
    virtual void style_dialog_button(QPushButton *button, ShellOwner *owner, QPushButton *default_button) = 0;
};
