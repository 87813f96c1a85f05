/*
 * Builds the result message of an addition and compares row counts with the shared limits, keeping
 * no state.
 */
#include "models/clipboard_command_rules.h"

#include "base/item_roles_and_limits.h"
#include "base/python_number.h"

namespace veldran::models {
namespace {

QString counted(std::int64_t count)
{
    return QString::fromStdString(py::group_thousands(count)) +
           (count == 1 ? QStringLiteral(" result") : QStringLiteral(" results"));
}

}  // namespace

QString clipboard_add_result_text(std::int64_t added, std::int64_t skipped, double elapsed_seconds)
{
    QString message;
    // The last branch also covers an addition where nothing was added or skipped, which reads
    // "Skipped 0 results already in the clipboard."
    if (added > 0 && skipped > 0)
        message =
            QStringLiteral("Added %1. Skipped %2 already in the clipboard.").arg(counted(added), counted(skipped));
    else if (added > 0)
        message = QStringLiteral("Added %1 to the VELDRAN Clipboard.").arg(counted(added));
    else
        message = QStringLiteral("Skipped %1 already in the clipboard.").arg(counted(skipped));
    return message + QStringLiteral(" Time: ") + QString::fromStdString(py::format_fixed(elapsed_seconds, 2)) +
           QStringLiteral(" seconds.");
}

bool clipboard_addition_runs_as_job(std::int64_t adding) { return adding >= CLIPBOARD_PROGRESS_ADD_THRESHOLD; }

bool clipboard_addition_needs_preflight(std::int64_t clipboard_total, std::int64_t adding)
{
    // The second test counts the rows already held, so even a one-row addition asks once the sum
    // reaches the limit; landing exactly on it counts as reaching it.
    return adding >= CLIPBOARD_PREFLIGHT_ADD_THRESHOLD || clipboard_total + adding >= CLIPBOARD_WARNING_ROW_LIMIT;
}

}  // namespace veldran::models
