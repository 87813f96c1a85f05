// What a crash report may know of the window: labels from fixed lists, counts, sizes,
// seconds and flags. Every value is read from what the window already holds; no row is
// fetched and no user text leaves these functions.

#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/sequence_table_model.h"
#include "storage/vdn_storage.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "window/core/word_index_caches.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>

using veldran::ordered_json;

namespace {

// Builds the JSON snapshot that the session marker and the crash files carry.
// DiagnosticsShared::build_crash_diagnostic_snapshot() reads the window in one pass and fills one
// section after another; DiagnosticProbes answers for the running work, the search mode, the scope
// and the corpus size, and the small helpers turn raw values into rounded seconds, counts and
// labels. The workspace label found first decides which filter, minimum frequency and result model
// are read later. Values that are not available become null, zero, false or "unknown". Widgets are
// read directly and without a lock, so the build belongs on the interface thread.
double rounded_seconds(double seconds) { return veldran::py::round(std::max(0.0, seconds), 3); }

// Negative input becomes 0, so a count that uses a negative number for "not known" never reaches
// the report as such.
std::int64_t non_negative(std::int64_t value) { return std::max<std::int64_t>(0, value); }

// Brings a display label into key form: " Word List " is stripped, case-folded and joined to
// "word_list". Only the plain space becomes an underscore; other white space inside the text
// stays.
QString folded_key(const QString &value)
{
    QString text = veldran::qstring_from_code_points(
        veldran::unicode::casefold(veldran::code_points_of(veldran::py::strip(value))));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    return text;
}

// The number of whitespace-separated words, as str.split() counts them.
std::int64_t word_count(const std::u32string &text)
{
    // Counts the steps from space to non-space, so runs of spaces and spaces at the ends add
    // nothing: " to  be " gives 2, and an empty or blank text gives 0.
    std::int64_t words = 0;
    bool inside = false;
    for (const char32_t c : text) {
        const bool space = veldran::py::is_space(c);
        if (!space && !inside) {
            ++words;
        }
        inside = !space;
    }
    return words;
}

// A button that was never built counts as unchecked, so callers need no null test of their own.
bool checked(const QAbstractButton *button) { return button != nullptr && button->isChecked(); }

std::string text_of(const QString &text) { return text.toStdString(); }

// A number of a performance record as an integer: fractions dropped toward zero.
std::int64_t record_integer(const ordered_json &value)
{
    // The type is tested before reading: fractions are cut, so 2.9 gives 2 and -2.9 gives -2, and
    // booleans become 1 or 0. Whatever is left must be an integer.
    if (value.is_number_float()) {
        return veldran::py::to_int(value.get<double>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return value.get<std::int64_t>();
}

// The counterpart for seconds: it keeps the fraction and maps booleans in the same way. The value
// must be a number or a boolean.
double record_number(const ordered_json &value)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    return value.get<double>();
}

// Null stands for "not recorded", which the report keeps apart from a recorded 0. A negative
// number becomes 0, not null.
ordered_json count_or_null(const ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) {
        return nullptr;
    }
    return non_negative(record_integer(*found));
}

// For fields where a missing key simply means none. A key that is present must hold a number or a
// boolean.
std::int64_t count_or_zero(const ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    return found == record.end() ? 0 : non_negative(record_integer(*found));
}

// Translates the labels of performance records into report names. The lookup is exact, including
// case, and a label missing from this table is reported as "unknown"; a new kind of operation
// therefore needs an entry here.
const QHash<QString, QString> &operation_kinds()
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("Dududividur"), QStringLiteral("concordance")},
        {QStringLiteral("Word list"), QStringLiteral("word_list")},
        {QStringLiteral("Sequences"), QStringLiteral("sequences")},
        {QStringLiteral("Statistics"), QStringLiteral("statistics")},
        {QStringLiteral("Transcript"), QStringLiteral("transcript")},
        {QStringLiteral("Import"), QStringLiteral("import")},
        {QStringLiteral("Save"), QStringLiteral("save")},
        {QStringLiteral("Open"), QStringLiteral("open")},
        {QStringLiteral("CSV export"), QStringLiteral("csv_export")},
        {QStringLiteral("Clipboard export"), QStringLiteral("clipboard_export")},
        {QStringLiteral("Statistics export"), QStringLiteral("statistics_export")},
        {QStringLiteral("Clipboard add"), QStringLiteral("clipboard_add")},
        {QStringLiteral("Clipboard clear"), QStringLiteral("clipboard_clear")},
    };
    return kinds;
}

