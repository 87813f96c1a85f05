#pragma once

// The one road for a request of one line of text: a wrapped label, the field and Cancel
// and OK. OK and Return in the field finish with true, Cancel with false, Escape and
// closing with none; `value` reads the field afterwards.

#include "widgets/veldran_compact_action_popup.h"

#include <QLineEdit>

class QLabel;

class VeldranTextInputPrompt : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    VeldranTextInputPrompt(const QString &title, const QString &label, const QString &text = QString(),
                           QLineEdit::EchoMode echo_mode = QLineEdit::Normal, QWidget *parent = nullptr);

    // Fixes the label at the width left inside the margins (at least 120 px) and at the
    // height its wrapped text needs there.
    void update_wrapped_prompt_height();
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;
    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    // Asks again over `text`, as if built with it: the field holds it whole, selected, with
    // nothing to undo.
    void set_text(const QString &text);
    // The field's text as typed, also under a password echo mode.
    QString value() const;

    QLabel *prompt_label = nullptr;
    QLineEdit *text_field = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *ok_button = nullptr;

private:
    // The width it was built at, which follows its label.
    int _built_width = 0;
};

// The widest line of `text` (split at line feeds) in `metrics`, rounded up to a whole pixel.
int widest_line_advance(const QFontMetrics &metrics, const QString &text);

// Builds the label, the 24 px field and the Cancel and OK buttons shared by the one-line
// prompts into `popup`'s body, with Cancel left and OK right.
void build_one_line_prompt(VeldranPopupWindow *popup, const QString &label, const QString &text, QLabel *&prompt_label,
                           QLineEdit *&text_field, QPushButton *&cancel_button, QPushButton *&ok_button);
