// The frameless window's frame, the sidebar's layers and the keyboard contract over the
// finished window: the focus ring filter, the roving button groups and the Tab route.

#include "window/shell/shell_area.h"

#include "shell/frameless_resize_controller.h"
#include "shell/keyboard_focus_regions.h"
#include "shell/keyboard_navigation.h"
#include "shell/shell_owner.h"
#include "shell/veldran_keyboard_focus_filter.h"
#include "shell/veldran_window_chrome.h"
#include "widgets/veldran_tooltip_filter.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/shell/shell_host.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include <utility>

namespace {

// Keeps null entries, so positions in the result match positions in the source: with the second of
// three buttons gone, index 2 still means the third. The callers pass a page or button index along
// with the list.
veldran::shell::WidgetList as_widget_list(const QList<QPointer<QAbstractButton>> &buttons)
{
    veldran::shell::WidgetList widgets;
    for (const QPointer<QAbstractButton> &button : buttons) {
        widgets.append(button.data());
    }
    return widgets;
}

// The cast is unchecked, so the two key filters below may be given key events only.
int pressed_key(const QEvent *event) { return static_cast<const QKeyEvent *>(event)->key(); }

// Keys a one-line field takes for its own editing on this system (Ctrl+U empties it up to
// the cursor) while the window's menus list them as commands: the command wins, so the key
// does what the menu says and never silently erases what was typed.
class MenuKeysOverFieldKeys : public QObject {
public:
    // The window is the parent, so the filter is deleted with it, and Qt drops a destroyed filter
    // from the application by itself.
    explicit MenuKeysOverFieldKeys(QWidget *window) : QObject(window), window_(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride to the focused widget before it tries shortcuts. A widget that
        // accepts the event gets the key as ordinary input and the shortcut does not fire.
        if (event->type() != QEvent::ShortcutOverride || qobject_cast<QLineEdit *>(watched) == nullptr) {
            return false;
        }
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+U, for example, goes through
        // untouched.
        if (key->modifiers() != Qt::ControlModifier || key->key() != Qt::Key_U) {
            return false;
        }
        auto *field = static_cast<QWidget *>(watched);
        // The filter sits on the application and sees fields in other windows too; a field in a
        // separate dialog keeps its own editing key.
        if (field->window() != window_) {
            return false;
        }
        const QKeySequence pressed(static_cast<int>(key->modifiers()) | key->key());
        // The search covers all actions below the window but compares only each one's primary
        // shortcut. When no enabled action has this key, the field handles it as usual.
        for (const QAction *action : window_->findChildren<QAction *>()) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                // Both steps are needed: ignoring leaves the key free for the shortcut, and
                // returning true keeps the field from seeing the event and accepting it.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *window_;
};

}  // namespace

// ---- Window frame ---------------------------------------------------------------------------

void ShellArea::install_window_frame()
{
    // If the context window is not a QMainWindow, no title bar is installed and the form keeps its
    // menu pointers.
    auto *window = qobject_cast<QMainWindow *>(_context.context_window());
    if (window == nullptr) {
        return;
    }
    veldran::shell::install_veldran_titlebar(window, QCoreApplication::instance());
    // setMenuWidget has scheduled the form's menu bar, and with it its menus, for deletion.
    Ui_MainWindow &form = _host->shell_form();
    // The form holds raw pointers that do not reset themselves. Clearing them now lets later code
    // test for null instead of following a pointer to a deleted menu.
    form.menubar = nullptr;
    form.menuFile = nullptr;
    form.menuWindow = nullptr;
    form.menuAbout = nullptr;
}

// ---- Keyboard navigation ----------------------------------------------------------------------

void ShellArea::configure_keyboard_navigation()
{
    QWidget *window = _context.context_window();
    // Kept in a member so that remove_shell_event_filters can take it off the application when the
    // window closes. Run this function once per window, since a second run would install a second
    // pair of filters.
    _keyboard_focus_filter = new VeldranKeyboardFocusFilter(window);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(_keyboard_focus_filter);
        // Qt calls the most recently installed filter first, so this one sees each event before
        // the focus filter does.
        application->installEventFilter(new MenuKeysOverFieldKeys(window));
    }
    // Several of these were built without focus; each is one Tab stop.
    for (const QPointer<QWidget> &control : _host->single_tab_stops()) {
        if (!control.isNull()) {
            // StrongFocus accepts focus from both Tab and a mouse click.
            control->setFocusPolicy(Qt::StrongFocus);
        }
    }
    // The window's own event filter moves between the buttons of these groups.
    for (const QPointer<QAbstractButton> &button : _host->sidebar_buttons()) {
        if (!button.isNull()) {
            button->installEventFilter(window);
        }
    }
    // Gives the group its first Tab stop from the page now showing. Without an adopted stack this
    // does nothing, so the stack should be adopted before this point.
    sync_sidebar_keyboard_focus();
    for (const QPointer<QWidget> &control : _host->context_unit_controls()) {
        if (!control.isNull()) {
            control->installEventFilter(window);
        }
    }
    sync_context_unit_keyboard_focus();
    // Tab leaves item views and text editors instead of moving inside them.
    veldran::shell::_let_tab_leave_views_and_editors(window);
}