// Copies chosen fields of one performance record instead of the record itself, so a field added to
// the history does not enter the report unless it is named here. Missing seconds become 0, a
// missing success flag becomes false and missing phases become an empty object.
ordered_json recent_operation(const ordered_json &record)
{
    ordered_json out = ordered_json::object();
    const auto label = record.find("operation");
    QString kind = QStringLiteral("unknown");
    // A label that is not a string keeps the default "unknown".
    if (label != record.end() && label->is_string()) {
        kind = operation_kinds().value(QString::fromStdString(label->get<std::string>()), kind);
    }
    out["operation"] = text_of(kind);
    const auto elapsed = record.find("elapsed_seconds");
    out["elapsed_seconds"] = rounded_seconds(elapsed == record.end() ? 0.0 : record_number(*elapsed));
    const auto success = record.find("success");
    out["success"] = success != record.end() && veldran::py::truth(*success);
    ordered_json phases = ordered_json::object();
    const auto recorded = record.find("phases");
    if (recorded != record.end() && recorded->is_object()) {
        for (auto phase = recorded->begin(); phase != recorded->end(); ++phase) {
            // The name is cut to 40 code points rather than bytes, so no character is split. Names
            // that agree in their first 40 code points share one entry, and the later value stays.
            const std::u32string name = veldran::code_points_of(QString::fromStdString(phase.key()));
            const std::string cut = veldran::qstring_from_code_points(name.substr(0, 40)).toStdString();
            phases[cut] = rounded_seconds(record_number(phase.value()));
        }
    }
    out["phases"] = phases;
    out["corpus_rows"] = count_or_zero(record, "corpus_rows");
    out["corpus_words"] = count_or_null(record, "corpus_words");
    out["text_files"] = count_or_zero(record, "text_files");
    out["speakers"] = count_or_zero(record, "speakers");
    out["result_count"] = count_or_null(record, "result_count");
    return out;
}

// Empty when uname() fails; the snapshot turns that into "unknown".
QString machine_name()
{
    struct utsname names {};
    if (::uname(&names) != 0) {
        return QString();
    }
    return QString::fromUtf8(names.machine);
}

}  // namespace

// No model gives nullopt, which differs from a model with 0 rows. The snapshot writes the first as
// null for results, while the clipboard count treats it as 0.
std::optional<std::int64_t> Main::_diagnostic_model_count(const QAbstractItemModel *model)
{
    if (model == nullptr) {
        return std::nullopt;
    }
    std::int64_t count = 0;
    // The three models of the program are asked for their own total; for a model of another class,
    // rowCount() is used. A new model whose rowCount() is not its full size needs its own branch
    // here.
    if (const auto *concordance = qobject_cast<const ConcordanceTableModel *>(model)) {
        count = concordance->total_row_count();
    } else if (const auto *sequences = qobject_cast<const veldran::models::SequenceTableModel *>(model)) {
        count = sequences->total_row_count();
    } else if (const auto *clipboard = qobject_cast<const veldran::models::ClipboardTableModel *>(model)) {
        count = clipboard->total_row_count();
    } else {
        count = model->rowCount();
    }
    return non_negative(count);
}

