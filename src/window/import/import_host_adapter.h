#pragma once

// The window's side of the import area's host: the corpus list, its revision and metadata,
// the Import workspace's editor, the prompts and the heavy-operation slot, lent from the
// window's own members.

#include "window/core/main_window.h"
#include "window/import/import_host.h"

#include <QListWidget>

class Main::ImportHostAdapter final : public ImportHost {
public:
    explicit ImportHostAdapter(Main &window) : _window(window) {}

    int import_corpus_revision() const override { return _window._corpus_revision; }
    int listed_text_count() const override { return _window.listview_files_conc->count(); }
    QString listed_text_name(int row) const override { return _window.listview_files_conc->item(row)->text(); }
    const veldran::ordered_json *import_metadata_record(const QString &name) const override
    {
        return _window.import_metadata.get(name);
    }
    QPlainTextEdit *import_editor() const override { return _window.plainTextEdit; }
    QWidget *import_dialog_parent() override { return &_window; }
    QVariant run_import_popup(VeldranPopupWindow *popup) override { return _window.execute_veldran_popup(popup); }
    QPair<QString, bool> ask_unique_speaker_code(const QString &prompt_text, const QString &suggestion) override
    {
        return _window.request_unique_speaker_code(prompt_text, suggestion);
    }
    void show_import_notice(const QString &message) override { _window.display_info_box(message); }
    void report_import_start_failure(const QString &notice) override { _window.display_file_status(notice); }
    void release_import_slot() override { _window.finish_heavy_operation(QStringLiteral("import")); }

private:
    Main &_window;
};
