// The clipboard commands' branches for a clipboard held in a plain item model: installing
// one, the duplicate key of its rows, and emptying it by rows in slices.

#include "window/clipboard/clipboard_area.h"

#include "window/clipboard/clipboard_host.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_clear_job.h"
#include "models/clipboard_table_model.h"
#include "models/model_values.h"
#include "widgets/veldran_export_progress_popup.h"

#include <QStandardItemModel>
#include <QTableView>

// Lets the clipboard work on a QStandardItemModel instead of the store model. Installing one here
// puts it in the results table, and from then on command_model hands it to the commands.
// append_rows_to_plain copies source rows into it, comparing row_key results to leave out rows it
// already has. start_clear_job gives it to a ClipboardClearJob whose hooks take the table off the
// model, report progress and put the model back. Both of these use the plain model without a null
// check, so one must be installed before they are called.
void ClipboardArea::update(QStandardItemModel *target_model, bool refresh_appearance)
{
    _plain_clipboard_model = target_model;
    if (refresh_appearance) {
        // Column 2 is the token column, the same index that row_key and append_rows_to_plain use
        // for the token cell.
        _host.apply_model_appearance(target_model, 2);
    }
    QTableView *table = _host.clipboard_form().table_results_to_export;
    // Setting a model gives a Qt view a fresh selection model, so a table that already shows this
    // model is left alone.
    if (table->model() != target_model) {
        table->setModel(target_model);
    }
    // Only a model without columns gets the clipboard headers; one that arrives with columns keeps
    // its own.
    if (target_model != nullptr && target_model->columnCount() == 0) {
        target_model->setColumnCount(static_cast<int>(CLIPBOARD_COLUMNS.size()));
        target_model->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    }
    configure_column_layout();
    update_empty_state();
    update_count();
}

QAbstractItemModel *ClipboardArea::command_model() const
{
    // The plain model wins while it is set. After update was given null, commands go back to the
    // store model.
    if (!_plain_clipboard_model.isNull()) {
        return _plain_clipboard_model.data();
    }
    return store_model();
}

// Builds the unhashed duplicate key of one row. A caller that has already read the row passes both
// values and source_items to save a second read, as append_rows_to_plain does for new rows; for
// rows already in the clipboard it passes neither.
ClipboardArea::ClipboardRowKey ClipboardArea::row_key(
    QAbstractItemModel *model, std::int64_t row, bool result_row, const std::optional<QStringList> &values,
    const std::optional<std::vector<std::optional<ClipboardSourceItem>>> &source_items) const
{
    ClipboardRowKey key;
    std::vector<std::optional<ClipboardSourceItem>> items;
    // With only one of the two given, that one is ignored and the row is read again, so the values
    // and the token cell come from the same reading.
    if (!values || !source_items) {
        ClipboardRowValues read = concordance_values(model, row, result_row);
        key.values = read.values;
        items = std::move(read.source_items);
    } else {
        key.values = *values;
        items = *source_items;
    }
    const auto value_of = [](const QVariant &cell_data) {
        return veldran::models::clipboard_value_of(veldran::models::json_of_variant(cell_data));
    };
    // The size check covers a list with fewer than three cells; such a list, or an empty entry at
    // 2, leads to the lookup by header below.
    const std::optional<ClipboardSourceItem> token = items.size() > 2 ? items.at(2) : std::nullopt;
    if (token) {
        key.token_start = value_of(token->data(Qt::UserRole));
        key.token_end = value_of(token->data(Qt::UserRole + 1));
        key.token_full = value_of(token->data(FULL_TOKEN_TEXT_ROLE));
        return key;
    }
    // A missing Token column or a row out of range gives an invalid index, whose data() is an
    // invalid QVariant. The key is still returned and then rests on the six values.
    const int column = model_column(model, QStringLiteral("Token"));
    const QModelIndex index = column >= 0 && row >= 0 && row < model->rowCount()
                                  ? model->index(static_cast<int>(row), column)
                                  : QModelIndex();
    key.token_start = value_of(index.data(Qt::UserRole));
    key.token_end = value_of(index.data(Qt::UserRole + 1));
    key.token_full = value_of(index.data(FULL_TOKEN_TEXT_ROLE));
    return key;
}

