/*
 * Composes the style sheet of one widget from its dark sheet, the current mode and the accent.
 * themed_stylesheet() is the entry point: it keeps the dark sheet or converts it to light, appends
 * the rules for that kind of widget, then the custom accent's rules, and runs the colour passes
 * over the whole text. Since the parts are joined in that order, a later rule beats an earlier one
 * of equal weight. The templates are written in fixed light colours, and the functions keep no
 * state: what they need comes in through the derivation, its targets and the widget.
 */
#include "window/appearance/component_style_sheets.h"
#include "window/core/window_display_forms.h"

#include "appearance/colour_blending.h"
#include "appearance/style_sheet_text.h"
#include "base/veldran_brand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>
#include <utility>

using veldran::appearance::AccentColors;
using veldran::appearance::upper_hex;

namespace {

// One rule block: its selectors, joined by ", ", and its declarations in order.
struct Block {
    // Both lists are views of arrays that live only until the end of the expression that wrote
    // them. A Block is therefore written inside the blocks_text() call and must not be stored for
    // later.
    std::initializer_list<const char *> selectors;
    // Values are QStrings so that one block can mix literals with colours computed at run time,
    // such as `base` in accent_component_style().
    std::initializer_list<std::pair<const char *, QString>> declarations;
};

// Each block on a line of its own, after a line break: "\nA, B { p: v; q: w; }".
QString blocks_text(std::initializer_list<Block> blocks)
{
    QString text;
    for (const Block &block : blocks) {
        // The leading break lets the result be appended straight to another sheet. For example,
        // selectors A and B with color red give "\nA, B { color: red; }", and an empty block list
        // gives an empty string.
        text += QLatin1Char('\n');
        bool first = true;
        for (const char *selector : block.selectors) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            text += QLatin1String(selector);
            first = false;
        }
        text += QStringLiteral(" {");
        for (const auto &[property, value] : block.declarations) {
            text += QLatin1Char(' ') + QLatin1String(property) + QStringLiteral(": ") + value + QLatin1Char(';');
        }
        text += QStringLiteral(" }");
    }
    return text;
}

// The placeholder three light templates write for the accent; it becomes the native
// accent, which the accent resolution then turns into `base`.
QString with_accent(QString text)
{
    return text.replace(QStringLiteral("__VELDRAN_ACCENT__"), QLatin1String(VELDRAN_ACCENT_COLOR));
}

using veldran::window_forms::holds;

// Matches only direct children of the tool bar; a button nested deeper in it does not count. The
// null test matters because a button without a parent would otherwise equal a tool bar that is not
// set, null against null, and be styled as one of its buttons.
bool is_tool_bar_button(const ComponentStyleTargets &targets, const QWidget *widget)
{
    return qobject_cast<const QToolButton *>(widget) != nullptr && targets.tool_bar != nullptr &&
           widget->parentWidget() == targets.tool_bar.data();
}

// True if the widget is of at least one of the listed classes. qobject_cast also accepts
// subclasses, so a QTableWidget passes as a QTableView; special cases must be tested before the
// general class.
template <typename... Classes>
bool is_one_of(const QWidget *widget)
{
    return ((qobject_cast<const Classes *>(widget) != nullptr) || ...);
}

// The pressed and checked states come after hover because a button held down is also hovered, and
// between rules of equal weight the later one wins.
QString tool_bar_button_template()
{
    return blocks_text({
        {{"QToolButton"}, {{"background-color", "transparent"}, {"color", "#202124"}, {"border", "none"}}},
        {{"QToolButton:hover"}, {{"background-color", "#E8C7D5"}, {"color", "#7D1F45"}}},
        {{"QToolButton:hover:pressed", "QToolButton:pressed", "QToolButton:open", "QToolButton:on",
          "QToolButton:checked"},
         {{"background-color", "#7D1F45"}, {"color", "#FFFFFF"}}},
    });
}

QString search_button_template()
{
    return with_accent(blocks_text({
        {{"QPushButton"},
         {{"background-color", "__VELDRAN_ACCENT__"},
          {"color", "white"},
          {"border", "none"},
          {"border-radius", "3px"},
          {"padding", "6px 18px"}}},
        {{"QPushButton:hover"}, {{"background-color", "#A9164E"}}},
        {{"QPushButton:disabled"}, {{"background-color", "#E4E6EB"}, {"color", "#989CA5"}}},
    }));
}

