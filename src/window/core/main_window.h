#pragma once

// The program's one main window, and the root its areas are composed in. It joins Qt's
// main window with the generated form, so every widget, layout and action of the form is a
// member under its object name. Each area folder under src/window keeps what only it uses
// in its part (<area>/<area>_part.h) and what the other areas read and call in a class of
// core/ (<area>_shared.h). What stays here are the window's operations, grouped by the area
// whose code runs them, and the virtual members tests override to stand in for slow or
// failing steps. The window calls its own operations.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/concordance_source_record.h"
#include "analysis/index/word_index_cache_key.h"
#include "analysis/index/word_index_data.h"
#include "analysis/sequences/speaker_statistics.h"
#include "appearance/appearance_state.h"
#include "base/cancel_event.h"
#include "base/ordered_map.h"
#include "base/python_json.h"
#include "models/concordance_result_rows.h"
#include "models/csv_export.h"
#include "shell/calm_navigation_rail.h"
#include "shell/keyboard_navigation.h"
#include "shell/shell_owner.h"
#include "storage/import/import_pipeline.h"
#include "storage/vdn_storage.h"
#include "widgets/decision_result.h"
#include "widgets/settings_prompt_owner.h"
#include "window/appearance/component_style_sheets.h"
#include "window/clipboard/clipboard_records.h"
#include "window/concordance/concordance_page_rules.h"
#include "window/concordance/concordance_records.h"
#include "window/core/main_window_form.h"
#include "window/core/required_option.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/core/window_records.h"
#include "window/core/window_state.h"
#include "window/housekeeping/local_data_removal.h"
#include "window/project/recovery_records.h"
#include "window/sequences/sequence_records.h"
#include "window/settings/settings_prompt_access.h"
#include "window/word_list/word_list_records.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QCloseEvent;
class QComboBox;
class QIcon;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QSettings;
class QShowEvent;
class QStandardItem;
class QTableView;
class QTimer;
class QToolButton;
struct QuietGlassControlOptions;
class FileImportJob;
class TranscriptArea;
class VeldranAccentColourPrompt;
class VeldranExportProgressPopup;
class VeldranPopupWindow;
class VeldranTooltipFilter;
class WordIndexCaches;

namespace veldran::analysis_index {
class CorpusWordIndex;
}  // namespace veldran::analysis_index
namespace veldran::window {
struct PendingFileViewHighlight;
}  // namespace veldran::window
namespace veldran::services {
struct UpdateManifest;
}  // namespace veldran::services
namespace veldran::models {
class ClipboardTableModel;
}  // namespace veldran::models
namespace veldran::sequence_analysis {
struct SequencePreparedView;
class SequenceRows;
}  // namespace veldran::sequence_analysis
namespace veldran {
class CorpusStatisticsWorker;
class Worker;
struct WorkerFields;
}  // namespace veldran
namespace veldran::word_list_analysis {
struct WordComparisonPayload;
struct WordListPayload;
}  // namespace veldran::word_list_analysis
namespace veldran::sidebar {
struct FrequencySortKey;
}  // namespace veldran::sidebar

