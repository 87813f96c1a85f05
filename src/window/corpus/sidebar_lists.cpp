// The sidebar lists' filter fields and order rows: filtering hides rows, reordering moves
// items, and neither touches the corpus, the items' data, the selection or the scope.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/corpus/corpus_host.h"
#include "window/corpus/sidebar_rules.h"

#include "base/item_roles_and_limits.h"
#include "widgets/fitted_label.h"
#include "widgets/scope_line_edit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sb = veldran::sidebar;

namespace {

// Takes a list out of the reordering set when the reorder ends, also by an exception.
class SortingGuard {
public:
    SortingGuard(QSet<QListWidget *> &sorting, QListWidget *view) : sorting_(sorting), view_(view)
    {
        sorting_.insert(view_);
    }
    ~SortingGuard() { sorting_.remove(view_); }
    SortingGuard(const SortingGuard &) = delete;
    SortingGuard &operator=(const SortingGuard &) = delete;

private:
    QSet<QListWidget *> &sorting_;
    QListWidget *view_;
};

// The words list's rows as the sidebar shows them: every entry has its count.
std::vector<std::pair<QString, std::optional<std::int64_t>>> shown_words(
    const std::vector<CorpusHost::SidebarWordEntry> &entries)
{
    std::vector<std::pair<QString, std::optional<std::int64_t>>> shown;
    shown.reserve(entries.size());
    for (const auto &[word, frequency] : entries) {
        shown.emplace_back(word, frequency);
    }
    return shown;
}

}  // namespace

sb::SidebarList CorpusArea::sidebar_list_kind(const QListWidget *view) const
{
    if (view != nullptr && view == _form.listview_files_conc) {
        return sb::SidebarList::files;
    }
    if (view != nullptr && view == _form.listview_speaker_code) {
        return sb::SidebarList::speakers;
    }
    if (view != nullptr && view == _form.listview_lateral_wordlist) {
        return sb::SidebarList::words;
    }
    return sb::SidebarList::other;
}

// ---- Filters --------------------------------------------------------------------------------

void CorpusArea::configure_sidebar_filters()
{
    _sidebar_filter_edits.clear();
    _sidebar_filter_for_view.clear();
    struct ListControls {
        QString object_name;
        QString placeholder;
        QVBoxLayout *layout;
        QListWidget *target;
    };
    const ListControls list_controls[] = {
        {QStringLiteral("sidebar_file_filter"), QStringLiteral("Filter text files\u2026"), _form.verticalLayout_6,
         _form.listview_files_conc},
        {QStringLiteral("sidebar_speaker_filter"), QStringLiteral("Filter speaker codes\u2026"), _form.verticalLayout_7,
         _form.listview_speaker_code},
        {QStringLiteral("sidebar_word_filter"), QStringLiteral("Filter words\u2026"), _form.verticalLayout_10,
         _form.listview_lateral_wordlist},
    };
    for (const ListControls &controls : list_controls) {
        auto *editor = new ScopeLineEdit(QString(), controls.target->parentWidget());
        editor->setObjectName(controls.object_name);
        editor->setPlaceholderText(controls.placeholder);
        editor->setReadOnly(false);
        editor->setFocusPolicy(Qt::StrongFocus);
        editor->setFixedHeight(28);
        editor->reset_button->setToolTip(QStringLiteral("Clear filter"));

        const QPointer<ScopeLineEdit> field = editor;
        const QPointer<QListWidget> list = controls.target;
        const auto filter = [this, field, list] {
            const auto filling = _sidebar_filling_views.find(list.data());
            if (filling != _sidebar_filling_views.end()) {
                filling.value() = true;
                return;
            }
            apply_sidebar_filter(field, list);
        };
        QObject::connect(editor, &ScopeLineEdit::clearScopeRequested, editor, &QLineEdit::clear);
        QObject::connect(editor, &QLineEdit::textChanged, &_signal_scope, [field](const QString &text) {
            if (field) {
                field->setResetVisible(!text.isEmpty());
            }
        });
        QObject::connect(editor, &QLineEdit::textChanged, &_signal_scope, filter);
        controls.layout->insertWidget(0, editor);
        _sidebar_filter_edits.append(editor);
        _sidebar_filter_for_view.insert(controls.target, editor);

        QAbstractItemModel *model = controls.target->model();
        // The rows already there were filtered by the same query: only the new ones are
        // tested, or a folder of texts would test every listed name once per text.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &_signal_scope,
                         [this, field, list](const QModelIndex &, int first, int last) {
                             const auto filling = _sidebar_filling_views.find(list.data());
                             if (filling != _sidebar_filling_views.end()) {
                                 filling.value() = true;
                                 return;
                             }
                             apply_sidebar_filter(field, list, first, last);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &_signal_scope, filter);
    }
}

