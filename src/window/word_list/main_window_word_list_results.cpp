// Publishing a word list: the table model, the overview card and the legacy labels, the
// Generate action and staleness, the scope summary with its hover, the sidebar navigator
// and the empty state.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/word_list/word_list_payload.h"
#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "models/word_list_filter_proxy_model.h"
#include "models/word_list_index_proxy_model.h"
#include "models/word_list_table_model.h"
#include "widgets/label_clearing.h"
#include "widgets/progress_bar_value.h"
#include "widgets/reserved_width_label.h"
#include "widgets/scope_line_edit.h"
#include "worker/worker.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using veldran::window_forms::DASH;

using veldran::window_forms::grouped;
// Formats a number with a fixed count of decimals through the Python-style helper, so trailing
// zeros stay: a value of 0.5 at precision 3 reads 0.500.
QString fixed(double value, int precision)
{
    return QString::fromStdString(veldran::py::format_fixed(value, precision));
}

// Python's round(): an exact half goes to the even neighbour.
long long round_half_even(double value) { return static_cast<long long>(std::nearbyint(value)); }

// Model figures are read as dynamic properties by name, so a misspelt or unset name does not fail
// here; it comes back as an invalid QVariant.
QVariant model_property(const QObject *model, const char *name) { return model->property(name); }
double real_property(const QObject *model, const char *name)
{
    // An invalid QVariant, or text that is no number, leaves ok false and yields 0.0. Callers
    // therefore cannot tell a missing figure from a real zero, and several of them show a dash for
    // zero.
    const QVariant value = model_property(model, name);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}
// Goes through double, so a fraction is cut toward zero (7.9 gives 7) and whole numbers are exact
// only up to 2^53. A missing property gives 0, as in real_property.
long long integer_property(const QObject *model, const char *name)
{
    return static_cast<long long>(real_property(model, name));
}

}  // namespace

// ---- The model ---------------------------------------------------------------------------------------

veldran::models::WordListTableModel *Main::WordListPart::_word_list_model_from_payload(
    const veldran::WordListPayloadPtr &payload)
{
    // A null payload ends here with an exception, before the members below are dereferenced. In
    // update_word_list this happens ahead of any change to the labels, the card or the table.
    if (!payload) {
        throw std::invalid_argument("Invalid Word List result payload");
    }
    // This aliasing shared_ptr points at the rows but shares ownership of the whole payload. The
    // model can use the rows without a copy, and the payload lives as long as any such pointer
    // does.
    auto rows = std::shared_ptr<const veldran::word_list_analysis::WordListRows>(payload, &payload->rows);
    // Prepared for these rows on the run's thread, or else here.
    const std::shared_ptr<veldran::models::WordListTablePreparation> prepared =
        _word_list_area->take_table_preparation();
    // The preparation is moved out of its holder, so it serves one model only; without one, the
    // model gets an empty preparation. The window is the model's QObject parent and deletes it at
    // the latest with itself.
    auto *model = new veldran::models::WordListTableModel(
        rows, payload->headers, payload->header_tooltips, payload->properties,
        prepared ? std::move(*prepared) : veldran::models::WordListTablePreparation(), &_window);
    // The hints are read only: they share the payload's maps rather than copy them here.
    model->word_file_candidates = payload->candidate_files;
    model->word_match_spans = payload->match_spans;
    // Ownership is aliased here just as for the rows: the pointer goes to the cache inside the
    // payload and keeps the payload alive.
    model->word_source_cache =
        std::shared_ptr<const veldran::word_list_analysis::SourceCache>(payload, &payload->source_cache);
    // The model is stamped with the corpus revision the run recorded, because the corpus may have
    // moved on while the run was working. The current revision is used only when the run recorded
    // none.
    model->setProperty("word_list_corpus_revision",
                       _word_list_area->run_corpus_revision().value_or(_window.shared_state._corpus_revision));
    return model;
}

QAbstractItemModel *Main::WordListShared::word_list_proxy_model() const
{
    // The table's model is returned only when it is one of the three word list types. An empty
    // table or a model of another type gives null, which callers must check; qobject_cast accepts
    // a null pointer.
    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    if (qobject_cast<veldran::models::WordListTableModel *>(model) != nullptr ||
        qobject_cast<veldran::models::WordListIndexProxyModel *>(model) != nullptr ||
        qobject_cast<veldran::models::WordListFilterProxyModel *>(model) != nullptr) {
        return model;
    }
    return nullptr;
}

void Main::WordListPart::release_word_list_models()
{
    // Both handles can name the same object, since install_word_list_model stores one model in
    // each, so the list passed here may hold duplicates.
    dispose_result_models(_window.tableWidget_word_list, {_window.controls()._word_list_proxy_model.data(),
                                                          _window.controls().word_list_source_model.data()});
    // The handles are cleared along with the disposal so that later code cannot take up a model
    // that is on its way out.
    _window.controls()._word_list_proxy_model = nullptr;
    _window.controls().word_list_source_model = nullptr;
}

