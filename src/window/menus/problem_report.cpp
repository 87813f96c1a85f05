// "Report a Problem": the form, a review of exactly what would leave the machine, then the
// hand-over to the report sender. Nothing is sent before the user chooses Send Report.

#include "window/menus/menus_area.h"

#include "window/core/window_context.h"
#include "window/menus/menus_host.h"

#include "base/veldran_version.h"
#include "widgets/veldran_problem_report_prompt.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QUuid>

#include <sys/utsname.h>

namespace {

// The type is checked first because QVariant::toString also converts numbers and other types; an
// invalid answer therefore matches no choice.
bool is_text(const QVariant &value, const char *text)
{
    return value.userType() == QMetaType::QString && value.toString() == QLatin1String(text);
}

// A missing key, a null and a non-string value all give an empty string, which the preview can
// replace with its placeholder.
QString record_text(const veldran::ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

// The kernel's own name and release, as the platform reports them.
std::string system_text()
{
    // When uname fails the report still gets a string for its system member.
    utsname names{};
    if (uname(&names) != 0) {
        return "Unknown";
    }
    return std::string(names.sysname) + " " + names.release;
}

}  // namespace

// Loops between form and review until the user cancels or sends. Edit Report starts another pass
// with the text just entered, and each pass builds a new report with its own identifier and time.
// The result is false on every cancel, and otherwise whatever the sender returns, so a refused
// send is also false.
bool MenusArea::show_problem_report()
{
    // The form works on a copy: cancelling leaves the kept draft as it was.
    veldran::ordered_json working = veldran::ordered_json::object();
    if (const std::optional<QString> draft = _host->problem_report_draft()) {
        try {
            working = veldran::ordered_json::parse(draft->toStdString());
        } catch (const std::exception &) {
            // A kept draft that can't be parsed opens an empty form rather than stopping the
            // command.
            working = veldran::ordered_json::object();
        }
    }
    for (;;) {
        auto *form = new VeldranProblemReportPrompt(working, _context.context_window());
        const QVariant result = _host->show_popup(form, form->description_field);
        // Only a real boolean true goes on to the review; the type test keeps out values that
        // would merely convert to true.
        if (result.userType() != QMetaType::Bool || !result.toBool()) {
            return false;
        }
        // The form is read after show_popup has returned, so the host must not have destroyed it
        // by then.
        working = form->value();
        // The record the user reviews is the one sent: same identifier, time and snapshot.
        const veldran::ordered_json report = build_problem_report(working);
        const QVariant choice = _context.show_expandable_summary(
            QStringLiteral("Review Problem Report"), QStringLiteral("Nothing has been sent yet."),
            QStringLiteral("Review the report below. Choose Edit Report to make changes, or Send Report to deliver "
                           "it securely to VELDRAN support."),
            problem_report_preview_text(report),
            {{QStringLiteral("Cancel"), QStringLiteral("cancel")},
             {QStringLiteral("Edit Report"), QStringLiteral("edit")},
             {QStringLiteral("Send Report"), QStringLiteral("send")}},
            QStringLiteral("send"), QStringLiteral("cancel"), QMessageBox::Information);
        if (is_text(choice, "edit")) {
            continue;
        }
        // Any answer other than the two known keys counts as a cancel, and the edits of this run
        // are not kept.
        if (!is_text(choice, "send")) {
            return false;
        }
        // Keep the draft before starting: Main::start_problem_report_send copies the kept draft at
        // its start and compares against it after delivery. What is stored is the form's value,
        // not the finished report, so it can fill the form again.
        _host->keep_problem_report_draft(QString::fromStdString(working.dump()));
        return _host->start_problem_report_send(report);
    }
}

veldran::ordered_json MenusArea::build_problem_report(const veldran::ordered_json &draft)
{
    const auto include = draft.find("include_diagnostics");
    const bool with_diagnostics = include != draft.end() && veldran::py::truth(*include);
    // Without diagnostics this is a JSON null, not a missing member; the preview tests for that
    // null to print "Not included".
    veldran::ordered_json diagnostics =
        with_diagnostics ? _host->build_crash_diagnostic_snapshot() : veldran::ordered_json();

    veldran::ordered_json report = veldran::ordered_json::object();
    report["report_type"] = "manual_problem";
    report["report_version"] = 1;
    // The offset is fixed text, which is right only because the time is already UTC: 16:05 local
    // time, two hours ahead, is written as 14:05:00+00:00.
    report["created_at"] =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00")).toStdString();
    report["veldran_version"] = VELDRAN_VERSION;
    report["system"] = system_text();
    // Id128 gives 32 hexadecimal digits without braces or hyphens.
    report["report_id"] = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    // As the form gave them: the outbound checks look at them again.
    for (const char *key : {"category", "description", "steps", "reply_email"}) {
        // at() throws on a missing key, so the draft must hold all four, even when a value is
        // empty.
        report[key] = draft.at(key);
    }
    report["diagnostics"] = std::move(diagnostics);
    return report;
}

QString MenusArea::problem_report_preview_text(const veldran::ordered_json &report) const
{
    const auto or_not_provided = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("Not provided") : text;
    };
    const auto category = report.find("category");
    QString diagnostics_text = QStringLiteral("Not included");
    const auto diagnostics = report.find("diagnostics");
    // An empty snapshot object is not null, so it still goes through the formatter.
    if (diagnostics != report.end() && !diagnostics->is_null()) {
        // The diagnostics are wrapped in the shape of a crash report so that the host's crash
        // formatter can print them. The fixed reason, error type and empty stack live only in this
        // local record; the report itself is unchanged. Members the report lacks become null.
        veldran::ordered_json crash_style = veldran::ordered_json::object();
        crash_style["veldran_version"] = report.value("veldran_version", veldran::ordered_json());
        crash_style["system"] = report.value("system", veldran::ordered_json());
        crash_style["created_at"] = report.value("created_at", veldran::ordered_json());
        crash_style["reason"] = "Manual problem report";
        crash_style["error_type"] = "Unavailable";
        crash_style["stack"] = veldran::ordered_json::array();
        crash_style["diagnostics"] = *diagnostics;
        diagnostics_text = _host->crash_report_text(crash_style);
    }
    // Empty strings in the list become blank lines once joined. The description has no
    // placeholder, unlike the reply email and the steps.
    const QStringList lines{
        QStringLiteral("Manual problem report"),
        QString(),
        QStringLiteral("Category: ") +
            problem_report_category_label(category == report.end() ? veldran::ordered_json() : *category),
        QStringLiteral("Reply email: ") + or_not_provided(record_text(report, "reply_email")),
        QString(),
        QStringLiteral("What happened:"),
        record_text(report, "description"),
        QString(),
        QStringLiteral("Steps to reproduce:"),
        or_not_provided(record_text(report, "steps")),
        QString(),
        QStringLiteral("Technical diagnostics:"),
        diagnostics_text,
    };
    return lines.join(QLatin1Char('\n'));
}

QString MenusArea::problem_report_category_label(const veldran::ordered_json &category)
{
    if (category.is_string()) {
        const QString key = QString::fromStdString(category.get<std::string>());
        // Each entry pairs the label shown with the key stored; an unknown key falls through to
        // the label below.
        for (const auto &entry : VeldranProblemReportPrompt::categories()) {
            if (entry.second == key) {
                return entry.first;
            }
        }
    }
    return QStringLiteral("Other");
}
