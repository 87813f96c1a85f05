/*
 * Builds and sizes a small prompt for one line of text. build_one_line_prompt fills a popup's body
 * and routes both buttons and Return to the popup's finish_with; the class then derives its width
 * from the label's widest line and, from that width, the label's wrapped height. The order
 * matters, since each step reads the result of the one before. A later appearance call repeats the
 * height step only when apply_look_if_new returns true.
 */
#include "widgets/veldran_text_input_prompt.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

int widest_line_advance(const QFontMetrics &metrics, const QString &text)
{
    // The label lays its text out at fractional advances; the rounded whole-pixel advance
    // may be short of the line by a fraction, and the line would wrap in its own width.
    const QFontMetricsF exact(metrics);
    qreal widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, exact.horizontalAdvance(line));
    }
    // A line of 100.2 px gives 101. Empty text still splits into one empty line and gives 0.
    return static_cast<int>(std::ceil(widest));
}

void build_one_line_prompt(VeldranPopupWindow *popup, const QString &label, const QString &text, QLabel *&prompt_label,
                           QLineEdit *&text_field, QPushButton *&cancel_button, QPushButton *&ok_button)
{
    // Shown as written: speaker codes and file names are no markup.
    prompt_label = new QLabel(label, popup);
    prompt_label->setTextFormat(Qt::PlainText);
    prompt_label->setWordWrap(true);

    text_field = new QLineEdit(popup);
    text_field->setText(text);
    text_field->selectAll();
    text_field->setFixedHeight(24);

    cancel_button = new QPushButton(QStringLiteral("Cancel"), popup);
    ok_button = new QPushButton(QStringLiteral("OK"), popup);
    // The popup is also the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(cancel_button, &QPushButton::clicked, popup, [popup]() { popup->finish_with(false); });
    QObject::connect(ok_button, &QPushButton::clicked, popup, [popup]() { popup->finish_with(true); });
    QObject::connect(text_field, &QLineEdit::returnPressed, popup, [popup]() { popup->finish_with(true); });

    // Created without a parent; adding it to the body layout below hands over its ownership.
    auto *button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 0, 0, 0);
    button_row->setSpacing(10);
    button_row->addWidget(cancel_button);
    button_row->addStretch(1);
    button_row->addWidget(ok_button);

    popup->body_layout->addWidget(prompt_label);
    popup->body_layout->addWidget(text_field);
    popup->body_layout->addSpacing(8);
    popup->body_layout->addLayout(button_row);
}

VeldranTextInputPrompt::VeldranTextInputPrompt(const QString &title, const QString &label, const QString &text,
                                               QLineEdit::EchoMode echo_mode, QWidget *parent)
    : VeldranCompactActionPopup(title, parent)
{
    build_one_line_prompt(this, label, text, prompt_label, text_field, cancel_button, ok_button);
    text_field->setEchoMode(echo_mode);
    _built_width = std::min(536, std::max(270, widest_line_advance(prompt_label->fontMetrics(), label) + 38));
    setFixedWidth(_built_width);
    update_wrapped_prompt_height();
}

void VeldranTextInputPrompt::update_wrapped_prompt_height()
{
    const QMargins body = body_layout->contentsMargins();
    const QMargins outer = layout()->contentsMargins();
    const int width = std::max(120, this->width() - body.left() - body.right() - outer.left() - outer.right());
    prompt_label->setMinimumWidth(width);
    prompt_label->setMaximumWidth(width);
    fit_wrapped_label(prompt_label, width);
}

void VeldranTextInputPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // Its runner frees its size before each run. Asked again in the same look, the label
    // keeps its text and so its height.
    setFixedWidth(_built_width);
    // The width has to be restored before this point, because the height is worked out from the
    // current width.
    if (apply_look_if_new(owner, dialog_styler)) {
        update_wrapped_prompt_height();
    }
}

QList<QPushButton *> VeldranTextInputPrompt::action_buttons() const { return {cancel_button, ok_button}; }

QPushButton *VeldranTextInputPrompt::default_button() const { return ok_button; }

void VeldranTextInputPrompt::set_text(const QString &text)
{
    text_field->setText(text);
    // setText drops any selection, so selecting comes second; typing then replaces the whole text.
    text_field->selectAll();
}

QString VeldranTextInputPrompt::value() const { return text_field->text(); }