// The selectors carry the button's object name, which outweighs plain QPushButton rules. Rules
// meant to override these must carry it too, as those in accent_component_style() do.
QString transcript_edit_button_template()
{
    return with_accent(blocks_text({
        {{"QPushButton#editFileViewTranscriptButton"},
         {{"background-color", "#E4E6EB"},
          {"color", "#202124"},
          {"border", "none"},
          {"border-radius", "3px"},
          {"padding", "5px 12px"}}},
        {{"QPushButton#editFileViewTranscriptButton:hover"},
         {{"background-color", "__VELDRAN_ACCENT__"}, {"color", "white"}}},
        {{"QPushButton#editFileViewTranscriptButton:pressed"}, {{"background-color", "#A9164E"}, {"color", "white"}}},
        {{"QPushButton#editFileViewTranscriptButton:disabled"},
         {{"background-color", "#E4E6EB"}, {"color", "#989CA5"}}},
    }));
}

// Naming the two frames keeps the border and radius off their contents: QLabel and the list views
// derive from QFrame, so a bare QFrame selector would match them as well.
QString popover_frame_template()
{
    return blocks_text({
        {{"QFrame#scopePopover", "QFrame#fileViewSpeakersPopover"},
         {{"background-color", "#FFFFFF"}, {"border", "1px solid #C8CCD4"}, {"border-radius", "5px"}}},
    });
}

// Besides the rows, this restyles the vertical scroll bar: the line buttons shrink to zero height
// and the page areas lose their background, leaving a plain 10px track with its handle.
QString popover_list_template()
{
    return blocks_text({
        {{"QListWidget"},
         {{"background-color", "#FFFFFF"}, {"color", "#202124"}, {"border", "none"}, {"outline", "none"}}},
        {{"QListWidget::item"}, {{"padding", "3px 5px"}}},
        {{"QListWidget::item:hover"}, {{"background-color", "#F2D6E1"}, {"color", "#58152F"}}},
        {{"QScrollBar:vertical"},
         {{"border", "none"}, {"background", "#E4E6EB"}, {"width", "10px"}, {"margin", "0px"}}},
        {{"QScrollBar::handle:vertical"},
         {{"min-height", "20px"}, {"border", "none"}, {"border-radius", "4px"}, {"background-color", "#8F95A1"}}},
        {{"QScrollBar::add-line:vertical", "QScrollBar::sub-line:vertical"}, {{"height", "0px"}}},
        {{"QScrollBar::add-page:vertical", "QScrollBar::sub-page:vertical"}, {{"background", "none"}}},
    });
}

QString small_push_button_template()
{
    return blocks_text({
        {{"QPushButton"},
         {{"background-color", "#E4E6EB"},
          {"color", "#202124"},
          {"border", "1px solid #C8CCD4"},
          {"border-radius", "2px"}}},
        {{"QPushButton:hover"}, {{"background-color", "#E8C7D5"}}},
    });
}

// The alternate row colour equals the normal one, so rows look alike even in a table that
// alternates them. The corner button has its own rule because it is not a header section.
QString table_template()
{
    return blocks_text({
        {{"QTableView"},
         {{"background-color", "#ffffff"},
          {"alternate-background-color", "#ffffff"},
          {"color", "#202124"},
          {"gridline-color", "#D4D7DE"},
          {"border", "1px solid #D4D7DE"},
          {"selection-background-color", "#F2D6E1"},
          {"selection-color", "#58152F"}}},
        {{"QHeaderView::section"}, {{"background-color", "#E4E6EB"}, {"color", "#202124"}, {"border", "none"}}},
        {{"QTableView QTableCornerButton::section"}, {{"background-color", "#E4E6EB"}, {"border", "none"}}},
        {{"QScrollBar:horizontal", "QScrollBar:vertical"}, {{"background", "#E4E6EB"}, {"border", "none"}}},
        {{"QScrollBar::handle:horizontal", "QScrollBar::handle:vertical"},
         {{"background", "#8F95A1"}, {"border-radius", "4px"}}},
    });
}

QString list_template()
{
    return blocks_text({
        {{"QListWidget"}, {{"background-color", "#ffffff"}, {"color", "#202124"}, {"border", "1px solid #D4D7DE"}}},
        {{"QListWidget::item:selected"}, {{"background-color", "#F2D6E1"}, {"color", "#58152F"}}},
    });
}

QString text_field_template()
{
    return blocks_text({
        {{"QLineEdit", "QPlainTextEdit", "QTextEdit"},
         {{"background-color", "#ffffff"},
          {"color", "#202124"},
          {"border", "1px solid #D4D7DE"},
          {"selection-background-color", "#F2D6E1"},
          {"selection-color", "#58152F"}}},
    });
}

