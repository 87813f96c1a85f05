// The central grid's two columns, the two navigation tab bars and the sidebar widths,
// set once while the window is built.

#include "window/core/main_window.h"

#include "widgets/equal_width_tab_bar.h"
#include "widgets/responsive_sidebar_scroll_area.h"
#include "widgets/scope_line_edit.h"
#include "window/shell/sidebar_layout_sheets.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// QTabWidget installs a tab bar only through a protected member; naming it through a
// subclass gives a pointer to that member that any caller may use.
struct TabBarInstaller : QTabWidget {
    // The inherited setTabBar keeps its type as a QTabWidget member, so the pointer applies to a
    // plain QTabWidget and no TabBarInstaller object is needed.
    static void install(QTabWidget *tabs, QTabBar *bar)
    {
        const auto set_tab_bar = &TabBarInstaller::setTabBar;
        (tabs->*set_tab_bar)(bar);
    }
};

}  // namespace

// Qt wants a custom tab bar in place before pages are added. The tabs are therefore recorded,
// taken out, and added again in the same order once the new bar is installed.
void Main::configure_equal_sidebar_tabs()
{
    // Read before the tabs are removed, because removal changes the current index.
    const int current = tabWidget->currentIndex();
    struct TabRecord {
        QWidget *page;
        QIcon icon;
        QString text;
        QString tooltip;
        bool enabled;
    };
    std::vector<TabRecord> records;
    for (int index = 0; index < tabWidget->count(); ++index) {
        records.push_back({tabWidget->widget(index), tabWidget->tabIcon(index), tabWidget->tabText(index),
                           tabWidget->tabToolTip(index), tabWidget->isTabEnabled(index)});
    }
    // removeTab takes a page out without deleting it, so the page pointers in the records stay
    // valid for the second loop.
    while (tabWidget->count() > 0) {
        tabWidget->removeTab(0);
    }
    auto *bar = new EqualWidthTabBar(tabWidget);
    bar->setExpanding(true);
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    TabBarInstaller::install(tabWidget, bar);
    for (const TabRecord &record : records) {
        const int index = tabWidget->addTab(record.page, record.icon, record.text);
        tabWidget->setTabToolTip(index, record.tooltip);
        tabWidget->setTabEnabled(index, record.enabled);
    }
    // An empty tab widget reports -1, which is raised to 0; Qt ignores that index when there is no
    // tab.
    tabWidget->setCurrentIndex(std::max(0, current));
}

// The 26 pixel height belongs to the bar objects installed now, so the sidebar bar has to be
// replaced before this runs or the height is lost. The left inset is likewise read once, and a
// later margin change does not reach the workspace sheet.
void Main::configure_navigation_tabs()
{
    namespace sb = veldran::sidebar;
    const QString shared_style = sb::shared_tab_style(VELDRAN_ACCENT_COLOR);
    tabWidget->setStyleSheet(sb::sidebar_tab_style(shared_style));
    const int main_content_inset = gridLayout->contentsMargins().left();
    tabWidget_Concordance->setStyleSheet(sb::workspace_tab_style(shared_style, main_content_inset));
    tabWidget->tabBar()->setFixedHeight(26);
    tabWidget_Concordance->tabBar()->setFixedHeight(26);
}

