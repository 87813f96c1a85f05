// The clipboard commands' branches for a clipboard held in a plain item model: installing
// one, the duplicate key of its rows, and emptying it by rows in slices.

#include "window/core/main_window.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_clear_job.h"
#include "models/clipboard_table_model.h"
#include "models/model_values.h"
#include "widgets/veldran_export_progress_popup.h"

#include <QStandardItemModel>
#include <QTableView>

// Installs a plain item model as the clipboard. Recording it comes first, because
// clipboard_command_model() prefers it from then on. The view is attached next, and the refreshes
// run last because they read the view's model and its header.
void Main::update_clipboard(QStandardItemModel *target_model, bool refresh_appearance)
{
    _plain_clipboard_model = target_model;
    if (refresh_appearance) {
        apply_model_appearance(target_model, 2);
    }
    if (table_results_to_export->model() != target_model) {
        table_results_to_export->setModel(target_model);
    }
    // Only a model without columns is given the clipboard's columns and titles; one that already
    // has columns keeps its own.
    if (target_model != nullptr && target_model->columnCount() == 0) {
        target_model->setColumnCount(static_cast<int>(CLIPBOARD_COLUMNS.size()));
        target_model->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    }
    configure_clipboard_column_layout();
    update_clipboard_empty_state();
    update_calm_clipboard_count();
}

// Gives the model that commands act on: the plain one while it exists, else the regular clipboard
// model. The guarded pointer turns null when the plain model is destroyed, so the fallback needs
// no reset.
QAbstractItemModel *Main::clipboard_command_model() const
{
    if (!_plain_clipboard_model.isNull()) {
        return _plain_clipboard_model.data();
    }
    return table_results_to_export_model;
}

// Builds the parts that identify a row: its cell texts plus the start, end and full text of its
// token. Two rows that read alike but come from different positions therefore stay distinct.
// Values and source items are used only as a pair; if either is absent, both are read from the
// model.
Main::ClipboardRowKey Main::clipboard_row_key(
    QAbstractItemModel *model, std::int64_t row, bool result_row, const std::optional<QStringList> &values,
    const std::optional<std::vector<std::optional<ClipboardSourceItem>>> &source_items) const
{
    ClipboardRowKey key;
    std::vector<std::optional<ClipboardSourceItem>> items;
    if (!values || !source_items) {
        ClipboardRowValues read = concordance_clipboard_values(model, row, result_row);
        key.values = read.values;
        items = std::move(read.source_items);
    } else {
        key.values = *values;
        items = *source_items;
    }
    // Both ways of finding the token below go through this conversion, so the key does not depend
    // on which of them supplied it.
    const auto value_of = [](const QVariant &cell_data) {
        return veldran::models::clipboard_value_of(veldran::models::json_of_variant(cell_data));
    };
    // The token sits at index 2; the size check covers rows with fewer cells.
    const std::optional<ClipboardSourceItem> token = items.size() > 2 ? items.at(2) : std::nullopt;
    if (token) {
        key.token_start = value_of(token->data(Qt::UserRole));
        key.token_end = value_of(token->data(Qt::UserRole + 1));
        key.token_full = value_of(token->data(FULL_TOKEN_TEXT_ROLE));
        return key;
    }
    // Without a source item the token cell is found by its column title. A missing column or a row
    // out of range leaves the index invalid, and its data() then gives empty values instead of
    // failing.
    const int column = model_column(model, QStringLiteral("Token"));
    const QModelIndex index = column >= 0 && row >= 0 && row < model->rowCount()
                                  ? model->index(static_cast<int>(row), column)
                                  : QModelIndex();
    key.token_start = value_of(index.data(Qt::UserRole));
    key.token_end = value_of(index.data(Qt::UserRole + 1));
    key.token_full = value_of(index.data(FULL_TOKEN_TEXT_ROLE));
    return key;
}

