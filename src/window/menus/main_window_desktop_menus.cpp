// The desktop command surface: every command action, the hidden menu bar that owns the
// six menus, and the strip below the title bar that shows them. The window is frameless,
// so the strip is where the menus (and, through their visible menus, the actions' keys)
// live: an action reachable only from the hidden bar would have a dead shortcut.

#include "window/core/main_window.h"

#include "shell/calm_navigation_rail.h"
#include "shell/veldran_window_chrome.h"
#include "shell/veldran_windows_menu_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

// The first binding of a standard key on the running platform, or no key where it has none.
QKeySequence standard_key(QKeySequence::StandardKey key) { return QKeySequence(key); }

}  // namespace

// Works in a fixed order: actions first, then the hidden bar's menus filled from them, then the
// strip, which copies the bar's entries as they stand at that moment. An entry added to a bar menu
// after the strip is built does not reach the strip. The form's own actions, such as actionNew,
// must exist before the call. A second call would make a second set of actions and connect to the
// application's focusChanged signal again.
void Main::configure_native_desktop_menus()
{
    // ---- Actions -----------------------------------------------------------------------------

    const QList<std::tuple<QAction *, QString, QKeySequence>> form_actions = {
        {actionNew, QStringLiteral("New Project"), standard_key(QKeySequence::New)},
        {actionOpen_File, QStringLiteral("Open Project\u2026"), standard_key(QKeySequence::Open)},
        {actionAdd_File, QStringLiteral("Add Text Files\u2026"), QKeySequence()},
        {actionSave, QStringLiteral("Save"), standard_key(QKeySequence::Save)},
        {actionSaveAs, QStringLiteral("Save As\u2026"), standard_key(QKeySequence::SaveAs)},
        {actionQuit, QStringLiteral("Quit VELDRAN"), standard_key(QKeySequence::Quit)},
    };
    for (const auto &[action, text, key] : form_actions) {
        action->setText(text);
        // This replaces whatever key the action had. Add Text Files passes an empty sequence,
        // which leaves it with no key at all.
        action->setShortcut(key);
    }
    actionAbout_Veldran->setText(QStringLiteral("About VELDRAN"));
    actionAbout_Veldran->setMenuRole(QAction::AboutRole);
    actionQuit->setMenuRole(QAction::QuitRole);

    action_native_appearance = new QAction(QStringLiteral("Settings\u2026"), this);
    action_native_appearance->setMenuRole(QAction::PreferencesRole);
    connect(action_native_appearance, &QAction::triggered, this, [this] { show_settings(); });

    action_check_for_updates = new QAction(QStringLiteral("Check for Updates\u2026"), this);
    action_check_for_updates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(action_check_for_updates, &QAction::triggered, this, [this] { check_for_updates(); });

    action_automatic_update_checks = new QAction(QStringLiteral("Automatically Check for Updates"), this);
    action_automatic_update_checks->setMenuRole(QAction::ApplicationSpecificRole);
    action_automatic_update_checks->setCheckable(true);
    // Checked before the signal is connected, so reading the option stores nothing.
    action_automatic_update_checks->setChecked(automatic_update_checks_enabled());
    // toggled fires on a change made from code as well as on a click, so any later setChecked that
    // changes the value also stores it.
    connect(action_automatic_update_checks, &QAction::toggled, this,
            [this](bool enabled) { set_automatic_update_checks_enabled(enabled); });
    // Sets the starting state only: with automatic checks on, the manual entry begins disabled.
    action_check_for_updates->setEnabled(!action_automatic_update_checks->isChecked());

    action_update_available = new QAction(QStringLiteral("Update available"), this);
    action_update_available->setMenuRole(QAction::ApplicationSpecificRole);
    // Stays out of sight until something makes it visible. The bar and the strip hold this same
    // action, so one setVisible call shows it in both.
    action_update_available->setVisible(false);
    connect(action_update_available, &QAction::triggered, this, [this] { open_available_update_page(); });

    action_user_guide = new QAction(QStringLiteral("VELDRAN User Guide"), this);
    action_keyboard_shortcuts = new QAction(QStringLiteral("Keyboard Shortcuts"), this);
    action_report_problem = new QAction(QStringLiteral("Report a Problem"), this);
    connect(action_user_guide, &QAction::triggered, this,
            [this] { show_planned_help_item(QStringLiteral("VELDRAN User Guide")); });
    connect(action_keyboard_shortcuts, &QAction::triggered, this, [this] { show_keyboard_shortcuts(); });
    connect(action_report_problem, &QAction::triggered, this, [this] { show_problem_report(); });

    // The last argument is a slot name, not a label. It must match the spelling of Qt's own slot,
    // case included, or no widget is found for the command.
    action_edit_undo =
        make_focused_edit_action(QStringLiteral("Undo"), standard_key(QKeySequence::Undo), QStringLiteral("undo"));
    action_edit_redo =
        make_focused_edit_action(QStringLiteral("Redo"), standard_key(QKeySequence::Redo), QStringLiteral("redo"));
    action_edit_cut =
        make_focused_edit_action(QStringLiteral("Cut"), standard_key(QKeySequence::Cut), QStringLiteral("cut"));
    action_edit_copy =
        make_focused_edit_action(QStringLiteral("Copy"), standard_key(QKeySequence::Copy), QStringLiteral("copy"));
    action_edit_paste =
        make_focused_edit_action(QStringLiteral("Paste"), standard_key(QKeySequence::Paste), QStringLiteral("paste"));
    action_edit_select_all = make_focused_edit_action(
        QStringLiteral("Select All"), standard_key(QKeySequence::SelectAll), QStringLiteral("selectAll"));
    // The focus decides where an edit command goes; the actions follow it, so a key whose
    // command has no target is left to the focused widget's own handling.
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh_edit_menu_actions(); });
    // focusChanged reports later changes only, so the enabled states for the present focus are set
    // by hand once.
    refresh_edit_menu_actions();

    actionMinimize->setText(QStringLiteral("Minimize"));
    actionMinimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    actionMaximize->setText(QStringLiteral("Maximize"));
    actionMaximize->setShortcut(QKeySequence());
    // The wiring made it maximise only; as a menu command it toggles.
    disconnect(actionMaximize, &QAction::triggered, nullptr, nullptr);
    // Has to follow the disconnect, which drops every receiver of the signal; made earlier, this
    // connection would go with the others.
    connect(actionMaximize, &QAction::triggered, this, [this] { toggle_window_zoom(); });

    action_center_window = new QAction(QStringLiteral("Center Window"), this);
    connect(action_center_window, &QAction::triggered, this, [this] { center_window_on_current_screen(); });
    action_show_main_window = new QAction(QStringLiteral("Show Main Window"), this);
    action_show_main_window->setMenuRole(QAction::NoRole);
    connect(action_show_main_window, &QAction::triggered, this, [this] { show_main_window(); });
    action_full_screen = new QAction(QStringLiteral("Enter Full Screen"), this);
    action_full_screen->setMenuRole(QAction::NoRole);
    action_full_screen->setIcon(QIcon());
    action_full_screen->setIconVisibleInMenu(false);
    action_full_screen->setShortcut(QKeySequence(QStringLiteral("F11")));
    connect(action_full_screen, &QAction::triggered, this, [this] { toggle_menu_full_screen(); });
    action_preview_windows_menu = nullptr;

    // ---- Menus -------------------------------------------------------------------------------

    native_menubar = new QMenuBar(this);
    // Never exported to a desktop's global menu: the strip is the menus' only place.
    native_menubar->setNativeMenuBar(false);
    // The bar owns these menus and they are deleted with it. The actions made here belong to the
    // window, so they outlive the menus that list them.
    menuVeldran = new QMenu(QStringLiteral("VELDRAN"), native_menubar);
    menuFile = new QMenu(QStringLiteral("File"), native_menubar);
    menuEdit = new QMenu(QStringLiteral("Edit"), native_menubar);
    menuView = new QMenu(QStringLiteral("View"), native_menubar);
    menuWindow = new QMenu(QStringLiteral("Window"), native_menubar);
    menuHelp = new QMenu(QStringLiteral("Help"), native_menubar);
    native_menubar->addMenu(menuVeldran);
    menuVeldranDevelopment = nullptr;
    // The Edit, View and Help members are guarded pointers; data() gives the list a single element
    // type. The order here is the order of the titles on the bar, while the strip takes its order
    // from its own table.
    for (QMenu *menu : {menuFile, menuEdit.data(), menuView.data(), menuWindow, menuHelp.data()}) {
        native_menubar->addMenu(menu);
    }

    menuVeldran->addAction(actionAbout_Veldran);
    menuVeldran->addAction(action_update_available);
    menuVeldran->addAction(action_check_for_updates);
    menuVeldran->addSeparator();
    menuVeldran->addAction(action_native_appearance);
    menuVeldran->addSeparator();
    menuVeldran->addAction(actionQuit);
    if (!menuVeldranDevelopment.isNull()) {
        populate_development_veldran_menu(menuVeldranDevelopment);
    }

    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen_File);
    menuRecentProjects = menuFile->addMenu(QStringLiteral("Open Recent"));
    recent_project_actions.clear();
    // The slots are a fixed pool made once, and rebuild_recent_projects_menu works on these same
    // actions. Each carries its project path as the action's data, which is why the handler
    // captures the action and not a path.
    for (int slot = 0; slot < RECENT_PROJECT_LIMIT; ++slot) {
        auto *action = new QAction(this);
        // The path the slot holds when chosen, not when it was made.
        connect(action, &QAction::triggered, this, [this, action] { open_recent_project(action->data().toString()); });
        menuRecentProjects->addAction(action);
        recent_project_actions.append(action);
    }
    menuRecentProjects->addSeparator();
    action_clear_recent_projects = new QAction(QStringLiteral("Clear Recent Projects"), this);
    connect(action_clear_recent_projects, &QAction::triggered, this, [this] { clear_recent_projects(); });
    menuRecentProjects->addAction(action_clear_recent_projects);
    menuFile->addAction(actionAdd_File);
    menuFile->addSeparator();
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveAs);
    // Runs again at each opening, so a list changed in the meantime is shown as it is now. The
    // direct call below prepares the slots before the first opening.
    connect(menuRecentProjects, &QMenu::aboutToShow, this, &Main::rebuild_recent_projects_menu);
    rebuild_recent_projects_menu();

    menuEdit->addAction(action_edit_undo);
    menuEdit->addAction(action_edit_redo);
    menuEdit->addSeparator();
    menuEdit->addAction(action_edit_cut);
    menuEdit->addAction(action_edit_copy);
    menuEdit->addAction(action_edit_paste);
    menuEdit->addSeparator();
    menuEdit->addAction(action_edit_select_all);
    connect(menuEdit, &QMenu::aboutToShow, this, &Main::refresh_edit_menu_actions);

    workspace_view_actions.clear();
    workspace_view_action_group = new QActionGroup(this);
    // At most one workspace is checked at a time, and clicking the checked one again does not
    // clear it.
    workspace_view_action_group->setExclusive(true);
    // The position ties three things together: the entry's place in WORKSPACES, the action's place
    // in workspace_view_actions and the number given to open_calm_workspace. Position 2, for
    // example, carries data 2 and opens workspace 2, so the lists must keep the same order.
    for (std::size_t position = 0; position < CalmNavigationRail::WORKSPACES.size(); ++position) {
        const int index = static_cast<int>(position);
        auto *action = new QAction(CalmNavigationRail::WORKSPACES.at(position).second, this);
        action->setCheckable(true);
        action->setData(index);
        // Uses triggered and not toggled, because refresh_workspace_view_actions sets the check
        // from code and that must not open a workspace.
        connect(action, &QAction::triggered, this, [this, index] { open_calm_workspace(index); });
        workspace_view_action_group->addAction(action);
        menuView->addAction(action);
        workspace_view_actions.append(action);
    }
    menuView->addSeparator();
    menuView->addAction(action_full_screen);
    // The full screen entry sits in this menu, so the refresh of the window actions is needed here
    // as well as on the Window menu.
    connect(menuView, &QMenu::aboutToShow, this, &Main::refresh_window_menu_actions);
    refresh_workspace_view_actions();

    menuWindow->addAction(actionMinimize);
    menuWindow->addAction(action_center_window);
    menuWindow->addSeparator();
    menuWindow->addAction(action_show_main_window);
    connect(menuWindow, &QMenu::aboutToShow, this, &Main::refresh_window_menu_actions);

    menuHelp->addAction(action_user_guide);
    menuHelp->addAction(action_keyboard_shortcuts);
    menuHelp->addSeparator();
    menuHelp->addAction(action_report_problem);

    // Comes after the bar's menus are filled, since the strip is built by walking their entries.
    configure_windows_menu_strip({true, true});

    // Stores the action pointers as they are now, so it has to come after the edit and full screen
    // actions are made.
    configure_shortcut_command_sections();

    native_menubar->hide();

    // The shell listed the rail's sections before the help actions existed.
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_action_sections(calm_application_action_sections());
    }
}

