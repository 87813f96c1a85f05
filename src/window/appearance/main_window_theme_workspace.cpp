// The main workspace's theme: the colour vocabulary, the widgets' own sheets and palettes
// before and after the workspace sheet, and the workspace sheet itself. Every run sets
// everything again, so a widget built after an earlier run takes the current look.

#include "window/appearance/appearance_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/named_lookup.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"

#include "appearance/colour_blending.h"
#include "appearance/painted_icons.h"
#include "appearance/workspace_style_sheet.h"
#include "shell/aurora_workspace_body.h"
#include "shell/calm_results_card.h"
#include "shell/shell_colours.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_context_popover.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/calm_word_list_header.h"
#include "widgets/clipboard_gutter_extension.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/rounded_clip_frame.h"
#include "widgets/scope_line_edit.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/word_list_overview_card.h"
#include "widgets/word_list_sidebar_delegate.h"
#include "window/appearance/appearance_area.h"
#include "window/appearance/main_window_theme_widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace veldran::appearance;
using veldran::window_theme::all_named;
using veldran::window_theme::named;
using veldran::window_theme::set_paint_colour;
using veldran::window_theme::set_palette_roles;
using veldran::window_theme::set_sheet;

namespace {

// Derives one set of colours from the look, the light flag and the accent, then pushes it into the
// window's widgets as sheets, palettes, dynamic properties and setter calls. The theme run styles
// widgets directly, stores the composed workspace sheet and its surface colour in the appearance
// area, has them laid, and then styles what must come after. The method at the end reads the
// stored sheet back and lays it on the corpus card and the displayed page, so it does nothing
// until a run has stored one. Target lists are gathered afresh for each use, and the run and the
// list of sheet owners share the same gathering helpers, which keeps the two in step.
const QColor TRANSPARENT_COLOUR(0, 0, 0, 0);

// A frame without its frame and with see-through fills, and the same for its viewport.
void make_view_transparent(QAbstractScrollArea *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWidth(0);
    view->setAutoFillBackground(false);
    view->setAttribute(Qt::WA_TranslucentBackground, true);
    // Only the base roles are cleared. Text and selection roles keep their colours, so the rows or
    // lines drawn over the card remain readable.
    set_palette_roles(view, {QPalette::Base, QPalette::AlternateBase}, TRANSPARENT_COLOUR);
    QWidget *viewport = view->viewport();
    viewport->setAutoFillBackground(false);
    viewport->setAttribute(Qt::WA_TranslucentBackground, true);
    // A copy of the palette before the change, compared below to tell whether the viewport's
    // colours really moved. It has to be taken before set_palette_roles, or the comparison would
    // find no difference.
    const QPalette laid = viewport->palette();
    set_palette_roles(viewport, {QPalette::Base, QPalette::AlternateBase}, TRANSPARENT_COLOUR);
    const QString sheet = QStringLiteral("background:transparent; border:none;");
    // Three outcomes: a new sheet is set and polishes the viewport by itself; the same sheet with
    // a changed palette needs the sheet laid over it again; the same sheet with the same palette
    // costs nothing. A repeated run with nothing changed in between therefore ends without a
    // polish.
    if (viewport->styleSheet() != sheet) {
        viewport->setStyleSheet(sheet);
    } else if (viewport->palette() != laid) {
        veldran::window_theme::lay_sheets_again(viewport);
    }
}

// A page that shows the workspace's aurora glass through it.
void make_page_see_through(QWidget *page)
{
    page->setAutoFillBackground(false);
    page->setAttribute(Qt::WA_TranslucentBackground, true);
    // Qt sets this flag itself when translucency is switched on, but does not clear it when
    // translucency is switched off. A caller that turns the effect off has to reset both
    // attributes.
    page->setAttribute(Qt::WA_NoSystemBackground, true);
    set_palette_roles(page, {QPalette::Window, QPalette::Base}, TRANSPARENT_COLOUR);
}

// For widgets whose sheet paints a background: a plain QWidget subclass draws a sheet's background
// only with WA_StyledBackground set. Null is accepted, so the result of a lookup can be passed in
// directly, and an unchanged sheet is not set again.
void set_styled_sheet(QWidget *widget, const QString &sheet)
{
    if (widget != nullptr) {
        widget->setAttribute(Qt::WA_StyledBackground, true);
        set_sheet(widget, sheet);
    }
}

// The sidebar's widgets whose own sheets the theme lays on every run, whatever the look.
struct SidebarSheetTargets {
    // The pointers in this struct are raw and unguarded, so a filled struct is good only for the
    // call that gathered it. Both users keep it as a local and gather again next time.
    QList<QWidget *> reading_viewports;
    // A list that is marked as a reading card and also sits in a footer would be in both viewport
    // lists. The theme run handles footers second, so the transparent sheet would be the one that
    // stays.
    QList<QWidget *> footer_viewports;
    QList<ScopeLineEdit *> filters;
    QList<QFrame *> order_rows;
    QList<QAbstractButton *> sort_buttons;
};

// Finds most targets by dynamic property over the whole window, so a sidebar built later is picked
// up without registering anywhere. The sort buttons come from the corpus state instead. A new kind
// of target has to be added here, in the theme run and in sheets_laid_by_workspace_theme.
SidebarSheetTargets sidebar_sheet_targets(Main &window)
{
    SidebarSheetTargets targets;
    for (QListWidget *list : window.findChildren<QListWidget *>()) {
        // A list without the property returns an invalid QVariant, which reads as false, so
        // unmarked lists fall out here.
        if (list->property("calmSidebarReadingCard").toBool()) {
            targets.reading_viewports << list->viewport();
        }
    }
    for (QFrame *footer :
         veldran::window_lookup::named_children<QFrame>(&window, QStringLiteral("calmSidebarFooter"))) {
        for (QListWidget *list : footer->findChildren<QListWidget *>()) {
            targets.footer_viewports << list->viewport();
        }
    }
    for (ScopeLineEdit *editor : window.findChildren<ScopeLineEdit *>()) {
        if (editor->property("calmSidebarFilter").toBool()) {
            targets.filters << editor;
        }
    }
    for (QFrame *row : window.findChildren<QFrame *>()) {
        if (row->property("calmSidebarOrderRow").toBool()) {
            targets.order_rows << row;
        }
    }
    for (const QPointer<QAbstractButton> &button : window.corpus_shared().sidebar_sort_buttons()) {
        // The stored pointers are guarded and turn null when a button is destroyed. Those entries
        // are skipped, and the raw pointers handed on are live at this moment.
        if (button != nullptr) {
            targets.sort_buttons << button.data();
        }
    }
    return targets;
}

// The views the theme makes see-through over the cards that paint their rounded surfaces.
QList<QAbstractScrollArea *> transparent_views(Main &window)
{
    // Both the theme run and sheets_laid_by_workspace_theme go through this list. A view added
    // here gets its viewport made transparent and its viewport reported as a sheet owner at once.
    QList<QAbstractScrollArea *> views;
    for (QWidget *widget :
         {static_cast<QWidget *>(window.table_results_concordance),
          static_cast<QWidget *>(window.tableWidget_word_list), static_cast<QWidget *>(window.table_results_to_export),
          window.controls().sequence_table.data(), static_cast<QWidget *>(window.controls().file_view_text.data()),
          static_cast<QWidget *>(window.plainTextEdit)}) {
        // The cast gives null both for a null entry and for a widget that is not a scroll area, so
        // neither needs its own test. The entries are widened to QWidget pointers above because an
        // initializer list needs one common type.
        if (auto *view = qobject_cast<QAbstractScrollArea *>(widget)) {
            views << view;
        }
    }
    return views;
}

// Null when the page or the field does not exist yet; both callers test for it.
QLineEdit *word_list_filter(Main &window)
{
    return named<QLineEdit>(window.tab_6, QStringLiteral("word_list_filter_edit"));
}

}  // namespace

