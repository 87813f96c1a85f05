#pragma once

// What the services/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include "window/services/heavy_operation_records.h"
#include <deque>

class VeldranExportProgressPopup;

class Main::ServicesShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    bool finish_heavy_operation(const QString &key);
    bool heavy_operation_is_active(const QString &key) const;
    bool heavy_operation_is_queued(const QString &key) const;
    void refresh_heavy_operation_actions();
    bool heavy_operations_shutting_down() const;
    const std::optional<veldran::window::HeavyOperationActive> &active_heavy_operation() const;
    std::size_t queued_heavy_operation_count() const;
    void clear_heavy_operation_queue();
    void update_diagnostic_operation(const QString &stage);
    const std::optional<veldran::window::DirectOperation> &diagnostic_direct_operation() const;
    QString &last_diagnostic_action();
    std::optional<veldran::ordered_json> &last_background_failure();
    // Stores the default folder (true), clears it for an empty value (true), or changes
    // nothing for a value that names no folder (false).
    bool set_configured_default_directory(const QString &directory);
    // Records the folder of a path the user accepted in a file dialog.
    void remember_output_directory(const QString &selected_path);
    // The file dialog folder joined with the last component of `filename`.
    QString suggested_output_path(const QString &filename) const;
    // The cleaned query of the concordance on screen.
    QString concordance_export_query() const;
    void style_transient_notification();
    // Fades out the toast on screen before its time, as when what it announced failed.
    void withdraw_toast();
    QWidget *notification_lane() const;
    std::optional<QPair<QString, QString>> workspace_performance_display(const QString &workspace) const;
    void forget_performance_displays();
    const std::deque<veldran::ordered_json> &performance_history() const;
    QMessageBox::StandardButton display_info_box(const QString &message);
    QMessageBox::StandardButton display_file_status(const QString &message);
    void show_csv_export_progress(VeldranExportProgressPopup *popup);
    void hide_csv_export_progress(VeldranExportProgressPopup *popup);
    void begin_import_prompt_timing();
    double finish_import_prompt_timing();
    // While held, the scrim lingers a moment after each prompt for the next of a chain.
    void hold_prompt_scrim(bool held);
    // The Duplicate Text question and the formatting review of an import, each asked in
    // the window it was first asked in.
    QVariant request_duplicate_text_decision(const QString &reason);
    std::pair<QString, int> request_formatting_error_choice(const Main::FormatDiagnostics &errors,
                                                            const QString &source_name);
    // Ends the question on screen as its Escape would, when one waits.
    void dismiss_open_question();
    // Ends every question waiting, and answers every later one, as Escape would: nobody
    // is there to answer.
    void end_questions();
};