// ---- Strip ------------------------------------------------------------------------------------

void Main::configure_windows_menu_strip(const WindowsMenuStripOptions &options)
{
    // The two options differ: without available no strip is built at all, while without visible it
    // is built and installed but kept hidden, so it can be shown later.
    const bool visible = options.visible.value;
    const bool available = options.available.value;
    // Cleared ahead of both early returns, so when no strip can be built the members do not go on
    // pointing at an earlier one.
    windows_menu_bar = nullptr;
    windows_desktop_menus.clear();
    if (!available) {
        return;
    }
    VeldranWindowChrome *chrome = veldran_window_chrome();
    if (chrome == nullptr) {
        return;
    }
    // The order of the rows matters twice. It is the order of the menus handed to the strip, and
    // the code below picks menus by position: 2 is Edit, 3 is View, 4 is Window. Moving a row
    // without changing those numbers would attach the refreshes to the wrong menus.
    const QList<QPair<QMenu *, QString>> rows = {
        {menuVeldran, QStringLiteral("windowsMenuVeldran")}, {menuFile, QStringLiteral("windowsMenuFile")},
        {menuEdit, QStringLiteral("windowsMenuEdit")},       {menuView, QStringLiteral("windowsMenuView")},
        {menuWindow, QStringLiteral("windowsMenuWindow")},   {menuHelp, QStringLiteral("windowsMenuHelp")},
    };
    QList<QMenu *> menus;
    for (const auto &[source, object_name] : rows) {
        auto *menu = new QMenu(source->title(), chrome);
        menu->setObjectName(object_name);
        for (QAction *action : source->actions()) {
            if (action->isSeparator()) {
                // Each strip menu owns its separators: none is shared with the bar.
                menu->addSeparator();
            } else {
                // The action itself is shared, not copied, so its text, check, enabled state and
                // key are the same in both menus. Open Recent is listed through its submenu's own
                // action, so the strip opens the very same submenu and its refill on opening still
                // runs.
                menu->addAction(action);
            }
            // Maximize is in the strip's Window menu only. The bar's Minimize, Center Window,
            // separator, Show Main Window becomes Minimize, Maximize, Center Window, separator,
            // Show Main Window. The place is found through Minimize, so taking that out of the
            // bar's menu would drop Maximize here too.
            if (source == menuWindow && action == actionMinimize) {
                menu->addAction(actionMaximize);
            }
        }
        for (QAction *action : menu->actions()) {
            // The setting lives on the shared action, so it hides the icon in the bar's menus as
            // well.
            action->setIconVisibleInMenu(false);
        }
        menus.append(menu);
    }
    // Before the strip's own styling hook, which it connects when it is made.
    connect(menus.at(2), &QMenu::aboutToShow, this, &Main::refresh_edit_menu_actions);
    // The hooks on the bar's menus do not fire when a strip menu opens, so they are connected
    // again here. View needs two: one for the full screen entry and one for the checked workspace.
    connect(menus.at(3), &QMenu::aboutToShow, this, &Main::refresh_window_menu_actions);
    connect(menus.at(3), &QMenu::aboutToShow, this, &Main::refresh_workspace_view_actions);
    connect(menus.at(4), &QMenu::aboutToShow, this, &Main::refresh_window_menu_actions);
    windows_menuVeldran = menus.at(0);
    windows_menuFile = menus.at(1);
    windows_menuEdit = menus.at(2);
    windows_menuView = menus.at(3);
    windows_menuWindow = menus.at(4);
    windows_menuHelp = menus.at(5);
    windows_desktop_menus = menus;

    auto *strip = new VeldranWindowsMenuBar(this, menus, chrome);
    strip->setVisible(visible);
    chrome->install_menu_strip(strip);
    chrome->set_menu_strip_visible(visible);
    windows_menu_bar = strip;
    refresh_window_menu_actions();
}