void Main::WordListPart::retire_word_list_models()
{
    // The models are handed to the word list area before the table lets go of its own: after
    // setModel(nullptr) the first entry would read as null and the area would not receive it.
    _word_list_area->retire_models({_window.tableWidget_word_list->model(),
                                    _window.controls()._word_list_proxy_model.data(),
                                    _window.controls().word_list_source_model.data()});
    _window.tableWidget_word_list->setModel(nullptr);
    _window.controls()._word_list_proxy_model = nullptr;
    _window.controls().word_list_source_model = nullptr;
}

void Main::WordListPart::install_word_list_model(QAbstractItemModel *model)
{
    // Source and proxy handles both take the new model, as a fresh list has no separate proxy.
    // Code that needs the source behind the table's model must therefore cope with there being no
    // proxy.
    _window.controls().word_list_source_model = model;
    _window.controls()._word_list_proxy_model = model;
    _window.tableWidget_word_list->setModel(model);
    // A new list comes in the order the run was asked for; the arrow shows that order,
    // not the last heading click on the list before it.
    const bool by_frequency = _window.radio_sort_frequency != nullptr && _window.radio_sort_frequency->isChecked();
    // Column 0 holds the words and column 1 the counts. A run by frequency shows column 1
    // descending, and any other run shows column 0 ascending. These shared fields and the header
    // arrow must be set together, or the two would disagree.
    _window.word_list_shared()._word_list_sort_column = by_frequency ? 1 : 0;
    _window.word_list_shared()._word_list_sort_order = by_frequency ? Qt::DescendingOrder : Qt::AscendingOrder;
    QHeaderView *header = _window.tableWidget_word_list->horizontalHeader();
    header->setSortIndicator(_window.word_list_shared()._word_list_sort_column,
                             _window.word_list_shared()._word_list_sort_order);
    header->setSortIndicatorShown(true);
}

// ---- Publishing --------------------------------------------------------------------------------------

