#pragma once

// What the import area needs of the rest of the window beyond the shared context: the
// corpus list with its revision and metadata, which the duplicate step's index is built
// from, and the Import workspace's editor, whose words the footer counts.

#include "base/python_json.h"

#include <QString>

class QPlainTextEdit;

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
};
