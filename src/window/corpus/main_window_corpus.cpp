// What the window hands over to the corpus area, and what the area asks of the window: the
// form's lists, the word list result the words list shows a slice of, the shell's cards
// that take drops, the window's look, the import and the open a drop starts, the prompts
// and menus, and the text commands the lists' menus run.

#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"

#include "base/item_roles_and_limits.h"
#include "models/word_list_filter_proxy_model.h"
#include "models/word_list_index_proxy_model.h"
#include "models/word_list_table_model.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_host.h"
#include "window/corpus/sidebar_rules.h"

#include <QAbstractProxyModel>
#include <QApplication>

namespace sb = veldran::sidebar;

// Connects the corpus area with the main window in both directions. HostAdapter answers what the
// area asks by forwarding to the window or one of its parts, and the methods of Main and
// CorpusShared forward to the area what the rest of the window needs from it. make_corpus_area
// builds the adapter and then the area; it has to run before the forwarders that go through
// _corpus_area, since they use the pointer without a test. The word list entries take more work:
// the code looks through the proxy models on the table view to reach the table model beneath.
class Main::CorpusPart::HostAdapter final : public CorpusHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    // The window itself serves as the form, so the area works on the very widgets the window
    // shows.
    Ui_MainWindow &corpus_form() override { return _window; }
    std::optional<std::vector<SidebarWordEntry>> word_list_sidebar_entries(const QString &mode) const override
    {
        return _window.corpus_shared().word_list_sidebar_entries_for_mode(mode);
    }
    void refresh_word_list_sidebar(const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries) override
    {
        _window.word_list_shared().refresh_word_list_sidebar(entries);
    }
    // The cards are matched to the fields of CorpusDropCards by position, so a change of order
    // there must be repeated here.
    CorpusDropCards corpus_drop_cards() const override
    {
        return {_window.controls().calm_navigator_card, _window.controls().calm_import_editor_card,
                _window.controls().calm_import_toolbar, _window.controls().calm_import_footer};
    }
    // Only the exact value light counts; for any other mode the area is told that the appearance
    // is not light.
    bool corpus_drop_light_appearance() const override
    {
        return _window.effective_appearance_mode() == QLatin1String("light");
    }
    QColor corpus_drop_accent() const override { return _window.accent_colors().base; }
    bool import_dropped_files(const QStringList &paths) override { return _window.start_file_import(paths); }
    bool open_dropped_project(const QString &path) override { return _window.load_state(path); }
    void show_corpus_status(const QString &message) override { _window.services_shared().display_file_status(message); }
    // Only Yes counts as agreement. Any other result reads as a refusal, and delete_group_items
    // then keeps its groups.
    bool confirm_corpus_change(const QString &title, const QString &text) override
    {
        return _window.ask_yes_no(title, text, QMessageBox::No) == QMessageBox::Yes;
    }
    // The flag in the pair tells whether the prompt was accepted. An accepted empty text stays a
    // value of its own, which rename_group_item needs to tell clearing a name from cancelling.
    std::optional<QString> ask_corpus_text(const QString &title, const QString &prompt, const QString &text) override
    {
        const QPair<QString, bool> answer = _window.request_text_input(title, prompt, text);
        return answer.second ? std::optional<QString>(answer.first) : std::nullopt;
    }
    // The area's group commands read the result with toInt and compare it with QDialog::Accepted;
    // an invalid variant gives 0, which is the same as Rejected.
    QVariant run_corpus_popup(VeldranPopupWindow *popup) override { return _window.execute_veldran_popup(popup); }
    // The caller becomes responsible for the menu: show_group_context_menu puts it in a unique_ptr
    // and deletes it when done.
    QMenu *create_corpus_menu(QWidget *parent) override
    {
        return _window.appearance_shared().create_popup_menu(parent);
    }
    QAction *exec_corpus_menu(QMenu *menu, const QPoint &position) override
    {
        return _window.appearance_shared().exec_popup_menu(menu, position);
    }
    void set_active_selection_from_list(QListWidget *list) override
    {
        _window.concordance_shared().set_active_selection_from_list(list);
    }
    // Reached after a group has been renamed or its members edited, once the new values are in the
    // item's roles, so the scope options are rebuilt from the current state.
    void refresh_search_scope() override
    {
        _window.update_search_scope_options();
        // A word list or sequences made for a group that was just edited or renamed no longer
        // count what the Active selection names: they say so rather than pass for current.
        _window.word_list_shared().mark_word_list_generation_stale();
    }
    // There is no default case, so a new TextCommand needs its own case here; without one, calling
    // it would do nothing.
    void run_text_command(TextCommand command) override
    {
        switch (command) {
        case TextCommand::open_in_transcript:
            _window.transcript_shared().show_selected_transcription();
            break;
        case TextCommand::text_information:
            _window.transcript_shared().show_selected_text_information();
            break;
        case TextCommand::check_formatting:
            _window.transcript_shared().check_selected_corpus_formatting();
            break;
        case TextCommand::edit_transcript:
            _window.transcript_shared().edit_selected_corpus_text();
            break;
        case TextCommand::replace_text:
            _window.transcript_shared().replace_selected_corpus_text();
            break;
        case TextCommand::export_transcript:
            _window.transcript_shared().export_selected_transcript();
            break;
        case TextCommand::undo_last_change:
            _window.transcript_shared().undo_last_transcript_change();
            break;
        }
    }
    // A text can have an entry whose history is empty, so both conditions are needed before an
    // undo is offered. Using find instead of the subscript operator keeps the question from adding
    // an entry to the map.
    bool has_transcript_undo(const QString &name) const override
    {
        const auto history = _window.transcript_shared()._transcript_undo_history.find(name);
        return history != _window.transcript_shared()._transcript_undo_history.end() && !history->second.empty();
    }
    void rename_corpus_file(QListWidgetItem *item) override { _window.transcript_shared().rename_corpus_file(item); }
    void prompt_rename_speaker_code(QListWidgetItem *item) override { _window.prompt_rename_speaker_code(item); }
    // Unlike the text commands above, deletion is handled by the corpus part itself and not by the
    // transcript part.
    void delete_selected_texts() override { _window.corpus_part().delete_selected_items(); }
    void clear_all_corpus_data() override { _window.project_shared().clear_all_data(); }
    bool project_tracking_suspended() const override { return _window.shared_state._project_tracking_suspended; }
    // The flag lives in the window's shared state, so the area and the window see the same value.
    // It is a plain bool and not a count: setting it to false ends the suspension for whoever else
    // had set it.
    void set_project_tracking_suspended(bool suspended) override
    {
        _window.shared_state._project_tracking_suspended = suspended;
    }

