#pragma once

// The import area: the running file import, the timings the Import workspace's footer
// shows, the footer's word count and the clipboard watch beside the editor, and the
// indexes every imported text is checked against (the listed texts by name and content,
// the corpus's speaker codes). The window runs the chain's prompts and the commit.

#include "base/ordered_map.h"
#include "storage/import/import_pipeline.h"
#include "window/import/import_page.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ImportHost;
class QFrame;
class QMimeData;
class QObject;
class QProcess;
class QTabWidget;
class QTimer;
class QWidget;

namespace veldran::window {

// The listed texts by folded name and by stored content hash, each in list order, for one
// corpus revision: every imported file tests its name and content against every text. A
// commit that appends a text carries the index over to the new revision.
struct ListedTextIndex {
    int corpus_revision = -1;
    int listed = 0;
    QHash<QString, QString> by_folded_name;
    std::unordered_map<std::string, std::vector<QString>> by_content_hash;
    // Some listed text has no stored hash yet: contents are then compared by a scan.
    bool hashes_complete = true;
};

}  // namespace veldran::window

class ImportArea {
public:
    using ListedTextIndex = veldran::window::ListedTextIndex;
    using PhaseTimes = veldran::OrderedMap<QString, double>;

    explicit ImportArea(ImportHost &host);
    ImportArea(const ImportArea &) = delete;
    ImportArea &operator=(const ImportArea &) = delete;
    ~ImportArea();

    // The workspace's controls that only the import reads.
    ImportPage &page() { return _page; }

    // ---- The running import --------------------------------------------------------------

    // The file or pasted import job while one runs; it clears itself when released.
    QPointer<QObject> &file_import_job() { return _file_import_job; }
    const QPointer<QObject> &file_import_job() const { return _file_import_job; }

    // While set, the handler takes the import summaries instead of the prompt; the release
    // smoke test silences them with one that does nothing.
    using SummaryHandler =
        std::function<void(const std::vector<veldran::corpus_import::ImportOutcome> &outcomes, bool force)>;
    SummaryHandler &summary_handler() { return _summary_handler; }

    // ---- The footer: timings and word count ---------------------------------------------------

    std::optional<double> &last_paste_seconds() { return _last_import_paste_seconds; }
    std::optional<double> &last_elapsed_seconds() { return _last_import_elapsed_seconds; }
    PhaseTimes &last_phase_times() { return _last_import_phase_times; }
    // No paste or import timed: the footer shows dashes once updated.
    void forget_timings();
    // A paste into the editor took `elapsed_seconds`; the last import's time is forgotten.
    void record_paste_time(double elapsed_seconds);
    // A pasted import ended after `elapsed_seconds` (none: cancelled, the footer stays as
    // it was), `waited` of them in its prompts, which the footer leaves out.
    void finish_pasted_timing(std::optional<double> elapsed_seconds, double waited);
    // The timing line and its breakdown tooltip from the timings kept.
    void update_time_label();
    // The footer under the editor, in `card`: its labels land on the page.
    QFrame *build_footer(QWidget *card);
    // Follows the editor: its text for the word count, its pastes for the timing line.
    void connect_editor();
    // Texts of 100,000 characters or more are counted once typing pauses.
    void schedule_word_count_update();
    void update_word_count();
    QTimer *word_count_timer() const { return _import_word_count_timer; }

    // ---- The clipboard watch ------------------------------------------------------------------
    // Pre-fetching the clipboard in a helper process only pays off on a platform whose
    // clipboard reads block; here the watch is set up and connected but never runs, and a
    // paste reads the clipboard the ordinary way.

    // Sets the watch up; switching `workspaces` looks at it again.
    void configure_clipboard_prefetch(QTabWidget *workspaces);
    void update_clipboard_monitor();
    void clipboard_changed();
    void schedule_clipboard_prefetch();
    void poll_clipboard();
    void finish_clipboard_prefetch();
    QTimer *clipboard_watch_timer() const { return _import_clipboard_watch_timer; }
    QProcess *clipboard_prefetch_process() const { return _import_clipboard_prefetch_process; }
    bool clipboard_prefetch_pending() const { return _import_clipboard_prefetch_pending; }
    const QMimeData *clipboard_mime_identity() const { return _import_clipboard_mime_identity; }

    // ---- The chain's own steps ------------------------------------------------------------

    using FormatDiagnostics = std::vector<veldran::text_processing::FormatDiagnostic>;
    // The formatting error prompt's answer: "review", "import" or "cancel", with the
    // problem selected.
    struct FormattingErrorChoice {
        QString action;
        int selected_error_index = 0;
    };

    // Runs the starter of a request the heavy-operation slot granted at once: a starter
    // that declines or fails frees the slot, and a failure is told as the queue tells it.
    bool run_claimed_starter(const QString &display_label, const std::function<bool()> &starter);
    // The formatting error dialog over the window.
    FormattingErrorChoice ask_formatting_error_choice(const FormatDiagnostics &errors, const QString &source_name);
    // A new code for the incoming person, or none when the user gives up.
    std::optional<QString> choose_new_speaker_code(const QString &incoming_code, const QStringList &unavailable);
    // The corpus text named like `proposed_name` under full case folding, in its own spelling.
    std::optional<QString> existing_file_name(const QString &proposed_name) const;

    // ---- What every imported text is checked against ---------------------------------------

    // The index of the listed texts for the corpus as it is now, built again when the
    // corpus revision or the list's length moved on.
    const ListedTextIndex &listed_text_index() const;
    // After a commit that moved the corpus on from `revision_before`, appending `appended`:
    // the index follows the append, or is dropped when anything else changed.
    void carry_listed_text_index(int revision_before, const std::optional<QString> &appended);
    // The stored hashes changed outside the index.
    void forget_listed_text_index() { _listed_text_index.reset(); }
    // The corpus's speaker codes, carried from table to table: every imported text asks
    // about its codes, and reading the whole corpus for each would grow with the corpus.
    veldran::corpus_import::CorpusSpeakerCodeIndex &speaker_code_index() const { return _speaker_code_index; }

private:
    ImportHost &_host;
    ImportPage _page;
    // The receiver of the area's connections and the parent of its timers and helper
    // process: they end with the area, before the window's children go.
    std::unique_ptr<QObject> _receiver;
    QPointer<QObject> _file_import_job;
    SummaryHandler _summary_handler;
    std::optional<double> _last_import_paste_seconds;
    std::optional<double> _last_import_elapsed_seconds;
    PhaseTimes _last_import_phase_times;
    QTimer *_import_word_count_timer = nullptr;
    QProcess *_import_clipboard_prefetch_process = nullptr;
    bool _import_clipboard_prefetch_pending = false;
    QTimer *_import_clipboard_watch_timer = nullptr;
    // The clipboard's current data object, by identity only.
    const QMimeData *_import_clipboard_mime_identity = nullptr;
    mutable std::optional<ListedTextIndex> _listed_text_index;
    mutable veldran::corpus_import::CorpusSpeakerCodeIndex _speaker_code_index;
};
