#pragma once

// Helpers of the Settings prompt tests: a window whose runs keep the prompt they built
// (and can hand it a watched subclass), the prompt's own config home with white saved
// colours, and the user's ways of working the prompt's controls.

#include "appearance_test_support.h"
#include "support/prompts/prompt_script.h"

#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_settings_radio_button.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>

namespace veldran::test {

// Whitens the colour dialog's 16 saved colours, which Qt keeps for the whole process.
inline void whiten_saved_colours()
{
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        QColorDialog::setCustomColor(slot, QColor(QStringLiteral("#FFFFFF")));
    }
}

// A real window that remembers the prompt of its last Settings run; `make` may build a
// subclass in its place.
class SettingsWindow : public Main {
public:
    using Maker = std::function<VeldranAccentColourPrompt *(Main &window, const QColor &initial,
                                                            const QString &base_mode, bool custom_accent,
                                                            const QString &visual_style, const QString &initial_page)>;

    explicit SettingsWindow(const AppearancePreferences &preferences) : Main(nullptr, preferences) {}

    VeldranAccentColourPrompt *create_settings_prompt(const QColor &initial, const QString &base_mode,
                                                      bool custom_accent, const QString &visual_style,
                                                      const QString &initial_page) override
    {
        VeldranAccentColourPrompt *made =
            make ? make(*this, initial, base_mode, custom_accent, visual_style, initial_page)
                 : Main::create_settings_prompt(initial, base_mode, custom_accent, visual_style, initial_page);
        prompt = made;
        return made;
    }

    Maker make;
    QPointer<VeldranAccentColourPrompt> prompt;
};

inline std::unique_ptr<SettingsWindow> settings_window_with(const QString &mode,
                                                            const QString &accent = QStringLiteral("-"),
                                                            const QString &style = QStringLiteral("calm"))
{
    return std::make_unique<SettingsWindow>(startup_appearance(mode, accent, style));
}

inline VeldranAccentColourPrompt &settings_prompt(VeldranPopupWindow &popup)
{
    return static_cast<VeldranAccentColourPrompt &>(popup);
}

// A left click on an option's label, as a user chooses it.
inline void choose(QAbstractButton *option)
{
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
}

// Focuses the hex field, empties it with keys, then types `text` key by key.
inline void type_hex(VeldranAccentColourPrompt &prompt, const QString &text)
{
    prompt.hex_field->setFocus(Qt::TabFocusReason);
    prompt.hex_field->selectAll();
    QTest::keyClick(prompt.hex_field, Qt::Key_Backspace);
    QTest::keyClicks(prompt.hex_field, text);
}

// The script answer that runs `work` on the Settings prompt, then presses `button`.
inline PromptScript::Answer work_then(std::function<void(VeldranAccentColourPrompt &)> work, const QString &button)
{
    return [work, button](VeldranPopupWindow &popup) {
        work(settings_prompt(popup));
        PromptScript::click(button)(popup);
    };
}

inline const QString PROMPT_CLASS = QStringLiteral("VeldranAccentColourPrompt");

}  // namespace veldran::test
