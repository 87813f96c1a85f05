#pragma once

// The window's clipboard: the model it shows, the records made of concordance rows, the
// additions and clears (at once or as sliced jobs), its results card with the count, the
// size estimate, the pager and the one warning when it grows very large, and the table's
// context menu. The store-backed model is the clipboard; a plain item model installed in
// its place takes it over in the commands, as the older project files kept it.

#include "base/python_json.h"
#include "window/clipboard/clipboard_records.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CalmResultsCard;
class ClipboardGutterExtension;
class ClipboardHost;
class QAbstractItemModel;
class QFrame;
class QLabel;
class QModelIndex;
class QPoint;
class QPushButton;
class QStandardItemModel;
class QVariant;
class QWidget;
class StatisticsPrimaryDelegate;
class VeldranExportProgressPopup;
class WindowContext;

namespace veldran::models {
class ClipboardAddJob;
class ClipboardClearJob;
class ClipboardTableModel;
class ConcordanceResultRows;
struct ClipboardAddHooks;
struct CsvExportHooks;
struct CsvExportOptions;
}  // namespace veldran::models

// The clipboard card's widgets; every pointer is null before the card is built.
struct ClipboardCard {
    QPointer<CalmResultsCard> calm_clipboard_results_card;
    QPointer<QFrame> calm_clipboard_results_actions;
    QPointer<QLabel> calm_clipboard_count_label;
    QPointer<QLabel> calm_clipboard_size_label;
    QPointer<QPushButton> calm_clipboard_export_button;
    QPointer<QPushButton> calm_clipboard_clear_button;
    QPointer<StatisticsPrimaryDelegate> calm_clipboard_primary_delegate;
    QPointer<QWidget> calm_clipboard_table_footer;
    QPointer<QFrame> calm_clipboard_pager;
    QPointer<QPushButton> calm_clipboard_previous_button;
    QPointer<QLabel> calm_clipboard_page_label;
    QPointer<QPushButton> calm_clipboard_next_button;
    // The slot for the strip that continues the table's row-number gutter; empty as built.
    QPointer<ClipboardGutterExtension> calm_clipboard_gutter_extension;
    // Over the table's viewport while the shown model has no rows.
    QPointer<QLabel> clipboard_empty_label;
};

class ClipboardArea {
public:
    using ClipboardSourceItem = veldran::window::ClipboardSourceItem;
    using ClipboardRowValues = veldran::window::ClipboardRowValues;
    using ClipboardRowKey = veldran::window::ClipboardRowKey;
    using ConcordanceResultRows = veldran::models::ConcordanceResultRows;

    // A column fitted to its contents takes at most this fraction (1/N) of the table's width.
    static constexpr int FITTED_COLUMN_SHARE = 4;

    // The area keeps the host it is given for its lifetime.
    ClipboardArea(WindowContext &context, std::unique_ptr<ClipboardHost> host);
    ClipboardArea(const ClipboardArea &) = delete;
    ClipboardArea &operator=(const ClipboardArea &) = delete;
    ~ClipboardArea();

    // ---- Set-up, while the window is built --------------------------------------------

    // Swaps the form's placeholder model for the window's clipboard model.
    void configure_model();
    // The table's selection, menu and tooltips, the empty-state label, and the model's
    // changes connected to the empty state, the count and the size bookkeeping.
    void configure();
    // Builds the card over the clipboard page once, while the shell is assembled.
    void build_card();
    const ClipboardCard &card() const { return _card; }

    // ---- The model on show ------------------------------------------------------------

    // Installs `target_model` in the table (restyled first when asked), its headers and
    // columns, and brings the empty state, count and size up to date.
    void update(veldran::models::ClipboardTableModel *target_model, bool refresh_appearance = true);
    // The same for a plain item model, which then takes the store's place in the commands;
    // the clear commands empty it by rows, in slices from CLIPBOARD_PROGRESS_CLEAR_THRESHOLD.
    void update(QStandardItemModel *target_model, bool refresh_appearance = true);
    // The first column headed `header` or one of `aliases`; -1 when none is (or no model).
    static int model_column(const QAbstractItemModel *model, const QString &header, const QStringList &aliases = {});
    // Empties the clipboard at once, forgetting its size bookkeeping and warning.
    void reset_model();

    // ---- Records of concordance rows ------------------------------------------------------