void Main::update_word_list(qint64 unique_words, qint64 total_words, const QStringList &words,
                            const veldran::WordListPayloadPtr &payload)
{
    // The baseline totals are cached under the payload's own key, so the entry belongs to the
    // corpus state the run used. A null payload skips this step and then makes the next call
    // throw.
    if (payload) {
        concordance_shared().cache_word_list_baseline_payload(
            payload->baseline_cache_key, CorpusTotals{payload->corpus_baseline.total, payload->corpus_baseline.unique},
            payload->word_count_index);
    }
    // The model is built before the interface changes, so an exception from building it leaves the
    // previous list and its figures on screen. The figures below are read back from this model's
    // properties.
    veldran::models::WordListTableModel *model = word_list_part()._word_list_model_from_payload(payload);
    if (word_list_shared().word_list_page().calm_word_list_progress) {
        veldran::widgets::set_progress_value(word_list_shared().word_list_page().calm_word_list_progress, 100);
        word_list_shared().word_list_page().calm_word_list_progress->hide();
    }
    // A comparison may have been on show before this list. Its key is hidden and the overview goes
    // back to the single-list page with its own headings, so that no comparison wording stays
    // beside the new figures.
    word_list_part().hide_word_list_comparison_key();
    word_list_shared().word_list_page().word_list_overview_stack->setCurrentWidget(
        word_list_shared().word_list_page().word_list_overview_single);
    word_list_shared().word_list_page().word_list_corpus_heading->setText(QStringLiteral("Corpus size"));
    word_list_shared().word_list_page().word_list_vocabulary_heading->setText(QStringLiteral("Vocabulary"));

    // The size is at least 1: a missing property reads as 0 and is raised to 1, which selects the
    // wording for single words. A size of 2 or more switches the labels to sequences.
    const long long n = std::max<long long>(1, integer_property(model, "word_list_ngram_size"));
    const QString unit = n == 1 ? QStringLiteral("words") : QStringLiteral("sequences");
    const double ttr = real_property(model, "word_list_ttr");
    const double average = real_property(model, "word_list_average_length");
    const long long hapax = integer_property(model, "word_list_hapax_count");
    const double hapax_percentage = real_property(model, "word_list_hapax_percentage");
    const long long files = integer_property(model, "word_list_file_count");
    const long long speakers = integer_property(model, "word_list_speaker_count");
    // These labels show plain digits through QString::number, while the card values further down
    // pass through grouped().
    label_tot_n->setText(QStringLiteral("Total ") + unit + QStringLiteral(": ") + QString::number(total_words));
    label_tot_unique_n->setText(QStringLiteral("Unique ") + unit + QStringLiteral(": ") +
                                QString::number(unique_words));
    word_list_shared().word_list_page().label_word_list_ttr->setText(
        (n == 1 ? QStringLiteral("Lexical diversity (TTR)") : QStringLiteral("Sequence diversity")) +
        QStringLiteral(": ") + fixed(ttr, 3));
    word_list_shared().word_list_page().label_word_list_average_length->setText(
        QStringLiteral("Average word length: ") + fixed(average, 2) + QStringLiteral(" characters"));
    word_list_shared().word_list_page().label_word_list_hapax->setText(QStringLiteral("Words used only once: ") +
                                                                       QString::number(hapax));
    word_list_shared().word_list_page().label_word_list_hapax_percentage->setText(
        QStringLiteral("% of unique words: ") + fixed(hapax_percentage, 1) + QLatin1Char('%'));

    // A key with no label gives a null pointer from value(), so a card that lacks one of the
    // fields is simply passed over.
    const auto set_value = [this](const QString &key, const QString &text) {
        if (QLabel *shown_label = word_list_shared().word_list_page().word_list_overview_values.value(key)) {
            shown_label->setText(text);
        }
    };
    set_value(QStringLiteral("words"), grouped(total_words));
    set_value(QStringLiteral("unique"), grouped(unique_words));
    // A count of zero is shown as a dash instead of 0, and the averages per text and per speaker
    // below follow the same test, since an average over no files or speakers has no meaning.
    set_value(QStringLiteral("files"), files == 0 ? DASH : grouped(files));
    set_value(QStringLiteral("speakers"), speakers == 0 ? DASH : grouped(speakers));
    set_value(QStringLiteral("average_length"), fixed(average, 2));
    // Averages are shown as whole numbers with halves going to the even neighbour: 2.5 words per
    // text shows 2, and 3.5 shows 4.
    set_value(QStringLiteral("words_per_text"),
              files == 0 ? DASH : grouped(round_half_even(real_property(model, "word_list_words_per_file"))));
    set_value(QStringLiteral("words_per_speaker"),
              speakers == 0 ? DASH : grouped(round_half_even(real_property(model, "word_list_words_per_speaker"))));
    set_value(QStringLiteral("hapax_count"), grouped(hapax));

    // All four shares are handled as percentages. The type-token ratio is a fraction and needs the
    // factor 100 (0.42 becomes 42), while the other three properties are already percentages.
    const std::vector<std::pair<QString, double>> shares{
        {QStringLiteral("diversity_overview"), ttr * 100.0},
        {QStringLiteral("hapax_overview"), hapax_percentage},
        {QStringLiteral("corpus_share_overview"), real_property(model, "word_list_corpus_share_percentage")},
        {QStringLiteral("vocabulary_coverage_overview"),
         real_property(model, "word_list_vocabulary_coverage_percentage")},
    };
    for (const auto &[key, share] : shares) {
        // The share is held within 0 to 100 before it is used, so an out-of-range figure can
        // neither overrun the bar nor show as, say, 103%.
        const double bounded = std::max(0.0, std::min(100.0, share));
        const WordListPage::OverviewShareRow &row = word_list_shared().word_list_page().word_list_share_rows[key];
        // The bar counts in tenths of a percent, from 0 to 1000, to move more finely than whole
        // percents: a share of 37.46 gives 374.6, which rounds to 375, beside the text 37.5%.
        veldran::widgets::set_progress_value(row.bar, static_cast<int>(round_half_even(bounded * 10.0)));
        row.value->setText(fixed(bounded, 1) + QLatin1Char('%'));
    }
    word_list_part()._word_list_area->set_overview_generated(true);
    word_list_part()._word_list_area->update_scope_elision();

    // The table receives the model only after the card and labels are filled from it. The filters
    // below come after this step, because they concern the list now in the table.
    word_list_part().install_word_list_model(model);
    auto *minimum = qobject_cast<QSpinBox *>(controls().word_list_min_frequency.data());
    // Filter text or a minimum left over from the previous list is applied to the new one as well.
    // A minimum of 1 does not count as a filter, and with no filter text either the call is
    // skipped.
    if (!controls().word_list_filter_edit->text().isEmpty() || (minimum != nullptr && minimum->value() > 1)) {
        apply_word_list_view_filters(false, false);
    }
    const QString navigator_mode = corpus_shared().sidebar_sort_mode(listview_lateral_wordlist, QStringLiteral("az"));
    // The navigator is first asked to show the words in its current order by itself. Only when
    // that returns false are the entries put together here, from the word order the caller passed
    // in.
    if (!corpus_shared().show_new_words_in_order(listview_lateral_wordlist, navigator_mode)) {
        const veldran::OrderedMap<QString, std::int64_t> frequencies = model->frequencies_for_words(words);
        std::vector<std::pair<QString, std::optional<std::int64_t>>> entries;
        entries.reserve(static_cast<size_t>(words.size()));
        for (const QString &word : words) {
            const auto found = frequencies.find(word);
            // A word without a known frequency keeps an empty optional and not a zero, so
            // refresh_word_list_sidebar leaves its count unset.
            entries.emplace_back(word, found != frequencies.end() ? std::optional<std::int64_t>(found->second)
                                                                  : std::nullopt);
        }
        word_list_shared().refresh_word_list_sidebar(entries);
        // The sort mode is set again after the rows are replaced, so that the order the user had
        // chosen applies to the new words.
        corpus_shared().set_sidebar_sort_mode(listview_lateral_wordlist, navigator_mode);
    }
    // The run is closed last, once the model, the figures and the navigator are all in place.
    word_list_part().finish_word_list_generation();
}

