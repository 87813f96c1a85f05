#pragma once

// What the import area needs of the rest of the window: the corpus list with its revision
// and metadata, which the duplicate step's index is built from, the Import workspace's
// editor, whose words the footer counts, the window's prompts and the heavy-operation
// slot an import runs in.

#include "base/python_json.h"

#include <QPair>
#include <QString>
#include <QVariant>

class QPlainTextEdit;
class QWidget;
class VeldranPopupWindow;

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
    virtual const veldran::ordered_json *import_metadata_record(const QString &name) const = 0;
    // The Import workspace's paste editor.
    virtual QPlainTextEdit *import_editor() const = 0;
    // The window: the parent of the area's dialogs.
    virtual QWidget *import_dialog_parent() = 0;
    // Runs `popup` over the window as every prompt runs; the popup's result.
    virtual QVariant run_import_popup(VeldranPopupWindow *popup) = 0;
    // Asks for a speaker code: the text entered and whether it was confirmed.
    virtual QPair<QString, bool> ask_unique_speaker_code(const QString &prompt_text, const QString &suggestion) = 0;
    // A notice with OK only.
    virtual void show_import_notice(const QString &message) = 0;
    // A failure to start an import, told as the heavy-operation queue tells its failures.
    virtual void report_import_start_failure(const QString &notice) = 0;
    // The heavy-operation slot "import" is free again.
    virtual void release_import_slot() = 0;
};