// Stores the choice, then shows or hides a strip that already exists. It never builds one, so with
// no strip only the stored value and the window actions are brought up to date. While the preview
// action is null the call does nothing, not even store.
void Main::set_windows_menu_preview_enabled(bool enabled)
{
    if (action_preview_windows_menu.isNull()) {
        return;
    }
    {
        const auto store = window_preferences();
        store->setValue(WINDOWS_MENU_PREVIEW_KEY, enabled);
        // Writes the value out now instead of leaving it to a later automatic write.
        store->sync();
    }
    VeldranWindowChrome *chrome = veldran_window_chrome();
    if (chrome != nullptr && !windows_menu_bar.isNull()) {
        chrome->set_menu_strip_visible(enabled);
        if (auto *strip = qobject_cast<VeldranWindowsMenuBar *>(windows_menu_bar.data())) {
            strip->apply_appearance();
        }
    }
    refresh_window_menu_actions();
}

// ---- View menu ----------------------------------------------------------------------------------

void Main::refresh_workspace_view_actions()
{
    // With no entries or no navigation rail there is nothing to compare, and the checks stay as
    // they were.
    if (workspace_view_actions.isEmpty() || calm_navigation_rail.isNull()) {
        return;
    }
    const QString key = current_workspace_key();
    // The smaller of the two sizes bounds the loop, so neither list is read past its end if they
    // ever differ in length.
    const std::size_t count =
        std::min(static_cast<std::size_t>(workspace_view_actions.size()), CalmNavigationRail::WORKSPACES.size());
    for (std::size_t position = 0; position < count; ++position) {
        // Compares keys, not titles. If the current key is that of position 1, entry 1 is checked
        // and the others are cleared; a key that matches none leaves every entry unchecked.
        workspace_view_actions.at(static_cast<int>(position))
            ->setChecked(CalmNavigationRail::WORKSPACES.at(position).first == key);
    }
}

