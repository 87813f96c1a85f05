// The analysis scope made from one sidebar list's selection, checked against the lists as
// they are now, and a saved scope shown again as that list's selection. Only the list the
// scope came from keeps a selection; the program's own changes to the lists reach no slot.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/word_list_shared.h"

#include "base/item_roles_and_limits.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>

#include <array>
#include <memory>
#include <vector>

namespace {

// These strings are the stored values of a scope's mode and are also spelled out where the field
// text and the card's count are made, so a change here must be made there too.
const QString MODE_ALL = QStringLiteral("all");
const QString MODE_FILES = QStringLiteral("selected_files");
const QString MODE_SPEAKERS = QStringLiteral("selected_speakers");
// Both group modes contain "groups", which restore_active_analysis_scope looks for when it chooses
// between ids and details. No other mode may contain that word.
const QString MODE_TEXT_GROUPS = QStringLiteral("selected_text_groups");
const QString MODE_SPEAKER_GROUPS = QStringLiteral("selected_speaker_groups");

// The no-speaker entry is matched by its scope value, every other entry by its text.
QString item_scope_value(const QListWidgetItem *item)
{
    // What decides is whether the role is set at all, not whether its value is empty.
    const QVariant value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
    return value.isValid() ? value.toString() : item->text();
}

QString group_label(const QListWidgetItem *item)
{
    const QString name = Main::CorpusShared::group_item_name(item);
    // An item without a group name is labelled with its visible text, so each group still gets one
    // label.
    return name.isEmpty() ? item->text() : name;
}

// Labels, members and ids of group items, in the items' order.
void fill_from_groups(Main::AnalysisScope &scope, const QList<QListWidgetItem *> &items)
{
    // Members are gathered over all groups first, because two groups may share some: {a, b} and
    // {b, c} give the details a, b, c.
    QStringList members;
    // The scope may arrive already filled, as it does from reconcile_active_analysis_scope, and
    // appending without clearing would list its groups twice.
    scope.group_ids.clear();
    scope.source_labels.clear();
    for (const QListWidgetItem *item : items) {
        scope.group_ids.append(item->data(GROUP_ID_ROLE).toString());
        scope.source_labels.append(group_label(item));
        members.append(Main::CorpusShared::merge_item_members(item));
    }
    scope.details = Main::unique_scope_members(members);
}

// Holds a list and its selection model silent while the program edits the selection.
struct ListSilence {
    // The list and its selection model each emit their own signals, so both are blocked. The
    // selection model must already exist when this is built.
    explicit ListSilence(QListWidget *list) : list_(list), list_blocker(list), model_blocker(list->selectionModel()) {}
    // The view learns of a changed selection from the signals held back here, so it is told
    // to draw itself again.
    ~ListSilence() { list_->viewport()->update(); }
    ListSilence(const ListSilence &) = delete;
    ListSilence &operator=(const ListSilence &) = delete;

    // A plain pointer: the list has to outlive this object, whose destructor still uses it.
    QListWidget *list_;
    QSignalBlocker list_blocker;
    QSignalBlocker model_blocker;
};

// Raises the flag that makes the selection slot ignore the program's own edits of the
// lists, and lowers it however the edit ends.
class SelectionSync {
public:
    // Do not nest two of these on one flag. The destructor sets the flag to false rather than to
    // its earlier value, so the inner one would end the protection of the outer one.
    explicit SelectionSync(bool &flag) : flag_(flag) { flag_ = true; }
    ~SelectionSync() { flag_ = false; }
    SelectionSync(const SelectionSync &) = delete;
    SelectionSync &operator=(const SelectionSync &) = delete;

private:
    // A reference to the caller's flag, which must live longer than this object.
    bool &flag_;
};

}  // namespace

// Drops empty and repeated values and keeps the first of each in its place: {b, a, "", b} becomes
// {b, a}. The set only answers "seen before?"; the list keeps the order.
QStringList Main::unique_scope_members(const QStringList &values)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &value : values) {
        if (value.isEmpty() || seen.contains(value)) {
            continue;
        }
        seen.insert(value);
        unique.append(value);
    }
    return unique;
}

// Gives scope values rather than visible texts, so the result can be compared with a scope's
// details.
QStringList Main::ConcordanceShared::selected_scope_names(const QListWidget *list_widget)
{
    QStringList names;
    for (const QListWidgetItem *item : list_widget->selectedItems()) {
        names.append(item_scope_value(item));
    }
    return names;
}

