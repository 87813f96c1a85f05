#include "widgets/veldran_unique_speaker_code_prompt.h"

#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_text_input_prompt.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <algorithm>

VeldranUniqueSpeakerCodePrompt::VeldranUniqueSpeakerCodePrompt(const QString &label, const QString &text,
                                                               QWidget *parent)
    : VeldranCompactActionPopup(QStringLiteral("Use a Unique Speaker Code"), parent)
{
    build_one_line_prompt(this, label, text, prompt_label, text_field, cancel_button, ok_button);
    setFixedWidth(std::clamp(widest_line_advance(prompt_label->fontMetrics(), label) + 38, 363, 520));
    // A label wraps only between words: a long code with no blank in it would be cut at the
    // prompt's edge, and the user could not read which code is renamed.
    const QMargins outer = layout()->contentsMargins();
    const QMargins body = body_layout->contentsMargins();
    const int column = width() - outer.left() - outer.right() - body.left() - body.right();
    prompt_label->setText(VeldranDecisionPrompt::with_breaks_in_long_words(label, prompt_label->font(), column));
}

QList<QPushButton *> VeldranUniqueSpeakerCodePrompt::action_buttons() const { return {cancel_button, ok_button}; }

QPushButton *VeldranUniqueSpeakerCodePrompt::default_button() const { return ok_button; }

QString VeldranUniqueSpeakerCodePrompt::value() const { return text_field->text(); }

void VeldranUniqueSpeakerCodePrompt::accept_prompt() { finish_with(true); }

void VeldranUniqueSpeakerCodePrompt::reject_prompt() { finish_with(false); }
