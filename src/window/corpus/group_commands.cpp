// Creating, renaming, editing and deleting merge groups, their menus, and the Create
// Group action that follows the sidebar's selection.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/corpus/corpus_host.h"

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

// Creates, renames, edits and deletes merge groups of texts or speakers, and keeps the Create
// Group action in step with the selection in the sidebar. A group is a list item whose roles hold
// its members and name. The commands check a change first, then write the roles, rebuild the label
// from them, mark the project dirty and refresh the search scope. Names are checked across both
// group lists, member sets within one list. configure_group_controls connects the menus, the
// shortcut and the selection signals to these commands, and prompts, popups and status messages go
// through the host.
QString nfc_stripped(const QString &text)
{
    const std::u32string composed = veldran::unicode::nfc(veldran::code_points_of(text));
    return veldran::qstring_from_code_points(veldran::py::strip(std::u32string_view(composed)));
}

// The mere presence of a value marks the entry: isValid is true for whatever was stored under the
// role, even an empty string or false, so the role must stay unset on ordinary speaker rows.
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

// Tab 0 holds the texts and tab 1 the speakers, so the indexes here must follow the tab order of
// the form. The other tabs show neither list and give a null pointer, which callers have to test
// for.
QListWidget *CorpusArea::showing_sidebar_list(bool groups) const
{
    switch (_form.tabWidget->currentIndex()) {
    case 0:
        return groups ? _form.listview_files_conc_merged : _form.listview_files_conc;
    case 1:
        return groups ? _form.listview_speaker_code_merged : _form.listview_speaker_code;
    default:
        return nullptr;
    }
}

void CorpusArea::refresh_scope_after_group_change() { _host.refresh_search_scope(); }

