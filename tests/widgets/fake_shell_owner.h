/*
 * Lets popups be tested without the real main window, through a plain widget that implements
 * ShellOwner from public fields. Queries return the fields as they stand at the call, so a test
 * sets mode, style or accent before it applies an appearance. The menu and combo methods style
 * nothing: like the tooltip methods, they append a line to requests, which shows what was asked
 * and in which order.
 */
#pragma once

// A window that offers the owner services the popups ask for, with every answer settable
// and every styling request recorded.

#include "shell/shell_colours.h"
#include "shell/shell_owner.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class FakeShellOwner : public QWidget, public ShellOwner {
public:
    explicit FakeShellOwner(QWidget *parent = nullptr) : QWidget(parent) {}

    QString mode = QStringLiteral("dark");
    QString style = QStringLiteral("calm");
    QColor accent = QColor(QStringLiteral("#B53464"));
    std::optional<PopupSurfaceColours> popup_colours;
    // Both lists are null until a test sets them, and they are not owned here, so the test has to
    // keep them alive while a popup may ask for them.
    QListWidget *file_list = nullptr;
    QListWidget *speaker_list = nullptr;

    // What the popups asked of the window, in order.
    QStringList requests;

    QString effective_appearance_mode() const override { return mode; }
    QString visual_style() const override { return style; }
    std::optional<PopupSurfaceColours> popup_surface_colours() const override { return popup_colours; }
    AccentColors accent_colors() const override
    {
        // Starts from the base class's colours so that fields not replaced here keep their usual
        // values; base and deep_text follow the accent.
        AccentColors colours = ShellOwner::accent_colors();
        colours.base = accent;
        colours.deep_text = QColor(veldran::shell::_mix(accent, QColor(0, 0, 0), 0.55));
        return colours;
    }
    void style_popup_menu(QMenu *menu) override { requests << QStringLiteral("style menu ") + menu->objectName(); }
    void renew_popup_menu_mask(QMenu *menu) override { requests << QStringLiteral("mask menu ") + menu->objectName(); }
    void style_combo_popup(QComboBox *combo) override
    {
        requests << QStringLiteral("style combo ") + combo->objectName();
    }
    void renew_combo_popup_container_mask(QWidget *container) override
    {
        requests << QStringLiteral("mask container ") + container->objectName();
    }
    QListWidget *corpus_file_list() const override { return file_list; }
    QListWidget *speaker_code_list() const override { return speaker_list; }
    QString corpus_file_tooltip(const QString &file_name) override
    {
        requests << QStringLiteral("file tooltip ") + file_name;
        return QStringLiteral("figures of ") + file_name;
    }
    QString speaker_code_tooltip(const QString &speaker_code, bool no_speaker) override
    {
        // Records the flag as a word: code S1 with no_speaker false gives "speaker tooltip S1
        // speaker".
        requests << QStringLiteral("speaker tooltip %1 %2").arg(speaker_code, no_speaker ? "no speaker" : "speaker");
        return no_speaker ? QStringLiteral("Text not associated with a speaker code")
                          : QStringLiteral("figures of ") + speaker_code;
    }
};