class Main : public QMainWindow,
             public Ui_MainWindow,
             public WindowConstants,
             public WindowContext,
             public ShellOwner,
             public SettingsPromptOwner {
    Q_OBJECT

public:
    // ---- The window: construction, settings, wiring and close -----------------------------------
    // A new handle on the per-user settings store in the platform's own format (an INI
    // file on Linux), organisation and application "VELDRAN": not the application object's
    // organisation, which would name another file. Callers read or write and let it go.
    static std::unique_ptr<QSettings> window_preferences();
    // The shared context the window's areas read.
    QWidget *context_window() override { return this; }
    std::unique_ptr<QSettings> context_preferences() const override;

    using AppearancePreferences = veldran::appearance::AppearancePreferences;

    using AnalysisScope = veldran::window::AnalysisScope;
    // A new scope record for the whole corpus.
    static AnalysisScope default_active_analysis_scope();

    using ConcordanceRequest = veldran::window::ConcordanceRequest;

    // The window starts with `startup_appearance` when given; it is kept for the
    // appearance set-up to pick up. The window stays hidden.
    explicit Main(QWidget *parent = nullptr, std::optional<AppearancePreferences> startup_appearance = std::nullopt);
    ~Main() override;

    // The window's own code of each area (<area>/<area>_part.h): the controls it builds,
    // the state only that area keeps and the helpers only it calls.
    class AppearancePart;
    class ClipboardPart;
    class ConcordancePart;
    class CorpusPart;
    class DiagnosticsPart;
    class HousekeepingPart;
    class ImportPart;
    class MenusPart;
    class ProjectPart;
    class SequencesPart;
    class ServicesPart;
    class SettingsPart;
    class ShellPart;
    class StatisticsPart;
    class TranscriptPart;
    class WordListPart;
    AppearancePart &appearance_part() const;
    ClipboardPart &clipboard_part() const;
    ConcordancePart &concordance_part() const;
    CorpusPart &corpus_part() const;
    DiagnosticsPart &diagnostics_part() const;
    HousekeepingPart &housekeeping_part() const;
    ImportPart &import_part() const;
    MenusPart &menus_part() const;
    ProjectPart &project_part() const;
    SequencesPart &sequences_part() const;
    ServicesPart &services_part() const;
    SettingsPart &settings_part() const;
    ShellPart &shell_part() const;
    StatisticsPart &statistics_part() const;
    TranscriptPart &transcript_part() const;
    WordListPart &word_list_part() const;
    class SharedControls;
    SharedControls &controls() const;
    class EventFilterSteps;
    EventFilterSteps &event_filter_steps() const;
    class WindowClosing;
    WindowClosing &window_closing() const;
    class AppearanceShared;
    AppearanceShared &appearance_shared() const;
    class ClipboardShared;
    ClipboardShared &clipboard_shared() const;
    class ConcordanceShared;
    ConcordanceShared &concordance_shared() const;
    class CorpusShared;
    CorpusShared &corpus_shared() const;
    class DiagnosticsShared;
    DiagnosticsShared &diagnostics_shared() const;
    class HousekeepingShared;
    HousekeepingShared &housekeeping_shared() const;
    class ImportShared;
    ImportShared &import_shared() const;
    class MenusShared;
    MenusShared &menus_shared() const;
    class ProjectShared;
    ProjectShared &project_shared() const;
    class SequencesShared;
    SequencesShared &sequences_shared() const;
    class ServicesShared;
    ServicesShared &services_shared() const;
    class ShellShared;
    ShellShared &shell_shared() const;
    class StatisticsShared;
    StatisticsShared &statistics_shared() const;
    class TranscriptShared;
    TranscriptShared &transcript_shared() const;
    class WordListShared;
    WordListShared &word_list_shared() const;

    // The state record the areas share: the project, the corpus and its revision, the
    // analysis scope, the clipboard model and the clock.
    veldran::window::WindowState shared_state;

    // "Documents" in the home folder when it is a folder, else the home folder.
    static QString default_documents_directory();
    // The user's default folder for file dialogs while it exists.
    std::optional<QString> configured_default_directory() const;
    // Where file dialogs start: the default folder, else the last output folder.
    QString file_dialog_directory() const;

    // Reopen the most recent project at start-up (off unless stored).
    bool reopen_last_project_enabled() const;
    // Offer a crash report after a crashed session (on unless stored).
    bool crash_diagnostics_prompt_enabled() const override;
    // Check for new releases on their own (on unless stored).
    bool automatic_update_checks_enabled() const override;
    void set_automatic_update_checks_enabled(bool enabled);

    // Connects the actions, buttons, lists, tables and timers to their operations, in an
    // order that decides which operation runs first on a shared signal; once, while the
    // window is built.
    void Handel_Buttons();
    // Closes the window through its close event, which decides whether it may close.
    void quit_app();
    // True, after the notice, while no text file is loaded: an analysis must not start.
    bool no_files_uploaded();
    // One ordered chain over every widget the window watches: the first step that takes
    // the event consumes it, otherwise the base class answers.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // ---- corpus/: the corpus, its lists, groups and the analysis scope --------------------------
    static QString transcript_content_hash(const QStringList &lines);
    // The text's block of rows replaced in place; fails with the corpus's not-found error.
    void replace_corpus_rows(const QString &file_name, const QStringList &lines,
                             const veldran::CorpusTablePtr &prepared_rows = nullptr);
    // Everything shown that derives from the corpus follows a change of one text.
    void refresh_after_corpus_change(const QString &file_name,
                                     const std::optional<QStringList> &speaker_names = std::nullopt);

    QListWidgetItem *add_merge_item(QListWidget *list_widget, const QStringList &members,
                                    const QString &name = QString(), const std::optional<QString> &kind = std::nullopt,
                                    const std::optional<QString> &group_id = std::nullopt);
    QString merge_item_text(const QStringList &members, const QString &name = QString(),
                            const QString &kind = QStringLiteral("text"), const QListWidgetItem *item = nullptr) const;
    static QString compact_group_preview(const QStringList &members);
    static QString group_count_text(const QString &kind, int count);
    QListWidgetItem *find_group_by_members(QListWidget *list_widget, const QStringList &members,
                                           const QListWidgetItem *exclude = nullptr) const;
    std::optional<QString> validate_group_name(const QString &name, const QListWidgetItem *exclude = nullptr) const;
    void rename_group_item(QListWidgetItem *item);
    void refresh_create_group_action();

    using SidebarWordEntry = std::pair<QString, std::int64_t>;
    static veldran::sidebar::FrequencySortKey sidebar_frequency_sort_key(const QListWidgetItem *item,
                                                                         bool descending = false);

    // Moves a live control under `parent` and shows it; null stays null.
    static QWidget *_calm_reparent(QWidget *widget, QWidget *parent);
    void set_calm_sidebar_panel(int index, bool sync_legacy = true);
    void _prepare_calm_sidebar_list(QAbstractItemView *list_widget, int minimum_height = 0);

    // Shows the texts page's empty state, raised, while the text list has no item; a
    // corpus that has just become empty returns the scope to the entire corpus.
    void update_corpus_empty_state();

    // The values as texts, empty and repeated ones dropped, first occurrences kept in order.
    static QStringList unique_scope_members(const QStringList &values);
    // The list a mode's scope comes from; an empty mode reads the current record's. Null
    // for "all" and anything unknown.
    QListWidget *active_scope_source_list(const QString &mode = QString()) const;
    // Normalises the record and makes it current; every list but `source_list` loses its
    // selection without a signal.
    void set_active_analysis_scope(const AnalysisScope &scope, QListWidget *source_list = nullptr);
    // The scope field, the next-search mode, the card and the Search button's permission.
    void update_search_scope_options(bool reconcile = true);

    // Phrase, single token or between markers, from the query (none: the query field's).
    void update_search_mode(const std::optional<QString> &query = std::nullopt);
    void update_phrase_status_label();
    // The exclude-exact option is never on.
    void update_exclude_exact_availability();
    // The one place that changes the project's apostrophe rule and mirrors it everywhere.
    void update_apostrophe_setting(bool checked, const QString &source = QString());

    static QString corpus_source_format_label(const std::optional<QString> &source_type);

    static QStringList dropped_local_files(const QMimeData *mime_data);
    void show_corpus_drop_overlay(const QString &message = QStringLiteral("Drop to add to corpus"));

    // ---- import/: importing texts ---------------------------------------------------------------
    using ImportCandidate = veldran::corpus_import::ImportCandidate;
    using ImportOutcome = veldran::corpus_import::ImportOutcome;
    using FormatDiagnostics = std::vector<veldran::text_processing::FormatDiagnostic>;

    // Starts an import of the files in the heavy-operation slot "import" (or queues it):
    // false when nothing was started or queued.
    // Virtual: tests of what reaches an import override it.
    virtual bool start_file_import(const QStringList &files, bool _heavy_claimed = false);
    // Virtual so that tests can hold an import while something else runs.
    virtual FileImportJob *new_file_import_job(const QStringList &files, VeldranExportProgressPopup *popup);

    std::optional<QString> existing_content_name(const QStringList &lines,
                                                 const std::optional<QString> &exclude_name = {});
    QString resolve_formatting_errors(const FormatDiagnostics &errors, const QString &file_name,
                                      const QString &review_text, const QString &source_display_name = {});
    std::pair<QString, std::optional<QString>> ask_missing_speaker_decision(const ImportCandidate &candidate,
                                                                            bool opening = false);
    static QStringList assign_speaker_to_entire_transcript(const QStringList &lines, const QString &code);
    static QStringList transcript_speaker_codes(const QStringList &lines);
    std::optional<ImportCandidate> resolve_speaker_code_conflicts(ImportCandidate &candidate,
                                                                  const std::optional<QString> &replace_name = {});
    // Puts the candidate into the corpus, as a new text or in place of `replace_name`.
    void commit_import_candidate(ImportCandidate candidate, const std::optional<QString> &replace_name = std::nullopt);
    void show_import_summary(const std::vector<ImportOutcome> &outcomes, bool force = false);
    // "Add to corpus": the Import workspace's text under the name in its field, checked
    // and then imported by a pasted import job (or queued with the name and text of now).
    bool start_pasted_import(bool _checked = false, bool _heavy_claimed = false,
                             const std::optional<QString> &file_name = std::nullopt,
                             const std::optional<QString> &file_content = std::nullopt);
    void update_import_clipboard_monitor();
    void schedule_import_clipboard_prefetch();
    void finish_import_clipboard_prefetch();

    // The preparation and speaker-code rules as window operations: each forwards to the
    // import pipeline or area.
    // Safe off the interface thread: only the window's clock is read.
    ImportCandidate prepare_import_candidate(const QString &path,
                                             const veldran::CancelEvent *cancel_event = nullptr) const;
    ImportCandidate prepare_pasted_import_candidate(const QString &file_name, const QString &file_content,
                                                    const veldran::CancelEvent *cancel_event = nullptr) const;
    static void attach_docx_review_locations(FormatDiagnostics &errors, const QStringList &blocks,
                                             const std::vector<QStringList> &wrapped_by_block);
    static QStringList replace_transcript_speaker_code(const QStringList &lines, const QString &old_code,
                                                       const QString &new_code);
    static veldran::corpus_import::SpeakerCodeCheck validate_new_speaker_code(const QString &code,
                                                                              const QStringList &unavailable_codes);
    std::vector<veldran::corpus_import::SpeakerCodeIndexEntry> corpus_speaker_code_index(
        const std::optional<QString> &exclude_file = {}, const std::optional<QStringList> &wanted_codes = {}) const;
    static veldran::CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines,
                                                  const veldran::CancelEvent *cancel_event = nullptr);
    static veldran::corpus_import::NameCheck normalize_corpus_name(const QString &proposed_name);

    // ---- project/: tracking, save, open, recovery copies and recent projects --------------------
    // Unless tracking is suspended: the project is dirty and its revision one higher.
    void mark_project_dirty() override;
    int project_revision() const override { return shared_state._project_revision; }
    // Ends every change of the corpus table: a new corpus revision, the caches derived
    // from the corpus emptied, the word indexes carried over by `index_change` (a mapping
    // with "kind" and that kind's keys) or dropped.
    void mark_corpus_statistics_stale(bool clear = false, const veldran::ordered_json &index_change = {});

    // The recovery copies are the project area's (project/project_area.h): the operations
    // below hand over to it and are described there.
    using RecoveryCandidate = veldran::window::RecoveryCandidate;
    using DamagedRecoveryCopy = veldran::window::DamagedRecoveryCopy;
    using RecoveryCandidates = veldran::window::RecoveryCandidates;
    using RecoveryDecision = veldran::window::RecoveryDecision;
    // Virtual so that tests can make it slow or fail; the window waits for it before it goes.
    virtual void write_recovery_copy(const QString &path, const veldran::storage::ProjectPayload &payload,
                                     const QString &reuse_source);
    static QString recovery_directory();
    static QString normalized_project_path(const std::optional<QString> &path);
    bool create_recovery_snapshot();
    void _consume_recovery_future(bool wait = false);
    bool clear_recovery_snapshot(bool wait = true);
    // Also ends the manual save.
    RecoveryCandidates recovery_candidates(const std::optional<QString> &source_path = std::nullopt);
    RecoveryDecision choose_recovery(const std::optional<QString> &source_path = std::nullopt);

    // The whole project as the storage takes it: lists, groups, clipboard rows and the
    // workspace state, each a copy the window never touches again. The corpus travels
    // beside it, so `corpus_rows` is what the caller passes.
    veldran::storage::ProjectPayload collect_project_payload(const veldran::CorpusTable &corpus_rows = {});
    // Replaces the window's project by the payload's; a failure stops part way and passes
    // the error on. Callers suspend project tracking around it. Virtual: tests of a restore
    // that fails override it.
    virtual void restore_project_payload(const veldran::storage::ProjectPayload &payload);

    // False when the caller must leave the open project alone.
    bool save(bool checked = false, bool wait = false);
    bool save_as(bool checked = false, bool wait = false);
    // The chosen path with the project extension; none when cancelled or when the user
    // declines to replace the file that only the added extension names.
    std::optional<QString> choose_vdn_save_path(bool save_as = false);
    // Opens a project file, asking for one without a path; true when it is now the
    // window's project. A failed restore puts the previous project back. Virtual: tests of
    // what reaches an open override it.
    virtual bool load_state(const std::optional<QString> &filepath = std::nullopt);
    // The storage's load of a project file or recovery copy, on a thread of its own: it
    // touches nothing of the window; `cancel`, set when the window closes, stops it soon.
    // Virtual so that tests can make the read slow or failing.
    virtual veldran::storage::ProjectPayload read_project_file(const QString &path,
                                                               const veldran::storage::LoadOptions &options,
                                                               const veldran::storage::SchemaRules &rules,
                                                               const veldran::CancelEvent &cancel);

    // The stored history, newest first, at most RECENT_PROJECT_LIMIT paths: readable
    // entries only, "~" expanded, doubled separators and "." segments dropped.
    QStringList recent_projects() const;
    // What two paths are compared on: absolute and lexically normalised. Paths on this
    // platform are case-sensitive, so letter case is kept.
    static QString comparable_project_path(const QString &path);
    // Rewrites the history without every entry naming `path`'s project.
    void clear_recent_projects(bool checked = false);

    // What a save does on the save thread; virtual so that tests can make it slow or failing.
    virtual QString write_project_save(const QString &filepath, veldran::storage::ProjectPayload payload,
                                       const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                       const QString &reuse_source);

    // ---- services/: heavy operations, toasts, prompts and the performance record ----------------
    using HeavyOperationStarter = std::function<bool()>;
    bool request_heavy_operation(const QString &key, const QString &display_label, HeavyOperationStarter starter,
                                 bool replace_queued = false);
    bool cancel_queued_heavy_operation(const QString &key, const std::optional<QString> &display_label = std::nullopt);

    // Marks `name` at `stage` as the operation under way outside the heavy-operation queue,
    // so that a crash report names it; finishing it records it as the last action. The
    // status is accepted and not kept.
    void begin_diagnostic_operation(const QString &name, const QString &stage = QStringLiteral("processing"));
    void finish_diagnostic_operation(const QString &name, const QString &status = QStringLiteral("completed"));

    // How many results the operation's workspace holds (the current workspace's without
    // an operation), or none when there is nothing to count.
    std::optional<std::int64_t> diagnostic_result_count(const QString &operation = QString()) const;

    // One component of a file name: NFC, characters file systems refuse become "-", runs
    // of whitespace one blank, blanks and full stops stripped from both ends.
    static QString safe_export_filename_component(const QString &value);
    // "date — project — type — query.csv" within 240 UTF-8 bytes, the query and then the
    // project dropped whole when the name is longer. `now` defaults to the local time.
    QString suggested_csv_filename(const QString &export_type, const QString &query = QString(),
                                   const std::optional<QDateTime> &now = std::nullopt) const;
    QString suggested_xlsx_filename(const QString &export_type,
                                    const std::optional<QDateTime> &now = std::nullopt) const;

    void show_toast(const QString &message, double duration_ms = 3000) override;

    // Phase names and seconds, in the order given.
    using PerformancePhases = std::vector<std::pair<QString, double>>;
    // Keeps one content-free timing record (the last 200 are kept), shows it for its
    // workspace (or as the global entry) when `display`, appends it to the performance log
    // and returns it. `project_path` names the project file to measure instead of the
    // open one.
    veldran::ordered_json record_performance(const QString &operation, double elapsed_seconds,
                                             const PerformancePhases &phases = {}, bool success = true,
                                             const QString &project_path = QString(), bool display = true,
                                             std::optional<double> result_count = std::nullopt);

    using FlipButtonDefinition = veldran::window::FlipButtonDefinition;

    QListWidget *corpus_file_list() const override;
    QListWidget *speaker_code_list() const override;
    // The window's tooltip filter, whose popup the table delegates show cut-off cell texts
    // in; null before it is installed and after the window let it go.
    VeldranTooltipFilter *veldran_tooltip_filter() const override;

    QMessageBox::StandardButton show_standard_message(int icon, const QString &title, const QString &text) override;
    QMessageBox::StandardButton show_notice(const QString &title, const QString &text,
                                            int icon = QMessageBox::Information,
                                            bool emphasize_statement = true) override;
    QMessageBox::StandardButton ask_yes_no(const QString &title, const QString &text,
                                           QMessageBox::StandardButton default_result = QMessageBox::No);
    QVariant request_decision(const QString &title, const QString &statement, const QString &information = QString(),
                              const PromptActions &actions = {}, const QVariant &default_result = QVariant(),
                              const QVariant &escape_result = QVariant(),
                              const QString &icon = QStringLiteral("question"));
    void foresee_decisions(const QString &title, const QStringList &statements, const PromptActions &actions,
                           const QVariant &default_result, const QVariant &escape_result, const QString &icon);
    QVariant show_expandable_summary(const QString &title, const QString &statement,
                                     const QString &information = QString(), const QString &details = QString(),
                                     const PromptActions &actions = {}, const QVariant &default_result = QVariant(),
                                     const QVariant &escape_result = QVariant(),
                                     int icon = QMessageBox::Information) override;
    QPair<QString, bool> request_text_input(const QString &title, const QString &prompt_text,
                                            const QString &text = QString(),
                                            QLineEdit::EchoMode echo_mode = QLineEdit::Normal);
    QPair<QString, bool> request_unique_speaker_code(const QString &prompt_text, const QString &text = QString());
    static QString notice_icon_name(int icon);
    QVariant execute_veldran_popup(VeldranPopupWindow *popup, QWidget *focus_widget = nullptr, bool keep_popup = false);
    using PromptAnswerer = std::function<void(VeldranPopupWindow &)>;

    // ---- diagnostics/: crash reports ------------------------------------------------------------
    // The crash session and the report sends are the diagnostics area's: the operations
    // below hand over to it and are described there.
    static QString crash_diagnostics_directory();
    static QString crash_diagnostics_session_marker();
    static QString _safe_crash_report_time();
    static void _write_json_atomically(const QString &destination, const veldran::ordered_json &payload);
    // The readable text of a crash report; throws veldran::Error when the report is off
    // its shape.
    static QString crash_diagnostic_text(const veldran::ordered_json &report);
    bool offer_pending_crash_diagnostic();
    // Records a failed background run for the crash diagnostics.
    void note_background_failure(const QString &operation, const QString &error_type,
                                 const QVariantList &stack = QVariantList());
    // The count of a results model over all its pages; none without a model.
    static std::optional<std::int64_t> _diagnostic_model_count(const QAbstractItemModel *model);
    // The diagnostic key of an operation name: stripped, case-folded, blanks as "_", then
    // one of the known keys or "unknown".
    static QString _diagnostic_operation_name(const QString &value);

    // ---- The word indexes the analyses share ----------------------------------------------------
    // The word indexes and corpus totals the analyses share, their writers and the cleanup.
    WordIndexCaches &word_index_caches() { return *_word_index_caches; }
    static QString analysis_cache_directory();

    using WordIndexPtr = veldran::window::WordIndexPtr;
    using CorpusTotals = veldran::window::CorpusTotals;  // total words, distinct words

    using WordListAnalysisOptions = veldran::window::WordListAnalysisOptions;
    using WordListGenerationScope = veldran::window::WordListGenerationScope;
    using BaselineHandOver = veldran::window::BaselineHandOver;
    using WordListRequest = veldran::window::WordListRequest;

    // Revision first, then the rules; without options, the visible ones.
    veldran::analysis_index::CacheKey word_list_baseline_cache_key(
        const std::optional<WordListAnalysisOptions> &options = std::nullopt) const;
    BaselineHandOver word_list_baseline_worker_options(
        const std::optional<WordListAnalysisOptions> &options = std::nullopt);

    // The corpus's SHA-256 identity from the text list, stored content hashes, speaker
    // codes and row count (no transcript is read); none when a text has no valid hash or
    // the corpus is empty. `file_name_aliases` maps a listed name to the name to use.
    std::optional<QString> corpus_word_index_signature(
        const std::optional<QHash<QString, QString>> &file_name_aliases = std::nullopt) const;

    // Before a corpus change: loads the project's saved index when none of the current
    // revision is cached, so there is one to carry. True when one is cached afterwards.
    bool prepare_word_indexes_for_corpus_change(
        const std::optional<QHash<QString, QString>> &file_name_aliases = std::nullopt);

    // The writers' bodies, run on the writer's own thread: write_index and write_postings.
    // Virtual so that tests can make a write slow or fail; an override must let its
    // writes end before its own members go (shutdown_word_count_index_cache).
    virtual bool run_index_write(veldran::analysis_index::CorpusWordIndex &index,
                                 const veldran::analysis_index::CacheKey &requested_key, const QString &path,
                                 const QString &signature);
    virtual bool run_postings_write(veldran::analysis_index::CorpusWordIndex &index, const QStringList &tokens);

    // ---- concordance/: search, results, context and order ---------------------------------------
    using ConcordanceSearchOptions = veldran::window::ConcordanceSearchOptions;
    // Makes the worker of one search: the table-model worker. Virtual so that tests can
    // hold a search or make it fail.
    virtual veldran::Worker *new_concordance_worker(const veldran::WorkerFields &fields);

    // Starts one search on a fresh thread, or queues it behind the heavy operation that
    // runs: true when it waits (or the window closes), false when its thread started.
    bool populate_table(const QString &patt, const veldran::CorpusTablePtr &corpus,
                        const std::optional<QStringList> &file_names, const std::optional<QStringList> &sp_names,
                        std::optional<bool> include_comments = std::nullopt,
                        std::optional<ConcordanceSearchOptions> search_options = std::nullopt,
                        bool _heavy_claimed = false);
    Q_SLOT void handle_analysis_worker_failure(const QString &operation, const QString &error_type,
                                               const QVariantList &stack);
    Q_SLOT void receive_concordance_results(qint64 request_id, qint64 token_count, double seconds,
                                            QObject *result_model);
    Q_SLOT void update_concordance_screen(qint64 token_count, double seconds, QAbstractItemModel *model);
    // Empties and deletes each model once, proxies with their sources.
    static void release_result_models(const std::vector<QAbstractItemModel *> &models = {});
    // Takes the view's model off it first, then releases it and `models`.
    static void dispose_result_models(QAbstractItemView *view, const std::vector<QAbstractItemModel *> &models = {});
    void cancel_concordance_browse(bool clear_pending = true);

    void set_completed_search_scope(const QString &summary, const QStringList &details, const QString &detail_kind,
                                    const QString &mode, const QVariant &merge_tab = QVariant());
    static QString scope_preview_tooltip(const QString &heading, const std::optional<QStringList> &details,
                                         const QString &detail_kind, bool click_for_more = false);
    static void select_list_items_by_text(QListWidget *list_widget, const std::optional<QStringList> &selected_texts);

    void update_concordance_search_action(std::optional<bool> has_scope = std::nullopt,
                                          std::optional<bool> has_query = std::nullopt,
                                          std::optional<bool> valid_markers = std::nullopt);

    // The word list's type-ahead keys as window operations.
    static QString normalized_word_list_typeahead_text(const QString &value);
    // Over code points: a character beyond the BMP is one edit.
    static int word_list_typeahead_edit_distance(const QString &left, const QString &right);

    void schedule_word_list_browse_search(QListWidgetItem *current, QListWidgetItem *_previous = nullptr);

    // The match combo offers the choices of the query (word or phrase) and shows the state.
    void _configure_calm_match_modes();
    void _sync_calm_match_combo();
    // Pager, header and actions bar follow the results model, its checks and the queue.
    void sync_concordance_pager();
    void sync_calm_results_actions();
    bool show_calm_concordance_export_menu();
    bool handle_calm_select_results_button();
    void refresh_calm_context_width_button();
    void set_calm_context_popover_mode(const QString &mode, bool focus_value = true);

    void concordance_column_resized();
    static veldran::window::ColumnWidths scaled_concordance_column_widths(
        const veldran::window::ColumnProportions &proportions, int available_width);

    using CompletedSearchScope = veldran::window::CompletedSearchScope;

    // The single entry point of every change of the shown context; `mode` "words",
    // "characters" or none (apply the current unit again).
    bool update_context_results(const std::optional<QString> &mode = std::nullopt);

    void reorder_concordance_rows(std::optional<int> column = std::nullopt, Qt::SortOrder order = Qt::AscendingOrder);

    // ---- word_list/: the word list and its comparison -------------------------------------------
    // True when started or queued; false when the corpus is empty.
    bool word_list(std::optional<WordListRequest> request = std::nullopt, bool _heavy_claimed = false);
    // The same three for a connection from the worker's own signals: the sender is the worker.
    Q_SLOT void handle_word_list_generation_progress_signal(int value);
    Q_SLOT void handle_word_list_result_signal(
        qint64 unique_words, qint64 total_words, const QStringList &word_list,
        const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &payload);
    Q_SLOT void handle_word_list_comparison_result_signal(
        const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
        const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &payload);
    Q_SLOT void finish_word_list_thread();
    // The run's worker; tests put a scripted one in its place.
    virtual veldran::Worker *new_word_list_worker(const veldran::WorkerFields &fields);

    Q_SLOT void update_word_list(qint64 unique_words, qint64 total_words, const QStringList &word_list,
                                 const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &payload);

    void schedule_word_list_option_refresh(bool _checked = false);

    // The sidebar list a mode's selection is made in; none for "all" or an unknown mode.
    // An empty mode means the current one.
    QListWidget *word_list_scope_target(const QString &mode = QString()) const;
    void guide_word_list_scope_selection(const QString &mode = QString());
    // A hover text given, even an empty one, marks the summary as having details.
    void set_word_list_scope_summary(const QString &text, const std::optional<QString> &tooltip_value = std::nullopt);

    void apply_word_list_view_filters(bool refresh_sidebar = true, bool sort_model = true);

    using WordListComparisonEntry = veldran::window::WordListComparisonEntry;
    // Asks which two entries to compare; none when the chooser was cancelled.
    virtual std::optional<std::pair<int, int>> choose_word_list_comparison(
        const std::vector<WordListComparisonEntry> &entries);
    bool run_word_list_comparison(const WordListComparisonEntry &scope_a, const WordListComparisonEntry &scope_b,
                                  bool _heavy_claimed = false);
    Q_SLOT void update_word_list_comparison(
        const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
        const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &payload);

    // ---- sequences/: recurring sequences --------------------------------------------------------
    using SequenceGenerationScope = veldran::window::SequenceGenerationScope;
    using SequenceRequest = veldran::window::SequenceRequest;

    void mark_sequence_generation_stale();
    // Returns true when a run started or waits in the queue, false for an empty corpus,
    // none when the click was ignored, cancelled a run or withdrew a waiting one.
    std::optional<bool> generate_sequences(bool heavy_claimed = false,
                                           const std::optional<SequenceRequest> &request = std::nullopt);
    // A run is known by its number: a late signal of a replaced (maybe deleted) worker
    // carries the number of its own run. None closes whatever run is current. A worker's
    // own cancel is only ever set from here, together with the area's cancel flag, so
    // the flag answers for it without touching a worker its thread may be deleting.
    void finish_sequence_cancellation(std::optional<std::uint64_t> run = std::nullopt);
    Q_SLOT void update_sequences(
        qint64 unique, qint64 total,
        const std::shared_ptr<const veldran::sequence_analysis::SequencePreparedView> &prepared,
        const std::shared_ptr<const veldran::sequence_analysis::SequenceRows> &rows);
    Q_SLOT void finish_sequence_thread();
    void finish_sequence_elapsed_time(std::optional<qint64> result_count = std::nullopt);
    void apply_sequence_filters();
    // Builds the run's worker; a test subclass may hand out one it controls.
    virtual veldran::Worker *new_sequence_worker(const veldran::WorkerFields &fields);

    // ---- statistics/: corpus statistics ---------------------------------------------------------
    QTableView *_new_statistics_table(QWidget *parent, bool main = false);
    static QStandardItem *_statistics_item(const QString &display, const QVariant &value = QVariant());
    void _install_statistics_model(const QString &kind, QAbstractItemModel *model, int sort_column = 1);
    // False: a current result is only shown again; true: every call computes.
    std::optional<bool> generate_corpus_statistics(
        bool force = false, bool heavy_claimed = false,
        const std::optional<veldran::CorpusTablePtr> &request_table = std::nullopt, int request_revision = 0,
        bool request_apostrophe = false);
    void refresh_corpus_statistics();
    void finish_statistics_elapsed_time(bool success = true);
    void update_statistics_status_indicator(const QString &state = QString(), const QString &status = QString());
    bool show_statistics_export_menu();
    // Builds the run's worker; a test subclass may hand out one it controls.
    virtual veldran::CorpusStatisticsWorker *new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows,
                                                                          int revision, bool keep_apostrophe_forms);

    // ---- transcript/: the Transcript workspace and text commands --------------------------------
    // Where a result's hit lies (TranscriptArea).
    using PendingFileViewHighlight = veldran::window::PendingFileViewHighlight;
    void file_view();
    void load_selected_file_when_file_view_opens();
    Q_SLOT void update_file_view(qint64 number_of_lines, qint64 number_of_words, qint64 number_of_unique_words,
                                 const QStringList &speaker_names, const QString &file_data);
    Q_SLOT void finish_file_view_thread();
    // The worker of one load; tests stand in slow or failing ones.
    virtual veldran::Worker *new_file_view_worker(veldran::WorkerFields fields);
    // A new list with every element equal to `old_name` (exactly) replaced.
    static QStringList renamed_file_selection(const QStringList &selection, const QString &old_name,
                                              const QString &new_name);
    // Writes the text as UTF-8 in one atomic step: a failed write leaves no partial file.
    static void write_transcript_export(const QString &destination, const QString &text);
    // The UTF-16 offset within `line_text` of the occurrence of `token` whose preceding
    // text best matches `left_context`; none when the token does not occur.
    static std::optional<int> matching_token_offset(const QString &line_text, const QString &token,
                                                    const QString &left_context = QString());
    void update_file_view_search_matches();
    void apply_file_view_highlights(bool scroll_to_current = false);

    void show_file_view_context_popover(const QPoint &global_position, const QPoint &viewport_position) override;

    // The open-file dialog; tests answer it by overriding.
    virtual QString choose_open_file(const QString &title, const QString &directory, const QString &filter);
    // The review popup at that problem; true only when the corrected text was applied.
    bool review_and_apply_corpus_file(const QString &file_name, int error_index = 0);
    // Problems per checked text, in the order the names were given.
    using FormattingCheckResults = veldran::OrderedMap<QString, FormatDiagnostics>;
    FormattingCheckResults check_corpus_file_names(const QStringList &file_names, bool always_summary = false);

    // A new list with every element equal to `old_code` after full case folding replaced.
    static QStringList renamed_speaker_selection(const QStringList &selection, const QString &old_code,
                                                 const QString &new_code);
    static std::optional<QStringList> renamed_speaker_selection(const std::optional<QStringList> &selection,
                                                                const QString &old_code, const QString &new_code);
    using SpeakerCodeReport = veldran::window::SpeakerCodeReport;
    bool prompt_rename_speaker_code(QListWidgetItem *item);
    // The texts holding "[code]" outside comments and how often; one cached answer.
    bool rename_speaker_code_everywhere(const QString &old_code, const QString &new_code,
                                        const std::optional<QStringList> &affected_files = std::nullopt,
                                        const std::optional<std::int64_t> &occurrences = std::nullopt);

    QString speaker_code_tooltip(const QString &speaker_code, bool no_speaker = false) override;
    QString corpus_file_tooltip(const QString &file_name) override;
    // What a build runs on its thread; it must not touch the window, which may be gone.
    // Tests make builds slow or failing by overriding.
    using SpeakerStatisticsBuilder =
        std::function<std::optional<veldran::speaker_statistics::SpeakerTooltipStatisticsMap>(
            const veldran::CorpusTablePtr &corpus_rows, bool keep_apostrophes,
            const veldran::CancelEvent *cancel_event)>;
    virtual SpeakerStatisticsBuilder speaker_statistics_builder() const;

    // ---- clipboard/: the clipboard and table exports --------------------------------------------
    bool export_model_to_csv(QAbstractItemModel *model, const QString &suggested_filename,
                             const veldran::models::CsvExportOptions &options = veldran::models::CsvExportOptions(),
                             const QString &empty_message = QStringLiteral("There are no results to export."),
                             std::function<void()> success_callback = {});
    bool export_clipboard(bool selected_only = false, bool clear_after_success = false);
    static veldran::models::CsvSnapshot model_csv_snapshot(
        QAbstractItemModel *model,
        const veldran::models::CsvExportOptions &options = veldran::models::CsvExportOptions());
    static void write_csv_atomic(const QString &destination, const QStringList &headers,
                                 const std::vector<QStringList> &rows);
    bool start_csv_export_job(const QString &operation_key, QAbstractItemModel *model, const QString &destination,
                              const veldran::models::CsvExportOptions &options = veldran::models::CsvExportOptions(),
                              std::function<void()> success_callback = {});
    // Qt's save dialog over the window: title, starting path and filter give the chosen
    // path, or "" when cancelled; `confirm_overwrite` false leaves the question of an
    // existing file to the caller. Test hook: tests answer the dialog by overriding.
    virtual QString choose_save_file(const QString &title, const QString &path, const QString &filter,
                                     bool confirm_overwrite = true);

    Q_SLOT void update_clipboard(veldran::models::ClipboardTableModel *target_model, bool refresh_appearance = true);
    void update_calm_clipboard_count();
    void update_clipboard_empty_state();
    void sync_clipboard_pager();
    void schedule_clipboard_size_refresh();
    static QString format_clipboard_size(std::optional<std::int64_t> byte_count);
    static std::int64_t estimated_clipboard_items_bytes(const QList<const QStandardItem *> &items);
    static int model_column(const QAbstractItemModel *model, const QString &header, const QStringList &aliases = {});
    using ClipboardSourceItem = veldran::window::ClipboardSourceItem;
    using ClipboardRowValues = veldran::window::ClipboardRowValues;
    using ClipboardRowKey = veldran::window::ClipboardRowKey;
    ClipboardRowValues concordance_clipboard_values(QAbstractItemModel *model, std::int64_t row,
                                                    bool result_row = false) const;
    veldran::ordered_json concordance_clipboard_record(QAbstractItemModel *model, std::int64_t row,
                                                       bool result_row = false) const;
    ClipboardRowKey clipboard_row_key(
        QAbstractItemModel *model, std::int64_t row, bool result_row = false,
        const std::optional<QStringList> &values = std::nullopt,
        const std::optional<std::vector<std::optional<ClipboardSourceItem>>> &source_items = std::nullopt) const;
    bool clear_clipboard(bool confirm = true,
                         const QString &completion_message = QStringLiteral("VELDRAN Clipboard cleared."));
    void add_concordance_rows_to_clipboard(const veldran::models::ConcordanceResultRows &rows,
                                           bool reset_checks = false, bool result_rows = false);
    bool start_clipboard_add_job(QAbstractItemModel *source_model, const veldran::models::ConcordanceResultRows &rows,
                                 bool reset_checks = false, bool result_rows = false);

    // ---- appearance/: appearance, popups and style sheets ---------------------------------------
    // Standard tooltips take the field, ink and border surface roles of the current mode
    // and visual style.
    void apply_tooltip_appearance() override;

    // "light" when the application's window colour has an HSL lightness of 128 or more, or
    // when there is no application object; else "dark".
    static QString system_default_appearance_mode();
    // The stored mode ("dark" or "light", else the system's), custom accent and visual
    // style; read before any window exists.
    static AppearancePreferences stored_appearance_preferences();

    // card, ink, muted, border, the highlighted item's fill and text, for every popup
    // surface of the window.
    std::optional<PopupSurfaceColours> popup_surface_colours() const override;
    // Styles a menu in full when its look would change, else only renews its rounded clip.
    void style_popup_menu(QMenu *menu) override;
    // The masks use no window state; the popups reach them through the owner interface.
    static void apply_popup_menu_mask(QMenu *menu);
    void renew_popup_menu_mask(QMenu *menu) override;
    // The point at which the menu lies `margin` inside the available area of the screen
    // of `requested_position`; a menu that fits is fixed to its wanted size.
    QPoint popup_menu_position(QMenu *menu, const QPoint &requested_position, int margin = 8);
    // The combo box's list as a rounded card on an invisible, clipped container.
    void style_combo_popup(QComboBox *combo) override;
    static void apply_combo_popup_container_mask(QWidget *container);
    void renew_combo_popup_container_mask(QWidget *container) override;

    // The mode painting code uses; every result but "light" paints dark.
    QString effective_appearance_mode() const override;
    // The window's visual style as stored.
    QString visual_style() const override;
    // The accent roles of the current accent, style and mode, computed afresh.
    veldran::appearance::AccentColors accent_colors() const override;
    // The surface roles of the window's style; `light` none follows the effective mode.
    veldran::appearance::SurfaceRoles appearance_surface_roles(std::optional<bool> light = std::nullopt) const override;
    std::optional<QString> appearance_key() const override;

    // The colour rules, icons and style sheets as window operations: each forwards to the
    // appearance layer. The static blend_colors comes from ShellOwner.
    static std::optional<QString> normalize_custom_accent(const QVariant &value);
    static std::optional<QString> normalize_custom_accent(const QString &value);
    static QString normalize_visual_style(const QVariant &value);
    static QString normalize_visual_style(const QString &value);
    static QColor readable_text_color(const QColor &background);
    static QIcon calm_search_option_icon(const QString &kind, const QColor &off_colour, const QColor &on_colour);
    static QIcon calm_import_action_icon(const QString &kind, const QColor &colour);
    static std::vector<QColor> curated_accent_palette();
    static QString transparent_light_control_style(const QWidget *widget, const QString &existing_style);
    // The key the next appearance pass compares with the last one; none or "" takes the
    // window's mode.
    veldran::appearance::AppearanceSignature _appearance_signature(
        const std::optional<QString> &mode = std::nullopt) const;
    template <typename T>
    using RequiredOption = veldran::window::RequiredOption<T>;
    using QuietGlassControlOptions = ::QuietGlassControlOptions;
    static QString quiet_glass_control_qss(const QStringList &object_names, const QuietGlassControlOptions &options);

    // Applies an appearance to the whole window in one pass; a pass whose mode, accent and
    // style equal the last one's only sets the check marks (and stores the preferences
    // when `persist`), unless `force`. A mode other than "dark" and "light" is "dark".
    void apply_appearance(const QString &mode, bool persist = true, bool force = false);
    // The Settings prompt on its General page.
    void show_settings(bool checked = false);
    // Runs the Settings prompt and applies and stores the appearance chosen there.
    void choose_accent_color(bool checked = false, const QString &initial_page = QStringLiteral("appearance"));

    using SettingsChoice = ::SettingsChoice;

    // The live sheet of `widget` derived from its dark sheet for the current appearance.
    QString themed_stylesheet(const QString &dark_style, const QWidget *widget = nullptr) const;
    QString light_component_style(const QWidget *widget, const QString &existing_style = QString()) const;
    // Text and matched-token colours of a result model (proxies unwrapped); item models
    // cell by cell.
    void apply_model_appearance(QAbstractItemModel *model, std::optional<int> token_column = std::nullopt);
    void update_matched_token_highlighting();

    // ---- settings/: the Settings prompt ---------------------------------------------------------
    std::optional<SettingsChoice> accent_color_dialog_choice(
        const QString &initial_page = QStringLiteral("appearance"));
    // Builds the prompt accent_color_dialog_choice runs, owned by the window. Virtual so
    // that tests can watch what a run asks of the prompt.
    virtual VeldranAccentColourPrompt *create_settings_prompt(const QColor &initial, const QString &base_mode,
                                                              bool custom_accent, const QString &visual_style,
                                                              const QString &initial_page);

    static std::unique_ptr<QSettings> picker_settings();
    void save_picker_custom_colours() override;
    void clear_picker_custom_colours(QWidget *dialog) override;

    // ---- housekeeping/: local data and update checks --------------------------------------------
    using RemovalResult = veldran::housekeeping::RemovalResult;
    // `root` and everything below it; links are deleted as links and never followed.
    static RemovalResult _remove_private_storage_tree(const QString &root);
    // Deletes one file or link, or one empty folder: 0 or the errno. Virtual so that tests
    // can make an item undeletable whoever runs them.
    virtual int remove_local_data_item(const QString &path, bool folder);

    using LocalDataClearingReport = veldran::housekeeping::LocalDataClearingReport;
    // Asks which data to clear, clears it and tells the outcome; none when nothing was chosen.
    std::optional<LocalDataClearingReport> show_clear_local_research_data_prompt(
        SettingsPromptAccess *settings_dialog = nullptr);

    // The update check and the offer are the housekeeping area's: the operations below
    // hand over to it and are described there.
    bool automatic_update_check_is_due(std::optional<double> now = std::nullopt) const;
    void remember_update_check_time(std::optional<double> checked_at = std::nullopt);
    bool check_for_updates(bool checked = false);
    bool start_update_check(bool automatic = false);
    // Virtual so that tests can watch the close run it, or make it fail.
    virtual void shutdown_update_checker();
    bool set_available_update(const veldran::services::UpdateManifest &manifest, bool persist = true,
                              bool respect_suppression = true);
    bool update_notification_suppressed(const veldran::services::UpdateManifest &manifest,
                                        std::optional<double> now = std::nullopt);
    bool snooze_available_update(double days = 1);
    bool open_available_update_page(bool checked = false);
    // The wall clock and the desktop hand-over the area reads; virtual for the tests.
    virtual double update_clock_seconds() const;
    virtual bool open_update_address(const QUrl &url);

    // ---- shell/: rail, workspaces and toolbar ---------------------------------------------------
    void set_toolbar_popup_visual_state(QToolButton *button, const QString &state = QStringLiteral("rest"));
    void show_appearance_menu(bool checked = false);
    void show_check_formatting_menu(bool checked = false);

    static void _set_roving_button_focus(const veldran::shell::WidgetList &buttons, int active_index);

    int workspace_tab_for_key(const std::optional<QString> &key, int fallback = 0) const;
    // The sidebar and the displayed page get the cached workspace sheet with their root
    // rule and page sheet; unless `force`, a root whose sheet already equals it is left.
    // With `pages_themed_after`, the pages whose own themes follow in the same pass (and
    // set their sheets) are left to them.
    void _apply_current_calm_workspace_theme_qss(bool force = false, bool pages_themed_after = false);

    // ---- menus/: desktop menus and help ---------------------------------------------------------

    using WindowsMenuStripOptions = veldran::window::WindowsMenuStripOptions;
    void configure_windows_menu_strip(const WindowsMenuStripOptions &options);
    static QWidget *focused_command_target(const QString &method_name);
    void toggle_window_zoom(bool checked = false);
    void center_window_on_current_screen(bool checked = false);
    void show_main_window(bool checked = false);
    void toggle_menu_full_screen(bool checked = false);
    bool remove_native_full_screen_menu_icon();

    // The about card over the window; always QMessageBox::Ok.
    QVariant show_keyboard_shortcuts(bool _checked = false);

    bool show_problem_report(bool _checked = false);
    static QString problem_report_category_label(const veldran::ordered_json &category);

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;
    // The first showing applies the appearance once more, forced.
    void showEvent(QShowEvent *event) override;

