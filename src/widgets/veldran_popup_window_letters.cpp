// Bare-letter action keys: one letter per choice button, pressed without Alt.

#include "widgets/veldran_popup_window.h"

#include "base/code_point_text.h"
#include "base/unicode.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSet>

#include <string>

namespace {

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

char32_t ascii_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c; }

char32_t ascii_upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c; }

// The label as shown: "&&" is a literal "&", any other "&" only marks a mnemonic. One
// pass from left to right, so a doubled marker never turns into a marker.
std::u32string plain_text_of(const std::u32string &label)
{
    std::u32string plain;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != U'&') {
            plain.push_back(label[i]);
        } else if (i + 1 < label.size() && label[i + 1] == U'&') {
            plain.push_back(U'&');
            ++i;
        }
    }
    return plain;
}

// The positions worth a letter, best first: ASCII letters that begin a word (nothing, or
// no letter or number, before them), then the other ASCII letters, each in text order.
std::vector<std::size_t> letter_candidates(const std::u32string &plain)
{
    std::vector<std::size_t> word_starts;
    std::vector<std::size_t> remaining;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (!is_ascii_letter(plain[i])) {
            continue;
        }
        if (i == 0 || !veldran::unicode::is_base_character(plain[i - 1])) {
            word_starts.push_back(i);
        } else {
            remaining.push_back(i);
        }
    }
    word_starts.insert(word_starts.end(), remaining.begin(), remaining.end());
    return word_starts;
}

// The plain text with "&" before the chosen letter and every literal "&" doubled.
std::u32string decorated_text_of(const std::u32string &plain, std::size_t mnemonic_index)
{
    std::u32string decorated;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i == mnemonic_index) {
            decorated.push_back(U'&');
        }
        if (plain[i] == U'&') {
            decorated.push_back(U'&');
        }
        decorated.push_back(plain[i]);
    }
    return decorated;
}

}  // namespace

void VeldranPopupWindow::configure_bare_action_shortcuts(const LabelledButtons &labelled_buttons)
{
    bare_action_buttons_.emplace();
    if (labelled_buttons.size() < 2) {
        return;
    }
    QSet<char32_t> used_keys;
    for (const auto &[label, button] : labelled_buttons) {
        if (button == nullptr) {
            continue;
        }
        const std::u32string plain = plain_text_of(veldran::code_points_of(label));
        std::optional<std::size_t> mnemonic_index;
        for (const std::size_t position : letter_candidates(plain)) {
            if (!used_keys.contains(ascii_lower(plain[position]))) {
                mnemonic_index = position;
                break;
            }
        }
        if (!mnemonic_index) {
            continue;
        }
        const char32_t letter = plain[*mnemonic_index];
        used_keys.insert(ascii_lower(letter));
        const QString key = veldran::qstring_from_code_points(std::u32string(1, ascii_upper(letter)));
        const QString plain_text = veldran::qstring_from_code_points(plain);
        const QString decorated = veldran::qstring_from_code_points(decorated_text_of(plain, *mnemonic_index));
        button->setProperty("veldranPlainButtonText", plain_text);
        button->setProperty("veldranMnemonicButtonText", decorated);
        button->setProperty("veldranBareActionKey", key);
        button->setAccessibleDescription(QStringLiteral("Press %1 to choose %2").arg(key, plain_text));
        button->setText(decorated);
        bare_action_buttons_->insert(key.toLower(), button);
    }
    // Every control that exists now is watched, so a letter works wherever the focus is.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->installEventFilter(this);
    }
}

bool VeldranPopupWindow::trigger_bare_action_key(QKeyEvent *event)
{
    if (!bare_action_buttons_ || bare_action_buttons_->isEmpty() || event->isAutoRepeat()) {
        return false;
    }
    // Shift (Caps Lock too) and the keypad are allowed; Alt is left to the mnemonic.
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier) {
        return false;
    }
    const QString key =
        veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(event->text())));
    QPushButton *button = bare_action_buttons_->value(key).data();
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) {
        return false;
    }
    button->click();
    event->accept();
    return true;
}

QHash<QString, QPushButton *> VeldranPopupWindow::bare_action_buttons() const
{
    QHash<QString, QPushButton *> buttons;
    if (bare_action_buttons_) {
        for (auto it = bare_action_buttons_->cbegin(); it != bare_action_buttons_->cend(); ++it) {
            buttons.insert(it.key(), it.value().data());
        }
    }
    return buttons;
}
