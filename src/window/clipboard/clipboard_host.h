#pragma once

// What the clipboard area needs of the rest of the window beyond the shared context: the
// form whose clipboard page it takes over, the one clipboard model, the heavy-operation
// queue its additions and exports wait in, the prompts, progress popups, timing records
// and crash-report marks they show or leave, and the results table's shared look.

#include "widgets/decision_result.h"

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QAbstractItemView;
class QMenu;
class QModelIndex;
class QTableView;
class QWidget;
class StatisticsPrimaryDelegate;
class Ui_MainWindow;
class VeldranExportProgressPopup;

namespace veldran::models {
class ClipboardTableModel;
}

class ClipboardHost {
public:
    ClipboardHost() = default;
    ClipboardHost(const ClipboardHost &) = delete;
    ClipboardHost &operator=(const ClipboardHost &) = delete;
    virtual ~ClipboardHost();

    // The window's generated form: the clipboard page, its table and the concordance table
    // additions read from.
    virtual Ui_MainWindow &clipboard_form() = 0;
    // The window's one clipboard model; null before it is made.
    virtual veldran::models::ClipboardTableModel *clipboard_model() const = 0;
    virtual void set_clipboard_model(veldran::models::ClipboardTableModel *model) = 0;
    // The window is being destroyed: model signals arriving now reach no widget.
    virtual bool window_destroying() const = 0;
    // Seconds on the steady clock every elapsed time is read from.
    virtual double clock_seconds() const = 0;

    // ---- The heavy-operation queue ------------------------------------------------------

    // True when the slot was free and is now claimed for `key`; otherwise the starter waits
    // or the request is refused.
    virtual bool request_heavy_operation(const QString &key, const QString &label, std::function<bool()> starter) = 0;
    virtual bool cancel_queued_heavy_operation(const QString &key, const QString &label) = 0;
    virtual void finish_heavy_operation(const QString &key) = 0;
    virtual bool heavy_operation_is_active(const QString &key) const = 0;
    virtual bool heavy_operation_is_queued(const QString &key) const = 0;

    // ---- Prompts, progress and records --------------------------------------------------

    virtual QMessageBox::StandardButton ask_yes_no(const QString &title, const QString &text,
                                                   QMessageBox::StandardButton default_result) = 0;
    // The chosen action's result, the escape result, or none.
    virtual QVariant request_decision(const QString &title, const QString &statement, const QString &information,
                                      const PromptActions &actions, const QVariant &default_result,
                                      const QVariant &escape_result, const QString &icon) = 0;
    virtual void display_file_status(const QString &message) = 0;
    virtual void show_export_progress(VeldranExportProgressPopup *popup) = 0;
    virtual void hide_export_progress(VeldranExportProgressPopup *popup) = 0;
    // Enters a finished operation in the performance record.
    virtual void record_performance(const QString &operation, double seconds, bool success, double result_count) = 0;
    // Names the operation under way in a crash report, then records it as the last action.
    virtual void begin_diagnostic_operation(const QString &name, const QString &stage) = 0;
    virtual void finish_diagnostic_operation(const QString &name, const QString &status) = 0;
    // Project changes are not tracked while suspended (a running addition suspends them).
    virtual bool project_tracking_suspended() const = 0;
    virtual void set_project_tracking_suspended(bool suspended) = 0;

    // ---- The results table's look and commands --------------------------------------------

    // Restyles a model's cells for the current appearance; `token_column` holds the hits.
    virtual void apply_model_appearance(QAbstractItemModel *model, int token_column) = 0;
    // The header follows the table's rows and the theme.
    virtual void sync_result_table_header(QAbstractItemView *table) = 0;
    // Moves `table` into `card`, leaves it to the card's theme and gives it the selected-row
    // delegate every results card shows.
    virtual StatisticsPrimaryDelegate *adopt_results_table(QTableView *table, QWidget *card) = 0;
    // An empty context menu in the window's popup style.
    virtual QMenu *create_popup_menu(QWidget *parent) = 0;
    // Shows the text of the result under `index` in the Transcript workspace.
    virtual void open_result_in_transcript(const QModelIndex &index) = 0;
    // The concordance page's state and commands its results menu offers.
    virtual bool concordance_search_running() = 0;
    virtual bool select_all_concordance_results() = 0;
    virtual bool concordance_column_widths_remembered() const = 0;
    virtual void reset_concordance_column_widths() = 0;

    // ---- Exports -----------------------------------------------------------------------------

    // Qt's save dialog over the window (tests answer it): the chosen path, "" when cancelled.
    virtual QString choose_save_file(const QString &title, const QString &path, const QString &filter,
                                     bool confirm_overwrite) = 0;
    // The proposed path of `filename` in the usual output folder, and remembering the folder
    // of a chosen path for the next proposal.
    virtual QString suggested_output_path(const QString &filename) const = 0;
    virtual void remember_output_directory(const QString &chosen_path) = 0;
    // The local time export names are stamped with.
    virtual QDateTime local_now() const = 0;

    // "date — project — type — query.csv" for an export of `export_type`.
    virtual QString suggested_csv_filename(const QString &export_type, const QString &query) const = 0;
    // The cleaned query of the concordance on screen.
    virtual QString concordance_export_query() const = 0;
};
