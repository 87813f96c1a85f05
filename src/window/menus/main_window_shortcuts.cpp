// The keyboard shortcuts card and the planned help item. The card's rows are read from
// the live actions and shortcuts each time it opens, so a key or text changed at run
// time shows as it is.

#include "window/core/main_window.h"

#include "widgets/veldran_keyboard_shortcuts_prompt.h"

#include <QAction>
#include <QShortcut>

// Keeps a table of sections and their commands, and turns it into rows of label and key for the
// card and for a plain text version. Both go through keyboard_shortcut_sections, so they show the
// same rows in the same order. The table holds guarded pointers taken when this method runs, so a
// command made later is missing until it runs again, and one deleted later drops out by itself.
void Main::configure_shortcut_command_sections()
{
    // Members that do not exist yet stay null and are skipped when the card is built.
    _shortcut_command_sections = {
        {QStringLiteral("Project"), {actionNew, actionOpen_File, actionSave, actionSaveAs}},
        {QStringLiteral("Edit"),
         {action_edit_undo.data(), action_edit_redo.data(), action_edit_cut.data(), action_edit_copy.data(),
          action_edit_paste.data(), action_edit_select_all.data()}},
        {QStringLiteral("Corpus"), {actionMerge}},
        {QStringLiteral("Window"), {actionMinimize, action_full_screen.data()}},
        {QStringLiteral("Transcript"),
         {file_view_find_shortcut, file_view_find_next_shortcut, file_view_find_previous_shortcut}},
    };
}

QKeySequence Main::shortcut_for_command(const QObject *command) const
{
    if (const auto *action = qobject_cast<const QAction *>(command)) {
        const QKeySequence key = action->shortcut();
        // With its usual F11 the action reports F11; this key is shown only when the action has
        // none.
        if (action == action_full_screen && key.isEmpty()) {
            return QKeySequence(QStringLiteral("Ctrl+Meta+F"));
        }
        return key;
    }
    if (const auto *shortcut = qobject_cast<const QShortcut *>(command)) {
        return shortcut->key();
    }
    return {};
}

QString Main::label_for_command(const QObject *command) const
{
    if (const auto *action = qobject_cast<const QAction *>(command)) {
        if (action == action_full_screen) {
            return QStringLiteral("Enter / Exit Full Screen");
        }
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        // Removes the ellipsis, so "Open Project…" is listed as "Open Project".
        text.remove(QChar(0x2026));
        return text;
    }
    if (qobject_cast<const QShortcut *>(command) == nullptr) {
        return {};
    }
    if (command == file_view_find_next_shortcut) {
        return QStringLiteral("Find Next");
    }
    if (command == file_view_find_previous_shortcut) {
        return QStringLiteral("Find Previous");
    }
    // The label for every other shortcut, so a new one needs its own test above or it is listed
    // under this name.
    return QStringLiteral("Find in Transcription");
}

Main::ShortcutSections Main::keyboard_shortcut_sections() const
{
    ShortcutSections sections;
    for (const ShortcutCommandSection &section : _shortcut_command_sections) {
        ShortcutRows rows;
        for (const QPointer<QObject> &command : section.commands) {
            // May be asked about a null command: both casts then fail and the key comes back
            // empty.
            const QKeySequence key = shortcut_for_command(command.data());
            if (command.isNull() || key.isEmpty()) {
                continue;
            }
            rows.append({label_for_command(command.data()), key.toString(QKeySequence::NativeText)});
        }
        // A section whose commands have no keys is left out, so no bare heading appears.
        if (!rows.isEmpty()) {
            sections.append({section.title, rows});
        }
    }
    return sections;
}

QString Main::keyboard_shortcut_text() const
{
    QStringList blocks;
    for (const auto &section : keyboard_shortcut_sections()) {
        QStringList lines{section.first.toUpper()};
        for (const auto &row : section.second) {
            // A tab parts label and key, giving for instance "PROJECT", then "New Project", a tab
            // and "Ctrl+N".
            lines.append(row.first + QLatin1Char('\t') + row.second);
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QVariant Main::show_keyboard_shortcuts(bool)
{
    QList<VeldranKeyboardShortcutsPrompt::Section> sections;
    for (const auto &section : keyboard_shortcut_sections()) {
        sections.append({section.first, section.second});
    }
    return execute_veldran_popup(new VeldranKeyboardShortcutsPrompt(sections, this));
}

void Main::show_planned_help_item(const QString &title)
{
    show_notice(title, QStringLiteral("The detailed VELDRAN User Guide is coming soon."));
}
