// What the window hands over to the clipboard area, and what the area asks of the window
// through its host: the form, the one clipboard model, the heavy-operation queue, the
// prompts and records, and the results table's shared look.

#include "window/clipboard/clipboard_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"

#include "models/clipboard_add_job.h"
#include "models/clipboard_table_model.h"
#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_host.h"
#include "window/common/calm_adoption.h"

#include <QFileDialog>
#include <QTableView>

// Connects the window and its ClipboardArea in both directions. HostAdapter answers the area's
// requests by passing them to Main, its shared state and its shared services, while the clipboard
// methods of Main and ClipboardShared pass calls the other way, to the one area held by
// ClipboardPart. make_clipboard_area creates that area together with its adapter. The methods that
// forward to the area use the pointer without a check, so the area must be stored in ClipboardPart
// before they are called. A few helpers, such as the CSV snapshot and the save dialog, do not need
// it.
ClipboardHost::~ClipboardHost() = default;

// Keeps nothing but a reference to the window and looks up every answer at the time of the call,
// so the area sees a replaced model or a changed flag on its next request. The area owns the
// adapter, and the window must outlive both.
class Main::ClipboardPart::HostAdapter final : public ClipboardHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    // Main is itself a Ui_MainWindow, so the window converts directly to its form.
    Ui_MainWindow &clipboard_form() override { return _window; }
    veldran::models::ClipboardTableModel *clipboard_model() const override
    {
        // The pointer lives in the window's shared state and not in the area, so code elsewhere in
        // the window that reads it there gets the same model. It is null until set_clipboard_model
        // has stored one.
        return _window.shared_state.table_results_to_export_model;
    }
    void set_clipboard_model(veldran::models::ClipboardTableModel *model) override
    {
        _window.shared_state.table_results_to_export_model = model;
    }
    bool window_destroying() const override { return _window._window_destroying; }
    // A single reading means nothing by itself; only the difference between two is used. A start
    // at 100.0 and an end at 102.5 give 2.5 seconds.
    double clock_seconds() const override { return Main::DiagnosticsShared::monotonic_seconds(); }

    bool request_heavy_operation(const QString &key, const QString &label, std::function<bool()> starter) override
    {
        // The starter may wait in the queue and run long after this call returns, so whatever it
        // captures must still be valid then.
        return _window.request_heavy_operation(key, label, std::move(starter));
    }
    bool cancel_queued_heavy_operation(const QString &key, const QString &label) override
    {
        return _window.cancel_queued_heavy_operation(key, label);
    }
    // The key must be the one the slot was requested with; under another key the queue cannot
    // match the end to its operation.
    void finish_heavy_operation(const QString &key) override { _window.services_shared().finish_heavy_operation(key); }
    bool heavy_operation_is_active(const QString &key) const override
    {
        return _window.services_shared().heavy_operation_is_active(key);
    }
    bool heavy_operation_is_queued(const QString &key) const override
    {
        return _window.services_shared().heavy_operation_is_queued(key);
    }

    QMessageBox::StandardButton ask_yes_no(const QString &title, const QString &text,
                                           QMessageBox::StandardButton default_result) override
    {
        return _window.ask_yes_no(title, text, default_result);
    }
    QVariant request_decision(const QString &title, const QString &statement, const QString &information,
                              const PromptActions &actions, const QVariant &default_result,
                              const QVariant &escape_result, const QString &icon) override
    {
        return _window.request_decision(title, statement, information, actions, default_result, escape_result, icon);
    }
    void display_file_status(const QString &message) override
    {
        _window.services_shared().display_file_status(message);
    }
    void show_export_progress(VeldranExportProgressPopup *popup) override
    {
        // The popup of a clipboard clear comes through here as well, so it is shown and hidden by
        // the same code as the popup of a CSV export.
        _window.services_shared().show_csv_export_progress(popup);
    }
    void hide_export_progress(VeldranExportProgressPopup *popup) override
    {
        _window.services_shared().hide_csv_export_progress(popup);
    }
    void record_performance(const QString &operation, double seconds, bool success, double result_count) override
    {
        // Main's version takes more arguments in another order. The ones the clipboard has no data
        // for are filled with an empty value, an empty string and false, and the result count goes
        // last. A clear of 300 rows in 2.5 seconds arrives as name, 2.5, {}, true, "", false, 300.
        _window.record_performance(operation, seconds, {}, success, QString(), false, result_count);
    }
    void begin_diagnostic_operation(const QString &name, const QString &stage) override
    {
        _window.begin_diagnostic_operation(name, stage);
    }
    void finish_diagnostic_operation(const QString &name, const QString &status) override
    {
        // The name must repeat the one given at the start. The plain clear, for example, ends
        // "clipboard_clear" with "completed" or "failed".
        _window.finish_diagnostic_operation(name, status);
    }
    bool project_tracking_suspended() const override { return _window.shared_state._project_tracking_suspended; }
    void set_project_tracking_suspended(bool suspended) override
    {
        // The flag is read directly from shared state but changed through the project service, so
        // a change made here takes the service's path and does not just overwrite the field.
        _window.project_shared().set_project_tracking_suspended(suspended);
    }

    void apply_model_appearance(QAbstractItemModel *model, int token_column) override
    {
        _window.apply_model_appearance(model, token_column);
    }
    void sync_result_table_header(QAbstractItemView *table) override
    {
        _window.concordance_shared().sync_result_table_header(table);
    }
    StatisticsPrimaryDelegate *adopt_results_table(QTableView *table, QWidget *card) override
    {
        // The move comes first because a Qt widget inherits style sheets from its ancestors; the
        // two later steps then act on the table in its final place.
        Main::_calm_reparent(table, card);
        _window.appearance_shared().forget_dark_widget_style(table);
        return _window.shell_shared()._install_calm_selected_row_delegate(table);
    }
    QMenu *create_popup_menu(QWidget *parent) override { return _window.appearance_shared().create_popup_menu(parent); }
    void open_result_in_transcript(const QModelIndex &index) override
    {
        _window.transcript_shared().open_concordance_result_in_file_view(index);
    }
    bool concordance_search_running() override { return _window.concordance_shared().concordance_search_running(); }
    bool select_all_concordance_results() override
    {
        return _window.concordance_shared().select_all_concordance_results();
    }
    bool concordance_column_widths_remembered() const override
    {
        return _window.concordance_shared().concordance_column_widths_remembered();
    }
    void reset_concordance_column_widths() override { _window.concordance_shared().reset_concordance_column_widths(); }

    QString choose_save_file(const QString &title, const QString &path, const QString &filter,
                             bool confirm_overwrite) override
    {
        return _window.choose_save_file(title, path, filter, confirm_overwrite);
    }
    QString suggested_output_path(const QString &filename) const override
    {
        return _window.services_shared().suggested_output_path(filename);
    }
    void remember_output_directory(const QString &chosen_path) override
    {
        _window.services_shared().remember_output_directory(chosen_path);
    }
    // The time is asked of the window's shared state and not of QDateTime directly, so export
    // names follow the window's own clock.
    QDateTime local_now() const override { return _window.shared_state._local_now(); }
    QString suggested_csv_filename(const QString &export_type, const QString &query) const override
    {
        return _window.suggested_csv_filename(export_type, query);
    }
    QString concordance_export_query() const override { return _window.services_shared().concordance_export_query(); }

