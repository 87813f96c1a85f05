// One concordance request from its start to the end of its thread: the request and its
// queued starter, the worker's failure, the end of the thread and what waited for it, the
// publication of the results and the hold after it, and the release of result models.
//
// The interface never waits for a search thread. A cancelled thread ends by itself; every
// result and thread end carries enough to tell whether it still belongs to the newest
// request, and one that does not is dropped.

#include "base/error.h"
#include "window/concordance/concordance_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/between_markers.h"
#include "analysis/text/token_search.h"
#include "base/python_text.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/sequence_table_model.h"
#include "models/word_list_table_model.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_table_worker.h"
#include "window/core/word_index_caches.h"
#include "worker/analysis_thread.h"

#include "widgets/elegant_spin_box.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace {

const QString CONCORDANCE_KEY = QStringLiteral("concordance");
const QString CONCORDANCE_LABEL = QStringLiteral("Dududividur search");
const QString DASH = QStringLiteral("\u2014");

// Drops a model's large containers when it has any; the model must have left its view.
void release_model_storage(QAbstractItemModel *model)
{
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        concordance->release_storage();
    } else if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
        clipboard->release_storage();
    } else if (auto *sequences = qobject_cast<veldran::models::SequenceTableModel *>(model)) {
        sequences->release_storage();
    } else if (auto *words = qobject_cast<veldran::models::WordListTableModel *>(model)) {
        words->release_storage();
    }
}

QString grouped_count(qint64 count)
{
    QString digits = QString::number(count < 0 ? -count : count);
    for (int at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return count < 0 ? QLatin1Char('-') + digits : digits;
}

// The options as the request record keeps them, the candidate files among them.
veldran::ordered_json concordance_options_record(const veldran::window::ConcordanceSearchOptions &options)
{
    veldran::ordered_json record = veldran::ordered_json::object();
    record["query"] = options.query.toStdString();
    record["match_mode"] = options.match_mode.toStdString();
    record["keep_apostrophe_forms"] = options.keep_apostrophe_forms;
    record["case_sensitive"] = options.case_sensitive;
    record["exclude_exact"] = options.exclude_exact;
    record["partial_final_word"] = options.partial_final_word;
    record["max_between_words"] = options.max_between_words;
    if (options.candidate_file_names) {
        veldran::ordered_json names = veldran::ordered_json::array();
        for (const QString &name : *options.candidate_file_names) {
            names.push_back(name.toStdString());
        }
        record["_candidate_file_names"] = names;
    }
    return record;
}

Main::ConcordanceSearchOptions concordance_page_search_options(const Main &window)
{
    Main::ConcordanceSearchOptions options;
    options.query = veldran::py::strip(window.lineEdit->text());
    if (window.concordance_part().concordance_area().between_markers_active()) {
        options.match_mode = QStringLiteral("between_markers");
    } else if (window.radio_starts_with->isChecked()) {
        options.match_mode = QStringLiteral("starts_with");
    } else if (window.radio_ends_with->isChecked()) {
        options.match_mode = QStringLiteral("ends_with");
    } else if (window.radio_anywhere->isChecked()) {
        options.match_mode = QStringLiteral("anywhere");
    } else {
        options.match_mode = QStringLiteral("equals");
    }
    options.keep_apostrophe_forms = window.shared_state.keep_apostrophe_forms;
    options.case_sensitive = window.controls().check_case_sensitive->isChecked();
    options.exclude_exact =
        window.controls().check_exclude_exact != nullptr && window.controls().check_exclude_exact->isChecked();
    options.partial_final_word = window.controls().check_partial_final_word->isChecked();
    options.max_between_words = window.concordance_part().concordance_area().between_markers_active() &&
                                        window.controls().calm_marker_limit_spin
                                    ? window.controls().calm_marker_limit_spin->value()
                                    : 0;
    // The hint maps are copied in place: they hold shared spans, so a copy is cheap.
    const ConcordanceArea &hints = window.concordance_part().concordance_area();
    options.candidate_file_names = hints.next_candidate_files();
    if (hints.next_match_spans()) {
        options.candidate_match_spans.emplace(*hints.next_match_spans());
    }
    if (hints.next_phrase_anchor_spans()) {
        options.candidate_phrase_anchor_spans.emplace(*hints.next_phrase_anchor_spans());
    }
    if (hints.next_source_cache()) {
        options.candidate_source_cache.emplace(*hints.next_source_cache());
    }
    return options;
}

// Detaches the shown results from the table and brings the pager and the actions bar in
// line; the rows are freed on the next pass of the event loop.
void release_shown_concordance_rows(Main &window)
{
    // The old rows leave the view now but are freed on the next pass of the event loop: a
    // large result takes a while to free, and nothing waits for it.
    if (QAbstractItemModel *previous = window.table_results_concordance->model()) {
        window.table_results_concordance->setModel(nullptr);
        QTimer::singleShot(0, &window, [&window, released = QPointer<QAbstractItemModel>(previous)] {
            window.release_result_models({released.data()});
        });
    }
    window.sync_concordance_pager();
    window.sync_calm_results_actions();
}

// A fast search reports its progress in a burst that reaches the interface all at once,
// and the bar repaints itself at once for each value it is given: a value that a newer
// one already follows on its way is passed over, so a burst costs one repaint, of its
// last value. The reports are counted as they are made, on the worker's thread.
void show_newest_concordance_progress(veldran::Worker &worker, QProgressBar &bar)
{
    struct Reports {
        std::atomic<std::int64_t> made{0};
        std::int64_t shown = 0;
    };
    const auto reports = std::make_shared<Reports>();
    QObject::connect(
        &worker, &veldran::Worker::concordance_progress, &worker, [reports](int) { ++reports->made; },
        Qt::DirectConnection);
    QObject::connect(&worker, &veldran::Worker::concordance_progress, &bar, [reports, &bar](int value) {
        if (++reports->shown == reports->made.load()) {
            bar.setValue(value);
        }
    });
}

void defer_concordance_publication_completion(Main &window, qint64 request_id)
{
    window.concordance_part().concordance_area().set_completion_request_id(static_cast<int>(request_id));
    window.concordance_part().concordance_area().completion_timer()->start();
}

bool cancel_active_concordance_search(Main &window)
{
    const bool running = window.concordance_shared().concordance_search_running();
    if (!window.concordance_part().concordance_request_active()) {
        return false;
    }
    window.concordance_part().concordance_area().set_cancel_pending(true);
    window.concordance_part().concordance_area().set_queued_search(false);
    window.concordance_part().concordance_area().started_at().reset();
    window.concordance_shared().clear_results_conc();
    if (!running) {
        window.concordance_part().concordance_area().set_cancel_pending(false);
    }
    window.update_concordance_search_action();
    return true;
}

}  // namespace

