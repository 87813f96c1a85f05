#pragma once

// The Transcript workspace's loading and reading state: which text is on show, the load
// that fills the view and the threads of loads it replaced, the hit a result asked to show,
// and the find matches and zoom the reader set. The window builds the workspace, starts the
// loads and shows what they deliver.

#include "window/transcript/transcript_host.h"
#include "window/transcript/transcript_page.h"

#include "analysis/text/transcript_validation.h"
#include "base/ordered_map.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QThread>
#include <QVector>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class WindowContext;

namespace veldran::window {

// Where a result's hit lies: the row's text, line number, token and left context, and the
// token's offsets within the line when the row has them.
struct PendingFileViewHighlight {
    QString source;
    qint64 line = 0;
    QString token;
    QString left_context;
    std::optional<qint64> start;
    std::optional<qint64> end;
};

}  // namespace veldran::window

class TranscriptArea {
public:
    using PendingFileViewHighlight = veldran::window::PendingFileViewHighlight;

    using SpeakerTooltipKey = TranscriptHost::SpeakerTooltipKey;
    using SpeakerStatisticsBuilder = TranscriptHost::SpeakerStatisticsBuilder;
    // The hover figures of one speaker code.
    struct SpeakerTooltipFigures {
        QString name;  // the code as first written
        std::int64_t words = 0;
        std::int64_t turns = 0;
        std::int64_t files = 0;
    };

    TranscriptArea(WindowContext &context, std::unique_ptr<TranscriptHost> host);
    ~TranscriptArea();
    TranscriptArea(const TranscriptArea &) = delete;
    TranscriptArea &operator=(const TranscriptArea &) = delete;

    // The workspace's controls that only the transcript reads.
    TranscriptPage &page() { return _page; }

    // ---- The text on show and its load ---------------------------------------------------

    // The text the workspace shows or is loading; none while it is empty.
    std::optional<QString> &active_file_name() { return _active_file_view_name; }
    const std::optional<QString> &active_file_name() const { return _active_file_view_name; }
    // The hit to show once the text it lies in is on show; taken when shown.
    std::optional<PendingFileViewHighlight> &pending_highlight() { return _pending_file_view_highlight; }
    const std::optional<PendingFileViewHighlight> &pending_highlight() const { return _pending_file_view_highlight; }
    // When the current load started on the steady clock; none while nothing loads.
    std::optional<qint64> &load_started_at_ns() { return _file_view_started_at_ns; }
    // The current load's worker failed; the thread's end reports it.
    bool failure_pending() const { return _file_view_failure_pending; }
    void set_failure_pending(bool pending) { _file_view_failure_pending = pending; }
    QPointer<QThread> &load_thread() { return file_view_thread; }
    const QPointer<QThread> &load_thread() const { return file_view_thread; }
    QPointer<QObject> &load_worker() { return file_view_worker; }
    // Each load's number; a result or failure of any other load is dropped unseen.
    quint64 &load_id() { return _file_view_load_id; }
    quint64 load_id() const { return _file_view_load_id; }
    // The current load's text, shown ahead of its counts.
    std::optional<QString> &early_text() { return _file_view_early_text; }
    // Threads of replaced loads still ending on their own; closing waits for them.
    QList<QPointer<QThread>> &ending_threads() { return _file_view_threads; }
    const QList<QPointer<QThread>> &ending_threads() const { return _file_view_threads; }
    // A new load number, so the running load's result is dropped, and no load or hit pending.
    void drop_current_load();
    // Waits for every load's thread, still delivering their blocking failure reports.
    void shutdown_load_threads();

    // The text's name in bold as the workspace's title, and in full as its tooltip.
    void show_title(const QString &file_name);

    // ---- The right-click panel --------------------------------------------------------------

    // The logical line under the click, for "copy line"; none off the text.
    std::optional<QString> &context_line_text() { return _file_view_context_line_text; }
    // Where the panel opens once the mouse button is released.
    QPoint &pending_context_position() { return _pending_file_view_context_position; }
    // Builds the panel (Copy, Copy Line, Edit Transcript) over the central widget, hidden.
    void configure_context_panel();
    // A right-click on the view: the line under it is kept, and the panel opens where it
    // was once the right button is up, so the release does not choose an entry.
    void request_context_panel(const QPoint &global_position, const QPoint &viewport_position);
    // The whole logical line under a viewport point, whichever wrapped row it is on; none
    // off the text or below its last line.
    std::optional<QString> line_at(const QPoint &position) const;
    // The text on show in the review popup; a notice instead when none is on show or it
    // left the corpus. True only when the corrected text was applied.
    bool edit_shown_transcript();
    // Opens the header's speakers popover below its button (above it when the screen ends
    // first), or closes it when open.
    void toggle_speakers_popover();

    // ---- The text list's summaries -------------------------------------------------------

    // Problems per checked text, in the order the names were given.
    using FormattingCheckResults =
        veldran::OrderedMap<QString, std::vector<veldran::text_processing::FormatDiagnostic>>;
    // The fifteen detail lines of the information summary.
    QStringList text_information_lines(const QString &file_name) const;
    // Which texts passed and which need review; "Review Problems" opens the review popup of
    // each text that needs it, in turn.
    void show_formatting_summary(const QStringList &valid, const QStringList &problematic,
                                 const FormattingCheckResults &results);

    // ---- Find and zoom -------------------------------------------------------------------

