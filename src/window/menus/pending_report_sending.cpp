// Stand-in until the owning feature lands.
// A bare problem report sender: one send at a time on its own thread, collected by the
// 50 ms poll, with the outcome notices. No crash-diagnostics snapshot yet.

#include "window/core/main_window.h"

#include "services/report_delivery.h"

#include <QFutureInterface>
#include <QTimer>
#include <QVariantMap>

#include <thread>

// Sends one problem report in the background and tells the user how it went.
// start_problem_report_send refuses while a problem or crash report future is unfinished;
// otherwise it hands a copy of the report to a detached thread and starts the timer. The thread
// puts a receipt or an error into the future, and poll_problem_report_send turns that into a
// notice. Both methods share the future, the timer and the kept draft.
veldran::ordered_json Main::build_crash_diagnostic_snapshot() { return veldran::ordered_json::object(); }

QString Main::crash_diagnostic_text(const veldran::ordered_json &report)
{
    return QString::fromStdString(report.dump(2));
}

bool Main::start_problem_report_send(const veldran::ordered_json &report)
{
    const bool busy = (_problem_report_future.has_value() && !_problem_report_future->isFinished()) ||
                      (_crash_report_future.has_value() && !_crash_report_future->isFinished());
    if (busy) {
        show_toast(QStringLiteral("A report is already being sent."));
        return false;
    }
    QFutureInterface<QVariant> outcome;
    outcome.reportStarted();
    _problem_report_future = outcome.future();
    // The worker carries the draft as it was at the start, so the poll can tell whether the kept
    // one has changed since.
    const QString draft = _problem_report_draft.value_or(QString());
    // The lambda captures copies and not the window, since this function returns while the thread
    // still runs.
    std::thread([outcome, report, draft]() mutable {
        QVariantMap result{{QStringLiteral("draft"), draft}};
        try {
            const veldran::services::CrashReportReceipt receipt = veldran::services::send_problem_report(report);
            result.insert(QStringLiteral("receipt"), QString::fromStdString(receipt.receipt));
            result.insert(QStringLiteral("duplicate"), receipt.duplicate);
        } catch (const std::exception &error) {
            // An exception leaving a thread's function would end the program, so it travels back
            // as an "error" entry instead.
            result.insert(QStringLiteral("error"), QString::fromUtf8(error.what()));
        }
        // The result goes in before the finish mark, because the poll reads it as soon as the
        // future is finished.
        outcome.reportResult(QVariant(result));
        outcome.reportFinished();
    }).detach();
    // The timer outlives a single send; the unique connection keeps a second send from running the
    // poll twice per tick.
    connect(_problem_report_send_timer, &QTimer::timeout, this, &Main::poll_problem_report_send, Qt::UniqueConnection);
    show_toast(QStringLiteral("Sending problem report\u2026"), 10000);
    _problem_report_send_timer->start();
    return true;
}

void Main::poll_problem_report_send()
{
    if (!_problem_report_future.has_value() || !_problem_report_future->isFinished()) {
        return;
    }
    _problem_report_send_timer->stop();
    const QVariantMap result = _problem_report_future->result().toMap();
    // Cleared ahead of both outcomes, after the result is copied out.
    _problem_report_future.reset();
    if (result.contains(QStringLiteral("error"))) {
        show_notice(QStringLiteral("Report Not Sent"),
                    result.value(QStringLiteral("error")).toString() +
                        QStringLiteral("\n\nYour text remains available if you open Report a Problem again."),
                    QMessageBox::Warning);
        return;
    }
    // Only the delivered report's draft goes: a newer one stored while it was in transit stays.
    if (_problem_report_draft == result.value(QStringLiteral("draft")).toString()) {
        // An empty optional never equals a string, so a draft already gone is left alone.
        _problem_report_draft.reset();
    }
    const QString reference =
        QStringLiteral("\n\nReference: ") + result.value(QStringLiteral("receipt")).toString().left(8);
    if (result.value(QStringLiteral("duplicate")).toBool()) {
        show_notice(QStringLiteral("Report Already Received"),
                    QStringLiteral("VELDRAN support had already received this report. No duplicate copy was sent.") +
                        reference,
                    QMessageBox::Information, false);
    } else {
        show_notice(QStringLiteral("Report Sent"),
                    QStringLiteral("Your problem report was sent to VELDRAN support. Thank you.") + reference,
                    QMessageBox::Information, false);
    }
}