// ---- The request -------------------------------------------------------------------------

bool Main::populate_table(const QString &patt, const veldran::CorpusTablePtr &corpus,
                          const std::optional<QStringList> &file_names, const std::optional<QStringList> &sp_names,
                          std::optional<bool> include_comments, std::optional<ConcordanceSearchOptions> search_options,
                          bool _heavy_claimed)
{
    const std::optional<QStringList> speakers = veldran::speaker_statistics::normalize_speaker_scope_names(sp_names);
    const bool comments = include_comments.value_or(controls().check_search_comments->isChecked());
    ConcordanceSearchOptions options = search_options ? *search_options : concordance_page_search_options(*this);

    if (!_heavy_claimed) {
        // A search that waits searches the corpus of the click, under the names its texts
        // have when it starts: renamed meanwhile, its rows, its Clipboard lines and its
        // re-runs named texts that no longer exist. A speaker code renamed meanwhile is
        // renamed in every line of the corpus: the search then reads the corpus as it is,
        // for its speakers under their new codes.
        const auto starter = [this, patt, corpus, file_names, speakers, comments, options,
                              renames = shared_state._text_renames.size(),
                              speaker_renames = shared_state._speaker_renames.size()]() -> bool {
            const bool codes_renamed = speaker_renames != shared_state._speaker_renames.size();
            veldran::CorpusTablePtr renamed_corpus = codes_renamed ? shared_state.combined_files_lines : corpus;
            std::optional<QStringList> renamed_speakers = speakers;
            for (int rename = speaker_renames; rename < shared_state._speaker_renames.size(); ++rename) {
                renamed_speakers =
                    renamed_speaker_selection(renamed_speakers, shared_state._speaker_renames.at(rename).first,
                                              shared_state._speaker_renames.at(rename).second);
            }
            std::optional<QStringList> renamed_files = file_names;
            ConcordanceSearchOptions renamed_options = options;
            for (int rename = renames; rename < shared_state._text_renames.size(); ++rename) {
                const auto &[old_name, new_name] = shared_state._text_renames.at(rename);
                if (!codes_renamed && renamed_corpus && renamed_corpus->contains_text(old_name)) {
                    renamed_corpus = std::make_shared<const veldran::CorpusTable>(
                        renamed_corpus->with_text_renamed(old_name, new_name));
                }
                if (renamed_files) {
                    renamed_files = renamed_file_selection(*renamed_files, old_name, new_name);
                }
                if (renamed_options.candidate_file_names) {
                    renamed_options.candidate_file_names =
                        renamed_file_selection(*renamed_options.candidate_file_names, old_name, new_name);
                }
            }
            populate_table(patt, renamed_corpus, renamed_files, renamed_speakers, comments, renamed_options, true);
            return true;
        };
        if (!request_heavy_operation(CONCORDANCE_KEY, CONCORDANCE_LABEL, starter, true)) {
            label_n_tkn_found->setText(QStringLiteral("Tokens found: queued"));
            label_time_taken->setText(QStringLiteral("Time: waiting"));
            update_concordance_search_action();
            return true;
        }
    }

    try {
        concordance_part()._concordance_area->completion_timer()->stop();
        concordance_part()._concordance_area->cancel_concordance_word_context_preparation();
        concordance_part()._concordance_area->set_pending_context(std::nullopt);
        concordance_part()._concordance_area->set_completion_request_id(std::nullopt);
        concordance_part()._concordance_area->set_cancel_pending(false);
        concordance_part()._concordance_area->set_queued_search(false);
        concordance_part()._concordance_area->set_request_active(true);
        concordance_part()._concordance_area->started_at() = DiagnosticsShared::monotonic_seconds();
        const int request_id = concordance_part()._concordance_area->next_request();
        concordance_part()._concordance_area->set_request_renames(shared_state._text_renames.size());

        // A thread left here never started: its request failed while being prepared.
        try {
            concordance_shared().stop_thread(concordance_part()._concordance_area->search_thread());
        } catch (...) {
        }
        concordance_part()._concordance_area->release_search();

        if (speakers && !speakers->isEmpty() && !speakers->contains(QString())) {
            const QStringList speaker_files = concordance_part().speaker_scope_file_names(*speakers);
            if (!options.candidate_file_names) {
                options.candidate_file_names = speaker_files;
            } else {
                QStringList kept;
                for (const QString &name : *options.candidate_file_names) {
                    if (speaker_files.contains(name)) {
                        kept << name;
                    }
                }
                options.candidate_file_names = kept;
            }
        }

        concordance_shared().last_concordance_request =
            ConcordanceRequest{patt, corpus, file_names, speakers, comments, concordance_options_record(options)};

        WordListAnalysisOptions baseline;
        baseline.keep_apostrophe_forms = options.keep_apostrophe_forms;
        baseline.word_list_case_sensitive = options.case_sensitive;
        const BaselineHandOver hand_over = word_list_baseline_worker_options(baseline);

        veldran::WorkerFields fields;
        fields.pattern = patt;
        fields.org_df = corpus;
        fields.file_names_to_search = file_names;
        fields.speaker_names_to_search = speakers;
        fields.context_characters = controls().spin_context_chars->value();
        if (concordance_shared().context_mode == QLatin1String("words")) {
            fields.context_words = controls().spin_context_words->value();
        }
        fields.include_comments = comments;
        fields.search_query = options.query;
        fields.match_mode = veldran::text_processing::match_mode_from_name(options.match_mode.toStdString());
        fields.keep_apostrophe_forms = options.keep_apostrophe_forms;
        fields.case_sensitive = options.case_sensitive;
        fields.exclude_exact = options.exclude_exact;
        fields.partial_final_word = options.partial_final_word;
        fields.max_between_words = options.max_between_words;
        fields.candidate_file_names = options.candidate_file_names;
        if (options.candidate_match_spans) {
            fields.candidate_match_spans.emplace(*options.candidate_match_spans);
        }
        if (options.candidate_phrase_anchor_spans) {
            fields.candidate_phrase_anchor_spans.emplace(*options.candidate_phrase_anchor_spans);
        }
        if (options.candidate_source_cache) {
            fields.candidate_source_cache.emplace(*options.candidate_source_cache);
        }
        fields.concordance_request_id = request_id;
        hand_over.apply_to(fields);

        veldran::Worker *worker = new_concordance_worker(fields);
        if (concordance_shared().concordance_page().calm_concordance_progress) {
            show_newest_concordance_progress(*worker,
                                             *concordance_shared().concordance_page().calm_concordance_progress.data());
        }
        connect(worker, &veldran::Worker::concordance_request_attributes, this, &Main::receive_concordance_results);
        concordance_part()._concordance_area->set_search_cancellation(worker->cancellation());
        QThread *thread = veldran::new_analysis_thread(
            worker, &veldran::Worker::run_concordance_safely, this,
            [this](const QString &operation, const QString &error_type, const QVariantList &stack) {
                handle_analysis_worker_failure(operation, error_type, stack);
            });
        connect(thread, &QThread::finished, this,
                veldran::window::part_slot(concordance_part(), &Main::ConcordancePart::finish_concordance_thread));
        concordance_part()._concordance_area->set_search_thread(thread);
        concordance_part()._concordance_area->set_search_worker(worker);
        thread->start();
    } catch (const std::exception &error) {
        // The results on screen belonged to the previous request either way.
        release_shown_concordance_rows(*this);
        // A request that failed while being prepared gives the slot back, or every heavy
        // operation would wait for it until the program restarts.
        concordance_part()._concordance_area->set_request_active(false);
        concordance_part()._concordance_area->started_at().reset();
        const QPointer<QThread> &unstarted = concordance_part()._concordance_area->search_thread();
        if (!unstarted.isNull() && !unstarted->isRunning()) {
            unstarted->deleteLater();
            concordance_part()._concordance_area->release_search();
        }
        if (concordance_shared().concordance_page().calm_concordance_progress) {
            concordance_shared().concordance_page().calm_concordance_progress->setValue(0);
            concordance_shared().concordance_page().calm_concordance_progress->hide();
        }
        label_n_tkn_found->setText(QStringLiteral("Tokens found: not completed"));
        label_time_taken->setText(QStringLiteral("Time: ") + DASH);
        if (_heavy_claimed) {
            // The queue frees the slot and tells the user itself.
            update_concordance_search_action();
            throw;
        }
        services_shared().finish_heavy_operation(CONCORDANCE_KEY);
        update_concordance_search_action();
        services_shared().display_info_box(QStringLiteral("VELDRAN could not start ") + CONCORDANCE_LABEL +
                                           QStringLiteral(".\n\n") +
                                           QString::fromStdString(veldran::error_message(error)));
        return true;
    }

    // The search runs from here on; the screen catches up with it meanwhile, so none of
    // this delays the results.
    release_shown_concordance_rows(*this);
    if (concordance_shared().concordance_page().calm_concordance_progress) {
        concordance_shared().concordance_page().calm_concordance_progress->setValue(1);
        concordance_shared().concordance_page().calm_concordance_progress->show();
    }
    controls().btn_update_context->setEnabled(true);
    controls().btn_update_context_words->setEnabled(true);
    update_concordance_search_action();
    return false;
}