// Hands the plain model to a job to be emptied. The work that follows the clear sits in the end
// hook and not after start(). `started` must be a reading of the host's clock_seconds, because the
// end hook subtracts it from that same clock.
void ClipboardArea::start_clear_job(const QString &completion_message, double started)
{
    QAbstractItemModel *model = _plain_clipboard_model.data();
    ExportProgressOptions popup_options;
    popup_options.title = QStringLiteral("Clearing VELDRAN Clipboard");
    popup_options.verb = QStringLiteral("Clearing");
    popup_options.cancellable = false;
    _clipboard_clear_popup = new VeldranExportProgressPopup(static_cast<double>(model->rowCount()),
                                                            _context.context_window(), popup_options);

    veldran::models::ClipboardClearHooks hooks;
    hooks.begin = [this] {
        _clipboard_size_tracking_suspended = true;
        // With no model in the table, the view does no layout work while the rows are removed.
        _host.clipboard_form().table_results_to_export->setModel(nullptr);
        update_empty_state();
        _host.show_export_progress(_clipboard_clear_popup.data());
    };
    hooks.set_progress = [this](std::int64_t processed, std::int64_t total) {
        // The popup can be gone before the job's last report, so it is checked each time.
        if (!_clipboard_clear_popup.isNull()) {
            _clipboard_clear_popup->setProgress(processed, total);
        }
    };
    hooks.show_size = [this](std::int64_t estimated_bytes) {
        _clipboard_estimated_bytes = estimated_bytes;
        update_size();
    };
    // Becomes null if the model is deleted during the job, so the end hook then sets a null model
    // rather than a dangling pointer.
    const QPointer<QAbstractItemModel> held(model);
    hooks.end = [this, held, completion_message, started](bool failed, std::int64_t total) {
        _clipboard_size_tracking_suspended = false;
        _clipboard_size_refresh_pending = false;
        if (failed) {
            // A failed clear may leave rows behind, so the size is measured from the model. After
            // a full clear it is 0 and the capacity warning can show again.
            _clipboard_estimated_bytes = veldran::models::estimated_clipboard_bytes(held.data());
        } else {
            _clipboard_estimated_bytes = 0;
            _clipboard_capacity_warning_shown = false;
            _clipboard_capacity_warning_pending = false;
        }
        // Hiding needs the popup pointer, so it is reset only afterwards.
        _host.hide_export_progress(_clipboard_clear_popup.data());
        _clipboard_clear_popup = nullptr;
        _clipboard_clear_job = nullptr;
        // The table had no columns during the clear, so the model goes back before the column
        // layout is applied again.
        _host.clipboard_form().table_results_to_export->setModel(held.data());
        configure_column_layout();
        update_empty_state();
        update_count();
        if (failed) {
            _host.display_file_status(QStringLiteral("VELDRAN could not finish clearing the Clipboard."));
        } else {
            _context.show_toast(completion_message, 6000);
        }
        _host.record_performance(QStringLiteral("Clipboard clear"), _host.clock_seconds() - started, !failed,
                                 static_cast<double>(total));
        _host.finish_diagnostic_operation(QStringLiteral("clipboard_clear"),
                                          failed ? QStringLiteral("failed") : QStringLiteral("completed"));
    };
    auto *job = new veldran::models::ClipboardClearJob(_context.context_window(), model, _clipboard_estimated_bytes,
                                                       std::move(hooks));
    // Stored before start() because the end hook resets it. Set afterwards, it would point to a
    // finished job if the job ended inside start().
    _clipboard_clear_job = job;
    job->start();
}

// Returns the numbers of rows added and skipped. With row A in the clipboard and B, B, A as the
// source rows, the first B is added and the other two are skipped, giving {1, 2}.
std::pair<std::int64_t, std::int64_t> ClipboardArea::append_rows_to_plain(
    QAbstractItemModel *source, const veldran::models::ConcordanceResultRows &rows, bool result_rows)
{
    QStandardItemModel *plain = _plain_clipboard_model.data();
    const auto key_of = [](const ClipboardRowKey &parts) {
        return veldran::models::record_key(parts.values, parts.token_start, parts.token_end, parts.token_full);
    };
    // The keys are rebuilt from the model on each call, so they match its present rows; the cost
    // grows with the size of the clipboard.
    QSet<QString> keys;
    for (int row = 0; row < plain->rowCount(); ++row) {
        keys.insert(key_of(row_key(plain, row)));
    }
    std::int64_t added = 0;
    std::int64_t skipped = 0;
    rows.for_each([&](std::int64_t row) {
        const ClipboardRowValues read = concordance_values(source, row, result_rows);
        const QString key = key_of(row_key(source, row, result_rows, read.values, read.source_items));
        if (keys.contains(key)) {
            ++skipped;
            return;
        }
        // Recording the key at once also catches a repeat later in the same batch.
        keys.insert(key);
        QList<QStandardItem *> items;
        for (int column = 0; column < read.values.size(); ++column) {
            auto *item = new QStandardItem(read.values.at(column));
            item->setEditable(false);
            // source_items must have an entry for each value, since at() throws when the index is
            // out of range.
            const std::optional<ClipboardSourceItem> &cell = read.source_items.at(static_cast<size_t>(column));
            // row_key reads the token's start, end and full text back from these roles. Without
            // them the copied row could get a different key from its source, and adding it again
            // would not be seen as a duplicate.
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
