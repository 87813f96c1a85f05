// The desktop command surface: every command action, the hidden menu bar that owns the
// six menus, and the strip below the title bar that shows them. The window is frameless,
// so the strip is where the menus (and, through their visible menus, the actions' keys)
// live: an action reachable only from the hidden bar would have a dead shortcut.

#include "window/menus/menus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/menus/menus_host.h"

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

// Only stores the context and takes ownership of the host. No action or menu exists until
// configure_native_desktop_menus has run.
MenusArea::MenusArea(WindowContext &context, std::unique_ptr<MenusHost> host)
    : _context(context), _host(std::move(host))
{
}

// Defined here because the unique_ptr needs the complete MenusHost type to delete the host, and
// this file includes its header.
MenusArea::~MenusArea() = default;

MenusHost::~MenusHost() = default;

// Works in a fixed order: actions first, then the hidden bar's menus filled with them, then the
// strip, which copies its entries from those menus. Call it once per window, since each call makes
// new actions and menus and connects them again.
void MenusArea::configure_native_desktop_menus()
{
    QWidget *const window = _context.context_window();
    Ui_MainWindow &form = _host->window_form();
    MenuWidgets &w = _widgets;

    // ---- Actions -----------------------------------------------------------------------------

    const QList<std::tuple<QAction *, QString, QKeySequence>> form_actions = {
        {form.actionNew, QStringLiteral("New Project"), standard_key(QKeySequence::New)},
        {form.actionOpen_File, QStringLiteral("Open Project\u2026"), standard_key(QKeySequence::Open)},
        {form.actionAdd_File, QStringLiteral("Add Text Files\u2026"), QKeySequence()},
        {form.actionSave, QStringLiteral("Save"), standard_key(QKeySequence::Save)},
        {form.actionSaveAs, QStringLiteral("Save As\u2026"), standard_key(QKeySequence::SaveAs)},
        {form.actionQuit, QStringLiteral("Quit VELDRAN"), standard_key(QKeySequence::Quit)},
    };
    for (const auto &[action, text, key] : form_actions) {
        action->setText(text);
        action->setShortcut(key);
    }
    form.actionAbout_Veldran->setText(QStringLiteral("About VELDRAN"));
    // Menu roles matter on macOS, where Qt uses them to move entries into the application menu; on
    // other platforms they change nothing.
    form.actionAbout_Veldran->setMenuRole(QAction::AboutRole);
    form.actionQuit->setMenuRole(QAction::QuitRole);

    w.action_native_appearance = new QAction(QStringLiteral("Settings\u2026"), window);
    w.action_native_appearance->setMenuRole(QAction::PreferencesRole);
    QObject::connect(w.action_native_appearance, &QAction::triggered, window,
                     [this] { _host->show_settings_prompt(); });

    // Starting from a fresh value empties the list of recent-project slots, so the appends further
    // down begin at slot 0. The reference below writes straight into the member.
    _shared = SharedMenuActions();
    SharedMenuActions &shared = _shared;
    shared.check_for_updates = new QAction(QStringLiteral("Check for Updates\u2026"), window);
    shared.check_for_updates->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(shared.check_for_updates, &QAction::triggered, window,
                     [this] { _host->start_manual_update_check(); });

    shared.automatic_update_checks = new QAction(QStringLiteral("Automatically Check for Updates"), window);
    shared.automatic_update_checks->setMenuRole(QAction::ApplicationSpecificRole);
    shared.automatic_update_checks->setCheckable(true);
    // Checked before the signal is connected, so reading the option stores nothing.
    shared.automatic_update_checks->setChecked(_host->automatic_update_checks_enabled());
    QObject::connect(shared.automatic_update_checks, &QAction::toggled, window,
                     [this](bool enabled) { _host->store_automatic_update_checks(enabled); });
    // The manual check starts out disabled while automatic checks are on. This sets the starting
    // state only: the toggled handler above passes the new value to the host and does not touch
    // this action.
    shared.check_for_updates->setEnabled(!shared.automatic_update_checks->isChecked());

    shared.update_available = new QAction(QStringLiteral("Update available"), window);
    shared.update_available->setMenuRole(QAction::ApplicationSpecificRole);
    // The action is put into the menus while hidden. Bar and strip share the same object, so
    // making it visible later shows it in both without rebuilding either.
    shared.update_available->setVisible(false);
    QObject::connect(shared.update_available, &QAction::triggered, window,
                     [this] { _host->open_offered_update_page(); });

    shared.user_guide = new QAction(QStringLiteral("VELDRAN User Guide"), window);
    shared.keyboard_shortcuts = new QAction(QStringLiteral("Keyboard Shortcuts"), window);
    shared.report_problem = new QAction(QStringLiteral("Report a Problem"), window);
    QObject::connect(shared.user_guide, &QAction::triggered, window,
                     [this] { show_planned_help_item(QStringLiteral("VELDRAN User Guide")); });
    QObject::connect(shared.keyboard_shortcuts, &QAction::triggered, window, [this] { show_keyboard_shortcuts(); });
    QObject::connect(shared.report_problem, &QAction::triggered, window, [this] { show_problem_report(); });

    // The last argument names the command, spelled like the matching slot of Qt's text widgets,
    // which is why the last one below reads selectAll and not the menu text.
    w.action_edit_undo =
        make_focused_edit_action(QStringLiteral("Undo"), standard_key(QKeySequence::Undo), QStringLiteral("undo"));
    w.action_edit_redo =
        make_focused_edit_action(QStringLiteral("Redo"), standard_key(QKeySequence::Redo), QStringLiteral("redo"));
    w.action_edit_cut =
        make_focused_edit_action(QStringLiteral("Cut"), standard_key(QKeySequence::Cut), QStringLiteral("cut"));
    w.action_edit_copy =
        make_focused_edit_action(QStringLiteral("Copy"), standard_key(QKeySequence::Copy), QStringLiteral("copy"));
    w.action_edit_paste =
        make_focused_edit_action(QStringLiteral("Paste"), standard_key(QKeySequence::Paste), QStringLiteral("paste"));
    w.action_edit_select_all = make_focused_edit_action(
        QStringLiteral("Select All"), standard_key(QKeySequence::SelectAll), QStringLiteral("selectAll"));
    // The focus decides where an edit command goes; the actions follow it, so a key whose
    // command has no target is left to the focused widget's own handling.
    QObject::connect(qApp, &QApplication::focusChanged, window, [this](QWidget *old, QWidget *now) {
        note_focus_change(old, now);
        refresh_edit_menu_actions();
    });
    // focusChanged fires only on a later change, so the starting state of the edit actions has to
    // be set by hand.
    refresh_edit_menu_actions();

    form.actionMinimize->setText(QStringLiteral("Minimize"));
    form.actionMinimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    form.actionMaximize->setText(QStringLiteral("Maximize"));
    form.actionMaximize->setShortcut(QKeySequence());
    // The wiring made it maximise only; as a menu command it toggles.
    QObject::disconnect(form.actionMaximize, &QAction::triggered, nullptr, nullptr);
    // The disconnect above drops every receiver of the signal, so this connection must come after
    // it or it would be removed as well.
    QObject::connect(form.actionMaximize, &QAction::triggered, window, [this] { toggle_window_zoom(); });

    w.action_center_window = new QAction(QStringLiteral("Center Window"), window);
    QObject::connect(w.action_center_window, &QAction::triggered, window,
                     [this] { center_window_on_current_screen(); });
    w.action_show_main_window = new QAction(QStringLiteral("Show Main Window"), window);
    // Without a role Qt guesses one from the text on macOS and may move the entry to another menu;
    // NoRole keeps it where it is added.
    w.action_show_main_window->setMenuRole(QAction::NoRole);
    QObject::connect(w.action_show_main_window, &QAction::triggered, window, [this] { show_main_window(); });
    w.action_full_screen = new QAction(QStringLiteral("Enter Full Screen"), window);
    w.action_full_screen->setMenuRole(QAction::NoRole);
    w.action_full_screen->setIcon(QIcon());
    w.action_full_screen->setIconVisibleInMenu(false);
    w.action_full_screen->setShortcut(QKeySequence(QStringLiteral("F11")));
    QObject::connect(w.action_full_screen, &QAction::triggered, window, [this] { toggle_menu_full_screen(); });
    // Null means there is no preview entry: set_windows_menu_preview_enabled then returns at once,
    // and populate_development_veldran_menu leaves the entry and its separator out.
    w.action_preview_windows_menu = nullptr;

    // ---- Menus -------------------------------------------------------------------------------

    w.native_menubar = new QMenuBar(window);
    // Never exported to a desktop's global menu: the strip is the menus' only place.
    w.native_menubar->setNativeMenuBar(false);
    // QMenuBar::addMenu does not take ownership of a menu, so each one is created as a child of
    // the bar and is destroyed with it.
    w.menuVeldran = new QMenu(QStringLiteral("VELDRAN"), w.native_menubar);
    // The File and Window menus are kept in the form's own pointers, the others in the widgets
    // struct. Code that needs a menu has to look in the right one of the two.
    form.menuFile = new QMenu(QStringLiteral("File"), w.native_menubar);
    w.menuEdit = new QMenu(QStringLiteral("Edit"), w.native_menubar);
    w.menuView = new QMenu(QStringLiteral("View"), w.native_menubar);
    form.menuWindow = new QMenu(QStringLiteral("Window"), w.native_menubar);
    w.menuHelp = new QMenu(QStringLiteral("Help"), w.native_menubar);
    w.native_menubar->addMenu(w.menuVeldran);
    w.menuVeldranDevelopment = nullptr;
    // An initializer list needs a single element type, so data() unwraps the struct's pointers to
    // match the plain ones in the form. The order here, after the VELDRAN menu, is the order on
    // the bar.
    for (QMenu *menu : {form.menuFile, w.menuEdit.data(), w.menuView.data(), form.menuWindow, w.menuHelp.data()}) {
        w.native_menubar->addMenu(menu);
    }

    w.menuVeldran->addAction(form.actionAbout_Veldran);
    w.menuVeldran->addAction(shared.update_available);
    w.menuVeldran->addAction(shared.check_for_updates);
    w.menuVeldran->addSeparator();
    w.menuVeldran->addAction(w.action_native_appearance);
    w.menuVeldran->addSeparator();
    w.menuVeldran->addAction(form.actionQuit);
    if (!w.menuVeldranDevelopment.isNull()) {
        populate_development_veldran_menu(w.menuVeldranDevelopment);
    }

    form.menuFile->addAction(form.actionNew);
    form.menuFile->addAction(form.actionOpen_File);
    w.menuRecentProjects = form.menuFile->addMenu(QStringLiteral("Open Recent"));
    // A fixed number of slots is made once, and refills reuse them. The actions therefore keep
    // their identity, and whoever holds the shared list never has to fetch it again.
    for (int slot = 0; slot < WindowConstants::RECENT_PROJECT_LIMIT; ++slot) {
        auto *action = new QAction(window);
        // The path the slot holds when chosen, not when it was made.
        QObject::connect(action, &QAction::triggered, window,
                         [this, action] { _host->open_recent_project_at(action->data().toString()); });
        w.menuRecentProjects->addAction(action);
        shared.recent_projects.append(action);
    }
    w.menuRecentProjects->addSeparator();
    shared.clear_recent_projects = new QAction(QStringLiteral("Clear Recent Projects"), window);
    QObject::connect(shared.clear_recent_projects, &QAction::triggered, window,
                     [this] { _host->clear_recent_project_list(); });
    w.menuRecentProjects->addAction(shared.clear_recent_projects);
    form.menuFile->addAction(form.actionAdd_File);
    form.menuFile->addSeparator();
    form.menuFile->addAction(form.actionSave);
    form.menuFile->addAction(form.actionSaveAs);
    // Clear Recent Projects was the last shared action to be made, so the host receives the full
    // set here. It also has the slots before the refill below asks it to fill them.
    _host->share_menu_actions(shared);
    QObject::connect(w.menuRecentProjects, &QMenu::aboutToShow, window,
                     [this] { _host->refill_recent_project_slots(); });
    // aboutToShow has not fired yet, so the slots get their first contents now.
    _host->refill_recent_project_slots();

    w.menuEdit->addAction(w.action_edit_undo);
    w.menuEdit->addAction(w.action_edit_redo);
    w.menuEdit->addSeparator();
    w.menuEdit->addAction(w.action_edit_cut);
    w.menuEdit->addAction(w.action_edit_copy);
    w.menuEdit->addAction(w.action_edit_paste);
    w.menuEdit->addSeparator();
    w.menuEdit->addAction(w.action_edit_select_all);
    // This covers the bar's own Edit menu only. The strip's Edit menu is a separate QMenu with its
    // own aboutToShow, connected in configure_windows_menu_strip.
    QObject::connect(w.menuEdit, &QMenu::aboutToShow, window, [this] { refresh_edit_menu_actions(); });

    w.workspace_view_actions.clear();
    w.workspace_view_action_group = new QActionGroup(window);
    // Being exclusive, the group unticks the previous workspace when another is ticked, so at most
    // one carries the mark.
    w.workspace_view_action_group->setExclusive(true);
    for (std::size_t position = 0; position < CalmNavigationRail::WORKSPACES.size(); ++position) {
        // The lambda captures this index by value, so each action keeps its own: the third entry
        // of WORKSPACES calls show_workspace(2).
        const int index = static_cast<int>(position);
        auto *action = new QAction(CalmNavigationRail::WORKSPACES.at(position).second, window);
        action->setCheckable(true);
        action->setData(index);
        // Connected to triggered and not toggled: setChecked emits only toggled, so
        // refresh_workspace_view_actions can move the tick without switching the workspace again.
        QObject::connect(action, &QAction::triggered, window, [this, index] { _host->show_workspace(index); });
        w.workspace_view_action_group->addAction(action);
        w.menuView->addAction(action);
        w.workspace_view_actions.append(action);
    }
    w.menuView->addSeparator();
    w.menuView->addAction(w.action_full_screen);
    // The Full Screen entry sits in this menu, so opening it refreshes the window actions just as
    // opening the Window menu does.
    QObject::connect(w.menuView, &QMenu::aboutToShow, window, [this] { refresh_window_menu_actions(); });
    refresh_workspace_view_actions();

    form.menuWindow->addAction(form.actionMinimize);
    form.menuWindow->addAction(w.action_center_window);
    form.menuWindow->addSeparator();
    form.menuWindow->addAction(w.action_show_main_window);
    QObject::connect(form.menuWindow, &QMenu::aboutToShow, window, [this] { refresh_window_menu_actions(); });

    w.menuHelp->addAction(shared.user_guide);
    w.menuHelp->addAction(shared.keyboard_shortcuts);
    w.menuHelp->addSeparator();
    w.menuHelp->addAction(shared.report_problem);

    // Has to follow the filling of all six menus: the strip copies their entries at this moment,
    // and an action added to a bar menu later would not appear in it.
    configure_windows_menu_strip(true, true);

    configure_shortcut_command_sections();

    w.native_menubar->hide();

    // The shell listed the rail's sections before the help actions existed.
    _host->refresh_calm_update_actions();
}

