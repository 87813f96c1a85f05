// The sidebar's text file and speaker lists: their renaming and context menus, and
// deleting every text.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/corpus/corpus_host.h"

#include "base/item_roles_and_limits.h"
#include "widgets/editing_item_delegate.h"

#include <QAction>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

using TextCommand = CorpusHost::TextCommand;

// Several selected rows of `list`, that is two or more.
bool several_selected(const QListWidget *list) { return list->selectedItems().size() >= 2; }

}  // namespace

// Sets up in-place renaming. Each item carries its current name twice, as its text and under
// Qt::UserRole; an edit changes the text alone, and the difference between the two is what marks a
// rename.
void CorpusArea::configure_file_renaming()
{
    _form.listview_files_conc->setEditTriggers(QAbstractItemView::DoubleClicked);
    // setItemDelegate does not take ownership, so the list is given as the delegate's parent and
    // deletes it.
    _form.listview_files_conc->setItemDelegate(new EditingItemDelegate(_form.listview_files_conc));
    // With _signal_scope as the context object the connection ends when that object goes, so the
    // lambda does not run with a stale `this`.
    QObject::connect(_form.listview_files_conc, &QListWidget::itemChanged, &_signal_scope,
                     [this](QListWidgetItem *item) {
                         // Any role change signals here (the sidebar numbers its items); only an edited name renames.
                         if (item->text() != item->data(Qt::UserRole).toString()) {
                             // If the role holds "one" and the user types "two", the texts differ
                             // and the host renames. A change to some other role leaves both at
                             // "one" and ends here.
                             _host.rename_corpus_file(item);
                         }
                     });
}

void CorpusArea::configure_file_context_menu()
{
    // With this policy the list emits customContextMenuRequested instead of handling the menu
    // event itself; the connection below depends on it.
    _form.listview_files_conc->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(_form.listview_files_conc, &QListWidget::customContextMenuRequested, &_signal_scope,
                     [this](const QPoint &position) { show_file_context_menu(position); });
}

void CorpusArea::configure_speaker_code_controls()
{
    // In-place editing stays off because a double-click opens the host's rename prompt, which the
    // right-click menu reaches too.
    _form.listview_speaker_code->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _form.listview_speaker_code->setContextMenuPolicy(Qt::CustomContextMenu);
    _form.listview_speaker_code->setToolTip(
        QStringLiteral("Double-click or right-click a speaker code to rename it throughout the corpus"));
    QObject::connect(_form.listview_speaker_code, &QListWidget::customContextMenuRequested, &_signal_scope,
                     [this](const QPoint &position) { show_speaker_code_context_menu(position); });
    QObject::connect(_form.listview_speaker_code, &QListWidget::itemDoubleClicked, &_signal_scope,
                     [this](QListWidgetItem *item) { _host.prompt_rename_speaker_code(item); });
}

