// Which workspace is shown. The current tab of the workspace tab widget is the only record
// of it: the rail, the header's local navigation and the View menu only set that tab, and
// its change signal brings every other display into line.

#include "window/shell/shell_area.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"
#include "window/common/posted_layouts.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/shell/shell_host.h"

#include <QAbstractItemView>
#include <QMainWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

using Rail = CalmNavigationRail;

constexpr int workspace_count = static_cast<int>(Rail::WORKSPACE_TAB_INDEXES.size());

// The header's three local navigation positions, as rail indexes.
constexpr std::array<int, 3> local_navigation_rail_indexes = {0, 1, 4};

std::optional<int> rail_index_of_tab(int tab_index)
{
    const auto &tabs = Rail::WORKSPACE_TAB_INDEXES;
    const auto found = std::find(tabs.begin(), tabs.end(), tab_index);
    if (found == tabs.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - tabs.begin());
}

std::optional<int> local_position_of_rail_index(int rail_index)
{
    const auto &positions = local_navigation_rail_indexes;
    const auto found = std::find(positions.begin(), positions.end(), rail_index);
    if (found == positions.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - positions.begin());
}

}  // namespace

ShellHost::~ShellHost() = default;

ShellArea::ShellArea(WindowContext &context, ShellOwner &owner, std::unique_ptr<ShellHost> host)
    : _context(context), _owner(owner), _host(std::move(host))
{
}

ShellArea::~ShellArea() = default;

void ShellArea::open_calm_workspace(int index)
{
    if (index < 0 || index >= workspace_count) {
        return;
    }
    _host->shell_form().tabWidget_Concordance->setCurrentIndex(
        Rail::WORKSPACE_TAB_INDEXES.at(static_cast<std::size_t>(index)));
}

void ShellArea::open_calm_local_workspace(int index)
{
    if (index < 0 || index >= static_cast<int>(local_navigation_rail_indexes.size())) {
        return;
    }
    open_calm_workspace(local_navigation_rail_indexes.at(static_cast<std::size_t>(index)));
}

QString ShellArea::current_workspace_key() const
{
    const std::optional<int> rail_index = rail_index_of_tab(_host->shell_form().tabWidget_Concordance->currentIndex());
    if (!rail_index) {
        return QStringLiteral("search");
    }
    return Rail::WORKSPACES.at(static_cast<std::size_t>(*rail_index)).first;
}

int ShellArea::workspace_tab_for_key(const std::optional<QString> &key, int fallback) const
{
    if (!key) {
        return fallback;
    }
    for (std::size_t position = 0; position < Rail::WORKSPACES.size(); ++position) {
        if (Rail::WORKSPACES.at(position).first == *key) {
            return Rail::WORKSPACE_TAB_INDEXES.at(position);
        }
    }
    return fallback;
}

QString ShellArea::workspace_header_title(int rail_index)
{
    const auto &entry = Rail::WORKSPACES.at(static_cast<std::size_t>(rail_index));
    return entry.first == QLatin1String("stats") ? QStringLiteral("Corpus Statistics") : entry.second;
}

void ShellArea::sync_calm_workspace(int index, bool fit_least_width)
{
    CalmNavigationRail *rail = _host->navigation_rail();
    CalmProjectHeader *header = _host->project_header();
    // A page beyond the seven workspaces is passed to the rail under its own number.
    const int rail_index = rail != nullptr ? rail_index_of_tab(index).value_or(index) : index;

    if (rail != nullptr) {
        rail->set_current_workspace(rail_index);
    }
    _host->refresh_workspace_view_actions();
    if (rail != nullptr && header != nullptr && rail_index >= 0 && rail_index < workspace_count) {
        // A workspace without a local position unchecks all three: -1 matches no button.
        header->set_workspace(workspace_header_title(rail_index),
                              local_position_of_rail_index(rail_index).value_or(-1));
    }
    if (QStackedWidget *stack = _host->content_stack()) {
        stack->setCurrentIndex(index == 0 ? 0 : 1);
    }
    _host->theme_shown_workspace();
    if (fit_least_width) {
        fit_window_minimum_to_workspaces();
    }
    _host->record_workspace_navigation();
}