// A spin box's own edit field: the box draws its frame and fill and keeps its padding, and
// only the selection takes the text fields' colours.
QString spin_box_field_template()
{
    return blocks_text({
        {{"QLineEdit"},
         {{"background", "transparent"},
          {"border", "none"},
          {"padding", "0px"},
          {"selection-background-color", "#F2D6E1"},
          {"selection-color", "#58152F"}}},
    });
}

// The drop-down list is an item view below the box, so its colours are set here through a
// descendant selector rather than in a sheet of its own.
QString combo_box_template()
{
    return blocks_text({
        {{"QComboBox"},
         {{"background-color", "#FFFFFF"},
          {"color", "#202124"},
          {"border", "1px solid #C8CCD4"},
          {"border-radius", "3px"},
          {"padding", "5px 8px"}}},
        {{"QComboBox:hover"}, {{"border-color", "#8F95A1"}}},
        {{"QComboBox QAbstractItemView"},
         {{"background-color", "#FFFFFF"},
          {"color", "#202124"},
          {"selection-background-color", "#F2D6E1"},
          {"selection-color", "#58152F"}}},
    });
}

// The selected rule follows the hover rule, so a selected tab keeps the accent fill while the
// mouse is over it. accent_component_style() repeats this order.
QString tabs_template()
{
    return with_accent(blocks_text({
        {{"QTabWidget::pane"}, {{"background-color", "#F3F4F7"}, {"border", "none"}}},
        {{"QTabBar::tab"}, {{"background-color", "#E4E6EB"}, {"color", "#202124"}}},
        {{"QTabBar::tab:hover"}, {{"background-color", "#E8C7D5"}, {"color", "#58152F"}}},
        {{"QTabBar::tab:selected"}, {{"background-color", "__VELDRAN_ACCENT__"}, {"color", "white"}}},
    }));
}

// The QToolButton rules reach the buttons inside the bar. Direct child buttons also get
// tool_bar_button_template(), and in Qt a widget's own sheet beats its parent's, so where both set
// a property these rules decide only for buttons nested deeper.
QString tool_bar_template()
{
    return blocks_text({
        {{"QToolBar"}, {{"background-color", "#DDE1E7"}, {"color", "#202124"}, {"border", "none"}}},
        {{"QToolBar::separator"}, {{"background-color", "#BFC5CE"}, {"width", "1px"}}},
        {{"QToolButton"}, {{"color", "#202124"}}},
        {{"QToolButton:hover"}, {{"background-color", "#B13A69"}, {"color", "white"}}},
        {{"QToolButton:hover:pressed", "QToolButton:pressed", "QToolButton:open", "QToolButton:on"},
         {{"background-color", "#7D1F45"}, {"color", "white"}}},
    });
}

QString group_box_template()
{
    return blocks_text({
        {{"QGroupBox"}, {{"background-color", "#F3F4F7"}, {"color", "#202124"}, {"border", "1px solid #D4D7DE"}}},
        {{"QGroupBox::title"}, {{"color", "#202124"}, {"background", "#F3F4F7"}, {"background-color", "#F3F4F7"}}},
    });
}

QString spin_box_template()
{
    return blocks_text({
        {{"QSpinBox"}, {{"background-color", "#FFFFFF"}, {"color", "#202124"}, {"border", "1px solid #D4D7DE"}}},
    });
}

}  // namespace

// Returns a rule that clears the background of a label, check box or radio button, and an empty
// string for other widgets. The result is meant to be appended to `existing_style`: after "color:
// red;" or an empty sheet it is bare declarations, after "QLabel { color: red; }" it is a further
// QLabel block.
QString transparent_light_control_style(const QWidget *widget, const QString &existing_style)
{
    QString control;
    if (qobject_cast<const QLabel *>(widget) != nullptr) {
        control = QStringLiteral("QLabel");
    } else if (qobject_cast<const QCheckBox *>(widget) != nullptr) {
        control = QStringLiteral("QCheckBox");
    } else if (qobject_cast<const QRadioButton *>(widget) != nullptr) {
        control = QStringLiteral("QRadioButton");
    } else {
        return QString();
    }
    // Qt takes a sheet as a bare declaration list or as selector blocks, not reliably as a
    // mix, so the rule takes the form the sheet already has.
    if (existing_style.contains(QLatin1Char('{'))) {
        return QLatin1Char('\n') + control +
               QStringLiteral(" { background: transparent; background-color: transparent; }");
    }
    return QStringLiteral("\nbackground: transparent; background-color: transparent;");
}

