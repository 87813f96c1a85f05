// The concordance, sequences and statistics pages' own themes. They run after the
// workspace theme, so their page sheets win until the workspace sheet is next composed
// for the displayed page, which then takes the cached page sheet along.

#include "window/appearance/appearance_part.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "appearance/page_themes.h"
#include "shell/calm_results_card.h"
#include "shell/shell_colours.h"
#include "widgets/statistics_header_view.h"
#include "widgets/statistics_metric_icon.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "window/appearance/appearance_area.h"
#include "window/appearance/main_window_theme_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace veldran::appearance;
using veldran::window_theme::all_named;
using veldran::window_theme::named;
using veldran::window_theme::set_paint_colour;
using veldran::window_theme::set_palette_roles;
using veldran::window_theme::set_sheet;

namespace {

// Removes the native rectangular fill of one nested view layer.
void reveal_statistics_owner(QWidget *widget, bool suppress_styled_background = false)
{
    // The lists built in apply_statistics_theme hold unchecked lookup results, so a part the page
    // does not have arrives here as null and is passed over.
    if (widget == nullptr) {
        return;
    }
    // Alpha 0 makes the colour fully transparent. Several roles are cleared because item views
    // fill from Base and AlternateBase, while headers and plain widgets use Button or Window.
    set_palette_roles(widget, {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button},
                      QColor(0, 0, 0, 0));
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_TranslucentBackground, true);
    widget->setAttribute(Qt::WA_NoSystemBackground, true);
    // Asked for only by the cards and the structural containers, so that a sheet background is not
    // drawn over their rectangle. Tables and result layers keep the attribute as they have it.
    if (suppress_styled_background) {
        widget->setAttribute(Qt::WA_StyledBackground, false);
    }
}

// The statistics page paints the calm canvas itself; in aurora the workspace shows through.
void configure_statistics_page_canvas(QWidget *page, const StatisticsPageTheme &theme)
{
    // A plain QWidget draws the background of its style sheet only with this attribute set. The
    // three settings after it move together: with owns_calm_canvas true the page fills itself and
    // is opaque, with false it fills nothing and lets what lies behind show.
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setAutoFillBackground(theme.owns_calm_canvas);
    page->setAttribute(Qt::WA_TranslucentBackground, !theme.owns_calm_canvas);
    // Set explicitly in both directions: turning translucency on also turns this attribute on, but
    // turning translucency off does not clear it.
    page->setAttribute(Qt::WA_NoSystemBackground, !theme.owns_calm_canvas);
    if (theme.owns_calm_canvas) {
        // Written only when the page paints the canvas; otherwise the palette stays as it was,
        // since nothing fills from it.
        set_palette_roles(page, {QPalette::Window, QPalette::Base}, theme.surface_colour);
    }
}

PageThemeInputs page_theme_inputs(const Main &window, bool light, const QColor &accent)
{
    // Gathers all that the page theme functions are given, so they need no window. The accent
    // comes from the caller while the accent roles are read from the window, so the two have to
    // belong to the same appearance.
    PageThemeInputs inputs;
    inputs.light = light;
    inputs.style = visual_style_of(window.visual_style());
    inputs.accent = accent;
    inputs.accent_roles = window.accent_colors();
    inputs.surface_roles = window.appearance_surface_roles(light);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(light);
    return inputs;
}

}  // namespace

void Main::AppearancePart::apply_concordance_theme(bool light, const QColor &accent)
{
    // Without the page nothing happens at all, and the cached page sheet keeps its earlier value.
    // The other two themes begin the same way.
    QWidget *page = _window.controls().calm_concordance_page.data();
    if (page == nullptr) {
        return;
    }
    const PageThemeInputs inputs = page_theme_inputs(_window, light, accent);
    const ConcordancePageTheme theme = concordance_page_theme(inputs);
    set_paint_colour(_window.controls().calm_query_clear_button.data(), "calmClearColour", theme.muted);
    set_paint_colour(_window.controls().calm_query_clear_button.data(), "calmFocusColour", accent.name());
    // Looked up by type alone, without a name. The outline is drawn in the foreground in each
    // style here, whereas the sequences card has it only in aurora.
    if (auto *card = named<CalmResultsCard>(page)) {
        card->set_colours(theme.reading_colour, theme.outline_colour);
        card->set_glass(inputs.style == VisualStyle::aurora, light);
        card->set_foreground_outline(true);
    }
    if (auto *actions = named<QFrame>(page, QStringLiteral("calmResultsActions"))) {
        set_sheet(actions, theme.results_actions_qss);
    }
    // Kept, so that the workspace sheet composed for this page carries it along.
    _appearance_area->concordance_theme_qss() = theme.page_qss;
    // The page gets the same sheet that was just cached. If the two differed, the look would
    // change the next time the workspace sheet is composed for this page.
    set_sheet(page, theme.page_qss);
    // The clipboard pager shares the concordance pager's name and look.
    for (QFrame *pager : {named<QFrame>(page, QStringLiteral("calmConcordancePager")),
                          named<QFrame>(_window.tab_2, QStringLiteral("calmConcordancePager"))}) {
        // Either pager may be missing. The sheet is set on each one directly because a sheet on
        // the page reaches only the page's descendants, and the second pager is looked up from
        // tab_2.
        if (pager != nullptr) {
            pager->setAttribute(Qt::WA_StyledBackground, true);
            set_sheet(pager, theme.page_qss);
        }
    }
    if (!_window.controls().calm_concordance_pager.isNull()) {
        // Only a mark is left on the pager; the polishing itself does not happen in this method.
        _window.controls().calm_concordance_pager->setProperty(PAGER_NEEDS_POLISH, true);
    }
}

