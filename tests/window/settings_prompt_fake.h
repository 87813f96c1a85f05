#pragma once

// A Settings prompt that a test scripts: its selections are fields, its preview handlers are
// kept for the script to call, and it counts what a preview asks of it.

#include "window/core/main_window.h"
#include "widgets/dialog_button_styler.h"
#include "window/appearance/settings_prompt_access.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <stdexcept>

namespace veldran::test {

// A styler that styles nothing: the previews only ask whether there is one.
class NoDialogButtonStyler : public DialogButtonStyler {
public:
    void style_dialog_button(QPushButton *, ShellOwner *, QPushButton *) override {}
};

// A prompt whose selections the test sets, counting what the preview asks of it.
class FakePrompt : public SettingsPromptAccess {
public:
    explicit FakePrompt(QWidget *parent)
        : dialog(new QDialog(parent)),
          reopen(new QCheckBox(dialog)),
          updates(new QCheckBox(dialog)),
          diagnostics(new QCheckBox(dialog)),
          hex(new QLineEdit(dialog))
    {
    }
    ~FakePrompt() override { delete dialog; }

    QWidget *popup() const override { return dialog; }
    QString selected_base_mode() const override { return base_mode; }
    QString selected_visual_style() const override { return style; }
    QString selected_accent_family() const override { return family; }
    QColor selected_colour() const override { return colour; }
    QWidget *reopen_last_project_checkbox() const override { return reopen; }
    QWidget *automatic_updates_checkbox() const override { return updates; }
    QWidget *crash_diagnostics_checkbox() const override { return diagnostics; }
    QWidget *hex_field() const override { return hex; }
    void connect_previews(QObject *, const SettingsPreviewHandlers &given) override { handlers = given; }
    void apply_appearance(Main &owner, DialogButtonStyler *) override
    {
        restyled_in.append(owner.appearance.appearance_mode);
        painting_while_restyled &= !dialog->updatesEnabled();
    }
    void restore_locked_geometry() override
    {
        ++geometry_restores;
        if (fail_geometry) {
            throw std::runtime_error("geometry");
        }
    }
    void request_repaint() override { ++repaints; }

    QDialog *dialog;
    QCheckBox *reopen;
    QCheckBox *updates;
    QCheckBox *diagnostics;
    QLineEdit *hex;
    QString base_mode = QStringLiteral("dark");
    QString style = QStringLiteral("calm");
    QString family = QStringLiteral("veldran");
    QColor colour = QColor(QStringLiteral("#B53464"));
    SettingsPreviewHandlers handlers;
    QStringList restyled_in;
    bool painting_while_restyled = true;
    int geometry_restores = 0;
    int repaints = 0;
    bool fail_geometry = false;
};

// One scripted run: what the prompt was made with, what it was run with, and the prompt.
struct Run {
    SettingsPromptArguments arguments;
    QWidget *focus = nullptr;
    QString focus_name;
    FakePrompt *prompt = nullptr;
    std::function<int(FakePrompt &)> script;
    DialogButtonStyler *styler = nullptr;
};

inline void install(Main &window, Run &run)
{
    Main::SettingsPromptSeams seams;
    seams.make_prompt = [&run](Main &owner, const SettingsPromptArguments &arguments) {
        run.arguments = arguments;
        auto prompt = std::make_unique<FakePrompt>(&owner);
        run.prompt = prompt.get();
        return prompt;
    };
    seams.run_prompt = [&run](SettingsPromptAccess &prompt, QWidget *focus) {
        auto &fake = static_cast<FakePrompt &>(prompt);
        run.focus = focus;
        run.focus_name = focus == fake.reopen        ? QStringLiteral("reopen")
                         : focus == fake.updates     ? QStringLiteral("updates")
                         : focus == fake.diagnostics ? QStringLiteral("diagnostics")
                         : focus == fake.hex         ? QStringLiteral("hex")
                                                     : QStringLiteral("?");
        return run.script ? run.script(fake) : int(QDialog::Rejected);
    };
    seams.dialog_button_styler = [&run] { return run.styler; };
    window.set_settings_prompt_seams(std::move(seams));
}

}  // namespace veldran::test