namespace {

constexpr int SIDEBAR_LIST_FLOOR = 48;
constexpr int SIDEBAR_FOOTER_FLOOR = 88;
constexpr int SIDEBAR_MOST_CUT =
    (ShellArea::SIDEBAR_LIST_HEIGHT - SIDEBAR_LIST_FLOOR) + (ShellArea::SIDEBAR_FOOTER_HEIGHT - SIDEBAR_FOOTER_FLOOR);
// The rail's rows have twelve gaps between them, each of which may close to a pixel.
constexpr int RAIL_GAPS = 12;
// Each settled measure of the least size may let the workspace give a little more: a few
// of them reach the size the screen allows.
constexpr int SETTLING_PASSES = 16;

}  // namespace

void ShellArea::fit_window_minimum_to_workspaces()
{
    CalmNavigationRail *rail = _host->navigation_rail();
    QTabWidget *tabs = _host->shell_form().tabWidget_Concordance;
    QStackedWidget *stack = _host->content_stack();
    if (stack == nullptr || rail == nullptr) {
        return;
    }
    int widest = stack->widget(0) != nullptr ? stack->widget(0)->minimumSizeHint().width() : 0;
    // The concordance page stands in for the first tab, which the stack never shows.
    for (int page = 1; page < tabs->count(); ++page) {
        widest = std::max(widest, tabs->widget(page)->minimumSizeHint().width());
    }
    // An expanded rail takes its extra width from the workspace while it is open rather
    // than widening the window.
    const int rail_extra = std::max(0, rail->width() - rail->collapsed_width());
    // An explicit least width: the stack keeps its ignored size hint, so long rows still
    // never widen the window, and the window's layout adds this width to the rail's and
    // the sidebar's. A window given a least size of its own keeps that.
    const int least = std::max(0, widest - rail_extra);
    int width = least;
    int height = 0;
    // On a screen smaller than the least size that gives (a small laptop, a scaled one) the
    // window still fits: the workspace gives way inside it rather than put the window's own
    // buttons and menus beyond the screen's edge. The window's least size is as its layouts
    // last settled, with the stack at the least size it has now; what the rest of the
    // window takes is that less the stack's part. (A minimum height of 0 leaves the stack
    // its own; one of 1 or more overrules it.)
    QWidget *window = _context.context_window();
    const QScreen *screen = window != nullptr ? window->screen() : nullptr;
    if (screen != nullptr) {
        const QSize room = screen->availableGeometry().size();
        const QSize needed = window->minimumSizeHint();
        const int rest = needed.width() - stack->minimumWidth();
        if (rest + least > room.width()) {
            width = std::max(0, room.width() - rest);
        }
        const int own = stack->minimumSizeHint().height();
        const int held = stack->minimumHeight() > 0 ? stack->minimumHeight() : own;
        const int taller = needed.height() + std::max(0, own - held) - room.height();
        if (taller > 0) {
            height = std::max(1, own - taller);
        }
        // What the stack cannot give, the sidebar does: once the stack is held at its floor,
        // the window's excess height over the screen, measured with the sidebar whole, is what
        // the sidebar gives until the screen changes. (Measured again with the sidebar cut,
        // the layouts may not have heard of the cut yet.) The rail, beside the workspace,
        // closes its gaps as far as its own height needs.
        // A stack whose own least height is next to nothing has nothing to give.
        const bool stack_at_floor = own <= 1 || height == 1;
        const bool stack_held_at_floor = own <= 1 || (height == 1 && held == 1);
        int sidebar_cut = 0;
        if (stack_at_floor && _sidebar_cut_room == room.height()) {
            sidebar_cut = _sidebar_height_cut;
            // Once the layouts show the cut, what is still over the screen is given too.
            if (needed.height() != _sidebar_cut_needed && needed.height() > room.height()) {
                sidebar_cut = std::min(SIDEBAR_MOST_CUT, sidebar_cut + needed.height() - room.height());
            }
            _sidebar_cut_needed = needed.height();
        } else if (stack_held_at_floor && _sidebar_height_cut == 0) {
            sidebar_cut = std::clamp(needed.height() - room.height(), 0, SIDEBAR_MOST_CUT);
            _sidebar_cut_room = room.height();
            _sidebar_cut_needed = needed.height();
        } else if (!stack_at_floor) {
            _sidebar_cut_room = -1;
        }
        int rail_gap_cut = 0;
        if (const auto *main = qobject_cast<const QMainWindow *>(window); main && main->centralWidget()) {
            const int around = needed.height() - main->centralWidget()->minimumSizeHint().height();
            const int rail_own =
                rail->minimumSizeHint().height() + RAIL_GAPS * (CalmNavigationRail::ROW_SPACING - rail->row_spacing());
            const int over = rail_own + around - room.height();
            rail_gap_cut = std::clamp((over + RAIL_GAPS - 1) / RAIL_GAPS, 0, CalmNavigationRail::ROW_SPACING - 1);
        }
        cut_for_short_screen(sidebar_cut, rail_gap_cut);
    }
    const bool changed = width != stack->minimumWidth() || height != stack->minimumHeight() || _short_screen_changed;
    _short_screen_changed = false;
    if (width != stack->minimumWidth()) {
        stack->setMinimumWidth(width);
    }
    if (height != stack->minimumHeight()) {
        stack->setMinimumHeight(height);
    }
    // What the rest of the window takes was read before its layouts heard of this change
    // (or of the rail's last step): measured again once they have, it may give a little.
    // Measured so, the same size comes out and nothing more is asked.
    if (changed && screen != nullptr) {
        QTimer::singleShot(0, window, [this] {
            settle_window_layouts();
            fit_window_minimum_to_workspaces();
        });
    }
}

