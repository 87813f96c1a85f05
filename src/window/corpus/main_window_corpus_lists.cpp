// The sidebar's text file and speaker lists: their items, renaming and context menus.

#include "window/core/main_window.h"

#include "base/item_roles_and_limits.h"
#include "widgets/editing_item_delegate.h"
#include "window/corpus/corpus_area.h"

#include <QAction>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMenu>

#include <memory>

namespace {

// Several selected rows of `list`, that is two or more.
bool several_selected(const QListWidget *list) { return list->selectedItems().size() >= 2; }

}  // namespace

// Wires the sidebar's text file and speaker code lists and serves their context menus. The
// configure methods connect list signals to the handlers; a text name is edited in place, a
// speaker code through a prompt. Both menu handlers work alike: find the row under the pointer,
// make sure it is selected, build a menu that depends on how many rows are selected, then run the
// chosen entry once the menu has closed. The selection is the state they share with the commands,
// so it must be settled before the menu is built.
void Main::configure_file_renaming()
{
    listview_files_conc->setEditTriggers(QAbstractItemView::DoubleClicked);
    listview_files_conc->setItemDelegate(new EditingItemDelegate(listview_files_conc));
    // The signal does not say which role changed, so the text is compared with the name kept under
    // Qt::UserRole: text "b.txt" over a stored "a.txt" calls rename_corpus_file, equal values do
    // nothing. Code that sets the two one after the other on a listed row is seen in between,
    // while they differ.
    connect(listview_files_conc, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Any role change signals here (the sidebar numbers its items); only an edited name renames.
        if (item->text() != item->data(Qt::UserRole).toString()) {
            rename_corpus_file(item);
        }
    });
}

void Main::configure_file_context_menu()
{
    listview_files_conc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listview_files_conc, &QListWidget::customContextMenuRequested, this, &Main::show_file_context_menu);
}

void Main::configure_speaker_code_controls()
{
    // No in-place editor opens here; renaming goes through prompt_rename_speaker_code, from a
    // double-click or the menu.
    listview_speaker_code->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listview_speaker_code->setContextMenuPolicy(Qt::CustomContextMenu);
    listview_speaker_code->setToolTip(
        QStringLiteral("Double-click or right-click a speaker code to rename it throughout the corpus"));
    connect(listview_speaker_code, &QListWidget::customContextMenuRequested, this,
            &Main::show_speaker_code_context_menu);
    connect(listview_speaker_code, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { prompt_rename_speaker_code(item); });
}

void Main::show_file_context_menu(const QPoint &position)
{
    QListWidgetItem *item = listview_files_conc->itemAt(position);
    if (item == nullptr) {
        return;
    }
    // A right-click inside the selection keeps it; one outside replaces it. With three texts
    // selected, clicking a fourth leaves only the fourth, so `several` below is false.
    if (!item->isSelected()) {
        listview_files_conc->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    const bool several = several_selected(listview_files_conc);
    const QString name = item->text();
    std::unique_ptr<QMenu> menu(create_popup_menu(listview_files_conc));

    // Entries that act on one text: disabled, never hidden, while several are selected.
    struct SingleEntry {
        // Null marks a separator. Other texts are decoded as UTF-8, which the ellipsis needs.
        const char *text;
        std::function<void()> effect;
    };
    // The undo entry must stay last, because its action is picked up below as the last one added.
    const SingleEntry single_entries[] = {
        {"Open in Transcript", [this] { show_selected_transcription(); }},
        {"Text Information", [this] { show_selected_text_information(); }},
        {nullptr, nullptr},
        {"Rename", [this, item] { listview_files_conc->editItem(item); }},
        {"Check Formatting", [this] { check_selected_corpus_formatting(); }},
        {"Edit Transcript", [this] { edit_selected_corpus_text(); }},
        {"Replace/Re-import Text", [this] { replace_selected_corpus_text(); }},
        {"Export Transcript\u2026", [this] { export_selected_transcript(); }},
        {"Undo Last Transcript Change", [this] { undo_last_transcript_change(); }},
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
    // Valid only at this point: the group and delete entries are appended to `effects` further
    // down.
    QAction *undo = effects.back().first;
    const auto history = _transcript_undo_history.find(name);
    // Replaces the plain !several state set in the loop. A text whose history exists but is empty
    // leaves undo disabled too.
    undo->setEnabled(!several && history != _transcript_undo_history.end() && !history->second.empty());
    if (several) {
        menu->addSeparator();
        QAction *create = menu->addAction(QStringLiteral("Create Text Group\u2026"));
        create->setShortcut(actionMerge->shortcut());
        // The entry shows the key of actionMerge, but the narrow context keeps it from competing
        // with that window-wide shortcut, which Qt would treat as ambiguous.
        create->setShortcutContext(Qt::WidgetShortcut);
        effects.emplace_back(create, [this]() { _corpus_area->create_group_from_selection(QStringLiteral("text")); });
    }
    menu->addSeparator();
    QAction *remove =
        menu->addAction(several ? QStringLiteral("Delete Selected Texts") : QStringLiteral("Delete Text"));
    effects.emplace_back(remove, [this]() { delete_selected_items(); });

    // Null when the menu is dismissed. The actions belong to the menu, so it has to live until the
    // comparison below is done.
    QAction *chosen = exec_popup_menu(menu.get(), listview_files_conc->viewport()->mapToGlobal(position));
    for (const auto &[action, effect] : effects) {
        if (chosen != nullptr && chosen == action) {
            effect();
            break;
        }
    }
}

void Main::show_speaker_code_context_menu(const QPoint &position)
{
    QListWidgetItem *item = listview_speaker_code->itemAt(position);
    // A valid value under this role marks the row for lines without a speaker code, which gets no
    // menu.
    if (item == nullptr || item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
        return;
    }
    if (!item->isSelected()) {
        listview_speaker_code->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    std::unique_ptr<QMenu> menu(create_popup_menu(listview_speaker_code));
    const bool several = several_selected(listview_speaker_code);
    // One entry whose meaning follows `several`; the same flag picks the effect after the menu
    // closes.
    QAction *entry = nullptr;
    if (several) {
        entry = menu->addAction(QStringLiteral("Create Speaker Group\u2026"));
        entry->setShortcut(actionMerge->shortcut());
        entry->setShortcutContext(Qt::WidgetShortcut);
    } else {
        entry = menu->addAction(QStringLiteral("Rename Speaker Code\u2026"));
    }
    QAction *chosen = menu->exec(listview_speaker_code->viewport()->mapToGlobal(position));
    if (chosen == nullptr || chosen != entry) {
        return;
    }
    if (several) {
        _corpus_area->create_group_from_selection(QStringLiteral("speaker"));
    } else {
        prompt_rename_speaker_code(item);
    }
}