    // Up to this many matches are all highlighted; past it, those on and near the screen,
    // this many lines either side of it.
    static constexpr int FIND_HIGHLIGHTS_EVERYWHERE = 2000;
    static constexpr int FIND_HIGHLIGHT_MARGIN_BLOCKS = 200;
    // The find field's matches in the text on show, as UTF-16 (start, end) pairs, and the
    // current one; -1 when none is current.
    QVector<QPair<int, int>> &find_matches() { return _file_view_find_matches; }
    const QVector<QPair<int, int>> &find_matches() const { return _file_view_find_matches; }
    int &find_index() { return _file_view_find_index; }
    int find_index() const { return _file_view_find_index; }
    // The line a result or "go to line" moved to, painted until the next move.
    std::optional<QTextEdit::ExtraSelection> &navigation_selection() { return _file_view_navigation_selection; }
    const std::optional<QTextEdit::ExtraSelection> &navigation_selection() const
    {
        return _file_view_navigation_selection;
    }
    // The view's font size at 100 %, known once the view was first zoomed.
    std::optional<double> &zoom_base_size() { return _file_view_zoom_base_size; }
    const std::optional<double> &zoom_base_size() const { return _file_view_zoom_base_size; }
    int &zoom_percent() { return _file_view_zoom_percent; }
    int zoom_percent() const { return _file_view_zoom_percent; }
    // "current / total" of the find matches beside the find field.
    void update_find_count();
    // Steps the view's font by `step` percent of its first size, kept within 50 % and 200 %.
    void adjust_zoom(int step);
    void reset_zoom();
    // Go to Line is offered while the view has text.
    void sync_go_to_line();

    // ---- The speakers' hover figures -------------------------------------------------------

    // A build starts when the timer fires; each announced build is taken if still current.
    void connect_speaker_figures();
    // Forgets the figures and cancels a running build; a corpus with rows builds anew
    // once the timer fires.
    void schedule_speaker_figures();
    void shutdown_speaker_figures();
    // Waits for the builds cancelled as their window went, as the application's end does.
    static void wait_for_speaker_figures_left_running();
    // The hover text of a speaker code; while the corpus on show has no figures yet, a
    // build is scheduled unless one runs, and the text says they are being prepared.
    QString speaker_code_tooltip(const QString &speaker_code, bool no_speaker);
    // Finished figures per speaker code (stripped and case-folded).
    veldran::OrderedMap<QString, SpeakerTooltipFigures> &speaker_figures() { return _speaker_tooltip_statistics; }
    // What the finished figures and the running build were counted for.
    std::optional<SpeakerTooltipKey> &speaker_figures_key() { return _speaker_tooltip_statistics_key; }
    std::optional<SpeakerTooltipKey> &speaker_figures_build_key() { return _speaker_tooltip_build_key; }
    const std::shared_ptr<veldran::CancelEvent> &speaker_figures_cancel_event() const
    {
        return _speaker_tooltip_cancel_event;
    }
    const QPointer<QThread> &speaker_figures_thread() const { return _speaker_tooltip_thread; }
    QTimer *speaker_figures_timer() const { return _speaker_tooltip_timer; }
    // "1 word", "12,345 words": the count in grouped digits and its noun.
    static QString counted(std::int64_t count, const char *singular, const char *plural);

private:
    // Cancels a running build and leaves it to the application's end to wait for.
    void let_speaker_figures_go();

    // Shows `percent` on the reset button; each step button is offered while it can step.
    void set_zoom(int percent);
    void show_context_panel_after_release();
    void copy_selection_from_context_panel();
    void copy_line_from_context_panel();
    // The line to the clipboard, with a toast; nothing for an empty or missing line.
    void copy_line(const std::optional<QString> &line_text);
    void edit_from_context_panel();
    void start_speaker_figures();
    void finish_speaker_figures(int revision, bool keep_apostrophes, const QVariant &statistics);

    WindowContext &_context;
    std::unique_ptr<TranscriptHost> _host;
    TranscriptPage _page;
    std::optional<QString> _active_file_view_name;
    std::optional<PendingFileViewHighlight> _pending_file_view_highlight;
    std::optional<qint64> _file_view_started_at_ns;
    bool _file_view_failure_pending = false;
    QPointer<QThread> file_view_thread;
    QPointer<QObject> file_view_worker;
    quint64 _file_view_load_id = 0;
    std::optional<QString> _file_view_early_text;
    QList<QPointer<QThread>> _file_view_threads;
    QVector<QPair<int, int>> _file_view_find_matches;
    int _file_view_find_index = -1;
    std::optional<QTextEdit::ExtraSelection> _file_view_navigation_selection;
    std::optional<double> _file_view_zoom_base_size;
    int _file_view_zoom_percent = 100;
    std::optional<QString> _file_view_context_line_text;
    QPoint _pending_file_view_context_position;

    veldran::OrderedMap<QString, SpeakerTooltipFigures> _speaker_tooltip_statistics;
    std::optional<SpeakerTooltipKey> _speaker_tooltip_statistics_key;
    std::optional<SpeakerTooltipKey> _speaker_tooltip_build_key;
    std::shared_ptr<veldran::CancelEvent> _speaker_tooltip_cancel_event;
    QPointer<QThread> _speaker_tooltip_thread;
    QTimer *_speaker_tooltip_timer = nullptr;
};