// The first matching test decides, so the order is part of the behaviour: object names and listed
// widgets come first, then single known widgets, then classes. `widget` must not be null, since
// its name is read at once. `existing_style` only settles the form of the label, check box and
// radio button rules.
QString light_component_style(const ComponentStyleTargets &targets, const QWidget *widget,
                              const QString &existing_style)
{
    const QString name = widget->objectName();
    // Tested before the tool bar, so the zoom buttons keep this grey text wherever they are
    // placed.
    if (name == QLatin1String("fileViewZoomOut") || name == QLatin1String("fileViewZoomIn") ||
        name == QLatin1String("fileViewZoomReset")) {
        return QStringLiteral("QToolButton { color: #5F6368; }");
    }
    if (holds(targets.light_canvas_widgets, widget)) {
        return QStringLiteral("background-color: #F3F4F7; color: #202124;");
    }
    if (holds(targets.light_secondary_labels, widget)) {
        const QString transparent = transparent_light_control_style(widget, existing_style);
        // The text colour follows the same form as the transparent rule. A label whose sheet has
        // blocks gets two more QLabel blocks, while one with bare declarations gets "color:
        // #202124;" followed by the background declarations.
        if (existing_style.contains(QLatin1Char('{'))) {
            return transparent + QStringLiteral("\nQLabel { color: #202124; }");
        }
        return QStringLiteral("\ncolor: #202124;") + transparent;
    }
    if (is_one_of<QLabel, QCheckBox, QRadioButton>(widget)) {
        return transparent_light_control_style(widget, existing_style);
    }
    if (is_tool_bar_button(targets, widget)) {
        return tool_bar_button_template();
    }
    // Here and in the comparisons below, a target that is not set is null and matches nothing,
    // because `widget` is not null.
    if (widget == targets.btn_execute_search.data()) {
        return search_button_template();
    }
    if (widget == targets.btn_edit_file_view_transcript.data()) {
        return transcript_edit_button_template();
    }
    if (widget == targets.scope_popover.data() || widget == targets.file_view_speakers_popover.data()) {
        return popover_frame_template();
    }
    // These two lists must be caught before the QListWidget test further down, which would give
    // them the bordered list_template() instead.
    if (widget == targets.scope_details_list.data() || widget == targets.list_FileView_participants.data()) {
        return popover_list_template();
    }
    if (widget == targets.btn_update_context.data() || widget == targets.btn_update_context_words.data() ||
        widget == targets.btn_compare_word_lists.data()) {
        return small_push_button_template();
    }
    if (is_one_of<QTableView>(widget)) {
        return table_template();
    }
    if (is_one_of<QListWidget>(widget)) {
        return list_template();
    }
    // The parent test takes every kind of QAbstractSpinBox, not only QSpinBox. A field without a
    // parent fails the cast and gets the ordinary text field rules.
    if (is_one_of<QLineEdit, QPlainTextEdit, QTextEdit>(widget)) {
        // A spin box's own edit field is styled with its box: a text field's border and
        // padding inside it would take the room its prefix and value are sized for.
        if (qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()) != nullptr) {
            return spin_box_field_template();
        }
        return text_field_template();
    }
    if (is_one_of<QComboBox>(widget)) {
        return combo_box_template();
    }
    if (is_one_of<QTabWidget>(widget)) {
        return tabs_template();
    }
    if (is_one_of<QToolBar>(widget)) {
        return tool_bar_template();
    }
    if (is_one_of<QGroupBox>(widget)) {
        return group_box_template();
    }
    if (is_one_of<QSpinBox>(widget)) {
        return spin_box_template();
    }
    // Widgets matched by no test get no extra rules and keep the converted sheet as it is.
    return QString();
}

// Adds only selection, corner button and pressed or checked rules; everything else stays as the
// dark sheet has it. The selection colours come from the accent even when no custom accent is set,
// since the derivation carries an accent in either case.
QString dark_component_style(const ComponentStyleTargets &targets, const QWidget *widget, const AccentColors &accent)
{
    const QString selection = accent.pressed.name(QColor::HexRgb);
    const QString selection_text = accent.on_pressed.name(QColor::HexRgb);
    if (is_one_of<QTableView>(widget)) {
        return blocks_text({
            {{"QTableView"}, {{"selection-background-color", selection}, {"selection-color", selection_text}}},
            // Dark rules serve the dark mode only, so the dark corner colour stays as written.
            {{"QTableView QTableCornerButton::section"}, {{"background-color", "rgb(39, 44, 54)"}, {"border", "none"}}},
        });
    }
    if (is_one_of<QListWidget>(widget)) {
        return blocks_text(
            {{{"QListWidget::item:selected"}, {{"background-color", selection}, {"color", selection_text}}}});
    }
    // The bar and its direct buttons get the same rules. Under a custom accent,
    // accent_component_style() appends rules for the same states afterwards, and those win.
    if ((targets.tool_bar != nullptr && widget == targets.tool_bar.data()) || is_tool_bar_button(targets, widget)) {
        return blocks_text(
            {{{"QToolButton:pressed", "QToolButton:checked"}, {{"background-color", "#701437"}, {"color", "white"}}}});
    }
    return QString();
}

