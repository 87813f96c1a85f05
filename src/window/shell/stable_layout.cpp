// The central grid's two columns, the two navigation tab bars and the sidebar widths,
// set once while the window is built.

#include "window/shell/shell_area.h"

#include "base/veldran_brand.h"
#include "widgets/equal_width_tab_bar.h"
#include "widgets/responsive_sidebar_scroll_area.h"
#include "widgets/scope_line_edit.h"
#include "window/core/main_window_form.h"
#include "window/shell/shell_host.h"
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
    static void install(QTabWidget *tabs, QTabBar *bar)
    {
        // The pointer has the type of a QTabWidget member, so it can be called on the form's plain
        // tab widget without a cast; no TabBarInstaller object is ever made.
        const auto set_tab_bar = &TabBarInstaller::setTabBar;
        (tabs->*set_tab_bar)(bar);
    }
};

}  // namespace

// Run this before anything that sets up the bar returned by tabBar(), such as the fixed height in
// configure_navigation_tabs() or the fixed width in align_sidebar_list_widths(): installing a new
// bar discards the old one together with those settings.
void ShellArea::configure_equal_sidebar_tabs()
{
    Ui_MainWindow &form = _host->shell_form();
    // Read before the tabs are removed, since removal moves the current index and ends at -1.
    const int current = form.tabWidget->currentIndex();
    struct TabRecord {
        QWidget *page;
        QIcon icon;
        QString text;
        QString tooltip;
        bool enabled;
    };
    std::vector<TabRecord> records;
    for (int index = 0; index < form.tabWidget->count(); ++index) {
        records.push_back({form.tabWidget->widget(index), form.tabWidget->tabIcon(index),
                           form.tabWidget->tabText(index), form.tabWidget->tabToolTip(index),
                           form.tabWidget->isTabEnabled(index)});
    }
    // QTabWidget requires its bar to be replaced while it holds no tabs. removeTab() does not
    // delete the page, so the recorded pointers stay valid until the pages are added again.
    while (form.tabWidget->count() > 0) {
        form.tabWidget->removeTab(0);
    }
    auto *bar = new EqualWidthTabBar(form.tabWidget);
    bar->setExpanding(true);
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    TabBarInstaller::install(form.tabWidget, bar);
    for (const TabRecord &record : records) {
        // Adding in recorded order gives every page its former index, which the restored current
        // index relies on.
        const int index = form.tabWidget->addTab(record.page, record.icon, record.text);
        form.tabWidget->setTabToolTip(index, record.tooltip);
        form.tabWidget->setTabEnabled(index, record.enabled);
    }
    // An index of -1, meaning no current tab, becomes 0; on an empty tab widget setting 0 has no
    // effect.
    form.tabWidget->setCurrentIndex(std::max(0, current));
}

void ShellArea::configure_navigation_tabs()
{
    Ui_MainWindow &form = _host->shell_form();
    namespace sb = veldran::sidebar;
    const QString shared_style = sb::shared_tab_style(VELDRAN_ACCENT_COLOR);
    form.tabWidget->setStyleSheet(sb::sidebar_tab_style(shared_style));
    // The workspace tabs start at the left margin of this grid, so they line up with the content
    // below it; a margin of 9 moves them 9 px in.
    const int main_content_inset = form.gridLayout->contentsMargins().left();
    form.tabWidget_Concordance->setStyleSheet(sb::workspace_tab_style(shared_style, main_content_inset));
    // The sheets give each tab 24 px of height plus a 1 px border above and below, hence 26.
    // Change the two numbers together.
    form.tabWidget->tabBar()->setFixedHeight(26);
    form.tabWidget_Concordance->tabBar()->setFixedHeight(26);
}