// Builds the menu for the text under `position`, which is in the viewport's coordinates, runs it
// and carries out the chosen entry's effect. A click on empty space shows no menu.
void CorpusArea::show_file_context_menu(const QPoint &position)
{
    QListWidgetItem *item = _form.listview_files_conc->itemAt(position);
    if (item == nullptr) {
        return;
    }
    // The commands act on the selection, not on the clicked item, so the two must agree. With A
    // and B selected, a right-click on C selects C alone, while one on B keeps both and gives the
    // menu for several texts.
    if (!item->isSelected()) {
        _form.listview_files_conc->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    // Counted after the selection was adjusted above; earlier it could describe the rows selected
    // before the click.
    const bool several = several_selected(_form.listview_files_conc);
    const QString name = item->text();
    // The menu lives until this method returns, so the actions compared after it closes still
    // exist.
    std::unique_ptr<QMenu> menu(_host.create_corpus_menu(_form.listview_files_conc));

    // Entries that act on one text: disabled, never hidden, while several are selected.
    struct SingleEntry {
        const char *text;
        std::function<void()> effect;
    };
    // A null text stands for a separator. The undo entry has to stay last, since it is picked up
    // below as the last action added.
    const SingleEntry single_entries[] = {
        {"Open in Transcript", [this] { _host.run_text_command(TextCommand::open_in_transcript); }},
        {"Text Information", [this] { _host.run_text_command(TextCommand::text_information); }},
        {nullptr, nullptr},
        {"Rename", [this, item] { _form.listview_files_conc->editItem(item); }},
        {"Check Formatting", [this] { _host.run_text_command(TextCommand::check_formatting); }},
        {"Edit Transcript", [this] { _host.run_text_command(TextCommand::edit_transcript); }},
        {"Replace/Re-import Text", [this] { _host.run_text_command(TextCommand::replace_text); }},
        {"Export Transcript\u2026", [this] { _host.run_text_command(TextCommand::export_transcript); }},
        {"Undo Last Transcript Change", [this] { _host.run_text_command(TextCommand::undo_last_change); }},
    };
    std::vector<std::pair<QAction *, std::function<void()>>> effects;
    for (const SingleEntry &entry : single_entries) {
        if (entry.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf8(entry.text));
        action->setEnabled(!several);
        effects.emplace_back(action, entry.effect);
    }
    // Taken before the group and delete entries are appended, while the undo action is still at
    // the back of `effects`.
    QAction *undo = effects.back().first;
    undo->setEnabled(!several && _host.has_transcript_undo(name));
    if (several) {
        menu->addSeparator();
        QAction *create = menu->addAction(QStringLiteral("Create Text Group\u2026"));
        create->setShortcut(_form.actionMerge->shortcut());
        // The entry shows actionMerge's keys. The narrower context keeps it from becoming a second
        // window-wide binding of them, which Qt would treat as ambiguous.
        create->setShortcutContext(Qt::WidgetShortcut);
        effects.emplace_back(create, [this]() { create_group_from_selection(QStringLiteral("text")); });
    }
    menu->addSeparator();
    QAction *remove =
        menu->addAction(several ? QStringLiteral("Delete Selected Texts") : QStringLiteral("Delete Text"));
    effects.emplace_back(remove, [this]() { _host.delete_selected_texts(); });

    QAction *chosen = _host.exec_corpus_menu(menu.get(), _form.listview_files_conc->viewport()->mapToGlobal(position));
    // A dismissed menu gives null, which matches no entry, so nothing runs.
    for (const auto &[action, effect] : effects) {
        if (chosen != nullptr && chosen == action) {
            effect();
            break;
        }
    }
}

void CorpusArea::show_speaker_code_context_menu(const QPoint &position)
{
    QListWidgetItem *item = _form.listview_speaker_code->itemAt(position);
    // Items with a value under SPEAKER_SCOPE_VALUE_ROLE get no menu, so they can be neither
    // renamed nor grouped from here.
    if (item == nullptr || item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
        return;
    }
    if (!item->isSelected()) {
        _form.listview_speaker_code->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    std::unique_ptr<QMenu> menu(_host.create_corpus_menu(_form.listview_speaker_code));
    const bool several = several_selected(_form.listview_speaker_code);
    QAction *entry = nullptr;
    // The menu has one entry, chosen by the selection: two or more codes can be grouped, a single
    // one renamed. The same flag picks the effect after the menu closes.
    if (several) {
        entry = menu->addAction(QStringLiteral("Create Speaker Group\u2026"));
        entry->setShortcut(_form.actionMerge->shortcut());
        entry->setShortcutContext(Qt::WidgetShortcut);
    } else {
        entry = menu->addAction(QStringLiteral("Rename Speaker Code\u2026"));
    }
    QAction *chosen = menu->exec(_form.listview_speaker_code->viewport()->mapToGlobal(position));
    if (chosen == nullptr || chosen != entry) {
        return;
    }
    if (several) {
        create_group_from_selection(QStringLiteral("speaker"));
    } else {
        _host.prompt_rename_speaker_code(item);
    }
}

// Clears everything only after a yes. With no texts listed it returns before the question is
// asked.
void CorpusArea::delete_all_texts()
{
    if (_form.listview_files_conc->count() == 0) {
        return;
    }
    if (_host.confirm_corpus_change(
            QStringLiteral("Question Message"),
            QStringLiteral("Are you sure you want to delete all text files from your VELDRAN Dududividur?"))) {
        _host.clear_all_corpus_data();
    }
}
