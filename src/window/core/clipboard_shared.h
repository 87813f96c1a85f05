#pragma once

// What the clipboard/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class ClipboardGutterExtension;

class Main::ClipboardShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    std::optional<QString> choose_xlsx_export_path(const QString &suggested_filename);
    QObject *csv_export_job() const;
    // Ends a running addition without a word; its rows are discarded.
    void cancel_clipboard_add_job();
    void update_clipboard_operation_actions();
    ClipboardGutterExtension *clipboard_gutter_extension() const;
    void reset_clipboard_model();
    // While a project opens, a warning its clipboard calls for waits for the open to end.
    void hold_capacity_warning(bool held);
    void _configure_calm_clipboard_results();
    QVariant export_all_concordance();
};