void CorpusArea::apply_sidebar_filter(QLineEdit *editor, QListWidget *target, int first, int last)
{
    if (editor == nullptr || target == nullptr) {
        return;
    }
    const std::u32string query = sb::filter_query(editor->text());
    const int end = last < 0 ? target->count() : std::min(last + 1, target->count());
    for (int row = std::max(first, 0); row < end; ++row) {
        const bool hide = !sb::filter_shows(query, target->item(row)->text());
        // Each change lays the whole list out again and repaints it; a row already as the
        // filter wants it is left alone, as every row is when a list is filled or reordered
        // with the filter unchanged.
        if (target->isRowHidden(row) != hide) {
            target->setRowHidden(row, hide);
        }
    }
}

// ---- Order rows -------------------------------------------------------------------------------

void CorpusArea::configure_sidebar_sort_controls()
{
    _sidebar_sort_rows.clear();
    _sidebar_sort_buttons.clear();
    _sidebar_sort_button_for_view.clear();
    _sidebar_sort_label_for_view.clear();
    _sidebar_sort_state.clear();
    _sidebar_sort_cycle.clear();
    _sidebar_next_original_index.clear();
    _sidebar_numbered_rows.clear();
    _sidebar_sorting_views.clear();

    struct ListControls {
        QString object_name;
        QVBoxLayout *layout;
        QListWidget *view;
        QPointer<QPushButton> CorpusArea::*attribute;
    };
    const ListControls list_controls[] = {
        {QStringLiteral("sidebar_file_sort_button"), _form.verticalLayout_6, _form.listview_files_conc,
         &CorpusArea::sidebar_file_sort_button},
        {QStringLiteral("sidebar_speaker_sort_button"), _form.verticalLayout_7, _form.listview_speaker_code,
         &CorpusArea::sidebar_speaker_sort_button},
        {QStringLiteral("sidebar_word_sort_button"), _form.verticalLayout_10, _form.listview_lateral_wordlist,
         &CorpusArea::sidebar_word_sort_button},
    };
    for (const ListControls &controls : list_controls) {
        QListWidget *view = controls.view;
        const sb::SidebarList kind = sidebar_list_kind(view);

        auto *row = new QFrame(view->parentWidget());
        row->setObjectName(controls.object_name + QStringLiteral("_row"));
        row->setProperty("calmSidebarOrderRow", true);
        row->setProperty("calmDividerMuted", true);
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setFixedHeight(32);
        row->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; }"));

        auto *row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(2, 0, 0, 6);
        row_layout->setSpacing(4);

        // The card's width is fixed; a long order name draws itself a little smaller
        // rather than lose its end under the button.
        auto *status_label = new FittedLabel(row);
        status_label->setObjectName(controls.object_name + QStringLiteral("_status"));
        status_label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; border: none; }"));
        status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row_layout->addWidget(status_label, 1);

        auto *button = new QPushButton(QStringLiteral("Change order"), row);
        button->setObjectName(controls.object_name);
        // At least 100 wide, and as wide as its text needs in the font the theme gives it.
        button->setMinimumWidth(100);
        button->setFixedHeight(25);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(COMPACT_NEUTRAL_BUTTON_DARK_STYLE);
        this->*controls.attribute = button;
        const QPointer<QListWidget> list = view;
        QObject::connect(button, &QPushButton::clicked, &_signal_scope, [this, list] {
            if (list) {
                cycle_sidebar_sort_mode(list);
            }
        });
        row_layout->addWidget(button, 0);

        controls.layout->insertWidget(1, row);
        _sidebar_sort_rows.append(row);
        _sidebar_sort_buttons.append(button);
        _sidebar_sort_button_for_view.insert(view, button);
        _sidebar_sort_label_for_view.insert(view, status_label);
        _sidebar_sort_state.insert(view, sb::default_mode(kind));
        _sidebar_sort_cycle.insert(view, sb::mode_cycle(kind));
        _sidebar_next_original_index.insert(view, 0);
        update_sidebar_sort_button(view);

        QAbstractItemModel *model = view->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &_signal_scope,
                         [this, list](const QModelIndex &, int first, int last) {
                             if (list) {
                                 sidebar_rows_inserted(list, first, last);
                             }
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &_signal_scope, [this, list] {
            if (list) {
                reset_sidebar_order_tracking(list);
            }
        });
        capture_sidebar_original_positions(view);
    }
}