// Order plays no part: wanted members a, b match a stored list b, a. Pass the group being edited
// as exclude, or saving it with its members unchanged would find the group itself.
QListWidgetItem *CorpusArea::find_group_by_members(QListWidget *list_widget, const QStringList &members,
                                                   const QListWidgetItem *exclude) const
{
    // Turning the wanted members into a set drops repeats, so a, a, b looks for a group of exactly
    // a and b.
    const QSet<QString> wanted(members.begin(), members.end());
    for (int row = 0; row < list_widget->count(); ++row) {
        QListWidgetItem *item = list_widget->item(row);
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

// Gives the message to show when the name is refused, and no value when it can be used. Changes
// nothing itself, so callers run it before they write to the item.
std::optional<QString> CorpusArea::validate_group_name(const QString &name, const QListWidgetItem *exclude) const
{
    // An empty name is allowed for any number of groups: it means the group is unnamed and
    // labelled with a preview of its members.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // The length is counted in code points, not in UTF-16 units: 80 emoji that take two units each
    // have a QString size of 160 and still pass, while 81 letters are refused.
    if (veldran::code_point_length(name) > 80) {
        return QStringLiteral("Group names must contain no more than 80 characters.");
    }
    const QString wanted = casefolded(name);
    // Both lists are searched, so a text group and a speaker group cannot share a name. The
    // comparison ignores case: with a group "Drafts" in either list, "DRAFTS" is refused.
    for (const QListWidget *list : {_form.listview_files_conc_merged, _form.listview_speaker_code_merged}) {
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            if (item != exclude && casefolded(group_item_name(item)) == wanted) {
                return QStringLiteral("The group name \u201C%1\u201D is already in use.").arg(name);
            }
        }
    }
    return std::nullopt;
}

// Returns true only once a group has been added. The selection is checked before the editor opens,
// and the editor's answer is checked again afterwards, because the user can change the members
// there. A kind other than text or speaker is a caller's mistake and throws.
bool CorpusArea::create_group_from_selection(const QString &kind)
{
    const bool text = kind == QLatin1String("text");
    if (!text && kind != QLatin1String("speaker")) {
        throw std::invalid_argument(("Unsupported group kind: " + kind).toStdString());
    }
    QListWidget *source = text ? _form.listview_files_conc : _form.listview_speaker_code;
    QListWidget *groups = text ? _form.listview_files_conc_merged : _form.listview_speaker_code_merged;
    const QList<QListWidgetItem *> selected = source->selectedItems();
    QStringList members;
    for (const QListWidgetItem *item : selected) {
        members.append(item->text());
    }
    // Tested before the count, so that selecting the entry for lines without a speaker on its own
    // gives this message and not the one asking for two items.
    if (!text && std::any_of(selected.begin(), selected.end(), is_no_speaker_item)) {
        _host.show_corpus_status(QStringLiteral("No speaker assigned cannot be added to a speaker group."));
        return false;
    }
    if (members.size() < 2) {
        _host.show_corpus_status(QStringLiteral("Select at least two items to create a group."));
        return false;
    }
    // Returns true when the group must not be created. It also moves the list to the group that
    // already has these members, so the user sees which one is meant.
    const auto refuse_duplicate = [this, groups](const QStringList &wanted) {
        QListWidgetItem *existing = find_group_by_members(groups, wanted);
        if (existing == nullptr) {
            return false;
        }
        // Whether setCurrentItem also selects the item depends on the list's selection mode, so
        // the selection is set explicitly afterwards.
        groups->setCurrentItem(existing);
        existing->setSelected(true);
        _host.show_corpus_status(QStringLiteral("A group with exactly these members already exists."));
        return true;
    };
    // Refusing here spares the user from filling in the editor for a selection that is already a
    // group.
    if (refuse_duplicate(members)) {
        return false;
    }
    auto *editor = new GroupEditorDialog(
        text ? QStringLiteral("Create Text Group") : QStringLiteral("Create Speaker Group"),
        QStringLiteral("Selected %1: %2")
            .arg(text ? QStringLiteral("texts") : QStringLiteral("speakers"), QString::number(members.size())),
        offered_members(source), members, QString(), 2, _context.context_window());
    if (_host.run_corpus_popup(editor).toInt() != QDialog::Accepted) {
        return false;
    }
    members = editor->selected_members();
    const QString name = editor->group_name();
    // The members may differ now from those that passed the first check: starting from a, b and
    // adding c in the editor can arrive at an existing group a, b, c.
    if (refuse_duplicate(members)) {
        return false;
    }
    if (const std::optional<QString> message = validate_group_name(name)) {
        _host.show_corpus_status(*message);
        return false;
    }
    add_merge_item(groups, members, name, kind);
    return true;
}

// Picks the kind of group from the tab that is open. The result of the creation is ignored because
// a refusal has already been reported in the status line.
void CorpusArea::MERGE()
{
    switch (_form.tabWidget->currentIndex()) {
    case 0:
        create_group_from_selection(QStringLiteral("text"));
        break;
    case 1:
        create_group_from_selection(QStringLiteral("speaker"));
        break;
    default:
        _host.show_corpus_status(QStringLiteral("Open Text File(s) or Speaker Code and select at least two items."));
        break;
    }
}

// The position is in the coordinates of the list's viewport, as itemAt expects and as
// customContextMenuRequested delivers it. A click on empty space opens no menu.
void CorpusArea::show_group_context_menu(QListWidget *list, const QPoint &position)
{
    QListWidgetItem *item = list->itemAt(position);
    if (item == nullptr) {
        return;
    }
    // A click on an unselected group makes it the whole selection, while a click inside a
    // selection of several leaves that selection alone. This matters for Set as Active Selection,
    // which is handed the list and not the clicked item.
    if (!item->isSelected()) {
        list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    // The unique_ptr deletes the menu on each way out. Its actions belong to the menu, so the
    // pointers compared below are valid only while it lives.
    std::unique_ptr<QMenu> menu(_host.create_corpus_menu(list));
    QAction *activate = menu->addAction(QStringLiteral("Set as Active Selection"));
    menu->addSeparator();
    QAction *edit = menu->addAction(QStringLiteral("View/Edit Members"));
    QAction *rename = menu->addAction(QStringLiteral("Rename Group"));
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Delete Group"));
    QAction *chosen = _host.exec_corpus_menu(menu.get(), list->viewport()->mapToGlobal(position));
    if (chosen == nullptr) {
        return;
    }
    if (chosen == activate) {
        _host.set_active_selection_from_list(list);
    } else if (chosen == edit) {
        edit_group_item(item);
    } else if (chosen == rename) {
        rename_group_item(item);
    } else if (chosen == remove) {
        // Deletes just the clicked group, even when several are selected; delete_merged_items is
        // the command that takes the whole selection.
        delete_group_items(list, {item});
    }
}

// Cancelling and clearing the name are different answers: no value leaves the group alone, while
// an empty text removes the name and brings back the automatic preview.
void CorpusArea::rename_group_item(QListWidgetItem *item)
{
    const std::optional<QString> answer = _host.ask_corpus_text(
        QStringLiteral("Rename Group"), QStringLiteral("Group name (leave blank to use an automatic preview):"),
        group_item_name(item));
    if (!answer) {
        return;
    }
    // Composing and stripping come before validation, so an answer of blanks becomes an empty
    // name, and an accented letter typed as letter plus combining mark is compared and stored in
    // its composed form.
    const QString name = nfc_stripped(*answer);
    // The item is left out of the search for its own name, so "drafts" can be changed to "Drafts".
    if (const std::optional<QString> message = validate_group_name(name, item)) {
        _host.show_corpus_status(*message);
        return;
    }
    // The role has to be written before the display is updated, because the label is built from
    // the role: "Drafts" on a group of three texts shows as "Drafts (3 texts)".
    item->setData(GROUP_NAME_ROLE, name);
    update_group_item_display(item);
    _context.mark_project_dirty();
    refresh_scope_after_group_change();
}

// The group's kind decides which source list supplies the members on offer. Nothing is written
// until both the members and the name have passed, so a refused edit leaves the group as it was.
void CorpusArea::edit_group_item(QListWidgetItem *item)
{
    const bool text = group_item_kind(item) == QLatin1String("text");
    QListWidget *source = text ? _form.listview_files_conc : _form.listview_speaker_code;
    auto *editor = new GroupEditorDialog(
        QStringLiteral("Edit %1 Group").arg(text ? QStringLiteral("Text") : QStringLiteral("Speaker")),
        QStringLiteral("Group members"), offered_members(source), merge_item_members(item), group_item_name(item), 1,
        _context.context_window());
    if (_host.run_corpus_popup(editor).toInt() != QDialog::Accepted) {
        return;
    }
    const QStringList members = editor->selected_members();
    const QString name = editor->group_name();
    // Only the list that holds the item is searched, with the item itself left out, so changing
    // just the name is not taken for a duplicate.
    if (find_group_by_members(item->listWidget(), members, item) != nullptr) {
        _host.show_corpus_status(QStringLiteral("A group with exactly these members already exists."));
        return;
    }
    if (const std::optional<QString> message = validate_group_name(name, item)) {
        _host.show_corpus_status(*message);
        return;
    }
    item->setData(GROUP_MEMBERS_ROLE, members);
    item->setData(GROUP_NAME_ROLE, name);
    update_group_item_display(item);
    _context.mark_project_dirty();
    refresh_scope_after_group_change();
}

// The items must all belong to the given list, and the kind of the first one decides the wording
// of the note for all of them.
void CorpusArea::delete_group_items(QListWidget *list, const QList<QListWidgetItem *> &items)
{
    // Also protects the call to front below, which needs at least one item.
    if (items.isEmpty()) {
        return;
    }
    const QString note = group_item_kind(items.front()) == QLatin1String("text")
                             ? QStringLiteral("The original text files will remain in your VELDRAN concordance.")
                             : QStringLiteral("The speakers and their transcripts will remain in your VELDRAN "
                                              "concordance.");
    if (!_host.confirm_corpus_change(QStringLiteral("Confirm Group Deletion"),
                                     QStringLiteral("Are you sure you want to delete the selected group(s)?\n\n") +
                                         note)) {
        return;
    }
    for (QListWidgetItem *item : items) {
        // takeItem removes the item from the list and hands over its ownership, so it has to be
        // deleted here. The row is looked up anew for each item because every removal shifts the
        // rows after it.
        delete list->takeItem(list->row(item));
    }
}

// Works on the group list of the open tab; a tab without one gets the same message as an empty
// selection.
void CorpusArea::delete_merged_items()
{
    QListWidget *list = showing_sidebar_list(true);
    if (list == nullptr || list->selectedItems().isEmpty()) {
        _host.show_corpus_status(QStringLiteral("Please select a group to delete."));
        return;
    }
    delete_group_items(list, list->selectedItems());
}

// Drops members that are no longer available from each group and removes groups left with none.
// With a and c available, a group a, b, c becomes a, c in the same order; a group down to one
// member stays.
void CorpusArea::retain_available_merge_members(QListWidget *list, const QStringList &available)
{
    const QSet<QString> names(available.begin(), available.end());
    // Rows are walked from the last to the first, so taking one out does not move those still to
    // be visited.
    for (int row = list->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = list->item(row);
        QStringList remaining;
        for (const QString &member : merge_item_members(item)) {
            if (names.contains(member)) {
                remaining.append(member);
            }
        }
        if (remaining.isEmpty()) {
            delete list->takeItem(row);
            continue;
        }
        item->setData(GROUP_MEMBERS_ROLE, remaining);
        update_group_item_display(item);
    }
}

// Meant to run once: a second call would connect every signal again, and one click would then run
// its command twice.
void CorpusArea::configure_group_controls()
{
    _form.label->setText(QStringLiteral("Text Groups:"));
    _form.label_2->setText(QStringLiteral("Speaker Groups:"));
    _form.actionMerge->setText(QStringLiteral("Create Group"));
    _form.actionMerge->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    _form.actionMerge->setShortcutContext(Qt::WindowShortcut);
    _form.actionDelete_Merge->setText(QStringLiteral("Delete Group"));
    // The window carries the action, so its shortcut works while the menus are closed.
    QWidget *window = _context.context_window();
    if (!window->actions().contains(_form.actionMerge)) {
        window->addAction(_form.actionMerge);
    }
    // The scope is the context object of the connections below. They end when it is destroyed, so
    // the lambdas are no longer called with a pointer to an area that has gone.
    QObject *scope = &_signal_scope;
    QObject::connect(_form.actionMerge, &QAction::triggered, scope, [this] { MERGE(); });
    QObject::connect(_form.actionDelete_Merge, &QAction::triggered, scope, [this] { delete_merged_items(); });

    const auto refresh = [this] { refresh_create_group_action(); };
    QObject::connect(_form.tabWidget, &QTabWidget::currentChanged, scope, refresh);
    QObject::connect(_form.listview_files_conc, &QListWidget::itemSelectionChanged, scope, refresh);
    QObject::connect(_form.listview_speaker_code, &QListWidget::itemSelectionChanged, scope, refresh);

    for (QListWidget *list : {_form.listview_files_conc_merged, _form.listview_speaker_code_merged}) {
        // Names are changed through the rename prompt. Editing in place would alter only the
        // item's text, which the next display update replaces from the roles.
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QListWidget::customContextMenuRequested, scope,
                         [this, list](const QPoint &position) { show_group_context_menu(list, position); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, scope,
                         [this](QListWidgetItem *item) { rename_group_item(item); });
    }
    // Sets the starting state, since none of the signals above has to fire before the user first
    // opens the menu.
    refresh_create_group_action();
}

// Applies the same two conditions as create_group_from_selection, so the action is offered only
// for a selection that gets past its first checks. Two speakers plus the entry for lines without
// one make three items, yet the action stays off.
void CorpusArea::refresh_create_group_action()
{
    QListWidget *list = showing_sidebar_list(false);
    bool enabled = false;
    if (list != nullptr) {
        const QList<QListWidgetItem *> selected = list->selectedItems();
        enabled = selected.size() >= 2 && (list != _form.listview_speaker_code ||
                                           std::none_of(selected.begin(), selected.end(), is_no_speaker_item));
    }
    // A disabled QAction ignores its shortcut too, so this also governs the key sequence.
    _form.actionMerge->setEnabled(enabled);
}

// Lists one member per line. Text that either check takes for markup is escaped first and only
// then given its break tags; the other way round, the tags would be escaped as well and shown as
// text.
QString CorpusArea::group_tooltip(const QStringList &members)
{
    const QString text = members.join(QLatin1Char('\n'));
    if (!Qt::mightBeRichText(text) && !VeldranTooltipPopup::looks_like_rich_text(text)) {
        return text;
    }
    // Tooltips that look like markup are shown as markup, so a member named "<b>a</b>.txt"
    // would lose its tags; escaped, it reads as written, blanks and line breaks kept.
    return QStringLiteral("<div style=\"white-space:pre-wrap\">") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</div>");
}