// ---- The end of the thread and a failure -------------------------------------------------------

void Main::handle_analysis_worker_failure(const QString &operation, const QString &error_type,
                                          const QVariantList &stack)
{
    static const QStringList analyses{CONCORDANCE_KEY, QStringLiteral("word_list"), QStringLiteral("sequences"),
                                      QStringLiteral("file_view")};
    if (!analyses.contains(operation)) {
        return;
    }
    note_background_failure(operation, error_type, stack);
    if (operation == QLatin1String("file_view")) {
        // The transcript view's own failure handling times it, ends its bracket and tells
        // the user.
        transcript_shared().handle_file_view_failure();
        return;
    }
    diagnostics_shared().record_failed_background_timing(operation);
    finish_diagnostic_operation(operation, QStringLiteral("failed"));
    if (operation == QLatin1String("sequences")) {
        sequences_shared().note_sequence_run_failed();
        if (!services_shared().heavy_operations_shutting_down() && !_analyses_shut_down) {
            show_toast(QStringLiteral("VELDRAN could not generate Sequences. Your corpus and project data were not "
                                      "changed. Please try again."),
                       7000);
        }
        return;
    }
    if (operation == QLatin1String("word_list")) {
        word_list_shared().note_word_list_run_failed();
        if (!services_shared().heavy_operations_shutting_down() && !_analyses_shut_down) {
            show_toast(QStringLiteral("VELDRAN could not generate the Word List. Your corpus and project data were "
                                      "not changed. Please try again."),
                       7000);
        }
        return;
    }
    if (operation != CONCORDANCE_KEY) {
        return;
    }
    concordance_part()._concordance_area->set_failure_pending(true);
    concordance_part()._concordance_area->set_request_active(false);
    concordance_part()._concordance_area->set_completion_request_id(std::nullopt);
    // A word that waited for this search would keep every later result marked stale.
    concordance_part()._concordance_area->set_pending_word_token(std::nullopt);
    if (!services_shared().heavy_operations_shutting_down() && !_analyses_shut_down) {
        show_toast(QStringLiteral("VELDRAN could not complete this search. Your corpus and project data were not "
                                  "changed. Please try again."),
                   7000);
    }
}