bool CorpusArea::capture_sidebar_original_positions(QListWidget *view, int first, int last)
{
    if (view == nullptr) {
        return false;
    }
    // Only the rows just added can lack a number when every other row had one: a list
    // growing by one text at a time would otherwise be read whole for each.
    const int added = last - first + 1;
    const bool only_added = first >= 0 && added > 0 && first <= _sidebar_numbered_rows.value(view, -1) &&
                            _sidebar_numbered_rows.value(view, -1) + added == view->count();
    std::int64_t next = _sidebar_next_original_index.value(view, 0);
    const int begin = only_added ? first : 0;
    const int end = only_added ? last + 1 : view->count();
    for (int row = begin; row < end; ++row) {
        QListWidgetItem *item = view->item(row);
        if (item == nullptr) {
            return false;
        }
        if (!item->data(SIDEBAR_ORIGINAL_ORDER_ROLE).isValid()) {
            item->setData(SIDEBAR_ORIGINAL_ORDER_ROLE, static_cast<qlonglong>(next));
            ++next;
        }
    }
    _sidebar_next_original_index.insert(view, next);
    _sidebar_numbered_rows.insert(view, view->count());
    return true;
}

void CorpusArea::reset_sidebar_order_tracking(QListWidget *view)
{
    if (view == nullptr || _sidebar_sorting_views.contains(view)) {
        return;
    }
    _sidebar_next_original_index.insert(view, 0);
    _sidebar_numbered_rows.remove(view);
    if (_host.project_tracking_suspended()) {
        _sidebar_quiet_reorders.insert(view);
    }
    // The list as the timer's context: a list destroyed meanwhile drops the call.
    QTimer::singleShot(0, view, [this, view] { sidebar_rows_inserted(view); });
}

void CorpusArea::sidebar_rows_inserted(QListWidget *view, int first, int last)
{
    if (view == nullptr || _sidebar_sorting_views.contains(view)) {
        return;
    }
    const auto filling = _sidebar_filling_views.find(view);
    if (filling != _sidebar_filling_views.end()) {
        filling.value() = true;
        return;
    }
    if (!capture_sidebar_original_positions(view, first, last)) {
        return;
    }
    const QString mode = _sidebar_sort_state.value(view, QStringLiteral("original"));
    if (mode == QLatin1String("original")) {
        _sidebar_quiet_reorders.remove(view);
        return;
    }
    if (_host.project_tracking_suspended()) {
        _sidebar_quiet_reorders.insert(view);
    }
    // Each notice schedules its own reorder, in the mode in force when the rows came.
    QTimer::singleShot(0, view, [this, view, mode] {
        // A project opened with the list in another order than its own is as clean as
        // it was saved once its rows are in that order.
        const bool quiet = _sidebar_quiet_reorders.remove(view);
        const bool suspended = _host.project_tracking_suspended();
        const auto restore = qScopeGuard([this, suspended] { _host.set_project_tracking_suspended(suspended); });
        _host.set_project_tracking_suspended(suspended || quiet);
        set_sidebar_sort_mode(view, mode);
    });
}

