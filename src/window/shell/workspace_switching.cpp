// Which workspace is shown. The current tab of the workspace tab widget is the only record
// of it: the rail, the header's local navigation and the View menu only set that tab, and
// its change signal brings every other display into line.

#include "window/shell/shell_area.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/shell/shell_host.h"

#include <QCoreApplication>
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

void ShellArea::sync_calm_workspace(int index)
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
    fit_window_minimum_to_workspaces();
    _host->record_workspace_navigation();
}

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
    }
    const bool changed = width != stack->minimumWidth() || height != stack->minimumHeight();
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

void ShellArea::settle_window_layouts()
{
    // A change of a least size climbs the layouts one posted request a level, and only in
    // a shown window: what the rest of the window takes reads true once every level has
    // heard of the change.
    for (int level = 0; level < SETTLED_LAYOUT_LEVELS; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QWidget *window = _context.context_window();
    if (window != nullptr && window->layout() != nullptr) {
        window->layout()->activate();
    }
}

void ShellArea::settle_window_least_size()
{
    // Each fit is measured on settled layouts; the second chooses what the first did.
    for (int pass = 0; pass < 2; ++pass) {
        settle_window_layouts();
        fit_window_minimum_to_workspaces();
    }
    settle_window_layouts();
}