// Empties the plain model through a job that reports back by hooks: begin, then progress and size,
// then end. The plain model has to exist, since its row count is read for the popup at once. The
// start time comes from the caller and is used for the duration recorded at the end.
void Main::start_clipboard_clear_job(const QString &completion_message, double started)
{
    QAbstractItemModel *model = _plain_clipboard_model.data();
    ExportProgressOptions popup_options;
    popup_options.title = QStringLiteral("Clearing VELDRAN Clipboard");
    popup_options.verb = QStringLiteral("Clearing");
    popup_options.cancellable = false;
    _clipboard_clear_popup =
        new VeldranExportProgressPopup(static_cast<double>(model->rowCount()), this, popup_options);

    veldran::models::ClipboardClearHooks hooks;
    hooks.begin = [this] {
        // Suspended before anything changes, so a size refresh asked for during the job returns at
        // once instead of estimating the remaining rows again.
        _clipboard_size_tracking_suspended = true;
        // With the model detached, the view has nothing to update as rows disappear, and the empty
        // label covers it.
        table_results_to_export->setModel(nullptr);
        update_clipboard_empty_state();
        show_csv_export_progress(_clipboard_clear_popup.data());
    };
    hooks.set_progress = [this](std::int64_t processed, std::int64_t total) {
        if (!_clipboard_clear_popup.isNull()) {
            _clipboard_clear_popup->setProgress(processed, total);
        }
    };
    hooks.show_size = [this](std::int64_t estimated_bytes) {
        _clipboard_estimated_bytes = estimated_bytes;
        update_calm_clipboard_size();
    };
    // A guarded pointer, because the model could be destroyed before the job ends; the view is
    // then given no model rather than a dangling one.
    const QPointer<QAbstractItemModel> held(model);
    hooks.end = [this, held, completion_message, started](bool failed, std::int64_t total) {
        _clipboard_size_tracking_suspended = false;
        // A refresh timer that fires during the job returns early and leaves this flag set.
        // Without the reset, schedule_clipboard_size_refresh() would go on refusing new refreshes.
        _clipboard_size_refresh_pending = false;
        if (failed) {
            // A failed job may leave rows behind, so they are estimated anew. Only a completed one
            // sets the figure to 0 and arms the capacity warning again.
            _clipboard_estimated_bytes = veldran::models::estimated_clipboard_bytes(held.data());
        } else {
            _clipboard_estimated_bytes = 0;
            _clipboard_capacity_warning_shown = false;
            _clipboard_capacity_warning_pending = false;
        }
        hide_csv_export_progress(_clipboard_clear_popup.data());
        _clipboard_clear_popup = nullptr;
        _clipboard_clear_job = nullptr;
        // Detaching dropped the header's sections, so the column layout is applied again once the
        // model is back, before the refreshes.
        table_results_to_export->setModel(held.data());
        configure_clipboard_column_layout();
        update_clipboard_empty_state();
        update_calm_clipboard_count();
        if (failed) {
            display_file_status(QStringLiteral("VELDRAN could not finish clearing the Clipboard."));
        } else {
            show_toast(completion_message, 6000);
        }
        record_performance(QStringLiteral("Clipboard clear"), monotonic_seconds() - started, {}, !failed, QString(),
                           false, static_cast<double>(total));
        finish_diagnostic_operation(QStringLiteral("clipboard_clear"),
                                    failed ? QStringLiteral("failed") : QStringLiteral("completed"));
    };
    auto *job = new veldran::models::ClipboardClearJob(this, model, _clipboard_estimated_bytes, std::move(hooks));
    // Stored before start(), so that an end hook running inside start() would not have its reset
    // of the pointer overwritten.
    _clipboard_clear_job = job;
    job->start();
}

// Copies source rows the clipboard does not hold yet and returns how many were added and skipped.
// With B already present, adding A, B, A gives {1, 2}. The plain model must exist.
std::pair<std::int64_t, std::int64_t> Main::append_rows_to_plain_clipboard(
    QAbstractItemModel *source, const veldran::models::ConcordanceResultRows &rows, bool result_rows)
{
    QStandardItemModel *plain = _plain_clipboard_model.data();
    const auto key_of = [](const ClipboardRowKey &parts) {
        return veldran::models::record_key(parts.values, parts.token_start, parts.token_end, parts.token_full);
    };
    QSet<QString> keys;
    // The keys of the present rows are collected once, so each new row costs a set lookup and not
    // a pass over the clipboard.
    for (int row = 0; row < plain->rowCount(); ++row) {
        keys.insert(key_of(clipboard_row_key(plain, row)));
    }
    std::int64_t added = 0;
    std::int64_t skipped = 0;
    rows.for_each([&](std::int64_t row) {
        const ClipboardRowValues read = concordance_clipboard_values(source, row, result_rows);
        // The values just read are handed on, which saves reading the row a second time for its
        // key.
        const QString key = key_of(clipboard_row_key(source, row, result_rows, read.values, read.source_items));
        if (keys.contains(key)) {
            ++skipped;
            return;
        }
        // Recorded at once, so a duplicate within the same addition is skipped too.
        keys.insert(key);
        QList<QStandardItem *> items;
        for (int column = 0; column < read.values.size(); ++column) {
            auto *item = new QStandardItem(read.values.at(column));
            item->setEditable(false);
            const std::optional<ClipboardSourceItem> &cell = read.source_items.at(static_cast<size_t>(column));
            // The token's roles are copied along with its text, because the next addition builds
            // this row's key from them. Without start, end and full text the stored row would no
            // longer match its source.
            if (column == 2 && cell) {
                for (const int role : {int(Qt::UserRole), int(Qt::UserRole) + 1, int(FULL_TOKEN_TEXT_ROLE),
                                       int(OPEN_ENDED_MATCH_ROLE)}) {
                    item->setData(cell->data(role), role);
                }
                item->setToolTip(cell->tool_tip);
            }
            items << item;
        }
        // The model takes ownership of the items here.
        plain->appendRow(items);
        ++added;
    });
    return {added, skipped};
}
