#pragma once

// The window's own code of the transcript: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::TranscriptPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    QPointer<QLineEdit> file_view_find_field;
    QPointer<QToolButton> btn_file_view_speakers_arrow;
    // The area that owns the transcript's loading and reading state.
    TranscriptArea &transcript_area() { return *_transcript_area; }
    std::unique_ptr<TranscriptArea> _transcript_area;
    void configure_file_view_display();
    // The text of the current load into the view, and the token a result asked to show.
    void show_file_view_text(const QString &file_data);
    void rebuild_file_view_speaker_chips(const QStringList &speaker_names);
    // Shows as many chip rows as the inspector has room for; again whenever it is shown or
    // resized.
    void fit_speaker_chip_area();
    QString transcript_speaker_chip_stylesheet() const;
    void move_file_view_search(int direction);
    bool prompt_go_to_file_view_line();
    bool go_to_file_view_line(qint64 line_number);
    // One undoable change; false for a text not in the corpus. Throws std::invalid_argument
    // for text with formatting problems, before anything changes.
    bool apply_corpus_text_changes(const QString &file_name, const QString &text);
    FormattingCheckResults check_entire_corpus_formatting();
    // The texts holding "[code]" outside comments and how often; one cached answer.
    SpeakerCodeReport speaker_code_corpus_report(const QString &code);
    std::unique_ptr<TranscriptArea> make_transcript_area();

    // The chosen export path with ".txt" appended unless its name already ends so.
    static QString transcript_export_path(const QString &chosen);
    // The non-overlapping matches of `query` in `text`, as UTF-16 (start, end) pairs.
    static QVector<QPair<int, int>> file_view_find_matches(const QString &text, const QString &query,
                                                           bool case_sensitive, bool whole_word);

    void focus_file_view_search();

private:
    const TranscriptArea &transcript_area() const { return *_transcript_area; }
    void configure_calm_transcript_workspace();
    void highlight_file_view_token(const PendingFileViewHighlight &target);
};