void Main::ConcordancePart::finish_concordance_thread()
{
    QObject *origin = _window.sender();
    const QPointer<QThread> &thread = _concordance_area->search_thread();
    if (origin != nullptr && !thread.isNull() && origin != thread.data()) {
        return;
    }
    const bool queued_search = _concordance_area->queued_search();
    const bool failed = _concordance_area->failure_pending();
    _concordance_area->release_search();
    _concordance_area->set_cancel_pending(false);
    _concordance_area->set_queued_search(false);
    _concordance_area->set_failure_pending(false);
    _window.services_shared().finish_heavy_operation(CONCORDANCE_KEY);
    const auto hide_progress = [this] {
        if (_window.concordance_shared().concordance_page().calm_concordance_progress) {
            _window.concordance_shared().concordance_page().calm_concordance_progress->setValue(0);
            _window.concordance_shared().concordance_page().calm_concordance_progress->hide();
        }
    };
    if (failed) {
        _window.label_n_tkn_found->setText(QStringLiteral("Tokens found: not completed"));
        _window.label_time_taken->setText(QStringLiteral("Time: ") + DASH);
        hide_progress();
        _window.update_concordance_search_action();
        return;
    }
    _window.update_concordance_search_action();
    if (queued_search) {
        QTimer::singleShot(0, &_window,
                           veldran::window::part_slot(*this, &Main::ConcordancePart::execute_concordance_search));
        return;
    }
    const std::optional<QString> word = _concordance_area->take_pending_word_token();
    if (word && !word->isEmpty()) {
        _concordance_area->set_completion_request_id(std::nullopt);
        _concordance_area->set_request_active(false);
        _window.concordance_part().run_word_concordance(word);
        return;
    }
    const std::optional<QString> context = _concordance_area->take_pending_context();
    if (context && (*context == QLatin1String("words") || *context == QLatin1String("characters"))) {
        _window.update_context_results(context);
    }
    hide_progress();
}

