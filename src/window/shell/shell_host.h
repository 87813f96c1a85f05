#pragma once

// What the shell area needs of the rest of the window beyond the shared context: the form
// it arranges, the rail and the project header it keeps in step, the appearance's colours
// and sheets the legacy toolbar paints with, and the displays of other areas that follow
// the shown workspace.

#include "appearance/appearance_roles.h"

#include <QString>

class CalmNavigationRail;
class CalmProjectHeader;
class QMenu;
class QPalette;
class QStackedWidget;
class QToolButton;
class QWidget;
class Ui_MainWindow;

class ShellHost {
public:
    ShellHost() = default;
    ShellHost(const ShellHost &) = delete;
    ShellHost &operator=(const ShellHost &) = delete;
    virtual ~ShellHost();

    // The window's generated form: its toolbar, workspace tabs and sidebar.
    virtual Ui_MainWindow &shell_form() = 0;
    // Null until the shell is built.
    virtual CalmNavigationRail *navigation_rail() const = 0;
    virtual CalmProjectHeader *project_header() const = 0;
    // The stack beside the corpus card: page 0 the concordance page, page 1 the tabs.
    virtual QStackedWidget *content_stack() const = 0;

    // ---- The legacy toolbar -------------------------------------------------------------

    // The two entries that open menus and their menus; null until the appearance made them.
    virtual QToolButton *appearance_popup_button() const = 0;
    virtual QToolButton *formatting_popup_button() const = 0;
    virtual QMenu *appearance_popup_menu() const = 0;
    virtual QMenu *formatting_popup_menu() const = 0;
    // Whether a custom accent stands in for the native one.
    virtual bool custom_accent_active() const = 0;
    // One accent role as "#RRGGBB".
    virtual QString accent_hex(veldran::appearance::AccentRole role) const = 0;
    // A toolbar button's palette and sheet at rest in the current appearance.
    virtual QPalette resting_toolbar_palette(bool light) const = 0;
    virtual QString resting_toolbar_style_sheet(const QWidget *button) const = 0;

    // ---- What follows the shown workspace --------------------------------------------------

    // The View menu's workspace entries.
    virtual void refresh_workspace_view_actions() = 0;
    // The shown page's commands and its share of the workspace sheet.
    virtual void theme_shown_workspace() = 0;
    // The header's timing text and the diagnostics' last action.
    virtual void record_workspace_navigation() = 0;
};
