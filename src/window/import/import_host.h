#pragma once

// What the import area needs of the rest of the window: the corpus list with its revision
// and metadata, which the duplicate step's index is built from, the corpus itself, the
// form the Import workspace is built from, whose editor's words the footer counts, the
// window's prompts and the heavy-operation slot an import runs in.

#include "analysis/corpus/corpus_table.h"
#include "base/ordered_map.h"
#include "base/python_json.h"
#include "storage/import/import_pipeline.h"
#include "widgets/decision_result.h"
#include "window/core/import_metadata_record.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QAbstractButton;
class QFrame;
class QPlainTextEdit;
class QWidget;
class Ui_MainWindow;

// The Import workspace's card and its parts, which the themes and the drops reach.
struct ImportWorkspaceParts {
    QFrame *editor_card = nullptr;
    QFrame *toolbar = nullptr;
    QFrame *toolbar_divider = nullptr;
    QFrame *footer_divider = nullptr;
    QFrame *footer = nullptr;
};

class ImportHost {
public:
    ImportHost() = default;
    ImportHost(const ImportHost &) = delete;
    ImportHost &operator=(const ImportHost &) = delete;
    virtual ~ImportHost();

    // The corpus's revision, raised by every change of its texts.
    virtual int import_corpus_revision() const = 0;
    // The corpus list's texts, in list order.
    virtual int listed_text_count() const = 0;
    virtual QString listed_text_name(int row) const = 0;
    // The text's import metadata record; null when it has none.
    virtual const veldran::window::ImportMetadataRecord *import_metadata_record(const QString &name) const = 0;
    // Every text's import metadata, which the duplicate step stores missing hashes in.
    virtual veldran::OrderedMap<QString, veldran::window::ImportMetadataRecord> &import_metadata_table() = 0;
    // The corpus as it is now.
    virtual const veldran::CorpusTable &import_corpus() const = 0;
    // The Import workspace's paste editor.
    virtual QPlainTextEdit *import_editor() const = 0;
    // The window's generated form, which the Import workspace is rebuilt from.
    virtual Ui_MainWindow &import_form() = 0;
    // The form's button went from the workspace: it is no longer one of the window's tiles.
    virtual void forget_import_tile(QAbstractButton *button) = 0;
    // The workspace's card is built.
    virtual void import_workspace_built(const ImportWorkspaceParts &parts) = 0;
    // The window: the parent of the area's dialogs.
    virtual QWidget *import_dialog_parent() = 0;
    // The duplicate check's question about an incoming text, given the reason: the chosen
    // action's result (VeldranDuplicateTextPrompt's), or none.
    virtual QVariant ask_duplicate_text(const QString &reason) = 0;
    // The formatting problems of a file about to be imported: the action chosen ("review",
    // "import" or "cancel") and the problem selected.
    virtual std::pair<QString, int> ask_formatting_errors(
        const std::vector<veldran::text_processing::FormatDiagnostic> &errors, const QString &source_name) = 0;
    // Asks for a speaker code: the text entered and whether it was confirmed.
    virtual QPair<QString, bool> ask_unique_speaker_code(const QString &prompt_text, const QString &suggestion) = 0;
    // A question with the actions given; the chosen action's result, or `escape_result`.
    virtual QVariant request_import_decision(const QString &title, const QString &statement, const QString &information,
                                             const PromptActions &actions, const QVariant &default_result,
                                             const QVariant &escape_result, const QString &icon) = 0;
    // The statements the same question is about to be asked with, one after another, to be
    // made ready meanwhile; asking them stays request_import_decision's.
    virtual void foresee_import_decisions(const QString &title, const QStringList &statements,
                                          const PromptActions &actions, const QVariant &default_result,
                                          const QVariant &escape_result, const QString &icon)
    {
        (void)title, (void)statements, (void)actions, (void)default_result, (void)escape_result, (void)icon;
    }
    // A summary with its details view and OK only; `icon` a QMessageBox::Icon.
    virtual void show_import_details(const QString &title, const QString &statement, const QString &details,
                                     int icon) = 0;
    // The text the user entered over `text` and whether it was confirmed.
    virtual QPair<QString, bool> request_import_text(const QString &title, const QString &prompt_text,
                                                     const QString &text) = 0;
    // The transcript review over the window: the corrected text, none when it was not applied.
    virtual std::optional<QString> review_import_text(const QString &file_name, const QString &text,
                                                      const QString &apply_text, int error_index) = 0;
    // The corrected text of the last review that continued an import, which the
    // transcript commands read too.
    virtual std::optional<QString> &last_reviewed_text() = 0;
    // A notice with OK only.
    virtual void show_import_notice(const QString &message) = 0;
    // Where the file dialogs start, and the folder of a path the user accepted in one.
    virtual QString import_dialog_directory() = 0;
    virtual void remember_import_directory(const QString &path) = 0;
    // Starts an import of the files as dropped files start one: false when nothing was
    // started or queued.
    virtual bool import_files(const QStringList &files) = 0;
    // A failure to start an import, told as the heavy-operation queue tells its failures.
    virtual void report_import_start_failure(const QString &notice) = 0;
    // Puts the candidate into the corpus, as a new text or in place of `replace_name`.
    virtual void commit_import(const veldran::corpus_import::ImportCandidate &candidate,
                               const std::optional<QString> &replace_name) = 0;
    // The window's local clock, which imported texts are dated by; tests fix it.
    virtual const std::function<QDateTime()> &import_local_now() const = 0;
    // The heavy-operation slot "import" is free again.
    virtual void release_import_slot() = 0;
};
