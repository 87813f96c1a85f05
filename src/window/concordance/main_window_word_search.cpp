// Words and sequences of the word list opened in the concordance: browsing them, and the
// one-shot hints that spare the search work the word list has already done.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/word_list_shared.h"

#include "window/concordance/concordance_area.h"

#include "base/python_text.h"
#include "worker/worker.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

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

bool Main::ConcordanceShared::concordance_page_visible() const
{
    return _window.tabWidget_Concordance->currentWidget() == _window.tab_5;
}

// ---- Browsing words into the concordance ---------------------------------------------------

void Main::schedule_word_list_browse_search(QListWidgetItem *current, QListWidgetItem *)
{
    // A reorder puts the same word back as current: nothing new to browse, and a browse
    // the user already asked for still runs.
    if (!controls().word_list_browse_timer || corpus_shared().sidebar_list_sorting(listview_lateral_wordlist)) {
        return;
    }
    if (word_list_shared()._word_list_keyboard_navigating || current == nullptr ||
        !concordance_shared().concordance_page_visible()) {
        controls().word_list_browse_timer->stop();
        return;
    }
    controls().word_list_browse_timer->start();
}

void Main::ConcordancePart::run_word_list_browse_search()
{
    if (!_window.concordance_shared().concordance_page_visible() || !_window.listview_lateral_wordlist ||
        !_window.listview_lateral_wordlist->currentItem()) {
        return;
    }
    _window.concordance_part().search_word_list();
}

void Main::ConcordancePart::activate_word_list_search()
{
    if (_window.controls().word_list_browse_timer) {
        _window.controls().word_list_browse_timer->stop();
    }
    if (!_window.listview_lateral_wordlist || !_window.listview_lateral_wordlist->currentItem()) {
        return;
    }
    if (!_window.concordance_shared().concordance_page_visible()) {
        _window.tabWidget_Concordance->setCurrentWidget(_window.tab_5);
    }
    search_word_list();
}

void Main::ConcordancePart::search_word_list()
{
    if (_window.no_files_uploaded()) {
        return;
    }
    if (!_window.listview_lateral_wordlist || !_window.listview_lateral_wordlist->currentItem()) {
        return;
    }
    run_word_concordance(_window.listview_lateral_wordlist->currentItem()->text());
}

void Main::ConcordanceShared::activate_detailed_word_search(const QModelIndex &index)
{
    const QString word = first_cell_text(index);
    if (word.isEmpty()) {
        return;
    }
    _window.tabWidget_Concordance->setCurrentWidget(_window.tab_5);
    _window.concordance_part().run_word_concordance(word);
}

// ---- Word concordance ----------------------------------------------------------------------

void Main::ConcordancePart::run_word_concordance(const std::optional<QString> &token)
{
    if (_window.no_files_uploaded()) {
        return;
    }
    const QString query = veldran::py::strip(token.value_or(QString()));
    if (query.isEmpty()) {
        return;
    }
    if (_window.concordance_shared().concordance_search_running()) {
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
    _window.tabWidget_Concordance->setCurrentWidget(_window.tab_5);
    _concordance_area->set_between_markers_active(false);
    if (const std::optional<bool> list_case_sensitive = _concordance_area->word_list_case_sensitive()) {
        if (_window.controls().check_case_sensitive) {
            _window.controls().check_case_sensitive->setChecked(*list_case_sensitive);
        }
    }
    if (_window.controls().check_search_comments) {
        _window.controls().check_search_comments->setChecked(false);
    }
    _window.lineEdit->setText(query);
    _window.update_search_mode(query);
    _window.radio_equals->setChecked(true);

    std::optional<QStringList> files = _concordance_area->word_candidate_files(query);
    std::optional<ConcordanceArea::SpanHint> match_spans = _concordance_area->word_match_spans(query);
    std::optional<ConcordanceArea::SourceCacheHint> source_cache = _concordance_area->word_source_cache(match_spans);
    _concordance_area->set_word_hints(std::move(files), std::move(match_spans), std::move(source_cache));
    const HintFieldsReset reset{[this] { _concordance_area->clear_next_concordance_hints(); }};
    _window.concordance_part().execute_concordance_search();
}

// ---- Sequence concordance ------------------------------------------------------------------

void Main::ConcordanceShared::activate_sequence_concordance(const QModelIndex &index)
{
    const QString sequence = first_cell_text(index);
    if (sequence.isEmpty()) {
        return;
    }
    _window.tabWidget_Concordance->setCurrentWidget(_window.tab_5);
    _window.lineEdit->setText(sequence);
    _window.update_search_mode(sequence);
    std::optional<ConcordanceArea::SpanHint> anchor_spans =
        _window.concordance_part()._concordance_area->sequence_anchor_spans(sequence);
    std::optional<ConcordanceArea::SourceCacheHint> source_cache =
        _window.concordance_part()._concordance_area->word_source_cache(anchor_spans);
    _window.concordance_part()._concordance_area->set_sequence_hints(std::move(anchor_spans), std::move(source_cache));
    const HintFieldsReset reset{
        [this] { _window.concordance_part()._concordance_area->clear_next_concordance_hints(); }};
    _window.concordance_part().execute_concordance_search();
}
