// The Corpus Statistics page: global bar, overview, the two top-five cards, the results
// card with its two views and the detail card. Built once; every theme restyles it by
// object name and dynamic property.

#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/window_display_forms.h"
#include "window/statistics/statistics_part.h"

#include "base/python_number.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/content_share_column.h"
#include "widgets/middle_elided_label.h"
#include "widgets/reserved_width_label.h"
#include "widgets/single_layout_text_delegate.h"
#include "widgets/statistics_header_view.h"
#include "widgets/statistics_metric_icon.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "widgets/text_fitting_size.h"
#include "widgets/wrapping_name_label.h"
#include "window/statistics/statistics_area.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The most of a statistics table its name column takes.
constexpr double NAME_COLUMN_SHARE = 0.5;
// The least length of a top-five bar, which a long name leaves it.
constexpr int TOP_FIVE_LEAST_BAR = 24;
// Every statistics table holds its shares third.
constexpr int SHARE_COLUMN = 2;

using veldran::window_forms::DASH;

// One view of the results card. The kind is the key under which the view's widgets are stored and
// looked up, the title is the text of its tab, and the detail title stands before the selected
// name in the detail card.
struct StatisticsView {
    const char *kind;
    const char *title;
    const char *detail_title;
};
// The order is the index of each view: texts 0, speakers 1. The segmented tab bar adds its two
// tabs by hand in the same order and passes its index straight on, so a view moved or added here
// has to be moved or added there too. The kinds must also stay equal to the strings given to
// export_table and to the keys of the top-five cards.
constexpr StatisticsView STATISTICS_VIEWS[] = {{"texts", "Texts", "Text file:"}, {"speakers", "Speakers", "Speaker:"}};

}  // namespace