// Wraps both tab widgets and puts the wrappers back in the grid: the scroll area with the sidebar
// in column 0, the container with the workspaces in column 1.
void Main::configure_stable_layout()
{
    gridLayout_2->removeWidget(tabWidget);
    gridLayout_2->removeWidget(tabWidget_Concordance);
    // The tabs stay 286 wide while the scroll area around them may range from 170 to 290. At 170
    // they are 116 pixels wider than it, hence the horizontal bar as needed.
    tabWidget->setFixedWidth(286);
    tabWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *scroll = new ResponsiveSidebarScrollArea(centralwidget);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(veldran::sidebar::sidebar_scroll_style());
    scroll->setMinimumWidth(170);
    scroll->setMaximumWidth(290);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The scroll area becomes the parent and owner of the tab widget here.
    scroll->setWidget(tabWidget);
    gridLayout_2->addWidget(scroll, 0, 0, 1, 1);
    sidebar_scroll = scroll;

    auto *container = new QWidget(centralwidget);
    container->setObjectName(QStringLiteral("mainTabsContainer"));
    container->setStyleSheet(QStringLiteral("QWidget#mainTabsContainer { background: transparent; }"));
    auto *container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    container_layout->addWidget(tabWidget_Concordance);
    gridLayout_2->addWidget(container, 0, 1, 1, 1);
    main_tabs_container = container;
    main_tabs_layout = container_layout;
    tabWidget_Concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The column minimum repeats the scroll area's own 170. With stretch 0 against 1, spare width
    // goes to the workspace column.
    gridLayout_2->setColumnMinimumWidth(0, 170);
    gridLayout_2->setColumnStretch(0, 0);
    gridLayout_2->setColumnStretch(1, 1);

    // Keeps the table's size hint independent of its contents, so a new set of results does not
    // push the layout about.
    table_results_concordance->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    table_results_concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Takes its measure from the sidebar's present width, so that width must be fixed first: 286 gives
// 285 for the tab bar, lists, filter fields, sort rows and labels.
void Main::align_sidebar_list_widths()
{
    QTabBar *tab_bar = tabWidget->tabBar();
    tab_bar->setExpanding(true);
    tab_bar->setUsesScrollButtons(false);
    tab_bar->setElideMode(Qt::ElideNone);
    const int tab_header_width = tabWidget->width() - 1;
    tab_bar->setFixedWidth(tab_header_width);
    tab_bar->updateGeometry();

    for (QGridLayout *grid_layout : {gridLayout_3, gridLayout_8, gridLayout_9}) {
        const QMargins margins = grid_layout->contentsMargins();
        // The 8 is added to the margin already there, so a second call would lower the content by
        // another 8 pixels.
        grid_layout->setContentsMargins(0, margins.top() + 8, 0, margins.bottom());
    }

    // A null widget is skipped, but the layout must exist. The alignment takes effect only if the
    // widget sits directly in that layout.
    const auto fix = [tab_header_width](QVBoxLayout *layout, QWidget *widget) {
        if (widget == nullptr) {
            return;
        }
        widget->setFixedWidth(tab_header_width);
        layout->setAlignment(widget, Qt::AlignHCenter);
    };
    const std::pair<QVBoxLayout *, QListWidget *> sidebar_lists[] = {
        {verticalLayout_6, listview_files_conc},        {verticalLayout_6, listview_files_conc_merged},
        {verticalLayout_7, listview_speaker_code},      {verticalLayout_7, listview_speaker_code_merged},
        {verticalLayout_10, listview_lateral_wordlist}, {verticalLayout_10, listview_WL_active},
    };
    for (const auto &[layout, list_widget] : sidebar_lists) {
        fix(layout, list_widget);
    }

    QVBoxLayout *const page_layouts[] = {verticalLayout_6, verticalLayout_7, verticalLayout_10};
    // Position decides the page: the first field belongs to verticalLayout_6, the second to
    // verticalLayout_7, the third to verticalLayout_10. With two fields the last page is left
    // alone, and fields past the third are ignored.
    for (int index = 0; index < std::min(3, static_cast<int>(sidebar_filter_edits().size())); ++index) {
        fix(page_layouts[index], sidebar_filter_edits()[index]);
    }
    for (int index = 0; index < std::min(3, static_cast<int>(sidebar_sort_rows().size())); ++index) {
        fix(page_layouts[index], sidebar_sort_rows()[index]);
    }
    fix(verticalLayout_6, label);
    fix(verticalLayout_7, label_2);
    label_10->setFixedWidth(tab_header_width);
}