// ---- Strip ------------------------------------------------------------------------------------

void MenusArea::configure_windows_menu_strip(bool visible, bool available)
{
    MenuWidgets &w = _widgets;
    Ui_MainWindow &form = _host->window_form();
    QWidget *const window = _context.context_window();
    // Cleared before the early returns, so with no strip available or no chrome the pointer is
    // null and the list empty, and later code can test for that.
    w.windows_menu_bar = nullptr;
    w.windows_desktop_menus.clear();
    if (!available) {
        return;
    }
    VeldranWindowChrome *chrome = _host->window_chrome();
    if (chrome == nullptr) {
        return;
    }
    // The row order is a contract: the code below addresses the menus by position, with 2 for
    // Edit, 3 for View and 4 for Window. Inserting or moving a row means changing those numbers
    // too.
    const QList<QPair<QMenu *, QString>> rows = {
        {w.menuVeldran, QStringLiteral("windowsMenuVeldran")},  {form.menuFile, QStringLiteral("windowsMenuFile")},
        {w.menuEdit, QStringLiteral("windowsMenuEdit")},        {w.menuView, QStringLiteral("windowsMenuView")},
        {form.menuWindow, QStringLiteral("windowsMenuWindow")}, {w.menuHelp, QStringLiteral("windowsMenuHelp")},
    };
    QList<QMenu *> menus;
    for (const auto &[source, object_name] : rows) {
        // The menu is new, but its entries are the same QAction objects as in the bar, so text,
        // tick, enabled state and shortcut agree in both. Parented to the chrome, it is destroyed
        // with it.
        auto *menu = new QMenu(source->title(), chrome);
        menu->setObjectName(object_name);
        for (QAction *action : source->actions()) {
            if (action->isSeparator()) {
                // Each strip menu owns its separators: none is shared with the bar.
                menu->addSeparator();
            } else {
                // Open Recent is copied as the submenu's own action, so both File menus open the
                // same QMenu, and its aboutToShow refill serves both.
                menu->addAction(action);
            }
            // Maximize is not in the bar's Window menu and is slipped in here. The strip's version
            // reads Minimize, Maximize, Center Window, a separator, Show Main Window.
            if (source == form.menuWindow && action == form.actionMinimize) {
                menu->addAction(form.actionMaximize);
            }
        }
        // Runs after the copying so that it reaches the added Maximize as well. The setting
        // belongs to the shared action, so it holds for the bar's menus too.
        for (QAction *action : menu->actions()) {
            action->setIconVisibleInMenu(false);
        }
        menus.append(menu);
    }
    // Before the strip's own styling hook, which it connects when it is made.
    QObject::connect(menus.at(2), &QMenu::aboutToShow, window, [this] { refresh_edit_menu_actions(); });
    QObject::connect(menus.at(3), &QMenu::aboutToShow, window, [this] { refresh_window_menu_actions(); });
    // A click moves the tick before the host has shown the workspace. Reading the shown key again
    // on opening makes the tick match what is really on screen.
    QObject::connect(menus.at(3), &QMenu::aboutToShow, window, [this] { refresh_workspace_view_actions(); });
    QObject::connect(menus.at(4), &QMenu::aboutToShow, window, [this] { refresh_window_menu_actions(); });
    w.windows_menuVeldran = menus.at(0);
    w.windows_menuFile = menus.at(1);
    w.windows_menuEdit = menus.at(2);
    w.windows_menuView = menus.at(3);
    w.windows_menuWindow = menus.at(4);
    w.windows_menuHelp = menus.at(5);
    w.windows_desktop_menus = menus;

    auto *strip = new VeldranWindowsMenuBar(window, menus, chrome);
    strip->setVisible(visible);
    chrome->install_menu_strip(strip);
    chrome->set_menu_strip_visible(visible);
    // Stored only once the strip is installed; set_windows_menu_preview_enabled takes a non-null
    // pointer as the sign that there is a strip to show or hide.
    w.windows_menu_bar = strip;
    refresh_window_menu_actions();
}

