/*
 * Connects the field to the dialog through two signals and an event filter. A user's edit goes to
 * ensure_prefix, whose setText raises textChanged again, and any change of text reaches
 * apply_valid_colour, which passes complete codes on. Focus entering the field queues
 * select_digits.
 */
#include "widgets/hex_colour_field_controller.h"

#include <QColorDialog>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>

HexColourFieldController::HexColourFieldController(QLineEdit *field, QColorDialog *dialog, QObject *parent)
    : QObject(parent != nullptr ? parent : field), field_(field), dialog_(dialog)
{
    field->setPlaceholderText(QStringLiteral("#"));
    field->setMaxLength(7);
    // The "#" is optional here so that a digit typed into an empty field is let in; ensure_prefix
    // then adds the sign.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), field));
    field->setReadOnly(false);
    field->setEnabled(true);
    field->setFocusPolicy(Qt::StrongFocus);
    connect(field, &QLineEdit::textEdited, this, &HexColourFieldController::ensure_prefix);
    connect(field, &QLineEdit::textChanged, this, &HexColourFieldController::apply_valid_colour);
    field->installEventFilter(this);
}

void HexColourFieldController::ensure_prefix(const QString &text)
{
    if (_normalizing || text.isEmpty() || field_ == nullptr) {
        return;
    }
    // Skips all leading signs, so "##12ab" becomes "#12AB" and "12ab" does too.
    int first_digit = 0;
    while (first_digit < text.size() && text.at(first_digit) == QLatin1Char('#')) {
        ++first_digit;
    }
    const QString normalized = QLatin1Char('#') + text.mid(first_digit, 6).toUpper();
    if (normalized == text) {
        return;
    }
    // While this is set, a nested call returns at once.
    _normalizing = true;
    field_->setText(normalized);
    field_->setCursorPosition(normalized.size());
    _normalizing = false;
}

void HexColourFieldController::apply_valid_colour(const QString &text)
{
    static const QRegularExpression complete(QStringLiteral("\\A#[0-9A-Fa-f]{6}\\z"));
    if (!complete.match(text).hasMatch() || dialog_ == nullptr) {
        return;
    }
    const QColor colour(text);
    // Leaves the dialog alone when it already has this colour, so a code that merely mirrors the
    // dialog's colour sets nothing.
    if (colour.isValid() && colour != dialog_->currentColor()) {
        dialog_->setCurrentColor(colour);
    }
}

void HexColourFieldController::select_digits()
{
    // The guarded pointer turns null once the field is destroyed, which a controller with another
    // parent can outlive.
    if (field_ == nullptr) {
        return;
    }
    const QString text = field_->text();
    if (text.startsWith(QLatin1Char('#'))) {
        // For "#1A2B3C" this selects six characters from index 1; for a lone "#" the length is 0.
        field_->setSelection(1, std::max(0, static_cast<int>(text.size()) - 1));
    }
}

void HexColourFieldController::focus_for_typing()
{
    if (field_ == nullptr) {
        return;
    }
    field_->setFocus(Qt::OtherFocusReason);
    select_digits();
}

bool HexColourFieldController::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the field's own destruction passes its events through here, when it
    // is no longer a line edit to compare with.
    if (event->type() == QEvent::FocusIn && watched == field_) {
        // After the event that gave the focus has been handled completely, or a mouse
        // press would move the cursor over the selection again.
        QTimer::singleShot(0, this, &HexColourFieldController::select_digits);
    }
    // The event is not consumed, so the field still handles its own focus.
    return QObject::eventFilter(watched, event);
}