void Main::AppearancePart::apply_sequences_theme(bool light, const QColor &accent)
{
    QWidget *page = _window.controls().calm_sequences_page.data();
    if (page == nullptr) {
        return;
    }
    const PageThemeInputs inputs = page_theme_inputs(_window, light, accent);
    const bool aurora = inputs.style == VisualStyle::aurora;
    const SequencesPageTheme theme = sequences_page_theme(inputs);
    if (auto *card = named<CalmResultsCard>(page)) {
        card->set_colours(theme.card_colour, theme.outline_colour);
        card->set_glass(aurora, light);
        // Follows the style on every run, so leaving aurora also takes the foreground outline away
        // again.
        card->set_foreground_outline(aurora);
    }
    set_paint_colour(named<QComboBox>(page, QStringLiteral("calmSequenceFilterMode")), "calmChevronColour",
                     theme.muted);
    // The cast gives null for a missing table as well as for a widget of another type, and the
    // header is touched only when a table view is really there.
    if (auto *table = qobject_cast<QTableView *>(_window.controls().sequence_table.data())) {
        // The order indicator in the ink of its heading.
        set_paint_colour(table->horizontalHeader(), "calmChevronColour", theme.ink);
    }
    _appearance_area->sequences_theme_qss() = theme.page_qss;
    set_sheet(page, theme.page_qss);
    if (auto *primary = named<QFrame>(page, QStringLiteral("calmSequencesPrimary"))) {
        // Set on the frame itself because a widget's own sheet wins over the sheets of its
        // ancestors where the two conflict.
        set_sheet(primary, theme.primary_qss);
    }
}