void CorpusArea::fill_sidebar_list(QListWidget *view, const std::function<void()> &fill)
{
    // Each reaction reads the whole list, so once per row makes a long fill quadratic;
    // they depend only on the list as it ends up, so once at the end leaves it the same.
    _sidebar_filling_views.insert(view, false);
    const auto finish = [this, view] {
        if (!_sidebar_filling_views.take(view)) {
            return;
        }
        apply_sidebar_filter(_sidebar_filter_for_view.value(view), view);
        if (_sidebar_sort_state.contains(view)) {
            sidebar_rows_inserted(view);
        }
    };
    try {
        fill();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void CorpusArea::cycle_sidebar_sort_mode(QListWidget *view)
{
    const QString mode = _sidebar_sort_state.value(view, QStringLiteral("original"));
    set_sidebar_sort_mode(view, sb::next_mode(_sidebar_sort_cycle.value(view), mode));
}

void CorpusArea::update_sidebar_sort_button(QListWidget *view)
{
    QPushButton *button = _sidebar_sort_button_for_view.value(view);
    QLabel *status_label = _sidebar_sort_label_for_view.value(view);
    if (button == nullptr || status_label == nullptr) {
        return;
    }
    const QString mode = _sidebar_sort_state.value(view, QStringLiteral("original"));
    status_label->setText(QStringLiteral("Order: ") + sb::order_label(sidebar_list_kind(view), mode));
    status_label->setToolTip(QString());
    button->setText(QStringLiteral("Change order"));
    button->setToolTip(QStringLiteral("Show the next available ordering"));
}

void CorpusArea::restore_sidebar_items(QListWidget *view, const std::vector<QListWidgetItem *> &items,
                                       const QSet<QString> &selected_texts, const std::optional<QString> &current_text)
{
    for (QListWidgetItem *item : items) {
        if (item->listWidget() != view) {
            view->addItem(item);
        }
        item->setSelected(selected_texts.contains(item->text()));
        if (current_text && item->text() == *current_text) {
            // Current without touching the selection, which is the remembered one exactly.
            view->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
}

bool CorpusArea::sidebar_shows(const QListWidget *view,
                               const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries)
{
    const std::size_t count = std::min<std::size_t>(entries.size(), static_cast<std::size_t>(WORD_LIST_SIDEBAR_LIMIT));
    if (static_cast<std::size_t>(view->count()) != count) {
        return false;
    }
    for (std::size_t row = 0; row < count; ++row) {
        const QListWidgetItem *item = view->item(static_cast<int>(row));
        const auto &[word, frequency] = entries[row];
        const QVariant shown_frequency = item->data(WORD_LIST_FREQUENCY_ROLE);
        if (item->text() != word || shown_frequency.isValid() != frequency.has_value() ||
            (frequency && shown_frequency.toLongLong() != *frequency)) {
            return false;
        }
    }
    return true;
}

std::optional<bool> CorpusArea::set_sidebar_sort_mode(QListWidget *view, const QString &mode)
{
    if (view == nullptr || _sidebar_sorting_views.contains(view)) {
        return std::nullopt;
    }
    const sb::SidebarList kind = sidebar_list_kind(view);
    const std::optional<sb::SidebarOrder> order = sb::parse_order(mode);
    if (!order || !sb::list_offers(kind, mode)) {
        return false;
    }
    if (!capture_sidebar_original_positions(view)) {
        return std::nullopt;
    }
    QSet<QString> selected_texts;
    for (const QListWidgetItem *item : view->selectedItems()) {
        selected_texts.insert(item->text());
    }
    std::optional<QString> current_text;
    if (const QListWidgetItem *current = view->currentItem()) {
        current_text = current->text();
    }

    std::optional<std::vector<CorpusHost::SidebarWordEntry>> entries;
    if (kind == sb::SidebarList::words) {
        entries = _host.word_list_sidebar_entries(mode);
    }
    if (entries) {
        const SortingGuard guard(_sidebar_sorting_views, view);
        const auto shown = shown_words(*entries);
        if (sidebar_shows(view, shown)) {
            // Refilled, the list would hold the same rows with the same selection; a
            // published word list asks for its order twice over, once per notice.
            view->scrollToTop();
        } else {
            _host.refresh_word_list_sidebar(shown);
            std::vector<QListWidgetItem *> refilled;
            for (int row = 0; row < view->count(); ++row) {
                refilled.push_back(view->item(row));
            }
            restore_sidebar_items(view, refilled, selected_texts, current_text);
        }
    } else {
        // Taking the rows out moves the current item too: listeners see the whole reorder as
        // one, not as a user moving through the list.
        const SortingGuard guard(_sidebar_sorting_views, view);
        std::vector<sb::SortEntry> keys;
        keys.reserve(static_cast<size_t>(view->count()));
        for (int row = 0; row < view->count(); ++row) {
            const QListWidgetItem *item = view->item(row);
            keys.push_back(
                {item->text(), item->data(SIDEBAR_ORIGINAL_ORDER_ROLE), item->data(WORD_LIST_FREQUENCY_ROLE)});
        }
        const std::vector<int> positions = sb::sorted_positions(keys, *order);
        bool in_order = true;
        for (size_t row = 0; row < positions.size() && in_order; ++row) {
            in_order = positions[row] == static_cast<int>(row);
        }
        // Rows already in the order are left where they are: taken out and put back, they
        // would read as a change of the project's texts.
        if (!in_order) {
            std::vector<QListWidgetItem *> taken;
            taken.reserve(positions.size());
            while (view->count() > 0) {
                QListWidgetItem *item = view->takeItem(0);
                if (item == nullptr) {
                    return std::nullopt;
                }
                taken.push_back(item);
            }
            std::vector<QListWidgetItem *> sorted;
            sorted.reserve(taken.size());
            for (const int position : positions) {
                sorted.push_back(taken[static_cast<size_t>(position)]);
            }
            restore_sidebar_items(view, sorted, selected_texts, current_text);
        }
    }
    settle_sidebar_sort_mode(view, mode);
    return true;
}

void CorpusArea::settle_sidebar_sort_mode(QListWidget *view, const QString &mode)
{
    _sidebar_sort_state.insert(view, mode);
    update_sidebar_sort_button(view);
    if (ScopeLineEdit *field = _sidebar_filter_for_view.value(view)) {
        apply_sidebar_filter(field, view);
    }
}

bool CorpusArea::show_new_words_in_order(QListWidget *view, const QString &mode)
{
    if (view == nullptr || _sidebar_sorting_views.contains(view) || _sidebar_filling_views.contains(view) ||
        sidebar_list_kind(view) != sb::SidebarList::words || !sb::parse_order(mode) ||
        !sb::list_offers(sb::SidebarList::words, mode)) {
        return false;
    }
    const std::optional<std::vector<CorpusHost::SidebarWordEntry>> entries = _host.word_list_sidebar_entries(mode);
    if (!entries) {
        return false;
    }
    const auto shown = shown_words(*entries);
    {
        // Filled in the engine's order, every notice of the fill would ask for this order
        // once more on a later turn, each reading the whole result and the list again.
        const SortingGuard guard(_sidebar_sorting_views, view);
        _host.refresh_word_list_sidebar(shown);
        // A refill numbers its rows afresh, as its own notices would have. The numbers are
        // no role a view draws, on rows still waiting for their layout.
        _sidebar_next_original_index.insert(view, 0);
        _sidebar_numbered_rows.remove(view);
        const QSignalBlocker quiet(view->model());
        capture_sidebar_original_positions(view);
    }
    settle_sidebar_sort_mode(view, mode);
    return true;
}

// ---- The lists' controls ----------------------------------------------------------------------

ScopeLineEdit *CorpusArea::filter_for(QListWidget *view) const { return _sidebar_filter_for_view.value(view); }

QPushButton *CorpusArea::sort_button_for(QListWidget *view) const { return _sidebar_sort_button_for_view.value(view); }

QLabel *CorpusArea::sort_label_for(QListWidget *view) const { return _sidebar_sort_label_for_view.value(view); }

void CorpusArea::replace_list_controls(QListWidget *view, ScopeLineEdit *filter, QPushButton *sort_button,
                                       QLabel *sort_label)
{
    const auto place = [view](auto &registered, auto *control) {
        if (control != nullptr) {
            registered.insert(view, control);
        } else {
            registered.remove(view);
        }
    };
    place(_sidebar_filter_for_view, filter);
    place(_sidebar_sort_button_for_view, sort_button);
    place(_sidebar_sort_label_for_view, sort_label);
}

QString CorpusArea::sort_mode(QListWidget *view, const QString &fallback) const
{
    return _sidebar_sort_state.value(view, fallback);
}