    // With `result_row` and a concordance model, `row` counts over all pages; otherwise it
    // is a row of the shown page.
    ClipboardRowValues concordance_values(QAbstractItemModel *model, std::int64_t row, bool result_row = false) const;
    veldran::ordered_json concordance_record(QAbstractItemModel *model, std::int64_t row,
                                             bool result_row = false) const;
    // A row's duplicate key. Without both `values` and `source_items` they are read from
    // the row; without a token item the token parts come from the row's cell under "Token".
    ClipboardRowKey row_key(
        QAbstractItemModel *model, std::int64_t row, bool result_row = false,
        const std::optional<QStringList> &values = std::nullopt,
        const std::optional<std::vector<std::optional<ClipboardSourceItem>>> &source_items = std::nullopt) const;

    // ---- Commands ----------------------------------------------------------------------------

    // Adds concordance rows (result rows over all pages with `result_rows`, else rows of
    // the shown page): at once below CLIPBOARD_PROGRESS_ADD_THRESHOLD, else as a sliced job
    // in the heavy-operation queue. A second call while an addition waits withdraws it.
    void add_concordance_rows(const ConcordanceResultRows &rows, bool reset_checks = false, bool result_rows = false);
    bool start_add_job(QAbstractItemModel *source_model, const ConcordanceResultRows &rows, bool reset_checks = false,
                       bool result_rows = false);
    bool clear(bool confirm = true, const QString &completion_message = QStringLiteral("VELDRAN Clipboard cleared."));
    bool clear_after_successful_export();
    std::int64_t delete_selected_rows();
    // Selected rows of the shown page, ascending and distinct.
    std::vector<int> selected_rows() const;
    // An addition or an export of the clipboard is queued or running.
    bool busy() const;
    void show_context_menu(const QPoint &position);
    void show_add_result(std::int64_t added, std::int64_t skipped, double elapsed);

    // ---- The card ------------------------------------------------------------------------------

    void update_count();
    void update_size();
    void update_empty_state();
    // Lays the empty-state label over the whole table viewport.
    void position_empty_label();
    void update_gutter_width();
    void configure_column_layout();
    // Keeps each column fitted to its contents within a share of the table's width.
    void cap_fitted_columns();
    // The pager, or the footer strip in its place, from the model's paging figures.
    void sync_pager();
    // True when the model loaded another page for the step.
    bool move_page(int delta);
    // Export and Clear from the row count and the clipboard's own queued or running work.
    void update_operation_actions();

    // ---- Size bookkeeping and the capacity warning ------------------------------------------

    // The model's estimate, unless the bookkeeping is suspended; the current one either way.
    std::int64_t recalculate_estimated_bytes();
    // One rebuild of the estimate per turn of the event loop, however many changes asked.
    void schedule_size_refresh();
    std::int64_t estimated_row_bytes(std::int64_t row) const;
    void rows_inserted(const QModelIndex &parent, int first, int last);
    bool capacity_exceeded() const;
    // Re-arms the warning below both limits; above one, queues one prompt per period.
    bool maybe_warn_capacity();

    std::int64_t estimated_bytes() const { return _clipboard_estimated_bytes; }
    void set_estimated_bytes(std::int64_t bytes) { _clipboard_estimated_bytes = bytes; }
    bool size_tracking_suspended() const { return _clipboard_size_tracking_suspended; }
    void set_size_tracking_suspended(bool suspended) { _clipboard_size_tracking_suspended = suspended; }
    bool size_refresh_pending() const { return _clipboard_size_refresh_pending; }
    bool capacity_warning_shown() const { return _clipboard_capacity_warning_shown; }
    void set_capacity_warning_shown(bool shown) { _clipboard_capacity_warning_shown = shown; }
    bool capacity_warning_pending() const { return _clipboard_capacity_warning_pending; }
    // While a project opens, a warning its clipboard calls for waits for the open to end:
    // at start-up the window is not shown yet, and the open's time would count the answer.
    void hold_capacity_warning(bool held);

    // ---- The concordance results' commands and menu ------------------------------------------

    // The results table's custom context menu; once, while the window is built.
    void configure_concordance_context_menu();
    void show_concordance_context_menu(const QPoint &position);
    // Selected rows of the shown results page, ascending and distinct.
    std::vector<int> concordance_selected_rows() const;
    // A right-click on an unselected row selects that row alone first.
    void select_concordance_context_row(const QPoint &position);
    // A right press moves the view's current row under the pointer, and selects its row;
    // a menu then opened on a row that was already selected gives back the row current
    // before it, which "Open in Transcript" opens. `position` is the press's, in the
    // viewport, before the view has handled it.
    void note_concordance_context_press(const QPoint &position);
    // Checks every selected row unless all are checked, then unchecks them; the rows.
    int toggle_selected_concordance_checks();
    bool open_current_concordance_result();
    // The rows' cells but the check column, tab-separated, on the system clipboard.
    bool copy_concordance_rows(const std::vector<int> &rows);
    QVariant export_concordance_rows(const std::vector<int> &rows);
    QVariant export_all_concordance();

