// What the window's services tell the crash diagnostics: the key of the operation last
// begun or ended, and the counts and times of the moment. The window's crash-diagnostics
// and report operations hand over to the diagnostics area.

#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/word_list_shared.h"
#include "window/diagnostics/diagnostics_part.h"

#include "window/diagnostics/crash_diagnostic_text.h"
#include "window/diagnostics/diagnostics_area.h"
#include "window/diagnostics/diagnostics_host.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include "worker/failure_trail.h"

#include <QHash>
#include <QVariantMap>

#include <cxxabi.h>

#include <chrono>
#include <exception>

// Turns failed background work into records for crash diagnostics and passes the session, report
// and draft calls on to the diagnostics area. A failure is reduced to a fixed operation key, a
// filtered error type and a short stack, stored in the shared services, and then the marker is
// refreshed. Timing runs on its own path: a start time held by a workspace is used up once and
// recorded as an unsuccessful run. The area reaches back into the window through the host adapter
// defined near the end.
void Main::DiagnosticsShared::record_background_error(std::exception_ptr failure)
{
    // The thread that caught it has given up its work; the error goes to the handler of
    // errors of other threads, which reads no widgets.
    if (!failure) {
        // Rethrowing a null exception pointer is undefined behaviour, so an empty failure must end
        // here.
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        // The log warning is only the fallback for when the report is not accepted.
        if (!veldran::report_uncaught_error(&error, nullptr, veldran::take_failure_trail(&error))) {
            qWarning("VELDRAN: background error: %s", veldran::error_type_name(error).c_str());
        }
    } catch (...) {
        // Something thrown that does not derive from std::exception offers no common object to
        // pass on, so its type information is handed over instead. The runtime knows that type
        // only while the exception is being handled, so this call has to stay inside the catch
        // block.
        if (!veldran::report_uncaught_error(nullptr, abi::__cxa_current_exception_type(), {})) {
            qWarning("VELDRAN: background error of an unknown type");
        }
    }
}

namespace {

// Keeps only ASCII letters, digits, underscore, dot and hyphen, so "std::runtime_error" becomes
// "stdruntime_error". A name with nothing left turns into "UnknownError", so the result is never
// empty.
QString allowed_error_type(const QString &error_type)
{
    QString kept;
    for (const QChar c : error_type) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
            u == '-') {
            kept.append(c);
        }
    }
    // Cutting after the filter means the limit of 80 counts kept characters only.
    kept = kept.left(80);
    return kept.isEmpty() ? QStringLiteral("UnknownError") : kept;
}

std::int64_t frame_line(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    bool ok = false;
    // An empty text leaves ok false and so ends as 0, like text that is no number. A negative line
    // is raised to 0, while "42" gives 42.
    const qlonglong line = value.toString().isEmpty() ? 0 : value.toLongLong(&ok);
    return ok ? std::max<qlonglong>(0, line) : 0;
}

}  // namespace

// Both shared values are set before the marker refresh at the end, so whatever the refresh reads
// from them already describes this failure.
void Main::note_background_failure(const QString &operation, const QString &error_type, const QVariantList &stack)
{
    const QString key = _diagnostic_operation_name(operation);
    veldran::ordered_json frames = veldran::ordered_json::array();
    // Keeps the last twelve entries: with 15 the loop starts at 3, and with 5 the negative result
    // is raised to 0.
    const int first = std::max(0, static_cast<int>(stack.size()) - 12);
    for (int i = first; i < stack.size(); ++i) {
        const QVariant &entry = stack.at(i);
        if (entry.userType() != QMetaType::QVariantMap && entry.userType() != QMetaType::QVariantHash) {
            // A skipped entry is not replaced by an earlier one, so the record may hold fewer than
            // twelve frames.
            continue;
        }
        const QVariantMap frame = entry.toMap();
        QString file = frame.value(QStringLiteral("file"), QStringLiteral("unknown")).toString();
        // Only the name after the last separator of either kind is kept, so folder names stay out
        // of the record. For "C:\src\a.py" the last backslash is at 6 and the text from 7 on is
        // "a.py"; with no separator, -1 + 1 keeps the whole name.
        file = file.mid(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))) + 1);
        veldran::ordered_json record = veldran::ordered_json::object();
        record["file"] = file.toStdString();
        // The cut is made on code points, because cutting UTF-16 text at 80 units could split a
        // surrogate pair.
        record["function"] =
            veldran::qstring_from_code_points(
                veldran::code_points_of(frame.value(QStringLiteral("function"), QStringLiteral("unknown")).toString())
                    .substr(0, 80))
                .toStdString();
        record["line"] = frame_line(frame.value(QStringLiteral("line")));
        frames.push_back(record);
    }
    veldran::ordered_json failure = veldran::ordered_json::object();
    failure["operation"] = key.toStdString();
    failure["error_type"] = allowed_error_type(error_type).toStdString();
    failure["timestamp"] = _safe_crash_report_time().toStdString();
    failure["stack"] = frames;
    services_shared().last_background_failure() = failure;
    services_shared().last_diagnostic_action() = key;
    diagnostics_shared().refresh_crash_diagnostics_marker();
}