// Builds the page from top to bottom, then wires it and adds it to the window's tabs. Each widget
// that later code needs is stored in the statistics area's page() or in the window's controls() as
// it is made; the rest are reached through their parents and object names. The area's calls near
// the end take few or no arguments and work on those stored pointers, so they have to follow the
// building. The signals are connected last, so that filling the tabs and setting first values does
// not set off the handlers. The tab widget and the statistics area must exist beforehand.
void Main::StatisticsShared::_configure_calm_statistics_workspace()
{
    auto *page = new QWidget(_window.tabWidget_Concordance);
    page->setObjectName(QStringLiteral("calmStatisticsPage"));
    auto *page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->setSpacing(10);

    auto *global_section = new QWidget(page);
    global_section->setObjectName(QStringLiteral("calmStatisticsGlobalSection"));
    auto *global_section_layout = new QVBoxLayout(global_section);
    global_section_layout->setContentsMargins(0, 0, 0, 0);
    global_section_layout->setSpacing(0);
    auto *global_bar = new QFrame(global_section);
    global_bar->setObjectName(QStringLiteral("calmStatisticsGlobalControls"));
    // The 30 px buttons and the margins of 3 px above and below make exactly 36; a taller button
    // needs a taller bar.
    global_bar->setFixedHeight(36);
    auto *global_layout = new QHBoxLayout(global_bar);
    global_layout->setContentsMargins(2, 3, 2, 3);
    global_layout->setSpacing(8);

    auto *dot = new QLabel(QStringLiteral("\u25cf"), global_bar);
    dot->setObjectName(QStringLiteral("calmStatisticsStatusDot"));
    _window.statistics_part()._statistics_area->page().statistics_status_dot = dot;
    auto *status = new QLabel(QStringLiteral("Not generated"), global_bar);
    status->setObjectName(QStringLiteral("calmStatisticsStatus"));
    _window.statistics_part()._statistics_area->page().statistics_status_label = status;
    auto *generate = new QPushButton(QStringLiteral("Generate Statistics"), global_bar);
    generate->setObjectName(QStringLiteral("calmGenerateStatistics"));
    generate->setFixedHeight(30);
    generate->setMinimumWidth(96);
    generate->setCursor(Qt::PointingHandCursor);
    generate->setToolTip(QStringLiteral("Generate statistics for the entire corpus"));
    _window.controls().statistics_generate_button = generate;
    auto *rule = new QPushButton(QStringLiteral("Join at apostrophes"), global_bar);
    rule->setObjectName(QStringLiteral("calmStatisticsApostropheRule"));
    rule->setFixedHeight(30);
    rule->setIconSize(QSize(15, 15));
    // These properties draw nothing by themselves; they mark the button for the styling, which
    // goes by name and property.
    rule->setProperty("quietGlassControl", true);
    rule->setProperty("calmSequenceRuleIconKind", QStringLiteral("links"));
    rule->setCheckable(true);
    rule->setChecked(_window.shared_state.keep_apostrophe_forms);
    rule->setCursor(Qt::PointingHandCursor);
    rule->setToolTip(QStringLiteral("Treat text joined by an apostrophe as one word"));
    _window.controls().statistics_apostrophe_rule_button = rule;
    auto *time_label =
        new ReservedWidthLabel(QStringLiteral("Time: ") + DASH, QStringLiteral("Time: 999.99 seconds"), 8, global_bar);
    time_label->setObjectName(QStringLiteral("calmStatisticsTime"));
    time_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time_label->setToolTip(QStringLiteral("Elapsed corpus statistics generation time"));
    _window.statistics_part()._statistics_area->page().statistics_time_label = time_label;
    auto *export_button = new CalmChevronToolButton(global_bar);
    export_button->setText(QStringLiteral("Export"));
    export_button->setObjectName(QStringLiteral("calmStatisticsExportMenu"));
    veldran::widgets::keep_text_fitting_size(export_button, QSize(82, 30));
    export_button->setCursor(Qt::PointingHandCursor);
    export_button->setToolTip(QStringLiteral("Export statistics tables or the Excel workbook"));
    _window.statistics_part()._statistics_area->page().statistics_export_button = export_button;
    QMenu *menu = _window.appearance_shared().create_popup_menu(export_button);
    _window.statistics_part()._statistics_area->page().statistics_export_texts_action =
        menu->addAction(QStringLiteral("Export Text Files table as CSV\u2026"));
    _window.statistics_part()._statistics_area->page().statistics_export_speakers_action =
        menu->addAction(QStringLiteral("Export Speakers table as CSV\u2026"));
    _window.statistics_part()._statistics_area->page().statistics_export_complete_action =
        menu->addAction(QStringLiteral("Export complete statistics as Excel workbook\u2026"));
    _window.statistics_part()._statistics_area->page().statistics_export_menu = menu;
    // The menu is not set on the button, so a click would open nothing by itself;
    // show_statistics_export_menu styles, measures and places it each time.
    connect(export_button, &QToolButton::clicked, &_window, [this] { _window.show_statistics_export_menu(); });
    // The order of this list is the order from left to right.
    for (QWidget *widget : std::initializer_list<QWidget *>{dot, status, generate, rule}) {
        global_layout->addWidget(widget);
    }
    // Takes up the spare width, which keeps the time and the export button at the right edge.
    global_layout->addStretch(1);
    global_layout->addWidget(time_label);
    global_layout->addWidget(export_button);
    global_section_layout->addWidget(global_bar);
    page_layout->addWidget(global_section);

    auto *overview = new CalmResultsCard(page);
    overview->setObjectName(QStringLiteral("calmStatisticsOverview"));
    // Less the margins of 7 px above and below, 46 px remain for the 40 px icons and for a value
    // with its caption under it.
    overview->setFixedHeight(60);
    auto *overview_layout = new QVBoxLayout(overview);
    overview_layout->setContentsMargins(16, 7, 16, 7);
    overview_layout->setSpacing(0);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(12);
    auto *overview_title = new QLabel(QStringLiteral("Overview"), overview);
    overview_title->setObjectName(QStringLiteral("calmStatisticsOverviewTitle"));
    // No wider than the word: with the rail open on a laptop screen the five figures need
    // the room a wider title kept.
    metrics->addWidget(overview_title);
    // Emptied before the loop fills them, so that they hold the widgets of this build and no
    // others.
    _window.statistics_part()._statistics_area->page().statistics_overview_values.clear();
    _window.statistics_part()._statistics_area->page().statistics_overview_icons.clear();
    // The first text of each pair is a key, not a caption: it picks the icon and is the name under
    // which the value label is stored. Code that fills in a figure has to use the same key, while
    // the caption can be reworded freely.
    const std::pair<const char *, const char *> metric_list[] = {{"words", "Total words"},
                                                                 {"texts", "Text files"},
                                                                 {"speakers", "Speakers"},
                                                                 {"unique", "Unique words"},
                                                                 {"lexical_diversity", "Lexical diversity"}};
    for (const auto &metric : metric_list) {
        const QString key = QString::fromLatin1(metric.first);
        auto *cell = new QFrame(overview);
        cell->setObjectName(QStringLiteral("calmStatisticsMetric"));
        auto *cell_layout = new QHBoxLayout(cell);
        cell_layout->setContentsMargins(5, 0, 5, 0);
        cell_layout->setSpacing(9);
        auto *icon = new StatisticsMetricIcon(key, cell);
        icon->setObjectName(QStringLiteral("calmStatisticsMetricIcon"));
        icon->setFixedSize(40, 40);
        auto *labels = new QVBoxLayout;
        labels->setContentsMargins(0, 0, 0, 0);
        labels->setSpacing(0);
        labels->setAlignment(Qt::AlignVCenter);
        auto *value = new QLabel(DASH, cell);
        value->setObjectName(QStringLiteral("calmStatisticsMetricValue"));
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto *caption = new QLabel(QString::fromLatin1(metric.second), cell);
        caption->setObjectName(QStringLiteral("calmStatisticsMetricLabel"));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels->addWidget(value);
        labels->addWidget(caption);
        cell_layout->addWidget(icon);
        cell_layout->addLayout(labels);
        metrics->addWidget(cell, 1);
        _window.statistics_part()._statistics_area->page().statistics_overview_values[key] = value;
        _window.statistics_part()._statistics_area->page().statistics_overview_icons[key] = icon;
    }
    // Counts as a sixth share beside the five cells, which have a stretch of 1 each: 900 px left
    // after the title and the gaps would give each cell about 150 and leave 150 empty at the
    // right, as long as no cell needs more.
    metrics->addStretch(1);
    overview_layout->addLayout(metrics, 1);
    page_layout->addWidget(overview);

    // Top five.
    auto *top_five = new QWidget(page);
    top_five->setObjectName(QStringLiteral("calmStatisticsTopFive"));
    // The margins take 15 px and the five gaps between the heading and the rows 10, which leaves
    // 111 px for six lines, about 18 each. A sixth row or a larger font needs more height here.
    top_five->setFixedHeight(136);
    auto *top_five_layout = new QHBoxLayout(top_five);
    top_five_layout->setContentsMargins(0, 0, 0, 0);
    top_five_layout->setSpacing(10);
    _window.statistics_part()._statistics_area->page().statistics_top_cards.clear();
    _window.statistics_part()._statistics_area->page().statistics_top_rows.clear();
    // The same kinds as in STATISTICS_VIEWS, so that one key finds a view's table and its top-five
    // card.
    const std::pair<const char *, const char *> top_list[] = {{"texts", "Top text files"},
                                                              {"speakers", "Top speakers"}};
    for (const auto &top : top_list) {
        const QString kind = QString::fromLatin1(top.first);
        auto *top_card = new CalmResultsCard(top_five);
        top_card->setObjectName(QStringLiteral("calmStatisticsTopCard"));
        auto *top_layout = new QVBoxLayout(top_card);
        top_layout->setContentsMargins(13, 8, 13, 7);
        top_layout->setSpacing(2);
        auto *top_header = new QHBoxLayout;
        auto *heading = new QLabel(QString::fromLatin1(top.second), top_card);
        heading->setObjectName(QStringLiteral("calmStatisticsTopTitle"));
        auto *note = new QLabel(QStringLiteral("Ranked by word count"), top_card);
        note->setObjectName(QStringLiteral("calmStatisticsTopNote"));
        top_header->addWidget(heading);
        top_header->addStretch(1);
        top_header->addWidget(note);
        top_layout->addLayout(top_header);
        // Row n of the card lies at index n - 1. The five rows are made up front with dashes in
        // them; the rank is fixed text and is not stored, so filling the card means setting the
        // name, bar, words and share only.
        std::vector<veldran::window::StatisticsTopRow> rows;
        for (int row_number = 1; row_number <= 5; ++row_number) {
            auto *row = new QFrame(top_card);
            row->setObjectName(QStringLiteral("calmStatisticsTopRow"));
            auto *row_layout = new QHBoxLayout(row);
            row_layout->setContentsMargins(0, 0, 0, 0);
            row_layout->setSpacing(7);
            auto *rank = new QLabel(QString::number(row_number), row);
            rank->setObjectName(QStringLiteral("calmStatisticsTopRank"));
            rank->setFixedWidth(16);
            // The name gives way to the bar in a narrow card, shortened in its middle with the
            // whole name in its tooltip; fixed, it ran over the bar.
            auto *name = new MiddleElidedLabel(DASH, row);
            name->setObjectName(QStringLiteral("calmStatisticsTopName"));
            name->setMaximumWidth(90);
            auto *bar = new QProgressBar(row);
            bar->setMinimumWidth(TOP_FIVE_LEAST_BAR);
            bar->setObjectName(QStringLiteral("calmStatisticsTopBar"));
            // A thousand steps, where a stock progress bar has a hundred: one step is a tenth of a
            // percent of the bar's length, so small differences between neighbouring rows can
            // still show.
            bar->setRange(0, 1000);
            bar->setValue(0);
            bar->setTextVisible(false);
            bar->setFixedHeight(4);
            auto *share = new QLabel(DASH, row);
            share->setObjectName(QStringLiteral("calmStatisticsTopShare"));
            share->setFixedWidth(48);
            share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *words = new QLabel(DASH, row);
            words->setObjectName(QStringLiteral("calmStatisticsTopWords"));
            words->setFixedWidth(72);
            words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row_layout->addWidget(rank);
            row_layout->addWidget(name);
            // The bar alone stretches. Rank, share and words take 16 + 48 + 72 = 136 px and the
            // four gaps 28, so with the bar at its least 24 px a row needs 188 px before its name
            // gets any.
            row_layout->addWidget(bar, 1);
            row_layout->addWidget(share);
            row_layout->addWidget(words);
            top_layout->addWidget(row);
            // The fields go name, bar, words, share, while the row shows the share before the
            // words. Both are labels, so swapping them here would compile and put each figure in
            // the other's place.
            rows.push_back(veldran::window::StatisticsTopRow{name, bar, words, share});
        }
        top_five_layout->addWidget(top_card, 1);
        _window.statistics_part()._statistics_area->page().statistics_top_cards[kind] = top_card;
        // Stored after the inner loop, because the map takes the list as it stands at this moment.
        _window.statistics_part()._statistics_area->page().statistics_top_rows[kind] = rows;
    }
    page_layout->addWidget(top_five);

    auto *workspace = new QWidget(page);
    workspace->setObjectName(QStringLiteral("calmStatisticsWorkspace"));
    auto *workspace_layout = new QHBoxLayout(workspace);
    workspace_layout->setContentsMargins(0, 0, 0, 0);
    workspace_layout->setSpacing(10);
    auto *card_container = new QWidget(workspace);
    card_container->setObjectName(QStringLiteral("calmStatisticsContainer"));
    auto *container_layout = new QVBoxLayout(card_container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    auto *toolbar = new QFrame(card_container);
    toolbar->setObjectName(QStringLiteral("calmStatisticsToolbar"));
    // The list can only stand here, once the toolbar, the last of these layers, exists. A plain
    // QWidget paints a style sheet's background only with WA_StyledBackground; the other settings
    // keep Qt from filling the layer with the palette's colour first, so what lies behind the page
    // can show through.
    for (QWidget *layer : std::initializer_list<QWidget *>{page, global_section, global_bar, top_five, workspace,
                                                           card_container, toolbar}) {
        layer->setAutoFillBackground(false);
        layer->setAttribute(Qt::WA_StyledBackground, true);
        layer->setAttribute(Qt::WA_TranslucentBackground, true);
        layer->setAttribute(Qt::WA_NoSystemBackground, true);
    }
    toolbar->setFixedHeight(42);
    auto *toolbar_layout = new QHBoxLayout(toolbar);
    toolbar_layout->setContentsMargins(0, 0, 10, 0);
    toolbar_layout->setSpacing(7);
    auto *view_tabs = new StatisticsSegmentedTabBar(toolbar);
    view_tabs->setObjectName(QStringLiteral("calmStatisticsViewTabs"));
    view_tabs->setDrawBase(false);
    view_tabs->setExpanding(false);
    // Without scroll buttons both tabs have to fit the fixed 188 px below; a third view or a
    // longer title needs a wider bar.
    view_tabs->setUsesScrollButtons(false);
    view_tabs->setCursor(Qt::PointingHandCursor);
    view_tabs->setFixedSize(188, 29);
    view_tabs->addTab(QStringLiteral("Texts"));
    view_tabs->addTab(QStringLiteral("Speakers"));
    _window.statistics_part()._statistics_area->page().statistics_view_tabs = view_tabs;
    toolbar_layout->addWidget(view_tabs, 0, Qt::AlignVCenter);
    toolbar_layout->addStretch(1);
    auto *filter = new QLineEdit(toolbar);
    filter->setObjectName(QStringLiteral("calmStatisticsFilter"));
    // Worded for the texts, the view that is opened first.
    filter->setPlaceholderText(QStringLiteral("Filter text files\u2026"));
    filter->setFixedSize(190, 29);
    filter->setClearButtonEnabled(true);
    _window.controls().statistics_filter_edit = filter;
    toolbar_layout->addWidget(filter, 0, Qt::AlignVCenter);
    container_layout->addWidget(toolbar);

    auto *card = new CalmResultsCard(card_container);
    card->setObjectName(QStringLiteral("calmStatisticsCard"));
    card->set_foreground_outline(true);
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(0, 0, 0, 14);
    card_layout->setSpacing(0);
    // In no layout: position_progress has to place it, and adding it to the card's layout would
    // push the tables down by its 3 px. It lies over the card, so it lets the mouse through to
    // whatever is under it, and it stays hidden until a run shows it.
    auto *progress = new QProgressBar(card);
    progress->setObjectName(QStringLiteral("calmStatisticsProgress"));
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setFixedHeight(3);
    progress->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    progress->hide();
    _window.statistics_part()._statistics_area->page().statistics_progress = progress;
    // The window's eventFilter gets the card's events before the card itself does.
    card->installEventFilter(&_window);
    auto *tabs = new QTabWidget(card);
    tabs->setObjectName(QStringLiteral("calmStatisticsTabs"));
    tabs->setAutoFillBackground(false);
    tabs->setAttribute(Qt::WA_TranslucentBackground, true);
    // The tabs are switched by the segmented bar in the toolbar, so the tab widget's own bar would
    // be a second set of the same tabs.
    tabs->tabBar()->hide();
    _window.controls().statistics_tabs = tabs;
    // These containers are emptied together before the loop below. It refills the tables, names
    // and summaries; the two sets of delegates stay empty in this method.
    _window.statistics_part()._statistics_area->page().statistics_tables.clear();
    _window.statistics_part()._statistics_area->page().statistics_detail_tables.clear();
    _window.statistics_part()._statistics_area->page().statistics_detail_names.clear();
    _window.statistics_part()._statistics_area->page().statistics_detail_summaries.clear();
    _window.statistics_part()._statistics_area->page().statistics_percentage_delegates.clear();
    _window.statistics_part()._statistics_area->page().statistics_primary_delegates.clear();

    auto *detail_card = new CalmResultsCard(workspace);
    detail_card->setObjectName(QStringLiteral("calmStatisticsDetailCard"));
    // The limits bound the two fifths given further down. In a row of 900 px, 890 remain after the
    // gap and the detail card gets 356. In a row of 1200 px two fifths would be 476, so it stops
    // at 430 and the results take the other 760. In a row of 600 px two fifths would be 236, so it
    // keeps 280.
    detail_card->setMinimumWidth(280);
    detail_card->setMaximumWidth(430);
    auto *detail_card_layout = new QVBoxLayout(detail_card);
    detail_card_layout->setContentsMargins(1, 1, 1, 14);
    detail_card_layout->setSpacing(0);
    auto *detail_stack = new QStackedWidget(detail_card);
    detail_stack->setObjectName(QStringLiteral("calmStatisticsDetailStack"));
    detail_stack->setAutoFillBackground(false);
    detail_stack->setAttribute(Qt::WA_TranslucentBackground, true);
    _window.statistics_part()._statistics_area->page().statistics_detail_stack = detail_stack;

    // One pass makes both halves of a view, the main table in a tab and the detail table in a page
    // of the stack. Because they are added in the same pass, a view has the same index in both,
    // and one number is enough to switch them together.
    for (const StatisticsView &view : STATISTICS_VIEWS) {
        const QString kind = QString::fromLatin1(view.kind);
        auto *view_tab = new QWidget(tabs);
        view_tab->setObjectName(QStringLiteral("calmStatisticsTab"));
        view_tab->setAutoFillBackground(false);
        view_tab->setAttribute(Qt::WA_TranslucentBackground, true);
        auto *tab_layout = new QVBoxLayout(view_tab);
        tab_layout->setContentsMargins(0, 0, 0, 0);
        QTableView *table = _window._new_statistics_table(view_tab, true);
        // Main and detail tables share one object name, so this property is what tells a style
        // sheet which is which.
        table->setProperty("statisticsMainTable", true);
        tab_layout->addWidget(table);
        tabs->addTab(view_tab, QString::fromLatin1(view.title));

        auto *detail_box = new QWidget(detail_stack);
        detail_box->setObjectName(QStringLiteral("calmStatisticsDetail"));
        detail_box->setAutoFillBackground(false);
        detail_box->setAttribute(Qt::WA_TranslucentBackground, true);
        auto *detail_layout = new QVBoxLayout(detail_box);
        detail_layout->setContentsMargins(12, 10, 12, 12);
        detail_layout->setSpacing(8);
        auto *detail_heading = new QHBoxLayout;
        detail_heading->setSpacing(4);
        detail_heading->setAlignment(Qt::AlignTop);
        auto *detail_label = new QLabel(QString::fromLatin1(view.detail_title), detail_box);
        detail_label->setObjectName(QStringLiteral("calmStatisticsDetailTitle"));
        detail_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        detail_label->setWordWrap(false);
        // Wrapped onto further lines: shortened in the middle, a study's long file names
        // could not be read in the narrow card. Names come from file names and speaker
        // codes: never read as markup.
        auto *detail_name = new WrappingNameLabel(DASH, detail_box);
        detail_name->setObjectName(QStringLiteral("calmStatisticsDetailName"));
        // Ignored: the width that a long name asks for does not count, so it cannot widen the
        // detail card. The label gets its width from the stretch of 1 in the heading row instead
        // and wraps within it.
        detail_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        detail_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        detail_heading->addWidget(detail_label, 0, Qt::AlignTop);
        detail_heading->addWidget(detail_name, 1, Qt::AlignTop);
        auto *detail_summary = new QLabel(QString(), detail_box);
        detail_summary->setObjectName(QStringLiteral("calmStatisticsDetailSummary"));
        detail_summary->setWordWrap(true);
        // Left to itself, a QLabel guesses whether its text is markup; a name such as "<b>01" in a
        // summary has to appear as it is written.
        detail_summary->setTextFormat(Qt::PlainText);
        QTableView *detail_table = _window._new_statistics_table(detail_box);
        detail_layout->addLayout(detail_heading);
        detail_layout->addWidget(detail_summary);
        detail_layout->addWidget(detail_table, 1);
        detail_stack->addWidget(detail_box);
        _window.statistics_part()._statistics_area->page().statistics_tables[kind] = table;
        _window.statistics_part()._statistics_area->page().statistics_detail_tables[kind] = detail_table;
        _window.statistics_part()._statistics_area->page().statistics_detail_names[kind] = detail_name;
        _window.statistics_part()._statistics_area->page().statistics_detail_summaries[kind] = detail_summary;
        // The kind is captured by value, since the loop's variable is gone by the time of a double
        // click. The area gets it with the index because both detail tables use the same handler.
        connect(detail_table, &QTableView::doubleClicked, &_window, [this, kind](const QModelIndex &index) {
            _window.statistics_part()._statistics_area->activate_detail(kind, index);
        });
    }
    card_layout->addWidget(tabs, 1);
    container_layout->addWidget(card, 1);
    detail_card_layout->addWidget(detail_stack);
    // The detail card takes two fifths of the row within its limits: at a quarter it stayed
    // at its least width on every laptop screen, and its file names took a line a syllable.
    workspace_layout->addWidget(card_container, 3);
    workspace_layout->addWidget(detail_card, 2);
    page_layout->addWidget(workspace, 1);

    _window.controls().calm_statistics_page = page;
    // The translucent layers from the loop above without the page itself, which is stored on its
    // own as the root.
    _window.statistics_part()._statistics_area->page()._statistics_structural_layers = {
        global_section, global_bar, top_five, workspace, card_container, toolbar};
    _window.statistics_part()._statistics_area->page().calm_statistics_overview = overview;
    // Takes no argument, so the overview has to be stored before the call.
    _window.statistics_part()._statistics_area->watch_overview();
    _window.statistics_part()._statistics_area->page().statistics_root = page;
    _window.statistics_part().calm_statistics_card = card;
    // Gathered only now, since the loop over the views fills the map of tables. The headers of
    // both main tables are included, because either of them can be the one at the card's top edge;
    // the detail tables are left out.
    QList<QWidget *> fill_sources;
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_tables) {
        fill_sources << entry.second->horizontalHeader();
    }
    card->set_top_fill(QColor(), fill_sources);
    _window.statistics_part()._statistics_area->position_progress();
    card->set_foreground_outline(true);
    _window.statistics_part()._statistics_area->page().calm_statistics_detail_card = detail_card;
    // Follows the storing of the labels, bars and cards above, so that a reset finds them all in
    // page().
    _window.statistics_part()._statistics_area->reset_run();
    // Made here but not started: it ticks ten times a second while it runs, and each tick has the
    // area update the elapsed time. The window is its parent and deletes it.
    auto *timer = new QTimer(&_window);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, &_window,
            [this] { _window.statistics_part()._statistics_area->update_elapsed_time(); });
    _window.statistics_part()._statistics_area->page().statistics_elapsed_timer = timer;
    // _new_statistics_table gives a table no model, so there is nothing to keep from the building
    // of the page.
    _window.statistics_part()._statistics_area->page()._statistics_models.clear();
    _window.statistics_part()._statistics_area->page()._statistics_proxies.clear();

    connect(generate, &QPushButton::clicked, &_window, [this] { _window.refresh_corpus_statistics(); });
    // clicked rather than toggled: it comes from the user's press and not from setChecked, so code
    // that brings the button into line with the setting does not change the setting again.
    connect(rule, &QPushButton::clicked, &_window,
            [this](bool checked) { _window.update_apostrophe_setting(checked, QStringLiteral("statistics")); });
    // textChanged also comes when code sets or clears the text, so emptying the field from
    // elsewhere lifts the filter as well.
    connect(filter, &QLineEdit::textChanged, &_window,
            [this](const QString &text) { _window.statistics_part()._statistics_area->filter(text); });
    connect(_window.statistics_part()._statistics_area->page().statistics_export_texts_action, &QAction::triggered,
            &_window, [this] { _window.statistics_part()._statistics_area->export_table(QStringLiteral("texts")); });
    connect(_window.statistics_part()._statistics_area->page().statistics_export_speakers_action, &QAction::triggered,
            &_window, [this] { _window.statistics_part()._statistics_area->export_table(QStringLiteral("speakers")); });
    connect(_window.statistics_part()._statistics_area->page().statistics_export_complete_action, &QAction::triggered,
            &_window, [this] { _window.statistics_part()._export_complete_statistics(); });
    // The switch runs one way. A click on "Speakers" sends index 1 to the tab widget, whose own
    // currentChanged then calls show_tab(1). A change made directly on the tab widget reaches
    // show_tab too but leaves the segmented bar where it was, so code that switches views should
    // go through the bar.
    connect(view_tabs, &QTabBar::currentChanged, tabs, &QTabWidget::setCurrentIndex);
    connect(tabs, &QTabWidget::currentChanged, &_window,
            [this](int index) { _window.statistics_part()._statistics_area->show_tab(index); });

    const int index = _window.tabWidget_Concordance->addTab(page, QStringLiteral("Corpus Statistics"));
    // The page has to be the seventh tab, which means that six must have been added before this
    // method runs. The check exists in debug builds only; where it is compiled out the variable
    // would be unused, hence the line after it.
    Q_ASSERT(index == 6);
    Q_UNUSED(index);
    // Called by hand: the tab widget made its first tab current when that was added, before the
    // connection above existed, so show_tab has not run yet and selecting tab 0 again would send
    // no signal.
    _window.statistics_part()._statistics_area->show_tab(0);
    // There is no result to export yet. refresh_statistics_actions later decides by the cached
    // record.
    _window.statistics_part()._set_statistics_actions(false);
}