    // ---- Table export --------------------------------------------------------------------------

    // Every CSV export of a result table. Refuses what cannot be exported, asks for the
    // destination, then writes fewer than CSV_PROGRESS_EXPORT_THRESHOLD requested rows at
    // once and hands more to a sliced job through the heavy-operation queue. True when the
    // file was written, a job started or queued, or a waiting export of the same key was
    // withdrawn instead; false when refused, cancelled, empty or failed.
    bool export_model_to_csv(QAbstractItemModel *model, const QString &suggested_filename,
                             const veldran::models::CsvExportOptions &options,
                             const QString &empty_message = QStringLiteral("There are no results to export."),
                             std::function<void()> success_callback = {});
    // All clipboard rows, or those selected on the shown page; with `clear_after_success`
    // the clipboard is emptied once the file is complete.
    bool export_clipboard(bool selected_only = false, bool clear_after_success = false);
    // The destination of a CSV or workbook export: a free proposed name in the usual
    // folder, the folder remembered, the extension forced, and an existing file replaced
    // only after a Yes. None when cancelled or declined.
    std::optional<QString> choose_csv_export_path(const QString &suggested_filename);
    std::optional<QString> choose_xlsx_export_path(const QString &suggested_filename);
    // Creates and starts the one sliced export job; false when one exists or there are no
    // rows (the caller then frees the lane). `success_callback` runs once, after a
    // completed export only.
    bool start_csv_export_job(const QString &operation_key, QAbstractItemModel *model, const QString &destination,
                              const veldran::models::CsvExportOptions &options,
                              std::function<void()> success_callback = {});
    // The running sliced export job, or null.
    QObject *csv_export_job() const;

    // The running addition and clear jobs, or null.
    veldran::models::ClipboardAddJob *add_job() const;
    veldran::models::ClipboardClearJob *clear_job() const;
    VeldranExportProgressPopup *add_popup() const;

private:
    // The model the clear commands work on: the plain one while installed, else the store.
    QAbstractItemModel *command_model() const;
    veldran::models::ClipboardTableModel *store_model() const;
    // What an addition job borrows from the window.
    veldran::models::ClipboardAddHooks add_hooks(QAbstractItemModel *source_model, bool result_rows);
    // Starts the sliced clear of the plain clipboard; its end reports and records itself.
    void start_clear_job(const QString &completion_message, double started);
    // Appends the rows whose key the plain clipboard does not hold yet, at once and in
    // order; the rows added and skipped.
    std::pair<std::int64_t, std::int64_t> append_rows_to_plain(QAbstractItemModel *source,
                                                               const ConcordanceResultRows &rows, bool result_rows);
    // False when no prompt opened or the clipboard was kept; else the chosen command's result.
    bool show_capacity_warning();
    void queue_capacity_warning();
    // The ask-replace-or-not chooser both export path choosers share.
    std::optional<QString> choose_export_path(const QString &suggested_filename, const QString &title,
                                              const QString &filter, const QString &extension);
    // What a sliced export job borrows from the window.
    veldran::models::CsvExportHooks csv_export_hooks();

    WindowContext &_context;
    std::unique_ptr<ClipboardHost> _owned_host;
    ClipboardHost &_host;
    ClipboardCard _card;
    std::int64_t _clipboard_estimated_bytes = 0;
    bool _clipboard_size_tracking_suspended = false;
    bool _clipboard_size_refresh_pending = false;
    bool _clipboard_capacity_warning_shown = false;
    bool _clipboard_capacity_warning_pending = false;
    bool _clipboard_capacity_warning_held = false;
    bool _clipboard_capacity_warning_waiting = false;
    QPointer<veldran::models::ClipboardAddJob> _clipboard_add_job;
    QPointer<veldran::models::ClipboardClearJob> _clipboard_clear_job;
    QPointer<VeldranExportProgressPopup> _clipboard_add_popup;
    QPointer<VeldranExportProgressPopup> _clipboard_clear_popup;
    QPointer<QStandardItemModel> _plain_clipboard_model;
    QPointer<QObject> _csv_export_job;
    QPersistentModelIndex _current_before_context_press;
    bool _context_press_inside_selection = false;
};
