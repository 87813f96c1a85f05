#pragma once

// What the menus area needs of the rest of the window beyond the shared context: the form
// whose actions the menus show, the commands of other areas its entries run, the frame
// the strip goes onto, and the places outside the area that show state on the entries
// the area makes (the update entries, the rail's help entries, Open Recent's slots).

#include "base/python_json.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QAction;
class QShortcut;
class QWidget;
class Ui_MainWindow;
class VeldranPopupWindow;
class VeldranTitleBar;
class VeldranWindowChrome;

// The entries the menus make that other areas show state on or fill.
struct SharedMenuActions {
    QAction *check_for_updates = nullptr;
    QAction *automatic_update_checks = nullptr;
    QAction *update_available = nullptr;
    QAction *user_guide = nullptr;
    QAction *keyboard_shortcuts = nullptr;
    QAction *report_problem = nullptr;
    // Open Recent's slots, in menu order, and the entry that clears them.
    QList<QAction *> recent_projects;
    QAction *clear_recent_projects = nullptr;
};

// The transcript view's find shortcuts, each null while it does not exist.
struct TranscriptFindShortcuts {
    QShortcut *find = nullptr;
    QShortcut *find_next = nullptr;
    QShortcut *find_previous = nullptr;
};

class MenusHost {
public:
    MenusHost() = default;
    MenusHost(const MenusHost &) = delete;
    MenusHost &operator=(const MenusHost &) = delete;
    virtual ~MenusHost();

    // The window's generated form: its project, window and about actions.
    virtual Ui_MainWindow &window_form() = 0;
    // The frame's title bar and chrome; null before the frame is installed.
    virtual VeldranTitleBar *window_title_bar() const = 0;
    virtual VeldranWindowChrome *window_chrome() const = 0;

    // The entries the menus made, handed over once before the menus are filled.
    virtual void share_menu_actions(const SharedMenuActions &actions) = 0;
    // The rail's application menu is rebuilt around the entries' current state.
    virtual void refresh_calm_update_actions() = 0;

    // The commands of other areas the menus' entries run.
    virtual void show_settings_prompt() = 0;
    virtual bool start_manual_update_check() = 0;
    // Whether automatic checks are on in the settings store (on unless stored).
    virtual bool automatic_update_checks_enabled() const = 0;
    virtual void store_automatic_update_checks(bool enabled) = 0;
    virtual bool open_offered_update_page() = 0;
    virtual bool open_recent_project_at(const QString &path) = 0;
    virtual void clear_recent_project_list() = 0;
    // Refills Open Recent's slots from the store.
    virtual void refill_recent_project_slots() = 0;
    virtual void show_workspace(int rail_position) = 0;
    // The key of the workspace the rail shows; none without a rail.
    virtual std::optional<QString> shown_workspace_key() const = 0;
    // Select All sent to `target`: true when it is the concordance results, whose Select
    // All checks every result on every page, and that was done instead.
    virtual bool select_all_results_instead(QWidget *target) = 0;
    virtual TranscriptFindShortcuts transcript_find_shortcuts() const = 0;
    // Shows a card over the window and waits for its answer.
    virtual QVariant show_popup(VeldranPopupWindow *popup, QWidget *focus_widget = nullptr) = 0;

    // What a problem report carries and where it goes: the kept draft, the content-free
    // snapshot of the window, the readable text of a report's diagnostics, and the sender.
    virtual std::optional<QString> problem_report_draft() const = 0;
    virtual void keep_problem_report_draft(const QString &draft) = 0;
    virtual veldran::ordered_json build_crash_diagnostic_snapshot() = 0;
    virtual QString crash_report_text(const veldran::ordered_json &report) const = 0;
    virtual bool start_problem_report_send(const veldran::ordered_json &report) = 0;
};
