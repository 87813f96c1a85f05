#pragma once

// The Statistics page's parts that only the statistics area reads: the header's status and
// timing, the export menu, the overview and top-five cards, and the tables with their models,
// delegates and detail panes. The page fills them in as it builds itself; every pointer is
// null before.

#include "base/ordered_map.h"
#include "window/statistics/statistics_records.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class CalmChevronToolButton;
class CalmResultsCard;
class ContentShareColumn;
class QAbstractItemModel;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;
class StatisticsMetricIcon;
class StatisticsPercentageDelegate;
class StatisticsPrimaryDelegate;
class StatisticsSegmentedTabBar;

namespace veldran {
class StatisticsWorkbookExportOwner;
}

struct StatisticsPage {
    using StatisticsTopRow = veldran::window::StatisticsTopRow;

    // The name column of every statistics table, fitted to its names again after each new
    // model.
    std::vector<QPointer<ContentShareColumn>> statistics_name_columns;
    QPointer<QLabel> statistics_status_dot;
    QPointer<QLabel> statistics_status_label;
    QPointer<QLabel> statistics_time_label;
    QPointer<CalmChevronToolButton> statistics_export_button;
    QPointer<QMenu> statistics_export_menu;
    QPointer<QAction> statistics_export_texts_action;
    QPointer<QAction> statistics_export_speakers_action;
    QPointer<QAction> statistics_export_complete_action;
    veldran::OrderedMap<QString, QPointer<QLabel>> statistics_overview_values;
    veldran::OrderedMap<QString, QPointer<StatisticsMetricIcon>> statistics_overview_icons;
    veldran::OrderedMap<QString, QPointer<CalmResultsCard>> statistics_top_cards;
    veldran::OrderedMap<QString, std::vector<StatisticsTopRow>> statistics_top_rows;
    QPointer<StatisticsSegmentedTabBar> statistics_view_tabs;
    QPointer<QProgressBar> statistics_progress;
    QPointer<QStackedWidget> statistics_detail_stack;
    veldran::OrderedMap<QString, QPointer<QTableView>> statistics_tables;
    veldran::OrderedMap<QString, QPointer<QTableView>> statistics_detail_tables;
    veldran::OrderedMap<QString, QPointer<QLabel>> statistics_detail_names;
    veldran::OrderedMap<QString, QPointer<QLabel>> statistics_detail_summaries;
    veldran::OrderedMap<QString, QPointer<StatisticsPercentageDelegate>> statistics_percentage_delegates;
    veldran::OrderedMap<QString, QPointer<StatisticsPrimaryDelegate>> statistics_primary_delegates;
    QList<QPointer<QWidget>> _statistics_structural_layers;
    QPointer<QWidget> calm_statistics_overview;
    // The whole page: the overview, the top five, the tables and the details.
    QPointer<QWidget> statistics_root;
    QPointer<QWidget> calm_statistics_detail_card;
    // Ticks the time display while a run is timed.
    QPointer<QTimer> statistics_elapsed_timer;
    veldran::OrderedMap<QString, QPointer<QAbstractItemModel>> _statistics_models;
    veldran::OrderedMap<QString, QPointer<QSortFilterProxyModel>> _statistics_proxies;
    // The export job reaches the window through this; made with the window.
    veldran::StatisticsWorkbookExportOwner *_statistics_export_owner = nullptr;
};
