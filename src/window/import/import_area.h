#pragma once

// The import area: the running file import, the timings the Import workspace's footer
// shows, the footer's word count and the clipboard watch beside the editor, and the
// indexes every imported text is checked against (the listed texts by name and content,
// the corpus's speaker codes). The window runs the chain's prompts and the commit.

#include "base/ordered_map.h"
#include "storage/import/import_pipeline.h"
#include "window/import/import_page.h"
#include "worker/release_elsewhere.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

// The names of a list once each, in their order, blank ones left out. A code shared by
// most of a large corpus lists thousands of texts, once per question, and each question
// lists the texts of the one before it and the texts added since: a list that begins with
// one listed lately is taken on from where that one ended.
class DistinctNameLists {
public:
    const QStringList &of(const veldran::corpus_import::ListedNames &names);

private:
    struct Listed {
        veldran::corpus_import::ListedNames from;
        QStringList kept;
        // The flat table of the places in `from` of the names kept, and those places.
        std::vector<int> seen;
        std::vector<int> kept_at;
    };
    // Enough for the codes most texts of a corpus share, each asked about in turn.
    static constexpr std::size_t KEPT_LISTS = 32;
    static void take_on(Listed &listed, const veldran::corpus_import::ListedNames &names);
    std::vector<Listed> lists_;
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
    // The file dialog of "Add files", then the import of the files chosen.
    bool upload_files();
    // Closing and clearing all data stop a running import silently.
    void shutdown_file_import_job();
    // While one lives, the chain's steps ask about the current file of `job`: a cancel
    // pressed while one of its questions waits means the file is no longer added, so the
    // steps ask nothing more of it.
    class QuestionedImport {
    public:
        QuestionedImport(ImportArea &area, QObject *job) : _area(area), _before(area._questioned_import)
        {
            area._questioned_import = job;
        }
        ~QuestionedImport() { _area._questioned_import = _before; }
        QuestionedImport(const QuestionedImport &) = delete;
        QuestionedImport &operator=(const QuestionedImport &) = delete;

    private:
        ImportArea &_area;
        QPointer<QObject> _before;
    };

    // While set, the handler takes the import summaries instead of the prompt; the release
    // smoke test silences them with one that does nothing.
    using SummaryHandler =
        std::function<void(const std::vector<veldran::corpus_import::ImportOutcome> &outcomes, bool force)>;
    SummaryHandler &summary_handler() { return _summary_handler; }

    // ---- The workspace ---------------------------------------------------------------------

    using FormatDiagnostics = std::vector<veldran::text_processing::FormatDiagnostic>;
    // The form's editor becomes the line-numbered one; then the page becomes one card of
    // toolbar, editor and footer.
    void configure_text_editor();
    void configure_workspace();
    // Empties the name field and the editor and forgets the timings.
    void clear_imported_text();
    // Locks the workspace's inputs while an import runs.
    void set_controls_busy(bool busy);
    // The text in the workspace with the chosen problem selected.
    void prepare_text_review(const QString &file_name, const QString &text, const FormatDiagnostics &errors,
                             int focus_error_index = 0);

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
    // Whether `code` of the incoming text names the same person as `existing_code` of
    // `existing_files`: ("same", corpus spelling), ("different", none) or ("cancel", none).
    std::pair<QString, std::optional<QString>> ask_speaker_code_identity(
        const QString &code, const QString &existing_code, const veldran::corpus_import::ListedNames &existing_files,
        const veldran::corpus_import::ImportCandidate &candidate);
    // The statement that question opens with.
    QString speaker_code_identity_statement(const QString &code,
                                            const veldran::corpus_import::ListedNames &existing_files,
                                            const veldran::corpus_import::ImportCandidate &candidate);
    // The statements that question is about to be asked with, made ready meanwhile.
    void foresee_speaker_code_identity(const QStringList &statements);
    // A new code for the incoming person, or none when the user gives up.
    std::optional<QString> choose_new_speaker_code(const QString &incoming_code, const QStringList &unavailable);
    // The corpus text named like `proposed_name` under full case folding, in its own spelling.
    std::optional<QString> existing_file_name(const QString &proposed_name) const;

    // ---- The steps every imported text passes ---------------------------------------------------