// ---- Publication ---------------------------------------------------------------------------------

void Main::receive_concordance_results(qint64 request_id, qint64 token_count, double seconds, QObject *result_model)
{
    auto *model = qobject_cast<QAbstractItemModel *>(result_model);
    const bool stale = request_id != concordance_part()._concordance_area->request_id() ||
                       !concordance_part()._concordance_area->request_active() ||
                       concordance_part()._concordance_area->cancel_pending() ||
                       concordance_part()._concordance_area->pending_word_token().has_value() || _analyses_shut_down;
    if (stale || model == nullptr) {
        if (model != nullptr) {
            release_result_models({model});
        } else {
            delete result_model;
        }
        return;
    }
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        // Texts renamed while the search ran: its rows still carry the names it read.
        for (int rename = concordance_part()._concordance_area->request_renames();
             rename < shared_state._text_renames.size(); ++rename) {
            concordance->rename_source(shared_state._text_renames.at(rename).first,
                                       shared_state._text_renames.at(rename).second);
        }
        concordance_part()._concordance_area->set_request_renames(shared_state._text_renames.size());
        const veldran::models::ConcordancePublicationValues &values = concordance->publication;
        const WordIndexPtr &index = values.word_count_index;
        if (index) {
            const veldran::analysis_index::CacheKey key = index->cache_key();
            if (!key.empty() && key.front().value == shared_state._corpus_revision) {
                _word_index_caches->keep_index(key, index);
                std::vector<std::optional<QString>> learned;
                for (const std::u32string &token : values.learned_concordance_index_tokens) {
                    learned.emplace_back(QString::fromStdU32String(token));
                }
                if (learned.empty() && values.learned_concordance_index_token &&
                    !values.learned_concordance_index_token->empty()) {
                    learned.emplace_back(QString::fromStdU32String(*values.learned_concordance_index_token));
                }
                if (!learned.empty()) {
                    concordance_part().persist_word_count_postings(index, learned);
                }
            }
        }
    }
    update_concordance_screen(token_count, seconds, model);
    defer_concordance_publication_completion(*this, request_id);
    update_concordance_search_action();
}