void MenusArea::set_windows_menu_preview_enabled(bool enabled)
{
    // With no preview action there is nothing to switch, so neither the preference nor the strip
    // is touched.
    if (_widgets.action_preview_windows_menu.isNull()) {
        return;
    }
    {
        const auto store = _context.context_preferences();
        store->setValue(WindowConstants::WINDOWS_MENU_PREVIEW_KEY, enabled);
        // Writes the preference out now instead of leaving it to a later automatic save.
        store->sync();
    }
    VeldranWindowChrome *chrome = _host->window_chrome();
    // The strip can be missing if it was configured as unavailable or without a chrome. The
    // preference above is stored even then.
    if (chrome != nullptr && !_widgets.windows_menu_bar.isNull()) {
        chrome->set_menu_strip_visible(enabled);
        if (auto *strip = qobject_cast<VeldranWindowsMenuBar *>(_widgets.windows_menu_bar.data())) {
            strip->apply_appearance();
        }
    }
    refresh_window_menu_actions();
}

// ---- View menu ----------------------------------------------------------------------------------

void MenusArea::refresh_workspace_view_actions()
{
    const QList<QAction *> &actions = _widgets.workspace_view_actions;
    // The list is empty until configure_native_desktop_menus has filled the View menu, so an
    // earlier call does nothing.
    if (actions.isEmpty()) {
        return;
    }
    const std::optional<QString> key = _host->shown_workspace_key();
    // With no shown workspace reported, the ticks stay as they were and are not cleared.
    if (!key) {
        return;
    }
    // Taking the smaller of the two sizes keeps both lookups below in range. The cast is there
    // because std::min needs both arguments of one type.
    const std::size_t count = std::min(static_cast<std::size_t>(actions.size()), CalmNavigationRail::WORKSPACES.size());
    for (std::size_t position = 0; position < count; ++position) {
        // Action and workspace are matched by position, so both must keep the order in which the
        // View menu was built. If the second key of three is shown, the calls are false, true,
        // false; a key that matches none leaves every compared action unticked.
        actions.at(static_cast<int>(position))->setChecked(CalmNavigationRail::WORKSPACES.at(position).first == *key);
    }
}

