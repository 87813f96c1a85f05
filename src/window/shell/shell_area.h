#pragma once

// The window's shell: which workspace is shown, the frameless window's frame, the keyboard
// contract and the form's legacy toolbar. The current tab of the workspace tab widget is
// the only record of the shown workspace: the rail, the header's local navigation and the
// View menu only set that tab, and its change signal brings every other display into
// line. The toolbar is hidden by the shell but stays wired and themed: uniform buttons of
// frozen size, permanent labels that paint the text of every state, the pressed overlay of
// ordinary buttons, and the two buttons that open menus.

#include "shell/keyboard_navigation.h"
#include "window/shell/toolbar_records.h"

#include <QList>
#include <QPointer>

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QAction;
class QEvent;
class QLabel;
class QMenu;
class QObject;
class QPoint;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ShellHost;
class ShellOwner;
class VeldranKeyboardFocusFilter;
class WindowContext;

class ShellArea {
public:
    // The area keeps the host it is given.
    ShellArea(WindowContext &context, ShellOwner &owner, std::unique_ptr<ShellHost> host);
    ShellArea(const ShellArea &) = delete;
    ShellArea &operator=(const ShellArea &) = delete;
    ~ShellArea();

    // ---- Workspace switching --------------------------------------------------------------

    // Makes the tab of a rail index current; an index outside the rail's table is ignored.
    void open_calm_workspace(int index);
    // The header's local navigation positions 0..2 open the rail indexes 0, 1 and 4.
    void open_calm_local_workspace(int index);
    // The key of the shown workspace; "search" while the current tab is no workspace.
    QString current_workspace_key() const;
    // The tab index of a workspace key, or `fallback` for a key that names none.
    int workspace_tab_for_key(const std::optional<QString> &key, int fallback = 0) const;
    // The header's title of a rail index (0..6).
    static QString workspace_header_title(int rail_index);
    // Follows the tab widget's current tab: rail, View menu, header, content stack, the
    // page's commands and sheet, the window's least width, timing text and diagnostics;
    // the least width only when `fit_least_width`.
    void sync_calm_workspace(int index, bool fit_least_width = true);
    // The content stack asks the window for no width, so that long rows never widen it;
    // the window's least width instead leaves the widest workspace the room its fixed
    // controls need in the current fonts, measured with the rail collapsed, and no more
    // than lets the window fit its screen.
    void fit_window_minimum_to_workspaces();
    // The least height of each sidebar page's main list and the height of its groups box,
    // as a screen tall enough for the window gives them.
    static constexpr int SIDEBAR_LIST_HEIGHT = 150;
    static constexpr int SIDEBAR_FOOTER_HEIGHT = 168;
    // Fits the window's least size on layouts that have heard of every change, as they have
    // only some time after the window is shown: the least size it can then be given.
    void settle_window_least_size();

    // ---- The legacy toolbar -----------------------------------------------------------------

    // The toolbar's two popup entries before Quit, "Check Formatting" then "Appearance",
    // their buttons dressed like Quit's and the formatting menu with its two entries, owned
    // by the window; then the toolbar's buttons evened out.
    void add_toolbar_popup_entries();
    QAction *action_appearance() const { return _action_appearance; }
    QAction *action_check_formatting() const { return _action_check_formatting; }
    QMenu *check_formatting_menu() const { return _check_formatting_menu; }
    QAction *action_check_selected_formatting() const { return _action_check_selected_formatting; }
    QAction *action_check_all_formatting() const { return _action_check_all_formatting; }
    // Null until the entries exist.
    QToolButton *formatting_button() const;
    QToolButton *appearance_button() const;
    // One font, style and fixed height for every button, widths once frozen, the window as
    // their event filter, and a resting text colour while the pressed overlay is in use.
    void normalize_toolbar_items();
    // Freezes every button's natural width, measured with its text.
    void capture_final_toolbar_geometry();
    // A permanent label on every button in light mode or with a custom accent, else only
    // on the two popup buttons.
    void configure_toolbar_popup_labels();
    // Paints a permanent label for "rest", "hover" or "pressed".
    void set_toolbar_popup_visual_state(QToolButton *button, const QString &state = QStringLiteral("rest"));
    bool is_toolbar_popup_button(const QWidget *button) const;
    bool toolbar_uses_pressed_overlay() const;
    // The pressed look of an ordinary button, and its exact undoing.
    void activate_light_toolbar_button(QWidget *button);
    void restore_light_toolbar_button(QWidget *button);
    void defer_light_toolbar_press(QToolButton *button);
    void defer_light_toolbar_restore(QToolButton *button);
    // The popup menus below their buttons.
    void show_appearance_menu();
    void show_check_formatting_menu();
    // Clears every transient state of a button: down, checked, focus, hover, a pressed
    // overlay and a pending press.
    void reset_toolbar_popup_button(QWidget *button);
    // A button's permanent label and pressed overlay label, or null.
    QLabel *toolbar_popup_label(const QWidget *button) const;
    QLabel *toolbar_pressed_label(const QWidget *button) const;
    // The toolbar's buttons in action order.
    std::vector<QToolButton *> toolbar_buttons() const;
    // The toolbar rows of the window's event filter; never consumes the event.
    void filter_toolbar_event(QToolButton *button, QEvent *event);
    // The heights measured from the native buttons and the frozen widths; none before.
    const std::optional<int> &toolbar_item_height() const { return _toolbar_dark_item_height; }
    const std::optional<int> &toolbar_height() const { return _toolbar_dark_height; }
    const std::optional<std::map<QAction *, int>> &toolbar_frozen_widths() const { return _toolbar_final_dark_widths; }

