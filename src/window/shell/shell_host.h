#pragma once

// What the shell area needs of the rest of the window beyond the shared context: the form
// it arranges and the columns it makes, the rail and the project header it keeps in step, the controls the keyboard
// contract reaches, the appearance's colours
// and sheets the legacy toolbar paints with, and the displays of other areas that follow
// the shown workspace.

#include "appearance/appearance_roles.h"
#include "shell/keyboard_navigation.h"

#include <QList>
#include <QPointer>

#include <QString>

class CalmNavigationRail;
class CalmProjectHeader;
class QAbstractButton;
class QMenu;
class QPalette;
class QStackedWidget;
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

    // ---- The stable layout -----------------------------------------------------------------

    // The sidebar's scroll area and the workspace column, which the window's appearance
    // styles, handed over once the layout made them.
    virtual void adopt_layout_columns(QWidget *sidebar_scroll, QWidget *tabs_container) = 0;
    // The sidebar pages' filter fields and order rows, in page order.
    virtual QList<QWidget *> sidebar_filter_fields() const = 0;
    virtual QList<QWidget *> sidebar_order_rows() const = 0;

    // ---- The legacy toolbar -------------------------------------------------------------

    // The menu the Appearance entry opens; null until the appearance made it.
    virtual QMenu *appearance_popup_menu() const = 0;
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

    // ---- The keyboard contract ------------------------------------------------------------

    // The small controls their features built without focus: each becomes one Tab stop.
    virtual veldran::shell::WidgetList single_tab_stops() const = 0;
    // The sidebar's page buttons: a roving group over the area's stack of pages.
    virtual const QList<QPointer<QAbstractButton>> &sidebar_buttons() const = 0;
    // The context popover's unit pair, words first: a roving group; and every control of
    // the popover whose keys the window filters.
    virtual QList<QPointer<QAbstractButton>> context_unit_buttons() const = 0;
    virtual veldran::shell::WidgetList context_unit_controls() const = 0;
    // Counts the context in "words" or "characters", the value's focus left where it is.
    virtual void show_context_unit(const QString &mode) = 0;
    // The popovers in priority order, the corpus card and the concordance page, for the
    // Tab route; null while not built.
    virtual veldran::shell::WidgetList keyboard_popovers() const = 0;
    virtual QWidget *corpus_card() const = 0;
    virtual QWidget *concordance_page() const = 0;
};