void ShellArea::cut_for_short_screen(int sidebar_cut, int rail_gap_cut)
{
    CalmNavigationRail *rail = _host->navigation_rail();
    if (sidebar_cut == _sidebar_height_cut &&
        (rail == nullptr || rail->row_spacing() == CalmNavigationRail::ROW_SPACING - rail_gap_cut)) {
        return;
    }
    _sidebar_height_cut = sidebar_cut;
    _short_screen_changed = true;
    // The main list's least height first (its stretch still gives it the room left over),
    // then the groups box's height, each to a floor that still shows a few rows.
    const int list_cut = std::min(sidebar_cut, SIDEBAR_LIST_HEIGHT - SIDEBAR_LIST_FLOOR);
    const int footer_cut = std::min(sidebar_cut - list_cut, SIDEBAR_FOOTER_HEIGHT - SIDEBAR_FOOTER_FLOOR);
    for (const QPointer<QAbstractItemView> &list : _sidebar_footer_lists) {
        if (list && list->parentWidget() != nullptr) {
            list->parentWidget()->setFixedHeight(SIDEBAR_FOOTER_HEIGHT - footer_cut);
        }
    }
    for (const QPointer<QAbstractItemView> &list : _sidebar_main_lists) {
        if (list) {
            list->setMinimumHeight(SIDEBAR_LIST_HEIGHT - list_cut);
        }
    }
    if (rail != nullptr) {
        rail->set_row_spacing(CalmNavigationRail::ROW_SPACING - rail_gap_cut);
    }
}

void ShellArea::settle_window_layouts()
{
    // Only in a shown window: what the rest of the window takes reads true once every
    // level has heard of the change.
    veldran::window::send_posted_layout_requests();
    QWidget *window = _context.context_window();
    if (window != nullptr && window->layout() != nullptr) {
        window->layout()->activate();
    }
}

void ShellArea::settle_window_least_size()
{
    // Each fit is measured on settled layouts, until one chooses what the last one did.
    QWidget *window = _context.context_window();
    for (int pass = 0; pass < SETTLING_PASSES; ++pass) {
        settle_window_layouts();
        const QSize before = window != nullptr ? window->minimumSizeHint() : QSize();
        fit_window_minimum_to_workspaces();
        settle_window_layouts();
        if (pass > 0 && window != nullptr && window->minimumSizeHint() == before) {
            break;
        }
    }
}