void Main::WordListPart::reset_word_list_statistics()
{
    // Puts the overview back to its state before any run: single-list page, default headings,
    // dashes for values and empty bars. The labels return to the wording for single words, even
    // after a list of sequences.
    _word_list_area->set_overview_generated(false);
    _window.word_list_shared().word_list_page().word_list_corpus_heading->setText(QStringLiteral("Corpus size"));
    _window.word_list_shared().word_list_page().word_list_vocabulary_heading->setText(QStringLiteral("Vocabulary"));
    _window.word_list_shared().word_list_page().word_list_overview_stack->setCurrentWidget(
        _window.word_list_shared().word_list_page().word_list_overview_single);
    // as_const keeps the range loop from detaching the Qt container, which would copy it when it
    // is shared.
    for (QLabel *shown_label : std::as_const(_window.word_list_shared().word_list_page().word_list_overview_values)) {
        shown_label->setText(DASH);
    }
    for (auto &[key, row] : _window.word_list_shared().word_list_page().word_list_share_rows) {
        veldran::widgets::set_progress_value(row.bar, 0);
        row.value->setText(DASH);
    }
    _window.label_tot_n->setText(QStringLiteral("Total words: ") + DASH);
    _window.label_tot_unique_n->setText(QStringLiteral("Unique words: ") + DASH);
    _window.word_list_shared().word_list_page().label_word_list_ttr->setText(
        QStringLiteral("Lexical diversity (TTR): ") + DASH);
    _window.word_list_shared().word_list_page().label_word_list_average_length->setText(
        QStringLiteral("Average word length: ") + DASH);
    _window.word_list_shared().word_list_page().label_word_list_hapax->setText(
        QStringLiteral("Words used only once: ") + DASH);
    _window.word_list_shared().word_list_page().label_word_list_hapax_percentage->setText(
        QStringLiteral("% of unique words: ") + DASH);
}

void Main::WordListShared::clear_wordlist()
{
    // The run state must be read before it is set to false further down, or a run still at work
    // would never be asked to stop. A run that cannot be cancelled is left to itself.
    if (_window.word_list_part()._word_list_area->generation_running() &&
        _window.word_list_part()._word_list_area->run_can_cancel()) {
        _window.word_list_part()._word_list_area->request_worker_cancel();
        _window.word_list_part()._word_list_area->set_cancel_pending(true);
    }
    _window.word_list_part().hide_word_list_comparison_key();
    _window.word_list_part()._word_list_area->reset_timing();
    // The models go before the button and the empty state are refreshed, since both of those read
    // the table's model to decide what to offer and what to say.
    _window.word_list_part().release_word_list_models();
    _window.listview_lateral_wordlist->clear();
    _window.listview_WL_active->clear();
    _window.set_word_list_scope_summary(QStringLiteral("Not generated yet"));
    _window.word_list_part().reset_word_list_statistics();
    _window.word_list_part()._word_list_area->forget_generated_scope();
    // From here on the interface treats the run as over, even if the worker is still winding down.
    // With a cancellation pending, the button then reads Generate Word List and its tooltip says
    // generation follows the cancellation.
    _window.word_list_part()._word_list_area->set_generation_running(false);
    update_word_list_generate_action();
    update_word_list_empty_state();
}

// ---- Staleness and the Generate action -------------------------------------------------------------

void Main::WordListShared::mark_word_list_generation_stale()
{
    // The area receives the scope as it is now and decides for itself whether the shown list is
    // out of date. The button is refreshed afterwards, as its label depends on that answer.
    _window.word_list_part()._word_list_area->mark_stale_against(
        _window.concordance_shared().word_list_generation_scope());
    update_word_list_generate_action();
    _window.mark_sequence_generation_stale();
}