// Finds the list a mode selects from. An empty argument means the mode of the stored scope. The
// result is null for "all" and for an unknown mode, so callers must be ready for that.
QListWidget *Main::active_scope_source_list(const QString &mode) const
{
    QString wanted = mode;
    if (wanted.isEmpty()) {
        wanted = shared_state.active_analysis_scope.mode.isEmpty() ? MODE_ALL : shared_state.active_analysis_scope.mode;
    }
    if (wanted == MODE_FILES) {
        return listview_files_conc;
    }
    if (wanted == MODE_SPEAKERS) {
        return listview_speaker_code;
    }
    if (wanted == MODE_TEXT_GROUPS) {
        return listview_files_conc_merged;
    }
    if (wanted == MODE_SPEAKER_GROUPS) {
        return listview_speaker_code_merged;
    }
    return nullptr;
}

// Builds a scope from the selection without storing anything. There is no value for a null list,
// an empty selection or a list that is not one of the four; set_active_selection_from_list relies
// on this to notice that a selection was removed.
std::optional<Main::AnalysisScope> Main::ConcordancePart::active_scope_from_list(QListWidget *list_widget) const
{
    if (list_widget == nullptr) {
        return std::nullopt;
    }
    const QList<QListWidgetItem *> items = list_widget->selectedItems();
    if (items.isEmpty()) {
        return std::nullopt;
    }
    AnalysisScope scope;
    if (list_widget == _window.listview_files_conc || list_widget == _window.listview_speaker_code) {
        const bool files = list_widget == _window.listview_files_conc;
        scope.mode = files ? MODE_FILES : MODE_SPEAKERS;
        scope.detail_kind = files ? QStringLiteral("files") : QStringLiteral("speakers");
        for (const QListWidgetItem *item : items) {
            scope.source_labels.append(item->text());
        }
        // A text's visible name is also its scope value, so labels and details are the same. For
        // speakers the labels keep the text and the details take the scope value, which differs
        // where the item carries one.
        scope.details = files ? scope.source_labels : ConcordanceShared::selected_scope_names(list_widget);
        return scope;
    }
    if (list_widget == _window.listview_files_conc_merged || list_widget == _window.listview_speaker_code_merged) {
        const bool files = list_widget == _window.listview_files_conc_merged;
        scope.mode = files ? MODE_TEXT_GROUPS : MODE_SPEAKER_GROUPS;
        scope.detail_kind = files ? QStringLiteral("files") : QStringLiteral("speakers");
        fill_from_groups(scope, items);
        return scope;
    }
    return std::nullopt;
}

// Tidies the scope, clears the other lists, stores the scope and then refreshes, in that order,
// because the refreshes read the stored scope. The source list keeps its selection; a null source
// matches no list, so all four are cleared.
void Main::set_active_analysis_scope(const AnalysisScope &scope, QListWidget *source_list)
{
    AnalysisScope current = scope;
    current.details = unique_scope_members(current.details);
    current.source_labels = unique_scope_members(current.source_labels);
    current.group_ids = unique_scope_members(current.group_ids);
    if (current.mode.isEmpty()) {
        current.mode = MODE_ALL;
    }
    if (current.detail_kind.isEmpty()) {
        current.detail_kind = QStringLiteral("files");
    }
    // A narrower scope without members would cover nothing. Selecting one group that has no
    // members therefore ends in the default scope.
    if (current.mode != MODE_ALL && current.details.isEmpty()) {
        current = default_active_analysis_scope();
    }
    {
        // The flag covers only this block. It makes set_active_selection_from_list return at once,
        // should a change to the lists still reach it.
        const SelectionSync syncing(shared_state._syncing_active_selection);
        for (QListWidget *list : QList<QListWidget *>{listview_files_conc, listview_files_conc_merged,
                                                      listview_speaker_code, listview_speaker_code_merged}) {
            if (list == source_list) {
                continue;
            }
            const ListSilence silence(list);
            list->clearSelection();
            list->setCurrentItem(nullptr);
        }
    }
    // From here on the refreshes below see the new scope; stored any later, they would show the
    // old one.
    shared_state.active_analysis_scope = current;
    update_search_scope_options(false);
    concordance_shared().update_active_selection_block();
    // Marked on every call, even when the new scope equals the old one.
    word_list_shared().mark_word_list_generation_stale();
}

// Turns a changed selection into the stored scope. While the program edits the lists itself the
// flag is up and nothing happens; otherwise clearing the other lists could come back here and undo
// the scope being set.
void Main::ConcordanceShared::set_active_selection_from_list(QListWidget *list_widget)
{
    // The lists still signal while the window's children are destroyed.
    if (_window.shared_state._syncing_active_selection || _window._window_destroying) {
        return;
    }
    const std::optional<AnalysisScope> scope = _window.concordance_part().active_scope_from_list(list_widget);
    if (!scope) {
        // An empty selection ends the scope only in the list the scope came from. If the scope is
        // two speakers and the text list reports an empty selection, the speakers stay in force.
        if (list_widget != nullptr && list_widget == _window.active_scope_source_list()) {
            clear_active_analysis_selection();
        }
        return;
    }
    _window.set_active_analysis_scope(*scope, list_widget);
}