signals:
    // ---- Main window core: signals ----------------------------------------------------------
    // The word-index cache cleanup thread has stored its report on the window.
    void analysisCacheCleanupFinished();
    // The speaker tooltip statistics thread has finished: corpus revision, apostrophe rule
    // and the statistics (an empty value when computing them failed).
    void speakerTooltipStatisticsReady(int corpus_revision, bool keep_apostrophe_forms, const QVariant &statistics);

private:
    // The parts, the shared interfaces and the window's own steps, made before everything
    // else and gone last (main_window.cpp).
    struct Composition;
    std::unique_ptr<Composition> _composition;

    // The areas' own classes, each reaching the window through its host adapter. The
    // services are made first and go last: every other area reaches them.
    class ImportHostAdapter;

    // What the crash snapshot reads of the running work, the workspace state's entries
    // (which read and set controls of every workspace) and the project commands' own steps.
    struct DiagnosticProbes;
    class ProjectState;
    struct ProjectCommands;

    using TranscriptUndoSnapshot = veldran::window::TranscriptUndoSnapshot;

    // Set once the close stopped the analyses: whatever a run still sends is dropped.
    bool _analyses_shut_down = false;
    // Set while the window is destroyed: no tracked signal reaches its half-gone state.
    // Kept on the window itself, whose storage outlives every member: the children go
    // after the members, and what they send on the way reads this first.
    bool _window_destroying = false;
    class WordIndexCachesHostAdapter;
    std::unique_ptr<WordIndexCaches> _word_index_caches;

    friend class FileImportJob;
    friend class PastedImportJob;
    // Probes the protected event handlers too.
    friend class TestMainDeclarations;
};
