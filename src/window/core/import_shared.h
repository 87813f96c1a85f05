#pragma once

// What the import/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class TranscriptReviewDialog;

class Main::ImportShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    std::optional<ImportCandidate> resolve_missing_speaker_attribution(ImportCandidate &candidate);
    // A text's transcript: its lines in table order joined with line feeds.
    QString corpus_text(const QString &file_name) const;
    // Keeps the text and metadata before a change, at most ten per text.
    void record_transcript_undo(const QString &file_name, const QString &reason);
    QStringList get_speaker_names() const;
    void add_speaker_code_items(const QStringList &speaker_names);
    QListWidgetItem *add_corpus_file_item(const QString &file_name);
    // The speaker list's codes, without the no-speaker item.
    QStringList listed_speaker_code_names() const;
    // While an import runs: the recovery copies wait for its end.
    bool project_importing() const;
    // Whether the running import waits on a question about one of its files.
    bool import_question_waiting() const;
    // Whether the running file import was asked to stop, for the crash snapshot.
    bool file_import_cancelling() const;
    // Stops a running file import for good: nothing more of it reaches the corpus.
    void shutdown_file_import();
    // Empties the pasted text and its name, as the workspace's clear button does.
    void clear_imported_text();
    // The corrected text of the last review that continued an import.
    std::optional<QString> _last_reviewed_text;
    // The transcript review dialog, run over the window.
    std::optional<QString> review_transcript(const QString &file_name, const QString &text, const QString &apply_text,
                                             int error_index);
    // The newest review still open whose editor holds text not yet applied; null for none.
    TranscriptReviewDialog *review_with_unapplied_changes() const;
};