veldran::shell::WidgetList ShellArea::keyboard_focus_widgets()
{
    // Collects the regions from the host and the form on each call, so the route follows the tab
    // that is current at that moment.
    veldran::shell::KeyboardFocusRegions regions;
    QWidget *window = _context.context_window();
    regions.window = window;
    regions.popovers = _host->keyboard_popovers();
    regions.rail = _host->navigation_rail();
    QWidget *corpus_card = _host->corpus_card();
    // Without a corpus card the whole window serves as the sidebar region.
    regions.sidebar = corpus_card != nullptr ? corpus_card : window;
    Ui_MainWindow &form = _host->shell_form();
    QWidget *page = form.tabWidget_Concordance != nullptr ? form.tabWidget_Concordance->currentWidget() : nullptr;
    // The concordance page stands in for the first tab, which the stack never shows.
    if (page != nullptr && page == form.tab_5 && _host->concordance_page() != nullptr) {
        page = _host->concordance_page();
    }
    regions.workspace = page;
    return veldran::shell::keyboard_focus_route(regions);
}

void ShellArea::sync_sidebar_keyboard_focus()
{
    const QList<QPointer<QAbstractButton>> &buttons = _host->sidebar_buttons();
    QStackedWidget *stack = _sidebar_stack.data();
    // Before a stack is adopted, or after it is destroyed, there is no current page to take a Tab
    // stop from.
    if (stack == nullptr || buttons.isEmpty()) {
        return;
    }
    // Relies on button i belonging to page i, the same pairing set_calm_sidebar_panel uses.
    veldran::shell::_set_roving_button_focus(as_widget_list(buttons), stack->currentIndex());
}

void ShellArea::sync_context_unit_keyboard_focus()
{
    const QList<QPointer<QAbstractButton>> units = _host->context_unit_buttons();
    // Index 0 is chosen only if the first button exists and is checked; every other case gives 1.
    // With the first of two buttons unchecked, the second becomes the Tab stop.
    const int active = units.isEmpty() || units.front().isNull() || !units.front()->isChecked() ? 1 : 0;
    veldran::shell::_set_roving_button_focus(as_widget_list(units), active);
}

bool ShellArea::filter_sidebar_button_keys(QObject *watched, QEvent *event)
{
    const QList<QPointer<QAbstractButton>> &buttons = _host->sidebar_buttons();
    const int n = static_cast<int>(buttons.size());
    int current = -1;
    for (int i = 0; i < n; ++i) {
        // The null test comes first so that a watched null pointer cannot match the slot of a
        // destroyed button.
        if (buttons[i] != nullptr && watched == buttons[i]) {
            current = i;
            break;
        }
    }
    if (current < 0) {
        return false;
    }
    // A negative target means the key does not move within the group. The event is then left
    // unaccepted and false lets normal handling go on.
    const int target = veldran::shell::_roving_key_target(pressed_key(event), current, n);
    if (target < 0) {
        return false;
    }
    set_calm_sidebar_panel(target);
    // A button may have been destroyed while its slot remains in the list. The page change is
    // still requested, but the focus stays where it was.
    if (buttons[target] != nullptr) {
        buttons[target]->setFocus(Qt::OtherFocusReason);
    }
    event->accept();
    return true;
}