// Makes a table for either half of a view, without a model, and registers the object that sizes
// its columns in the area's page(). The parent owns the table. A main table differs from a detail
// table in two points only: its header has rounded top corners, and its names are held to half of
// the width.
QTableView *Main::_new_statistics_table(QWidget *parent, bool main)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QStringLiteral("calmStatisticsTable"));
    // The figures' columns look as the stock delegate draws them, from one layout of each
    // cell's text where the stock one lays it out several times: a result's first paint
    // drew a page of figures that way.
    table->setItemDelegate(new SingleLayoutTextDelegate(table));
    auto *header = new StatisticsHeaderView(Qt::Horizontal, table);
    // A main table fills its card up to the top edge, so its header has to follow the card's
    // corners; a detail table starts below the name and the summary.
    if (main) {
        header->set_top_radius(14);
    }
    table->setHorizontalHeader(header);
    table->setFrameShape(QFrame::NoFrame);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, and whole rows: the detail card has room for a single name.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setShowGrid(false);
    table->setSortingEnabled(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(30);
    // Qt centres the titles of a horizontal header unless told otherwise.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A table's stock header is clickable, but a header put in its place is not until told so, and
    // without this a click on a column would not sort.
    header->setSectionsClickable(true);
    QFont font = header->font();
    font.setBold(false);
    font.setWeight(QFont::Normal);
    header->setFont(font);
    // Every section stretches, the last one with the others. Stretched as the last section
    // it would never get narrower than it was when it became the last (the stock 100 px of a
    // new model's sections, or its width before a vertical scroll bar came): the detail
    // tables' share column outgrew a narrow card and the table scrolled sideways.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Names take what they need, up to half a main table and all that the figures leave
    // of a detail table, and wrap beyond; the share column keeps the width its bar and
    // figure need side by side.
    auto *names = new ContentShareColumn(table, 0, main ? NAME_COLUMN_SHARE : 1.0);
    // Set for main and detail tables alike, which works because each has its shares at the same
    // index.
    names->keep_width(SHARE_COLUMN, StatisticsPercentageDelegate::LEAST_CELL_WIDTH);
    statistics_part()._statistics_area->page().statistics_name_columns.emplace_back(names);
    return table;
}

