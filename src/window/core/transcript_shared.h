#pragma once

// What the transcript/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_part.h"

struct TranscriptPage;
#include <array>

class QModelIndex;

class Main::TranscriptShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // The Transcript workspace's controls, which other areas restyle and read.
    TranscriptPage &transcript_page() const;

    void fit_transcript_find_count();
    QString _word_list_scope_summary_text = QStringLiteral("Not generated yet");
    // The text the workspace shows or is loading; none while it is empty.
    std::optional<QString> shown_transcript_name() const;
    // The running load's result and hit are dropped unseen; the view stays as it is.
    void drop_file_view_load();
    void load_file_view(const QString &file_name);
    // The text of the current load into the view, and the token a result asked to show.
    void clear_file_view();
    // The find bar's options back off, as in a new window.
    void reset_find_options();
    // A failure of the current load: its timing, diagnostics and toast.
    void handle_file_view_failure();
    // An edited text list item: refused names go back, accepted ones rename the text everywhere.
    void rename_corpus_file(QListWidgetItem *item);
    void refresh_transcript_speaker_chip_styles();
    void open_concordance_result_in_file_view(const QModelIndex &index);
    // The one selected text in the Transcript workspace; false when not exactly one.
    bool show_selected_transcription();
    // The one selected text's transcript to a UTF-8 file the user names.
    bool export_selected_transcript();
    bool edit_selected_corpus_text();
    // One undoable change; false for a text not in the corpus. Throws std::invalid_argument
    // for text with formatting problems, before anything changes.
    bool undo_last_transcript_change();
    bool replace_selected_corpus_text();
    void show_selected_text_information();
    FormattingCheckResults check_selected_corpus_formatting();
    void schedule_speaker_tooltip_statistics();
    QHash<QString, SpeakerCodeReport> _speaker_code_report_cache;
    // Cached hover texts of text files.
    QHash<QString, QString> _corpus_file_tooltip_cache;
    // Per text name: its undo snapshots, oldest first (in memory only).
    veldran::OrderedMap<QString, std::vector<TranscriptUndoSnapshot>> _transcript_undo_history;
};