// Accepts a display label or a key, since both are folded first. An operation without a branch
// below leaves the model null, and the answer is then nullopt rather than 0.
std::optional<std::int64_t> Main::diagnostic_result_count(const QString &operation) const
{
    QString key = folded_key(operation);
    // The clipboard is a workspace here and not an operation, so its key skips the reduction to
    // operation names.
    if (key != QLatin1String("clipboard")) {
        key = _diagnostic_operation_name(key);
    }
    const QAbstractItemModel *model = nullptr;
    if (key == QLatin1String("concordance")) {
        if (table_results_concordance == nullptr) {
            return std::nullopt;
        }
        model = table_results_concordance->model();
    } else if (key == QLatin1String("word_list")) {
        model = controls().word_list_source_model.data();
    } else if (key == QLatin1String("sequences")) {
        model = controls().sequence_source_model.data();
    } else if (key == QLatin1String("statistics")) {
        if (!controls().statistics_tabs || controls().statistics_tabs->currentWidget() == nullptr) {
            return std::nullopt;
        }
        // Takes the first table view found inside the current statistics tab; a tab without one
        // gives no count.
        const auto *view = controls().statistics_tabs->currentWidget()->findChild<QTableView *>();
        model = view != nullptr ? view->model() : nullptr;
    } else if (key == QLatin1String("clipboard")) {
        model = shared_state.table_results_to_export_model;
    }
    return _diagnostic_model_count(model);
}

// The parts of the snapshot that read the running work, the search and the caches.
struct Main::DiagnosticProbes {
    static ordered_json active_operation(const Main &window);
    static QString search_mode(const Main &window, std::int64_t query_word_count);
    static std::tuple<QString, std::int64_t, std::int64_t> scope(const Main &window);
    static std::optional<std::int64_t> corpus_words(const Main &window);
};

// Describes the work in progress. A direct operation is preferred to the active heavy one, so if
// both exist only the direct one is named; with neither, the record says "idle" and its elapsed
// time is null.
ordered_json Main::DiagnosticProbes::active_operation(const Main &window)
{
    ordered_json record = ordered_json::object();
    QString record_key;
    QString provisional;
    std::optional<double> started_at;
    if (const auto &direct = window.services_shared().diagnostic_direct_operation()) {
        record_key = direct->key;
        provisional = direct->stage;
        started_at = direct->started_at;
    } else if (const auto &active = window.services_shared().active_heavy_operation()) {
        record_key = active->key;
        provisional = active->stage;
        started_at = active->started_at;
    } else {
        // The queue length is reported here too: work can be waiting while nothing runs.
        record["name"] = "idle";
        record["stage"] = "idle";
        record["status"] = "idle";
        record["elapsed_seconds"] = nullptr;
        record["queued_operations"] =
            static_cast<std::int64_t>(window.services_shared().queued_heavy_operation_count());
        record["cancellation_requested"] = false;
        return record;
    }
    const QString reduced = _diagnostic_operation_name(record_key);
    const bool is_key = reduced == record_key && record_key != QLatin1String("unknown");
    const QString name = is_key ? record_key : reduced;
    if (provisional.isEmpty()) {
        // An operation that gave no stage is taken to be processing. Most branches below replace
        // this value; import, and a name without a branch, can keep it.
        provisional = QStringLiteral("processing");
    }
    bool cancellation = false;
    QString stage = provisional;
    if (name == QLatin1String("concordance")) {
        cancellation = window.concordance_shared().concordance_cancel_pending();
        // Cancelling wins over publishing: a search that was told to stop while its results wait
        // is shown as "cancelling".
        stage = cancellation                                                    ? QStringLiteral("cancelling")
                : window.concordance_shared().concordance_publication_waiting() ? QStringLiteral("publishing")
                                                                                : QStringLiteral("searching");
    } else if (name == QLatin1String("word_list") || name == QLatin1String("sequences")) {
        cancellation = name == QLatin1String("word_list") ? window.word_list_shared().word_list_cancel_pending()
                                                          : window.sequences_shared().sequence_cancel_pending();
        stage = cancellation ? QStringLiteral("cancelling") : QStringLiteral("processing");
    } else if (name == QLatin1String("statistics") || name == QLatin1String("clipboard_add") ||
               name == QLatin1String("clipboard_clear")) {
        stage = QStringLiteral("processing");
    } else if (name == QLatin1String("save") || name == QLatin1String("csv_export") ||
               name == QLatin1String("clipboard_export") || name == QLatin1String("statistics_export")) {
        stage = QStringLiteral("writing");
    } else if (name == QLatin1String("open") || name == QLatin1String("transcript")) {
        stage = QStringLiteral("reading");
    } else if (name == QLatin1String("import")) {
        // An import keeps the stage it reported itself unless it is being cancelled.
        cancellation = window.import_shared().file_import_cancelling();
        if (cancellation) {
            stage = QStringLiteral("cancelling");
        }
    }
    // The last gate before the report: a stage outside this list is written as "unknown". It
    // matters for stages passed on from the operation itself, as with an import. A new stage name
    // used above must be added here too.
    static const QStringList stages{QStringLiteral("queued"),    QStringLiteral("starting"),
                                    QStringLiteral("reading"),   QStringLiteral("processing"),
                                    QStringLiteral("searching"), QStringLiteral("publishing"),
                                    QStringLiteral("writing"),   QStringLiteral("cancelling")};
    record["name"] = text_of(name);
    record["stage"] = stages.contains(stage) ? text_of(stage) : std::string("unknown");
    record["status"] = "running";
    // Uses the monotonic clock, as the subtraction needs the same clock that started_at came from.
    // A running operation without a start time shows 0.0, whereas an idle window shows null.
    record["elapsed_seconds"] =
        started_at ? rounded_seconds(DiagnosticsShared::monotonic_seconds() - *started_at) : 0.0;
    record["queued_operations"] = static_cast<std::int64_t>(window.services_shared().queued_heavy_operation_count());
    record["cancellation_requested"] = cancellation;
    return record;
}