    using ImportCandidate = veldran::corpus_import::ImportCandidate;
    // The first other corpus text with the lines' content hash; missing stored hashes of
    // the texts looked at are stored on the way (without marking the project dirty).
    std::optional<QString> existing_content_name(const QStringList &lines,
                                                 const std::optional<QString> &exclude_name = std::nullopt);
    // The duplicate step: the candidate to go on with and the text it replaces, or none.
    std::optional<std::pair<ImportCandidate, std::optional<QString>>> resolve_external_import_conflict(
        ImportCandidate candidate);
    // "import" or "cancel"; an accepted review leaves its text as the host's last
    // reviewed text.
    QString resolve_formatting_errors(const FormatDiagnostics &errors, const QString &file_name,
                                      const QString &review_text, const QString &source_display_name = QString());
    // After the formatting step said "import": the reviewed lines when there are, and the
    // formatting flags of the metadata.
    void apply_reviewed_text(ImportCandidate &candidate);
    // The missing attribution step: the candidate to go on with (a changed copy when the
    // user was asked), or none when cancelled. Only cache keys land on `candidate`.
    std::optional<ImportCandidate> resolve_missing_speaker_attribution(ImportCandidate &candidate);
    // "assign" with the validated code, "without" or "cancel". `opening` says that only the
    // text before the first code lacks a speaker; the prompts read the same either way.
    std::pair<QString, std::optional<QString>> ask_missing_speaker_decision(const ImportCandidate &candidate,
                                                                            bool opening = false);
    // The speaker code conflict step, as the missing attribution step. With
    // `hold_resolutions`, the resolutions wait in the candidate for its commit, which puts
    // them last into the text's metadata, rather than going into the metadata at once.
    std::optional<ImportCandidate> resolve_speaker_code_conflicts(
        ImportCandidate &candidate, const std::optional<QString> &replace_name = std::nullopt,
        bool hold_resolutions = false);
    // The same chain on this thread, without cancel or progress; none for no files.
    std::optional<std::vector<veldran::corpus_import::ImportOutcome>> import_text_files(const QStringList &files);
    // The summary of the texts an import took and left, unless the summary handler takes it.
    void show_import_summary(const std::vector<veldran::corpus_import::ImportOutcome> &outcomes, bool force = false);
    // The speaker codes of the current corpus with the texts that carry them.
    std::vector<veldran::corpus_import::SpeakerCodeIndexEntry> corpus_speaker_code_index(
        const std::optional<QString> &exclude_file = std::nullopt,
        const std::optional<QStringList> &wanted_codes = std::nullopt) const;

    // ---- What every imported text is checked against ---------------------------------------

    // The index of the listed texts for the corpus as it is now, built again when the
    // corpus revision or the list's length moved on.
    const ListedTextIndex &listed_text_index() const;
    // After a commit that moved the corpus on from `revision_before`, appending `appended`:
    // the index follows the append, or is dropped when anything else changed.
    void carry_listed_text_index(int revision_before, const std::optional<QString> &appended);
    // The stored hashes changed outside the index.
    void forget_listed_text_index() { _listed_text_index.reset(); }
    // The content hash of these lines. An imported text is hashed for the duplicate check
    // and again for its record at the commit, mostly with the very lines it was checked
    // with: those are hashed once.
    QString content_hash(const QStringList &lines) const;
    // Takes `hash` as the content hash of these very lines.
    void remember_content_hash(const QStringList &lines, const QString &hash) const;
    // The corpus's speaker codes, carried from table to table: every imported text asks
    // about its codes, and reading the whole corpus for each would grow with the corpus.
    veldran::corpus_import::CorpusSpeakerCodeIndex &speaker_code_index() const { return _speaker_code_index; }

    // ---- The views of the corpus while an import runs ----------------------------------------

    // How often at most the views follow the texts an import adds.
    static constexpr int CORPUS_VIEWS_INTERVAL_MS = 100;
    // From now on until the end below, a change of the corpus's views refreshes them at
    // once when the last refresh was at least the interval ago, and otherwise once the
    // interval is over: each text of an import refreshed the search scope and emptied the
    // results and the word list again, which took much of each text's commit.
    void begin_coalesced_corpus_views();
    // Runs the refresh held back, if any, and refreshes at once again from now on. An
    // import ends here before its summary or its cancel's notice.
    void end_coalesced_corpus_views();
    // The corpus's views are to follow a change: `refresh` runs now or, while coalescing,
    // possibly later, in place of any held back before.
    void corpus_views_changed(std::function<void()> refresh);

    // Whether a question of `job`'s file may be on screen now.
    bool questioning_for(const QObject *job) const { return _questioned_import == job; }

private:
    // The questioned import has been cancelled since its file's steps began.
    bool questioned_import_cancelled() const;
    // Holds `lines` as the lines last hashed, the lines held before let go off this thread.
    void hold_hashed_lines(const QStringList &lines) const;

    ImportHost &_host;
    ImportPage _page;
    // The receiver of the area's connections and the parent of its timers and helper
    // process: they end with the area, before the window's children go.
    std::unique_ptr<QObject> _receiver;
    QPointer<QObject> _file_import_job;
    QPointer<QObject> _questioned_import;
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
    bool _coalescing_corpus_views = false;
    // The latest refresh held back, and the time since the last one ran.
    std::function<void()> _held_corpus_views;
    QElapsedTimer _since_corpus_views;
    QTimer *_corpus_views_timer = nullptr;
    mutable std::optional<ListedTextIndex> _listed_text_index;
    mutable veldran::corpus_import::CorpusSpeakerCodeIndex _speaker_code_index;
    // The lines last hashed, held so that their data cannot change or go while kept.
    mutable QStringList _hashed_lines;
    mutable veldran::ReleaseBatch<QStringList> _released_lines;
    mutable QString _hashed_value;
    veldran::window::DistinctNameLists _distinct_names;
};