// Gives nothing without a custom accent, so the presets show the component rules alone. With one,
// the rules serve both modes and repeat the selectors of the earlier rules: they come later in the
// sheet, so they override those of equal weight. Each fill is set together with its own text
// colour, `base` with `on_active`, `hover` with `on_hover` and `pressed` with `on_pressed`.
QString accent_component_style(const StyleDerivation &derivation, const QWidget *widget)
{
    if (!derivation.state.custom_accent_color) {
        return QString();
    }
    const ComponentStyleTargets &targets = derivation.targets;
    const AccentColors &accent = derivation.accent;
    const QString base = upper_hex(accent.base);
    const QString hover = upper_hex(accent.hover);
    const QString pressed = upper_hex(accent.pressed);
    const QString on_active = upper_hex(accent.on_active);
    const QString on_hover = upper_hex(accent.on_hover);
    const QString on_pressed = upper_hex(accent.on_pressed);
    if (is_one_of<QTabWidget>(widget)) {
        return blocks_text({
            {{"QTabBar::tab:hover"}, {{"background-color", hover}, {"color", on_hover}}},
            {{"QTabBar::tab:selected"}, {{"background-color", base}, {"color", on_active}}},
        });
    }
    if ((targets.tool_bar != nullptr && widget == targets.tool_bar.data()) || is_tool_bar_button(targets, widget)) {
        // Among these three rules of equal weight the later wins: a checked button under the mouse
        // keeps `base`, and one held down takes `pressed`. Reordering them would let hover hide
        // the checked state.
        return blocks_text({
            {{"QToolButton:hover"}, {{"background-color", hover}, {"color", on_hover}}},
            {{"QToolButton:open", "QToolButton:on", "QToolButton:checked"},
             {{"background-color", base}, {"color", on_active}}},
            {{"QToolButton:pressed"}, {{"background-color", pressed}, {"color", on_pressed}}},
        });
    }
    if (widget == targets.btn_execute_search.data()) {
        // The plain QPushButton rule weighs less than the light template's :disabled rule, so in
        // light mode a disabled search button still gets its grey fill although this block comes
        // later.
        return blocks_text({
            {{"QPushButton"}, {{"background-color", base}, {"color", on_active}}},
            {{"QPushButton:hover"}, {{"background-color", hover}, {"color", on_hover}}},
            {{"QPushButton:pressed"}, {{"background-color", pressed}, {"color", on_pressed}}},
        });
    }
    if (widget == targets.btn_edit_file_view_transcript.data()) {
        // The object name is needed here, because a plain QPushButton:hover would lose to the
        // template's named selectors. No resting rule is added, as the button stays neutral until
        // it is hovered or pressed.
        return blocks_text({
            {{"QPushButton#editFileViewTranscriptButton:hover"}, {{"background-color", hover}, {"color", on_hover}}},
            {{"QPushButton#editFileViewTranscriptButton:pressed"},
             {{"background-color", pressed}, {"color", on_pressed}}},
        });
    }
    return QString();
}

// `dark_style` is the starting point in both modes, so a widget's dark sheet is the one to keep as
// the source: passing in a sheet returned from here would append the component rules a second
// time.
QString themed_stylesheet(const StyleDerivation &derivation, const QString &dark_style, const QWidget *widget)
{
    QString sheet;
    // Only exactly "light" takes the light branch; any other mode is treated as dark, the same
    // reading known_mode() gives.
    if (derivation.state.appearance_mode == QLatin1String("light")) {
        sheet = veldran::appearance::light_stylesheet(dark_style);
        // The component rules are chosen from the already converted sheet, the one they are
        // appended to, so the block or bare form matches the text they join.
        sheet += light_component_style(derivation.targets, widget, sheet);
    } else {
        sheet = dark_style + dark_component_style(derivation.targets, widget, derivation.accent);
    }
    // Appended after the component rules of either branch, which is what lets a custom accent
    // override them.
    sheet += accent_component_style(derivation, widget);
    // The accent pass runs over the joined text, so it covers the templates' fixed accent as well
    // as the widget's own sheet. The white text pass comes second and works on the resolved
    // colours; run first, it would see the templates' accent instead of the one finally shown.
    return veldran::appearance::with_readable_white_text(
        veldran::appearance::apply_accent_to_stylesheet(sheet, derivation.accent));
}