bool ShellArea::filter_context_unit_keys(QObject *watched, QEvent *event)
{
    // Destroyed buttons are left out here, so positions count live buttons only, unlike in
    // as_widget_list.
    QList<QAbstractButton *> group;
    for (const QPointer<QAbstractButton> &button : _host->context_unit_buttons()) {
        if (button != nullptr) {
            group.append(button.data());
        }
    }
    auto *button = qobject_cast<QAbstractButton *>(watched);
    // Past this check the group holds at least the watched button, so size minus one below is a
    // valid index.
    if (button == nullptr || !group.contains(button)) {
        return false;
    }
    int target = 0;
    // Keys jump to an end of the group and do not wrap: with two buttons, Right gives 2 - 1 = 1
    // and shows "characters", and Right again stays there.
    switch (pressed_key(event)) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_End:
        target = static_cast<int>(group.size()) - 1;
        break;
    default:
        return false;
    }
    _host->show_context_unit(target == 0 ? QStringLiteral("words") : QStringLiteral("characters"));
    group[target]->setFocus(Qt::OtherFocusReason);
    event->accept();
    return true;
}

// ---- Sidebar pages ----------------------------------------------------------------------------

void ShellArea::adopt_sidebar_stack(QStackedWidget *stack) { _sidebar_stack = stack; }

// Null until a stack is adopted and again once it is destroyed, so callers have to check.
QStackedWidget *ShellArea::sidebar_stack() const { return _sidebar_stack.data(); }

void ShellArea::adopt_sidebar_lists(QList<QPointer<QAbstractItemView>> main_lists,
                                    QList<QPointer<QAbstractItemView>> footer_lists)
{
    // Each call replaces both earlier lists. They arrive by value and are moved in, which spares a
    // second copy.
    _sidebar_main_lists = std::move(main_lists);
    _sidebar_footer_lists = std::move(footer_lists);
}

void ShellArea::set_calm_sidebar_panel(int index, bool sync_legacy)
{
    QStackedWidget *stack = _sidebar_stack.data();
    const QList<QPointer<QAbstractButton>> &buttons = _host->sidebar_buttons();
    QTabWidget *legacy_tabs = _host->shell_form().tabWidget;
    // Checked before anything is touched, so a bad index leaves buttons, page and legacy tab as
    // they were. With three pages, 0 to 2 pass and 3 is refused.
    if (stack == nullptr || index < 0 || index >= stack->count()) {
        return;
    }
    for (int position = 0; position < buttons.size(); ++position) {
        if (QAbstractButton *button = buttons.at(position)) {
            // Every button is set, not just the new one, so the check marks agree with the page
            // even if a click has already toggled one of them.
            button->setChecked(position == index);
        }
    }
    veldran::shell::_set_roving_button_focus(as_widget_list(buttons), index);
    stack->setCurrentIndex(index);
    // A call from sync_calm_sidebar_from_legacy passes false, because there the legacy tab is the
    // source of the change and must not be written back.
    if (sync_legacy && legacy_tabs != nullptr && legacy_tabs->currentIndex() != index) {
        // No slot of the legacy tab runs for a switch made in the shell.
        const QSignalBlocker blocker(legacy_tabs);
        legacy_tabs->setCurrentIndex(index);
    }
}

void ShellArea::sync_calm_sidebar_from_legacy(int legacy_index)
{
    // QTabWidget reports -1 when it has no current tab. That and any index from 3 up leave the
    // sidebar on its present page.
    if (legacy_index >= 0 && legacy_index < 3) {
        set_calm_sidebar_panel(legacy_index, false);
    }
}

// ---- Close ------------------------------------------------------------------------------------

void ShellArea::remove_shell_event_filters()
{
    // Takes the application-wide filters off so they get no more events while the window closes.
    // The objects themselves are not deleted here.
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // The filter is a child of the window and may already be gone, or may not have been created
    // yet.
    if (!_keyboard_focus_filter.isNull()) {
        application->removeEventFilter(_keyboard_focus_filter);
    }
    if (VeldranTooltipFilter *tooltips = _owner.veldran_tooltip_filter()) {
        application->removeEventFilter(tooltips);
    }
    if (FramelessResizeController *controller = _owner.veldran_resize_controller()) {
        application->removeEventFilter(controller);
    }
}