// Opens the export menu under its button and tells whether it did. False means that the button or
// the menu does not exist, or that the button is disabled; the pointers are tested first because
// the last test uses the button.
bool Main::show_statistics_export_menu()
{
    if (statistics_part()._statistics_area->page().statistics_export_button.isNull() ||
        statistics_part()._statistics_area->page().statistics_export_menu.isNull() ||
        !statistics_part()._statistics_area->page().statistics_export_button->isEnabled()) {
        return false;
    }
    QMenu *menu = statistics_part()._statistics_area->page().statistics_export_menu.data();
    // Styling comes before measuring: the font and padding it sets change the size hint that the
    // position below is worked out from.
    style_popup_menu(menu);
    menu->ensurePolished();
    menu->adjustSize();
    // Lines up the right edges. With a button of 82 by 30 px and a menu 260 px wide, the point is
    // (82 - 260, 30 + 2) = (-178, 32) in the button's coordinates: the menu reaches out to the
    // left and hangs 2 px below. This is only the wish; popup_menu_position has the last word.
    const QPoint requested = statistics_part()._statistics_area->page().statistics_export_button->mapToGlobal(
        QPoint(statistics_part()._statistics_area->page().statistics_export_button->width() - menu->sizeHint().width(),
               statistics_part()._statistics_area->page().statistics_export_button->height() + 2));
    // popup returns at once, so true says that the menu was opened, not that an entry was chosen.
    // The choice arrives through the actions' triggered signals.
    menu->popup(popup_menu_position(menu, requested));
    return true;
}
