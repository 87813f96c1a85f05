/*
 * Passes the import area's questions and requests on to the window that owns the corpus, the form
 * and the prompts. No answer is cached: each call reads or changes the window's members as they
 * are at that moment. Texts, records and the last reviewed text are reached in place, so what the
 * import writes through them is what the rest of the window sees next. The prompts and the slot's
 * release go through the window's own methods, to which this adds no decisions.
 */
#pragma once

// The window's side of the import area's host: the corpus, its list, revision and
// metadata, the form, the tiles and the workspace's parts, the prompts and the
// heavy-operation slot, lent from the window's own members.

#include "widgets/flip_action_button.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_host.h"

#include <QListWidget>

// Being nested in Main, the adapter can reach the window's private members, so ImportArea needs to
// know only ImportHost.
class Main::ImportHostAdapter final : public ImportHost {
public:
    explicit ImportHostAdapter(Main &window) : _window(window) {}

    // The listed-text index compares this number with the one it was built at. A change of texts
    // that leaves both it and the row count alone would keep the old names and hashes in use.
    int import_corpus_revision() const override { return _window.shared_state._corpus_revision; }
    int listed_text_count() const override { return _window.listview_files_conc->count(); }
    // The row must lie between 0 and listed_text_count() - 1: QListWidget::item() returns null
    // outside that range, and the result is dereferenced at once.
    QString listed_text_name(int row) const override { return _window.listview_files_conc->item(row)->text(); }
    const veldran::window::ImportMetadataRecord *import_metadata_record(const QString &name) const override
    {
        return _window.shared_state.import_metadata.get(name);
    }
    const veldran::CorpusTable &import_corpus() const override { return *_window.shared_state.combined_files_lines; }
    veldran::OrderedMap<QString, veldran::window::ImportMetadataRecord> &import_metadata_table() override
    {
        // The table itself, not a copy: a hash stored through it is found by the next
        // import_metadata_record().
        return _window.shared_state.import_metadata;
    }
    QPlainTextEdit *import_editor() const override { return _window.plainTextEdit; }
    // The window is itself the form, so this is the same object that import_dialog_parent()
    // returns.
    Ui_MainWindow &import_form() override { return _window; }
    void forget_import_tile(QAbstractButton *button) override
    {
        // Walks from the end because removeAt() shifts the later entries down. With the button at
        // positions 1 and 2 of three, 2 goes first, then 1, and no entry is skipped; a forward
        // walk would step over the second one.
        for (int i = _window.controls()._flip_action_buttons.size() - 1; i >= 0; --i) {
            if (_window.controls()._flip_action_buttons[i].data() == button) {
                _window.controls()._flip_action_buttons.removeAt(i);
            }
        }
    }
    void import_workspace_built(const ImportWorkspaceParts &parts) override
    {
        // Every pointer is overwritten, so a part left null in `parts` also clears the one the
        // window held.
        _window.controls().calm_import_editor_card = parts.editor_card;
        _window.controls().calm_import_toolbar = parts.toolbar;
        _window.controls().calm_import_toolbar_divider = parts.toolbar_divider;
        _window.controls().calm_import_footer_divider = parts.footer_divider;
        _window.controls().calm_import_footer = parts.footer;
    }
    QWidget *import_dialog_parent() override { return &_window; }
    QVariant ask_duplicate_text(const QString &reason) override
    {
        return _window.services_shared().request_duplicate_text_decision(reason);
    }
    std::pair<QString, int> ask_formatting_errors(const std::vector<veldran::text_processing::FormatDiagnostic> &errors,
                                                  const QString &source_name) override
    {
        return _window.services_shared().request_formatting_error_choice(errors, source_name);
    }
    QPair<QString, bool> ask_unique_speaker_code(const QString &prompt_text, const QString &suggestion) override
    {
        return _window.request_unique_speaker_code(prompt_text, suggestion);
    }
    QVariant request_import_decision(const QString &title, const QString &statement, const QString &information,
                                     const PromptActions &actions, const QVariant &default_result,
                                     const QVariant &escape_result, const QString &icon) override
    {
        return _window.request_decision(title, statement, information, actions, default_result, escape_result, icon);
    }
    void foresee_import_decisions(const QString &title, const QStringList &statements, const PromptActions &actions,
                                  const QVariant &default_result, const QVariant &escape_result,
                                  const QString &icon) override
    {
        _window.foresee_decisions(title, statements, actions, default_result, escape_result, icon);
    }
    void show_import_details(const QString &title, const QString &statement, const QString &details, int icon) override
    {
        _window.show_expandable_summary(title, statement, QString(), details,
                                        {{QStringLiteral("OK"), int(QMessageBox::Ok)}}, int(QMessageBox::Ok),
                                        int(QMessageBox::Ok), icon);
    }
    QPair<QString, bool> request_import_text(const QString &title, const QString &prompt_text,
                                             const QString &text) override
    {
        return _window.request_text_input(title, prompt_text, text);
    }
    std::optional<QString> review_import_text(const QString &file_name, const QString &text, const QString &apply_text,
                                              int error_index) override
    {
        return _window.import_shared().review_transcript(file_name, text, apply_text, error_index);
    }
    // Hands out the stored optional itself; setting or resetting it here changes it for its other
    // readers too.
    std::optional<QString> &last_reviewed_text() override { return _window.import_shared()._last_reviewed_text; }
    void show_import_notice(const QString &message) override { _window.services_shared().display_info_box(message); }
    QString import_dialog_directory() override { return _window.file_dialog_directory(); }
    void remember_import_directory(const QString &path) override
    {
        _window.services_shared().remember_output_directory(path);
    }
    bool import_files(const QStringList &files) override { return _window.start_file_import(files); }
    void report_import_start_failure(const QString &notice) override
    {
        _window.services_shared().display_file_status(notice);
    }
    void commit_import(const veldran::corpus_import::ImportCandidate &candidate,
                       const std::optional<QString> &replace_name) override
    {
        _window.commit_import_candidate(candidate, replace_name);
    }
    // Returns the window's function by reference, so a clock put in its place is used from the
    // next call on.
    const std::function<QDateTime()> &import_local_now() const override { return _window.shared_state._local_now; }
    void release_import_slot() override { _window.services_shared().finish_heavy_operation(QStringLiteral("import")); }

private:
    // Not owned; the window must outlive the adapter.
    Main &_window;
};