// Names the sidebar widgets, the query field, the transcript edit button, the word list filter and
// the viewports made transparent. It is not a list of everything the run gives a sheet: the action
// buttons and the popovers, for example, are not in it. Reset buttons and order labels are
// included because the run clears their sheets, which counts as laying them.
QList<QWidget *> Main::AppearancePart::sheets_laid_by_workspace_theme() const
{
    const SidebarSheetTargets sidebar = sidebar_sheet_targets(_window);
    QList<QWidget *> widgets = sidebar.reading_viewports + sidebar.footer_viewports;
    for (ScopeLineEdit *editor : sidebar.filters) {
        widgets << editor;
        if (editor->reset_button != nullptr) {
            widgets << editor->reset_button;
        }
    }
    for (QFrame *row : sidebar.order_rows) {
        widgets << row;
        for (QLabel *order_label : row->findChildren<QLabel *>()) {
            widgets << order_label;
        }
    }
    for (QAbstractButton *button : sidebar.sort_buttons) {
        widgets << button;
    }
    widgets << _window.lineEdit;
    if (QWidget *edit = _window.controls().btn_edit_file_view_transcript) {
        widgets << edit;
    }
    if (QLineEdit *filter = word_list_filter(_window)) {
        widgets << filter;
    }
    for (QAbstractScrollArea *view : transparent_views(_window)) {
        widgets << view->viewport();
    }
    return widgets;
}

// Entries may be null, since the container comes from a guarded pointer, so a caller has to test
// each one. The tab widget and the container are in the list along with the pages they frame, and
// the theme run treats those two differently once the window is shown.
QList<QWidget *> Main::AppearancePart::pages_surfaced_while_hidden() const
{
    return {_window.controls().main_tabs_container.data(),
            _window.tab_6,
            _window.tab_2,
            _window.tab_7,
            _window.tab_8,
            _window.tabWidget_Concordance};
}

