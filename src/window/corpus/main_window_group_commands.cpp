// Creating, renaming, editing and deleting merge groups, their menus, and the Create
// Group action that follows the sidebar's selection.

#include "window/core/main_window.h"
#include "window/core/window_display_forms.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "widgets/group_editor_dialog.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMenu>
#include <QSet>
#include <QTextDocument>

#include <memory>
#include <stdexcept>

namespace {

using veldran::window_forms::casefolded;

// Manages the merge groups of texts and speakers, each held as an item in one of two lists with
// its members and name stored under item roles. Creating and editing a group both pass through a
// duplicate-member check and a name check before anything is stored, while renaming needs only the
// name check. The current tab decides which pair of lists the general commands work on, and the
// source list's selection decides whether a group can be created. When texts or speakers
// disappear, the groups are pruned to the members that remain. The configure method connects all
// this and should run once.
QString nfc_stripped(const QString &text)
{
    // Composing first lets names that look the same compare and count the same: "e" followed by a
    // combining acute becomes one code point before the length and duplicate checks see it.
    const std::u32string composed = veldran::unicode::nfc(veldran::code_points_of(text));
    return veldran::qstring_from_code_points(veldran::py::strip(std::u32string_view(composed)));
}

// Tests for the role's presence, not the row's text, so a real speaker code that happens to read
// like the label is still treated as a speaker.
bool is_no_speaker_item(const QListWidgetItem *item) { return item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid(); }

// The texts a group editor offers: every row of the source list, hidden ones included,
// without the entry for lines that have no speaker code.
QStringList offered_members(const QListWidget *source)
{
    QStringList members;
    for (int row = 0; row < source->count(); ++row) {
        const QListWidgetItem *item = source->item(row);
        if (!is_no_speaker_item(item)) {
            members.append(item->text());
        }
    }
    return members;
}

}  // namespace

// Depends on the tab order: 0 is texts, 1 is speakers, as in MERGE. Other tabs give null, which
// callers have to check.
QListWidget *Main::showing_sidebar_list(bool groups) const
{
    switch (tabWidget->currentIndex()) {
    case 0:
        return groups ? listview_files_conc_merged : listview_files_conc;
    case 1:
        return groups ? listview_speaker_code_merged : listview_speaker_code;
    default:
        return nullptr;
    }
}

void Main::refresh_scope_after_group_change() { update_search_scope_options(); }

// Compares members as sets, so a stored "a, b" matches a wanted "b, a". Returns the first match,
// or null.
QListWidgetItem *Main::find_group_by_members(QListWidget *list_widget, const QStringList &members,
                                             const QListWidgetItem *exclude) const
{
    const QSet<QString> wanted(members.begin(), members.end());
    for (int row = 0; row < list_widget->count(); ++row) {
        QListWidgetItem *item = list_widget->item(row);
        // An edited group passes itself here; otherwise saving it with unchanged members would
        // find the group itself and be refused.
        if (item == exclude) {
            continue;
        }
        const QStringList stored = merge_item_members(item);
        // A stored list naming one member twice never matches a set.
        if (stored.size() == wanted.size() && QSet<QString>(stored.begin(), stored.end()) == wanted) {
            return item;
        }
    }
    return nullptr;
}

// Returns the message to show when the name is refused, and nullopt when it is acceptable.
std::optional<QString> Main::validate_group_name(const QString &name, const QListWidgetItem *exclude) const
{
    // A blank name is allowed and skips the uniqueness check, so several groups may go without
    // one.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // Counts code points, not UTF-16 units: 80 emoji of one code point each take 160 QChars and
    // still pass, while 81 letters do not.
    if (veldran::code_point_length(name) > 80) {
        return QStringLiteral("Group names must contain no more than 80 characters.");
    }
    const QString wanted = casefolded(name);
    // Names are unique across both lists and regardless of case: a text group "News" blocks a
    // speaker group "news".
    for (const QListWidget *list : {listview_files_conc_merged, listview_speaker_code_merged}) {
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            if (item != exclude && casefolded(group_item_name(item)) == wanted) {
                return QStringLiteral("The group name \u201C%1\u201D is already in use.").arg(name);
            }
        }
    }
    return std::nullopt;
}

