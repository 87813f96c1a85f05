// What the shown word list offers without counting again: the display filters, sorting by
// heading or by the sort radios, the comparison of two scopes and the CSV export.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/word_list/word_list_payload.h"
#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/csv_export.h"
#include "models/word_list_filter_proxy_model.h"
#include "models/word_list_index_proxy_model.h"
#include "models/word_list_table_model.h"
#include "widgets/scope_line_edit.h"
#include "widgets/word_list_comparison_popup.h"
#include "worker/worker.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace {

using veldran::window_forms::DASH;

using veldran::window_forms::grouped;
// The sign is written here and grouped() gets the magnitude, so -1234 becomes "-" followed by the
// grouped form of 1234. Zero counts as positive and gets a plus sign.
QString signed_grouped(long long value)
{
    return (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + grouped(value >= 0 ? value : -value);
}

}  // namespace

// ---- Filters and sorting -------------------------------------------------------------------------------

void Main::apply_word_list_view_filters(bool refresh_sidebar, bool sort_model)
{
    // The model returned here need not be a proxy: the casts below also accept the table model
    // itself. Without one the method leaves at once, and neither the header nor the sidebar is
    // touched.
    QAbstractItemModel *model = word_list_shared().word_list_proxy_model();
    if (model == nullptr) {
        return;
    }
    // The stored column outlives the model it was chosen on. A column 5 kept from a six-column
    // comparison does not exist in a three-column list, so the sort goes back to column 0,
    // ascending.
    if (word_list_shared()._word_list_sort_column < 0 ||
        word_list_shared()._word_list_sort_column >= model->columnCount()) {
        word_list_shared()._word_list_sort_column = 0;
        word_list_shared()._word_list_sort_order = Qt::AscendingOrder;
    }
    const QString filter = controls().word_list_filter_edit->text();
    auto *minimum_box = qobject_cast<QSpinBox *>(controls().word_list_min_frequency.data());
    // Without a spin box the minimum is 1, which still admits a word that occurs once.
    const std::int64_t minimum = minimum_box != nullptr ? minimum_box->value() : 1;
    // The three model kinds share no common interface for this, so each is recognised by its type
    // and given the same filter text, minimum and optional sort in one call. A model of another
    // kind is left unfiltered.
    if (auto *list = qobject_cast<veldran::models::WordListTableModel *>(model)) {
        veldran::models::WordListTableModel::ViewOptions options;
        options.word_filter = filter;
        options.minimum_frequency = minimum;
        // With sort_model false the options carry no column or order from the stored state; the
        // proxies get empty optionals for the same purpose.
        if (sort_model) {
            options.column = word_list_shared()._word_list_sort_column;
            options.order = word_list_shared()._word_list_sort_order;
        }
        list->update_cached_view(options);
    } else if (auto *index_proxy = qobject_cast<veldran::models::WordListIndexProxyModel *>(model)) {
        index_proxy->update_cached_view(
            filter, minimum, sort_model ? std::optional<int>(word_list_shared()._word_list_sort_column) : std::nullopt,
            sort_model ? std::optional<Qt::SortOrder>(word_list_shared()._word_list_sort_order) : std::nullopt);
    } else if (auto *filter_proxy = qobject_cast<veldran::models::WordListFilterProxyModel *>(model)) {
        filter_proxy->update_cached_view(
            filter, minimum, sort_model ? std::optional<int>(word_list_shared()._word_list_sort_column) : std::nullopt,
            sort_model ? std::optional<Qt::SortOrder>(word_list_shared()._word_list_sort_order) : std::nullopt);
    }
    // The indicator is set from the stored column and order in either case, after these were
    // brought into the model's range above.
    QHeaderView *header = tableWidget_word_list->horizontalHeader();
    header->setSortIndicator(word_list_shared()._word_list_sort_column, word_list_shared()._word_list_sort_order);
    header->setSortIndicatorShown(true);
    // Comes after the model's view was updated, so that the sidebar is refilled from the rows that
    // passed the new filter.
    if (refresh_sidebar) {
        word_list_part().refresh_word_list_sidebar_from_proxy();
    }
    tableWidget_word_list->scrollToTop();
    word_list_shared().update_word_list_empty_state();
    word_list_shared().update_word_list_generate_action();
}