// The light flag and the accent come from the caller, while the look and the accent roles are read
// from the window. The window's accent roles therefore have to be up to date for this accent
// before the call, or the colours would mix two accents. The order of the sections matters: the
// stored sheet must exist before it is laid, and the viewports are done after their views.
void Main::AppearancePart::apply_calm_workspace_theme(bool light, const QColor &accent)
{
    const VisualStyle style = visual_style_of(_window.visual_style());
    const bool aurora = style == VisualStyle::aurora;
    const AccentColors accent_roles = _window.accent_colors();
    WorkspaceThemeInputs inputs;
    inputs.light = light;
    inputs.style = style;
    inputs.accent = accent;
    inputs.accent_roles = accent_roles;
    inputs.surface_roles = _window.appearance_surface_roles(light);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(light);
    const WorkspaceThemeColours c = workspace_theme_colours(inputs);

    QWidget *concordance_page = _window.controls().calm_concordance_page.data();
    QWidget *word_list_page = _window.tab_6;
    QWidget *clipboard_page = _window.tab_2;
    QWidget *transcript_page = _window.tab_7;

    // ---- Colours and the first direct styling ----

    // The result tables' selected-row delegates take the accent itself.
    for (const QPointer<StatisticsPrimaryDelegate> &delegate : _window.controls()._calm_selected_row_delegates) {
        // Delegates are held by guarded pointers, so one destroyed with its table shows up as null
        // and is passed over.
        if (delegate != nullptr) {
            delegate->set_colour(accent);
        }
    }
    // The body keeps the canvas colour as its plain surface even in aurora.
    if (auto *body = qobject_cast<AuroraWorkspaceBody *>(_window.controls().calm_workspace_body.data())) {
        body->set_aurora(aurora, light, QColor(c.surface));
    }
    if (auto *delegate = _window.findChild<WordListSidebarDelegate *>()) {
        delegate->set_colours(QColor(c.ink), QColor(c.muted), QColor(c.selected_ink));
    }
    // The chip colours are stored early, so they are already in place when
    // refresh_transcript_speaker_chip_styles runs near the end of this method.
    _appearance_area->set_transcript_speaker_chip_colours(QColor(c.speaker_chip_fill), QColor(c.speaker_chip_border),
                                                          QColor(c.speaker_chip_ink));
    if (auto *progress =
            veldran::window_lookup::named_child<QProgressBar>(&_window, QStringLiteral("calmWordListProgress"))) {
        set_sheet(progress, QStringLiteral("QProgressBar#calmWordListProgress { background: transparent; border: "
                                           "none; min-height: 3px; max-height: 3px; }\n"
                                           "QProgressBar#calmWordListProgress::chunk { background-color: ") +
                                c.accent_name + QStringLiteral("; border: none; }"));
    }
    const QList<QWidget *> workspace_pages{_window.controls().main_tabs_container.data(), _window.tab_6, _window.tab_2,
                                           _window.tab_7, _window.tab_8};
    for (QWidget *page : workspace_pages) {
        if (page == nullptr) {
            continue;
        }
        // Set in every look, because a plain QWidget page would otherwise not paint the background
        // that its sheet gives it.
        page->setAttribute(Qt::WA_StyledBackground, true);
        if (aurora) {
            make_page_see_through(page);
        } else {
            // An earlier aurora run's fill and palette stay: only the translucency follows.
            page->setAttribute(Qt::WA_TranslucentBackground, false);
            // Has to be cleared by hand: switching translucency off leaves this flag on, and the
            // page's background would then not be erased before painting.
            page->setAttribute(Qt::WA_NoSystemBackground, false);
        }
    }
    // A QTabWidget keeps its pages in an inner stacked widget to which Qt gives this object name.
    // It lies between the pages and the glass, so an opaque stack would hide the glass even with
    // every page see-through.
    if (aurora) {
        if (auto *stack =
                named<QStackedWidget>(_window.tabWidget_Concordance, QStringLiteral("qt_tabwidget_stackedwidget"))) {
            make_page_see_through(stack);
            set_sheet(stack, QStringLiteral("background:transparent; border:none;"));
        }
    }

    // ---- Direct styling before the workspace sheet ----

    // Once shown, the displayed page takes its background from the composed sheet instead.
    // The tab widget and the frame around the pages are never a displayed page: they keep
    // these sheets, and a see-through page shows theirs, so they follow every look.
    for (QWidget *page : pages_surfaced_while_hidden()) {
        // A null container makes this true for a null page, since null equals null, so the null
        // test below has to stand on its own. While the window is hidden every non-null entry gets
        // a sheet; once it is visible only the tab widget and the container do.
        const bool framing = page == _window.tabWidget_Concordance || page == _window.controls().main_tabs_container;
        if (page == nullptr || (_window.isVisible() && !framing)) {
            continue;
        }
        const QString sheet =
            page == _window.tabWidget_Concordance
                ? hidden_tab_widget_qss(c.workspace_surface)
                : hidden_page_qss(QStringLiteral("QWidget#") + page->objectName(), c.workspace_surface);
        // A page the appearance pass left to this theme is polished here, as the pass's
        // own sheet would have had it, even when its sheet stays.
        if (holds(_pages_awaiting_theme_polish, page)) {
            page->setStyleSheet(sheet);
        } else {
            set_sheet(page, sheet);
        }
    }
    _window.gridLayout_7->setContentsMargins(0, 0, 0, 0);

    const SidebarSheetTargets sidebar = sidebar_sheet_targets(_window);
    for (QWidget *viewport : sidebar.reading_viewports) {
        // Only aurora gives the reading lists a tint of their own. In the other looks the viewport
        // is transparent and the surface behind it shows.
        set_sheet(viewport, sidebar_viewport_qss(aurora ? c.sidebar_reading : QStringLiteral("transparent")));
    }
    for (QWidget *viewport : sidebar.footer_viewports) {
        set_sheet(viewport, sidebar_viewport_qss(QStringLiteral("transparent")));
    }
    for (ScopeLineEdit *editor : sidebar.filters) {
        set_sheet(editor, sidebar_filter_qss(c));
        if (editor->reset_button != nullptr) {
            // An empty sheet removes the button's own rules, so the rules of its ancestors' sheets
            // decide how it looks.
            set_sheet(editor->reset_button, QString());
        }
    }
    // The order controls drop the dark sheets they were built with: the workspace sheet's
    // rules for the sidebar pages reach them.
    for (QFrame *row : sidebar.order_rows) {
        set_sheet(row, QString());
        for (QLabel *order_label : row->findChildren<QLabel *>()) {
            set_sheet(order_label, QString());
        }
    }
    for (QAbstractButton *button : sidebar.sort_buttons) {
        set_sheet(button, QString());
    }

    auto *match_combo = named<QComboBox>(concordance_page, QStringLiteral("calmMatchCombo"));
    if (match_combo != nullptr) {
        // Setting a dynamic property does not repaint a widget. The combo is updated explicitly
        // after its sheet below, because set_sheet does nothing when the sheet is unchanged and
        // the arrow would keep its old colour.
        match_combo->setProperty("calmChevronColour", c.header_ink);
    }
    set_sheet(_window.lineEdit, query_field_qss(c));
    if (match_combo != nullptr) {
        set_sheet(match_combo, match_combo_qss(c));
        match_combo->update();
    }
    set_paint_colour(named<QWidget>(concordance_page, QStringLiteral("calmScopeArrow")), "calmChevronColour",
                     c.selected_ink);

    if (auto *header = qobject_cast<CalmWordListHeader *>(_window.tableWidget_word_list->horizontalHeader())) {
        // The tinted backgrounds are worked out first because each label's ink is then chosen
        // against its own tint. Changing a blend amount here therefore also changes the ink that
        // comes out below.
        const QColor group_a_background = blend_colors(QColor(c.header), QColor(c.accent_name), light ? 0.28 : 0.24);
        const QColor group_b_background = blend_colors(QColor(c.header), QColor(c.comparison_b), light ? 0.28 : 0.22);
        // Each group's label as dark or light as its tinted heading needs to read: the
        // accent's and the B colour's own shades fell to 3:1 on their tints.
        const QColor group_a_ink = legible_on(light ? accent_roles.deep_text : accent_roles.token_dark,
                                              {group_a_background}, LEGIBLE_TEXT_CONTRAST);
        // Group B starts from the same colour in light and dark, whereas group A picks a different
        // starting shade for each.
        const QColor group_b_ink = legible_on(QColor(c.comparison_b), {group_b_background}, LEGIBLE_TEXT_CONTRAST);
        header->set_group_colours(QColor(c.accent_name), QColor(c.comparison_b), QColor(c.border), group_a_background,
                                  group_b_background, group_a_ink, group_b_ink);
    }
    // The order indicators in the ink of the headings they stand in.
    set_paint_colour(_window.tableWidget_word_list->horizontalHeader(), "calmChevronColour", c.header_ink);
    set_paint_colour(_window.table_results_concordance->horizontalHeader(), "calmChevronColour", c.ink);
    // The select and export menus share an object name: only the export button is meant.
    set_paint_colour(_window.controls().calm_export_results_button.data(), "calmChevronColour", c.header_ink);
    for (QWidget *page : {concordance_page, word_list_page, clipboard_page}) {
        // Searched by type with no name, so each page yields the first results card beneath it. A
        // page that is null, or has no such card, gives null and is skipped.
        if (auto *card = named<CalmResultsCard>(page)) {
            card->set_colours(QColor(c.card), c.sidebar_glass_border_colour);
            card->set_glass(aurora, light);
            card->set_cosmetic_outline(!aurora);
            card->set_foreground_outline(true);
        }
    }
    if (ClipboardGutterExtension *gutter = _window.clipboard_shared().clipboard_gutter_extension()) {
        gutter->set_colours(QColor(c.header), QColor(c.border));
    }
    // Aurora uses see-through blues so that the glass shows through the line: alpha 190 of 255 is
    // about 75 percent in light, 160 about 63 percent in dark. The other looks take the ordinary
    // border colour.
    const QColor import_divider_colour =
        aurora ? (light ? QColor(111, 139, 194, 190) : QColor(147, 174, 242, 160)) : QColor(c.border);
    for (QFrame *frame : {_window.controls().calm_import_toolbar_divider.data(),
                          _window.controls().calm_import_footer_divider.data()}) {
        if (auto *divider = qobject_cast<CalmHairlineFrame *>(frame)) {
            divider->set_colour(import_divider_colour);
        }
    }
    for (QAbstractButton *option :
         all_named<QAbstractButton>(concordance_page, QStringLiteral("calmSearchOptionButton"))) {
        // An icon's colours are fixed when it is made and do not follow the sheet, so each run
        // builds new ones from the muted and the checked ink. A button without a kind keeps the
        // icon it has.
        const QString kind = option->property("calmSearchIconKind").toString();
        if (!kind.isEmpty()) {
            option->setIcon(calm_search_option_icon(kind, QColor(c.muted), QColor(c.quiet_checked_ink)));
        }
    }
    // Gathers buttons from three pages that identify them differently: by property on the word
    // list page, by object name on the sequences and statistics pages. All of them then go through
    // one icon loop.
    QList<QAbstractButton *> rule_buttons;
    for (QAbstractButton *button : all_named<QAbstractButton>(word_list_page)) {
        if (!button->property("calmWordRuleIconKind").toString().isEmpty()) {
            rule_buttons << button;
        }
    }
    rule_buttons << all_named<QAbstractButton>(_window.controls().calm_sequences_page.data(),
                                               QStringLiteral("calmSequenceRuleButton"))
                 << all_named<QAbstractButton>(_window.controls().calm_statistics_page.data(),
                                               QStringLiteral("calmStatisticsApostropheRule"));
    for (QAbstractButton *button : rule_buttons) {
        // The word rule property is tried first and the sequence property only when that is empty,
        // so a button carrying both is drawn by its word rule kind.
        QString kind = button->property("calmWordRuleIconKind").toString();
        if (kind.isEmpty()) {
            kind = button->property("calmSequenceRuleIconKind").toString();
        }
        button->setIcon(calm_search_option_icon(kind, QColor(c.muted), QColor(c.quiet_checked_ink)));
    }
    _window.btn_import_clear->setIcon(calm_import_action_icon(QStringLiteral("eraser"), QColor(c.muted)));
    _window.btn_import_clear->setIconSize(QSize(16, 16));
    // The plus sign takes the ink of the button's text on the accent.
    _window.btn_import_text->setIcon(
        calm_import_action_icon(QStringLiteral("plus"), readable_text_color(QColor(c.accent_name))));
    _window.btn_import_text->setIconSize(QSize(16, 16));
    if (auto *transcript =
            named<CalmTranscriptWorkspaceFrame>(transcript_page, QStringLiteral("calmTranscriptWorkspace"))) {
        // The outline is see-through in aurora, alpha 118 of 255 (about 46 percent) in light and
        // 96 (about 38 percent) in dark, and the plain border colour otherwise.
        const QColor outline =
            aurora ? (light ? QColor(112, 146, 220, 118) : QColor(147, 174, 242, 96)) : QColor(c.border);
        // Four cases: aurora light is white at 232 of 255, about 91 percent; aurora dark is a blue
        // at 220, about 86 percent; the other looks use one opaque colour for light and one for
        // dark.
        const QString inspector = aurora ? QString::fromLatin1(light ? "rgba(255,255,255,232)" : "rgba(45,56,88,220)")
                                         : QString::fromLatin1(light ? "#F7F9FA" : "#202A30");
        transcript->set_colours(c.card, outline, inspector, c.header, c.structural_glass);
        transcript->set_glass(aurora, light);
    }
    for (QWidget *arrow :
         {_window.controls().file_view_find_previous.data(), _window.controls().file_view_find_next.data()}) {
        if (arrow != nullptr) {
            // Written out instead of calling set_paint_colour twice, so that both properties are
            // in place before a single repaint is requested.
            arrow->setProperty("calmChevronColour", c.muted);
            arrow->setProperty("calmDisabledChevronColour", c.border);
            arrow->update();
        }
    }

    // ---- The workspace sheet ----

    if (_window.controls().btn_edit_file_view_transcript != nullptr) {
        set_sheet(_window.controls().btn_edit_file_view_transcript, transcript_edit_button_qss(c));
    }
    // The sheet and its surface have to be stored before the next step, because
    // _apply_current_calm_workspace_theme_qss takes both from the appearance area. Stored
    // afterwards, the previous run's look would be laid again.
    _appearance_area->calm_workspace_theme_qss() = workspace_style_sheet(c);
    _appearance_area->calm_workspace_surface() = c.workspace_surface;
    if (_window.isVisible()) {
        // Both flags are true: the sheet is laid even when its text is unchanged, and the
        // concordance, sequences and statistics pages are only repainted, on the understanding
        // that their own themes follow this run.
        _window._apply_current_calm_workspace_theme_qss(true, true);
    } else if (_window.controls().calm_workspace_shell != nullptr) {
        // While the window is hidden the sheet goes on the shell as a whole and reaches its
        // descendants from there. The stored value can be dereferenced because it was assigned
        // just above.
        set_sheet(_window.controls().calm_workspace_shell, *_appearance_area->calm_workspace_theme_qss());
    }

    // ---- Direct styling after the workspace sheet ----

    auto *overview = named<QFrame>(word_list_page, QStringLiteral("wordListOverview"));
    if (overview != nullptr) {
        // Both branches remove any graphics effect, which Qt deletes along with it. Aurora also
        // stops the frame from filling its own background, while the other looks clear the frame's
        // own sheet.
        if (aurora) {
            overview->setAutoFillBackground(false);
            overview->setAttribute(Qt::WA_StyledBackground, false);
            overview->setGraphicsEffect(nullptr);
        } else {
            overview->setGraphicsEffect(nullptr);
            set_sheet(overview, QString());
        }
    }
    // Built once and shared by all the action buttons gathered below, whichever page they are on.
    const QString action_style = result_action_button_qss(c, aurora, light);
    QList<QWidget *> action_buttons;
    for (QWidget *page : {word_list_page, clipboard_page}) {
        for (QPushButton *button : all_named<QPushButton>(page, QStringLiteral("calmResultAction"))) {
            action_buttons << button;
        }
    }
    for (QPushButton *button :
         all_named<QPushButton>(_window.controls().calm_sequences_page.data(), QStringLiteral("calmSequenceAction"))) {
        action_buttons << button;
    }
    action_buttons << _window.btn_clear_results_FVIEW;
    for (QWidget *button : action_buttons) {
        set_styled_sheet(button, action_style);
    }
    set_styled_sheet(_window.btn_import_text, import_submit_qss(c));
    const QString generate_style = generate_button_qss(c);
    for (QWidget *widget : {_window.controls().calm_generate_word_list_button.data(),
                            _window.controls().calm_generate_sequences_button.data()}) {
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // With both default flags off, Qt does not let Enter in another field of a dialog
            // press this button. Strong focus keeps it reachable by Tab as well as by click, and
            // the macOS focus ring is switched off.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setAttribute(Qt::WA_MacShowFocusRect, false);
            set_styled_sheet(button, generate_style);
        }
    }
    set_styled_sheet(_window.btn_import_clear, import_clear_qss(c, aurora, light));
    if (overview != nullptr) {
        if (auto *card = qobject_cast<WordListOverviewCard *>(overview)) {
            card->set_overview_style(c.overview_card, c.overview_border, c.overview_divider, aurora ? 16.0 : 11.0);
        }
        for (QFrame *divider :
             veldran::window_lookup::named_children<QFrame>(overview, QStringLiteral("wordListOverviewRowDivider"))) {
            set_styled_sheet(divider, overview_row_divider_qss(c));
        }
        for (QProgressBar *progress : veldran::window_lookup::named_children<QProgressBar>(
                 overview, QStringLiteral("wordListOverviewProgress"))) {
            set_styled_sheet(progress, overview_progress_qss(c));
        }
        // Each row gives an object name, the colour and the size for the labels under that name.
        // Labels named wordListOverviewDistributionB, for example, get the comparison colour with
        // 12px, and only the column headings get 11px. Several labels may share a name, so every
        // match is styled.
        const std::pair<const char *, std::pair<QString, const char *>> comparison_row_styles[] = {
            {"wordListOverviewComparisonColumnHeading", {c.overview_muted, "11px"}},
            {"wordListOverviewComparisonMetric", {c.overview_muted, "12px"}},
            {"wordListOverviewDistributionA", {c.result_action_accent, "12px"}},
            {"wordListOverviewDistributionB", {c.comparison_b, "12px"}},
            {"wordListOverviewComparisonDelta", {c.overview_muted, "12px"}},
        };
        for (const auto &[name, style_of_row] : comparison_row_styles) {
            for (QLabel *comparison_label :
                 veldran::window_lookup::named_children<QLabel>(overview, QString::fromLatin1(name))) {
                set_sheet(comparison_label, overview_comparison_label_qss(c, style_of_row.first,
                                                                          QString::fromLatin1(style_of_row.second)));
            }
        }
    }

    // The context button's arrow is coloured only once the popover exists, as part of the same
    // block.
    if (_window.controls().calm_context_popover != nullptr) {
        set_paint_colour(named<QToolButton>(concordance_page, QStringLiteral("calmContextControl")),
                         "calmChevronColour", c.header_ink);
        if (auto *popover = qobject_cast<CalmContextPopover *>(_window.controls().calm_context_popover.data())) {
            popover->set_colours(c.card, c.border);
        }
        if (auto *spin = qobject_cast<ElegantSpinBox *>(_window.controls().calm_context_value_spin.data())) {
            spin->set_appearance_mode(light ? QStringLiteral("light") : QStringLiteral("dark"));
        }
        set_sheet(_window.controls().calm_context_popover, context_popover_qss(c));
    }
    if (_window.controls().scope_popover != nullptr) {
        if (auto *popover = qobject_cast<CalmContextPopover *>(_window.controls().scope_popover.data())) {
            popover->set_colours(c.card, c.sidebar_glass_border_colour);
        }
        // The frame's sheet paints nothing; the card and border colours go in through set_colours
        // instead. The text does not depend on the theme, so after the first run set_sheet finds
        // it unchanged.
        set_sheet(_window.controls().scope_popover,
                  QStringLiteral("QFrame#scopePopover { background:transparent; border:none; }"));
        if (_window.controls().scope_details_list != nullptr) {
            set_sheet(_window.controls().scope_details_list, scope_details_list_qss(c));
        }
    }
    if (auto *transcript_view = qobject_cast<QAbstractScrollArea *>(_window.controls().file_view_text.data())) {
        transcript_view->setFrameStyle(QFrame::NoFrame);
        transcript_view->setLineWidth(0);
        set_sheet(transcript_view, transcript_view_qss(c));
        // Only the viewport's flags are set here. Its palette and sheet come from
        // make_view_transparent further down, because this view is one of transparent_views.
        QWidget *viewport = transcript_view->viewport();
        viewport->setAutoFillBackground(false);
        viewport->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    if (QLineEdit *filter = word_list_filter(_window)) {
        filter->setFrame(true);
        set_sheet(filter, filter_field_qss(c, QStringLiteral("QLineEdit#word_list_filter_edit"), QStringLiteral("8px"),
                                           QStringLiteral("0 27px 0 10px"), QStringLiteral("13px")));
    }
    // The mode control and its combo are looked up only when the filter field is found, so without
    // the field neither is styled.
    if (auto *filter =
            named<QLineEdit>(_window.controls().calm_sequences_page.data(), QStringLiteral("calmSequenceFilter"))) {
        filter->setFrame(true);
        set_sheet(filter, filter_field_qss(c, QStringLiteral("QLineEdit#calmSequenceFilter"), QStringLiteral("8px"),
                                           QStringLiteral("0 10px"), QStringLiteral("12px")));
        if (auto *control = named<QFrame>(_window.controls().calm_sequences_page.data(),
                                          QStringLiteral("calmSequenceFilterModeControl"))) {
            set_sheet(control, sequence_filter_mode_control_qss(c));
        }
        if (auto *combo = named<QComboBox>(_window.controls().calm_sequences_page.data(),
                                           QStringLiteral("calmSequenceFilterMode"))) {
            // The same pattern as the match combo: property, sheet, then an explicit update, since
            // an unchanged sheet would not bring the new arrow colour to the screen.
            combo->setProperty("calmChevronColour", c.muted);
            set_sheet(combo, sequence_filter_mode_combo_qss(c));
            combo->update();
        }
    }
    if (auto *find_field = named<QLineEdit>(transcript_page, QStringLiteral("fileViewFindField"))) {
        find_field->setFrame(true);
        set_sheet(find_field, filter_field_qss(c, QStringLiteral("QLineEdit#fileViewFindField"), QStringLiteral("9px"),
                                               QStringLiteral("4px 10px"), QStringLiteral("12px")));
    }
    // The editor card stands for the whole import page here: until it has been created, the file
    // name field and the text editor are left untouched as well.
    if (_window.controls().calm_import_editor_card != nullptr) {
        _window.lineEdit_FileName->setFrame(true);
        set_sheet(_window.lineEdit_FileName, filter_field_qss(c, QStringLiteral("QLineEdit"), QStringLiteral("9px"),
                                                              QStringLiteral("4px 10px"), QStringLiteral("13px")));
        const QColor import_outline = aurora ? c.sidebar_glass_border_colour : QColor(c.border);
        if (auto *card = qobject_cast<RoundedClipFrame *>(_window.controls().calm_import_editor_card.data())) {
            card->set_colours(QColor(c.card), import_outline);
            card->set_glass(aurora, light);
            card->set_foreground_outline(true);
        }
        _window.plainTextEdit->setFrameStyle(QFrame::NoFrame);
        _window.plainTextEdit->setLineWidth(0);
        set_sheet(_window.plainTextEdit, import_editor_qss(c));
        _window.plainTextEdit->setAutoFillBackground(false);
        _window.plainTextEdit->setAttribute(Qt::WA_TranslucentBackground, true);
        _window.plainTextEdit->viewport()->setAutoFillBackground(false);
        _window.plainTextEdit->viewport()->setAttribute(Qt::WA_TranslucentBackground, true);
        if (auto *editor = qobject_cast<LineNumberedPlainTextEdit *>(_window.plainTextEdit)) {
            editor->set_line_number_colours(QColor(c.header), QColor(c.border), QColor(c.muted));
        }
    }
    // Each entry is a bar, its corner radius and whether it has a rule along the bottom. The
    // import toolbar is the exception, with 11 and no rule where the other bars have 12 and one.
    const std::tuple<QFrame *, int, bool> top_bars[] = {
        {named<QFrame>(word_list_page, QStringLiteral("calmWordListPrimaryActions")), 12, true},
        {named<QFrame>(clipboard_page, QStringLiteral("calmResultsActions")), 12, true},
        {_window.controls().calm_import_toolbar.data(), 11, false},
    };
    for (const auto &[bar, radius, bottom_rule] : top_bars) {
        // Tested here although set_styled_sheet accepts null, because the bar's object name is
        // read first to build its sheet.
        if (bar != nullptr) {
            set_styled_sheet(bar, top_bar_qss(c, bar->objectName(), radius, bottom_rule));
        }
    }
    set_styled_sheet(_window.controls().calm_import_footer.data(), import_footer_qss(c));
    // The views' viewports take their sheets here alone: laid earlier in the run as well,
    // each would be polished twice.
    for (QAbstractScrollArea *view : transparent_views(_window)) {
        // Comes after the views' own sheets, such as the transcript's and the import editor's.
        // Setting a sheet on a view polishes its descendants too, which could lay colours over a
        // viewport palette cleared earlier.
        make_view_transparent(view);
    }
    _window.transcript_shared().refresh_transcript_speaker_chip_styles();
    if (auto *find_match_group = named<QFrame>(transcript_page, QStringLiteral("fileViewMatchGroup"))) {
        // The match group gives up its styled background and stays invisible as a frame, while the
        // zoom group below is given one together with a sheet built from the theme colours.
        find_match_group->setAttribute(Qt::WA_StyledBackground, false);
        set_sheet(find_match_group,
                  QStringLiteral("QFrame#fileViewMatchGroup { background: transparent; border: none; }"));
    }
    set_styled_sheet(named<QFrame>(transcript_page, QStringLiteral("fileViewZoomGroup")), zoom_group_qss(c));
}