private:
    Main &_window;
};

// Gives the area the window twice: directly as its context, and wrapped in the adapter as its
// host. The result is only returned, so the caller has to store it in _clipboard_area before
// anything is forwarded.
std::unique_ptr<ClipboardArea> Main::ClipboardPart::make_clipboard_area()
{
    return std::make_unique<ClipboardArea>(_window, std::make_unique<HostAdapter>(_window));
}

// The model is passed on as it is, null included; the area decides what a missing model means for
// the table.
void Main::update_clipboard(veldran::models::ClipboardTableModel *target_model, bool refresh_appearance)
{
    clipboard_part()._clipboard_area->update(target_model, refresh_appearance);
}

void Main::update_calm_clipboard_count() { clipboard_part()._clipboard_area->update_count(); }

void Main::update_clipboard_empty_state() { clipboard_part()._clipboard_area->update_empty_state(); }

// Goes through `_window` to the same area that Main's own methods use, so both ways in act on one
// state.
void Main::ClipboardShared::update_clipboard_operation_actions()
{
    _window.clipboard_part()._clipboard_area->update_operation_actions();
}

void Main::sync_clipboard_pager() { clipboard_part()._clipboard_area->sync_pager(); }

void Main::schedule_clipboard_size_refresh() { clipboard_part()._clipboard_area->schedule_size_refresh(); }

// Gives what the card holds at this moment, which may be null. Callers should check the result and
// ask again later instead of keeping it.
ClipboardGutterExtension *Main::ClipboardShared::clipboard_gutter_extension() const
{
    return _window.clipboard_part()._clipboard_area->card().calm_clipboard_gutter_extension.data();
}

// Needs no area object, since the lookup is static, so it also works before the area is made. A
// negative result means the model has no such column, which is how row_key reads it.
int Main::model_column(const QAbstractItemModel *model, const QString &header, const QStringList &aliases)
{
    return ClipboardArea::model_column(model, header, aliases);
}

// The values and cells returned here can be passed on to clipboard_row_key for the same row, which
// then does not read the row again.
Main::ClipboardRowValues Main::concordance_clipboard_values(QAbstractItemModel *model, std::int64_t row,
                                                            bool result_row) const
{
    return clipboard_part()._clipboard_area->concordance_values(model, row, result_row);
}

veldran::ordered_json Main::concordance_clipboard_record(QAbstractItemModel *model, std::int64_t row,
                                                         bool result_row) const
{
    return clipboard_part()._clipboard_area->concordance_record(model, row, result_row);
}

// Pass both optional arguments or neither. With values given but source_items left empty, the area
// drops the values and reads the row itself.
Main::ClipboardRowKey Main::clipboard_row_key(
    QAbstractItemModel *model, std::int64_t row, bool result_row, const std::optional<QStringList> &values,
    const std::optional<std::vector<std::optional<ClipboardSourceItem>>> &source_items) const
{
    return clipboard_part()._clipboard_area->row_key(model, row, result_row, values, source_items);
}

