#pragma once

// The one renderer of popup action buttons for the whole application: every button gets
// a fixed height, a width measured from its visible label and the colours of its role for
// the owner's current appearance. Restyling with an unchanged appearance gives the same
// result, so a popup can be restyled whenever the appearance changes. It watches no
// events: popups hand it their buttons when they are styled.

#include "widgets/dialog_button_styler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyle>

class QPushButton;

class VeldranDialogButtonFilter : public QObject, public DialogButtonStyler {
    Q_OBJECT

public:
    static constexpr int BUTTON_HEIGHT = 22;
    static constexpr int BUTTON_MINIMUM_WIDTH = 62;
    static constexpr int BUTTON_HORIZONTAL_ROOM = 16;

    explicit VeldranDialogButtonFilter(QObject *parent = nullptr);

    // The label as the user reads it: "&&" shows as "&", every other "&" is dropped.
    static QString visible_button_text(const QString &text);
    // "primary", "secondary" or "destructive": an explicit veldranDialogRole wins; Cancel,
    // Close and No are secondary even as the default; the default button is primary.
    static QString _dialog_button_role(const QPushButton *button, const QString &visible_text,
                                       const QPushButton *default_button = nullptr);

    void style_dialog_button(QPushButton *button, ShellOwner *owner, QPushButton *default_button = nullptr) override;

    // The shared "Fusion" style every styled button uses; null when the toolkit has none.
    QStyle *dialog_button_style() const { return _dialog_button_style; }

private:
    QPointer<QStyle> _dialog_button_style;
};

// Creates the application's one styler, as its direct child named
// "_veldran_dialog_button_filter", unless there is no application or it already has one.
void install_veldran_dialog_button_filter();

// The application's styler; null before it is installed or without an application.
VeldranDialogButtonFilter *veldran_dialog_button_filter();
