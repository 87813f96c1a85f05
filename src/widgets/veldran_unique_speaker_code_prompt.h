#pragma once

// Asks for a new speaker code while an import resolves speaker identities. OK and Return
// finish with true, Cancel with false, Escape and closing with none.

#include "widgets/veldran_compact_action_popup.h"

class QLineEdit;

class VeldranUniqueSpeakerCodePrompt : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    explicit VeldranUniqueSpeakerCodePrompt(const QString &label, const QString &text = QString(),
                                            QWidget *parent = nullptr);

    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    // The field's text as typed; the caller validates it.
    QString value() const;
    void accept_prompt();
    void reject_prompt();

    QLabel *prompt_label = nullptr;
    QLineEdit *text_field = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *ok_button = nullptr;
};