void ShellArea::configure_stable_layout()
{
    Ui_MainWindow &form = _host->shell_form();
    // Removing a widget from a layout neither deletes nor reparents it; both tab widgets get their
    // new parents below, from the scroll area and from the container's layout.
    form.gridLayout_2->removeWidget(form.tabWidget);
    form.gridLayout_2->removeWidget(form.tabWidget_Concordance);
    form.tabWidget->setFixedWidth(286);
    form.tabWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *scroll = new ResponsiveSidebarScrollArea(form.centralwidget);
    // The selectors of sidebar_scroll_style() depend on this exact name.
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab widget follows the height of the viewport, but its fixed width of 286 px holds. A
    // column at its 170 px minimum is 116 px too narrow for it, which is where the horizontal bar
    // comes in; at the 290 px maximum 4 px are spare.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(veldran::sidebar::sidebar_scroll_style());
    scroll->setMinimumWidth(170);
    scroll->setMaximumWidth(290);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scroll->setWidget(form.tabWidget);
    form.gridLayout_2->addWidget(scroll, 0, 0, 1, 1);

    auto *container = new QWidget(form.centralwidget);
    container->setObjectName(QStringLiteral("mainTabsContainer"));
    // Selecting by name keeps the transparent background from cascading to the widgets inside the
    // container.
    container->setStyleSheet(QStringLiteral("QWidget#mainTabsContainer { background: transparent; }"));
    auto *container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    container_layout->addWidget(form.tabWidget_Concordance);
    form.gridLayout_2->addWidget(container, 0, 1, 1, 1);
    _host->adopt_layout_columns(scroll, container);
    _main_tabs_layout = container_layout;
    form.tabWidget_Concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The minimum repeats the scroll area's own. With stretch 0 against 1, spare width goes to the
    // workspace column.
    form.gridLayout_2->setColumnMinimumWidth(0, 170);
    form.gridLayout_2->setColumnStretch(0, 0);
    form.gridLayout_2->setColumnStretch(1, 1);

    // The table's size hint then ignores its contents, so wide results scroll inside it instead of
    // pushing the column wider.
    form.table_results_concordance->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    form.table_results_concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Needs the fixed width from configure_stable_layout() and the bar from
// configure_equal_sidebar_tabs(). A second call would add another 8 px to the top margins.
void ShellArea::align_sidebar_list_widths()
{
    Ui_MainWindow &form = _host->shell_form();
    QTabBar *tab_bar = form.tabWidget->tabBar();
    tab_bar->setExpanding(true);
    tab_bar->setUsesScrollButtons(false);
    tab_bar->setElideMode(Qt::ElideNone);
    // With the tab widget fixed at 286 px this is 285, the width shared by everything aligned
    // below.
    const int tab_header_width = form.tabWidget->width() - 1;
    tab_bar->setFixedWidth(tab_header_width);
    tab_bar->updateGeometry();

    for (QGridLayout *grid_layout : {form.gridLayout_3, form.gridLayout_8, form.gridLayout_9}) {
        const QMargins margins = grid_layout->contentsMargins();
        // Side margins go to zero to leave the full width to the fixed-width rows; a top margin of
        // 9 becomes 17.
        grid_layout->setContentsMargins(0, margins.top() + 8, 0, margins.bottom());
    }

    // The layout must be the one that directly holds the widget: setAlignment() finds nothing
    // otherwise, and the widget gets its width but is not centred.
    const auto fix = [tab_header_width](QVBoxLayout *layout, QWidget *widget) {
        if (widget == nullptr) {
            return;
        }
        widget->setFixedWidth(tab_header_width);
        layout->setAlignment(widget, Qt::AlignHCenter);
    };
    const std::pair<QVBoxLayout *, QListWidget *> sidebar_lists[] = {
        {form.verticalLayout_6, form.listview_files_conc},
        {form.verticalLayout_6, form.listview_files_conc_merged},
        {form.verticalLayout_7, form.listview_speaker_code},
        {form.verticalLayout_7, form.listview_speaker_code_merged},
        {form.verticalLayout_10, form.listview_lateral_wordlist},
        {form.verticalLayout_10, form.listview_WL_active},
    };
    for (const auto &[layout, list_widget] : sidebar_lists) {
        fix(layout, list_widget);
    }

    // Position in this array is the page number, so the host's fields and rows must come in the
    // same page order: entry 1 of either list belongs to verticalLayout_7.
    QVBoxLayout *const page_layouts[] = {form.verticalLayout_6, form.verticalLayout_7, form.verticalLayout_10};
    const QList<QWidget *> filter_fields = _host->sidebar_filter_fields();
    // The bound covers lists of another length: two fields leave the third page alone, and entries
    // past the third are ignored.
    for (int index = 0; index < std::min(3, static_cast<int>(filter_fields.size())); ++index) {
        fix(page_layouts[index], filter_fields[index]);
    }
    const QList<QWidget *> order_rows = _host->sidebar_order_rows();
    for (int index = 0; index < std::min(3, static_cast<int>(order_rows.size())); ++index) {
        fix(page_layouts[index], order_rows[index]);
    }
    fix(form.verticalLayout_6, form.label);
    fix(form.verticalLayout_7, form.label_2);
    // This label gets the width alone; its alignment stays as it was.
    form.label_10->setFixedWidth(tab_header_width);
}
