// The keyboard shortcuts card and the planned help item. The card's rows are read from
// the live actions and shortcuts each time it opens, so a key or text changed at run
// time shows as it is.

#include "window/menus/menus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/menus/menus_host.h"

#include "widgets/veldran_keyboard_shortcuts_prompt.h"

#include <QAction>
#include <QShortcut>

// Collects the commands that have keys and turns them into the rows of the shortcuts card. This
// method stores weak pointers to the commands by section, and has to run before the card can show
// anything. keyboard_shortcut_sections then asks shortcut_for_command and label_for_command about
// each stored command, and both the card and the plain text are built from its result. Only the
// choice and order of commands is fixed here; keys and labels are looked up on every call.
void MenusArea::configure_shortcut_command_sections()
{
    const Ui_MainWindow &form = _host->window_form();
    const MenuWidgets &w = _widgets;
    const TranscriptFindShortcuts find = _host->transcript_find_shortcuts();
    // Members that do not exist yet stay null and are skipped when the card is built.
    _shortcut_command_sections = {
        {QStringLiteral("Project"), {form.actionNew, form.actionOpen_File, form.actionSave, form.actionSaveAs}},
        {QStringLiteral("Edit"),
         {w.action_edit_undo.data(), w.action_edit_redo.data(), w.action_edit_cut.data(), w.action_edit_copy.data(),
          w.action_edit_paste.data(), w.action_edit_select_all.data()}},
        {QStringLiteral("Corpus"), {form.actionMerge}},
        {QStringLiteral("Window"), {form.actionMinimize, w.action_full_screen.data()}},
        {QStringLiteral("Transcript"), {find.find, find.find_next, find.find_previous}},
    };
}

QKeySequence MenusArea::shortcut_for_command(const QObject *command) const
{
    if (const auto *action = qobject_cast<const QAction *>(command)) {
        const QKeySequence key = action->shortcut();
        // Only an empty key gets the substitute, so a shortcut set on the full-screen action wins.
        if (action == _widgets.action_full_screen && key.isEmpty()) {
            return QKeySequence(QStringLiteral("Ctrl+Meta+F"));
        }
        return key;
    }
    if (const auto *shortcut = qobject_cast<const QShortcut *>(command)) {
        return shortcut->key();
    }
    return {};
}

QString MenusArea::label_for_command(const QObject *command) const
{
    if (const auto *action = qobject_cast<const QAction *>(command)) {
        // The action's own text switches between Enter and Exit with the window state, so the card
        // uses one label that fits both.
        if (action == _widgets.action_full_screen) {
            return QStringLiteral("Enter / Exit Full Screen");
        }
        QString text = action->text();
        // Removes the mnemonic marker and then the ellipsis character: "&Open…" becomes "Open".
        // Three typed full stops would stay.
        text.remove(QLatin1Char('&'));
        text.remove(QChar(0x2026));
        return text;
    }
    if (qobject_cast<const QShortcut *>(command) == nullptr) {
        return {};
    }
    // The command is known to be non-null here, so a find shortcut that doesn't exist can't match
    // it by accident.
    const TranscriptFindShortcuts find = _host->transcript_find_shortcuts();
    if (command == find.find_next) {
        return QStringLiteral("Find Next");
    }
    if (command == find.find_previous) {
        return QStringLiteral("Find Previous");
    }
    // Every shortcut that is neither next nor previous gets this label, the plain find shortcut
    // included.
    return QStringLiteral("Find in Transcription");
}

MenusArea::ShortcutSections MenusArea::keyboard_shortcut_sections() const
{
    ShortcutSections sections;
    for (const ShortcutCommandSection &section : _shortcut_command_sections) {
        ShortcutRows rows;
        for (const QPointer<QObject> &command : section.commands) {
            // A command destroyed since configuration reads as null, which shortcut_for_command
            // accepts and answers with an empty sequence.
            const QKeySequence key = shortcut_for_command(command.data());
            if (command.isNull() || key.isEmpty()) {
                continue;
            }
            rows.append({label_for_command(command.data()), key.toString(QKeySequence::NativeText)});
        }
        // If actionMerge has no key, for example, the whole Corpus section disappears instead of
        // leaving a bare title.
        if (!rows.isEmpty()) {
            sections.append({section.title, rows});
        }
    }
    return sections;
}

// Each section is its title in capitals followed by one line per command, label and key split by a
// tab, with a blank line between sections. New on Ctrl+N gives "PROJECT", then "New", a tab and
// "Ctrl+N". No sections give an empty string.
QString MenusArea::keyboard_shortcut_text() const
{
    QStringList blocks;
    for (const auto &section : keyboard_shortcut_sections()) {
        QStringList lines{section.first.toUpper()};
        for (const auto &row : section.second) {
            lines.append(row.first + QLatin1Char('\t') + row.second);
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QVariant MenusArea::show_keyboard_shortcuts()
{
    QList<VeldranKeyboardShortcutsPrompt::Section> sections;
    for (const auto &section : keyboard_shortcut_sections()) {
        sections.append({section.first, section.second});
    }
    // The card gets a snapshot of the rows, so a key changed while it is open shows the next time.
    return _host->show_popup(new VeldranKeyboardShortcutsPrompt(sections, _context.context_window()));
}

void MenusArea::show_planned_help_item(const QString &title)
{
    // The title changes with the caller, but the message names the User Guide whatever title is
    // passed.
    _context.show_notice(title, QStringLiteral("The detailed VELDRAN User Guide is coming soon."));
}
