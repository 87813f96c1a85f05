// What the user does with sequences already counted: filter, sort, clear; and
// the controls that follow the generation state. Nothing here counts again.

#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/window_display_forms.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"

#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"

#include "analysis/sequences/sequence_filters.h"
#include "models/sequence_table_model.h"
#include "models/word_list_table_model.h"
#include "worker/worker.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

void Main::SequencesShared::update_sequence_actions()
{
    auto *generate = qobject_cast<QPushButton *>(_window.controls().calm_generate_sequences_button.data());
    if (generate == nullptr) {
        return;
    }
    const SequencesArea &area = *_window.sequences_part()._sequences_area;
    const bool running = area.generation_running();
    const bool cancelling = area.cancel_pending();
    const bool queued = _window.services_shared().heavy_operation_is_queued(QStringLiteral("sequences"));
    const bool stale =
        area.generated_scope() && *area.generated_scope() != _window.sequences_part().sequence_generation_scope();
    QString text = QStringLiteral("Generate Sequences");
    if (cancelling) {
        text = QStringLiteral("Cancelled");
    } else if (queued) {
        text = QStringLiteral("Cancel queued");
    } else if (running) {
        text = QStringLiteral("Cancel");
    } else if (stale) {
        text = QStringLiteral("Update Sequences");
    }
    generate->setText(text);
    generate->setEnabled(!cancelling);
    for (const QPointer<QPushButton> &button :
         _window.sequences_part()._sequences_area->page().sequence_length_buttons) {
        if (button) {
            button->setEnabled(!running && !cancelling && !queued);
        }
    }
    std::int64_t counted = 0;
    if (auto *sequences =
            qobject_cast<veldran::models::SequenceTableModel *>(_window.controls().sequence_source_model.data())) {
        counted = sequences->total_row_count();
    } else if (_window.controls().sequence_source_model) {
        counted = _window.controls().sequence_source_model->rowCount();
    }
    const bool exportable = counted > 0 && !running;
    if (_window.sequences_part()._sequences_area->page().sequence_export_button) {
        _window.sequences_part()._sequences_area->page().sequence_export_button->setEnabled(exportable);
    }
    if (_window.sequences_part()._sequences_area->page().sequence_clear_button) {
        _window.sequences_part()._sequences_area->page().sequence_clear_button->setEnabled(exportable);
    }
}

void Main::apply_sequence_filters()
{
    QAbstractItemModel *model = sequences_part()._sequences_area->page()._sequence_proxy_model.data();
    if (model == nullptr) {
        return;
    }
    const QString text = controls().sequence_filter_edit ? controls().sequence_filter_edit->text() : QString();
    const std::int64_t minimum = controls().sequence_min_frequency ? controls().sequence_min_frequency->value() : 1;
    if (auto *sequences = qobject_cast<veldran::models::SequenceTableModel *>(model)) {
        const QString mode = sequences_shared().current_sequence_filter_mode();
        // The filter is read under the rule the rows were counted with, not today's rule.
        const bool keep = sequences->property("sequence_keep_apostrophe_forms").toBool();
        const QString needle = veldran::sequence_analysis::normalized_sequence_filter(text, mode, keep);
        sequences->update_view(needle, minimum, sequences_shared()._sequence_sort_column,
                               sequences_shared()._sequence_sort_order, mode);
    } else if (auto *words = qobject_cast<veldran::models::WordListTableModel *>(model)) {
        words->set_word_filter(text);
        words->set_minimum_frequency(minimum);
        words->sort(sequences_shared()._sequence_sort_column, sequences_shared()._sequence_sort_order);
    }
    if (QTableView *table = sequences_part().sequence_table_view()) {
        table->horizontalHeader()->setSortIndicator(sequences_shared()._sequence_sort_column,
                                                    sequences_shared()._sequence_sort_order);
        table->horizontalHeader()->setSortIndicatorShown(true);
    }
    if (sequences_part()._sequences_area->page().sequence_empty_label) {
        const bool empty = model->rowCount() == 0;
        if (empty) {
            sequences_part()._sequences_area->page().sequence_empty_label->setText(
                QStringLiteral("No results match the current filters."));
        }
        sequences_part()._sequences_area->page().sequence_empty_label->setVisible(empty);
    }
    sequences_part()._sequences_area->position_empty_label();
}

void Main::SequencesPart::sort_sequences_by_header(int column)
{
    if (column == _window.sequences_shared()._sequence_sort_column) {
        _window.sequences_shared()._sequence_sort_order =
            _window.sequences_shared()._sequence_sort_order == Qt::DescendingOrder ? Qt::AscendingOrder
                                                                                   : Qt::DescendingOrder;
    } else {
        _window.sequences_shared()._sequence_sort_column = column;
        _window.sequences_shared()._sequence_sort_order = column == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    _window.apply_sequence_filters();
}

void Main::SequencesShared::clear_sequences()
{
    SequencesArea &area = *_window.sequences_part()._sequences_area;
    if (area.generation_running() && area.run_can_cancel()) {
        area.request_worker_cancel();
        area.set_cancel_pending(true);
    }
    area.reset_timing();
    dispose_result_models(_window.sequences_part().sequence_table_view(),
                          {_window.sequences_part()._sequences_area->page()._sequence_proxy_model.data(),
                           _window.controls().sequence_source_model.data()});
    _window.controls().sequence_source_model = nullptr;
    _window.sequences_part()._sequences_area->page()._sequence_proxy_model = nullptr;
    area.set_ignore_click_until(0.0);
    area.set_generated_scope(std::nullopt);
    const QString note = QStringLiteral("Adjacent words \u00b7 sentence, speaker-turn and text boundaries preserved");
    if (_window.sequences_part()._sequences_area->page().sequence_empty_label) {
        _window.sequences_part()._sequences_area->page().sequence_empty_label->setText(
            QStringLiteral("Choose an Active selection, then generate sequences."));
    }
    if (_window.sequences_part()._sequences_area->page().sequence_status_label) {
        _window.sequences_part()._sequences_area->page().sequence_status_label->setText(note);
    }
    area.set_status_before_generation(note);
    area.set_had_visible_results(false);
    if (_window.sequences_part()._sequences_area->page().sequence_empty_label) {
        _window.sequences_part()._sequences_area->page().sequence_empty_label->show();
    }
    _window.sequences_part()._sequences_area->position_empty_label();
    update_sequence_actions();
}