void Main::update_concordance_screen(qint64 token_count, double seconds, QAbstractItemModel *model)
{
    label_n_tkn_found->setText(QStringLiteral("Tokens found: ") + grouped_count(token_count));
    label_time_taken->setText(QStringLiteral("Time: ") + QString::number(seconds, 'f', 2) + QStringLiteral(" seconds"));
    table_results_concordance->setUpdatesEnabled(false);
    const auto enable_updates = [this] {
        table_results_concordance->setUpdatesEnabled(true);
        table_results_concordance->horizontalHeader()->viewport()->update();
        table_results_concordance->viewport()->update();
    };
    try {
        if (model->parent() == nullptr) {
            model->setParent(table_results_concordance);
        }
        table_results_concordance->setModel(model);
        concordance_part()._concordance_area->connect_pager_model(model);
        apply_model_appearance(model, 2);
        sync_calm_results_actions();
        concordance_shared().reset_concordance_sort_state();
        concordance_part()._concordance_area->fit_concordance_columns_to_new_rows();
        // The view lays out a new model on its next timer, after the first paint, and then
        // repaints every row; laid out now, that repaint is the one the updates bring back.
        table_results_concordance->doItemsLayout();
    } catch (...) {
        enable_updates();
        throw;
    }
    enable_updates();
    if (token_count == 0) {
        show_toast(QStringLiteral("No matches were found for this search."), 4000);
    }
    // Hidden first: a visible bar repaints at once when its value changes, and that repaint
    // would paint the new rows now and again with the deferred update.
    if (concordance_shared().concordance_page().calm_concordance_progress) {
        concordance_shared().concordance_page().calm_concordance_progress->hide();
        concordance_shared().concordance_page().calm_concordance_progress->setValue(0);
    }
    const double total = concordance_part()._concordance_area->started_at()
                             ? std::max(0.0, DiagnosticsShared::monotonic_seconds() -
                                                 *concordance_part()._concordance_area->started_at())
                             : std::max(0.0, seconds);
    concordance_part()._concordance_area->started_at().reset();
    record_performance(QStringLiteral("Dududividur"), total,
                       {{QStringLiteral("Search worker"), seconds},
                        {QStringLiteral("Publish results"), std::max(0.0, total - seconds)}});
}

void Main::ConcordancePart::finish_concordance_publication()
{
    if (!_concordance_area->completion_request_id() ||
        *_concordance_area->completion_request_id() != _concordance_area->request_id() ||
        _concordance_area->cancel_pending()) {
        return;
    }
    _concordance_area->set_completion_request_id(std::nullopt);
    _concordance_area->set_request_active(false);
    _window.update_concordance_search_action();
}

bool Main::ConcordancePart::concordance_request_active()
{
    return _concordance_area->request_active() || _window.concordance_shared().concordance_search_running();
}

// ---- Releasing and clearing ------------------------------------------------------------------------

void Main::release_result_models(const std::vector<QAbstractItemModel *> &models)
{
    std::deque<QPointer<QAbstractItemModel>> work(models.begin(), models.end());
    std::vector<QPointer<QAbstractItemModel>> retained;
    std::unordered_set<const QObject *> seen;
    while (!work.empty()) {
        QPointer<QAbstractItemModel> model = work.front();
        work.pop_front();
        if (model.isNull() || !seen.insert(model.data()).second) {
            continue;
        }
        retained.push_back(model);
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model.data())) {
            work.emplace_back(proxy->sourceModel());
        }
    }
    for (const QPointer<QAbstractItemModel> &model : retained) {
        if (model.isNull()) {
            continue;
        }
        release_model_storage(model.data());
        model->deleteLater();
    }
}

void Main::dispose_result_models(QAbstractItemView *view, const std::vector<QAbstractItemModel *> &models)
{
    std::vector<QAbstractItemModel *> released;
    // A view emptied again would take a new selection model each time and keep the old
    // one: every text an import adds clears the results.
    if (view != nullptr && view->model() != nullptr) {
        released.push_back(view->model());
        view->setModel(nullptr);
    }
    released.insert(released.end(), models.begin(), models.end());
    release_result_models(released);
}

void Main::cancel_concordance_browse(bool clear_pending)
{
    if (controls().word_list_browse_timer) {
        controls().word_list_browse_timer->stop();
    }
    if (clear_pending) {
        concordance_part()._concordance_area->set_pending_word_token(std::nullopt);
    }
    concordance_part()._concordance_area->next_request();
    concordance_part()._concordance_area->request_search_cancel();
    if (const QPointer<QThread> &thread = concordance_part()._concordance_area->search_thread(); !thread.isNull()) {
        thread->requestInterruption();
    }
}