void Main::ClipboardShared::reset_clipboard_model() { _window.clipboard_part()._clipboard_area->reset_model(); }

void Main::ClipboardShared::hold_capacity_warning(bool held)
{
    _window.clipboard_part()._clipboard_area->hold_capacity_warning(held);
}

// For a plain clipboard the completion message is shown only after a successful clear; a failure
// puts its own text in the file status instead.
bool Main::clear_clipboard(bool confirm, const QString &completion_message)
{
    return clipboard_part()._clipboard_area->clear(confirm, completion_message);
}

void Main::add_concordance_rows_to_clipboard(const veldran::models::ConcordanceResultRows &rows, bool reset_checks,
                                             bool result_rows)
{
    clipboard_part()._clipboard_area->add_concordance_rows(rows, reset_checks, result_rows);
}

// Here the caller names the model the row numbers belong to, whereas
// add_concordance_rows_to_clipboard passes only the rows. The numbers must fit this model.
bool Main::start_clipboard_add_job(QAbstractItemModel *source_model, const veldran::models::ConcordanceResultRows &rows,
                                   bool reset_checks, bool result_rows)
{
    return clipboard_part()._clipboard_area->start_add_job(source_model, rows, reset_checks, result_rows);
}

void Main::ClipboardShared::_configure_calm_clipboard_results()
{
    _window.clipboard_part()._clipboard_area->build_card();
}

std::vector<int> Main::ClipboardPart::concordance_selected_rows() const
{
    return _clipboard_area->concordance_selected_rows();
}

QVariant Main::ClipboardShared::export_all_concordance()
{
    return _window.clipboard_part()._clipboard_area->export_all_concordance();
}

// Takes only a suggested filename, not a final path. The export may have to wait for the
// heavy-operation slot, so the callback's captures must stay valid after this call returns.
bool Main::export_model_to_csv(QAbstractItemModel *model, const QString &suggested_filename,
                               const veldran::models::CsvExportOptions &options, const QString &empty_message,
                               std::function<void()> success_callback)
{
    return clipboard_part()._clipboard_area->export_model_to_csv(model, suggested_filename, options, empty_message,
                                                                 std::move(success_callback));
}

bool Main::export_clipboard(bool selected_only, bool clear_after_success)
{
    return clipboard_part()._clipboard_area->export_clipboard(selected_only, clear_after_success);
}

// Calls the model code directly and does not touch the area, so it can be used without one.
veldran::models::CsvSnapshot Main::model_csv_snapshot(QAbstractItemModel *model,
                                                      const veldran::models::CsvExportOptions &options)
{
    return veldran::models::model_csv_snapshot(model, options);
}

// Also independent of the area. There is no return value, so a normal return does not carry a
// success flag the caller could test.
void Main::write_csv_atomic(const QString &destination, const QStringList &headers,
                            const std::vector<QStringList> &rows)
{
    veldran::models::write_csv_atomic(destination, headers, rows);
}

// An empty optional means there is no path to export to, so callers must test it before using the
// value.
std::optional<QString> Main::ClipboardShared::choose_xlsx_export_path(const QString &suggested_filename)
{
    return _window.clipboard_part()._clipboard_area->choose_xlsx_export_path(suggested_filename);
}

// Expects a finished destination path and the key the operation runs under, unlike
// export_model_to_csv, which starts from a suggested name. The callback is moved along and has to
// remain valid until the job is done with it.
bool Main::start_csv_export_job(const QString &operation_key, QAbstractItemModel *model, const QString &destination,
                                const veldran::models::CsvExportOptions &options,
                                std::function<void()> success_callback)
{
    return clipboard_part()._clipboard_area->start_csv_export_job(operation_key, model, destination, options,
                                                                  std::move(success_callback));
}

// Returned as a plain QObject, which is enough to watch the job's lifetime with a QPointer or its
// destroyed signal without knowing its type.
QObject *Main::ClipboardShared::csv_export_job() const
{
    return _window.clipboard_part()._clipboard_area->csv_export_job();
}

// Does nothing when the area has no add job, so callers need not check first whether one is
// running.
void Main::ClipboardShared::cancel_clipboard_add_job()
{
    if (veldran::models::ClipboardAddJob *job = _window.clipboard_part()._clipboard_area->add_job()) {
        job->cancel(false);
    }
}

// Blocks until the dialog is closed, but events are still handled meanwhile, so the window's state
// may have changed by the time it returns. The result is empty when the user cancels.
QString Main::choose_save_file(const QString &title, const QString &path, const QString &filter, bool confirm_overwrite)
{
    // Qt asks before replacing a file unless told not to. With confirm_overwrite false, the path
    // of an existing file comes back without a question, and the caller has to deal with that
    // file. The null argument means the chosen filter is not reported.
    return QFileDialog::getSaveFileName(this, title, path, filter, nullptr,
                                        confirm_overwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}