// Works out the button's label and tooltip from the run state, and whether the export and clear
// buttons are usable. It changes no run state, so it can be called after any change, and must be
// called last.
void Main::WordListShared::update_word_list_generate_action()
{
    auto *button = qobject_cast<QPushButton *>(_window.controls().calm_generate_word_list_button.data());
    if (button == nullptr) {
        return;
    }
    const bool queued = _window.services_shared().heavy_operation_is_queued(QStringLiteral("word_list"));
    QString text = QStringLiteral("Generate Word List");
    QString tooltip = QStringLiteral("Generate a word list for the current Active selection");
    // The order of the tests settles which state wins when several hold. A run that is still going
    // while its cancellation is pending meets cancel_pending first, so it offers Generate again
    // and not a second Cancel.
    if (_window.word_list_part()._word_list_area->restart_requested()) {
        text = QStringLiteral("Restart queued");
        tooltip = QStringLiteral("A new Word List will start when cancellation finishes");
    } else if (queued) {
        text = QStringLiteral("Cancel queued");
        tooltip = QStringLiteral("Remove Word List generation from the queue");
    } else if (_window.word_list_part()._word_list_area->cancel_pending()) {
        // Only the tooltip changes here; the label keeps the default Generate Word List set above.
        tooltip = QStringLiteral("Generate again as soon as cancellation finishes");
    } else if (_window.word_list_part()._word_list_area->generation_running()) {
        text = QStringLiteral("Cancel");
        tooltip = QStringLiteral("Cancel Word List generation");
    } else if (_window.word_list_part()._word_list_area->generation_stale()) {
        text = QStringLiteral("Update Word List");
        tooltip = QStringLiteral("The Active selection changed; generate updated results");
    }
    button->setText(text);
    button->setToolTip(tooltip);
    // The button needs at least one text file in the list. It is also disabled while a restart is
    // requested, as a further click would have nothing to add.
    button->setEnabled(_window.listview_files_conc->count() > 0 &&
                       !_window.word_list_part()._word_list_area->restart_requested());

    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    // Behind a proxy, the rows of the source are counted. A filter proxy that hides all 500 words
    // of a list still leaves results to export.
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        model = proxy->sourceModel();
    }
    const bool has_results = model != nullptr && model->rowCount() > 0;
    if (_window.word_list_shared().word_list_page().calm_word_list_export_button) {
        _window.word_list_shared().word_list_page().calm_word_list_export_button->setEnabled(
            has_results && !_window.word_list_part()._word_list_area->generation_running());
    }
    // Clearing needs only a model, not rows: a run that found no words can still be cleared, while
    // export stays disabled for it. Both wait until no run is going.
    if (_window.word_list_shared().word_list_page().calm_word_list_clear_button) {
        _window.word_list_shared().word_list_page().calm_word_list_clear_button->setEnabled(
            model != nullptr && !_window.word_list_part()._word_list_area->generation_running());
    }
}

void Main::WordListPart::word_list_scope_changed(bool checked)
{
    // Unchecking is ignored, so when one scope replaces another only the newly checked choice acts
    // and the work is not done twice.
    if (!checked) {
        return;
    }
    // The scope "all" has no list to pick from, so the user is guided to a list only for the other
    // four modes.
    if (_window.word_list_shared().word_list_scope_mode() != QLatin1String("all")) {
        _window.guide_word_list_scope_selection();
    }
    _window.word_list_shared().mark_word_list_generation_stale();
}

QListWidget *Main::word_list_scope_target(const QString &mode) const
{
    // An empty mode stands for the scope chosen now. The mode "all" and any unknown text fall
    // through to null, which tells the caller that there is no list to select in.
    const QString resolved = mode.isEmpty() ? word_list_shared().word_list_scope_mode() : mode;
    if (resolved == QLatin1String("text")) {
        return listview_files_conc;
    }
    if (resolved == QLatin1String("text_group")) {
        return listview_files_conc_merged;
    }
    if (resolved == QLatin1String("speaker")) {
        return listview_speaker_code;
    }
    if (resolved == QLatin1String("speaker_group")) {
        return listview_speaker_code_merged;
    }
    return nullptr;
}

void Main::guide_word_list_scope_selection(const QString &mode)
{
    // The user makes the selection: the list is only brought into view and focused.
    const QString resolved = mode.isEmpty() ? word_list_shared().word_list_scope_mode() : mode;
    // The sidebar tab is switched before the list is scrolled to and focused, so that the page
    // with the list is the current one by then. Text modes use tab 0 and speaker modes tab 1;
    // "all" leaves the tab alone.
    if (resolved == QLatin1String("text") || resolved == QLatin1String("text_group")) {
        tabWidget->setCurrentIndex(0);
    } else if (resolved == QLatin1String("speaker") || resolved == QLatin1String("speaker_group")) {
        tabWidget->setCurrentIndex(1);
    }
    QListWidget *list = word_list_scope_target(resolved);
    if (list == nullptr) {
        return;
    }
    if (auto *scroll = qobject_cast<QScrollArea *>(controls().sidebar_scroll.data())) {
        // The list is brought into view with a vertical margin of 16 pixels and no horizontal one.
        scroll->ensureWidgetVisible(list, 0, 16);
    }
    list->setFocus(Qt::OtherFocusReason);
}

void Main::WordListPart::show_all_text_files_word_list()
{
    // The selection is cleared before the list is marked stale, because the stale check compares
    // against the scope that holds at that moment.
    _window.concordance_shared().clear_active_analysis_selection();
    _window.radio_sort_alpha->setChecked(true);
    _window.word_list_shared().mark_word_list_generation_stale();
}

