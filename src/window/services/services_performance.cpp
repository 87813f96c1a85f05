// The performance record's keeping: the last records, what each workspace shows of them,
// and the optional log every record is appended to.

#include "window/services/services_area.h"

#include "base/python_json.h"

#include <QFile>

namespace {

const std::size_t PERFORMANCE_HISTORY_LIMIT = 200;

}  // namespace

void ServicesArea::keep_performance_record(const veldran::ordered_json &record, const QString &workspace,
                                           const std::optional<PerformanceDisplay> &display)
{
    _performance_history.push_back(record);
    while (_performance_history.size() > PERFORMANCE_HISTORY_LIMIT) {
        _performance_history.pop_front();
    }
    if (display) {
        if (workspace.isEmpty()) {
            _global_performance_display = *display;
        } else {
            _performance_display_by_workspace.insert(workspace, *display);
        }
    }
    if (_performance_log_path) {
        veldran::py::DumpOptions options;
        options.ensure_ascii = false;
        const std::string line = veldran::py::dumps(record, options) + "\n";
        // Opened anew for every record, so the log may be moved or emptied between them;
        // a log that cannot be written loses the record and nothing else.
        QFile log(*_performance_log_path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            log.write(line.data(), static_cast<qint64>(line.size()));
            log.close();
        }
    }
}

std::optional<ServicesArea::PerformanceDisplay> ServicesArea::performance_display(const QString &workspace) const
{
    const auto entry = _performance_display_by_workspace.constFind(workspace);
    return entry != _performance_display_by_workspace.constEnd() ? std::optional<PerformanceDisplay>(*entry)
                                                                 : _global_performance_display;
}
