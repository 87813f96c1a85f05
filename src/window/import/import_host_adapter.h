#pragma once

// The window's side of the import area's host: the corpus list, its revision and metadata,
// and the Import workspace's editor, lent from the window's own members.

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

private:
    Main &_window;
};