// Accepts only the kinds "text" and "speaker" and throws std::invalid_argument for others. Returns
// true only once a group was added; the other refusals are reported in the status display, except
// a cancelled editor, which ends quietly.
bool Main::create_group_from_selection(const QString &kind)
{
    const bool text = kind == QLatin1String("text");
    if (!text && kind != QLatin1String("speaker")) {
        throw std::invalid_argument(("Unsupported group kind: " + kind).toStdString());
    }
    QListWidget *source = text ? listview_files_conc : listview_speaker_code;
    QListWidget *groups = text ? listview_files_conc_merged : listview_speaker_code_merged;
    const QList<QListWidgetItem *> selected = source->selectedItems();
    QStringList members;
    for (const QListWidgetItem *item : selected) {
        members.append(item->text());
    }
    // Checked before the count, so selecting just the row without a speaker gives this message and
    // not the request for two items.
    if (!text && std::any_of(selected.begin(), selected.end(), is_no_speaker_item)) {
        display_file_status(QStringLiteral("No speaker assigned cannot be added to a speaker group."));
        return false;
    }
    if (members.size() < 2) {
        display_file_status(QStringLiteral("Select at least two items to create a group."));
        return false;
    }
    // Returns true when the group exists already, and then also selects that group so the user can
    // see which one it is.
    const auto refuse_duplicate = [this, groups](const QStringList &wanted) {
        QListWidgetItem *existing = find_group_by_members(groups, wanted);
        if (existing == nullptr) {
            return false;
        }
        groups->setCurrentItem(existing);
        existing->setSelected(true);
        display_file_status(QStringLiteral("A group with exactly these members already exists."));
        return true;
    };
    // Checked on the raw selection first, which spares the user an editor whose starting members
    // are already a group.
    if (refuse_duplicate(members)) {
        return false;
    }
    auto *editor = new GroupEditorDialog(
        text ? QStringLiteral("Create Text Group") : QStringLiteral("Create Speaker Group"),
        QStringLiteral("Selected %1: %2")
            .arg(text ? QStringLiteral("texts") : QStringLiteral("speakers"), QString::number(members.size())),
        offered_members(source), members, QString(), 2, this);
    if (execute_veldran_popup(editor).toInt() != QDialog::Accepted) {
        return false;
    }
    // The editor is read after its popup has closed, so it must still exist here. Its members
    // replace the selection, which only served as the starting choice.
    members = editor->selected_members();
    const QString name = editor->group_name();
    // Needed a second time because the user may have changed the members: starting from "a, b" and
    // adding "c" can arrive at an existing "a, b, c".
    if (refuse_duplicate(members)) {
        return false;
    }
    if (const std::optional<QString> message = validate_group_name(name)) {
        display_file_status(*message);
        return false;
    }
    add_merge_item(groups, members, name, kind);
    return true;
}

// Ignores the result of create_group_from_selection, which reports its own refusals. The last case
// covers tabs where showing_sidebar_list returns null.
void Main::MERGE()
{
    switch (tabWidget->currentIndex()) {
    case 0:
        create_group_from_selection(QStringLiteral("text"));
        break;
    case 1:
        create_group_from_selection(QStringLiteral("speaker"));
        break;
    default:
        display_file_status(QStringLiteral("Open Text File(s) or Speaker Code and select at least two items."));
        break;
    }
}