private:
    // A reference and not an owner: the adapter must not be used after the window has gone.
    Main &_window;
};

// The host comes first because the area is given a reference to it and calls it for prompts, menus
// and status messages. It therefore has to stay alive for as long as the area does.
void Main::CorpusPart::make_corpus_area()
{
    _corpus_host = std::make_unique<HostAdapter>(_window);
    _corpus_area = std::make_unique<CorpusArea>(_window, *_corpus_host);
}

void Main::CorpusShared::fill_sidebar_list(QListWidget *view, const std::function<void()> &fill)
{
    _window.corpus_part()._corpus_area->fill_sidebar_list(view, fill);
}

std::optional<bool> Main::CorpusShared::set_sidebar_sort_mode(QListWidget *view, const QString &mode)
{
    return _window.corpus_part()._corpus_area->set_sidebar_sort_mode(view, mode);
}

bool Main::CorpusShared::show_new_words_in_order(QListWidget *view, const QString &mode)
{
    return _window.corpus_part()._corpus_area->show_new_words_in_order(view, mode);
}

// The reference leads into the area and is valid only while the area exists. The entries are
// QPointers, which turn null when their widget is deleted, so test each one before use.
const QList<QPointer<ScopeLineEdit>> &Main::CorpusShared::sidebar_filter_edits() const
{
    return _window.corpus_part()._corpus_area->filter_edits();
}