// ---- Development menu ---------------------------------------------------------------------------

QAction *MenusArea::make_development_menu_proxy(const QString &title, QAction *source_action)
{
    // The proxy is a second action standing in for the source: choosing it triggers the source,
    // and the source's changes flow back to it. The starting state is copied by hand because
    // changed reports only later changes.
    auto *proxy = new QAction(title, _context.context_window());
    proxy->setMenuRole(QAction::NoRole);
    proxy->setCheckable(source_action->isCheckable());
    proxy->setChecked(source_action->isChecked());
    proxy->setEnabled(source_action->isEnabled());
    proxy->setVisible(source_action->isVisible());
    // Only triggered is forwarded. The setChecked call in the handler below emits toggled, so
    // mirroring the source cannot trigger it again.
    QObject::connect(proxy, &QAction::triggered, source_action, &QAction::trigger);
    // The proxy is the context object, so the connection ends when it is destroyed. The source's
    // text is copied too, so the title given at creation lasts only until the source first
    // changes.
    QObject::connect(source_action, &QAction::changed, proxy, [proxy, source_action] {
        proxy->setText(source_action->text());
        proxy->setChecked(source_action->isChecked());
        proxy->setEnabled(source_action->isEnabled());
        proxy->setVisible(source_action->isVisible());
    });
    return proxy;
}

