// After a crash the next start offers the saved report once: close it, copy its text or
// send it. Sends of crash and problem reports run one at a time on a worker thread, and a
// 50 ms poll on this thread collects the outcome, so the window never waits on the network.

#include "window/diagnostics/diagnostics_area.h"

#include "base/error.h"
#include "services/report_delivery.h"
#include "window/common/single_worker_queue.h"
#include "window/core/window_context.h"
#include "window/diagnostics/crash_diagnostic_text.h"
#include "window/diagnostics/diagnostics_host.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTimer>

using veldran::ordered_json;

namespace {

// Gives `nullopt` both when the file cannot be opened and when its content does not parse, so
// callers treat the two alike. Valid JSON of another type than an object still comes back, which
// is why both callers test `is_object`.
std::optional<ordered_json> read_crash_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    try {
        // The view points into `bytes` without copying, so `bytes` must live until parsing ends.
        return veldran::py::loads(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// `offered` written through a temporary file: a crash during the write must not leave a
// file that can never be read, and so never be offered or sent, again.
void mark_offered(const QString &path, ordered_json record, bool offered)
{
    // `record` is taken by value, so this changes only the copy that is written. The offer passes
    // true; a failed send passes false, which opens the report for another offer.
    record["offered"] = offered;
    try {
        DiagnosticsArea::write_json_atomically(path, record);
    } catch (const std::exception &) {
        // It is offered again at the next start.
    }
}

// The area's outcome record (private to it), filled once by the worker.
template <typename Outcome>
void finish_outcome(const std::shared_ptr<Outcome> &outcome,
                    const std::function<veldran::services::CrashReportReceipt()> &send)
{
    // The result is gathered in locals and the lock is taken only after `send` has returned. Held
    // during the send, the mutex would block `finished` on the window's thread for as long as the
    // network takes.
    QString error;
    bool failed = false;
    veldran::services::CrashReportReceipt receipt;
    try {
        receipt = send();
    } catch (const std::exception &caught) {
        failed = true;
        error = QString::fromStdString(veldran::error_message(caught));
    } catch (...) {
        // An exception outside std::exception has no text to show, so `error_text` stays empty. It
        // must still be caught: if it skipped the block below, `done` would stay false and the
        // poll would never clear the future that bars further sends.
        failed = true;
    }
    const std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->failed = failed;
    outcome->error_text = error;
    outcome->receipt = QString::fromStdString(receipt.receipt);
    outcome->duplicate = receipt.duplicate;
    // After this the worker writes nothing more to the record, so once `finished` has returned
    // true the polls read its fields without locking.
    outcome->done = true;
}

template <typename Outcome>
bool finished(const std::shared_ptr<Outcome> &outcome)
{
    const std::lock_guard<std::mutex> lock(outcome->mutex);
    return outcome->done;
}

}  // namespace

// Shows at most one report per call and returns true only if a prompt was shown. Files that are
// unreadable, already offered, of this session or off their shape are passed over for the next
// name. False means that prompts are off, the folder is absent or no file qualified.
bool DiagnosticsArea::offer_pending_crash_diagnostic()
{
    if (!_host.crash_diagnostics_prompt_enabled()) {
        return false;
    }
    const QDir folder(crash_diagnostics_directory());
    if (!folder.exists()) {
        return false;
    }
    QStringList names = folder.entryList({QStringLiteral("crash-*.json")}, QDir::Files);
    // Names are compared character by character, greatest first, so crash-2.json comes before
    // crash-10.json because '2' is greater than '1'.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a > b; });
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const std::optional<ordered_json> record = read_crash_file(path);
        // Only objects are ever written; anything else is skipped as unreadable.
        if (!record || !record->is_object()) {
            continue;
        }
        const auto offered = record->find("offered");
        // A stored false, which a failed send writes back, counts as not offered, just like an
        // absent key.
        if (offered != record->end() && veldran::py::truth(*offered)) {
            continue;
        }
        // An error this very run survived is written before the offer's turn: saying that
        // the program closed would be false while it runs. The next start offers it.
        const auto session = record->find("session_id");
        // An empty session id switches the comparison off, and a record without a string
        // `session_id` is never taken for one of this session.
        if (!_crash_diagnostics_session_id.isEmpty() && session != record->end() && session->is_string() &&
            QString::fromStdString(session->get<std::string>()) == _crash_diagnostics_session_id) {
            continue;
        }
        QString details;
        try {
            // This one text serves both the prompt and the clipboard; a send passes on the JSON
            // record instead.
            details = veldran::diagnostics::crash_diagnostic_text(*record);
        } catch (const std::exception &) {
            // A report off its shape cannot be reviewed, so it is never sent either.
            continue;
        }
        PromptActions actions{{QStringLiteral("Close"), QStringLiteral("close")},
                              {QStringLiteral("Copy Report"), QStringLiteral("copy")}};
        if (veldran::services::crash_report_sending_available()) {
            actions.append({QStringLiteral("Send Report"), QStringLiteral("send")});
        }
        const QVariant answer = _context.show_expandable_summary(
            QStringLiteral("Crash Diagnostic"), QStringLiteral("VELDRAN closed unexpectedly."),
            QStringLiteral("A technical report with app settings, counts, and timings was saved on this computer. It "
                           "does not include searched words, project or transcript content, filenames, speaker "
                           "names, clipboard content, or folder paths."),
            details, actions, QStringLiteral("close"), QStringLiteral("close"), QMessageBox::Information);
        // An invalid answer counts as close, so the report is still marked as offered below.
        const QString result = answer.isValid() ? answer.toString() : QStringLiteral("close");
        ordered_json marked = *record;
        marked["offered"] = true;
        // The mark is written before the answer is acted on and whatever it was, so closing or
        // copying uses up the offer too. After "send", `poll_crash_diagnostic_send` deletes the
        // file on success or sets the mark back to false on failure.
        mark_offered(path, marked, true);
        if (result == QLatin1String("copy")) {
            QApplication::clipboard()->setText(details);
            _context.show_toast(
                QStringLiteral("Diagnostic report copied. You can include it when reporting a problem."), 5000);
        } else if (result == QLatin1String("send")) {
            start_crash_diagnostic_send(marked, path);
        }
        return true;
    }
    return false;
}

bool DiagnosticsArea::start_crash_diagnostic_send(const ordered_json &report, const QString &path)
{
    // A set future of either kind means that a send is in transit. Both are tested because crash
    // and problem reports share one worker and one outcome is awaited at a time.
    if (_crash_report_future || _problem_report_future) {
        _context.show_toast(QStringLiteral("A report is already being sent."));
        return false;
    }
    // The queue is made on the first send and kept for later sends of both kinds, so it bears the
    // name given by whichever kind came first.
    if (!_crash_report_executor) {
        _crash_report_executor =
            std::make_unique<veldran::window::SingleWorkerQueue>(QStringLiteral("veldran-crash-report"));
    }
    // The poll needs the path later, to delete the file or take back its mark.
    _crash_report_path = path;
    auto outcome = std::make_shared<ReportSendOutcome>();
    // The area and the worker share this one record. The lambda below holds its own `shared_ptr`
    // and its own copy of the report, so the job does not read the area's members from the worker
    // thread.
    _crash_report_future = outcome;
    // The window's close cancels the send rather than leave it waiting on the network.
    _crash_report_executor->submit([outcome, report, cancel = _crash_report_executor->cancel_event()] {
        finish_outcome(outcome, [&report, &cancel] {
            return veldran::services::send_crash_report(report, veldran::services::DEFAULT_REPORT_TIMEOUT_SECONDS,
                                                        std::nullopt, cancel.get());
        });
    });
    _context.show_toast(QStringLiteral("Sending diagnostic report\u2026"), 10000);
    // Until the poll has collected the outcome and cleared the future, further sends of either
    // kind are refused.
    _crash_report_send_timer->start();
    return true;
}

bool DiagnosticsArea::start_problem_report_send(const ordered_json &report)
{
    if (_crash_report_future || _problem_report_future) {
        _context.show_toast(QStringLiteral("A report is already being sent."));
        return false;
    }
    if (!_crash_report_executor) {
        _crash_report_executor = std::make_unique<veldran::window::SingleWorkerQueue>(QStringLiteral("veldran-report"));
    }
    // Keeps the draft as it stands at sending; the poll compares it with the draft of that later
    // moment to decide whether to clear it.
    _problem_report_sent_draft = _problem_report_draft;
    auto outcome = std::make_shared<ReportSendOutcome>();
    _problem_report_future = outcome;
    _crash_report_executor->submit([outcome, report, cancel = _crash_report_executor->cancel_event()] {
        finish_outcome(outcome, [&report, &cancel] {
            return veldran::services::send_problem_report(report, veldran::services::DEFAULT_REPORT_TIMEOUT_SECONDS,
                                                          std::nullopt, cancel.get());
        });
    });
    _context.show_toast(QStringLiteral("Sending problem report\u2026"), 10000);
    _problem_report_send_timer->start();
    return true;
}

// `warning` picks the icon and is also handed on to `show_notice`; both polls pass true only for a
// failed send.
void DiagnosticsArea::show_crash_diagnostic_notice(const QString &title, const QString &text, bool warning)
{
    _context.show_notice(title, text, warning ? QMessageBox::Warning : QMessageBox::Information, warning);
}

void DiagnosticsArea::poll_crash_diagnostic_send()
{
    if (!_crash_report_future || !finished(_crash_report_future)) {
        return;
    }
    // Timer, future and path are cleared before any notice is shown, so another call of this poll
    // meanwhile returns at once. The local `outcome` keeps the record alive for the rest of the
    // function.
    _crash_report_send_timer->stop();
    const std::shared_ptr<ReportSendOutcome> outcome = std::move(_crash_report_future);
    _crash_report_future.reset();
    const std::optional<QString> path = _crash_report_path;
    _crash_report_path.reset();
    if (outcome->failed) {
        if (path) {
            // The record is read from disk again, not kept from the send. If the file is gone or
            // unreadable there is nothing to mark, and the notice still appears.
            const std::optional<ordered_json> record = read_crash_file(*path);
            if (record && record->is_object()) {
                mark_offered(*path, *record, false);
            }
        }
        show_crash_diagnostic_notice(QStringLiteral("Report Not Sent"),
                                     outcome->error_text +
                                         QStringLiteral("\n\nThe report is still saved on this computer. VELDRAN "
                                                        "will offer it again the next time it starts."),
                                     true);
        return;
    }
    // Reached for a new receipt and for a duplicate alike: in both cases the report has arrived,
    // so the local file is removed.
    if (path) {
        QFile::remove(*path);
    }
    // `left` returns the whole receipt when it is shorter than 8 characters.
    const QString reference = QStringLiteral("\n\nReference: ") + outcome->receipt.left(8);
    if (outcome->duplicate) {
        show_crash_diagnostic_notice(QStringLiteral("Report Already Received"),
                                     QStringLiteral("VELDRAN support had already received this technical report. No "
                                                    "duplicate copy was sent.") +
                                         reference,
                                     false);
    } else {
        show_crash_diagnostic_notice(
            QStringLiteral("Report Sent"),
            QStringLiteral("The technical report was sent to VELDRAN support. Thank you.") + reference, false);
    }
}

// Runs in the same sequence as the crash poll but has no file to handle. What outlives a failure
// here is the user's draft, which the early return leaves untouched.
void DiagnosticsArea::poll_problem_report_send()
{
    if (!_problem_report_future || !finished(_problem_report_future)) {
        return;
    }
    _problem_report_send_timer->stop();
    const std::shared_ptr<ReportSendOutcome> outcome = std::move(_problem_report_future);
    _problem_report_future.reset();
    const std::optional<QString> sent_draft = std::move(_problem_report_sent_draft);
    // Moving from a std::optional leaves it holding a moved-from value rather than nothing, so it
    // is this reset that empties it.
    _problem_report_sent_draft.reset();
    if (outcome->failed) {
        show_crash_diagnostic_notice(
            QStringLiteral("Report Not Sent"),
            outcome->error_text + QStringLiteral("\n\nYour text remains available if you open Report a Problem again."),
            true);
        return;
    }
    // A later report the user wrote while this one was in transit keeps its draft.
    if (_problem_report_draft == sent_draft) {
        _problem_report_draft.reset();
    }
    const QString reference = QStringLiteral("\n\nReference: ") + outcome->receipt.left(8);
    if (outcome->duplicate) {
        show_crash_diagnostic_notice(
            QStringLiteral("Report Already Received"),
            QStringLiteral("VELDRAN support had already received this report. No duplicate copy was sent.") + reference,
            false);
    } else {
        show_crash_diagnostic_notice(
            QStringLiteral("Report Sent"),
            QStringLiteral("Your problem report was sent to VELDRAN support. Thank you.") + reference, false);
    }
}

// The timers stop first, so they no longer trigger a poll while the worker is going down. The
// queue exists only once something has been sent, hence the check, and a send after this would
// create a new one.
void DiagnosticsArea::shutdown_crash_report_sender()
{
    _crash_report_send_timer->stop();
    _problem_report_send_timer->stop();
    if (_crash_report_executor) {
        _crash_report_executor->shutdown();
        _crash_report_executor.reset();
    }
}