const QList<QPointer<QFrame>> &Main::CorpusShared::sidebar_sort_rows() const
{
    return _window.corpus_part()._corpus_area->sort_rows();
}

const QList<QPointer<QAbstractButton>> &Main::CorpusShared::sidebar_sort_buttons() const
{
    return _window.corpus_part()._corpus_area->sort_buttons();
}

ScopeLineEdit *Main::CorpusShared::sidebar_filter_for(QListWidget *view) const
{
    return _window.corpus_part()._corpus_area->filter_for(view);
}

QPushButton *Main::CorpusShared::sidebar_sort_button_for(QListWidget *view) const
{
    return _window.corpus_part()._corpus_area->sort_button_for(view);
}

QLabel *Main::CorpusShared::sidebar_sort_label_for(QListWidget *view) const
{
    return _window.corpus_part()._corpus_area->sort_label_for(view);
}

QString Main::CorpusShared::sidebar_sort_mode(QListWidget *view, const QString &fallback) const
{
    return _window.corpus_part()._corpus_area->sort_mode(view, fallback);
}

// Goes to a static method of the area, so it can be called before make_corpus_area has run.
QStringList Main::dropped_local_files(const QMimeData *mime_data) { return CorpusArea::dropped_local_files(mime_data); }

void Main::show_corpus_drop_overlay(const QString &message)
{
    corpus_part()._corpus_area->show_corpus_drop_overlay(message);
}

// The item returned belongs to list_widget; callers must not delete it while it is in the list.
QListWidgetItem *Main::add_merge_item(QListWidget *list_widget, const QStringList &members, const QString &name,
                                      const std::optional<QString> &kind, const std::optional<QString> &group_id)
{
    return corpus_part()._corpus_area->add_merge_item(list_widget, members, name, kind, group_id);
}

// Static like the name reader below it, because both need only the item. The kind reader needs the
// area, since its fallback compares the item's list with one on the form.
QStringList Main::CorpusShared::merge_item_members(const QListWidgetItem *item)
{
    return CorpusArea::merge_item_members(item);
}

QString Main::CorpusShared::group_item_name(const QListWidgetItem *item) { return CorpusArea::group_item_name(item); }

QString Main::CorpusShared::group_item_kind(const QListWidgetItem *item) const
{
    return _window.corpus_part()._corpus_area->group_item_kind(item);
}

// Pass the group being labelled as item, or its present text counts as taken and its preview gets
// a number.
QString Main::merge_item_text(const QStringList &members, const QString &name, const QString &kind,
                              const QListWidgetItem *item) const
{
    return corpus_part()._corpus_area->merge_item_text(members, name, kind, item);
}

QString Main::compact_group_preview(const QStringList &members) { return CorpusArea::compact_group_preview(members); }

QString Main::group_count_text(const QString &kind, int count) { return CorpusArea::group_count_text(kind, count); }

void Main::CorpusShared::update_group_item_display(QListWidgetItem *item)
{
    _window.corpus_part()._corpus_area->update_group_item_display(item);
}

QListWidgetItem *Main::find_group_by_members(QListWidget *list_widget, const QStringList &members,
                                             const QListWidgetItem *exclude) const
{
    return corpus_part()._corpus_area->find_group_by_members(list_widget, members, exclude);
}

// No value means the name is accepted; otherwise the text is the message for the user.
std::optional<QString> Main::validate_group_name(const QString &name, const QListWidgetItem *exclude) const
{
    return corpus_part()._corpus_area->validate_group_name(name, exclude);
}

void Main::rename_group_item(QListWidgetItem *item) { corpus_part()._corpus_area->rename_group_item(item); }