void Main::ConcordancePart::clear_live_search_scope()
{
    _window.concordance_shared().clear_active_analysis_selection();
}

// Returns a corrected copy and stores nothing; the caller has to assign it. Vanished entries are
// dropped, labels are read afresh, and a scope with nothing left becomes the default.
Main::AnalysisScope Main::ConcordanceShared::reconcile_active_analysis_scope() const
{
    AnalysisScope copy = _window.shared_state.active_analysis_scope;
    const QString mode = copy.mode.isEmpty() ? MODE_ALL : copy.mode;
    if (mode == MODE_ALL) {
        return copy;
    }
    QListWidget *source = _window.active_scope_source_list(mode);
    // A damaged saved mode has no list to check against: the whole corpus is the safe reading.
    if (source == nullptr) {
        return default_active_analysis_scope();
    }
    if (mode == MODE_FILES || mode == MODE_SPEAKERS) {
        // Maps each scope value to the text its row shows now. If two rows share a value, the
        // later row's text is kept.
        QHash<QString, QString> label_of;
        for (int row = 0; row < source->count(); ++row) {
            const QListWidgetItem *item = source->item(row);
            label_of.insert(item_scope_value(item), item->text());
        }
        QStringList details;
        QStringList labels;
        // Walking the stored details keeps their order and keeps details and labels in step. With
        // {a.txt, b.txt} stored and b.txt gone from the list, only a.txt is left.
        for (const QString &detail : copy.details) {
            const auto found = label_of.constFind(detail);
            if (found != label_of.constEnd()) {
                details.append(detail);
                labels.append(*found);
            }
        }
        if (details.isEmpty()) {
            return default_active_analysis_scope();
        }
        copy.details = details;
        copy.source_labels = labels;
        return copy;
    }
    // Groups are matched by id, so a renamed group survives and gets its new label. The survivors
    // follow the order of the rows, not that of the stored ids.
    const QSet<QString> wanted(copy.group_ids.cbegin(), copy.group_ids.cend());
    QList<QListWidgetItem *> surviving;
    for (int row = 0; row < source->count(); ++row) {
        QListWidgetItem *item = source->item(row);
        if (wanted.contains(item->data(GROUP_ID_ROLE).toString())) {
            surviving.append(item);
        }
    }
    if (surviving.isEmpty()) {
        return default_active_analysis_scope();
    }
    // Members are read from the groups again, so texts or speakers added to a group since the
    // scope was saved now belong to it.
    fill_from_groups(copy, surviving);
    return copy;
}

// Puts a saved scope back and shows it as a selection. The lists must be filled before this is
// called, since entries missing from them are dropped from the scope. No saved scope means the
// default.
void Main::ConcordanceShared::restore_active_analysis_scope(const std::optional<AnalysisScope> &scope)
{
    _window.shared_state.active_analysis_scope = scope ? *scope : default_active_analysis_scope();
    // The scope is stored on the line above first because the check reads it from there.
    _window.shared_state.active_analysis_scope = reconcile_active_analysis_scope();
    const QString mode = _window.shared_state.active_analysis_scope.mode;
    QListWidget *source = _window.active_scope_source_list(mode.isEmpty() ? MODE_ALL : mode);
    // Group rows are recognised by id, text and speaker rows by scope value; the wanted set and
    // the comparison in the loop must use the same kind.
    const bool groups = mode.contains(QLatin1String("groups"));
    const QStringList &wanted_values = groups ? _window.shared_state.active_analysis_scope.group_ids
                                              : _window.shared_state.active_analysis_scope.details;
    const QSet<QString> wanted(wanted_values.cbegin(), wanted_values.cend());
    {
        const SelectionSync syncing(_window.shared_state._syncing_active_selection);
        for (QListWidget *list :
             QList<QListWidget *>{_window.listview_files_conc, _window.listview_files_conc_merged,
                                  _window.listview_speaker_code, _window.listview_speaker_code_merged}) {
            const ListSilence silence(list);
            // The source list is cleared as well, so rows selected earlier do not mix with the
            // restored ones.
            list->clearSelection();
            list->setCurrentItem(nullptr);
            if (list != source) {
                continue;
            }
            QListWidgetItem *first = nullptr;
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem *item = list->item(row);
                const QString value = groups ? item->data(GROUP_ID_ROLE).toString() : item_scope_value(item);
                if (wanted.contains(value)) {
                    item->setSelected(true);
                    if (first == nullptr) {
                        first = item;
                    }
                }
            }
            if (first != nullptr) {
                // Without NoUpdate, making an item current could also change the selection and
                // lose the other rows just selected.
                list->setCurrentItem(first, QItemSelectionModel::NoUpdate);
            }
        }
    }
    // False, because the scope was already checked against the lists above.
    _window.update_search_scope_options(false);
    update_active_selection_block();
}