// A click on the column already sorted flips its order; another column starts ascending if it is
// column 0 and descending otherwise. Clicking column 1, column 1 and then column 0 from a list
// sorted by words gives descending, ascending and ascending. The choice is kept in the shared
// state, where apply_word_list_view_filters finds it again.
void Main::WordListPart::sort_word_list_by_header(int column)
{
    // Taken from the table rather than from the shared state, so the column is checked against the
    // model whose headings the user sees.
    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    if (model == nullptr || column < 0 || column >= model->columnCount()) {
        return;
    }
    if (column == _window.word_list_shared()._word_list_sort_column) {
        _window.word_list_shared()._word_list_sort_order =
            _window.word_list_shared()._word_list_sort_order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder;
    } else {
        _window.word_list_shared()._word_list_sort_column = column;
        _window.word_list_shared()._word_list_sort_order = column == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    QHeaderView *header = _window.tableWidget_word_list->horizontalHeader();
    header->setSortIndicator(_window.word_list_shared()._word_list_sort_column,
                             _window.word_list_shared()._word_list_sort_order);
    header->setSortIndicatorShown(true);
    // The stored values are already updated here, so the model, the indicator and a later filter
    // run agree on one order.
    model->sort(_window.word_list_shared()._word_list_sort_column, _window.word_list_shared()._word_list_sort_order);
    _window.tableWidget_word_list->verticalScrollBar()->setValue(0);
    _window.tableWidget_word_list->viewport()->update();
}

// Switching between two radio buttons reports both the one going off and the one coming on.
// Ignoring the unchecked report keeps one switch from sorting twice. Calls from
// toggle_word_list_sort_order pass true to get beyond this test.
void Main::WordListPart::update_word_list_sort(bool checked)
{
    if (!checked) {
        return;
    }
    _window.word_list_shared().refresh_word_list_sort_order_button();
    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    const bool by_frequency = _window.radio_sort_frequency->isChecked();
    const int column = by_frequency ? 1 : 0;
    // Each radio has a direction flag of its own, with opposite senses: the frequency flag stands
    // for descending, the alphabetical one for ascending. Both true therefore means the highest
    // counts first in one case and A first in the other.
    const Qt::SortOrder order =
        by_frequency
            ? (_window.word_list_shared()._word_list_frequency_descending ? Qt::DescendingOrder : Qt::AscendingOrder)
            : (_window.word_list_shared()._word_list_alpha_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The table model sorts itself, so this path needs neither the filters nor a sidebar refresh
    // from here.
    if (qobject_cast<veldran::models::WordListTableModel *>(model) != nullptr) {
        model->sort(column, order);
        _window.tableWidget_word_list->scrollToTop();
        return;
    }
    // A null model also ends in this branch, which is what allows the sort below to use the
    // pointer without a test. The false argument leaves the sidebar as it is.
    if (model == nullptr || _window.word_list_shared().word_list_proxy_model() != nullptr) {
        _window.apply_word_list_view_filters(false);
        return;
    }
    model->sort(column, order);
}

// Only the flag of the checked radio is flipped, so the other one still has its own direction when
// the user returns to it. The sort then runs as if that radio had just been checked.
void Main::WordListPart::toggle_word_list_sort_order()
{
    if (_window.radio_sort_frequency->isChecked()) {
        _window.word_list_shared()._word_list_frequency_descending =
            !_window.word_list_shared()._word_list_frequency_descending;
    } else {
        _window.word_list_shared()._word_list_alpha_ascending = !_window.word_list_shared()._word_list_alpha_ascending;
    }
    _window.word_list_shared().refresh_word_list_sort_order_button();
    _window.word_list_part().update_word_list_sort(true);
}

// The button names the order a click would bring, not the one in force. With the most frequent
// words first it reads Low–High, and with words running from A to Z it reads Z–A. Text and tooltip
// have to be turned round together if a flag changes its meaning.
void Main::WordListShared::refresh_word_list_sort_order_button()
{
    if (_window.word_list_shared().word_list_page().btn_word_list_sort_order == nullptr) {
        return;
    }
    QString text;
    QString tooltip;
    if (_window.radio_sort_frequency->isChecked()) {
        text = _window.word_list_shared()._word_list_frequency_descending ? QStringLiteral("Low\u2013High")
                                                                          : QStringLiteral("High\u2013Low");
        tooltip = _window.word_list_shared()._word_list_frequency_descending
                      ? QStringLiteral("Show the least frequent words first")
                      : QStringLiteral("Show the most frequent words first");
    } else {
        text = _window.word_list_shared()._word_list_alpha_ascending ? QStringLiteral("Z\u2013A")
                                                                     : QStringLiteral("A\u2013Z");
        tooltip = _window.word_list_shared()._word_list_alpha_ascending ? QStringLiteral("Show words from Z to A")
                                                                        : QStringLiteral("Show words from A to Z");
    }
    _window.word_list_shared().word_list_page().btn_word_list_sort_order->setText(text);
    _window.word_list_shared().word_list_page().btn_word_list_sort_order->setToolTip(tooltip);
    // The visible text is just a pair of ends such as A–Z, so the accessible name puts the action
    // in front of it for screen readers.
    _window.word_list_shared().word_list_page().btn_word_list_sort_order->setAccessibleName(
        QStringLiteral("Change word-list order to ") + text);
}

// ---- Comparison ------------------------------------------------------------------------------------------

std::vector<Main::WordListComparisonEntry> Main::WordListPart::word_list_comparison_scope_entries() const
{
    using veldran::word_list_analysis::WordListScope;
    // The position in this vector identifies a scope: choose_word_list_comparison hands out
    // indexes and show_word_list_comparison looks them up again. The entry for all files comes
    // first and sets neither a file list nor a speaker list; each later entry sets exactly one of
    // the two.
    std::vector<WordListComparisonEntry> entries;
    entries.push_back({QStringLiteral("All text files"),
                       WordListScope{std::nullopt, std::nullopt, QStringLiteral("All text files")}});
    for (int row = 0; row < _window.listview_files_conc->count(); ++row) {
        const QString name = _window.listview_files_conc->item(row)->text();
        const QString shown_label = QStringLiteral("Text: ") + name;
        entries.push_back({shown_label, WordListScope{QStringList{name}, std::nullopt, shown_label}});
    }
    for (int row = 0; row < _window.listview_speaker_code->count(); ++row) {
        const QListWidgetItem *item = _window.listview_speaker_code->item(row);
        const QString text = item->text();
        // The item for lines without a speaker is told by its role data, not by its text, and is
        // replaced by the fixed scope value. An item "Anna" without that data keeps "Anna" as its
        // value and is labelled "Speaker: Anna".
        const QString value = item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()
                                  ? veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE
                                  : text;
        // The label for no assigned speaker stands alone, since a "Speaker: " prefix would make it
        // read like a person's code.
        const QString shown_label =
            text == veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL ? text : QStringLiteral("Speaker: ") + text;
        entries.push_back(
            {shown_label,
             WordListScope{std::nullopt, veldran::speaker_statistics::normalize_speaker_scope_names(QStringList{value}),
                           shown_label}});
    }
    for (int row = 0; row < _window.listview_files_conc_merged->count(); ++row) {
        const QListWidgetItem *item = _window.listview_files_conc_merged->item(row);
        const QString shown_label = QStringLiteral("Text group: ") + item->text();
        // A group is stored as its members, with the group's name used in the label alone, so the
        // comparison needs no lookup of groups later.
        entries.push_back(
            {shown_label, WordListScope{CorpusShared::merge_item_members(item), std::nullopt, shown_label}});
    }
    for (int row = 0; row < _window.listview_speaker_code_merged->count(); ++row) {
        const QListWidgetItem *item = _window.listview_speaker_code_merged->item(row);
        const QString shown_label = QStringLiteral("Speaker group: ") + item->text();
        entries.push_back(
            {shown_label, WordListScope{std::nullopt, CorpusShared::merge_item_members(item), shown_label}});
    }
    return entries;
}

// Asks for two scopes and returns their positions in entries, or nothing when the popup was not
// confirmed. It does not check the positions; the caller does that before using them.
std::optional<std::pair<int, int>> Main::choose_word_list_comparison(
    const std::vector<WordListComparisonEntry> &entries)
{
    QVector<WordListComparisonPopup::ScopeEntry> popup_entries;
    for (size_t index = 0; index < entries.size(); ++index) {
        // The index travels as the entry's data, so two scopes with the same label, such as two
        // groups of one name, can still be told apart.
        popup_entries.append({entries[index].label, QVariant(static_cast<int>(index))});
    }
    auto *popup = new WordListComparisonPopup(popup_entries, 1, this);
    const QVariant answer = execute_veldran_popup(popup, popup->scope_a_combo);
    std::optional<std::pair<int, int>> chosen;
    if (answer.toBool()) {
        const QPair<QVariant, QVariant> scopes = popup->selected_scopes();
        chosen = std::make_pair(scopes.first.toInt(), scopes.second.toInt());
    }
    return chosen;
}

void Main::WordListPart::show_word_list_comparison()
{
    if (_window.no_files_uploaded()) {
        return;
    }
    const std::vector<WordListComparisonEntry> entries = word_list_comparison_scope_entries();
    // The entry for all files is present in every case, so a size of 1 means there is no text,
    // speaker or group to set against it.
    if (entries.size() < 2) {
        _window.show_notice(QStringLiteral("Compare Word Lists"),
                            QStringLiteral("Add another text or speaker scope before comparing."));
        return;
    }
    const std::optional<std::pair<int, int>> chosen = _window.choose_word_list_comparison(entries);
    // Testing the larger index against the size covers both. With four entries the pair 1 and 4 is
    // turned down, because the last valid position is 3.
    if (!chosen || chosen->first < 0 || chosen->second < 0 ||
        static_cast<size_t>(std::max(chosen->first, chosen->second)) >= entries.size()) {
        return;
    }
    start_word_list_comparison(entries[static_cast<size_t>(chosen->first)],
                               entries[static_cast<size_t>(chosen->second)]);
}

// Returns false when the call merely stopped a running list, and true when the comparison was
// started or its request was left with the heavy-operation queue. _heavy_claimed is true on the
// second pass, made by the starter below, and keeps that pass from making the same request again.
bool Main::WordListPart::start_word_list_comparison(const WordListComparisonEntry &a, const WordListComparisonEntry &b,
                                                    bool _heavy_claimed)
{
    if (_word_list_area->generation_running()) {
        // Compare while a list runs only stops the list; the user asks again once it ended.
        _window.word_list_part().cancel_word_list_generation();
        return false;
    }
    // The options and the corpus lines are read anew on every pass. A comparison that had to wait
    // therefore runs with the settings in force when it starts, while its two scopes stay those
    // first chosen.
    const WordListAnalysisOptions options = _window.concordance_shared().current_word_list_analysis_options();
    veldran::WorkerFields fields;
    fields.org_df = _window.shared_state.combined_files_lines;
    fields.comparison_scope_a = a.scope;
    fields.comparison_scope_b = b.scope;
    fields.keep_apostrophe_forms = options.keep_apostrophe_forms;
    fields.include_numbers = options.include_numbers;
    fields.include_alphanumeric = options.include_alphanumeric;
    fields.include_one_character = options.include_one_character;
    fields.word_list_case_sensitive = options.word_list_case_sensitive;
    fields.ngram_size = options.ngram_size;
    // Built from the same options as the fields above, so the baseline and the comparison rest on
    // the same counting rules.
    const BaselineHandOver hand_over = _window.word_list_baseline_worker_options(options);
    hand_over.apply_to(fields);

    if (!_heavy_claimed) {
        // The starter may run after this call has returned and the caller's entries are gone, so
        // it holds copies of both scopes instead of references.
        const auto starter = [this, a, b]() -> bool { return start_word_list_comparison(a, b, true); };
        // If the operation is not granted now, the method leaves before the models and the sidebar
        // are touched, so the list on show stays in place during the wait.
        if (!_window.request_heavy_operation(QStringLiteral("word_list"), QStringLiteral("Word List comparison"),
                                             starter, true)) {
            _window.word_list_shared().update_word_list_generate_action();
            return true;
        }
    }
    _word_list_area->set_comparison_scopes(std::make_pair(a.label, b.label));
    // Set before the worker starts: a further compare request then takes the cancelling branch at
    // the top instead of starting a second run.
    _word_list_area->set_generation_running(true);
    _word_list_area->set_generation_stale(false);
    _word_list_area->begin_feedback();
    _window.word_list_shared().update_word_list_generate_action();
    // The old models go before the empty state is worked out and the sidebar is cleared, so no
    // rows of the former list stay beside the comparison in progress.
    retire_word_list_models();
    _window.word_list_shared().update_word_list_empty_state();
    _window.listview_lateral_wordlist->clear();
    if (_window.word_list_shared().word_list_page().calm_word_list_progress) {
        // A first step of 1 shows that work has begun; update_word_list_comparison sets 100 and
        // hides the bar when the result is in.
        _window.word_list_shared().word_list_page().calm_word_list_progress->setValue(1);
    }
    start_word_list_worker(fields, true, _heavy_claimed);
    return true;
}

// Turns a finished comparison into the list on show. The model is built and labelled first,
// because the overview figures are read from its properties. It is installed after the overview is
// filled, and the filters come last, since they act on the installed model. The two totals serve
// as the headline figures and as a fallback for the word counts.
void Main::update_word_list_comparison(const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
                                       const veldran::WordComparisonPayloadPtr &payload)
{
    // Checked before anything else, so a missing result leaves the page and the cached baseline
    // unchanged.
    if (!payload) {
        throw std::invalid_argument("Invalid Word List result payload");
    }
    // The corpus totals came along with the comparison, so they are cached under the payload's own
    // key for later lists.
    concordance_shared().cache_word_list_baseline_payload(
        payload->baseline_cache_key, CorpusTotals{payload->corpus_baseline.total, payload->corpus_baseline.unique},
        nullptr);
    // This pointer shares ownership of the whole payload but points at its rows. The rows are not
    // copied, and they stay alive as long as the model holds the pointer, even after the caller
    // lets go of the payload.
    auto rows = std::shared_ptr<const veldran::word_list_analysis::WordListRows>(payload, &payload->rows);
    auto *model = new veldran::models::WordListTableModel(rows, payload->headers, payload->header_tooltips,
                                                          payload->properties, this);
    // The revision recorded for the run takes precedence over the current one, because the corpus
    // may have changed while the worker was counting. The current revision is used if the run
    // recorded none.
    model->setProperty("word_list_corpus_revision",
                       word_list_part().word_list_area().run_corpus_revision().value_or(shared_state._corpus_revision));
    // download_word_list reads these two labels back for its column headings, so the names must
    // match there.
    model->setProperty("comparison_label_a", label_a);
    model->setProperty("comparison_label_b", label_b);
    word_list_part().show_word_list_comparison_key(label_a, label_b);
    // The headings of the single-list overview are reused for the two scopes. The hapax fields
    // have no counterpart in this layout, so they are hidden here and emptied below.
    word_list_shared().word_list_page().word_list_corpus_heading->setText(QStringLiteral("Scope A"));
    word_list_shared().word_list_page().word_list_vocabulary_heading->setText(QStringLiteral("Scope B"));
    word_list_shared().word_list_page().word_list_hapax_heading->hide();
    word_list_shared().word_list_page().label_word_list_hapax->hide();
    word_list_shared().word_list_page().label_word_list_hapax_percentage->hide();
    set_word_list_scope_summary(QStringLiteral("Compare: A \u00b7 ") + label_a + QStringLiteral(" / B \u00b7 ") +
                                    label_b,
                                QStringLiteral("A: ") + label_a + QLatin1Char('\n') + QStringLiteral("B: ") + label_b);
    label_tot_n->setText(QStringLiteral("A total: ") + QString::number(total_a));
    label_tot_unique_n->setText(QStringLiteral("B total: ") + QString::number(total_b));
    word_list_shared().word_list_page().label_word_list_ttr->setText(
        QStringLiteral("Difference: A per 1,000 \u2212 B per 1,000"));
    word_list_shared().word_list_page().label_word_list_average_length->clear();
    word_list_shared().word_list_page().label_word_list_hapax->clear();
    word_list_shared().word_list_page().label_word_list_hapax_percentage->clear();
    word_list_shared().word_list_page().word_list_overview_stack->setCurrentWidget(
        word_list_shared().word_list_page().word_list_overview_comparison);
    word_list_part()._word_list_area->set_overview_generated(true);
    word_list_part()._word_list_area->update_scope_elision();

    // Puts the property name together from scope and figure: "a" and "words" read
    // comparison_a_words. A missing or null value gives the fallback, so a figure the payload does
    // not supply shows a default instead of stopping the display.
    const auto stat = [model](const QString &scope, const char *name, double fallback) {
        const QVariant value =
            model->property((QStringLiteral("comparison_") + scope + QLatin1Char('_') + QLatin1String(name)).toUtf8());
        return value.isValid() && !value.isNull() ? value.toDouble() : fallback;
    };
    // Labels the user typed show as typed, never as markup: the markers keep their letter
    // and carry the label only as a tooltip.
    const QStringList labels{label_a, label_b};
    // The bound of 2 protects the read from labels, which has exactly two entries, however many
    // markers the page holds.
    for (int index = 0;
         index < word_list_shared().word_list_page().word_list_overview_comparison_labels.size() && index < 2;
         ++index) {
        QLabel *marker = word_list_shared().word_list_page().word_list_overview_comparison_labels.at(index);
        marker->setText(QStringLiteral("\u25cf  ") + QLatin1Char(index == 0 ? 'A' : 'B'));
        marker->setToolTip(labels.at(index));
    }
    // A scope or key without a cell on the page is passed over, so a figure can be offered here
    // before the page has a place for it.
    const auto set_stat = [this](const QString &scope, const QString &key, const QString &text) {
        const auto found = word_list_shared().word_list_page().word_list_overview_comparison_stats.find(scope);
        if (found != word_list_shared().word_list_page().word_list_overview_comparison_stats.end()) {
            const auto cell = found->second.find(key);
            if (cell != found->second.end() && cell->second != nullptr) {
                cell->second->setText(text);
            }
        }
    };
    // Keeps the words, unique words and average length of each scope, since the differences can be
    // worked out only after both passes of the loop.
    std::map<QString, std::tuple<long long, long long, double>> core;
    int scope_index = 0;
    for (const auto &[scope, total] :
         {std::pair<QString, qint64>{QStringLiteral("a"), total_a}, {QStringLiteral("b"), total_b}}) {
        // The total delivered with the result stands in when the model has no word count; the
        // other figures fall back to zero.
        const auto words = static_cast<long long>(stat(scope, "words", static_cast<double>(total)));
        const auto unique = static_cast<long long>(stat(scope, "unique", 0));
        const auto files = static_cast<long long>(stat(scope, "files", 0));
        const auto speakers = static_cast<long long>(stat(scope, "speakers", 0));
        const double length = stat(scope, "average_length", 0);
        const double per_text = stat(scope, "words_per_text", 0);
        const double per_speaker = stat(scope, "words_per_speaker", 0);
        set_stat(scope, QStringLiteral("words"), grouped(words));
        set_stat(scope, QStringLiteral("unique"), grouped(unique));
        // Zero files or speakers means there is nothing to count by, so a dash is shown. Word and
        // unique counts keep their zero, because an empty scope is a real result.
        set_stat(scope, QStringLiteral("files"), files == 0 ? DASH : grouped(files));
        set_stat(scope, QStringLiteral("speakers"), speakers == 0 ? DASH : grouped(speakers));
        // An average over no words has no meaning, so it becomes a dash instead of 0.00.
        set_stat(scope, QStringLiteral("average_length"),
                 words == 0 ? DASH : QString::fromStdString(veldran::py::format_fixed(length, 2)));
        // The two averages are rounded to whole words. Under the default rounding mode a half goes
        // to the even neighbour, so 2.5 shows as 2 and 3.5 as 4. Each side turns into a dash by
        // itself when its own divisor is zero.
        set_stat(scope, QStringLiteral("footer"),
                 (files == 0 ? DASH : grouped(static_cast<long long>(std::nearbyint(per_text)))) +
                     QStringLiteral(" words / text    \u00b7    ") +
                     (speakers == 0 ? DASH : grouped(static_cast<long long>(std::nearbyint(per_speaker)))) +
                     QStringLiteral(" words / speaker"));
        core[scope] = {words, unique, length};
        const auto percent = [](double value) {
            return QString::fromStdString(veldran::py::format_fixed(value, 1)) + QLatin1Char('%');
        };
        const std::vector<std::pair<QString, QString>> distribution{
            {QStringLiteral("corpus_share"), percent(stat(scope, "corpus_share_percentage", 0))},
            {QStringLiteral("vocabulary_coverage"), percent(stat(scope, "vocabulary_coverage_percentage", 0))},
            {QStringLiteral("hapax"), grouped(static_cast<long long>(stat(scope, "hapax_count", 0))) +
                                          QStringLiteral(" \u00b7 ") + percent(stat(scope, "hapax_percentage", 0))},
            {QStringLiteral("diversity"), percent(stat(scope, "diversity_percentage", 0))}};
        // Each key leads to a row of labels with one place per scope, 0 for A and 1 for B. A row
        // that is missing or too short is skipped.
        for (const auto &[key, text] : distribution) {
            const auto row = word_list_shared().word_list_page().word_list_overview_comparison_distribution.find(key);
            if (row != word_list_shared().word_list_page().word_list_overview_comparison_distribution.end() &&
                scope_index < row->second.size()) {
                row->second.at(scope_index)->setText(text);
            }
        }
        // Has to advance once per scope, after the rows were filled, or B's shares would overwrite
        // those of A.
        ++scope_index;
    }
    // Both keys were filled by the loop, so the lookups add no empty entries. The differences are
    // A minus B: 1200 words against 1500 give -300 words in A, and equal scopes give +0.
    const auto &[words_a, unique_a, length_a] = core[QStringLiteral("a")];
    const auto &[words_b, unique_b, length_b] = core[QStringLiteral("b")];
    word_list_shared().word_list_page().word_list_overview_comparison_note->setText(signed_grouped(words_a - words_b) +
                                                                                    QStringLiteral(" words in A"));
    word_list_shared().word_list_page().word_list_overview_comparison_unique_delta->setText(
        signed_grouped(unique_a - unique_b) + QStringLiteral(" unique words in A"));
    word_list_shared().word_list_page().word_list_overview_comparison_length_delta->setText(
        QString::fromStdString(veldran::py::format_fixed(length_a - length_b, 2, true)) +
        QStringLiteral(" avg. length in A"));

    // The filters look up the model in use, so installing comes first. Calling them with their
    // default arguments then applies the current filter text, minimum and stored sort to the new
    // list.
    word_list_part().install_word_list_model(model);
    apply_word_list_view_filters();
    if (word_list_shared().word_list_page().calm_word_list_progress) {
        word_list_shared().word_list_page().calm_word_list_progress->setValue(100);
        word_list_shared().word_list_page().calm_word_list_progress->hide();
    }
    word_list_part()._word_list_area->forget_generated_scope();
    word_list_shared().update_word_list_generate_action();
    word_list_shared().update_word_list_empty_state();
}

// ---- Export ----------------------------------------------------------------------------------------------

QVariant Main::WordListPart::download_word_list()
{
    // The table's own model is what gets exported, so the file follows the filter and order on
    // show. The source behind a proxy is needed just for its properties, which a proxy does not
    // pass on.
    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    QAbstractItemModel *source = model;
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        source = proxy->sourceModel();
    }
    // Without a model this is false, so the branch below, which reads a heading from the model, is
    // not entered with a null pointer.
    const bool comparison = source != nullptr && source->property("word_list_comparison").toBool();
    veldran::models::CsvExportOptions options;
    QString export_type = QStringLiteral("Word List");
    // A plain list is exported with at most its first three columns; a comparison raises the limit
    // to six below.
    options.maximum_columns = 3;
    if (comparison) {
        // An empty label falls back to the scope's letter, so a heading never ends in empty
        // brackets.
        const auto label_of = [source](const char *name, const QString &fallback) {
            const QString shown_label = source->property(name).toString();
            return shown_label.isEmpty() ? fallback : shown_label;
        };
        const QString label_a = label_of("comparison_label_a", QStringLiteral("Scope A"));
        const QString label_b = label_of("comparison_label_b", QStringLiteral("Scope B"));
        // The first heading comes from the model because the unit counted may differ between
        // lists; "Word" stands in when it is blank.
        QString unit = model->headerData(0, Qt::Horizontal).toString();
        if (unit.isEmpty()) {
            unit = QStringLiteral("Word");
        }
        // The overrides go by position, so their order must follow the model's columns and their
        // number the limit of six. The scope labels are written into them so that the file can be
        // understood without the window.
        options.header_overrides = QStringList{unit,
                                               QStringLiteral("A frequency (") + label_a + QLatin1Char(')'),
                                               QStringLiteral("A per 1,000 (") + label_a + QLatin1Char(')'),
                                               QStringLiteral("B frequency (") + label_b + QLatin1Char(')'),
                                               QStringLiteral("B per 1,000 (") + label_b + QLatin1Char(')'),
                                               QStringLiteral("A \u2212 B per 1,000")};
        options.maximum_columns = 6;
        export_type = QStringLiteral("Word List Comparison");
    }
    return _window.export_model_to_csv(model, _window.suggested_csv_filename(export_type), options,
                                       QStringLiteral("There is no detailed word list to export."));
}
