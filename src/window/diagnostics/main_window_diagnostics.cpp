// What the window's services tell the crash diagnostics: the key of the operation last
// begun or ended, and the counts and times of the moment.

#include "window/core/main_window.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QHash>

#include <chrono>
#include <exception>

std::optional<std::int64_t> Main::diagnostic_result_count(const QString &) const
{
    // Counted from the workspaces' result models; none of them is kept by the window.
    return std::nullopt;
}

bool Main::refresh_crash_diagnostics_marker()
{
    // Without a crash-diagnostics session there is no marker to rewrite.
    return false;
}

void Main::record_background_error(std::exception_ptr failure)
{
    // Without a crash-diagnostics session there is nothing to record it in; the thread
    // that caught it has already given up its work.
    if (!failure) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qWarning("VELDRAN: background error: %s", error.what());
    } catch (...) {
        qWarning("VELDRAN: background error of an unknown type");
    }
}

double Main::monotonic_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    QString reduced = veldran::qstring_from_code_points(
        veldran::unicode::casefold(veldran::code_points_of(veldran::py::strip(value))));
    reduced.replace(QLatin1Char(' '), QLatin1Char('_'));
    return keys.value(reduced, QStringLiteral("unknown"));
}

void Main::begin_diagnostic_operation(const QString &name, const QString &stage)
{
    const QString key = _diagnostic_operation_name(name);
    _diagnostic_direct_operation = DirectOperation{key, stage, monotonic_seconds()};
    _last_diagnostic_action = key;
    refresh_crash_diagnostics_marker();
}

void Main::update_diagnostic_operation(const QString &stage)
{
    if (_diagnostic_direct_operation) {
        _diagnostic_direct_operation->stage = stage;
        refresh_crash_diagnostics_marker();
    }
}

void Main::finish_diagnostic_operation(const QString &name, const QString &)
{
    const QString key = _diagnostic_operation_name(name);
    if (_diagnostic_direct_operation && _diagnostic_direct_operation->key == key) {
        _diagnostic_direct_operation.reset();
    }
    _last_diagnostic_action = key;
    refresh_crash_diagnostics_marker();
}