// Lays the stored workspace sheet on the corpus card and the displayed page only, so a page that
// comes to the front later needs another call to receive it. With force false a root that already
// has the same sheet is not polished again. With pages_themed_after true the pages that have a
// theme of their own are left to it.
void Main::_apply_current_calm_workspace_theme_qss(bool force, bool pages_themed_after)
{
    const QString workspace_sheet = appearance_part()._appearance_area->calm_workspace_theme_qss().value_or(QString());
    // An unset sheet reads as empty, so a call before the first theme run ends here, as does one
    // made before the content stack exists or after it is gone.
    if (workspace_sheet.isEmpty() || controls().calm_content_stack.isNull()) {
        return;
    }
    const QString surface =
        appearance_part()._appearance_area->calm_workspace_surface().value_or(QStringLiteral("transparent"));
    // Index 0 of the content stack is the concordance page; for any other index the displayed page
    // is the current tab. The result may be null, which the loop skips.
    QWidget *page = controls().calm_content_stack->currentIndex() == 0 ? controls().calm_concordance_page.data()
                                                                       : tabWidget_Concordance->currentWidget();
    for (QWidget *root : {static_cast<QWidget *>(controls().calm_corpus_card.data()), page}) {
        if (root == nullptr) {
            continue;
        }
        // Composing a sheet its page theme replaces moments later would re-polish the
        // whole page once for nothing.
        if (pages_themed_after &&
            (root == controls().calm_concordance_page.data() || root == controls().calm_sequences_page.data() ||
             root == controls().calm_statistics_page.data())) {
            // With the concordance page displayed and pages_themed_after true, for instance, the
            // corpus card gets its new sheet now while the page is only asked to repaint.
            root->update();
            continue;
        }
        QString sheet;
        // The surface rule selects the root by object name, so an unnamed root goes without it; an
        // empty name would leave a selector that matches nothing. The rule stands first, so that a
        // later rule of equal weight in the workspace sheet overrides it.
        if (!root->objectName().isEmpty()) {
            sheet = QStringLiteral("QWidget#") + root->objectName() + QStringLiteral(" { background:") + surface +
                    QStringLiteral("; border:none; }\n");
        }
        sheet += workspace_sheet;
        // A page's own rules go last so that they win over workspace rules of equal weight. A page
        // theme that has not been stored yet adds nothing.
        if (root == controls().calm_statistics_page.data()) {
            sheet += appearance_part()._appearance_area->statistics_theme_qss().value_or(QString());
        } else if (root == controls().calm_sequences_page.data()) {
            sheet += appearance_part()._appearance_area->sequences_theme_qss().value_or(QString());
        } else if (root == controls().calm_concordance_page.data()) {
            sheet += appearance_part()._appearance_area->concordance_theme_qss().value_or(QString());
        }
        if (force || root->styleSheet() != sheet) {
            // Replaces the root's whole sheet, so anything set directly on the root before is
            // lost, including the sheet a page got while the window was hidden.
            root->setStyleSheet(sheet);
        }
        root->update();
    }
    if (!controls().calm_workspace_body.isNull()) {
        // The body lies behind the card and the page and is repainted even when neither of their
        // sheets changed.
        controls().calm_workspace_body->update();
    }
}
