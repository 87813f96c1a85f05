// Which workspace is shown. The current tab of the workspace tab widget is the only record
// of it: the rail, the header's local navigation and the View menu only set that tab, and
// its change signal brings every other display into line.

#include "window/core/main_window.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"

#include <QStackedWidget>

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

void Main::open_calm_workspace(int index)
{
    if (index < 0 || index >= workspace_count) {
        return;
    }
    tabWidget_Concordance->setCurrentIndex(Rail::WORKSPACE_TAB_INDEXES.at(static_cast<std::size_t>(index)));
}

void Main::open_calm_local_workspace(int index)
{
    if (index < 0 || index >= static_cast<int>(local_navigation_rail_indexes.size())) {
        return;
    }
    open_calm_workspace(local_navigation_rail_indexes.at(static_cast<std::size_t>(index)));
}

QString Main::current_workspace_key() const
{
    const std::optional<int> rail_index = rail_index_of_tab(tabWidget_Concordance->currentIndex());
    if (!rail_index) {
        return QStringLiteral("search");
    }
    return Rail::WORKSPACES.at(static_cast<std::size_t>(*rail_index)).first;
}

int Main::workspace_tab_for_key(const std::optional<QString> &key, int fallback) const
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

QString Main::workspace_header_title(int rail_index)
{
    const auto &entry = Rail::WORKSPACES.at(static_cast<std::size_t>(rail_index));
    return entry.first == QLatin1String("stats") ? QStringLiteral("Corpus Statistics") : entry.second;
}

void Main::sync_calm_workspace(int index)
{
    CalmNavigationRail *rail = calm_navigation_rail.data();
    CalmProjectHeader *header = calm_project_header.data();
    // A page beyond the seven workspaces is passed to the rail under its own number.
    const int rail_index = rail != nullptr ? rail_index_of_tab(index).value_or(index) : index;

    if (rail != nullptr) {
        rail->set_current_workspace(rail_index);
    }
    refresh_workspace_view_actions();
    if (rail != nullptr && header != nullptr && rail_index >= 0 && rail_index < workspace_count) {
        // A workspace without a local position unchecks all three: -1 matches no button.
        header->set_workspace(workspace_header_title(rail_index),
                              local_position_of_rail_index(rail_index).value_or(-1));
    }
    if (!calm_content_stack.isNull()) {
        calm_content_stack->setCurrentIndex(index == 0 ? 0 : 1);
    }
    if (!calm_statistics_page.isNull() && tabWidget_Concordance->currentWidget() == calm_statistics_page.data()) {
        refresh_statistics_commands();
    }
    _apply_current_calm_workspace_theme_qss();
    fit_window_minimum_to_workspaces();
    refresh_current_workspace_performance();
    last_diagnostic_action() = QStringLiteral("navigate");
    refresh_crash_diagnostics_marker();
}

void Main::fit_window_minimum_to_workspaces()
{
    if (calm_content_stack.isNull() || calm_navigation_rail.isNull()) {
        return;
    }
    int widest =
        calm_content_stack->widget(0) != nullptr ? calm_content_stack->widget(0)->minimumSizeHint().width() : 0;
    // The concordance page stands in for the first tab, which the stack never shows.
    for (int page = 1; page < tabWidget_Concordance->count(); ++page) {
        widest = std::max(widest, tabWidget_Concordance->widget(page)->minimumSizeHint().width());
    }
    // An expanded rail takes its extra width from the workspace while it is open rather
    // than widening the window.
    const int rail_extra = std::max(0, calm_navigation_rail->width() - calm_navigation_rail->collapsed_width());
    // An explicit least width: the stack keeps its ignored size hint, so long rows still
    // never widen the window, and the window's layout adds this width to the rail's and
    // the sidebar's. A window given a least size of its own keeps that.
    const int least = std::max(0, widest - rail_extra);
    if (least != calm_content_stack->minimumWidth()) {
        calm_content_stack->setMinimumWidth(least);
    }
}

void Main::refresh_current_workspace_performance()
{
    CalmProjectHeader *header = calm_project_header.data();
    if (header == nullptr) {
        return;
    }
    const std::optional<QPair<QString, QString>> display = workspace_performance_display(current_workspace_key());
    if (!display) {
        header->set_performance(QString(), QString());
        return;
    }
    header->set_performance(display->first, display->second);
}

void Main::_apply_current_calm_workspace_theme_qss(bool force, bool pages_themed_after)
{
    const QString workspace_sheet = _calm_workspace_theme_qss.value_or(QString());
    if (workspace_sheet.isEmpty() || calm_content_stack.isNull()) {
        return;
    }
    const QString surface = _calm_workspace_surface.value_or(QStringLiteral("transparent"));
    QWidget *page =
        calm_content_stack->currentIndex() == 0 ? calm_concordance_page.data() : tabWidget_Concordance->currentWidget();
    for (QWidget *root : {static_cast<QWidget *>(calm_corpus_card.data()), page}) {
        if (root == nullptr) {
            continue;
        }
        // Composing a sheet its page theme replaces moments later would re-polish the
        // whole page once for nothing.
        if (pages_themed_after && (root == calm_concordance_page.data() || root == calm_sequences_page.data() ||
                                   root == calm_statistics_page.data())) {
            root->update();
            continue;
        }
        QString sheet;
        if (!root->objectName().isEmpty()) {
            sheet = QStringLiteral("QWidget#") + root->objectName() + QStringLiteral(" { background:") + surface +
                    QStringLiteral("; border:none; }\n");
        }
        sheet += workspace_sheet;
        if (root == calm_statistics_page.data()) {
            sheet += _statistics_theme_qss.value_or(QString());
        } else if (root == calm_sequences_page.data()) {
            sheet += _sequences_theme_qss.value_or(QString());
        } else if (root == calm_concordance_page.data()) {
            sheet += _concordance_theme_qss.value_or(QString());
        }
        if (force || root->styleSheet() != sheet) {
            root->setStyleSheet(sheet);
        }
        root->update();
    }
    if (!calm_workspace_body.isNull()) {
        calm_workspace_body->update();
    }
}
