#include "support/prompts/prompt_script.h"

#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_popup_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

PromptScript &PromptScript::expect(const QString &class_name, const QString &title, Answer answer)
{
    expected_.push_back({class_name, title, std::move(answer)});
    return *this;
}

std::function<void(VeldranPopupWindow &)> PromptScript::answerer()
{
    return [this](VeldranPopupWindow &popup) {
        const QString class_name = QString::fromLatin1(popup.metaObject()->className());
        const QString title = popup.title_label->text();
        QPointer<VeldranPopupWindow> alive(&popup);
        // The window system activates the popup asynchronously; keys go to it once it is.
        const bool active = QTest::qWaitFor(
            [&alive]() { return alive.isNull() || QGuiApplication::focusWindow() == alive->windowHandle(); }, 2000);
        if (!active) {
            failures_ << QStringLiteral("%1 \"%2\" never became active").arg(class_name, title);
        }
        if (alive.isNull()) {
            return;
        }
        if (next_ >= expected_.size()) {
            failures_ << QStringLiteral("unexpected prompt %1 \"%2\"").arg(class_name, title);
        } else {
            const Expected &expected = expected_[next_++];
            if (expected.class_name != class_name || expected.title != title) {
                failures_ << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                                 .arg(expected.class_name, expected.title, class_name, title);
            } else {
                ++answered_;
                expected.answer(popup);
                if (alive.isNull() || alive->is_finished()) {
                    return;
                }
                failures_ << QStringLiteral("%1 \"%2\" left open by its answer").arg(class_name, title);
            }
        }
        if (!alive.isNull() && !alive->is_finished()) {
            alive->finish_with(alive->escape_result());
        }
    };
}

QStringList PromptScript::failures() const
{
    QStringList all = failures_;
    for (std::size_t i = next_; i < expected_.size(); ++i) {
        all << QStringLiteral("%1 \"%2\" never shown").arg(expected_[i].class_name, expected_[i].title);
    }
    return all;
}

QPushButton *PromptScript::button_of(VeldranPopupWindow &popup, const QString &text)
{
    for (QPushButton *button : popup.findChildren<QPushButton *>()) {
        if (VeldranDialogButtonFilter::visible_button_text(button->text()) == text) {
            return button;
        }
    }
    return nullptr;
}

PromptScript::Answer PromptScript::click(const QString &text)
{
    return [text](VeldranPopupWindow &popup) {
        if (QPushButton *button = button_of(popup, text)) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    };
}

PromptScript::Answer PromptScript::key(int key, Qt::KeyboardModifiers modifiers)
{
    return [key, modifiers](VeldranPopupWindow &popup) {
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &popup) {
            target = &popup;
        }
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    };
}

PromptScript::Answer PromptScript::type(const QString &text, int then)
{
    return [text, then](VeldranPopupWindow &popup) {
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &popup) {
            target = &popup;
        }
        // A character no key of the test keyboard gives arrives as an input method or a
        // paste delivers it: as text with no key.
        const QVector<uint> code_points = text.toUcs4();
        for (const uint code_point : code_points) {
            if (code_point < 0x80) {
                QTest::keyClick(target, static_cast<char>(code_point));
            } else {
                const QString character = QString::fromUcs4(&code_point, 1);
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
            }
        }
        if (then != 0) {
            QTest::keyClick(target, static_cast<Qt::Key>(then));
        }
    };
}

PromptScript::Answer PromptScript::finish(const QVariant &result)
{
    return [result](VeldranPopupWindow &popup) { popup.finish_with(result); };
}

PromptScript::Answer PromptScript::close()
{
    return [](VeldranPopupWindow &popup) { popup.close(); };
}

PromptScript::Answer PromptScript::inspect(std::function<void(VeldranPopupWindow &)> inspect, Answer answer)
{
    return [inspect, answer](VeldranPopupWindow &popup) {
        inspect(popup);
        answer(popup);
    };
}

PromptScript::Answer PromptScript::noting(SeenPrompt &seen, Answer answer)
{
    return inspect(
        [&seen](VeldranPopupWindow &popup) {
            seen = SeenPrompt();
            seen.popup = &popup;
            seen.size = popup.size();
            seen.image = popup.grab().toImage();
            // The popup's own focus is no use unless it is the program's.
            const QWidget *focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != &popup) {
                return;
            }
            seen.focus_text = focus->property("text").toString();
            if (const auto *field = qobject_cast<const QLineEdit *>(focus)) {
                seen.focus_selected = field->selectedText();
                seen.focus_undo = field->isUndoAvailable();
            }
        },
        std::move(answer));
}
