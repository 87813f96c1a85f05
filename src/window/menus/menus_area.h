#pragma once

// The menus area: the desktop command surface (every command action, the hidden menu bar
// that owns the six menus and the strip below the title bar that shows them), the edit
// commands that go to the focused widget, the window's own commands, the keyboard
// shortcuts card and the problem report form. The commands of other areas its entries run
// come through MenusHost.

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "window/menus/menus_host.h"

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;
class WindowContext;

// The menus' own widgets. The same action objects sit in the hidden menu bar, the strip
// and the rail's menu, so a state set in one place shows in all of them.
struct MenuWidgets {
    QPointer<QAction> action_native_appearance;
    QPointer<QAction> action_center_window;
    QPointer<QAction> action_show_main_window;
    QPointer<QAction> action_full_screen;
    // No preview of the strip is offered here: always null.
    QPointer<QAction> action_preview_windows_menu;
    QPointer<QAction> action_edit_undo;
    QPointer<QAction> action_edit_redo;
    QPointer<QAction> action_edit_cut;
    QPointer<QAction> action_edit_copy;
    QPointer<QAction> action_edit_paste;
    QPointer<QAction> action_edit_select_all;
    // The menu bar is never shown: it owns the menus the strip copies. The form's menuFile
    // and menuWindow are rebound to its File and Window menus.
    QPointer<QMenuBar> native_menubar;
    QPointer<QMenu> menuVeldran;
    QPointer<QMenu> menuEdit;
    QPointer<QMenu> menuView;
    QPointer<QMenu> menuHelp;
    QPointer<QMenu> menuRecentProjects;
    // Only a platform that moves role-carrying actions out of their menus needs this: null.
    QPointer<QMenu> menuVeldranDevelopment;
    // One per rail workspace, in rail order; data is the rail position.
    QList<QAction *> workspace_view_actions;
    QPointer<QActionGroup> workspace_view_action_group;
    // Proxies of the VELDRAN menu in menu order, null for a separator; none until filled.
    std::optional<QList<QAction *>> development_veldran_actions;
    // The strip: null when it was not built.
    QPointer<QMenuBar> windows_menu_bar;
    QList<QMenu *> windows_desktop_menus;
    QPointer<QMenu> windows_menuVeldran;
    QPointer<QMenu> windows_menuFile;
    QPointer<QMenu> windows_menuEdit;
    QPointer<QMenu> windows_menuView;
    QPointer<QMenu> windows_menuWindow;
    QPointer<QMenu> windows_menuHelp;
};

class MenusArea {
public:
    MenusArea(WindowContext &context, std::unique_ptr<MenusHost> host);
    MenusArea(const MenusArea &) = delete;
    MenusArea &operator=(const MenusArea &) = delete;
    ~MenusArea();

    // Makes every command action, the six menus and the strip; once, after the window
    // frame and before the keyboard navigation.
    void configure_native_desktop_menus();
    // Builds the strip from the six menus and installs it on the chrome; nothing without
    // `available` or a chrome.
    void configure_windows_menu_strip(bool visible, bool available);
    // Stores and applies the strip preview; returns at once while there is no preview action.
    void set_windows_menu_preview_enabled(bool enabled);
    // Checks the View entry of the shown workspace; never opens one.
    void refresh_workspace_view_actions();
    // The first widget from the application's focus widget outwards with an argument-less
    // slot of that exact name; null without one. While a menu or the menu strip holds the
    // focus, the search starts from the widget that had it before.
    static QWidget *focused_command_target(const QString &method_name);
    // Keeps the widget the focus leaves for a menu or the strip, for the search above.
    static void note_focus_change(QWidget *old, QWidget *now);
    // Each edit action enabled exactly while its command has a target. Runs when an Edit
    // menu opens and whenever the focus moves: a disabled action's key does nothing and
    // leaves the key to the focused widget.
    void refresh_edit_menu_actions();
    // Hides the menu bar at close; it goes with the window, its parent.
    void shutdown_native_desktop_menus();

    // The window's own commands.
    void toggle_window_zoom();
    void center_window_on_current_screen();
    void show_main_window();
    void toggle_menu_full_screen();
    // Texts and enabled states of Center Window, full screen and (with the strip) Maximize.
    void refresh_window_menu_actions();
    // True when a full-screen entry of the View menu had an icon; it has none afterwards.
    bool remove_native_full_screen_menu_icon();

    // (label, key text) rows under a section title.
    using ShortcutRows = QList<QPair<QString, QString>>;
    using ShortcutSections = QList<QPair<QString, ShortcutRows>>;
    // Project, Edit, Corpus, Window and Transcript commands, in the card's order; set once,
    // after the transcript view's find shortcuts and the group action's key exist.
    void configure_shortcut_command_sections();
    // An action's key (Ctrl+Meta+F for a full-screen action without one), a shortcut's key,
    // else an empty sequence.
    QKeySequence shortcut_for_command(const QObject *command) const;
    // An action's text without "&" and "\u2026", fixed labels for full screen and the
    // transcript's find shortcuts, else empty.
    QString label_for_command(const QObject *command) const;
    // Read from the live commands at each call; commands without a key and sections
    // without rows are left out, keys in the platform's native text.
    ShortcutSections keyboard_shortcut_sections() const;
    QString keyboard_shortcut_text() const;
    QVariant show_keyboard_shortcuts();
    void show_planned_help_item(const QString &title);

    // The form, then the review of exactly what would be sent; true when a send started.
    bool show_problem_report();
    // The eleven members of a local problem report, with a fresh identifier and time, and a
    // diagnostics snapshot only when the form's value asked for one.
    veldran::ordered_json build_problem_report(const veldran::ordered_json &draft);
    QString problem_report_preview_text(const veldran::ordered_json &report) const;
    // The form's label of a category key; "Other" for anything else.
    static QString problem_report_category_label(const veldran::ordered_json &category);

    // One command of the shortcuts card: a QAction, a QShortcut, or null where the window
    // lacks the member.
    struct ShortcutCommandSection {
        QString title;
        QList<QPointer<QObject>> commands;
    };
    const QList<ShortcutCommandSection> &shortcut_command_sections() const { return _shortcut_command_sections; }

    // Proxies of the VELDRAN menu's entries, for a platform that moves role-carrying
    // actions out of their menus.
    void populate_development_veldran_menu(QMenu *menu);

    // The menus' widgets; tests stand their own actions in.
    MenuWidgets &widgets() { return _widgets; }
    const MenuWidgets &widgets() const { return _widgets; }

private:
    // An action that runs `method_name` on the focused widget or its nearest ancestor offering it.
    QAction *make_focused_edit_action(const QString &label, const QKeySequence &shortcut, const QString &method_name);
    void invoke_focused_edit_command(const QString &method_name);
    QAction *make_development_menu_proxy(const QString &label, QAction *source_action);

    WindowContext &_context;
    std::unique_ptr<MenusHost> _host;
    MenuWidgets _widgets;
    // The entries made here that other areas show state on, as handed to them.
    SharedMenuActions _shared;
    QList<ShortcutCommandSection> _shortcut_command_sections;
};
