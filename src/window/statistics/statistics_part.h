#pragma once

// The window's own code of the statistics: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class StatisticsArea;

namespace veldran {
struct CorpusStatisticsRecord;
struct StatisticsWorkbookMetadata;
}  // namespace veldran

class Main::StatisticsPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    QPointer<QWidget> calm_statistics_card;
    // The area that owns the run and its cached result; the operations below hand over to it.
    StatisticsArea &statistics_area() { return *_statistics_area; }
    std::unique_ptr<StatisticsArea> _statistics_area;
    void _populate_statistics(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result);
    void _set_statistics_actions(bool has_results);
    std::optional<bool> _export_complete_statistics();
    // The workbook's metadata record for the cached statistics.
    veldran::StatisticsWorkbookMetadata statistics_workbook_metadata() const;
    std::unique_ptr<StatisticsArea> make_statistics_area();

private:
    const StatisticsArea &statistics_area() const { return *_statistics_area; }
};
