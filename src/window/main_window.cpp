/*
 * Builds the main window's shared state and turns stored settings into flags and lists.
 * Construction first resets the state and makes the timers with project tracking suspended, then
 * creates the form, installs an empty corpus and only then lets changes mark the project dirty.
 * The settings readers are static and touch no window state: stored_flag picks a rule by key, and
 * each rule reduces a QVariant to a case-folded word before comparing it. Recent projects are
 * filtered from the same list reader that accepts a single text or a list.
 */
#include "window/main_window.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "window/main_window_icon.h"
#include "window/main_window_paths.h"

#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>
#include <QUuid>
#include <QtGlobal>

namespace {

// Folding runs on whole code points, so a character stored as two UTF-16 units is folded as one.
QString casefolded(const QString &text)
{
    return veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(text)));
}

bool is_list_value(const QVariant &value)
{
    return value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList;
}

// The value's text as Python's str() would give it for the types the store returns. A
// list never reads as one of the flag words.
QString flag_text(const QVariant &value)
{
    // Must come before toString, because QVariant turns a one-item string list into that item: a
    // stored list holding just "1" would otherwise read as an enabled flag.
    if (is_list_value(value)) {
        return QStringLiteral("[list]");
    }
    if (value.userType() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

// The window owns the timer through the parent link. Without an interval the timer keeps Qt's
// default of 0 ms, so a delay must be given when it is started.
QTimer *make_timer(QObject *window, bool single_shot, std::optional<int> interval_ms)
{
    auto *timer = new QTimer(window);
    timer->setSingleShot(single_shot);
    if (interval_ms) {
        timer->setInterval(*interval_ms);
    }
    return timer;
}

std::optional<QString> performance_log_path_from_environment()
{
    // An unset variable reads as empty text, so unset and blank both end as no log path.
    const QString raw = veldran::py::strip(qEnvironmentVariable("VELDRAN_PERFORMANCE_LOG"));
    if (raw.isEmpty()) {
        return std::nullopt;
    }
    return expand_user_path(raw);
}

}  // namespace

// ---- Settings store ---------------------------------------------------------------------

std::unique_ptr<QSettings> Main::window_preferences()
{
    // The caller owns the handle. QSettings writes pending changes out when it is destroyed, so
    // releasing the pointer completes a write.
    return std::make_unique<QSettings>(QStringLiteral("VELDRAN"), QStringLiteral("VELDRAN"));
}

bool Main::stored_option_enabled(const QVariant &value, bool missing)
{
    // Only an absent key is missing; a stored empty text is a value, and not a true one.
    if (!value.isValid()) {
        return missing;
    }
    if (value.userType() == QMetaType::Bool) {
        return value.toBool();
    }
    // Stripping comes before folding, so " Yes " becomes "yes" and counts as on.
    const QString text = casefolded(veldran::py::strip(flag_text(value)));
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes") ||
           text == QLatin1String("on");
}

bool Main::stored_window_maximized(const QVariant &value)
{
    if (!value.isValid()) {
        return false;
    }
    // Without stripping, " yes " stays unequal to "yes" and reads as off; "on" is not accepted
    // here either. A stored boolean true becomes "True" and folds to "true".
    const QString text = casefolded(flag_text(value));
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

bool Main::stored_windows_menu_preview(const QVariant &value)
{
    if (!value.isValid()) {
        return true;
    }
    const QString text = casefolded(flag_text(value));
    // The test is inverted: unrecognised text, including empty text, leaves the preview on,
    // whereas the two rules above read it as off.
    return !(text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("off") ||
             text == QLatin1String("no"));
}

bool Main::stored_flag(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    // A key that was never stored gives an invalid QVariant, which is how each rule recognises a
    // missing value and applies its default.
    if (key == REOPEN_LAST_PROJECT_KEY) {
        return stored_option_enabled(value, false);
    }
    if (key == CRASH_DIAGNOSTICS_PROMPT_KEY || key == AUTOMATIC_UPDATE_CHECK_KEY) {
        return stored_option_enabled(value, true);
    }
    if (key == WINDOW_MAXIMIZED_KEY) {
        return stored_window_maximized(value);
    }
    if (key == WINDOWS_MENU_PREVIEW_KEY) {
        return stored_windows_menu_preview(value);
    }
    return false;
}

QStringList Main::stored_text_list(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.userType() == QMetaType::QString) {
        // An empty but non-null text also becomes a list of one, so callers must filter blanks
        // themselves, as stored_recent_projects does.
        return {value.toString()};
    }
    if (is_list_value(value)) {
        QStringList items;
        for (const QVariant &item : value.toList()) {
            items.append(item.toString());
        }
        return items;
    }
    return {};
}

QStringList Main::stored_recent_projects(const QVariant &value)
{
    QStringList paths;
    for (const QString &item : stored_text_list(value)) {
        // The limit counts accepted paths, not entries read: with 13 stored entries of which the
        // first two are blank, entries 3 to 12 are returned if all have the project extension.
        if (paths.size() >= RECENT_PROJECT_LIMIT) {
            break;
        }
        // Stripping serves only the blank test; an accepted path is kept exactly as stored,
        // surrounding spaces included.
        if (veldran::py::strip(item).isEmpty() || !has_project_extension(item)) {
            continue;
        }
        paths.append(item);
    }
    return paths;
}

// ---- Construction -------------------------------------------------------------------------

Main::Main(QWidget *parent) : QMainWindow(parent)
{
    // Runs before setupUi so that anything triggered while the form is being built meets
    // initialised state and suspended tracking.
    initialise_shared_state();

    setupUi(this);
    // The designer file cannot declare a model; the form's placeholder clipboard model is
    // made beside it and owned by the window.
    table_results_to_export_model = create_legacy_clipboard_model();
    table_results_to_export_model->setParent(this);

    _concordance_completion_timer = make_timer(this, true, 250);

    setWindowIcon(veldran_application_icon());

    _syncing_active_selection = false;

    // Unset is kept apart from a present but empty list, so code reading these four scopes must
    // test for a value first.
    conc_selected_files.reset();
    conc_selected_speakers.reset();
    wordlist_selected_files.reset();
    wordlist_selected_speakers.reset();

    // Nothing before this point may read the corpus.
    combined_files_lines = veldran::empty_corpus_table();

    // From here on changes mark the project dirty.
    _project_tracking_suspended = false;

    apply_veldran_window_surface();
}

Main::~Main() = default;

// Meant to run once per window: a second call would make new timers while the old ones stayed
// alive as children of the window.
void Main::initialise_shared_state()
{
    // Project: tracking stays suspended until the widgets that report changes are wired.
    veldran_file_name.reset();
    project_dirty = false;
    project_upgraded_from.reset();
    _project_tracking_suspended = true;
    keep_apostrophe_forms = false;

    _recovery_session_id = QUuid::createUuid().toString(QUuid::Id128);
    _recovery_snapshot_path.reset();

    _manual_save_action_states.clear();
    _last_manual_save_success = false;

    _context_token_timer = make_timer(this, false, 25);
    _crash_report_send_timer = make_timer(this, false, 50);
    _problem_report_send_timer = make_timer(this, false, 50);
    _crash_diagnostics_heartbeat_timer = make_timer(this, false, 3000);

    _problem_report_draft.reset();
    _last_diagnostic_action = QStringLiteral("none");

    _heavy_operation_active.reset();
    _heavy_operation_queue.clear();
    _heavy_operation_shutting_down = false;

    _performance_display_by_workspace.clear();
    _global_performance_display.reset();
    _performance_log_path = performance_log_path_from_environment();
    _manual_save_poll_timer = make_timer(this, false, 25);

    _project_revision = 0;
    _corpus_revision = 0;
    // Left unset rather than 0, so the starting corpus revision of 0 does not look already saved.
    _last_saved_corpus_revision.reset();

    _analysis_cache_cleanup_timer = make_timer(this, true, std::nullopt);

    _speaker_scope_file_cache.clear();
    _speaker_scope_file_cache_revision = -1;
    _speaker_tooltip_timer = make_timer(this, true, 250);

    _concordance_request_id = 0;
    _concordance_request_active = false;
    _concordance_completion_request_id.reset();
    _concordance_cancel_pending = false;
    _concordance_failure_pending = false;
    _queued_concordance_search = false;
    _pending_word_concordance_token.reset();
    _concordance_progressive_request_id.reset();

    _word_list_keyboard_navigating = false;
    _word_list_cancel_pending = false;
    _word_list_restart_requested = false;
    _word_list_typeahead_text = QStringLiteral("");

    // Revisions start at 0, so -1 cannot be mistaken for a recovery copy of the initial state.
    _last_recovery_revision = -1;
    _recovery_inflight_revision.reset();

    _corpus_file_tooltip_cache.clear();
}

void Main::apply_veldran_window_surface()
{
    setAttribute(Qt::WA_NoSystemBackground, true);
}