void Main::WordListPart::show_word_list_selection_prompt(const QString &message)
{
    // Drops the present list and puts a message in the scope summary. Unlike clear_wordlist, it
    // asks no running worker to cancel and does not itself refresh the Generate button or the
    // empty state.
    dispose_result_models(_window.tableWidget_word_list, {_window.controls()._word_list_proxy_model.data(),
                                                          _window.controls().word_list_source_model.data()});
    _window.controls().word_list_source_model = nullptr;
    _window.controls()._word_list_proxy_model = nullptr;
    _window.listview_lateral_wordlist->clear();
    _window.listview_WL_active->clear();
    _window.set_word_list_scope_summary(message);
    reset_word_list_statistics();
    _window.shared_state.active_selection = {std::nullopt, std::nullopt};
}

QString Main::WordListShared::word_list_scope_mode() const
{
    // The radio buttons are the only record of the scope; the mode is derived from them on each
    // call. The two speaker buttons may be absent and are tested for null, and when none of the
    // four is checked the scope is "all".
    if (_window.radio_search_selection->isChecked()) {
        return QStringLiteral("text");
    }
    if (_window.controls().radio_search_one_speaker != nullptr &&
        _window.controls().radio_search_one_speaker->isChecked()) {
        return QStringLiteral("speaker");
    }
    if (_window.radio_search_merged->isChecked()) {
        return QStringLiteral("text_group");
    }
    if (_window.controls().radio_search_speaker_group != nullptr &&
        _window.controls().radio_search_speaker_group->isChecked()) {
        return QStringLiteral("speaker_group");
    }
    return QStringLiteral("all");
}

void Main::WordListPart::show_default_word_list_for_main_tab(int)
{
    // The tab index is not used: what the button and the empty state show depends on the run and
    // the model, not on which tab was opened.
    _window.word_list_shared().update_word_list_generate_action();
    _window.word_list_shared().update_word_list_empty_state();
}

void Main::WordListPart::show_default_word_list_for_sidebar_tab(int)
{
    _window.word_list_shared().update_word_list_generate_action();
}

void Main::WordListShared::set_word_list_scope_mode(const QString &mode)
{
    // The inverse of word_list_scope_mode. An unknown mode falls back to the button for "all",
    // while a known mode whose button is absent leaves the present choice as it is.
    QRadioButton *radio = _window.radio_search_all;
    if (mode == QLatin1String("text")) {
        radio = _window.radio_search_selection;
    } else if (mode == QLatin1String("speaker")) {
        radio = _window.controls().radio_search_one_speaker;
    } else if (mode == QLatin1String("text_group")) {
        radio = _window.radio_search_merged;
    } else if (mode == QLatin1String("speaker_group")) {
        radio = _window.controls().radio_search_speaker_group;
    }
    if (radio != nullptr) {
        radio->setChecked(true);
    }
}

void Main::schedule_word_list_option_refresh(bool) { word_list_part()._word_list_area->request_options_refresh(); }

// ---- The scope summary and its hover ------------------------------------------------------------------

void Main::set_word_list_scope_summary(const QString &text, const std::optional<QString> &tooltip_value)
{
    // The full text and tooltip are stored before the elision update, which receives no text of
    // its own. The label may be shortened, but the complete summary stays here.
    transcript_shared()._word_list_scope_summary_text = text;
    word_list_shared()._word_list_scope_summary_tooltip = tooltip_value.value_or(QString());
    // Whether there are details depends on a tooltip being passed, not on its content: an empty
    // string and no value at all store the same text, but only the empty string sets this flag.
    word_list_shared()._word_list_scope_has_details = tooltip_value.has_value();
    word_list_part()._word_list_area->update_scope_elision();
}

QString Main::WordListPart::word_list_scope_hover_html(const QString &summary)
{
    return WordListArea::scope_hover_html(summary);
}

// ---- The sidebar navigator and the empty state ---------------------------------------------------------