void Main::show_group_context_menu(QListWidget *list, const QPoint &position)
{
    QListWidgetItem *item = list->itemAt(position);
    if (item == nullptr) {
        return;
    }
    // Set as Active Selection works from the list's selection, so the clicked group has to be part
    // of it.
    if (!item->isSelected()) {
        list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    std::unique_ptr<QMenu> menu(create_popup_menu(list));
    QAction *activate = menu->addAction(QStringLiteral("Set as Active Selection"));
    menu->addSeparator();
    QAction *edit = menu->addAction(QStringLiteral("View/Edit Members"));
    QAction *rename = menu->addAction(QStringLiteral("Rename Group"));
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Delete Group"));
    QAction *chosen = exec_popup_menu(menu.get(), list->viewport()->mapToGlobal(position));
    if (chosen == nullptr) {
        return;
    }
    if (chosen == activate) {
        set_active_selection_from_list(list);
    } else if (chosen == edit) {
        edit_group_item(item);
    } else if (chosen == rename) {
        rename_group_item(item);
    } else if (chosen == remove) {
        // Only the clicked group goes, even when more are selected; delete_merged_items is the
        // path that takes the whole selection.
        delete_group_items(list, {item});
    }
}

void Main::rename_group_item(QListWidgetItem *item)
{
    const QPair<QString, bool> answer = request_text_input(
        QStringLiteral("Rename Group"), QStringLiteral("Group name (leave blank to use an automatic preview):"),
        group_item_name(item));
    if (!answer.second) {
        return;
    }
    // Normalised before validation, so the name that is checked is exactly the one that is stored.
    const QString name = nfc_stripped(answer.first);
    // The item is excluded, so changing only the case of its own name, "news" to "News", is
    // accepted.
    if (const std::optional<QString> message = validate_group_name(name, item)) {
        display_file_status(*message);
        return;
    }
    item->setData(GROUP_NAME_ROLE, name);
    update_group_item_display(item);
    mark_project_dirty();
    refresh_scope_after_group_change();
}

void Main::edit_group_item(QListWidgetItem *item)
{
    // The group's own kind picks the source list, not the current tab.
    const bool text = group_item_kind(item) == QLatin1String("text");
    QListWidget *source = text ? listview_files_conc : listview_speaker_code;
    auto *editor = new GroupEditorDialog(
        QStringLiteral("Edit %1 Group").arg(text ? QStringLiteral("Text") : QStringLiteral("Speaker")),
        QStringLiteral("Group members"), offered_members(source), merge_item_members(item), group_item_name(item), 1,
        this);
    if (execute_veldran_popup(editor).toInt() != QDialog::Accepted) {
        return;
    }
    const QStringList members = editor->selected_members();
    const QString name = editor->group_name();
    // Searches the list that holds the item, leaving the item itself out, so a change of name
    // alone goes through.
    if (find_group_by_members(item->listWidget(), members, item) != nullptr) {
        display_file_status(QStringLiteral("A group with exactly these members already exists."));
        return;
    }
    if (const std::optional<QString> message = validate_group_name(name, item)) {
        display_file_status(*message);
        return;
    }
    // Nothing is written until both checks have passed, so a refusal leaves the group as it was.
    // Both roles are set before the display is updated, so that it can draw on the new values.
    item->setData(GROUP_MEMBERS_ROLE, members);
    item->setData(GROUP_NAME_ROLE, name);
    update_group_item_display(item);
    mark_project_dirty();
    refresh_scope_after_group_change();
}

void Main::delete_group_items(QListWidget *list, const QList<QListWidgetItem *> &items)
{
    if (items.isEmpty()) {
        return;
    }
    // Only the first item's kind chooses the note, so callers should pass groups of one kind.
    const QString note = group_item_kind(items.front()) == QLatin1String("text")
                             ? QStringLiteral("The original text files will remain in your VELDRAN concordance.")
                             : QStringLiteral("The speakers and their transcripts will remain in your VELDRAN "
                                              "concordance.");
    if (ask_yes_no(QStringLiteral("Confirm Group Deletion"),
                   QStringLiteral("Are you sure you want to delete the selected group(s)?\n\n") + note,
                   QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    for (QListWidgetItem *item : items) {
        // takeItem hands ownership to the caller, hence the delete. The row is looked up each time
        // because earlier removals shift the rows after them.
        delete list->takeItem(list->row(item));
    }
}

void Main::delete_merged_items()
{
    QListWidget *list = showing_sidebar_list(true);
    if (list == nullptr || list->selectedItems().isEmpty()) {
        display_file_status(QStringLiteral("Please select a group to delete."));
        return;
    }
    // selectedItems returns a list of its own, so removing rows does not disturb the loop that
    // walks it.
    delete_group_items(list, list->selectedItems());
}

// Drops members that are not in `available`, keeping the order of the rest. Text deletion uses it
// for both group lists.
void Main::retain_available_merge_members(QListWidget *list, const QStringList &available)
{
    const QSet<QString> names(available.begin(), available.end());
    // Runs backwards because removing a row moves up the ones after it: taking row 1 of three
    // shifts row 2, which has already been handled.
    for (int row = list->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = list->item(row);
        QStringList remaining;
        for (const QString &member : merge_item_members(item)) {
            if (names.contains(member)) {
                remaining.append(member);
            }
        }
        // Only an empty group is removed. One cut from "a, b, c" to "a" stays, although creating a
        // group starts from at least two selected items.
        if (remaining.isEmpty()) {
            delete list->takeItem(row);
            continue;
        }
        item->setData(GROUP_MEMBERS_ROLE, remaining);
        update_group_item_display(item);
    }
}

void Main::configure_group_controls()
{
    label->setText(QStringLiteral("Text Groups:"));
    label_2->setText(QStringLiteral("Speaker Groups:"));
    actionMerge->setText(QStringLiteral("Create Group"));
    actionMerge->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    // Works wherever the focus is within the window, as long as refresh_create_group_action has
    // the action enabled.
    actionMerge->setShortcutContext(Qt::WindowShortcut);
    actionDelete_Merge->setText(QStringLiteral("Delete Group"));
    // The window carries the action, so its shortcut works while the menus are closed.
    if (!actions().contains(actionMerge)) {
        addAction(actionMerge);
    }
    // Qt::UniqueConnection prevents a second connection to the same slot, which would run the
    // command twice per trigger. The lambdas below cannot be protected that way.
    connect(actionMerge, &QAction::triggered, this, &Main::MERGE, Qt::UniqueConnection);
    connect(actionDelete_Merge, &QAction::triggered, this, &Main::delete_merged_items, Qt::UniqueConnection);

    // The action depends on both the tab and the selection, so either change must refresh it. Text
    // deletion blocks the list's signals while it removes rows, then emits itemSelectionChanged
    // once, which arrives here.
    connect(tabWidget, &QTabWidget::currentChanged, this, &Main::refresh_create_group_action);
    connect(listview_files_conc, &QListWidget::itemSelectionChanged, this, &Main::refresh_create_group_action);
    connect(listview_speaker_code, &QListWidget::itemSelectionChanged, this, &Main::refresh_create_group_action);

    for (QListWidget *list : {listview_files_conc_merged, listview_speaker_code_merged}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this,
                [this, list](const QPoint &position) { show_group_context_menu(list, position); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *item) { rename_group_item(item); });
    }
    // Sets the starting state, since none of the connected signals need have fired yet.
    refresh_create_group_action();
}

void Main::refresh_create_group_action()
{
    QListWidget *list = showing_sidebar_list(false);
    bool enabled = false;
    if (list != nullptr) {
        const QList<QListWidgetItem *> selected = list->selectedItems();
        // Mirrors the first checks of create_group_from_selection: two speakers enable the action,
        // two speakers plus the row without a speaker do not. Keep the two in step.
        enabled = selected.size() >= 2 &&
                  (list != listview_speaker_code || std::none_of(selected.begin(), selected.end(), is_no_speaker_item));
    }
    actionMerge->setEnabled(enabled);
}

QString Main::group_tooltip(const QStringList &members)
{
    const QString text = members.join(QLatin1Char('\n'));
    // Plain text is returned only if both tests find no markup; one positive is enough to escape
    // it. Escaping comes before the line breaks are inserted, or the inserted tags would be
    // escaped as well.
    if (!Qt::mightBeRichText(text) && !VeldranTooltipPopup::looks_like_rich_text(text)) {
        return text;
    }
    // Tooltips that look like markup are shown as markup, so a member named "<b>a</b>.txt"
    // would lose its tags; escaped, it reads as written, blanks and line breaks kept.
    return QStringLiteral("<div style=\"white-space:pre-wrap\">") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</div>");
}
