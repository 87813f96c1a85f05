// Words and sequences of the word list opened in the concordance: browsing them, and the
// one-shot hints that spare the search work the word list has already done.

#include "window/core/main_window.h"

#include "window/concordance/concordance_area.h"

#include "analysis/text/text_tokens.h"
#include "base/python_text.h"
#include "models/word_list_table_model.h"
#include "worker/worker.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

bool truth_property(const QObject *object, const char *name)
{
    const QVariant value = object->property(name);
    return value.isValid() && value.toBool();
}

std::int64_t ngram_property(const QObject *object)
{
    const QVariant value = object->property("word_list_ngram_size");
    const std::int64_t size = value.isValid() ? value.toLongLong() : 0;
    return size == 0 ? 1 : size;
}

// The stripped text of the row's first cell, whichever cell was clicked; empty for none.
QString first_cell_text(const QModelIndex &index)
{
    if (!index.isValid()) {
        return QString();
    }
    return veldran::py::strip(index.sibling(index.row(), 0).data(Qt::DisplayRole).toString());
}

// Clears the one-shot hint fields whichever way the search command leaves.
struct HintFieldsReset {
    std::function<void()> reset;
    ~HintFieldsReset() { reset(); }
};

}  // namespace

bool Main::concordance_page_visible() const { return tabWidget_Concordance->currentWidget() == tab_5; }

// ---- Browsing words into the concordance ---------------------------------------------------

void Main::schedule_word_list_browse_search(QListWidgetItem *current, QListWidgetItem *)
{
    // A reorder puts the same word back as current: nothing new to browse, and a browse
    // the user already asked for still runs.
    if (!word_list_browse_timer || sidebar_list_sorting(listview_lateral_wordlist)) {
        return;
    }
    if (_word_list_keyboard_navigating || current == nullptr || !concordance_page_visible()) {
        word_list_browse_timer->stop();
        return;
    }
    word_list_browse_timer->start();
}

void Main::run_word_list_browse_search()
{
    if (!concordance_page_visible() || !listview_lateral_wordlist || !listview_lateral_wordlist->currentItem()) {
        return;
    }
    search_word_list();
}

void Main::activate_word_list_search()
{
    if (word_list_browse_timer) {
        word_list_browse_timer->stop();
    }
    if (!listview_lateral_wordlist || !listview_lateral_wordlist->currentItem()) {
        return;
    }
    if (!concordance_page_visible()) {
        tabWidget_Concordance->setCurrentWidget(tab_5);
    }
    search_word_list();
}

void Main::search_word_list()
{
    if (no_files_uploaded()) {
        return;
    }
    if (!listview_lateral_wordlist || !listview_lateral_wordlist->currentItem()) {
        return;
    }
    run_word_concordance(listview_lateral_wordlist->currentItem()->text());
}

void Main::activate_detailed_word_search(const QModelIndex &index)
{
    const QString word = first_cell_text(index);
    if (word.isEmpty()) {
        return;
    }
    tabWidget_Concordance->setCurrentWidget(tab_5);
    run_word_concordance(word);
}

// ---- Word concordance ----------------------------------------------------------------------

veldran::models::WordListTableModel *Main::word_list_result_model() const
{
    QAbstractItemModel *model = word_list_proxy_model();
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        model = proxy->sourceModel();
    }
    return qobject_cast<veldran::models::WordListTableModel *>(model);
}

bool Main::word_list_describes_current_search()
{
    if (check_search_comments && check_search_comments->isChecked()) {
        return false;
    }
    if (word_list_generation_stale()) {
        return false;
    }
    const std::optional<WordListGenerationScope> &generated = word_list_generated_scope();
    if (!generated || *generated != word_list_generation_scope()) {
        return false;
    }
    // A rename keeps the list and its scope but not the names in its hints: a list of
    // another corpus revision describes another corpus.
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (model == nullptr) {
        return false;
    }
    const QVariant revision = model->property("word_list_corpus_revision");
    return revision.isValid() && revision.toLongLong() == _corpus_revision;
}