void Main::WordListShared::refresh_word_list_sidebar(
    const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries)
{
    // Entries beyond the sidebar limit are dropped from the end, so the caller must pass them in
    // the order in which they matter.
    const size_t count = std::min<size_t>(entries.size(), static_cast<size_t>(WORD_LIST_SIDEBAR_LIMIT));
    QStringList words;
    words.reserve(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        words << entries[i].first;
    }
    QListWidget *list = _window.listview_lateral_wordlist;
    const QSignalBlocker blocker(list);
    // Updates stay off while the rows are replaced, to avoid painting half-filled states. They
    // must be turned on again on both paths, or the list would stay frozen after an exception.
    list->setUpdatesEnabled(false);
    try {
        // Clearing and adding happen before the model's signals are blocked, because the view has
        // to hear that rows were removed and inserted.
        list->clear();
        list->addItems(words);
        // The rows just added wait for their layout and for the whole repaint below, which
        // draw their counts as set now: a notice per count would only have the view note
        // each row dirty once more.
        const QSignalBlocker quiet(list->model());
        for (size_t i = 0; i < count; ++i) {
            // The role is set only for a known count, so a word without one differs from a word
            // counted zero times.
            if (entries[i].second) {
                list->item(static_cast<int>(i))
                    ->setData(WORD_LIST_FREQUENCY_ROLE, QVariant::fromValue<qlonglong>(*entries[i].second));
            }
        }
        list->scrollToTop();
    } catch (...) {
        list->setUpdatesEnabled(true);
        throw;
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void Main::WordListPart::refresh_word_list_sidebar_from_proxy()
{
    QAbstractItemModel *model = _window.word_list_shared().word_list_proxy_model();
    // With no word list in the table the navigator is left as it is, not emptied.
    if (model == nullptr) {
        return;
    }
    const QString mode =
        _window.corpus_shared().sidebar_sort_mode(_window.listview_lateral_wordlist, QStringLiteral("az"));
    // If the corpus side can supply the entries for this sort mode, they are used in the order
    // given and the rows are not read at all. The rest of the method is the fallback.
    if (const std::optional<std::vector<SidebarWordEntry>> slice =
            _window.corpus_shared().word_list_sidebar_entries_for_mode(mode)) {
        std::vector<std::pair<QString, std::optional<std::int64_t>>> entries;
        entries.reserve(slice->size());
        for (const auto &[word, frequency] : *slice) {
            entries.emplace_back(word, frequency);
        }
        _window.word_list_shared().refresh_word_list_sidebar(entries);
        return;
    }
    // The fallback takes the first rows in the table's present order and sorts only those, so
    // beyond the limit the navigator shows the top of the table and not the alphabetical start of
    // the whole list.
    const int rows = std::min(model->rowCount(), WORD_LIST_SIDEBAR_LIMIT);
    QAbstractItemModel *inner = model;
    // Proxies may be stacked, so the walk goes down to the innermost model, the one asked for the
    // comparison mark. The rows are still read through the outer model, to respect its filter and
    // order.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(inner)) {
        inner = proxy->sourceModel();
    }
    const bool comparison = inner != nullptr && inner->property("word_list_comparison").toBool();
    const auto read_count = [model](int row, int column) -> std::optional<std::int64_t> {
        const QModelIndex index = model->index(row, column);
        // The user role is preferred and the displayed text is the substitute. Commas are removed
        // before parsing, so 1,234 is read as 1234; text that is no whole number gives an empty
        // result, not zero.
        QVariant value = index.data(Qt::UserRole);
        if (!value.isValid()) {
            value = index.data(Qt::DisplayRole);
        }
        bool ok = false;
        const qlonglong number = value.toString().remove(QLatin1Char(',')).toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    };
    std::vector<std::pair<QString, std::optional<std::int64_t>>> entries;
    for (int row = 0; row < rows; ++row) {
        std::int64_t frequency = read_count(row, 1).value_or(0);
        // A comparison has a second count in column 3, and the navigator shows the sum: 12 in one
        // scope and 5 in the other give 17. The column check keeps narrower models from being read
        // past their end.
        if (comparison && model->columnCount() > 3) {
            frequency += read_count(row, 3).value_or(0);
        }
        entries.emplace_back(model->index(row, 0).data().toString(), frequency);
    }
    // Words are ordered by their case-folded form, and equal forms by their raw code points: apple
    // comes before Banana, and Apple before apple, because U+0041 is below U+0061.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        const std::u32string fa = veldran::unicode::casefold(veldran::code_points_of(a.first));
        const std::u32string fb = veldran::unicode::casefold(veldran::code_points_of(b.first));
        return fa != fb ? fa < fb : veldran::code_points_of(a.first) < veldran::code_points_of(b.first);
    });
    _window.word_list_shared().refresh_word_list_sidebar(entries);
}