void Main::AppearancePart::apply_statistics_theme(bool light, const QColor &accent)
{
    // The order matters here: colours go to the widgets that paint themselves, native fills are
    // cleared, the page sheet is set, and the fills are cleared again. A new layer has to join one
    // of the lists below to be covered by both passes.
    QWidget *page = _window.controls().calm_statistics_page.data();
    if (page == nullptr) {
        return;
    }
    const StatisticsPageTheme theme = statistics_page_theme(page_theme_inputs(_window, light, accent));
    configure_statistics_page_canvas(page, theme);

    auto *main_card = named<CalmResultsCard>(page, QStringLiteral("calmStatisticsCard"));
    if (main_card != nullptr) {
        // Only the main card gets a top fill, in the same colour as the table headers. Its panel
        // colours follow later, together with the other cards.
        main_card->set_top_fill(theme.table_header_colour);
    }
    _appearance_area->statistics_percentage_colours() =
        std::array<QColor, 3>{theme.percentage_track, QColor(theme.accent_name), QColor(theme.ink)};
    set_paint_colour(named<QToolButton>(page, QStringLiteral("calmStatisticsExportMenu")), "calmChevronColour",
                     theme.ink);

    // The main tables first, then the detail tables, each in the order the page holds them.
    QList<QTableView *> themed_tables;
    // A table without the statisticsMainTable property counts as a detail table, because an unset
    // property reads as false. If the page holds detail A, main B, detail C and main D, the final
    // order is B, D, A, C.
    QList<QTableView *> detail_tables;
    for (QTableView *table : all_named<QTableView>(page, QStringLiteral("calmStatisticsTable"))) {
        (table->property("statisticsMainTable").toBool() ? themed_tables : detail_tables) << table;
    }
    themed_tables << detail_tables;
    for (QTableView *table : themed_tables) {
        // The model is tested in the loop condition, so a table that has none yet runs through no
        // columns and still gets its header and background treatment below.
        for (int column = 0; table->model() != nullptr && column < table->model()->columnCount(); ++column) {
            // Null for a column without a delegate of its own; both casts then fail and the column
            // is left alone.
            QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
            if (auto *percentage = qobject_cast<StatisticsPercentageDelegate *>(delegate)) {
                // Reads back the three colours stored above in the order track, accent, ink. They
                // were filled in earlier in this same call, so the value is present whenever this
                // line is reached.
                const std::array<QColor, 3> &colours = *_appearance_area->statistics_percentage_colours();
                percentage->set_colours(colours[0], colours[1], colours[2]);
            } else if (auto *primary = qobject_cast<StatisticsPrimaryDelegate *>(delegate)) {
                primary->set_colour(QColor(theme.accent_name));
            }
        }
    }
    for (StatisticsMetricIcon *icon : all_named<StatisticsMetricIcon>(page)) {
        icon->set_colour(QColor(theme.accent_name));
    }
    if (auto *view_tabs = named<StatisticsSegmentedTabBar>(page, QStringLiteral("calmStatisticsViewTabs"))) {
        view_tabs->set_colours(theme.segment_group, QColor(theme.field), theme.segment_hover, theme.segment_border,
                               theme.segment_selected_ink, theme.segment_ink);
    }

    auto *view_tabs_widget = named<QTabWidget>(page, QStringLiteral("calmStatisticsTabs"));
    // Lookup results go in unchecked, since reveal_statistics_owner skips null entries.
    QList<QWidget *> result_layers{view_tabs_widget,
                                   named<QStackedWidget>(page, QStringLiteral("calmStatisticsDetailStack"))};
    // A QTabWidget keeps its pages in an inner stacked widget that Qt creates itself, so that one
    // is found by type rather than by a page name. A layer may end up in the list twice; clearing
    // it again gives the same state.
    for (QStackedWidget *stack : all_named<QStackedWidget>(view_tabs_widget)) {
        result_layers << stack;
    }
    for (QWidget *layer : all_named<QWidget>(page, QStringLiteral("calmStatisticsTab"))) {
        result_layers << layer;
    }
    for (QWidget *layer : all_named<QWidget>(page, QStringLiteral("calmStatisticsDetail"))) {
        result_layers << layer;
    }
    for (QWidget *layer : result_layers) {
        reveal_statistics_owner(layer);
    }
    for (QTableView *table : themed_tables) {
        reveal_statistics_owner(table);
        // A scroll area draws its contents on a separate viewport widget, so clearing the table
        // alone would leave the viewport's fill in place. The header is a scroll area too and
        // needs the same pair of calls.
        reveal_statistics_owner(table->viewport());
        set_sheet(table->viewport(), QStringLiteral("background:transparent; border:none;"));
        QHeaderView *header = table->horizontalHeader();
        reveal_statistics_owner(header);
        reveal_statistics_owner(header->viewport());
        // A plain header view is only cleared. The ink, fill and divider colours go to the header
        // type that has set_colours.
        if (auto *statistics_header = qobject_cast<StatisticsHeaderView *>(header)) {
            statistics_header->set_colours(QColor(theme.ink), theme.table_header_colour, theme.table_divider_colour);
        }
    }
    QList<CalmResultsCard *> panels{named<CalmResultsCard>(page, QStringLiteral("calmStatisticsOverview")), main_card,
                                    named<CalmResultsCard>(page, QStringLiteral("calmStatisticsDetailCard"))};
    panels << all_named<CalmResultsCard>(page, QStringLiteral("calmStatisticsTopCard"));
    for (CalmResultsCard *panel : panels) {
        // The list may hold null for a card that was not found, and set_colours is called on the
        // card directly, so it needs its own check.
        if (panel != nullptr) {
            panel->set_colours(theme.panel_fill, theme.outline);
            panel->set_glass(theme.aurora, light);
        }
    }
    // The structural containers between the page and its cards.
    QList<QWidget *> structural_layers;
    // Each name may match several widgets or none, and all matches are taken.
    for (const char *name : {"calmStatisticsGlobalSection", "calmStatisticsTopFive", "calmStatisticsWorkspace",
                             "calmStatisticsContainer"}) {
        structural_layers << all_named<QWidget>(page, QString::fromLatin1(name));
    }
    for (QWidget *layer : structural_layers) {
        reveal_statistics_owner(layer, true);
    }

    _appearance_area->statistics_theme_qss() = theme.page_qss;
    // Setting a sheet makes Qt polish the page and its descendants again, which can undo palettes
    // and attributes set before. That is why the clearing calls follow it; moved above this line
    // they could be lost.
    set_sheet(page, theme.page_qss);
    // The canvas settings are repeated for the same reason, so the page is opaque or see-through
    // as the theme asks after the sheet has been applied.
    configure_statistics_page_canvas(page, theme);

    // The sheet brings fills back; they are removed once more.
    for (QWidget *layer : structural_layers) {
        reveal_statistics_owner(layer, true);
    }
    for (CalmResultsCard *panel : panels) {
        // The cards are cleared only after the sheet, not before it. This changes their palette
        // and attributes, while their fill and outline were given through set_colours.
        reveal_statistics_owner(panel, true);
    }
    for (QWidget *layer : result_layers) {
        reveal_statistics_owner(layer);
    }
    // Only palettes and attributes are renewed in this pass. The viewport sheets and the header
    // colours from the first pass are not set again.
    for (QTableView *table : themed_tables) {
        reveal_statistics_owner(table);
        reveal_statistics_owner(table->viewport());
        reveal_statistics_owner(table->horizontalHeader());
        reveal_statistics_owner(table->horizontalHeader()->viewport());
    }
    // Comes last, once the page has its new colours, and is not reached when the page is missing.
    _window.update_statistics_status_indicator();
}