bool Main::ConcordanceShared::clear_results_conc_and_rerun_search()
{
    ConcordanceArea &area = *_window.concordance_part()._concordance_area;
    const bool search_running = _window.concordance_part().concordance_request_active() && !area.cancel_pending() &&
                                !area.search_thread().isNull();
    const bool cleared = clear_results_conc();
    if (cleared && search_running && !area.search_thread().isNull()) {
        // The user's Search stands: it runs again when the stopped one ends, as a Search
        // clicked during a cancellation does.
        area.set_cancel_pending(true);
        area.set_queued_search(true);
        _window.update_concordance_search_action();
    }
    return cleared;
}

bool Main::ConcordanceShared::clear_results_conc()
{
    const QString clipboard_key = QStringLiteral("clipboard_add");
    if (_window.services_shared().heavy_operation_is_active(clipboard_key)) {
        _window.show_toast(
            QStringLiteral("Dududividur results cannot be cleared while they are being added to the Clipboard."), 5000);
        return false;
    }
    if (_window.services_shared().heavy_operation_is_queued(clipboard_key)) {
        _window.cancel_queued_heavy_operation(clipboard_key, QStringLiteral("Clipboard addition"));
    }
    _window.concordance_part()._concordance_area->completion_timer()->stop();
    _window.concordance_part()._concordance_area->cancel_concordance_word_context_preparation();
    _window.concordance_part()._concordance_area->set_pending_context(std::nullopt);
    _window.concordance_part()._concordance_area->set_completion_request_id(std::nullopt);
    _window.concordance_part()._concordance_area->set_request_active(false);
    _window.cancel_concordance_browse(true);
    dispose_result_models(_window.table_results_concordance);
    reset_concordance_sort_state();
    _window.sync_concordance_pager();
    last_completed_scope.reset();
    if (_window.controls().scope_details_list) {
        if (auto *list = qobject_cast<QListWidget *>(_window.controls().scope_details_list.data())) {
            list->clear();
        }
    }
    if (_window.controls().scope_popover) {
        _window.controls().scope_popover->hide();
    }
    _window.concordance_part().concordance_area().show_scope_summary(DASH);
    _window.concordance_shared().concordance_page().btn_scope_details->setToolTip(QString());
    _window.concordance_shared().concordance_page().btn_scope_details->setEnabled(false);
    _window.concordance_part().btn_scope_arrow->setArrowType(Qt::RightArrow);
    _window.concordance_part().btn_scope_arrow->setToolTip(QString());
    _window.concordance_part().btn_scope_arrow->setEnabled(false);
    _window.label_n_tkn_found->setText(QStringLiteral("Tokens found: ") + DASH);
    _window.label_time_taken->setText(QStringLiteral("Time: ") + DASH);
    last_concordance_request.reset();
    _window.controls().btn_update_context->setEnabled(false);
    _window.controls().btn_update_context_words->setEnabled(false);
    if (_window.concordance_shared().concordance_page().calm_concordance_progress) {
        _window.concordance_shared().concordance_page().calm_concordance_progress->setValue(0);
        _window.concordance_shared().concordance_page().calm_concordance_progress->hide();
    }
    _window.sync_calm_results_actions();
    return true;
}

void Main::ConcordancePart::reset_conc_screen()
{
    _window.sync_calm_results_actions();
    _window.concordance_shared().reset_concordance_sort_state();
    if (_window.controls().scope_popover) {
        _window.controls().scope_popover->hide();
    }
    btn_scope_arrow->setArrowType(Qt::RightArrow);
    _window.label_n_tkn_found->setText(QStringLiteral("Tokens found: \u2026"));
    _window.label_time_taken->setText(QStringLiteral("Time: searching\u2026"));
}

// ---- The Search button -------------------------------------------------------------------------------

void Main::ConcordancePart::execute_concordance_search()
{
    if (_window.concordance_part().concordance_request_active()) {
        if (_concordance_area->cancel_pending()) {
            _concordance_area->set_queued_search(true);
            _window.update_concordance_search_action();
            return;
        }
        cancel_active_concordance_search(_window);
        return;
    }
    if (_concordance_area->between_markers_active() &&
        !veldran::text_processing::split_marker_query(_window.lineEdit->text())) {
        _window.show_notice(
            QStringLiteral("Between Markers"),
            QStringLiteral("Enter two markers separated by a space: the start marker first, then the end "
                           "marker."));
        return;
    }
    if (_window.concordance_shared().live_search_scope_mode == QLatin1String("all")) {
        _window.concordance_part().conc_results_all();
    } else {
        _window.concordance_part().conc_results_active_selection();
    }
}