// ---- Development menu ---------------------------------------------------------------------------

QAction *Main::make_development_menu_proxy(const QString &title, QAction *source_action)
{
    auto *proxy = new QAction(title, this);
    // Without this, Qt on macOS may move an entry to the application menu because of its title, as
    // it does for About, Settings or Quit.
    proxy->setMenuRole(QAction::NoRole);
    proxy->setCheckable(source_action->isCheckable());
    proxy->setChecked(source_action->isChecked());
    proxy->setEnabled(source_action->isEnabled());
    proxy->setVisible(source_action->isVisible());
    // Clicks travel from proxy to source and state travels back through changed. For a checkable
    // source that is off, a click turns the proxy on, the trigger turns the source on, and the
    // copy back finds both equal.
    connect(proxy, &QAction::triggered, source_action, &QAction::trigger);
    // The proxy is the context object, so the connection ends when it is deleted and the lambda
    // cannot reach a dead proxy. The first change of the source also replaces the title passed in
    // with the source's text.
    connect(source_action, &QAction::changed, proxy, [proxy, source_action] {
        proxy->setText(source_action->text());
        proxy->setChecked(source_action->isChecked());
        proxy->setEnabled(source_action->isEnabled());
        proxy->setVisible(source_action->isVisible());
    });
    return proxy;
}