// The first match wins. An empty query is "none" even if the marker search is switched on, and the
// marker search goes before the radio buttons, whose state then has no effect.
QString Main::DiagnosticProbes::search_mode(const Main &window, std::int64_t query_word_count)
{
    if (query_word_count <= 0) {
        return QStringLiteral("none");
    }
    if (window.concordance_shared().concordance_between_markers_active()) {
        return QStringLiteral("between_markers");
    }
    if (checked(window.radio_starts_with)) {
        return QStringLiteral("begins_with");
    }
    if (checked(window.radio_ends_with)) {
        return QStringLiteral("ends_with");
    }
    if (checked(window.radio_anywhere)) {
        return QStringLiteral("contains");
    }
    if (checked(window.radio_equals)) {
        // The same button covers two labels: one word is "exact_word", two or more are
        // "exact_phrase".
        return query_word_count > 1 ? QStringLiteral("exact_phrase") : QStringLiteral("exact_word");
    }
    return QStringLiteral("unknown");
}

// Returns the label, the file count and the speaker count, in that order. Only the number of scope
// details is used, never their text. For group scopes it is the number of details as stored that
// goes into the slot: three text group entries give {"text_groups", 3, 0}.
std::tuple<QString, std::int64_t, std::int64_t> Main::DiagnosticProbes::scope(const Main &window)
{
    const AnalysisScope &scope = window.shared_state.active_analysis_scope;
    // A scope that was never set has an empty mode and counts as the whole corpus; a mode not
    // known here is reported as "unknown" with zero counts.
    const QString mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    const auto details = static_cast<std::int64_t>(scope.details.size());
    if (mode == QLatin1String("all")) {
        return {QStringLiteral("entire_corpus"), 0, 0};
    }
    if (mode == QLatin1String("selected_files")) {
        return {QStringLiteral("selected_files"), details, 0};
    }
    if (mode == QLatin1String("selected_speakers")) {
        return {QStringLiteral("selected_speakers"), 0, details};
    }
    if (mode == QLatin1String("selected_text_groups")) {
        return {QStringLiteral("text_groups"), details, 0};
    }
    if (mode == QLatin1String("selected_speaker_groups")) {
        return {QStringLiteral("speaker_groups"), 0, details};
    }
    return {QStringLiteral("unknown"), 0, 0};
}