void Main::WordListShared::update_word_list_empty_state()
{
    // The header is brought in line with the model on each call, even when there is no empty label
    // and the method returns early.
    _window.concordance_shared().sync_result_table_header(_window.tableWidget_word_list);
    if (!_window.word_list_shared().word_list_page().word_list_empty_label) {
        return;
    }
    QAbstractItemModel *model = _window.tableWidget_word_list->model();
    const bool running = _window.word_list_part()._word_list_area->generation_running();
    // The status text is cleared only when no run is going, so that the progress of a current run
    // is not wiped by a refresh.
    if (_window.word_list_shared().word_list_page().calm_word_list_status_label && !running) {
        veldran::widgets::clear_label(_window.word_list_shared().word_list_page().calm_word_list_status_label);
    }
    // Rows before filtering are looked at apart from visible rows, so the message can tell a list
    // with no words from one whose words are all filtered out. The table model reports its own
    // total; a proxy is judged by its source.
    bool has_full_rows = false;
    if (auto *list = qobject_cast<veldran::models::WordListTableModel *>(model)) {
        has_full_rows = list->total_row_count() > 0;
    } else if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        has_full_rows = proxy->sourceModel() != nullptr && proxy->sourceModel()->rowCount() > 0;
    } else if (model != nullptr) {
        has_full_rows = model->rowCount() > 0;
    }
    const QString text = WordListArea::word_list_empty_text(running, model != nullptr,
                                                            model != nullptr && model->rowCount() > 0, has_full_rows);
    // The property is compared first so that the label is restyled only when the state changes.
    // The isValid test covers the first call: an unset property reads as false, which would match
    // an idle state and never be stored.
    if (_window.word_list_shared().word_list_page().word_list_empty_label->property("generationState").toBool() !=
            running ||
        !_window.word_list_shared().word_list_page().word_list_empty_label->property("generationState").isValid()) {
        _window.word_list_shared().word_list_page().word_list_empty_label->setProperty("generationState", running);
        // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the label
        // is unpolished and polished to take up the look for the new state.
        _window.word_list_shared().word_list_page().word_list_empty_label->style()->unpolish(
            _window.word_list_shared().word_list_page().word_list_empty_label);
        _window.word_list_shared().word_list_page().word_list_empty_label->style()->polish(
            _window.word_list_shared().word_list_page().word_list_empty_label);
    }
    // An empty text means there is nothing to say, and the label is hidden. It is positioned last,
    // after its new text and visibility are set.
    _window.word_list_shared().word_list_page().word_list_empty_label->setText(text);
    _window.word_list_shared().word_list_page().word_list_empty_label->setVisible(!text.isEmpty());
    _window.word_list_part()._word_list_area->position_empty_label();
}

void Main::WordListPart::hide_word_list_comparison_key()
{
    // Undoes show_word_list_comparison_key: the key and the compare button take turns, and the
    // status label reserves its width again for the progress of later runs. Each widget is tested,
    // so calling this without a comparison on show does no harm.
    if (_window.word_list_shared().word_list_page().calm_word_list_comparison_key) {
        _window.word_list_shared().word_list_page().calm_word_list_comparison_key->hide();
    }
    if (_window.controls().btn_compare_word_lists) {
        _window.controls().btn_compare_word_lists->show();
    }
    if (auto *status = qobject_cast<ReservedWidthLabel *>(
            _window.word_list_shared().word_list_page().calm_word_list_status_label)) {
        status->set_reserves_when_empty(true);
    }
}

void Main::WordListPart::show_word_list_comparison_key(const QString &label_a, const QString &label_b)
{
    // Both scopes go through the same steps, and each label is tested by itself, so a missing one
    // does not keep the other from being filled.
    for (const auto &[prefix, shown_label, widget] :
         {std::tuple<QString, QString, QLabel *>{
              QStringLiteral("A"), label_a, _window.word_list_shared().word_list_page().calm_word_list_scope_a.data()},
          std::tuple<QString, QString, QLabel *>{
              QStringLiteral("B"), label_b,
              _window.word_list_shared().word_list_page().calm_word_list_scope_b.data()}}) {
        if (widget == nullptr) {
            continue;
        }
        // A scope without a name falls back to its letter, so an empty label for the first one
        // reads Scope A.
        const QString complete = shown_label.isEmpty() ? QStringLiteral("Scope ") + prefix : shown_label;
        // Group names are the user's own text: plain text, shortened in the label only.
        widget->setTextFormat(Qt::PlainText);
        // Elided in the font and padding the label is drawn with, and to no more than the
        // label keeps beside the letter: cut by the label's edge instead, the text would
        // end mid-word with no ellipsis.
        widget->ensurePolished();
        const QString lead = prefix + QStringLiteral(" \u00b7 ");
        // The lead is set alone first, so that the size hint below measures just the letter, the
        // separator and the padding. With an earlier name still in the label, the room would come
        // out too small.
        widget->setText(lead);
        // The name gets what the lead leaves of the maximum width, within 0 to 190 pixels. With a
        // maximum of 220 and a lead of 26, the 194 left are cut to 190; with a maximum of 120, 94
        // remain.
        const int room = std::clamp(widget->maximumWidth() - widget->sizeHint().width(), 0, 190);
        widget->setText(lead + widget->fontMetrics().elidedText(complete, Qt::ElideRight, room));
        widget->setToolTip(complete);
    }
    if (_window.word_list_shared().word_list_page().calm_word_list_comparison_key) {
        _window.word_list_shared().word_list_page().calm_word_list_comparison_key->show();
    }
    if (_window.controls().btn_compare_word_lists) {
        _window.controls().btn_compare_word_lists->hide();
    }
    // The status label keeps room for a generation's progress, and none runs while the key
    // shows: that room left empty beside the key would push the time label onto a row of its
    // own at the window's usual width.
    if (auto *status = qobject_cast<ReservedWidthLabel *>(
            _window.word_list_shared().word_list_page().calm_word_list_status_label)) {
        status->set_reserves_when_empty(false);
    }
}