void Main::populate_development_veldran_menu(QMenu *menu)
{
    // A null entry stands for a separator. Each source is read when its proxy is made, so the
    // source actions must exist before this runs.
    QList<QAction *> entries = {
        make_development_menu_proxy(QStringLiteral("About VELDRAN"), actionAbout_Veldran),
        make_development_menu_proxy(QStringLiteral("Update available"), action_update_available),
        make_development_menu_proxy(QStringLiteral("Check for Updates\u2026"), action_check_for_updates),
        nullptr,
        make_development_menu_proxy(QStringLiteral("Settings\u2026"), action_native_appearance),
    };
    // The preview entry brings its own separator, so leaving it out does not put two separators in
    // a row before Quit.
    if (!action_preview_windows_menu.isNull()) {
        entries.append(nullptr);
        entries.append(
            make_development_menu_proxy(QStringLiteral("Preview Windows Menu"), action_preview_windows_menu));
    }
    entries.append(nullptr);
    entries.append(make_development_menu_proxy(QStringLiteral("Quit VELDRAN"), actionQuit));
    // The stored list keeps its null entries, so code that walks it must test for them.
    development_veldran_actions = entries;
    for (QAction *entry : entries) {
        if (entry == nullptr) {
            menu->addSeparator();
        } else {
            menu->addAction(entry);
        }
    }
}

// ---- Close --------------------------------------------------------------------------------------

void Main::shutdown_native_desktop_menus()
{
    // The guarded pointer turns null once the bar is deleted, so a call after that does nothing.
    if (native_menubar.isNull()) {
        return;
    }
    native_menubar->hide();
    // A bar with a parent is deleted along with it; only one without a parent has to be deleted
    // here. deleteLater waits for the event loop, so a menu signal still being handled can finish
    // first.
    if (native_menubar->parent() == nullptr) {
        native_menubar->deleteLater();
    }
}
