// The shell over the generated form: the rail beside a workspace shell whose body holds the
// corpus card and the content stack. Live controls of the form are moved, never recreated,
// so their models, connections and shortcuts stay valid; what the shell no longer shows is
// hidden and stays the one path to its feature.

#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/housekeeping_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/word_list_shared.h"
#include "window/shell/shell_part.h"

#include "shell/aurora_workspace_body.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"
#include "shell/keyboard_navigation.h"
#include "widgets/calm_notification_lane_frame.h"
#include "widgets/scope_line_edit.h"
#include "widgets/settled_tab_layout.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/common/calm_adoption.h"
#include "window/shell/shell_area.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Accepts null, so a widget that has no layout can be passed straight through.
void set_zero_margins(QLayout *layout)
{
    if (layout != nullptr) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

// Both calls are needed: the zero minimum removes an explicit limit, and the Ignored policy stops
// the layout from taking the width hint of the contents as a lower bound.
void let_width_shrink(QWidget *widget)
{
    widget->setMinimumSize(0, 0);
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

// One sidebar page as data: the list that fills it, the list in its footer and the texts around
// them. _build_calm_corpus_card turns each row into a page.
struct SidebarPageRow {
    // Also the middle part of the object names made by calm_name, and "corpus" selects the page
    // that gets an empty-state label.
    QString key;
    QString placeholder;
    // Read by a function: the texts' list is of a class of its own.
    QListWidget *(*main_list)(Ui_MainWindow &);
    QListWidget *Ui_MainWindow::*footer_list;
    QString footer_title;  // empty: the footer list is kept hidden, in no layout
};

// The rows are in page order, and pages are added to the sidebar stack in that order. The layer
// buttons in _build_calm_corpus_card list Corpus, Speakers and Word List the same way, so a row
// added or moved here needs the same change there.
const std::vector<SidebarPageRow> &sidebar_page_rows()
{
    static const std::vector<SidebarPageRow> rows{
        {QStringLiteral("corpus"), QStringLiteral("Filter texts\u2026"),
         [](Ui_MainWindow &form) -> QListWidget * { return form.listview_files_conc; },
         &Ui_MainWindow::listview_files_conc_merged, QStringLiteral("Groups")},
        {QStringLiteral("speaker"), QStringLiteral("Filter speakers\u2026"),
         [](Ui_MainWindow &form) -> QListWidget * { return form.listview_speaker_code; },
         &Ui_MainWindow::listview_speaker_code_merged, QStringLiteral("Groups")},
        {QStringLiteral("word"), QStringLiteral("Filter words\u2026"),
         [](Ui_MainWindow &form) -> QListWidget * { return form.listview_lateral_wordlist; },
         &Ui_MainWindow::listview_WL_active, QString()},
    };
    return rows;
}

// Builds an object name from a page key: "corpus" with "Filter" gives calmCorpusFilter, and
// "speaker" with "FooterList" gives calmSpeakerFooterList. Changing a key therefore changes the
// names of that page's widgets.
QString calm_name(const QString &key, const QString &suffix)
{
    return QStringLiteral("calm") + key.left(1).toUpper() + key.mid(1) + suffix;
}

}  // namespace

// ---- Assembly -------------------------------------------------------------------------------

void Main::ShellPart::configure_calm_shell()
{
    // The rail's guarded pointer tells whether the shell exists already. A second run would build
    // a second rail and move the live widgets again.
    if (!_window.controls().calm_navigation_rail.isNull()) {
        return;
    }
    _window.toolBar->hide();
    if (_window.controls().sidebar_scroll) {
        _window.gridLayout_2->removeWidget(_window.controls().sidebar_scroll);
        _window.controls().sidebar_scroll->hide();
    }
    if (_window.controls().main_tabs_container.isNull()) {
        // The stable layout has not wrapped the workspace tabs; the shell gives them the
        // container the stack expects as its second page.
        auto *container = new QWidget(_window.centralwidget);
        container->setObjectName(QStringLiteral("mainTabsContainer"));
        auto *layout = new QVBoxLayout(container);
        // The tab widget leaves the grid before it gets its new parent, so the grid keeps no item
        // for a widget that now lives elsewhere.
        _window.gridLayout_2->removeWidget(_window.tabWidget_Concordance);
        _window.tabWidget_Concordance->setParent(container);
        layout->addWidget(_window.tabWidget_Concordance);
        _window.controls().main_tabs_container = container;
    }
    // From here on the container is set, whether the stable layout made it or the block above did.
    // It leaves the grid because it becomes a page of the content stack; for a widget the grid
    // does not hold, removeWidget changes nothing.
    _window.gridLayout_2->removeWidget(_window.controls().main_tabs_container);
    set_zero_margins(_window.controls().main_tabs_container->layout());
    if (_window.tabWidget != nullptr) {
        _window.gridLayout_2->removeWidget(_window.tabWidget);
        // The old sidebar tabs are hidden, not destroyed: _build_calm_corpus_card still connects
        // to their currentChanged signal so that a switch made there reaches the new sidebar.
        _window.tabWidget->hide();
    }

    _window.centralwidget->setContentsMargins(0, 0, 0, 0);
    for (QGridLayout *grid : {_window.gridLayout_4, _window.gridLayout_2}) {
        // Margins and spacing of both grids go to zero so that rail and shell meet without a gap
        // and reach the window's edges.
        if (grid != nullptr) {
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setHorizontalSpacing(0);
            grid->setVerticalSpacing(0);
        }
    }
    _window.centralwidget->setAttribute(Qt::WA_StyledBackground, true);
    _window.centralwidget->setAttribute(Qt::WA_TranslucentBackground, true);
    _window.centralwidget->setAutoFillBackground(false);
    _window.centralwidget->setStyleSheet(
        QStringLiteral("QWidget#centralwidget { background: transparent; border: none; }"));

    auto *rail = new CalmNavigationRail(_window.centralwidget);
    rail->setAttribute(Qt::WA_StyledBackground, true);
    // As the rail widens, the workspace's least width gives way, so that opening the menu
    // never widens the window.
    rail->installEventFilter(&_window);
    _window.controls().calm_navigation_rail = rail;

    auto *shell = new QFrame(_window.centralwidget);
    shell->setObjectName(QStringLiteral("calmWorkspaceShell"));
    shell->setAttribute(Qt::WA_StyledBackground, true);
    auto *shell_layout = new QVBoxLayout(shell);
    shell_layout->setContentsMargins(0, 0, 0, 0);
    shell_layout->setSpacing(0);
    _window.controls().calm_workspace_shell = shell;

    auto *header = new CalmProjectHeader(shell);
    shell_layout->addWidget(header);
    _window.controls().calm_project_header = header;

    auto *body = new AuroraWorkspaceBody(shell);
    body->setObjectName(QStringLiteral("calmWorkspaceBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    auto *body_layout = new QHBoxLayout(body);
    // With these margins and the spacing, a body 1000 pixels wide leaves 684 for the content
    // stack: 1000 less two margins of 12, the card's 280 and the gap of 12.
    body_layout->setContentsMargins(12, 12, 12, 12);
    body_layout->setSpacing(12);
    _window.controls().calm_workspace_body = body;

    // Moves the live sidebar lists out of the old tabs. The card is kept in the shared controls
    // here and enters the body's layout only after the content stack is ready.
    _window.controls().calm_corpus_card = _window.shell_part()._build_calm_corpus_card(body);

    auto *stack = new QStackedWidget(body);
    stack->setObjectName(QStringLiteral("calmContentStack"));
    _window.controls().calm_content_stack = stack;
    // Long result rows and wide tables never widen the window or push the rail aside.
    for (QWidget *widget : {static_cast<QWidget *>(stack), _window.controls().main_tabs_container.data(),
                            static_cast<QWidget *>(_window.tabWidget_Concordance)}) {
        let_width_shrink(widget);
    }
    _window.controls().calm_concordance_page = _window.concordance_shared()._build_calm_concordance_page(stack);
    // The concordance page becomes index 0 and the tab container index 1. Code that switches the
    // stack by number depends on this order.
    stack->addWidget(_window.controls().calm_concordance_page);
    stack->addWidget(_window.controls().main_tabs_container);
    _window.word_list_shared()._configure_calm_word_list_results();
    _window.clipboard_shared()._configure_calm_clipboard_results();

    // No stretch for the card and all of it for the stack, so a wider window gives its extra width
    // to the results.
    body_layout->addWidget(_window.controls().calm_corpus_card, 0);
    body_layout->addWidget(stack, 1);
    shell_layout->addWidget(body, 1);

    if (QWidget *lane = _window.services_shared().notification_lane()) {
        lane->setParent(shell);
        // An explicit hide is needed: a child that was merely reparented would appear together
        // with the shell when that is shown.
        lane->hide();
    }
    shell->installEventFilter(&_window);

    _window.gridLayout_2->addWidget(rail, 0, 0, 1, 1);
    _window.gridLayout_2->addWidget(shell, 0, 1, 1, 1);
    // The first column never falls below 70 pixels and takes no share of spare width; the
    // workspace beside it takes all of it.
    _window.gridLayout_2->setColumnMinimumWidth(0, 70);
    _window.gridLayout_2->setColumnStretch(0, 0);
    _window.gridLayout_2->setColumnStretch(1, 1);
    // With the tab bar hidden the rail chooses the workspace, while the tab widget still keeps the
    // current page and reports its changes.
    _window.tabWidget_Concordance->tabBar()->hide();
    new SettledTabLayout(_window.tabWidget_Concordance);

    connect(rail, &CalmNavigationRail::workspaceRequested, &_window,
            veldran::window::part_slot(_window.shell_shared(), &Main::ShellShared::open_calm_workspace));
    connect(
        rail, &CalmNavigationRail::appearanceRequested, &_window,
        veldran::window::part_slot(_window.appearance_shared(), &Main::AppearanceShared::toggle_calm_appearance_mode));
    connect(rail, &CalmNavigationRail::appearanceEditorRequested, &_window, [this] { _window.show_settings(); });
    connect(rail, &CalmNavigationRail::updateRequested, &_window, [this] { _window.open_available_update_page(); });
    connect(rail, &CalmNavigationRail::remindUpdateLaterRequested, &_window,
            [this] { _window.snooze_available_update(); });
    connect(rail, &CalmNavigationRail::skipUpdateVersionRequested, &_window,
            [this] { _window.housekeeping_shared().skip_available_update_version(); });
    // Listening to the tab widget itself keeps the shell in step with page changes that did not
    // start at the rail, such as a shortcut or a call from other code.
    connect(_window.tabWidget_Concordance, &QTabWidget::currentChanged, &_window,
            veldran::window::part_slot(*this, &Main::ShellPart::sync_calm_workspace));
    // The first set of sections. It reads the two formatting actions from the shell part, so these
    // must have been created by now for their entries to carry an action.
    rail->set_action_sections(_window.shell_shared().calm_application_action_sections());

    connect(header, &CalmProjectHeader::localRequested, &_window,
            [this](int index) { _shell_area->open_calm_local_workspace(index); });
    connect(header, &CalmProjectHeader::checkFormattingRequested, &_window, [this] {
        // The action is looked up at each click instead of being captured at connection time, and
        // a click while there is none does nothing.
        if (_window.shell_part().action_check_selected_formatting != nullptr) {
            _window.shell_part().action_check_selected_formatting->trigger();
        }
    });
    connect(header, &CalmProjectHeader::shareRequested, &_window,
            [this] { _window.shell_shared().open_calm_workspace(4); });

    _window.sequences_shared()._configure_calm_sequences_workspace();
    _window.statistics_shared()._configure_calm_statistics_workspace();

    // Measuring the least width polishes every widget of the window under the sheets it has
    // now, and each sheet the first appearance lays would then polish its whole subtree
    // again: that appearance fits the width once its sheets are laid.
    _shell_area->sync_calm_workspace(_window.tabWidget_Concordance->currentIndex(), false);
    // The shell gets its theme from the window's first appearance, at the end of its
    // construction: themed here as well, every page's sheets were parsed and polished twice.
    // That appearance takes its full path, not the style-only one.
    _window.appearance_shared().forget_applied_appearance_signature();
    _window.project_shared().update_project_title();
}

// Moves a live widget to a new parent and shows it again. Null is passed through, so a caller can
// test the result instead of the argument. A widget that should stay hidden has to be hidden after
// this call, not before it.
QWidget *Main::_calm_reparent(QWidget *widget, QWidget *parent)
{
    if (widget == nullptr) {
        return nullptr;
    }
    widget->setParent(parent);
    // A widget whose parent changes is hidden by Qt.
    widget->show();
    return widget;
}

// Colours the first column of a table with the accent and records the delegate in the shared list,
// through which it can be reached after this call. An item view does not own its delegate, which
// is why the table is handed to the constructor.
StatisticsPrimaryDelegate *Main::ShellShared::_install_calm_selected_row_delegate(QAbstractItemView *table)
{
    auto *delegate = new StatisticsPrimaryDelegate(table);
    delegate->set_colour(_window.accent_colors().base);
    table->setItemDelegateForColumn(0, delegate);
    _window.controls()._calm_selected_row_delegates.append(delegate);
    return delegate;
}

// Assembles the rail's menu from the form's existing actions, so a command has the same enabled
// state and handler here as elsewhere. An entry of std::nullopt stands between two groups of
// commands. The result is a snapshot; actions created later appear only when the sections are
// built and set again.
RailActionSections Main::ShellShared::calm_application_action_sections() const
{
    RailActionSection project{QStringLiteral("PROJECT"),
                              {RailActionEntry{QStringLiteral("New Project"), _window.actionNew},
                               RailActionEntry{QStringLiteral("Open Project\u2026"), _window.actionOpen_File},
                               RailActionEntry{QStringLiteral("Save"), _window.actionSave},
                               RailActionEntry{QStringLiteral("Save As\u2026"), _window.actionSaveAs}}};
    RailActionSection corpus{QStringLiteral("CORPUS"),
                             {RailActionEntry{QStringLiteral("Add Text Files\u2026"), _window.actionAdd_File},
                              RailActionEntry{QStringLiteral("Create Group"), _window.actionMerge}}};
    RailActionSection maintenance{
        QStringLiteral("MAINTENANCE"),
        {RailActionEntry{QStringLiteral("Check Selected Text File(s)"),
                         _window.shell_part().action_check_selected_formatting},
         RailActionEntry{QStringLiteral("Check Entire Corpus"), _window.shell_part().action_check_all_formatting},
         std::nullopt, RailActionEntry{QStringLiteral("Delete Selected Text"), _window.actionDelete},
         RailActionEntry{QStringLiteral("Delete Selected Group"), _window.actionDelete_Merge},
         RailActionEntry{QStringLiteral("Delete All Text Files"), _window.actionDelete_All}}};
    // Settings is the one entry with no action, only a flag. The shell opens the settings in
    // answer to the rail's appearanceEditorRequested signal.
    RailActionSection product{QStringLiteral("VELDRAN"),
                              {RailActionEntry{QStringLiteral("About VELDRAN"), _window.actionAbout_Veldran},
                               RailActionEntry{QStringLiteral("Settings\u2026"), nullptr, true}}};
    // The desktop menus make all four help actions in one step, after the shell's first
    // sections; they hand the rail its sections again once the actions exist.
    if (!_window.controls().action_check_for_updates.isNull()) {
        product.entries.append(
            RailActionEntry{QStringLiteral("Check for Updates\u2026"), _window.controls().action_check_for_updates});
        product.entries.append(std::nullopt);
        product.entries.append(
            RailActionEntry{QStringLiteral("VELDRAN User Guide"), _window.controls().action_user_guide});
        product.entries.append(
            RailActionEntry{QStringLiteral("Keyboard Shortcuts"), _window.controls().action_keyboard_shortcuts});
        product.entries.append(
            RailActionEntry{QStringLiteral("Report a Problem"), _window.controls().action_report_problem});
    }
    // Added after the optional block so that Quit is the last entry in both cases.
    product.entries.append(std::nullopt);
    product.entries.append(RailActionEntry{QStringLiteral("Quit VELDRAN"), _window.actionQuit});
    return {project, corpus, maintenance, product};
}

// ---- Corpus card ------------------------------------------------------------------------------

QWidget *Main::ShellPart::_build_calm_corpus_card(QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setObjectName(QStringLiteral("calmSidebarColumn"));
    column->setFixedWidth(280);
    auto *column_layout = new QVBoxLayout(column);
    column_layout->setContentsMargins(0, 0, 0, 0);
    column_layout->setSpacing(8);

    auto *block = new QFrame(column);
    block->setObjectName(QStringLiteral("calmActiveSelectionCard"));
    block->setAcceptDrops(false);
    // The fixed height has to hold the parts below: 11 pixels of vertical margins, 15 of title and
    // 1 of spacing leave 31 for the value row, whose tallest fixed part is the 22 pixel reset
    // button.
    block->setFixedHeight(58);
    auto *block_layout = new QVBoxLayout(block);
    block_layout->setContentsMargins(10, 6, 7, 5);
    block_layout->setSpacing(1);
    auto *title = new QLabel(QStringLiteral("Active selection"), block);
    title->setObjectName(QStringLiteral("calmActiveSelectionTitle"));
    title->setFixedHeight(15);
    block_layout->addWidget(title);
    auto *value_row = new QHBoxLayout();
    value_row->setContentsMargins(0, 0, 0, 0);
    value_row->setSpacing(4);
    auto *count = new QLabel(QStringLiteral("Entire corpus"), block);
    count->setObjectName(QStringLiteral("calmActiveSelectionCount"));
    auto *preview = new QLabel(QString(), block);
    preview->setObjectName(QStringLiteral("calmActiveSelectionPreview"));
    // The preview takes whatever width the count and the reset button leave, which is why its text
    // has to be fitted to the card afterwards.
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *reset = new QToolButton(block);
    reset->setObjectName(QStringLiteral("calmActiveSelectionReset"));
    reset->setText(QStringLiteral("\u00d7"));
    reset->setToolTip(QStringLiteral("Use the entire corpus"));
    reset->setAccessibleName(QStringLiteral("Clear active selection"));
    // The button takes no focus, so clicking it leaves the keyboard focus where the user was
    // working.
    reset->setFocusPolicy(Qt::NoFocus);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFixedSize(26, 22);
    value_row->addWidget(count, 0);
    value_row->addWidget(preview, 1);
    value_row->addWidget(reset, 0, Qt::AlignVCenter);
    block_layout->addLayout(value_row);
    connect(reset, &QToolButton::clicked, &_window, [this] {
        // The lists are cleared without a word to their tracked signals; the selection is kept
        // with the project, so its end is a change of the project as choosing it was.
        const Main::AnalysisScope before = _window.shared_state.active_analysis_scope;
        _window.concordance_shared().clear_active_analysis_selection();
        if (!(_window.shared_state.active_analysis_scope == before)) {
            _window.mark_project_dirty();
        }
    });
    _window.controls().calm_active_selection_card = block;
    // The preview is shortened to the card's width, which the layout gives only later.
    block->installEventFilter(&_window);
    _window.controls().calm_active_selection_count = count;
    _window.controls().calm_active_selection_preview = preview;
    _window.controls().calm_active_selection_reset = reset;
    column_layout->addWidget(block, 0);

    auto *navigator = new QFrame(column);
    navigator->setObjectName(QStringLiteral("calmCorpusCard"));
    navigator->setFrameShape(QFrame::NoFrame);
    navigator->setLineWidth(0);
    navigator->setFixedWidth(280);
    _window.controls().calm_navigator_card = navigator;
    column_layout->addWidget(navigator, 1);
    auto *navigator_layout = new QVBoxLayout(navigator);
    navigator_layout->setContentsMargins(11, 12, 11, 11);
    navigator_layout->setSpacing(7);

    auto *selector = new QFrame(navigator);
    selector->setObjectName(QStringLiteral("calmSidebarSelector"));
    auto *selector_layout = new QHBoxLayout(selector);
    selector_layout->setContentsMargins(2, 2, 2, 2);
    selector_layout->setSpacing(2);
    auto *group = new QButtonGroup(selector);
    // Checking one layer button unchecks the others, so no code here has to clear the previous
    // one.
    group->setExclusive(true);
    calm_sidebar_buttons.clear();
    const QStringList layer_texts{QStringLiteral("Corpus"), QStringLiteral("Speakers"), QStringLiteral("Word List")};
    for (int index = 0; index < layer_texts.size(); ++index) {
        auto *button = new QPushButton(layer_texts.at(index), selector);
        button->setObjectName(QStringLiteral("calmSidebarTab"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(27);
        // Connected to clicked, which only a user's click or a call to click() emits. Checking a
        // button from code, as is done at the end of this method, changes its look without
        // switching the panel.
        connect(button, &QPushButton::clicked, &_window, [this, index] { _window.set_calm_sidebar_panel(index); });
        // The group id equals the index sent to set_calm_sidebar_panel and the button's place in
        // calm_sidebar_buttons.
        group->addButton(button, index);
        calm_sidebar_buttons.append(button);
        selector_layout->addWidget(button, 1);
    }
    navigator_layout->addWidget(selector, 0);
    auto *stack = new QStackedWidget(navigator);
    stack->setObjectName(QStringLiteral("calmSidebarStack"));
    // The shell area is given the stack while it is still empty; the pages are added below, and
    // the lists follow once all are made.
    _shell_area->adopt_sidebar_stack(stack);
    navigator_layout->addWidget(stack, 1);

    _window.controls()._calm_sidebar_filters.clear();
    QList<QPointer<QAbstractItemView>> main_lists;
    QList<QPointer<QAbstractItemView>> footer_lists;
    for (const SidebarPageRow &row : sidebar_page_rows()) {
        QListWidget *main_list = row.main_list(_window);
        // The address operator binds first, so this applies the row's member pointer to a pointer
        // to the window and reads that window's own list.
        QListWidget *footer_list = &_window->*row.footer_list;
        auto *page = new QWidget(stack);
        page->setObjectName(QStringLiteral("calmSidebarPage"));
        auto *page_layout = new QVBoxLayout(page);
        page_layout->setContentsMargins(0, 0, 0, 0);
        page_layout->setSpacing(0);

        // The live fields the sidebar set-up registered; a list it left out gets none.
        QLineEdit *filter = _window.corpus_shared().sidebar_filter_for(main_list);
        // The list may have no filter; the reparent call then returns null and the page simply
        // starts without one, with no gap left in its place.
        if (_calm_reparent(filter, page) != nullptr) {
            filter->setObjectName(calm_name(row.key, QStringLiteral("Filter")));
            // Width limits from the filter's earlier place are removed so that it can fill the new
            // column.
            filter->setMinimumWidth(0);
            filter->setMaximumWidth(QWIDGETSIZE_MAX);
            filter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            filter->setFixedHeight(35);
            filter->setPlaceholderText(row.placeholder);
            _window.appearance_shared().forget_dark_widget_style(filter);
            if (auto *scope_filter = qobject_cast<ScopeLineEdit *>(filter)) {
                // The reset button inside this kind of field has a remembered style of its own,
                // which must be forgotten separately from the field's.
                _window.appearance_shared().forget_dark_widget_style(scope_filter->reset_button);
            }
            page_layout->addWidget(filter);
            page_layout->addSpacing(7);
            _window.controls()._calm_sidebar_filters.append(filter);
        }
        QAbstractButton *sort_button = _window.corpus_shared().sidebar_sort_button_for(main_list);
        if (sort_button != nullptr && sort_button->parentWidget() != nullptr) {
            // The button's parent is moved, not the button, so the whole order row arrives with
            // its layout intact.
            QWidget *order_row = _calm_reparent(sort_button->parentWidget(), page);
            order_row->setMinimumWidth(0);
            order_row->setMaximumWidth(QWIDGETSIZE_MAX);
            order_row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            page_layout->addWidget(order_row);
            page_layout->addSpacing(10);
            QLabel *status = _window.corpus_shared().sidebar_sort_label_for(main_list);
            for (QWidget *widget : {order_row, static_cast<QWidget *>(sort_button), static_cast<QWidget *>(status)}) {
                if (widget != nullptr) {
                    // A widget's own sheet outranks those of its ancestors, so sheets left from
                    // the old sidebar would override what the shell lays over the column. The
                    // status label may be missing and is then skipped.
                    widget->setStyleSheet(QString());
                }
            }
        }

        QWidget *list_parent = page;
        QStackedLayout *list_stack = nullptr;
        if (row.key == QLatin1String("corpus")) {
            auto *frame = new QFrame(page);
            frame->setObjectName(QStringLiteral("calmCorpusListStack"));
            list_stack = new QStackedLayout(frame);
            list_stack->setContentsMargins(0, 0, 0, 0);
            // StackAll keeps both children visible and only raises the current one, so the list
            // stays in place underneath the empty-state label.
            list_stack->setStackingMode(QStackedLayout::StackAll);
            list_parent = frame;
        }
        _calm_reparent(main_list, list_parent);
        main_list->setObjectName(calm_name(row.key, QStringLiteral("List")));
        main_list->setProperty("calmSidebarReadingCard", true);
        // The main list asks for a least height of its own; the footer lists pass 0, because their
        // frame has a fixed height already.
        _window._prepare_calm_sidebar_list(main_list, ShellArea::SIDEBAR_LIST_HEIGHT);
        if (list_stack != nullptr) {
            list_stack->addWidget(main_list);
            auto *empty = new QLabel(list_parent);
            empty->setObjectName(QStringLiteral("calmCorpusEmptyState"));
            empty->setTextFormat(Qt::RichText);
            empty->setText(
                QStringLiteral("<b>No files imported</b><br>Add TXT or Word files, or paste a transcript in Import."));
            empty->setWordWrap(true);
            empty->setAlignment(Qt::AlignCenter);
            // Clicks and scrolling reach the list beneath the label.
            empty->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            empty->setAccessibleName(
                QStringLiteral("No files imported. Add TXT or Word files, or paste a transcript in Import."));
            list_stack->addWidget(empty);
            // The label starts on top. The update_corpus_empty_state call near the end of this
            // method then brings it in line with the files really loaded.
            list_stack->setCurrentWidget(empty);
            _window.controls().calm_corpus_empty_state = empty;
            page_layout->addWidget(list_parent, 1);
        } else {
            page_layout->addWidget(main_list, 1);
        }
        main_lists.append(main_list);

        if (row.footer_title.isEmpty()) {
            _calm_reparent(footer_list, page);
            // The reparent call has just shown the list, so it is hidden after it. It remains a
            // child of the page but is in no layout and does not join footer_lists, which ends
            // with two entries against three main lists.
            footer_list->hide();
            stack->addWidget(page);
            continue;
        }
        auto *footer = new QFrame(page);
        footer->setObjectName(QStringLiteral("calmSidebarFooter"));
        footer->setFrameShape(QFrame::NoFrame);
        // The frame's inner margins, title and spacing take 8 + 8 + 14 + 4 = 34 pixels of this
        // height; the list gets the rest.
        footer->setFixedHeight(ShellArea::SIDEBAR_FOOTER_HEIGHT);
        auto *footer_layout = new QVBoxLayout(footer);
        footer_layout->setContentsMargins(9, 8, 9, 8);
        footer_layout->setSpacing(4);
        auto *footer_title = new QLabel(row.footer_title, footer);
        footer_title->setObjectName(QStringLiteral("calmGroupName"));
        footer_title->setFixedHeight(14);
        footer_layout->addWidget(footer_title, 0);
        _calm_reparent(footer_list, footer);
        footer_list->setObjectName(calm_name(row.key, QStringLiteral("FooterList")));
        _window._prepare_calm_sidebar_list(footer_list, 0);
        footer_layout->addWidget(footer_list, 1);
        page_layout->addSpacing(7);
        page_layout->addWidget(footer, 0);
        footer_lists.append(footer_list);
        stack->addWidget(page);
    }

    // Directly, not through set_calm_sidebar_panel: the legacy tab already shows its first
    // page, and no layer button takes focus until the keyboard set-up hands it out.
    _shell_area->adopt_sidebar_lists(std::move(main_lists), std::move(footer_lists));
    calm_sidebar_buttons.first()->setChecked(true);
    stack->setCurrentIndex(0);
    // The text and speaker lists and their group lists allow several rows to be selected, and rows
    // cannot be dragged or dropped. The two word lists are not in this set and keep their own
    // settings.
    for (QListWidget *list :
         QList<QListWidget *>{_window.listview_files_conc, _window.listview_speaker_code,
                              _window.listview_files_conc_merged, _window.listview_speaker_code_merged}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->setDragEnabled(false);
        list->setAcceptDrops(false);
    }
    if (_window.tabWidget != nullptr) {
        // The direction from the old tabs to the new sidebar. The other one goes through
        // set_calm_sidebar_panel, whose second argument says whether the old tabs follow.
        connect(_window.tabWidget, &QTabWidget::currentChanged, &_window,
                [this](int index) { _shell_area->sync_calm_sidebar_from_legacy(index); });
    }
    QAbstractItemModel *files_model = _window.listview_files_conc->model();
    // Three signals are needed: clearing a list widget resets its model and does not report
    // removed rows, so with the first two alone an emptied corpus would not bring the label back.
    connect(files_model, &QAbstractItemModel::rowsInserted, &_window, &Main::update_corpus_empty_state);
    connect(files_model, &QAbstractItemModel::rowsRemoved, &_window, &Main::update_corpus_empty_state);
    connect(files_model, &QAbstractItemModel::modelReset, &_window, &Main::update_corpus_empty_state);
    // Called once by hand, because files loaded before the connections were made have sent no
    // signal to them.
    _window.update_corpus_empty_state();
    _window.concordance_shared().update_active_selection_block();
    return column;
}

// The window's entry point for the layer buttons; the work and the state of the panel belong to
// the shell area.
void Main::set_calm_sidebar_panel(int index, bool sync_legacy)
{
    shell_part()._shell_area->set_calm_sidebar_panel(index, sync_legacy);
}

// Gives a moved list the common look of the sidebar: free width, pixel scrolling, no frame and no
// background of its own. The second argument is the least height, and 0 leaves the height to the
// surroundings.
void Main::_prepare_calm_sidebar_list(QAbstractItemView *list_widget, int minimum_height)
{
    list_widget->setMinimumWidth(0);
    list_widget->setMaximumWidth(QWIDGETSIZE_MAX);
    list_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list_widget->setMinimumHeight(minimum_height);
    list_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolling by pixels lets a row wider or taller than the view be read in steps instead of
    // jumping a whole item at a time.
    list_widget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_widget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_widget->setFrameShape(QFrame::NoFrame);
    list_widget->setContentsMargins(0, 0, 0, 0);
    // Row spacing exists only on the list classes, so another kind of item view passes through
    // without it.
    if (auto *list = qobject_cast<QListWidget *>(list_widget)) {
        list->setSpacing(1);
    }
    appearance_shared().forget_dark_widget_style(list_widget);
    // The viewport is a widget of its own inside the list and paints its own background. Both have
    // to be cleared, or the rows would stand on an opaque block over the card.
    list_widget->setAutoFillBackground(false);
    list_widget->viewport()->setAutoFillBackground(false);
    list_widget->viewport()->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}