// The operation must match exactly here, unlike in note_background_failure, which first normalizes
// case and spaces.
void Main::DiagnosticsShared::record_failed_background_timing(const QString &operation)
{
    // Points at the workspace's own start time, so the reset below clears it there and not in a
    // copy.
    std::optional<double> *started_at = nullptr;
    QString performance_label;
    if (operation == QLatin1String("concordance")) {
        started_at = &_window.concordance_shared().concordance_started_at();
        performance_label = QStringLiteral("Dududividur");
    } else if (operation == QLatin1String("word_list")) {
        started_at = &_window.word_list_shared().word_list_generation_started_at();
        performance_label = QStringLiteral("Word list");
    } else if (operation == QLatin1String("sequences")) {
        started_at = &_window.sequences_shared().sequence_generation_started_at();
        performance_label = QStringLiteral("Sequences");
    } else {
        // The transcript view times its own failures.
        return;
    }
    // With no start time there is nothing to measure. This also makes a second call for the same
    // run do nothing.
    if (!started_at->has_value()) {
        return;
    }
    // The start must have been taken from the same clock: 100.0 and 102.5 give 2.5 seconds.
    const double elapsed = std::max(0.0, monotonic_seconds() - **started_at);
    started_at->reset();
    _window.record_performance(performance_label, elapsed, {}, false);
}

// The steady clock has no fixed relation to the time of day, so only the difference between two of
// these values means anything.
double Main::DiagnosticsShared::monotonic_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Maps free text to a fixed set of keys, so an unexpected name reaches the diagnostics only as
// "unknown". Pass the raw name once: "file" gives "transcript", but "transcript" is not itself an
// entry in the table.
QString Main::_diagnostic_operation_name(const QString &value)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("concordance"), QStringLiteral("concordance")},
        {QStringLiteral("word_list"), QStringLiteral("word_list")},
        {QStringLiteral("sequences"), QStringLiteral("sequences")},
        {QStringLiteral("statistics"), QStringLiteral("statistics")},
        {QStringLiteral("file"), QStringLiteral("transcript")},
        {QStringLiteral("file_view"), QStringLiteral("transcript")},
        {QStringLiteral("import"), QStringLiteral("import")},
        {QStringLiteral("save"), QStringLiteral("save")},
        {QStringLiteral("open"), QStringLiteral("open")},
        {QStringLiteral("csv_export"), QStringLiteral("csv_export")},
        {QStringLiteral("clipboard_export"), QStringLiteral("clipboard_export")},
        {QStringLiteral("statistics_export"), QStringLiteral("statistics_export")},
        {QStringLiteral("clipboard_add"), QStringLiteral("clipboard_add")},
        {QStringLiteral("clipboard_clear"), QStringLiteral("clipboard_clear")},
        {QStringLiteral("recovery"), QStringLiteral("recovery")},
    };
    // Stripping has to come before the replacement of spaces, or outer spaces would turn into
    // underscores and miss the table. " Word List " becomes "word list" and then "word_list".
    QString reduced = veldran::qstring_from_code_points(
        veldran::unicode::casefold(veldran::code_points_of(veldran::py::strip(value))));
    reduced.replace(QLatin1Char(' '), QLatin1Char('_'));
    return keys.value(reduced, QStringLiteral("unknown"));
}

QString Main::crash_diagnostics_directory() { return DiagnosticsArea::crash_diagnostics_directory(); }

QString Main::crash_diagnostics_session_marker() { return DiagnosticsArea::crash_diagnostics_session_marker(); }

QString Main::_safe_crash_report_time() { return DiagnosticsArea::safe_crash_report_time(); }

void Main::_write_json_atomically(const QString &destination, const veldran::ordered_json &payload)
{
    DiagnosticsArea::write_json_atomically(destination, payload);
}

bool Main::DiagnosticsShared::refresh_crash_diagnostics_marker()
{
    // The area must already exist, as the calls that go through this pointer do not test it.
    return _window.diagnostics_part()._diagnostics_area->refresh_crash_diagnostics_marker();
}

bool Main::DiagnosticsPart::prepare_crash_diagnostics_session()
{
    return _diagnostics_area->prepare_crash_diagnostics_session();
}

void Main::DiagnosticsPart::finish_crash_diagnostics_session()
{
    _diagnostics_area->finish_crash_diagnostics_session();
}

QString Main::crash_diagnostic_text(const veldran::ordered_json &report)
{
    return veldran::diagnostics::crash_diagnostic_text(report);
}

bool Main::offer_pending_crash_diagnostic()
{
    return diagnostics_part()._diagnostics_area->offer_pending_crash_diagnostic();
}

bool Main::DiagnosticsShared::start_problem_report_send(const veldran::ordered_json &report)
{
    return _window.diagnostics_part()._diagnostics_area->start_problem_report_send(report);
}

std::optional<QString> Main::DiagnosticsShared::problem_report_draft() const
{
    return _window.diagnostics_part()._diagnostics_area->problem_report_draft();
}

void Main::DiagnosticsShared::keep_problem_report_draft(const QString &draft)
{
    _window.diagnostics_part()._diagnostics_area->set_problem_report_draft(draft);
}

// The snapshot reads every workspace and the choice lives in the settings store, so both
// stay with the window.
class Main::DiagnosticsPart::HostAdapter final : public DiagnosticsHost {
public:
    // Holds the window by reference, so the window must outlive the adapter.
    explicit HostAdapter(Main &window) : _window(window) {}

    veldran::ordered_json build_crash_diagnostic_snapshot() override
    {
        return _window.diagnostics_shared().build_crash_diagnostic_snapshot();
    }
    bool crash_diagnostics_prompt_enabled() const override { return _window.crash_diagnostics_prompt_enabled(); }

private:
    Main &_window;
};

// The area takes ownership of the adapter. This has to stay below the class, since make_unique
// needs its full definition.
std::unique_ptr<DiagnosticsArea> Main::DiagnosticsPart::make_diagnostics_area()
{
    return std::make_unique<DiagnosticsArea>(_window, std::make_unique<HostAdapter>(_window));
}