// Uses only totals that already exist: first the cached statistics, then the first word index
// present. It never starts a count, so a corpus that has not been analysed gives nullopt, written
// as null.
std::optional<std::int64_t> Main::DiagnosticProbes::corpus_words(const Main &window)
{
    if (const veldran::CorpusStatisticsRecord *statistics = window.statistics_shared().cached_corpus_statistics()) {
        return non_negative(statistics->overview.words);
    }
    for (const auto &entry : window._word_index_caches->indexes()) {
        // A cache entry may hold no index; such entries are skipped.
        if (entry.second) {
            return non_negative(entry.second->corpus_total());
        }
    }
    return std::nullopt;
}

// Called when the marker is rewritten and when an error is recorded on the interface thread, so it
// must stay quick and must not start any work.
ordered_json Main::DiagnosticsShared::build_crash_diagnostic_snapshot()
{
    // Maps workspace keys to the names used in the report. The branches below and
    // diagnostic_result_count() compare against these values, so renaming one here means changing
    // them as well.
    static const QHash<QString, QString> workspace_kinds{
        {QStringLiteral("search"), QStringLiteral("concordance")},
        {QStringLiteral("words"), QStringLiteral("word_list")},
        {QStringLiteral("sequences"), QStringLiteral("sequences")},
        {QStringLiteral("stats"), QStringLiteral("statistics")},
        {QStringLiteral("file"), QStringLiteral("transcript")},
        {QStringLiteral("import"), QStringLiteral("import")},
        {QStringLiteral("clipboard"), QStringLiteral("clipboard")},
    };
    // 1-3: the workspace, the query's size and the scope.
    const QString kind =
        workspace_kinds.value(_window.shell_shared().current_workspace_key(), QStringLiteral("unknown"));
    // Only the two lengths derived from this text enter the snapshot, never the text.
    const std::u32string query =
        _window.lineEdit != nullptr ? veldran::code_points_of(_window.lineEdit->text()) : std::u32string();
    // Counts code points, so a character that takes two UTF-16 units in a QString counts once.
    const auto query_characters = static_cast<std::int64_t>(query.size());
    const std::int64_t query_words = word_count(query);
    const auto [scope_type, scope_files, scope_speakers] = DiagnosticProbes::scope(*&_window);
    // 4-5: the screen and the look.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the scale is taken as 1. Rounding keeps three decimals, so 1.33333
    // is written as 1.333.
    const double scale = screen != nullptr ? veldran::py::round(screen->devicePixelRatio(), 3) : 1.0;
    // The report uses its own names for the styles: "calm" is written as "classic" and "clarity"
    // as "high_contrast". A style not listed becomes "unknown".
    static const QHash<QString, QString> styles{{QStringLiteral("calm"), QStringLiteral("classic")},
                                                {QStringLiteral("aurora"), QStringLiteral("aurora")},
                                                {QStringLiteral("clarity"), QStringLiteral("high_contrast")}};
    const QString style = styles.value(_window.appearance_shared().appearance.visual_style, QStringLiteral("unknown"));
    const QString mode = _window.appearance_shared().appearance.appearance_mode;
    const bool known_mode =
        mode == QLatin1String("light") || mode == QLatin1String("dark") || mode == QLatin1String("system");
    // 6-8: the workspace's filter, minimum frequency and results.
    const QLineEdit *filter = nullptr;
    // Just three workspaces have a filter that is read here. In the others the pointer stays null
    // and filter_active becomes false.
    if (kind == QLatin1String("word_list")) {
        filter = _window.controls().word_list_filter_edit;
    } else if (kind == QLatin1String("sequences")) {
        filter = _window.controls().sequence_filter_edit.data();
    } else if (kind == QLatin1String("statistics")) {
        filter = _window.controls().statistics_filter_edit.data();
    }
    // A filter holding nothing but white space counts as inactive.
    const bool filter_active = filter != nullptr && !veldran::py::strip(filter->text()).isEmpty();
    ordered_json minimum_frequency = nullptr;
    if (kind == QLatin1String("word_list")) {
        const auto *spin = qobject_cast<const QSpinBox *>(_window.controls().word_list_min_frequency.data());
        // If the control does not exist yet, the value is 1. Workspaces other than the word list
        // and the sequences keep null, meaning that the setting does not apply.
        minimum_frequency = spin != nullptr ? static_cast<std::int64_t>(spin->value()) : 1;
    } else if (kind == QLatin1String("sequences")) {
        minimum_frequency = _window.controls().sequence_min_frequency
                                ? static_cast<std::int64_t>(_window.controls().sequence_min_frequency->value())
                                : std::int64_t(1);
    }
    const std::optional<std::int64_t> results = _window.diagnostic_result_count(kind);
    // 9: the project file's size, the one file-system read.
    ordered_json project_size = nullptr;
    // Loaded means that a project file name is set, not that the file is still there. If the file
    // has been deleted, loaded is true and the size is null.
    const bool loaded = _window.shared_state.veldran_file_name && !_window.shared_state.veldran_file_name->isEmpty();
    if (loaded) {
        struct stat status {};
        // encodeName() turns the Qt string into the byte form that the system call expects. A
        // failed call just leaves the size null.
        if (::stat(QFile::encodeName(*_window.shared_state.veldran_file_name).constData(), &status) == 0) {
            project_size = static_cast<std::int64_t>(status.st_size);
        }
    }
    // 10-11: clipboard, caches and the last failure.
    const std::int64_t clipboard_rows =
        _diagnostic_model_count(_window.shared_state.table_results_to_export_model).value_or(0);
    const std::int64_t index_builds = _window._word_index_caches->running_writers();
    // Holding the shared pointer keeps this report alive while its three fields are read further
    // down. It may be null, and the three counts are then 0.
    const std::shared_ptr<const veldran::storage::CleanupReport> cleanup = _window._word_index_caches->cleanup_report();

    ordered_json snapshot = ordered_json::object();
    ordered_json runtime = ordered_json::object();
    // Built from the compiler's macros, so it is fixed when the program is built and does not
    // depend on the machine it runs on.
    runtime["runtime_version"] =
        std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." + std::to_string(__GNUC_PATCHLEVEL__);
    // qVersion() names the Qt library loaded at run time, QT_VERSION_STR the one the program was
    // built against. The two differ when the library is replaced without a rebuild.
    runtime["qt_version"] = qVersion();
    runtime["qt_binding_version"] = QT_VERSION_STR;
    const QString machine = machine_name();
    runtime["architecture"] = machine.isEmpty() ? std::string("unknown") : text_of(machine.left(40));
    runtime["packaged"] = VELDRAN_PACKAGED_BUILD != 0;
    runtime["appearance_mode"] = known_mode ? text_of(mode) : std::string("unknown");
    runtime["visual_style"] = text_of(style);
    runtime["display_scale"] = scale;
    runtime["screen_count"] = static_cast<std::int64_t>(QGuiApplication::screens().size());
    snapshot["runtime"] = runtime;

    ordered_json workspace = ordered_json::object();
    workspace["current_workspace"] = text_of(kind);
    workspace["last_action"] = text_of(_window.services_shared().last_diagnostic_action());
    snapshot["workspace"] = workspace;
    // Asks the window again instead of using the workspace label: the running operation may belong
    // to a workspace other than the one shown.
    snapshot["operation"] = DiagnosticProbes::active_operation(*&_window);

    ordered_json analysis = ordered_json::object();
    analysis["search_mode"] = text_of(DiagnosticProbes::search_mode(*&_window, query_words));
    analysis["query_character_count"] = query_characters;
    analysis["query_word_count"] = query_words;
    analysis["case_sensitive"] = checked(_window.controls().check_case_sensitive);
    analysis["join_apostrophes"] = _window.shared_state.keep_apostrophe_forms;
    analysis["include_comments"] = checked(_window.controls().check_search_comments);
    analysis["exclude_exact"] = checked(_window.controls().check_exclude_exact);
    analysis["partial_final_word"] = checked(_window.controls().check_partial_final_word);
    // Null unless the marker search is on and its control exists, so a limit left over from an
    // earlier search is not reported as active. Both branches are wrapped in ordered_json because
    // a conditional expression needs one common type.
    analysis["between_max_words"] =
        _window.concordance_shared().concordance_between_markers_active() && _window.controls().calm_marker_limit_spin
            ? ordered_json(static_cast<std::int64_t>(_window.controls().calm_marker_limit_spin->value()))
            : ordered_json(nullptr);
    analysis["scope_type"] = text_of(scope_type);
    analysis["selected_file_count"] = scope_files;
    analysis["selected_speaker_count"] = scope_speakers;
    analysis["result_count"] = results ? ordered_json(*results) : ordered_json(nullptr);
    // A constant, not read from a control.
    analysis["word_list_ngram_size"] = 1;
    // The existence of the button group decides: before it is built the length is null, and the
    // current length is not asked for.
    analysis["sequence_length"] =
        _window.controls().sequence_length_group
            ? ordered_json(static_cast<std::int64_t>(_window.sequences_shared().current_sequence_length()))
            : ordered_json(nullptr);
    analysis["minimum_frequency"] = minimum_frequency;
    analysis["comparison_mode"] = _window.word_list_shared().word_list_comparison_shown();
    analysis["filter_active"] = filter_active;
    snapshot["analysis"] = analysis;

    ordered_json corpus = ordered_json::object();
    // With no corpus table the count is 0 and not null, unlike the word count below, which can be
    // unknown while rows exist.
    corpus["rows"] = static_cast<std::int64_t>(
        _window.shared_state.combined_files_lines ? _window.shared_state.combined_files_lines->row_count() : 0);
    const std::optional<std::int64_t> words = DiagnosticProbes::corpus_words(*&_window);
    corpus["words"] = words ? ordered_json(*words) : ordered_json(nullptr);
    corpus["text_files"] = static_cast<std::int64_t>(_window.listview_files_conc->count());
    corpus["speakers"] = static_cast<std::int64_t>(_window.shared_state.actual_speaker_code_names.size());
    snapshot["corpus"] = corpus;

    ordered_json project = ordered_json::object();
    project["loaded"] = loaded;
    project["unsaved_changes"] = _window.shared_state.project_dirty;
    project["project_size_bytes"] = project_size;
    project["schema_version"] = veldran::storage::SCHEMA_VERSION;
    snapshot["project"] = project;

    ordered_json storage = ordered_json::object();
    storage["analysis_cache_entries"] = static_cast<std::int64_t>(_window._word_index_caches->indexes().size());
    storage["word_index_ready"] = !_window._word_index_caches->indexes().empty();
    storage["index_builds_active"] = index_builds;
    storage["clipboard_rows"] = clipboard_rows;
    storage["recovery_pending"] = _window.project_shared().recovery_copy_pending();
    storage["analysis_cache_cleanup_removed_entries"] = cleanup ? non_negative(cleanup->removed_files) : 0;
    storage["analysis_cache_cleanup_reclaimed_bytes"] = cleanup ? non_negative(cleanup->removed_bytes) : 0;
    storage["analysis_cache_cleanup_error_count"] = cleanup ? non_negative(cleanup->error_count) : 0;
    snapshot["storage"] = storage;

    // With no failure recorded the section is an empty object, so the key is present in each
    // snapshot.
    snapshot["background_failure"] = _window.services_shared().last_background_failure()
                                         ? *_window.services_shared().last_background_failure()
                                         : ordered_json(ordered_json::object());
    ordered_json recent = ordered_json::array();
    const std::deque<ordered_json> &history = _window.services_shared().performance_history();
    // Keeps the last five entries, oldest first: with 8 records the loop runs over indexes 3 to 7.
    // The comparison comes first because the size is unsigned, and 3 - 5 would wrap to a huge
    // index.
    const std::size_t first = history.size() > 5 ? history.size() - 5 : 0;
    for (std::size_t i = first; i < history.size(); ++i) {
        recent.push_back(recent_operation(history[i]));
    }
    snapshot["recent_operations"] = recent;
    return snapshot;
}
