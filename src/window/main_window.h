#pragma once

// The program's one main window. It joins Qt's main window with the generated form, so
// every widget, layout and action of the form is a member under its object name, and it
// holds the shared state of the interface thread that the features read from one another.
// Declarations are grouped by the area that owns them.

#include "analysis/corpus/corpus_table.h"
#include "base/veldran_brand.h"
#include "window/main_window_form.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QStandardItemModel;
class QTimer;

class Main : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT

public:
    // ---- Main window core: class constants -------------------------------------------

    // The native accent colour, the base of the accent roles while no custom accent is chosen.
    static inline const QString VELDRAN_ACCENT_COLOR = QString::fromLatin1(::VELDRAN_ACCENT_COLOR);
    // Relative luminance above which text on a background is black, else white.
    static constexpr double CONTRAST_TEXT_LUMINANCE_CROSSOVER = 0.179;
    static constexpr int RECOVERY_INTERVAL_MS = 60000;
    static constexpr int RECOVERY_IDLE_DELAY_MS = 5000;
    static constexpr int RECENT_PROJECT_LIMIT = 10;
    static constexpr int AUTOMATIC_UPDATE_CHECK_INTERVAL_SECONDS = 86400;
    static constexpr int AUTOMATIC_UPDATE_LAUNCH_DELAY_MS = 10000;
    static constexpr int ANALYSIS_CACHE_CLEANUP_LAUNCH_DELAY_MS = 2000;

    // ---- Main window core: the settings store and its keys -----------------------------

    static inline const QString WINDOW_GEOMETRY_KEY = QStringLiteral("window/geometry");
    static inline const QString WINDOW_MAXIMIZED_KEY = QStringLiteral("window/maximized");
    static inline const QString LAST_OUTPUT_DIRECTORY_KEY = QStringLiteral("files/last_output_directory");
    static inline const QString DEFAULT_FILE_DIRECTORY_KEY = QStringLiteral("files/default_directory");
    static inline const QString RECENT_PROJECTS_KEY = QStringLiteral("files/recent_projects");
    static inline const QString REOPEN_LAST_PROJECT_KEY = QStringLiteral("startup/reopen_last_project");
    static inline const QString CRASH_DIAGNOSTICS_PROMPT_KEY = QStringLiteral("privacy/ask_after_crash");
    static inline const QString AUTOMATIC_UPDATE_CHECK_KEY = QStringLiteral("updates/automatic_check_enabled");
    static inline const QString LAST_UPDATE_CHECK_KEY = QStringLiteral("updates/last_check_epoch");
    static inline const QString AVAILABLE_UPDATE_MANIFEST_KEY = QStringLiteral("updates/available_manifest");
    static inline const QString UPDATE_REMIND_AFTER_KEY = QStringLiteral("updates/remind_after_epoch");
    static inline const QString UPDATE_SNOOZED_VERSION_KEY = QStringLiteral("updates/snoozed_version");
    static inline const QString UPDATE_SKIPPED_VERSION_KEY = QStringLiteral("updates/skipped_version");
    static inline const QString APPEARANCE_MODE_KEY = QStringLiteral("appearance/preferred_mode");
    static inline const QString APPEARANCE_ACCENT_KEY = QStringLiteral("appearance/preferred_accent_colour");
    static inline const QString APPEARANCE_STYLE_KEY = QStringLiteral("appearance/preferred_visual_style");
    static inline const QString WINDOWS_MENU_PREVIEW_KEY = QStringLiteral("development/windows_menu_preview");
    static inline const QString CONCORDANCE_COLUMN_PROPORTIONS_KEY =
        QStringLiteral("concordance/result_column_proportions");

    // A new handle on the per-user settings store in the platform's own format (an INI
    // file on Linux), organisation and application "VELDRAN": not the application object's
    // organisation, which would name another file. Callers read or write and let it go.
    static std::unique_ptr<QSettings> window_preferences();

    // The store may hand back a boolean or a text, so each kind of flag has its own rule.
    // Start-up, privacy and update options: a boolean as stored; anything else is on when
    // its text, stripped and case-folded, is "1", "true", "yes" or "on". A missing value
    // gives `missing`.
    static bool stored_option_enabled(const QVariant &value, bool missing);
    // "window/maximized": on when the text, case-folded but not stripped, is "1", "true"
    // or "yes"; off when missing.
    static bool stored_window_maximized(const QVariant &value);
    // "development/windows_menu_preview": off only when the text, case-folded but not
    // stripped, is "0", "false", "off" or "no"; on when missing.
    static bool stored_windows_menu_preview(const QVariant &value);
    // The flag stored under one of the five flag keys, by that key's rule and default.
    // Any other key reads as off.
    static bool stored_flag(const QSettings &store, const QString &key);
    // A stored list of texts: a single text is a list of one (that is how the INI store
    // returns a one-element list), any other value that is no list is empty.
    static QStringList stored_text_list(const QVariant &value);
    // The recent project paths as stored: blank entries and paths without the project
    // extension are skipped, at most RECENT_PROJECT_LIMIT are taken, most recent first.
    static QStringList stored_recent_projects(const QVariant &value);

    // ---- Main window core: construction and window surface ---------------------------

    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    // No background is painted behind the window's contents, so translucent parts of the
    // window's own chrome show through.
    void apply_veldran_window_surface();

    // ---- Project ------------------------------------------------------------------------

    std::optional<QString> veldran_file_name;  // none for a project never saved
    bool project_dirty = false;
    std::optional<int> project_upgraded_from;
    // While set, changes do not mark the project dirty: during construction and while a
    // project is restored.
    bool _project_tracking_suspended = true;
    // The corpus-wide apostrophe rule: keep a word with an apostrophe as one token.
    bool keep_apostrophe_forms = false;

    // ---- Recovery copies -------------------------------------------------------------

    // 32 lower-case hexadecimal digits of a fresh random UUID; names the recovery copy of
    // a project that has no file yet.
    QString _recovery_session_id;
    std::optional<QString> _recovery_snapshot_path;
    int _last_recovery_revision = -1;
    std::optional<int> _recovery_inflight_revision;

    // ---- Manual save -----------------------------------------------------------------

    // Enabled states of the save actions, kept while a save disables them.
    QHash<QString, bool> _manual_save_action_states;
    bool _last_manual_save_success = false;

    // ---- Problem reports and diagnostics ---------------------------------------------

    std::optional<QString> _problem_report_draft;
    // Diagnostic key of the operation last begun, claimed or ended.
    QString _last_diagnostic_action = QStringLiteral("none");

    // ---- Heavy-operation queue ---------------------------------------------------------

    struct HeavyOperationActive {
        QString key;
        QString label;
        QString stage;
        double started_at = 0.0;  // seconds of the monotonic clock
    };
    struct HeavyOperationWaiting {
        QString key;
        QString label;
        // Starts the operation with the inputs captured when it was requested; false when
        // the operation declined to start.
        std::function<bool()> starter;
    };
    std::optional<HeavyOperationActive> _heavy_operation_active;
    std::deque<HeavyOperationWaiting> _heavy_operation_queue;
    bool _heavy_operation_shutting_down = false;

    // ---- Performance records -------------------------------------------------------------

    // Timing text and tooltip shown per workspace key.
    QHash<QString, QPair<QString, QString>> _performance_display_by_workspace;
    std::optional<QString> _global_performance_display;
    // From VELDRAN_PERFORMANCE_LOG, read once here: stripped, "~" expanded; none when blank.
    std::optional<QString> _performance_log_path;

    // ---- Revisions -----------------------------------------------------------------------

    int _project_revision = 0;
    int _corpus_revision = 0;
    std::optional<int> _last_saved_corpus_revision;

    // ---- Speaker caches --------------------------------------------------------------------

    // Text files per speaker code, for narrowing searches by speaker.
    QHash<QString, QStringList> _speaker_scope_file_cache;
    // -1 never matches a corpus revision, so the first use builds the cache.
    int _speaker_scope_file_cache_revision = -1;

    // ---- Concordance request ---------------------------------------------------------------

    int _concordance_request_id = 0;
    bool _concordance_request_active = false;
    std::optional<int> _concordance_completion_request_id;
    bool _concordance_cancel_pending = false;
    bool _concordance_failure_pending = false;
    bool _queued_concordance_search = false;
    std::optional<QString> _pending_word_concordance_token;
    std::optional<int> _concordance_progressive_request_id;

    // ---- Word list ---------------------------------------------------------------------------

    bool _word_list_keyboard_navigating = false;
    bool _word_list_cancel_pending = false;
    bool _word_list_restart_requested = false;
    QString _word_list_typeahead_text = QStringLiteral("");

    // ---- Timers ------------------------------------------------------------------------------
    // Each has the window as parent and is never started by the constructor: the feature
    // that owns it connects its timeout and starts it when there is work to collect.

    QTimer *_context_token_timer = nullptr;                // 25 ms, repeating: word-context preparation
    QTimer *_crash_report_send_timer = nullptr;            // 50 ms, repeating: crash report sending
    QTimer *_problem_report_send_timer = nullptr;          // 50 ms, repeating: problem report sending
    QTimer *_crash_diagnostics_heartbeat_timer = nullptr;  // 3000 ms, repeating: session marker
    QTimer *_manual_save_poll_timer = nullptr;             // 25 ms, repeating: background save
    QTimer *_analysis_cache_cleanup_timer = nullptr;       // single-shot, delay given when scheduled
    QTimer *_speaker_tooltip_timer = nullptr;              // single-shot 250 ms: speaker statistics
    QTimer *_concordance_completion_timer = nullptr;       // single-shot 250 ms: ends a publication

    // ---- Corpus data -------------------------------------------------------------------------

    // Cached hover texts of text files.
    QHash<QString, QString> _corpus_file_tooltip_cache;
    // The corpus: one row per transcript line. Replaced as a whole on every change, so the
    // snapshot a background task holds never changes under it.
    veldran::CorpusTablePtr combined_files_lines;

    // ---- Clipboard and analysis scope ------------------------------------------------------

    // The form's placeholder clipboard model (older column order), until the clipboard's
    // own model takes its place.
    QStandardItemModel *table_results_to_export_model = nullptr;
    // The sidebar lists are being synchronised to the scope; their selection signals are
    // ignored meanwhile.
    bool _syncing_active_selection = false;
    std::optional<QStringList> conc_selected_files;
    std::optional<QStringList> conc_selected_speakers;
    std::optional<QStringList> wordlist_selected_files;
    std::optional<QStringList> wordlist_selected_speakers;

signals:
    // ---- Main window core: signals ---------------------------------------------------------

    // The word-index cache cleanup thread has stored its report on the window.
    void analysisCacheCleanupFinished();
    // The speaker tooltip statistics thread has finished: corpus revision, apostrophe rule
    // and the statistics (an empty value when computing them failed).
    void speakerTooltipStatisticsReady(int corpus_revision, bool keep_apostrophe_forms, const QVariant &statistics);

private:
    void initialise_shared_state();
};