bool Main::word_list_hints_usable()
{
    if (!word_list_describes_current_search()) {
        return false;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (ngram_property(model) != 1) {
        return false;
    }
    const bool case_checked = check_case_sensitive && check_case_sensitive->isChecked();
    return truth_property(model, "word_list_case_sensitive") == case_checked;
}

std::optional<QStringList> Main::word_concordance_candidate_files(const QString &token)
{
    if (!word_list_hints_usable()) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (!model->word_file_candidates) {
        return std::nullopt;
    }
    const QString word =
        veldran::text_processing::normalize_word(token, truth_property(model, "word_list_case_sensitive"));
    return model->word_file_candidates->find(word);
}

std::optional<Main::SpanHint> Main::word_concordance_match_spans(const QString &token)
{
    if (!word_list_hints_usable()) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (!model->word_match_spans) {
        return std::nullopt;
    }
    return model->word_match_spans->find(
        veldran::text_processing::normalize_word(token, truth_property(model, "word_list_case_sensitive")));
}

std::optional<Main::SourceCacheHint> Main::word_concordance_source_cache(const std::optional<SpanHint> &match_spans)
{
    if (!match_spans) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (model == nullptr || !model->word_source_cache) {
        return std::nullopt;
    }
    SourceCacheHint sources;
    for (const auto &[file_name, spans] : *match_spans) {
        const auto found = model->word_source_cache->find(file_name);
        if (found != model->word_source_cache->end()) {
            sources[file_name] = found->second;
        }
    }
    if (sources.size() != match_spans->size()) {
        return std::nullopt;
    }
    return sources;
}

void Main::run_word_concordance(const std::optional<QString> &token)
{
    if (no_files_uploaded()) {
        return;
    }
    const QString query = veldran::py::strip(token.value_or(QString()));
    if (query.isEmpty()) {
        return;
    }
    if (concordance_search_running()) {
        _concordance_area->set_pending_word_token(query);
        _concordance_area->next_request();
        // A worker already gone has nothing to cancel; the word still waits.
        if (auto *worker = qobject_cast<veldran::Worker *>(_concordance_area->search_worker().data())) {
            worker->cancellation()->request_concordance_cancel();
        }
        return;
    }
    // The last search has ended and only the completion of its publication waits: complete
    // it now, as the end of a thread does for a waiting word, or the search command would
    // take this word for a cancel and clear the results without asking anything.
    if (_concordance_area->completion_request_id() && !_concordance_area->cancel_pending()) {
        _concordance_area->set_completion_request_id(std::nullopt);
        _concordance_area->set_request_active(false);
    }
    _concordance_area->set_pending_word_token(std::nullopt);
    tabWidget_Concordance->setCurrentWidget(tab_5);
    _concordance_area->set_between_markers_active(false);
    if (const veldran::models::WordListTableModel *model = word_list_result_model()) {
        if (check_case_sensitive) {
            check_case_sensitive->setChecked(truth_property(model, "word_list_case_sensitive"));
        }
    }
    if (check_search_comments) {
        check_search_comments->setChecked(false);
    }
    lineEdit->setText(query);
    update_search_mode(query);
    radio_equals->setChecked(true);

    std::optional<QStringList> files = word_concordance_candidate_files(query);
    std::optional<SpanHint> match_spans = word_concordance_match_spans(query);
    std::optional<SourceCacheHint> source_cache = word_concordance_source_cache(match_spans);
    _concordance_area->set_word_hints(std::move(files), std::move(match_spans), std::move(source_cache));
    const HintFieldsReset reset{[this] { _concordance_area->clear_next_concordance_hints(); }};
    execute_concordance_search();
}

// ---- Sequence concordance ------------------------------------------------------------------

std::optional<Main::SpanHint> Main::sequence_concordance_anchor_spans(const std::optional<QString> &sequence)
{
    if (!word_list_describes_current_search()) {
        return std::nullopt;
    }
    const QStringList words = veldran::text_processing::tokenize_words(sequence.value_or(QString()), true);
    if (words.size() < 2) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (ngram_property(model) != 1) {
        return std::nullopt;
    }
    if (truth_property(model, "word_list_keep_apostrophe_forms") != keep_apostrophe_forms) {
        return std::nullopt;
    }
    const bool list_case_sensitive = truth_property(model, "word_list_case_sensitive");
    // A list that folded case serves a case-sensitive search too: its spans are a superset.
    if (list_case_sensitive && !(check_case_sensitive && check_case_sensitive->isChecked())) {
        return std::nullopt;
    }
    if (!model->word_match_spans) {
        return std::nullopt;
    }
    return model->word_match_spans->find(veldran::text_processing::normalize_word(words.front(), list_case_sensitive));
}

void Main::activate_sequence_concordance(const QModelIndex &index)
{
    const QString sequence = first_cell_text(index);
    if (sequence.isEmpty()) {
        return;
    }
    tabWidget_Concordance->setCurrentWidget(tab_5);
    lineEdit->setText(sequence);
    update_search_mode(sequence);
    std::optional<SpanHint> anchor_spans = sequence_concordance_anchor_spans(sequence);
    std::optional<SourceCacheHint> source_cache = word_concordance_source_cache(anchor_spans);
    _concordance_area->set_sequence_hints(std::move(anchor_spans), std::move(source_cache));
    const HintFieldsReset reset{[this] { _concordance_area->clear_next_concordance_hints(); }};
    execute_concordance_search();
}