void MenusArea::populate_development_veldran_menu(QMenu *menu)
{
    Ui_MainWindow &form = _host->window_form();
    // The sources must already exist, as each proxy reads its source at once. A null entry stands
    // for a separator: without the preview action the menu reads About, Update available, Check
    // for Updates, separator, Settings, separator, Quit.
    QList<QAction *> entries = {
        make_development_menu_proxy(QStringLiteral("About VELDRAN"), form.actionAbout_Veldran),
        make_development_menu_proxy(QStringLiteral("Update available"), _shared.update_available),
        make_development_menu_proxy(QStringLiteral("Check for Updates\u2026"), _shared.check_for_updates),
        nullptr,
        make_development_menu_proxy(QStringLiteral("Settings\u2026"), _widgets.action_native_appearance),
    };
    if (!_widgets.action_preview_windows_menu.isNull()) {
        entries.append(nullptr);
        entries.append(
            make_development_menu_proxy(QStringLiteral("Preview Windows Menu"), _widgets.action_preview_windows_menu));
    }
    entries.append(nullptr);
    entries.append(make_development_menu_proxy(QStringLiteral("Quit VELDRAN"), form.actionQuit));
    // The stored list keeps its null separator entries, so code that walks it has to test each one
    // as the loop below does.
    _widgets.development_veldran_actions = entries;
    for (QAction *entry : entries) {
        if (entry == nullptr) {
            menu->addSeparator();
        } else {
            menu->addAction(entry);
        }
    }
}

// ---- Close --------------------------------------------------------------------------------------

void MenusArea::shutdown_native_desktop_menus()
{
    QMenuBar *const bar = _widgets.native_menubar;
    // Null when the menus were never configured, in which case there is nothing to put away.
    if (bar == nullptr) {
        return;
    }
    bar->hide();
    // A bar with a parent is left for that parent to destroy. Only one without a parent is deleted
    // here, and its child menus go with it.
    if (bar->parent() == nullptr) {
        bar->deleteLater();
    }
}