// Can delete items from the list, so pointers to its groups that were held before the call may no
// longer be valid after it.
void Main::CorpusShared::retain_available_merge_members(QListWidget *list, const QStringList &available)
{
    _window.corpus_part()._corpus_area->retain_available_merge_members(list, available);
}

// Works the state out afresh from the open tab and its selection, so calling it more often than
// needed changes nothing.
void Main::refresh_create_group_action() { corpus_part()._corpus_area->refresh_create_group_action(); }

bool Main::CorpusShared::sidebar_list_sorting(QListWidget *view) const
{
    return _window.corpus_part()._corpus_area->sorting(view);
}

bool Main::CorpusShared::sidebar_list_filling(QListWidget *view) const
{
    return _window.corpus_part()._corpus_area->filling(view);
}

// The font is set on every descendant and not only on the window, because a widget with a font of
// its own does not take over its parent's. This also replaces any font a widget was given earlier,
// and widgets created later are not covered by the loop.
void Main::CorpusPart::apply_system_font()
{
    const QFont font = QApplication::font();
    _window.setFont(font);
    for (QWidget *widget : _window.findChildren<QWidget *>()) {
        widget->setFont(font);
    }
}
// The frequency is taken from the item's data role, so it does not have to be parsed out of the
// displayed text.
sb::FrequencySortKey Main::sidebar_frequency_sort_key(const QListWidgetItem *item, bool descending)
{
    return sb::frequency_sort_key(item->data(WORD_LIST_FREQUENCY_ROLE), item->text(), descending);
}
// No value means that there is no word list table model to read, which is different from an empty
// list of entries. The rows are limited to those visible in the word list, but their order comes
// from the sidebar's mode.
std::optional<std::vector<Main::SidebarWordEntry>> Main::CorpusShared::word_list_sidebar_entries_for_mode(
    const QString &mode) const
{
    namespace vm = veldran::models;
    // Without the table widget the model is null; qobject_cast passes null through each step
    // below, so the function ends at the test for the table.
    QAbstractItemModel *model =
        _window.tableWidget_word_list != nullptr ? _window.tableWidget_word_list->model() : nullptr;
    // Unset means that no proxy has supplied a list of rows. A list that is set but empty is a
    // real answer, that nothing is visible, and must not be replaced by the table's own rows
    // further down.
    std::optional<std::vector<int>> allowed_source_rows;
    // The index proxy is the only one asked for its visible rows. A null row list leaves the
    // restriction unset, and the filter proxy is simply stepped through.
    if (auto *index_proxy = qobject_cast<vm::WordListIndexProxyModel *>(model)) {
        if (const vm::RowListPtr rows = index_proxy->visible_source_rows()) {
            allowed_source_rows = *rows;
        }
        model = index_proxy->sourceModel();
    } else if (auto *filter_proxy = qobject_cast<vm::WordListFilterProxyModel *>(model)) {
        model = filter_proxy->sourceModel();
    }
    // Takes off any further proxies, so that the cast below meets the model at the bottom. Without
    // this, one more layer would make the word list look absent.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        model = proxy->sourceModel();
    }
    const auto *table = qobject_cast<const vm::WordListTableModel *>(model);
    if (table == nullptr) {
        return std::nullopt;
    }
    // The table's own visible rows are used only when the index proxy gave none. If the table has
    // none either, the restriction stays unset.
    if (!allowed_source_rows) {
        if (const vm::RowListPtr rows = table->visible_source_indices()) {
            allowed_source_rows = *rows;
        }
    }
    // Column and order follow from the requested mode and not from how the table view is sorted at
    // the moment, so the sidebar can be ordered differently from the word list. The limit is
    // passed along with the rows allowed above.
    const auto [column, order] = sb::word_list_sort_for_mode(mode);
    return table->sidebar_entries(column, order, WORD_LIST_SIDEBAR_LIMIT, allowed_source_rows);
}