veldran::Worker *Main::new_concordance_worker(const veldran::WorkerFields &fields)
{
    return new ConcordanceTableWorker(fields);
}

void Main::update_concordance_search_action(std::optional<bool> has_scope, std::optional<bool> has_query,
                                            std::optional<bool> valid_markers)
{
    auto *button = qobject_cast<QAbstractButton *>(controls().btn_execute_search.data());
    if (button == nullptr) {
        return;
    }
    const bool running = concordance_part().concordance_request_active();
    const bool cancelling = concordance_part()._concordance_area->cancel_pending();
    const bool queued = concordance_part()._concordance_area->queued_search();
    QString text = QStringLiteral("Search");
    bool enabled = true;
    QString tooltip;
    if (running && !cancelling) {
        text = QStringLiteral("Cancel");
        tooltip = QStringLiteral("Cancel the current Dududividur search");
    } else if (cancelling && queued) {
        text = QStringLiteral("Search queued");
        enabled = false;
        tooltip = QStringLiteral("A new search will start when cancellation finishes");
    } else if (cancelling) {
        tooltip = QStringLiteral("Start a new search when cancellation finishes");
    } else if (services_shared().heavy_operation_is_queued(CONCORDANCE_KEY)) {
        text = QStringLiteral("Search queued");
        tooltip = QStringLiteral("Run the latest query when the current task finishes");
    } else {
        const bool between = concordance_part()._concordance_area->between_markers_active();
        const bool scope = has_scope.value_or(listview_files_conc->count() > 0);
        const bool query = has_query.value_or(!veldran::py::strip(lineEdit->text()).isEmpty());
        const bool markers = valid_markers.value_or(
            !between || veldran::text_processing::split_marker_query(lineEdit->text()).has_value());
        enabled = scope && query && markers;
        if (!query) {
            tooltip = between ? QStringLiteral("Enter a start marker and an end marker")
                              : QStringLiteral("Enter a word or phrase to search");
        } else if (!markers) {
            tooltip =
                QStringLiteral("Enter two markers separated by a space: the start marker first, then the end marker");
        } else if (!scope) {
            tooltip = QStringLiteral("Select the files, speakers, or groups to search");
        } else {
            tooltip = QStringLiteral("Run the concordance search");
        }
    }
    button->setText(text);
    button->setEnabled(enabled);
    button->setToolTip(tooltip);
}

void Main::ConcordancePart::configure_concordance_run()
{
    if (auto *button = qobject_cast<QAbstractButton *>(_window.controls().btn_execute_search.data())) {
        connect(button, &QAbstractButton::clicked, &_window,
                veldran::window::part_slot(*this, &Main::ConcordancePart::execute_concordance_search));
        // Return clicks the button, so it does nothing while the button is disabled.
        connect(_window.lineEdit, &QLineEdit::returnPressed, button, &QAbstractButton::click, Qt::UniqueConnection);
    }
    connect(_window.lineEdit, &QLineEdit::textChanged, &_window,
            [this] { _window.update_concordance_search_action(); });
    connect(_window.btn_clear_results, &QPushButton::clicked, &_window,
            [this] { _window.concordance_shared().clear_results_conc(); });
    connect(_window.btn_add_to_list, &QPushButton::clicked, &_window, [this] { transfer_checked_rows(); });
    connect(_window.btn_export_full_concordance, &QPushButton::clicked, &_window,
            [this] { _window.clipboard_shared().export_all_concordance(); });
    connect(_concordance_area->completion_timer(), &QTimer::timeout, &_window,
            veldran::window::part_slot(*this, &Main::ConcordancePart::finish_concordance_publication));
    // The page's own arrow is wired where the page builds it.
    connect(_window.concordance_shared().concordance_page().btn_scope_details, &QToolButton::clicked, &_window,
            veldran::window::part_slot(*this, &Main::ConcordancePart::toggle_scope_details));
    if (auto *list = qobject_cast<QListWidget *>(_window.controls().scope_details_list.data())) {
        connect(list, &QListWidget::itemDoubleClicked, &_window,
                [this](QListWidgetItem *item) { locate_scope_detail(item); });
    }
    _window.update_concordance_search_action();
}
