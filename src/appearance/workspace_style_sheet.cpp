/*
 * Turns one set of theme colours into Qt style sheet text: a large sheet for the whole workspace,
 * and small sheets meant for single widgets. Short helpers build declarations, rule() joins them
 * with selectors into a StyleRule, and write_style_rules turns a list of rules into text. The
 * workspace sheet is first_part followed by second_part, and order counts, since Qt lets the later
 * of two equally specific rules win. A widget's own sheet beats an inherited one whatever the
 * specificity, so a look that appears in both has to be changed in both. Nothing is stored between
 * calls.
 */
#include "appearance/workspace_style_sheet.h"

#include "appearance/colour_blending.h"
#include "appearance/quiet_glass_rules.h"
#include "appearance/style_rules.h"

#include <QColor>

namespace veldran::appearance {

namespace {

using Q = QString;
using L = QStringList;

// Makes an ordinary rule from selectors and declarations and leaves the third member of StyleRule
// empty. The declarations are passed on in the order given, and that order matters: border:none
// resets all four sides, so a border-bottom or border-right has to come after it in the list.
StyleRule rule(const L &selectors, const L &declarations) { return StyleRule{selectors, declarations, Q()}; }

// These helpers put the colour text into the declaration as it stands, so a name, a #rrggbb value
// or an rgba(...) form will do as long as Qt style sheets accept it. No semicolon is added, since
// the declarations are list entries and not finished text.
Q bg(const Q &colour) { return QStringLiteral("background:") + colour; }
Q fg(const Q &colour) { return QStringLiteral("color:") + colour; }
// The shorthand sets width, style and colour of all four sides at once. Where the resting rule
// also uses line(), a focus or hover rule with another colour keeps the 1px width, so the content
// of the widget does not shift when the state changes.
Q line(const Q &colour) { return QStringLiteral("border:1px solid ") + colour; }

// Shared declarations, built during static initialisation. The functions here should run after
// that, from main onwards, and not from a static initialiser in another file, which could find
// these strings not yet constructed.
const Q CLEAR = QStringLiteral("background:transparent");
const Q NO_BORDER = QStringLiteral("border:none");
const Q W400 = QStringLiteral("font-weight:400");
const Q W500 = QStringLiteral("font-weight:500");
const Q PAD0 = QStringLiteral("padding:0");

Q size(int px) { return QStringLiteral("font-size:%1px").arg(px); }
Q radius(int px) { return QStringLiteral("border-radius:%1px").arg(px); }

// The same selector with each suffix.
L each(const L &selectors, const Q &suffix)
{
    // The suffix lands at the very end of each selector, so on a descendant selector it qualifies
    // the last widget: "QWidget#calmSidebarPage QPushButton" with ":hover" reacts to the button
    // being hovered, not the page. Order and count stay the same, and an empty list gives an empty
    // list.
    L out;
    for (const Q &selector : selectors) {
        out << selector + suffix;
    }
    return out;
}

// Shared by the workspace sheet and transcript_edit_button_qss, so that a change here reaches
// both. The states follow the base rule in the order hover, pressed, disabled. Hover and pressed
// carry the same specificity and a pressed button is normally hovered as well, so pressed has to
// come later or the hover fill would hide it.
StyleRules transcript_edit_button_rules(const WorkspaceThemeColours &c)
{
    // Whenever the accent fill changes, the text colour is worked out again from that same fill:
    // the 108 or 120 passed to darker_name appears once for bg and once for ink_on in a rule, and
    // both have to be changed together.
    const Q button = QStringLiteral("QPushButton#editFileViewTranscriptButton");
    return {
        rule({button}, {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(9),
                        QStringLiteral("padding:0 12px"), size(12), W400}),
        rule({button + ":hover"}, {bg(darker_name(c.accent_name, 108)), ink_on(darker_name(c.accent_name, 108))}),
        rule({button + ":pressed"}, {bg(darker_name(c.accent_name, 120)), ink_on(darker_name(c.accent_name, 120))}),
        rule({button + ":disabled"}, {bg(c.header), fg(c.muted)}),
    };
}

// Gathers the colours that quiet_glass_control_qss needs. The parameters come as aurora, light,
// but the struct takes light first and aurora second; as both are bool, a swap would compile and
// silently select the wrong look.
QuietGlassColours quiet_colours(const WorkspaceThemeColours &c, bool aurora, bool light)
{
    // The braces fill by position, so a field added to or moved in QuietGlassColours must be
    // matched here. The seven colours after the two flags are all text, and the compiler would not
    // notice two of them trading places.
    const QuietGlassColours quiet{light,   aurora,   c.accent_name, c.selected, c.ink,
                                  c.muted, c.border, c.group_fill,  c.header};
    return quiet;
}

// From the workspace shell to the tab pane.
StyleRules first_part(const WorkspaceThemeColours &c)
{
    const Q find_buttons[] = {QStringLiteral("QToolButton#fileViewFindPrevious"),
                              QStringLiteral("QToolButton#fileViewFindNext")};
    // The zoom buttons and the find arrows differ at rest but share one hover rule, made by adding
    // the two lists together. The disabled rule is made for the find arrows alone.
    const L zoom{QStringLiteral("QToolButton#fileViewZoomOut"), QStringLiteral("QToolButton#fileViewZoomReset"),
                 QStringLiteral("QToolButton#fileViewZoomIn")};
    const L find{find_buttons[0], find_buttons[1]};
    // Used as a prefix for the rules of the view's parts. The space at the start of "
    // QScrollBar:vertical" makes it a descendant selector; without it the text would run into the
    // object name and the rule would miss the scroll bar.
    const Q file_view = QStringLiteral("QPlainTextEdit#label_text_FileView");
    // The speaker list has a thinner scroll bar than the text view: 5px wide with a radius of 2px,
    // against 6px with 3px. Both radii stay within half the width, so the two corners at an end of
    // the handle fit side by side.
    const Q speaker_scroll = QStringLiteral("QScrollArea#calmTranscriptSpeakerScroll");
    // Unlike the text view, which selects in the accent, the editor selects in c.selected with
    // c.selected_ink. These two colours belong together, as do the accent and on_accent; mixing
    // the pairs could put text on a fill where it cannot be read.
    const Q import_editor = QStringLiteral("QPlainTextEdit#calmImportEditor");
    const L go_to_line{QStringLiteral("QPushButton#calmTranscriptGoToLine"),
                       QStringLiteral("QPushButton#calmTranscriptClear")};

    // An object name weighs more than any number of type names, so a rule such as
    // QLabel#calmTranscriptInspectorTitle with its 14px text holds against the plain QLabel rule
    // of second_part, which asks for 12px and comes later. The same goes for
    // QLineEdit#fileViewFindField, whose radius of 9px is not cut to the 7px of the general field
    // rule. That field needs its own focus rule for the same reason: the general one has no object
    // name and loses to the resting border set here.
    StyleRules rules{
        // Workspace shell, body and search card.
        rule({QStringLiteral("QFrame#calmWorkspaceShell")}, {CLEAR, NO_BORDER, fg(c.ink)}),
        rule({QStringLiteral("QWidget#calmWorkspaceBody")},
             {bg(c.surface), NO_BORDER, fg(c.ink), QStringLiteral("border-bottom-right-radius:12px")}),
        rule({QStringLiteral("QFrame#calmSearchCard")},
             {bg(c.sidebar_glass), line(c.sidebar_glass_border), radius(12)}),
        // Transcript workspace frames paint themselves.
        rule({QStringLiteral("QFrame#calmTranscriptWorkspace")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmTranscriptDocumentCard"), QStringLiteral("QFrame#calmTranscriptInspector")},
             {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmTranscriptDivider")}, {CLEAR, NO_BORDER}),
        // Find bar, match group and zoom group.
        rule({QStringLiteral("QFrame#fileViewFindBar")}, {CLEAR, NO_BORDER, QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QLineEdit#fileViewFindField")},
             {bg(c.field), fg(c.ink), line(c.transcript_find_border), radius(9), QStringLiteral("padding:4px 10px"),
              size(12), W400}),
        rule({QStringLiteral("QLineEdit#fileViewFindField[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)}),
        rule({QStringLiteral("QLabel#fileViewFindCount")}, {CLEAR, fg(c.header_ink), NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QCheckBox#fileViewFindCaseSensitive"), QStringLiteral("QCheckBox#fileViewFindWholeWord")},
             {CLEAR, fg(c.header_ink), NO_BORDER, QStringLiteral("spacing:5px"), size(12), W400}),
        rule({QStringLiteral("QFrame#fileViewMatchGroup")}, {CLEAR, NO_BORDER}),
        // The arrows are small and drawn paler than their ink: in the headings' ink, as the
        // workspace's other chevrons, where the muted grey read 2.6:1.
        rule(find, {CLEAR, fg(c.header_ink), NO_BORDER, radius(3), QStringLiteral("padding:3px"), W400}),
        rule(zoom, {CLEAR, fg(c.muted), NO_BORDER, radius(7), PAD0, W400}),
        rule(each(find + zoom, QStringLiteral(":hover")), {bg(c.header), fg(c.ink)}),
        rule(each(find, QStringLiteral(":disabled")), {fg(c.border)}),
        rule({QStringLiteral("QFrame#fileViewZoomGroup")}, {bg(c.card), line(c.overview_border), radius(9)}),
        // Go-to-line and clear.
        rule(go_to_line, {bg(c.glass_control), fg(c.header_ink), line(c.sidebar_glass_border), radius(9),
                          QStringLiteral("padding:0 8px"), size(12), W400}),
        rule(each(go_to_line, QStringLiteral(":hover")), {bg(c.glass_control), fg(c.ink), line(c.accent_name)}),
        rule({QStringLiteral("QPushButton#calmTranscriptGoToLine:disabled")}, {CLEAR, fg(c.border), line(c.border)}),
        // Transcript text view.
        rule({file_view}, {CLEAR, fg(c.ink), NO_BORDER, QStringLiteral("selection-background-color:") + c.accent_name,
                           QStringLiteral("selection-color:") + c.on_accent, PAD0, W400}),
        rule({file_view + QStringLiteral(" QWidget#qt_scrollarea_viewport")}, {CLEAR, NO_BORDER}),
        rule({file_view + QStringLiteral(" QScrollBar:vertical")},
             {CLEAR, QStringLiteral("width:6px"), QStringLiteral("margin:2px 0")}),
        rule({file_view + QStringLiteral(" QScrollBar::handle:vertical")},
             {bg(c.muted), NO_BORDER, radius(3), QStringLiteral("min-height:28px")}),
        rule({file_view + QStringLiteral(" QScrollBar::add-line"), file_view + QStringLiteral(" QScrollBar::sub-line")},
             {QStringLiteral("width:0"), QStringLiteral("height:0"), CLEAR, NO_BORDER}),
        rule({file_view + QStringLiteral(" QScrollBar::add-page"), file_view + QStringLiteral(" QScrollBar::sub-page")},
             {CLEAR}),
        // Transcript inspector.
        rule({QStringLiteral("QLabel#calmTranscriptInspectorTitle")},
             {CLEAR, fg(c.accent_text), NO_BORDER, size(14), W500, PAD0}),
        rule({QStringLiteral("QLabel#calmTranscriptInspectorSubtitle")},
             {CLEAR, fg(c.muted), NO_BORDER, size(10), W400, QStringLiteral("padding:2px 0 0 0")}),
        rule({QStringLiteral("QLabel#calmTranscriptInspectorSection"),
              QStringLiteral("QLabel#calmTranscriptSpeakersHeading")},
             {CLEAR, fg(c.muted), NO_BORDER, size(9), W500, PAD0}),
        rule({QStringLiteral("QFrame#calmTranscriptStatisticRow")},
             {CLEAR, NO_BORDER, QStringLiteral("border-bottom:1px solid ") + c.overview_divider}),
        rule({QStringLiteral("QLabel#calmTranscriptStatisticName")},
             {CLEAR, fg(c.header_ink), NO_BORDER, size(12), W400, PAD0}),
        rule({QStringLiteral("QLabel#calmTranscriptStatisticValue")},
             {CLEAR, fg(c.ink), NO_BORDER, size(12), W400, PAD0}),
        rule({speaker_scroll, QStringLiteral("QWidget#calmTranscriptSpeakerChipHost")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QLabel#calmTranscriptSpeakerChip")},
             {bg(c.speaker_chip_fill), fg(c.result_action_accent), line(c.speaker_chip_border), radius(8), size(10),
              W400, QStringLiteral("padding:0 7px")}),
        rule({speaker_scroll + QStringLiteral(" QScrollBar:vertical")},
             {CLEAR, QStringLiteral("width:5px"), QStringLiteral("margin:1px 0")}),
        rule({speaker_scroll + QStringLiteral(" QScrollBar::handle:vertical")},
             {bg(c.muted), NO_BORDER, radius(2), QStringLiteral("min-height:22px")}),
        rule({speaker_scroll + QStringLiteral(" QScrollBar::add-line"),
              speaker_scroll + QStringLiteral(" QScrollBar::sub-line")},
             {QStringLiteral("height:0"), CLEAR, NO_BORDER}),
        rule({speaker_scroll + QStringLiteral(" QScrollBar::add-page"),
              speaker_scroll + QStringLiteral(" QScrollBar::sub-page")},
             {CLEAR}),
    };
    // The list is closed and reopened around this call because the shared rules come as a finished
    // StyleRules list, which a brace list of single rules could not take in.
    rules += transcript_edit_button_rules(c);
    // A sidebar tab that is checked and hovered matches both state rules with equal weight, so
    // :checked has to stay below :hover for the selected fill to hold. In the same way
    // calmActiveSelectionReset:pressed follows its :hover. The rules under QWidget#calmSidebarPage
    // reach plain buttons and labels through their ancestor, and the object name in that prefix
    // lets them win over the general QLabel rule, giving 13px muted text instead of 12px in c.ink.
    rules += StyleRules{
        // Import workspace.
        rule({QStringLiteral("QLabel#calmImportFieldLabel")},
             {CLEAR, fg(c.header_ink), NO_BORDER, size(14), W400, PAD0}),
        rule({QStringLiteral("QLabel#calmImportTranscriptLabel")},
             {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, PAD0}),
        rule({QStringLiteral("QLineEdit#calmImportName")},
             {bg(c.field), fg(c.ink), line(c.transcript_find_border), radius(9), QStringLiteral("padding:4px 10px"),
              size(13), W400}),
        rule({QStringLiteral("QLineEdit#calmImportName[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)}),
        rule({QStringLiteral("QPushButton#calmImportClear")}, {radius(7), QStringLiteral("padding:2px")}),
        rule({QStringLiteral("QPushButton#calmImportSubmit")},
             {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(9), QStringLiteral("padding:0 14px"),
              size(13), QStringLiteral("font-weight:normal")}),
        rule({QStringLiteral("QPushButton#calmImportSubmit:hover")},
             {bg(darker_name(c.accent_name, 108)), ink_on(darker_name(c.accent_name, 108))}),
        rule({QStringLiteral("QPushButton#calmImportSubmit:pressed")},
             {bg(darker_name(c.accent_name, 120)), ink_on(darker_name(c.accent_name, 120))}),
        rule({QStringLiteral("QFrame#calmImportEditorCard")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmImportToolbar")},
             {bg(c.table_top_surface), NO_BORDER, QStringLiteral("border-top-left-radius:11px"),
              QStringLiteral("border-top-right-radius:11px")}),
        rule({QStringLiteral("QFrame#calmImportDivider")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmImportFooter")},
             {bg(c.table_top_surface), NO_BORDER, QStringLiteral("border-bottom-left-radius:11px"),
              QStringLiteral("border-bottom-right-radius:11px")}),
        rule({QStringLiteral("QLabel#calmImportTime"), QStringLiteral("QLabel#calmImportWordCount")},
             {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, PAD0}),
        rule({import_editor},
             {bg(c.card), fg(c.ink), NO_BORDER, QStringLiteral("selection-background-color:") + c.selected,
              QStringLiteral("selection-color:") + c.selected_ink, PAD0, size(13), W400}),
        rule({import_editor + QStringLiteral(" QScrollBar:vertical")},
             {CLEAR, QStringLiteral("width:6px"), QStringLiteral("margin:2px 0")}),
        rule({import_editor + QStringLiteral(" QScrollBar:horizontal")},
             {CLEAR, QStringLiteral("height:6px"), QStringLiteral("margin:0 2px")}),
        rule({import_editor + QStringLiteral(" QScrollBar::handle")},
             {bg(c.muted), NO_BORDER, radius(3), QStringLiteral("min-width:28px"), QStringLiteral("min-height:28px")}),
        rule({import_editor + QStringLiteral(" QScrollBar::handle:hover")}, {bg(c.ink)}),
        rule({import_editor + QStringLiteral(" QScrollBar::add-line"),
              import_editor + QStringLiteral(" QScrollBar::sub-line")},
             {QStringLiteral("width:0"), QStringLiteral("height:0"), CLEAR, NO_BORDER}),
        rule({import_editor + QStringLiteral(" QScrollBar::add-page"),
              import_editor + QStringLiteral(" QScrollBar::sub-page")},
             {CLEAR}),
        // Query control, match control, search options and marker limit.
        rule({QStringLiteral("QFrame#calmQueryControl")}, {bg(c.field), line(c.border), radius(8)}),
        rule({QStringLiteral("QFrame#calmQueryControl[focused=\"true\"]")}, {line(c.accent_name)}),
        rule({QStringLiteral("QFrame#calmMatchControl")}, {bg(c.card), line(c.border), radius(8)}),
        rule({QStringLiteral("QFrame#calmSearchOptions")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QWidget#calmMarkerLimitControl")}, {bg(c.group_fill), line(c.border), radius(9)}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton")},
             {radius(7), QStringLiteral("padding:2px 9px"), size(12), W400}),
        rule({QStringLiteral("QPushButton#calmSearchOptionButton[calmIconOnly=\"true\"]")},
             {QStringLiteral("padding:2px")}),
        rule({QStringLiteral("QLabel#calmMarkerLimitLabel")}, {CLEAR, fg(c.muted), NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QSpinBox#calmMarkerLimitSpin")},
             {CLEAR, fg(c.ink), NO_BORDER, radius(7), QStringLiteral("padding:0 8px"), size(12), W400}),
        rule({QStringLiteral("QSpinBox#calmMarkerLimitSpin[keyboardFocus=\"true\"]:focus")}, {bg(c.header), NO_BORDER}),
        // Results card, corpus card and active selection card.
        rule({QStringLiteral("QFrame#calmResultsCard")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmCorpusCard")},
             {bg(c.sidebar_glass), line(c.sidebar_glass_border), radius(12)}),
        rule({QStringLiteral("QFrame#calmCorpusListStack")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QWidget#calmSidebarColumn")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmActiveSelectionCard")},
             {bg(c.sidebar_glass), line(c.sidebar_glass_border), radius(12)}),
        rule({QStringLiteral("QLabel#calmActiveSelectionTitle")},
             {CLEAR, fg(c.muted), NO_BORDER, size(10), W400, PAD0}),
        rule({QStringLiteral("QLabel#calmActiveSelectionCount")}, {CLEAR, fg(c.ink), NO_BORDER, size(13), W400, PAD0}),
        rule({QStringLiteral("QLabel#calmActiveSelectionPreview")},
             {CLEAR, fg(c.muted), NO_BORDER, size(13), W400, PAD0}),
        rule({QStringLiteral("QToolButton#calmActiveSelectionReset")},
             {CLEAR, fg(c.muted), NO_BORDER, radius(6), PAD0, size(18), W400}),
        rule({QStringLiteral("QToolButton#calmActiveSelectionReset:hover")}, {CLEAR, fg(c.ink)}),
        rule({QStringLiteral("QToolButton#calmActiveSelectionReset:pressed")}, {CLEAR, fg(c.selected_ink)}),
        // Sidebar selector and tabs.
        rule({QStringLiteral("QFrame#calmSidebarSelector")}, {bg(c.glass_group), NO_BORDER, radius(9)}),
        rule({QStringLiteral("QPushButton#calmSidebarTab")},
             {CLEAR, fg(c.muted), NO_BORDER, radius(7), QStringLiteral("padding:2px 3px"), size(13), W400}),
        rule({QStringLiteral("QPushButton#calmSidebarTab:hover")}, {fg(c.ink), bg(c.header)}),
        rule({QStringLiteral("QPushButton#calmSidebarTab:checked")}, {fg(c.header_ink), bg(c.selected), W400}),
        rule({QStringLiteral("QFrame#calmSidebarStack"), QStringLiteral("QWidget#calmSidebarPage")},
             {CLEAR, NO_BORDER}),
        // Sidebar pages: a muted order row keeps its one-pixel line, painted transparent.
        rule({QStringLiteral("QFrame[calmSidebarOrderRow=\"true\"]")},
             {CLEAR, NO_BORDER, QStringLiteral("border-bottom:1px solid ") + c.border}),
        rule({QStringLiteral("QFrame[calmSidebarOrderRow=\"true\"][calmDividerMuted=\"true\"]")},
             {QStringLiteral("border-bottom-color:transparent")}),
        rule({QStringLiteral("QWidget#calmSidebarPage QPushButton")},
             {CLEAR, fg(c.muted), line(c.border), radius(7), QStringLiteral("padding:2px 7px"), size(13), W400}),
        rule({QStringLiteral("QWidget#calmSidebarPage QPushButton:hover")}, {bg(c.header), fg(c.ink)}),
        rule({QStringLiteral("QWidget#calmSidebarPage QLabel")}, {CLEAR, fg(c.muted), NO_BORDER, size(13), W400}),
        rule({QStringLiteral("QLabel#calmCorpusEmptyState")},
             {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, QStringLiteral("padding:18px")}),
        rule({QStringLiteral("QWidget#calmSidebarPage QToolButton")}, {CLEAR, fg(c.muted), NO_BORDER, radius(6), W400}),
        rule({QStringLiteral("QWidget#calmSidebarPage QToolButton:hover")}, {bg(c.header), fg(c.ink)}),
        // Sidebar footer and card titles.
        rule({QStringLiteral("QFrame#calmSidebarFooter")},
             {bg(c.glass_group), line(c.sidebar_list_border), radius(10)}),
        rule({QStringLiteral("QLabel#calmCardTitle")},
             {fg(c.ink), CLEAR, NO_BORDER, W400, size(14), QStringLiteral("margin:0"), PAD0}),
        rule({QStringLiteral("QFrame#calmSidebarFooter QLabel#calmGroupName")},
             {fg(c.muted), CLEAR, NO_BORDER, size(10), W400, QStringLiteral("padding:0 2px")}),
        // The concordance page, the scope pill and the tab pane.
        rule({QStringLiteral("QWidget#calmConcordancePage"), QStringLiteral("QStackedWidget#calmContentStack")},
             {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmScopePill")}, {bg(c.selected), NO_BORDER, radius(8)}),
        rule({QStringLiteral("QToolButton#calmScopeDetails"), QStringLiteral("QToolButton#calmScopeArrow")},
             {fg(c.selected_ink), CLEAR, NO_BORDER, size(12), W400, PAD0}),
        rule({QStringLiteral("QToolButton#calmScopeDetails:hover")}, {fg(c.ink)}),
        rule({QStringLiteral("QToolButton#calmScopeArrow:hover"), QStringLiteral("QToolButton#calmScopeArrow:pressed")},
             {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QTabWidget::pane")}, {NO_BORDER, CLEAR}),
    };
    return rules;
}

// From the group boxes to the keyboard focus rings.
StyleRules second_part(const WorkspaceThemeColours &c)
{
    // Has no space at its end, unlike the two prefixes below, because it is also used whole: with
    // "::corner" for the list's own corner and with the keyboard focus suffix for its ring.
    // Widgets inside the list are reached by adding a space first, as in "
    // QScrollBar::handle:hover".
    const Q corpus_list = QStringLiteral("QFrame#calmCorpusCard QListWidget");
    // The space at the end is part of the value and makes what follows a descendant. The property
    // test limits these row header and corner button looks to a results table whose calmClipboard
    // property is true.
    const Q clipboard_table = QStringLiteral("QTableView#calmResultsTable[calmClipboard=\"true\"] ");
    // Adding this prefix also adds the weight of a second object name. A result action inside the
    // bar therefore takes the 30px height of the rule that starts with it, even where
    // compactOrderAction asks for 22px: two object names outweigh one name and a property.
    const Q primary_actions = QStringLiteral("QFrame#calmWordListPrimaryActions ");
    // The push button and the menu button get one common look with a padding of 0 9px. A later
    // rule of equal weight then changes the menu button to 0 20px 0 8px, and its
    // calmChevronVisible="false" form goes back to 0 9px. The menu button's padding would lose its
    // effect if that rule were moved above the common one.
    const L result_actions{QStringLiteral("QPushButton#calmResultAction"),
                           QStringLiteral("QToolButton#calmResultActionMenu")};
    // Matches when the dynamic property keyboardFocus is true and the widget has focus, so
    // whatever sets the property decides when a ring is shown. Qt does not look at a property
    // selector again by itself after a property change: the widget has to be polished anew. The
    // suffix adds the weight of a property and of a state, which lifts a ring rule over the
    // resting rule of the same selector.
    const Q keyboard_focus = QStringLiteral("[keyboardFocus=\"true\"]:focus");
    // A border value without its property name, because it is used for border, border-top and
    // border-bottom alike.
    const Q divider_line = QStringLiteral("1px solid ") + c.structural_divider;
    const Q row_rule = QStringLiteral("border-bottom:1px solid ") + c.overview_row_divider;
    // Builds the rule of one overview label. With ruled set, the bottom line goes in after
    // border:none, as the other way round it would be wiped out. For example,
    // wordListOverviewComparisonMetric with 12, W400 and true gives a transparent background, the
    // muted colour, no border, a 1px bottom line, font-size:12px and font-weight:400;
    // wordListOverviewValue with 13 and false gets no such line. The lambda captures by reference
    // and must not outlive this call.
    auto overview_label = [&](const Q &name, const Q &colour, int px, const Q &weight, bool ruled) {
        L declarations{CLEAR, fg(colour), NO_BORDER};
        if (ruled) {
            declarations << row_rule;
        }
        declarations << size(px) << weight;
        return rule({QStringLiteral("QLabel#") + name}, declarations);
    };

    // Rules with equal selectors build on each other here, so their order is part of the look.
    // QComboBox first gets padding 4px 9px from the general field rule and then
    // padding-right:22px, which leaves 9px on the left and 22px on the right.
    // wordListOverviewDistributionColumn first loses its border together with the Last column and
    // gets its right line back in the next rule. The row divider lifts max-width to 16777215px,
    // Qt's largest widget size, and pins its height with a minimum and maximum of 1px.
    return StyleRules{
        // Group boxes and generic input fields.
        rule({QStringLiteral("QGroupBox")}, {fg(c.ink), bg(c.glass_panel), line(c.sidebar_glass_border), radius(12),
                                             QStringLiteral("margin-top:8px"), QStringLiteral("padding-top:8px")}),
        rule({QStringLiteral("QGroupBox::title")},
             {QStringLiteral("subcontrol-origin:margin"), QStringLiteral("left:12px"), QStringLiteral("padding:0 4px"),
              bg(c.glass_panel), fg(c.ink)}),
        rule({QStringLiteral("QLineEdit"), QStringLiteral("QComboBox"), QStringLiteral("QSpinBox")},
             {bg(c.field), fg(c.ink), line(c.border), radius(7), QStringLiteral("padding:4px 9px"), size(12), W400}),
        rule({QStringLiteral("QLineEdit[calmSearchQuery=\"true\"]")}, {radius(8)}),
        rule({QStringLiteral("QLineEdit") + keyboard_focus, QStringLiteral("QComboBox") + keyboard_focus},
             {line(c.accent_name)}),
        rule({QStringLiteral("QComboBox")}, {QStringLiteral("min-height:22px"), QStringLiteral("padding-right:22px")}),
        rule({QStringLiteral("QComboBox::drop-down")}, {NO_BORDER, QStringLiteral("width:20px")}),
        // The query clear button.
        rule({QStringLiteral("QToolButton#calmQueryClear")},
             {CLEAR, fg(c.muted), NO_BORDER, radius(7), PAD0, size(18), W400}),
        rule({QStringLiteral("QToolButton#calmQueryClear:hover")}, {bg(c.header), fg(c.ink)}),
        rule({QStringLiteral("QToolButton#calmQueryClear:pressed")}, {bg(c.selected), fg(c.selected_ink)}),
        // Tables: the result cards own the rounded fill, so result tables stay square.
        rule({QStringLiteral("QTableWidget"), QStringLiteral("QTableView")},
             {bg(c.card), fg(c.ink), QStringLiteral("alternate-background-color:") + c.field, NO_BORDER, radius(11),
              QStringLiteral("gridline-color:") + c.border, QStringLiteral("selection-background-color:") + c.selected,
              QStringLiteral("selection-color:") + c.selected_ink, QStringLiteral("outline:none"), size(13)}),
        rule({QStringLiteral("QTableView#calmResultsTable"), QStringLiteral("QTableView#calmSequenceTable")},
             {CLEAR, QStringLiteral("alternate-background-color:transparent"), NO_BORDER,
              QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QHeaderView::section")},
             {bg(c.table_header), fg(c.header_ink), NO_BORDER, QStringLiteral("border-right:1px solid ") + c.border,
              QStringLiteral("border-bottom:1px solid ") + c.border, QStringLiteral("padding:4px 6px"), size(13),
              W400}),
        rule({clipboard_table + QStringLiteral("QHeaderView#calmClipboardRowHeader")},
             {bg(c.table_header), NO_BORDER, QStringLiteral("border-right:1px solid ") + c.border}),
        rule({clipboard_table + QStringLiteral("QHeaderView#calmClipboardRowHeader::section")},
             {CLEAR, fg(c.header_ink), NO_BORDER, QStringLiteral("border-bottom:1px solid ") + c.border,
              QStringLiteral("padding:4px 5px"), size(13), W400}),
        rule({clipboard_table + QStringLiteral("QTableCornerButton::section")},
             {bg(c.table_header), NO_BORDER, QStringLiteral("border-right:1px solid ") + c.border,
              QStringLiteral("border-bottom:1px solid ") + c.border}),
        rule({QStringLiteral("QWidget#calmClipboardTableFooter")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#calmClipboardGutterExtension")}, {CLEAR, NO_BORDER}),
        // Lists, and the lists of the corpus card.
        rule({QStringLiteral("QListWidget")}, {CLEAR, fg(c.ink), NO_BORDER, QStringLiteral("outline:none"), size(13)}),
        rule({QStringLiteral("QListWidget::item")},
             {radius(7), QStringLiteral("padding:4px 7px"), QStringLiteral("min-height:21px")}),
        rule({QStringLiteral("QFrame#calmCorpusCard QListWidget[calmSidebarReadingCard=\"true\"]")},
             {bg(c.sidebar_list_surface), line(c.sidebar_list_border), radius(10), QStringLiteral("padding:4px"),
              QStringLiteral("margin:0")}),
        rule({QStringLiteral("QFrame#calmCorpusCard QListWidget[calmSidebarReadingCard=\"true\"]::item")},
             {NO_BORDER, QStringLiteral("padding:3px 5px"), QStringLiteral("margin:0"),
              QStringLiteral("min-height:21px"), W400}),
        rule({QStringLiteral("QListWidget::item:hover")}, {bg(c.header)}),
        rule({QStringLiteral("QListWidget::item:selected")},
             {bg(c.selected), fg(c.selected_ink), QStringLiteral("font-weight:600")}),
        rule({corpus_list + QStringLiteral(" QScrollBar:vertical")},
             {CLEAR, NO_BORDER, QStringLiteral("width:6px"), QStringLiteral("margin:2px 0")}),
        rule({corpus_list + QStringLiteral(" QScrollBar:horizontal")},
             {CLEAR, NO_BORDER, QStringLiteral("height:6px"), QStringLiteral("margin:0 2px")}),
        rule({corpus_list + QStringLiteral(" QScrollBar::handle:vertical")},
             {bg(c.sidebar_scroll_thumb), NO_BORDER, radius(3), QStringLiteral("min-height:28px")}),
        rule({corpus_list + QStringLiteral(" QScrollBar::handle:horizontal")},
             {bg(c.sidebar_scroll_thumb), NO_BORDER, radius(3), QStringLiteral("min-width:28px")}),
        rule({corpus_list + QStringLiteral(" QScrollBar::handle:hover")}, {bg(c.sidebar_scroll_hover)}),
        rule({corpus_list + QStringLiteral(" QScrollBar::add-line"),
              corpus_list + QStringLiteral(" QScrollBar::sub-line")},
             {QStringLiteral("width:0"), QStringLiteral("height:0"), CLEAR, NO_BORDER}),
        rule({corpus_list + QStringLiteral(" QScrollBar::add-page"),
              corpus_list + QStringLiteral(" QScrollBar::sub-page")},
             {CLEAR}),
        rule({corpus_list + QStringLiteral("::corner")}, {CLEAR, NO_BORDER}),
        // The search and generate buttons; the generate button's disabled look is its own sheet's.
        rule({QStringLiteral("QPushButton#calmSearchButton")},
             {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(8), QStringLiteral("padding:5px 15px"),
              size(12), W400}),
        rule({QStringLiteral("QPushButton#calmSearchButton:hover")},
             {bg(darker_name(c.accent_name, 108)), ink_on(darker_name(c.accent_name, 108))}),
        rule({QStringLiteral("QPushButton#calmSearchButton:pressed")},
             {bg(darker_name(c.accent_name, 120)), ink_on(darker_name(c.accent_name, 120))}),
        rule({QStringLiteral("QPushButton#calmGenerateWordList")},
             {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(9), QStringLiteral("padding:0 13px"),
              size(13), QStringLiteral("font-weight:normal")}),
        rule({QStringLiteral("QPushButton#calmGenerateWordList:disabled")}, {QStringLiteral("opacity:.55")}),
        // Word list action bars, rule labels and the compare action.
        rule({QStringLiteral("QFrame#calmResultsActions"), QStringLiteral("QFrame#calmWordListPrimaryActions")},
             {bg(c.table_top_surface), NO_BORDER, QStringLiteral("border-bottom:") + divider_line,
              QStringLiteral("border-top-left-radius:12px"), QStringLiteral("border-top-right-radius:12px")}),
        rule({QStringLiteral("QFrame#calmWordListPrimaryActions")}, {QStringLiteral("border-bottom:") + divider_line}),
        rule({QStringLiteral("QFrame#calmWordListRuleActions")},
             {bg(c.structural_glass), NO_BORDER, QStringLiteral("border-top:") + divider_line,
              QStringLiteral("border-bottom:") + divider_line}),
        rule({QStringLiteral("QLabel#calmWordListHandlingLabel")},
             {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, QStringLiteral("padding:0 3px 0 2px")}),
        rule({QStringLiteral("QLabel#calmWordListStatusLabel")}, {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, PAD0}),
        rule({QStringLiteral("QLabel#calmWordListTimeLabel")}, {CLEAR, fg(c.muted), NO_BORDER, size(12), W400, PAD0}),
        rule({QStringLiteral("QFrame#calmWordRuleDivider")}, {bg(c.structural_divider), NO_BORDER}),
        rule({QStringLiteral("QPushButton#calmWordRuleButton")},
             {radius(8), QStringLiteral("padding:0 9px"), size(13), W400}),
        verbatim_rule(c.quiet_workspace_qss),
        rule({QStringLiteral("QPushButton#calmWordCompareAction")},
             {bg(c.glass_control), fg(c.header_ink), line(c.border), radius(8), QStringLiteral("padding:0 10px"),
              size(13), W400}),
        rule({QStringLiteral("QPushButton#calmWordCompareAction:hover")}, {bg(c.header), fg(c.ink)}),
        // The word list's filter and minimum frequency fields.
        rule({primary_actions + QStringLiteral("QLineEdit#word_list_filter_edit")},
             {bg(c.field), fg(c.ink), QStringLiteral("border:") + divider_line, radius(8),
              QStringLiteral("padding:0 27px 0 10px"), size(13), W400}),
        rule({primary_actions + QStringLiteral("QLineEdit#word_list_filter_edit") + keyboard_focus},
             {line(c.accent_name)}),
        rule({primary_actions + QStringLiteral("QSpinBox#word_list_min_frequency")},
             {bg(c.field), fg(c.ink), QStringLiteral("border:") + divider_line, radius(8),
              QStringLiteral("padding:0 10px"), size(13), W400}),
        rule({primary_actions + QStringLiteral("QSpinBox#word_list_min_frequency") + keyboard_focus},
             {line(c.accent_name)}),
        rule({primary_actions + QStringLiteral("QLineEdit#word_list_filter_edit QToolButton")},
             {CLEAR, fg(c.muted), NO_BORDER, PAD0}),
        rule({primary_actions + QStringLiteral("QLineEdit#word_list_filter_edit QToolButton:hover")},
             {bg(c.header), radius(5)}),
        // Selection label, context control and the word list's empty label.
        rule({QStringLiteral("QLabel#calmResultsSelectionLabel")}, {fg(c.muted), CLEAR, NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QToolButton#calmContextControl")},
             {CLEAR, fg(c.header_ink), line(c.border), radius(7), QStringLiteral("padding:0 20px 0 9px"),
              QStringLiteral("text-align:left"), size(12), W400}),
        rule({QStringLiteral("QToolButton#calmContextControl:hover")}, {bg(c.header), fg(c.ink)}),
        rule({QStringLiteral("QLabel#calmWordListEmptyLabel")}, {fg(c.muted), CLEAR, NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QLabel#calmWordListEmptyLabel[generationState=\"true\"]")}, {size(13), W400}),
        // Word list overview: containers.
        rule({QStringLiteral("QFrame#wordListOverview")}, {CLEAR, NO_BORDER, QStringLiteral("margin:0"), PAD0}),
        rule({QStringLiteral("QStackedWidget#wordListOverviewStack"), QStringLiteral("QWidget#wordListOverviewHeader"),
              QStringLiteral("QWidget#wordListOverviewSingle"), QStringLiteral("QWidget#wordListOverviewSingleContent"),
              QStringLiteral("QWidget#wordListOverviewComparison"), QStringLiteral("QWidget#wordListOverviewMetric"),
              QStringLiteral("QWidget#wordListOverviewHeroMetric"),
              QStringLiteral("QWidget#wordListOverviewProgressRow"),
              QStringLiteral("QWidget#wordListOverviewDistributionMeasure"),
              QStringLiteral("QWidget#wordListOverviewAverageItem")},
             {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#wordListOverviewAveragesRow")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QWidget#wordListOverviewProgressRow")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#wordListOverviewRuledRow")},
             {CLEAR, NO_BORDER, QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QFrame#wordListOverviewGroup")}, {CLEAR, NO_BORDER, QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QFrame#wordListOverviewAverages"),
              QStringLiteral("QFrame#wordListOverviewCoreComparison"),
              QStringLiteral("QFrame#wordListOverviewRelativeComparison")},
             {CLEAR, NO_BORDER, QStringLiteral("border-right:1px solid ") + c.overview_divider,
              QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QFrame#wordListOverviewDetails"),
              QStringLiteral("QFrame#wordListOverviewWithinComparison")},
             {CLEAR, NO_BORDER, QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QFrame#wordListOverviewDistributionColumn"),
              QStringLiteral("QFrame#wordListOverviewDistributionColumnLast")},
             {CLEAR, NO_BORDER, QStringLiteral("border-radius:0")}),
        rule({QStringLiteral("QFrame#wordListOverviewDistributionColumn")},
             {QStringLiteral("border-right:1px solid ") + c.overview_divider}),
        // Word list overview: titles, dividers, values, progress and comparison labels.
        overview_label(QStringLiteral("wordListOverviewGroupTitle"), c.overview_muted, 10, W400, false),
        overview_label(QStringLiteral("wordListOverviewTitle"), c.overview_muted, 14, W400, false),
        overview_label(QStringLiteral("label_word_list_current_scope"), c.result_action_accent, 10, W400, false),
        rule({QStringLiteral("QFrame#wordListOverviewDivider")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QFrame#wordListOverviewColumnDivider")},
             {bg(c.overview_divider), NO_BORDER, QStringLiteral("min-width:1px"), QStringLiteral("max-width:1px")}),
        rule({QStringLiteral("QFrame#wordListOverviewRowDivider")},
             {bg(c.overview_row_divider), NO_BORDER, QStringLiteral("min-width:0"),
              QStringLiteral("max-width:16777215px"), QStringLiteral("min-height:1px"),
              QStringLiteral("max-height:1px")}),
        overview_label(QStringLiteral("wordListOverviewPrimaryValue"), c.overview_ink, 25, W400, false),
        overview_label(QStringLiteral("wordListOverviewValue"), c.overview_ink, 13, W400, false),
        rule({QStringLiteral("QLabel#wordListOverviewLabel"), QStringLiteral("QLabel#wordListOverviewAverageLabel")},
             {CLEAR, fg(c.overview_muted), NO_BORDER, size(11), W400}),
        overview_label(QStringLiteral("wordListOverviewProgressLabel"), c.overview_muted, 11, W400, false),
        overview_label(QStringLiteral("wordListOverviewProgressValue"), c.overview_ink, 11, W400, false),
        overview_label(QStringLiteral("wordListOverviewAverageValue"), c.overview_ink, 12, W400, false),
        rule({QStringLiteral("QProgressBar#wordListOverviewProgress")},
             {bg(c.overview_track), NO_BORDER, radius(2), QStringLiteral("min-height:4px"),
              QStringLiteral("max-height:4px")}),
        rule({QStringLiteral("QProgressBar#wordListOverviewProgress::chunk")},
             {bg(c.accent_name), NO_BORDER, radius(2)}),
        overview_label(QStringLiteral("wordListOverviewComparisonSectionTitle"), c.overview_muted, 11, W500, false),
        overview_label(QStringLiteral("wordListOverviewComparisonColumnHeading"), c.overview_muted, 11, W400, true),
        overview_label(QStringLiteral("wordListOverviewComparisonMetric"), c.overview_muted, 12, W400, true),
        overview_label(QStringLiteral("wordListOverviewDistributionA"), c.result_action_accent, 12, W400, true),
        overview_label(QStringLiteral("wordListOverviewDistributionB"), c.comparison_b, 12, W400, true),
        overview_label(QStringLiteral("wordListOverviewDistributionSection"), c.overview_muted, 10, W500, true),
        overview_label(QStringLiteral("wordListOverviewComparisonDelta"), c.overview_muted, 12, W400, true),
        // The comparison key.
        rule({QStringLiteral("QWidget#calmComparisonKey")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QLabel#calmComparisonScopeA"), QStringLiteral("QLabel#calmComparisonScopeB")},
             {NO_BORDER, radius(7), QStringLiteral("padding:3px 8px"), size(10), W400}),
        rule({QStringLiteral("QLabel#calmComparisonScopeA")}, {bg(c.selected), fg(c.selected_ink)}),
        rule({QStringLiteral("QLabel#calmComparisonScopeB")}, {bg(c.header), fg(c.header_ink)}),
        rule({QStringLiteral("QLabel#calmComparisonVersus")}, {CLEAR, fg(c.muted), NO_BORDER, size(10), W400}),
        // Result actions.
        rule(result_actions, {bg(c.glass_control), fg(c.header_ink), line(c.sidebar_glass_border), radius(7),
                              QStringLiteral("min-height:25px"), QStringLiteral("max-height:25px"),
                              QStringLiteral("padding:0 9px"), size(12), W400}),
        rule({QStringLiteral("QPushButton#calmResultAction[compactOrderAction=\"true\"]")},
             {QStringLiteral("min-height:22px"), QStringLiteral("max-height:22px")}),
        rule(each(result_actions, QStringLiteral(":hover")), {bg(c.header), fg(c.ink)}),
        rule(each(result_actions, QStringLiteral(":disabled")), {fg(c.muted), CLEAR}),
        rule({QStringLiteral("QPushButton#calmResultAction[destructive=\"true\"]:enabled")}, {fg(c.header_ink)}),
        rule({QStringLiteral("QPushButton#calmResultAction[destructive=\"true\"]:hover")},
             {fg(c.result_action_accent), bg(c.header)}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu::menu-indicator")}, {QStringLiteral("image:none")}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu")}, {QStringLiteral("padding:0 20px 0 8px")}),
        rule({QStringLiteral("QToolButton#calmResultActionMenu[calmChevronVisible=\"false\"]")},
             {QStringLiteral("padding:0 9px")}),
        rule({primary_actions + QStringLiteral("QPushButton#calmResultAction")},
             {QStringLiteral("min-height:30px"), QStringLiteral("max-height:30px"), radius(8)}),
        // Search status, order stack, generic labels, check boxes and menus.
        rule({QStringLiteral("QWidget#calmSearchStatus")}, {CLEAR, NO_BORDER, fg(c.muted), size(12), W400}),
        rule({QStringLiteral("QStackedWidget#calmOrderStack"), QStringLiteral("QWidget#calmOrderPage")},
             {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QLabel"), QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton")},
             {fg(c.ink), CLEAR, size(12), W400}),
        rule({QStringLiteral("QCheckBox")}, {QStringLiteral("spacing:5px")}),
        rule({QStringLiteral("QMenu")}, {bg(c.sidebar_reading), fg(c.ink), line(c.sidebar_glass_border), radius(8),
                                         QStringLiteral("padding:5px"), size(12)}),
        rule({QStringLiteral("QMenu::item")}, {QStringLiteral("padding:6px 22px 6px 10px"), radius(5)}),
        rule({QStringLiteral("QMenu::item:selected")}, {bg(c.selected), fg(c.selected_ink)}),
        // Scroll bars.
        rule({QStringLiteral("QScrollBar:vertical")},
             {CLEAR, QStringLiteral("width:8px"), QStringLiteral("margin:3px 1px")}),
        rule({QStringLiteral("QScrollBar::handle:vertical")},
             {bg(c.muted), QStringLiteral("min-height:28px"), radius(4)}),
        rule({QStringLiteral("QScrollBar::add-line:vertical"), QStringLiteral("QScrollBar::sub-line:vertical")},
             {QStringLiteral("height:0")}),
        rule({QStringLiteral("QScrollBar:horizontal")},
             {CLEAR, QStringLiteral("height:8px"), QStringLiteral("margin:1px 3px")}),
        rule({QStringLiteral("QScrollBar::handle:horizontal")},
             {bg(c.muted), QStringLiteral("min-width:28px"), radius(4)}),
        rule({QStringLiteral("QScrollBar::add-line:horizontal"), QStringLiteral("QScrollBar::sub-line:horizontal")},
             {QStringLiteral("width:0")}),
        // Keyboard focus rings.
        rule(each({QStringLiteral("QPushButton#calmSearchOptionButton"),
                   QStringLiteral("QPushButton#calmWordRuleButton"),
                   QStringLiteral("QPushButton#calmWordCompareAction"), QStringLiteral("QPushButton#calmResultAction"),
                   QStringLiteral("QToolButton#calmResultActionMenu"), QStringLiteral("QToolButton#calmContextControl"),
                   QStringLiteral("QToolButton#calmQueryClear"), QStringLiteral("QToolButton#calmActiveSelectionReset"),
                   QStringLiteral("QPushButton#calmSidebarTab"), QStringLiteral("QWidget#calmSidebarPage QPushButton")},
                  keyboard_focus),
             {QStringLiteral("border:2px solid ") + c.accent_name}),
        rule(each({QStringLiteral("QPushButton#calmSearchButton"), QStringLiteral("QPushButton#calmGenerateWordList"),
                   QStringLiteral("QPushButton#calmGenerateSequences")},
                  keyboard_focus),
             {QStringLiteral("border:2px solid ") + c.on_accent}),
        rule(each({QStringLiteral("QTableView#calmResultsTable"), QStringLiteral("QTableView#calmSequenceTable"),
                   QStringLiteral("QTableView#calmStatisticsTable"), corpus_list,
                   QStringLiteral("QPlainTextEdit#calmImportEditor"),
                   QStringLiteral("QPlainTextEdit#label_text_FileView")},
                  keyboard_focus),
             {line(c.accent_name)}),
    };
}

}  // namespace

// Needs c to be filled in, including quiet_workspace_qss, which second_part places in the middle
// of its list. Where that text and the rules here weigh the same, the rules before it give way and
// the ones after it win, so its place should not be changed without checking both sides.
QString workspace_style_sheet(const WorkspaceThemeColours &c)
{
    // The plus joins the two lists into one before writing. General rules for plain types such as
    // QLabel, QMenu and QScrollBar stand in the second part; rules that name an object hold
    // against them even from the first part, but two rules of equal weight are settled by this
    // order.
    return write_style_rules(first_part(c) + second_part(c));
}

QString transcript_edit_button_qss(const WorkspaceThemeColours &c)
{
    // The same four rules stand in the workspace sheet. As text of their own they can be set on
    // the button itself, where they take precedence over inherited sheets.
    return write_style_rules(transcript_edit_button_rules(c));
}

// ---- Own sheets set before the workspace sheet ----------------------------------------------

QString hidden_page_qss(const QString &selector, const QString &workspace_surface)
{
    return write_style_rules({rule({selector}, {bg(workspace_surface), NO_BORDER})});
}

QString hidden_tab_widget_qss(const QString &workspace_surface)
{
    // The pane is a sub-control with a background and border of its own, so styling the tab widget
    // alone would leave the pane's frame as it was. The workspace sheet makes QTabWidget::pane
    // transparent; this sheet fills the pane of one named tab widget with the workspace colour
    // instead.
    return write_style_rules(
        {rule({QStringLiteral("QTabWidget#tabWidget_Concordance")}, {bg(workspace_surface), NO_BORDER}),
         rule({QStringLiteral("QTabWidget#tabWidget_Concordance::pane")}, {bg(workspace_surface), NO_BORDER})});
}

QString sidebar_viewport_qss(const QString &background)
{
    // Plain declarations with no selector and no braces. Qt applies such a sheet to the widget it
    // is set on and to that widget's children as well, so the background also reaches child
    // widgets that have no closer rule.
    return QStringLiteral("background:") + background + QStringLiteral("; border:none;");
}

// The general field rule asks for a 7px radius and 12px text; this sheet gives 9px and 13px. Set
// on the field itself it wins over the inherited rule, and as that goes for the border too, it
// also has to bring its own focus line.
QString sidebar_filter_qss(const WorkspaceThemeColours &c)
{
    return write_style_rules(
        {rule({QStringLiteral("QLineEdit")},
              {bg(c.field), fg(c.ink), line(c.border), radius(9), QStringLiteral("padding:4px 10px"), size(13), W400}),
         rule({QStringLiteral("QLineEdit[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)})});
}

// The workspace sheet gives fill, border and accent line to QFrame#calmQueryControl, so the field
// itself is transparent and borderless and has no focus rule of its own. Its 8px radius is the
// same as the control's.
QString query_field_qss(const WorkspaceThemeColours &c)
{
    return write_style_rules(
        {rule({QStringLiteral("QLineEdit[calmSearchQuery=\"true\"]")},
              {CLEAR, fg(c.ink), NO_BORDER, radius(8), QStringLiteral("padding:4px 9px"), size(12), W400})});
}

// The two combo boxes' drop-down keeps their text clear of the chevron: a right padding as
// wide again came off the text's room too, and cut the longest entry.
QString match_combo_qss(const WorkspaceThemeColours &c)
{
    // The style's own arrow is removed by image:none with zero size, while the drop-down keeps
    // 27px of room on the right. The focus rule replaces border:none with a 1px line; its property
    // and state give it more weight than the resting rule.
    return write_style_rules(
        {rule({QStringLiteral("QComboBox#calmMatchCombo")},
              {CLEAR, fg(c.header_ink), NO_BORDER, radius(8), QStringLiteral("padding:4px 4px 4px 9px"), size(12),
               W400}),
         rule({QStringLiteral("QComboBox#calmMatchCombo::drop-down")}, {NO_BORDER, QStringLiteral("width:27px")}),
         rule({QStringLiteral("QComboBox#calmMatchCombo::down-arrow")},
              {QStringLiteral("image:none"), QStringLiteral("width:0"), QStringLiteral("height:0")}),
         // The combo's own sheet outranks every other: its focus ring is drawn here.
         rule({QStringLiteral("QComboBox#calmMatchCombo[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)})});
}

// ---- Own sheets set after the workspace sheet -----------------------------------------------

QString disabled_accent_fill(const QString &accent_name)
{
    // Takes the accent apart to give it an alpha value. #3366cc becomes rgba(51,102,204,128), and
    // 128 of 255 is about half opaque. Text that QColor cannot read gives an invalid colour whose
    // parts are zero, so the result would be half-transparent black and not an error.
    const QColor accent(accent_name);
    // Qt style sheets take this alpha on a scale up to 255, unlike CSS on the web, where it runs
    // from 0 to 1. All three numbers go into one arg call, which fills the places in a single
    // pass.
    return QStringLiteral("rgba(%1,%2,%3,128)")
        .arg(QString::number(accent.red()), QString::number(accent.green()), QString::number(accent.blue()));
}

// Makes the own sheet of a result action button, with type selectors and no object name. Hover and
// disabled change border-color alone and keep the 1px solid line of the resting rule. The
// destructive rules carry a property test on top of the state and so outweigh :pressed: a pressed
// destructive button takes its fill from :pressed but its text colour from its own rules.
QString result_action_button_qss(const WorkspaceThemeColours &c, bool aurora, bool light)
{
    // Aurora uses fixed, partly see-through fills for its two modes; 218 of 255 is about 85
    // percent opaque and 214 about 84. Outside aurora the button has no fill at rest, and light
    // makes no difference.
    const Q fill =
        aurora ? Q::fromLatin1(light ? "rgba(248,251,255,218)" : "rgba(52,63,96,214)") : QStringLiteral("transparent");
    // The red, green and blue parts of these two aurora fills are written out again in hover_fill
    // below, without the alpha of 246. Change both together, or the destructive text will be
    // fitted to a colour that is not the one drawn.
    const Q hover = aurora ? Q::fromLatin1(light ? "rgba(225,236,255,246)" : "rgba(67,80,120,246)") : c.header;
    // A destructive action's accent read on the hover fill itself, which in aurora is a shade
    // off the roles the accent text was fitted to.
    const QColor hover_fill = aurora ? (light ? QColor(225, 236, 255) : QColor(67, 80, 120)) : QColor(c.header);
    // Fits the accent text to the hover fill as if that fill were opaque. Aurora asks for a
    // contrast of 5.6, the other styles for LEGIBLE_TEXT_CONTRAST. name() gives #rrggbb, which
    // drops any alpha.
    const Q destructive_hover =
        legible_on(QColor(c.result_action_accent), {hover_fill}, aurora ? 5.6 : LEGIBLE_TEXT_CONTRAST).name();
    // The destructive :hover has to follow the destructive :enabled. Both weigh the same and a
    // hovered enabled button matches both, so in the reverse order the header ink would hide the
    // fitted colour.
    return write_style_rules({
        rule({QStringLiteral("QPushButton")}, {bg(fill), fg(c.header_ink), line(c.sidebar_glass_border), radius(8),
                                               QStringLiteral("padding:0 10px"), size(12), W400}),
        rule({QStringLiteral("QPushButton:hover")},
             {bg(hover), fg(c.ink), QStringLiteral("border-color:") + c.accent_name}),
        rule({QStringLiteral("QPushButton:pressed")}, {bg(c.selected), fg(c.selected_ink)}),
        rule({QStringLiteral("QPushButton:disabled")}, {bg(aurora ? c.glass_group : QStringLiteral("transparent")),
                                                        fg(c.muted), QStringLiteral("border-color:") + c.border}),
        rule({QStringLiteral("QPushButton[destructive=\"true\"]:enabled")}, {fg(c.header_ink)}),
        rule({QStringLiteral("QPushButton[destructive=\"true\"]:hover")}, {fg(destructive_hover)}),
    });
}

// The workspace sheet also has rules for this button, and this sheet, set on the button itself,
// overrides them. It sets no padding or font size, so the 0 14px and 13px of the workspace rule
// can still apply. The disabled and focus looks have no counterpart among the rules for this
// button in first_part.
QString import_submit_qss(const WorkspaceThemeColours &c)
{
    const Q button = QStringLiteral("QPushButton#calmImportSubmit");
    const Q hover = darker_name(c.accent_name, 108);
    const Q pressed = darker_name(c.accent_name, 120);
    // The focus ring survives hovering although :hover sets border:none, because the ring's
    // selector has a property more. Its colour is on_accent, since the accent itself would vanish
    // against the accent fill. The disabled fill is half transparent, so it blends with what lies
    // behind, and its text is muted and not worked out with ink_on.
    return write_style_rules({
        rule({button}, {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(9), W400}),
        rule({button + ":hover"}, {bg(hover), ink_on(hover), NO_BORDER}),
        rule({button + ":pressed"}, {bg(pressed), ink_on(pressed), NO_BORDER}),
        rule({button + "[keyboardFocus=\"true\"]:focus"}, {QStringLiteral("border:2px solid ") + c.on_accent}),
        rule({button + ":disabled"}, {bg(disabled_accent_fill(c.accent_name)), fg(c.muted), NO_BORDER}),
    });
}

QString generate_button_qss(const WorkspaceThemeColours &c)
{
    const Q hover = darker_name(c.accent_name, 108);
    const Q pressed = darker_name(c.accent_name, 120);
    // Disabled text is white at 210 of 255, about 82 percent opaque, whatever the accent or mode;
    // import_submit_qss uses c.muted at that place. The focus rule needs its property test to
    // outweigh the border:none of the hover and pressed rules, so that the ring stays while the
    // button is used.
    return write_style_rules({
        rule({QStringLiteral("QPushButton")}, {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(9),
                                               QStringLiteral("padding:0 13px"), size(13), W400}),
        rule({QStringLiteral("QPushButton:hover")}, {bg(hover), ink_on(hover), NO_BORDER}),
        rule({QStringLiteral("QPushButton:pressed")}, {bg(pressed), ink_on(pressed), NO_BORDER}),
        rule({QStringLiteral("QPushButton[keyboardFocus=\"true\"]:focus")},
             {QStringLiteral("border:2px solid ") + c.on_accent}),
        rule({QStringLiteral("QPushButton:disabled")},
             {bg(disabled_accent_fill(c.accent_name)), QStringLiteral("color:rgba(255,255,255,210)"), NO_BORDER}),
    });
}

QString import_clear_qss(const WorkspaceThemeColours &c, bool aurora, bool light)
{
    // Two pieces of text joined into one sheet. quiet_glass_control_qss is given the bare object
    // name without #, while the rule added here needs the full selector. The radius of 7px and
    // padding of 2px come last so that they win over equally weighted rules in front of them.
    return quiet_glass_control_qss({QStringLiteral("calmImportClear")}, quiet_colours(c, aurora, light)) +
           write_style_rules(
               {rule({QStringLiteral("QPushButton#calmImportClear")}, {radius(7), QStringLiteral("padding:2px")})});
}

QString overview_row_divider_qss(const WorkspaceThemeColours &c)
{
    // Equal minimum and maximum height pin the divider to one pixel. The colour is the one the
    // workspace sheet uses for QFrame#wordListOverviewRowDivider, so a new colour belongs in the
    // theme and not in either place.
    return QStringLiteral("background-color: ") + c.overview_row_divider +
           QStringLiteral("; border: none; min-height: 1px; max-height: 1px;");
}

QString overview_progress_qss(const WorkspaceThemeColours &c)
{
    // Same numbers as the workspace rules for QProgressBar#wordListOverviewProgress: a 4px high
    // bar with a 2px radius, half its height, which rounds the ends fully. The chunk has a
    // background and radius of its own, as rounding the bar does not clip the filled part.
    return write_style_rules({
        rule({QStringLiteral("QProgressBar")}, {QStringLiteral("background-color:") + c.overview_track,
                                                QStringLiteral("border: none"), QStringLiteral("border-radius: 2px"),
                                                QStringLiteral("min-height: 4px"), QStringLiteral("max-height: 4px")}),
        rule({QStringLiteral("QProgressBar::chunk")},
             {QStringLiteral("background-color:") + c.accent_name, QStringLiteral("border: none"),
              QStringLiteral("border-radius: 2px")}),
    });
}

QString overview_comparison_label_qss(const WorkspaceThemeColours &c, const QString &foreground,
                                      const QString &font_size)
{
    // No selector here either, so the declarations apply to the label they are set on. border:
    // none has to stand before border-bottom, or the ruled line would be reset. foreground and
    // font_size go in unchecked, so font_size needs its unit: "12px" and not "12".
    return QStringLiteral("background: transparent; border: none; border-bottom: 1px solid ") + c.overview_row_divider +
           QStringLiteral("; color: ") + foreground + QStringLiteral("; font-size: ") + font_size +
           QStringLiteral("; font-weight: 400;");
}

QString context_popover_qss(const WorkspaceThemeColours &c)
{
    // A checked unit keeps the selected look under the mouse, because :checked comes after :hover
    // and the two weigh the same.
    const Q unit = QStringLiteral("QPushButton#calmContextUnit");
    // The popover frame is transparent and borderless, so this sheet draws no background for it.
    // The spin box shows its focus line through the same keyboardFocus property as the workspace
    // sheet; the line replaces a border of equal width, so the number does not move when focus
    // arrives.
    return write_style_rules({
        rule({QStringLiteral("QFrame#calmContextPopover")}, {CLEAR, NO_BORDER}),
        rule({QStringLiteral("QLabel#calmContextHeading")}, {CLEAR, fg(c.muted), NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QLabel#calmContextPopoverLabel")}, {CLEAR, fg(c.muted), NO_BORDER, size(12), W400}),
        rule({QStringLiteral("QFrame#calmContextUnitSelector")}, {bg(c.group_fill), NO_BORDER, radius(8)}),
        rule({unit}, {CLEAR, fg(c.muted), NO_BORDER, radius(7), QStringLiteral("padding:0 7px"), size(13), W400}),
        rule({unit + ":hover"}, {bg(c.header), fg(c.ink)}),
        rule({unit + ":checked"}, {bg(c.selected), fg(c.selected_ink)}),
        rule({QStringLiteral("QSpinBox#calmContextValue")},
             {bg(c.field), fg(c.ink), line(c.border), radius(8), QStringLiteral("padding:0 7px"), size(13), W400}),
        rule({QStringLiteral("QSpinBox#calmContextValue[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)}),
        rule({QStringLiteral("QPushButton#calmContextApply")},
             {bg(c.accent_name), ink_on(c.accent_name), NO_BORDER, radius(8), QStringLiteral("padding:0 11px"),
              size(12), W400}),
        rule({QStringLiteral("QPushButton#calmContextApply:hover")},
             {bg(darker_name(c.accent_name, 108)), ink_on(darker_name(c.accent_name, 108))}),
        rule({QStringLiteral("QPushButton#calmContextReset")},
             {CLEAR, fg(c.muted), NO_BORDER, radius(8), QStringLiteral("padding:0 8px"), size(12), W400}),
        rule({QStringLiteral("QPushButton#calmContextReset:hover")}, {bg(c.header), fg(c.ink)}),
    });
}

QString scope_details_list_qss(const WorkspaceThemeColours &c)
{
    // Hover and selection share one rule, so a hovered row looks the same as a selected one. The
    // scroll bar rules need no prefix, because a sheet set on the list also applies to the widgets
    // inside it. The 7px bar takes a 3px radius, within half of its width; the zero height takes
    // away the arrow buttons at both ends, and the transparent page areas let the background show
    // through.
    return write_style_rules({
        rule({QStringLiteral("QListWidget")}, {CLEAR, fg(c.ink), NO_BORDER, QStringLiteral("outline:none"),
                                               QStringLiteral("padding:1px"), size(12), W400}),
        rule({QStringLiteral("QListWidget::item")}, {CLEAR, NO_BORDER, radius(6), QStringLiteral("padding:4px 7px")}),
        rule({QStringLiteral("QListWidget::item:hover"), QStringLiteral("QListWidget::item:selected")},
             {bg(c.selected), fg(c.selected_ink)}),
        rule({QStringLiteral("QScrollBar:vertical")},
             {CLEAR, NO_BORDER, QStringLiteral("width:7px"), QStringLiteral("margin:2px 0")}),
        rule({QStringLiteral("QScrollBar::handle:vertical")},
             {bg(c.muted), NO_BORDER, radius(3), QStringLiteral("min-height:24px")}),
        rule({QStringLiteral("QScrollBar::add-line:vertical"), QStringLiteral("QScrollBar::sub-line:vertical")},
             {QStringLiteral("height:0"), NO_BORDER}),
        rule({QStringLiteral("QScrollBar::add-page:vertical"), QStringLiteral("QScrollBar::sub-page:vertical")},
             {CLEAR}),
    });
}

QString transcript_view_qss(const WorkspaceThemeColours &c)
{
    // Repeats the colours of the text view's rule in first_part, including the pairing of accent
    // fill with on_accent text for the selection. The two should be kept alike, since this one
    // wins where it is set on the view.
    return write_style_rules({rule({QStringLiteral("QPlainTextEdit#label_text_FileView")},
                                   {CLEAR, fg(c.ink), QStringLiteral("border:0px"),
                                    QStringLiteral("selection-background-color:") + c.accent_name,
                                    QStringLiteral("selection-color:") + c.on_accent, PAD0, W400})});
}

// The three measures are put in as text and need their units, for example "9px", "4px 10px" and
// "12px", which give border-radius:9px, padding:4px 10px and font-size:12px.
QString filter_field_qss(const WorkspaceThemeColours &c, const QString &selector, const QString &radius_text,
                         const QString &padding, const QString &font_size)
{
    // The focus suffix is added to the end of selector, so pass a single selector and not a comma
    // list. With "QLineEdit#a, QLineEdit#b" the suffix would reach the second field alone, and the
    // first would have the accent line all the time.
    return write_style_rules(
        {rule({selector},
              {bg(c.field), fg(c.ink), line(c.transcript_find_border), QStringLiteral("border-radius:") + radius_text,
               QStringLiteral("padding:") + padding, QStringLiteral("font-size:") + font_size, W400}),
         rule({selector + QStringLiteral("[keyboardFocus=\"true\"]:focus")}, {line(c.accent_name)})});
}

QString sequence_filter_mode_control_qss(const WorkspaceThemeColours &c)
{
    // This frame carries the fill, the line and the 8px radius; the combo box sheet below has the
    // same radius but is transparent and borderless, so one outline is drawn and not two.
    return write_style_rules({rule({QStringLiteral("QFrame#calmSequenceFilterModeControl")},
                                   {bg(c.field), fg(c.ink), line(c.transcript_find_border), radius(8)})});
}

// As the match combo box's: the drop-down alone keeps the text from the chevron.
QString sequence_filter_mode_combo_qss(const WorkspaceThemeColours &c)
{
    // The padding leaves 10px before the text and 4px after it, and the drop-down takes 25px on
    // the right, where the match combo box has 27px. As there, zero size and image:none remove the
    // arrow.
    return write_style_rules({
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode")},
             {CLEAR, fg(c.ink), NO_BORDER, radius(8), QStringLiteral("padding:0 4px 0 10px"), size(12), W400}),
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode::drop-down")},
             {CLEAR, NO_BORDER, QStringLiteral("width:25px")}),
        rule({QStringLiteral("QComboBox#calmSequenceFilterMode::down-arrow")},
             {QStringLiteral("image:none"), QStringLiteral("width:0"), QStringLiteral("height:0")}),
    });
}

QString import_editor_qss(const WorkspaceThemeColours &c)
{
    // The workspace rule gives this editor c.card as its background, but this sheet sets it
    // transparent and wins on the editor itself, so whatever lies behind the editor shows through.
    // The rules for its scroll bars are not repeated here and stay with the workspace sheet.
    return write_style_rules({rule({QStringLiteral("QPlainTextEdit#calmImportEditor")},
                                   {CLEAR, fg(c.ink), QStringLiteral("border:0px"),
                                    QStringLiteral("selection-background-color:") + c.selected,
                                    QStringLiteral("selection-color:") + c.selected_ink, PAD0, size(13), W400})});
}

QString top_bar_qss(const WorkspaceThemeColours &c, const QString &object_name, int corner_radius, bool bottom_rule)
{
    // Both places are marked %1, so one arg call fills them with the same number: 12 gives 12px on
    // the top left and 12px on the top right. Nothing is set for the bottom corners.
    const Q corners = QStringLiteral("border-top-left-radius:%1px;border-top-right-radius:%1px;").arg(corner_radius);
    // Carries its own semicolon because it is pasted between finished declarations. Without the
    // bottom line it leaves a blank line in the sheet, which has no effect.
    const Q rule_text =
        bottom_rule ? QStringLiteral("border-bottom:1px solid ") + c.structural_divider + QStringLiteral(";") : Q();
    // object_name goes directly behind "QFrame#", so it is passed bare, without the type or the #
    // sign. rule_text stands after border:none for the bottom line to survive. The text does not
    // go through write_style_rules, and its line breaks and indents are part of the returned
    // string.
    return QStringLiteral("\n            QFrame#") + object_name + QStringLiteral(" {\n                background:") +
           c.table_top_surface + QStringLiteral("; border:none;\n                ") + rule_text +
           QStringLiteral("\n                ") + corners + QStringLiteral("\n            }\n        ");
}

QString import_footer_qss(const WorkspaceThemeColours &c)
{
    // The same values as the footer rule in first_part; the two bottom corners are rounded by
    // 11px, the counterpart of the import toolbar's two top corners.
    return write_style_rules(
        {rule({QStringLiteral("QFrame#calmImportFooter")},
              {bg(c.table_top_surface), NO_BORDER, QStringLiteral("border-bottom-left-radius:11px"),
               QStringLiteral("border-bottom-right-radius:11px")})});
}

QString zoom_group_qss(const WorkspaceThemeColours &c)
{
    // Card fill, overview border and 9px radius match the QFrame#fileViewZoomGroup rule in
    // first_part, so a change to one belongs in the other as well. The object name in the selector
    // keeps the border off child widgets, which a sheet without a selector would also outline.
    return QStringLiteral("QFrame#fileViewZoomGroup { background-color: ") + c.card +
           QStringLiteral("; border: 1px solid ") + c.overview_border + QStringLiteral("; border-radius: 9px; }");
}

}  // namespace veldran::appearance
