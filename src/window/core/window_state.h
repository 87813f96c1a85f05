#pragma once

// The state record the window's areas share: the project, the corpus and its revision,
// the analysis scope, the clipboard model and the clock. Every area reads it through
// `Main::shared_state`; the area that changes a value is the one that owns that change.

#include "analysis/corpus/corpus_table.h"
#include "base/ordered_map.h"
#include "base/python_json.h"
#include "window/core/import_metadata_record.h"
#include "window/core/window_records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace veldran::models {
class ClipboardTableModel;
}  // namespace veldran::models

namespace veldran::window {

struct WindowState {
    // Project.
    std::optional<QString> veldran_file_name;  // none for a project never saved
    bool project_dirty = false;
    // While set, changes do not mark the project dirty: during construction and while a
    // project is restored.
    bool _project_tracking_suspended = true;
    std::optional<int> _last_saved_corpus_revision;
    // One higher for each change that marks the project dirty.
    int _project_revision = 0;

    // Corpus data. The corpus is one row per transcript line, replaced as a whole on every
    // change, so the snapshot a background task holds never changes under it.
    veldran::CorpusTablePtr combined_files_lines = veldran::empty_corpus_table();
    // Per text name: its import metadata record (source format, content hash, ...).
    veldran::OrderedMap<QString, ImportMetadataRecord> import_metadata;
    // The corpus-wide apostrophe rule: keep a word with an apostrophe as one token.
    bool keep_apostrophe_forms = false;
    // The corpus's speaker codes, in first-appearance order.
    QStringList actual_speaker_code_names;
    int _corpus_revision = 0;
    // Every rename of a text this session, old name then new, in order: a search that read
    // the corpus before one hands back the old name.
    QVector<QPair<QString, QString>> _text_renames;
    // Every corpus-wide rename of a speaker code this session, old code then new.
    QVector<QPair<QString, QString>> _speaker_renames;

    // The analysis scope and the selection it was made from.
    AnalysisScope active_analysis_scope;
    std::array<std::optional<QStringList>, 2> active_selection;
    // The sidebar lists are being synchronised to the scope; their selection signals are
    // ignored meanwhile.
    bool _syncing_active_selection = false;
    // The texts and speakers the last concordance search and word list ran on (none: all),
    // kept with the project and renamed with the texts and codes they name.
    std::optional<QStringList> conc_selected_files;
    std::optional<QStringList> conc_selected_speakers;
    std::optional<QStringList> wordlist_selected_files;
    std::optional<QStringList> wordlist_selected_speakers;

    // The window's one clipboard model, made at construction and never replaced: emptying
    // it swaps its store, so connections to it stay valid.
    veldran::models::ClipboardTableModel *table_results_to_export_model = nullptr;

    // The local date and time; tests fix it.
    std::function<QDateTime()> _local_now = [] { return QDateTime::currentDateTime(); };
};

}  // namespace veldran::window