    // ---- Stable layout and navigation tab bars ---------------------------------------------

    // The sidebar's tab bar becomes one of equal-width tabs; pages, icons, texts,
    // tooltips, enabled states and the current page carried over.
    void configure_equal_sidebar_tabs();
    // Both tab bars share one height and baseline, in fixed dark sheets.
    void configure_navigation_tabs();
    // A sidebar column of bounded width in a scroll area beside a workspace column that
    // takes all the rest, so result contents never widen the panels.
    void configure_stable_layout();
    // Every sidebar list, filter field, order row and group heading takes the width of
    // the three-tab header, once.
    void align_sidebar_list_widths();
    // Holds the workspace tab widget edge to edge in the workspace column; null before
    // the stable layout.
    QVBoxLayout *main_tabs_layout() const { return _main_tabs_layout.data(); }

    // ---- Window frame and keyboard navigation -------------------------------------------------

    // The frameless window's title bar, chrome and edge resizing. The chrome replaces the
    // form's menu bar, which deletes it and its menus: their form members are cleared.
    void install_window_frame();
    // One focus contract over the finished window: the focus ring filter on the
    // application, strong focus for the small controls, roving focus in the sidebar and
    // context unit groups, and Tab leaving item views and text editors.
    void configure_keyboard_navigation();
    // The current Tab route: an open popover alone, else the rail's stops, the corpus card
    // (the whole window while there is none) and the current workspace page.
    veldran::shell::WidgetList keyboard_focus_widgets();
    // The shown sidebar page's button, and the checked context unit, is its group's Tab stop.
    void sync_sidebar_keyboard_focus();
    void sync_context_unit_keyboard_focus();
    // The arrow, Home and End keys within the sidebar's buttons and the context unit pair,
    // steps of the window's event filter; true when they consumed the key.
    bool filter_sidebar_button_keys(QObject *watched, QEvent *event);
    bool filter_context_unit_keys(QObject *watched, QEvent *event);
    // The stack of the sidebar's pages, handed over as the corpus card builds it; null before.
    void adopt_sidebar_stack(QStackedWidget *stack);
    QStackedWidget *sidebar_stack() const;
    // Each page's main list, and the group lists of the pages that show one, in page order.
    void adopt_sidebar_lists(QList<QPointer<QAbstractItemView>> main_lists,
                             QList<QPointer<QAbstractItemView>> footer_lists);
    const QList<QPointer<QAbstractItemView>> &sidebar_main_lists() const { return _sidebar_main_lists; }
    const QList<QPointer<QAbstractItemView>> &sidebar_footer_lists() const { return _sidebar_footer_lists; }
    // Shows sidebar layer `index` (0 texts, 1 speakers, 2 words); an index outside the
    // pages is ignored. The hidden legacy sidebar tab follows, its signals blocked.
    void set_calm_sidebar_panel(int index, bool sync_legacy = true);
    // The shell's layer follows a page the legacy sidebar tab showed.
    void sync_calm_sidebar_from_legacy(int legacy_index);
    // Takes the keyboard focus filter, the tooltip filter and the resize controller off the
    // application.
    void remove_shell_event_filters();

private:
    using ToolbarPressState = veldran::window::ToolbarPressState;
    using ToolbarButtonState = veldran::window::ToolbarButtonState;

    ToolbarButtonState &toolbar_button_state(QToolButton *button);
    const ToolbarButtonState *find_toolbar_button_state(const QWidget *button) const;
    void exec_toolbar_popup_menu(QToolButton *button, QMenu *menu, const QPoint &position);
    bool light_mode() const;
    void settle_window_layouts();

    WindowContext &_context;
    ShellOwner &_owner;
    std::unique_ptr<ShellHost> _host;

    QPointer<VeldranKeyboardFocusFilter> _keyboard_focus_filter;
    QPointer<QVBoxLayout> _main_tabs_layout;
    QPointer<QStackedWidget> _sidebar_stack;
    // How much height the sidebar and the rail give up on a screen too short for the
    // window, after the workspace stack has given all it can.
    int _sidebar_height_cut = 0;
    // The screen height the sidebar's cut was measured for; -1 while it has none.
    int _sidebar_cut_room = -1;
    // The window's least height when the cut was last measured or changed.
    int _sidebar_cut_needed = 0;
    bool _short_screen_changed = false;
    // Gives the sidebar's lists `sidebar_cut` pixels, and each gap between the rail's rows
    // `rail_gap_cut` pixels, less height than a tall enough screen gives them.
    void cut_for_short_screen(int sidebar_cut, int rail_gap_cut);
    QList<QPointer<QAbstractItemView>> _sidebar_main_lists;
    QList<QPointer<QAbstractItemView>> _sidebar_footer_lists;

    QAction *_action_appearance = nullptr;
    QAction *_action_check_formatting = nullptr;
    QMenu *_check_formatting_menu = nullptr;
    QAction *_action_check_selected_formatting = nullptr;
    QAction *_action_check_all_formatting = nullptr;
    QPointer<QToolButton> _formatting_button;
    QPointer<QToolButton> _appearance_button;

    std::optional<int> _toolbar_dark_item_height;
    std::optional<int> _toolbar_dark_height;
    std::optional<std::map<QAction *, int>> _toolbar_final_dark_widths;
    std::map<const QWidget *, ToolbarButtonState> _toolbar_button_states;
};
