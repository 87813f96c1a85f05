// One rewrite of the crash-diagnostics session marker with a large project open: the
// snapshot of the window's state, its JSON and the atomic write. It runs on the interface
// thread every 3 seconds and at every breadcrumb, so it must not grow with the project,
// its search results or its Clipboard.

#include "bench_application.h"
#include "bench_common.h"

#include "base/python_json.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/services/services_part.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <string>

namespace veldran::bench {
namespace {

// `count` search results over one text of as many words, shown as a finished search
// shows them.
void show_results(Main &window, std::size_t count)
{
    QString text;
    text.reserve(static_cast<int>(count * 2));
    std::vector<concordance::ConcordanceRow> rows;
    rows.reserve(count);
    const QString speaker = QStringLiteral("A");
    for (std::size_t i = 0; i < count; ++i) {
        concordance::ConcordanceRow row;
        row.original_order = static_cast<int64_t>(i);
        row.speaker = speaker;
        row.line_number = static_cast<int64_t>(i / 10 + 1);
        row.start = text.size();
        text += QLatin1Char('w');
        row.end = text.size();
        text += QLatin1Char(' ');
        rows.push_back(row);
    }
    concordance::ConcordanceFileRecord record;
    record.name = QStringLiteral("Text 0001.txt");
    record.text = CodePointText(text);
    auto *model =
        new ConcordanceTableModel(std::make_shared<concordance::ConcordanceRowList>(std::move(rows)),
                                  std::make_shared<const models::ConcordanceFiles>(models::ConcordanceFiles{record}));
    window.update_concordance_screen(static_cast<qint64>(count), 0.0, model);
}

// A count the marker holds, or 0 when it holds none.
std::size_t marker_count(const ordered_json &marker, const char *group, const char *name)
{
    const ordered_json::json_pointer where("/diagnostics/" + std::string(group) + "/" + name);
    return marker.contains(where) && marker.at(where).is_number_integer() ? marker.at(where).get<std::size_t>() : 0;
}

int crash_marker_refresh(const Input &input)
{
    const WindowApplication application;
    Main window;
    // A Clipboard this large asks whether to keep it; no one is there to answer.
    window.services_part().set_prompt_answerer(
        [](VeldranPopupWindow &popup) { popup.finish_with(popup.escape_result()); });
    if (!window.load_state(QString::fromStdString(input.path))) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    show_results(window, static_cast<std::size_t>(std::stoul(input.option("results", "500000"))));
    window.mark_project_dirty();
    if (!window.diagnostics_part().prepare_crash_diagnostics_session()) {
        std::fprintf(stderr, "no diagnostics folder\n");
        return 1;
    }
    const Stopwatch watch;
    const bool written = window.diagnostics_shared().refresh_crash_diagnostics_marker();
    const double seconds = watch.seconds();
    QFile file(Main::crash_diagnostics_session_marker());
    ordered_json marker;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        marker = py::loads(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    window.diagnostics_part().finish_crash_diagnostics_session();
    if (!written || !marker.is_object()) {
        std::fprintf(stderr, "the marker was not written\n");
        return 1;
    }
    print_result(seconds, {{"rows", marker_count(marker, "corpus", "rows")},
                           {"results", marker_count(marker, "analysis", "result_count")},
                           {"clipboard", marker_count(marker, "storage", "clipboard_rows")},
                           {"markers", 1u}});
    return 0;
}

const Registration crash_marker_refresh_registration("crash_marker_refresh", crash_marker_refresh);

}  // namespace
}  // namespace veldran::bench
