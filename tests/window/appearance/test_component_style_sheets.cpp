/*
 * Checks, string for string, the style sheet text that the appearance rules give for each kind of
 * widget. A data slot names a widget, its inputs and the expected text. The slot it feeds builds a
 * new Fixture for the row, looks the widget up by name and compares the result. The light, dark
 * and accent rules are first tested alone, where they return only the text to add. The live_sheets
 * rows then run themed_stylesheet, which joins the steps: the dark sheet is converted for light
 * mode, the rules are appended, and the accent placeholders are replaced.
 */
#include "window/appearance/component_style_sheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using veldran::appearance::AppearanceState;

namespace {

// A window holding one widget of every kind the rules tell apart, with the named ones
// registered as targets.
struct Fixture {
    // Declared first because members are initialised in declaration order and the pointers below
    // need it as their parent. It is also destroyed last and deletes its children, so nothing here
    // is deleted by hand.
    QWidget window;
    QToolBar *tool_bar = new QToolBar(&window);
    // Being a child of the tool bar is the one thing that sets this button apart from
    // loose_tool_button. Neither is registered as a target or has an object name, yet the rows
    // expect different sheets for them.
    QToolButton *tool_bar_button = new QToolButton(tool_bar);
    QToolButton *loose_tool_button = new QToolButton(&window);
    QWidget *canvas = new QWidget(&window);
    QLabel *secondary = new QLabel(&window);
    QPushButton *search = new QPushButton(&window);
    QPushButton *edit_transcript = new QPushButton(&window);
    QFrame *popover = new QFrame(&window);
    // A child of the window, not of the popover, so its special rule has to come from being
    // registered in targets and not from where it sits.
    QListWidget *popover_list = new QListWidget(&window);
    QPushButton *update_context = new QPushButton(&window);
    QPushButton *zoom = new QPushButton(&window);
    ComponentStyleTargets targets;

    Fixture()
    {
        // The one object name set in the fixture. The button is a QPushButton and is also listed
        // among the canvas widgets below, so the zoom row shows that the name wins over both class
        // and group.
        zoom->setObjectName(QStringLiteral("fileViewZoomIn"));
        targets.light_canvas_widgets = {canvas, zoom};
        targets.light_secondary_labels = {secondary};
        targets.tool_bar = tool_bar;
        targets.btn_execute_search = search;
        targets.btn_edit_file_view_transcript = edit_transcript;
        targets.scope_popover = popover;
        targets.scope_details_list = popover_list;
        targets.btn_update_context = update_context;
    }

    // Builds the input that the dark, accent and live tests share. The accent colours are worked
    // out from the same state that is passed on, so mode, style and accent must all be set before
    // accent_colors runs.
    StyleDerivation derivation(const QString &mode, const QString &accent = QString(),
                               const QString &style = QStringLiteral("calm")) const
    {
        AppearanceState state;
        state.appearance_mode = mode;
        state.visual_style = style;
        // An empty accent leaves the state's own default in place, which the rows call the native
        // accent. Storing the empty string instead would make it look like a custom choice.
        if (!accent.isEmpty()) {
            state.custom_accent_color = accent;
        }
        return StyleDerivation{state, veldran::appearance::accent_colors(state), targets};
    }
};

}  // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data. A renamed test loses its rows unless its data slot is renamed with it.
class TestComponentStyleSheets : public QObject {
    Q_OBJECT

private slots:
    void light_rules_data();
    void light_rules();
    void transparent_rule_takes_the_sheet_form();
    void dark_rules_data();
    void dark_rules();
    void accent_rules_data();
    void accent_rules();
    void live_sheets_data();
    void live_sheets();
};

// Rows stream their values in column order, and QFETCH finds them by column name and type, so a
// new column has to be added in the same place in every row. The existing column is the sheet the
// widget already has; it shapes the answer but is not repeated in it.
void TestComponentStyleSheets::light_rules_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a zoom button, whatever its class and group") << "zoom"
                                                                 << ""
                                                                 << "QToolButton { color: #5F6368; }";
    // Unlike most of the expected texts, this one and the zoom button's start without a newline.
    // The comparison is exact, so adding one for uniformity would fail the row.
    QTest::newRow("canvas") << "canvas"
                            << ""
                            << "background-color: #F3F4F7; color: #202124;";
    // Two rules meet here, the secondary colour and the transparent background. A bare declaration
    // list gets bare declarations, because a selector block appended to it would not parse as one
    // sheet.
    QTest::newRow("secondary label, declaration list")
        << "secondary"
        << "font-size: 12px;"
        << "\ncolor: #202124;\nbackground: transparent; background-color: transparent;";
    // With selector blocks already present, both additions are wrapped in a QLabel block. Their
    // order is also the reverse of the row above: transparent first, colour second.
    QTest::newRow("secondary label, selector blocks")
        << "secondary"
        << "QLabel { font-size: 12px; }"
        << "\nQLabel { background: transparent; background-color: transparent; }\nQLabel { color: #202124; }";
    QTest::newRow("label") << "label"
                           << ""
                           << "\nbackground: transparent; background-color: transparent;";
    // The block is written for the widget's class, QCheckBox, and not for the ::indicator
    // subcontrol that the existing sheet styles. The presence of a block is what matters, not
    // which one.
    QTest::newRow("check box") << "check"
                               << "QCheckBox::indicator { width: 12px; }"
                               << "\nQCheckBox { background: transparent; background-color: transparent; }";
    QTest::newRow("radio button with blocks")
        << "radio"
        << "QRadioButton { spacing: 4px; }"
        << "\nQRadioButton { background: transparent; background-color: transparent; }";
    // An empty sheet counts as a declaration list, so the addition stays bare.
    QTest::newRow("radio button without a sheet") << "radio"
                                                  << ""
                                                  << "\nbackground: transparent; background-color: transparent;";
    // :hover:pressed carries two pseudo-states and so outranks the plain :hover block in Qt's
    // cascade. Without it, a pressed button, which is normally under the pointer too, would depend
    // on block order alone.
    QTest::newRow("tool bar button")
        << "tool_bar_button"
        << ""
        << "\nQToolButton { background-color: transparent; color: #202124; border: none; }"
           "\nQToolButton:hover { background-color: #E8C7D5; color: #7D1F45; }"
           "\nQToolButton:hover:pressed, QToolButton:pressed, QToolButton:open, QToolButton:on, QToolButton:checked "
           "{ background-color: #7D1F45; color: #FFFFFF; }";
    QTest::newRow("a tool button elsewhere gets nothing") << "loose_tool_button"
                                                          << ""
                                                          << "";
    // #B53464 is both the native accent and the mark that later gets replaced by a custom accent.
    // The rule itself knows no accent, so its output must keep this exact colour for the
    // replacement to find; the live search row shows the end result.
    QTest::newRow("search button, the placeholder the native accent")
        << "search"
        << ""
        << "\nQPushButton { background-color: #B53464; color: white; border: none; border-radius: 3px; padding: 6px "
           "18px; }\nQPushButton:hover { background-color: #A9164E; }"
           "\nQPushButton:disabled { background-color: #E4E6EB; color: #989CA5; }";
    // The selectors carry an object name that the fixture's button does not have, so the rule must
    // recognise the button through its target pointer. The same goes for the popover frame below.
    QTest::newRow("transcript edit button")
        << "edit_transcript"
        << ""
        << "\nQPushButton#editFileViewTranscriptButton { background-color: #E4E6EB; color: #202124; border: none; "
           "border-radius: 3px; padding: 5px 12px; }"
           "\nQPushButton#editFileViewTranscriptButton:hover { background-color: #B53464; color: white; }"
           "\nQPushButton#editFileViewTranscriptButton:pressed { background-color: #A9164E; color: white; }"
           "\nQPushButton#editFileViewTranscriptButton:disabled { background-color: #E4E6EB; color: #989CA5; }";
    QTest::newRow("popover frame")
        << "popover"
        << ""
        << "\nQFrame#scopePopover, QFrame#fileViewSpeakersPopover { background-color: #FFFFFF; border: 1px solid "
           "#C8CCD4; border-radius: 5px; }";
    // Also a QListWidget, but being a registered target it gets this sheet in place of the general
    // list widget one further down. The two differ in border, hover and scroll bar blocks.
    QTest::newRow("popover list")
        << "popover_list"
        << ""
        << "\nQListWidget { background-color: #FFFFFF; color: #202124; border: none; outline: none; }"
           "\nQListWidget::item { padding: 3px 5px; }"
           "\nQListWidget::item:hover { background-color: #F2D6E1; color: #58152F; }"
           "\nQScrollBar:vertical { border: none; background: #E4E6EB; width: 10px; margin: 0px; }"
           "\nQScrollBar::handle:vertical { min-height: 20px; border: none; border-radius: 4px; background-color: "
           "#8F95A1; }"
           "\nQScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
           "\nQScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";
    QTest::newRow("small push button")
        << "update_context"
        << ""
        << "\nQPushButton { background-color: #E4E6EB; color: #202124; border: 1px solid #C8CCD4; border-radius: 2px; "
           "}\nQPushButton:hover { background-color: #E8C7D5; }";
    // Shared by two rows because QTableWidget derives from QTableView: the class test accepts
    // both, and a QTableView selector in a style sheet matches subclasses as well.
    const QString table =
        "\nQTableView { background-color: #ffffff; alternate-background-color: #ffffff; color: #202124; "
        "gridline-color: #D4D7DE; border: 1px solid #D4D7DE; selection-background-color: #F2D6E1; selection-color: "
        "#58152F; }\nQHeaderView::section { background-color: #E4E6EB; color: #202124; border: none; }"
        "\nQTableView QTableCornerButton::section { background-color: #E4E6EB; border: none; }"
        "\nQScrollBar:horizontal, QScrollBar:vertical { background: #E4E6EB; border: none; }"
        "\nQScrollBar::handle:horizontal, QScrollBar::handle:vertical { background: #8F95A1; border-radius: 4px; }";
    QTest::newRow("table view") << "table_view"
                                << "" << table;
    QTest::newRow("table widget, a table view too") << "table_widget"
                                                    << "" << table;
    QTest::newRow("list widget")
        << "list_widget"
        << ""
        << "\nQListWidget { background-color: #ffffff; color: #202124; border: 1px solid #D4D7DE; }"
           "\nQListWidget::item:selected { background-color: #F2D6E1; color: #58152F; }";
    // The inheritance runs the other way here. QListWidget derives from QListView, so a plain
    // QListView is not a QListWidget and gets no text.
    QTest::newRow("a list view that is no list widget") << "list_view"
                                                        << ""
                                                        << "";
    // One text serves three classes that do not derive from one another. All three selectors are
    // written out whichever widget asks, so the rows can share the constant.
    const QString text_field =
        "\nQLineEdit, QPlainTextEdit, QTextEdit { background-color: #ffffff; color: #202124; border: 1px solid "
        "#D4D7DE; selection-background-color: #F2D6E1; selection-color: #58152F; }";
    QTest::newRow("line edit") << "line_edit"
                               << "" << text_field;
    QTest::newRow("plain text edit") << "plain_text_edit"
                                     << "" << text_field;
    QTest::newRow("text edit") << "text_edit"
                               << "" << text_field;
    QTest::newRow("combo box")
        << "combo"
        << ""
        << "\nQComboBox { background-color: #FFFFFF; color: #202124; border: 1px solid #C8CCD4; border-radius: 3px; "
           "padding: 5px 8px; }\nQComboBox:hover { border-color: #8F95A1; }"
           "\nQComboBox QAbstractItemView { background-color: #FFFFFF; color: #202124; selection-background-color: "
           "#F2D6E1; selection-color: #58152F; }";
    QTest::newRow("tab widget") << "tabs"
                                << ""
                                << "\nQTabWidget::pane { background-color: #F3F4F7; border: none; }"
                                   "\nQTabBar::tab { background-color: #E4E6EB; color: #202124; }"
                                   "\nQTabBar::tab:hover { background-color: #E8C7D5; color: #58152F; }"
                                   "\nQTabBar::tab:selected { background-color: #B53464; color: white; }";
    // A sheet set on the tool bar also reaches its child buttons, which is why it holds
    // QToolButton blocks. Where they conflict with a button's own sheet, Qt prefers the button's:
    // its hover is #E8C7D5, not the #B13A69 given here.
    QTest::newRow("tool bar")
        << "tool_bar"
        << ""
        << "\nQToolBar { background-color: #DDE1E7; color: #202124; border: none; }"
           "\nQToolBar::separator { background-color: #BFC5CE; width: 1px; }\nQToolButton { color: #202124; }"
           "\nQToolButton:hover { background-color: #B13A69; color: white; }"
           "\nQToolButton:hover:pressed, QToolButton:pressed, QToolButton:open, QToolButton:on { background-color: "
           "#7D1F45; color: white; }";
    QTest::newRow("group box")
        << "group"
        << ""
        << "\nQGroupBox { background-color: #F3F4F7; color: #202124; border: 1px solid #D4D7DE; }"
           "\nQGroupBox::title { color: #202124; background: #F3F4F7; background-color: #F3F4F7; }";
    QTest::newRow("spin box") << "spin"
                              << ""
                              << "\nQSpinBox { background-color: #FFFFFF; color: #202124; border: 1px solid #D4D7DE; }";
    // QSpinBox and QDoubleSpinBox are siblings under QAbstractSpinBox, so a test for the first
    // does not accept the second.
    QTest::newRow("a double spin box is no spin box") << "double_spin"
                                                      << ""
                                                      << "";
    // Push buttons get a light sheet only when they are registered or named. This keeps the search
    // and small button rules from spreading to every QPushButton.
    QTest::newRow("a plain push button") << "push"
                                         << ""
                                         << "";
}

void TestComponentStyleSheets::light_rules()
{
    QFETCH(QString, widget);
    QFETCH(QString, existing);
    QFETCH(QString, expected);

    Fixture fixture;
    // Maps the row's widget name to a live widget. The ones created here are children of the
    // fixture's window and are deleted with it; the map holds plain pointers. A row naming a
    // widget that is absent makes at() throw.
    std::map<QString, QWidget *> widgets = {
        {"zoom", fixture.zoom},
        {"canvas", fixture.canvas},
        {"secondary", fixture.secondary},
        {"label", new QLabel(&fixture.window)},
        {"check", new QCheckBox(&fixture.window)},
        {"radio", new QRadioButton(&fixture.window)},
        {"tool_bar_button", fixture.tool_bar_button},
        {"loose_tool_button", fixture.loose_tool_button},
        {"search", fixture.search},
        {"edit_transcript", fixture.edit_transcript},
        {"popover", fixture.popover},
        {"popover_list", fixture.popover_list},
        {"update_context", fixture.update_context},
        {"table_view", new QTableView(&fixture.window)},
        {"table_widget", new QTableWidget(&fixture.window)},
        {"list_widget", new QListWidget(&fixture.window)},
        {"list_view", new QListView(&fixture.window)},
        {"line_edit", new QLineEdit(&fixture.window)},
        {"plain_text_edit", new QPlainTextEdit(&fixture.window)},
        {"text_edit", new QTextEdit(&fixture.window)},
        {"combo", new QComboBox(&fixture.window)},
        {"tabs", new QTabWidget(&fixture.window)},
        {"tool_bar", fixture.tool_bar},
        {"group", new QGroupBox(&fixture.window)},
        {"spin", new QSpinBox(&fixture.window)},
        {"double_spin", new QDoubleSpinBox(&fixture.window)},
        {"push", new QPushButton(&fixture.window)},
    };
    QCOMPARE(light_component_style(fixture.targets, widgets.at(widget), existing), expected);
}

void TestComponentStyleSheets::transparent_rule_takes_the_sheet_form()
{
    QPushButton button;
    // The rule passes over push buttons even when their sheet has blocks. QString compares null
    // and empty as equal, so this accepts either.
    QCOMPARE(transparent_light_control_style(&button, QStringLiteral("QPushButton { }")), QString());
    QLabel label;
    QCOMPARE(transparent_light_control_style(&label, QString()),
             QStringLiteral("\nbackground: transparent; background-color: transparent;"));
}

void TestComponentStyleSheets::dark_rules_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("expected");

    // The selection colour is 60% of the accent per channel: #B53464 is 181, 52, 100, which gives
    // 109, 31, 60, or #6d1f3c. That is dark enough for white text.
    QTest::newRow("table, native accent")
        << "table"
        << ""
        << "\nQTableView { selection-background-color: #6d1f3c; selection-color: #ffffff; }"
           "\nQTableView QTableCornerButton::section { background-color: rgb(39, 44, 54); border: none; }";
    // The same 60% of 242, 201, 76 gives 145, 121, 46, or #91792e. The result is still bright, so
    // the text turns black; the choice follows the colour and is not fixed for dark mode.
    QTest::newRow("table, yellow accent takes dark selection text")
        << "table"
        << "#F2C94C"
        << "\nQTableView { selection-background-color: #91792e; selection-color: #000000; }"
           "\nQTableView QTableCornerButton::section { background-color: rgb(39, 44, 54); border: none; }";
    QTest::newRow("list widget") << "list"
                                 << ""
                                 << "\nQListWidget::item:selected { background-color: #6d1f3c; color: #ffffff; }";
    // The tool bar and the buttons in it get the same text, so one constant serves both rows,
    // while a button outside the bar gets none.
    const QString tool = "\nQToolButton:pressed, QToolButton:checked { background-color: #701437; color: white; }";
    QTest::newRow("the tool bar") << "tool_bar"
                                  << "" << tool;
    QTest::newRow("a tool bar button") << "tool_bar_button"
                                       << "" << tool;
    QTest::newRow("a tool button elsewhere") << "loose_tool_button"
                                             << ""
                                             << "";
    QTest::newRow("a label") << "label"
                             << ""
                             << "";
}

void TestComponentStyleSheets::dark_rules()
{
    QFETCH(QString, widget);
    QFETCH(QString, accent);
    QFETCH(QString, expected);

    Fixture fixture;
    std::map<QString, QWidget *> widgets = {
        {"table", new QTableView(&fixture.window)},
        {"list", new QListWidget(&fixture.window)},
        {"tool_bar", fixture.tool_bar},
        {"tool_bar_button", fixture.tool_bar_button},
        {"loose_tool_button", fixture.loose_tool_button},
        {"label", new QLabel(&fixture.window)},
    };
    // The dark rules take the accent colours alone and not the whole derivation, so visual style
    // has no column in this table.
    QCOMPARE(dark_component_style(fixture.targets, widgets.at(widget), fixture.derivation("dark", accent).accent),
             expected);
}

void TestComponentStyleSheets::accent_rules_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");

    // With the native accent there is nothing to override, so the accent rules add no text. The
    // next row shows that this holds in the clarity style too, although that style has a blue of
    // its own.
    QTest::newRow("native accent: nothing") << "tabs"
                                            << ""
                                            << "calm"
                                            << "";
    QTest::newRow("native accent in clarity: nothing") << "tool_bar"
                                                       << ""
                                                       << "clarity"
                                                       << "";
    // The hover background is 18% accent over white: for #1A7F5A (26, 127, 90) that is 214, 232,
    // 225, or #D6E8E1. The hover text is about 45% of the accent, #0C3928.
    QTest::newRow("tabs") << "tabs"
                          << "#1A7F5A"
                          << "calm"
                          << "\nQTabBar::tab:hover { background-color: #D6E8E1; color: #0C3928; }"
                             "\nQTabBar::tab:selected { background-color: #1A7F5A; color: #FFFFFF; }";
    // The three blocks have equal weight in Qt's cascade, so the later one wins: a checked button
    // keeps its checked colour under the pointer, and pressing overrides both. Reordering them
    // would change what the user sees.
    const QString tool = "\nQToolButton:hover { background-color: #D6E8E1; color: #0C3928; }"
                         "\nQToolButton:open, QToolButton:on, QToolButton:checked { background-color: #1A7F5A; "
                         "color: #FFFFFF; }\nQToolButton:pressed { background-color: #104C36; color: #FFFFFF; }";
    QTest::newRow("the tool bar") << "tool_bar"
                                  << "#1A7F5A"
                                  << "aurora" << tool;
    QTest::newRow("a tool bar button") << "tool_bar_button"
                                       << "#1A7F5A"
                                       << "calm" << tool;
    // Text is chosen for each background separately: #111111 on the accent, a dark yellow on the
    // pale hover, and black on the pressed shade #91792E, which is 60% of the accent.
    QTest::newRow("search button, black text on yellow")
        << "search"
        << "#F2C94C"
        << "calm"
        << "\nQPushButton { background-color: #F2C94C; color: #111111; }"
           "\nQPushButton:hover { background-color: #FDF5DF; color: #6D5A22; }"
           "\nQPushButton:pressed { background-color: #91792E; color: #000000; }";
    // Only hover and pressed are overridden, so the resting and disabled greys of the light rule
    // stay as they are.
    QTest::newRow("transcript edit button")
        << "edit_transcript"
        << "#1A7F5A"
        << "calm"
        << "\nQPushButton#editFileViewTranscriptButton:hover { background-color: #D6E8E1; color: #0C3928; }"
           "\nQPushButton#editFileViewTranscriptButton:pressed { background-color: #104C36; color: #FFFFFF; }";
    // A custom accent switches the rules on, but the colours come from #5CC8FF and not from the
    // chosen green. Hover is again 18% over white, here #E2F5FF.
    QTest::newRow("clarity keeps its own blue")
        << "tabs"
        << "#1A7F5A"
        << "clarity"
        << "\nQTabBar::tab:hover { background-color: #E2F5FF; color: #295A73; }"
           "\nQTabBar::tab:selected { background-color: #5CC8FF; color: #111111; }";
    QTest::newRow("another widget") << "label"
                                    << "#1A7F5A"
                                    << "calm"
                                    << "";
}

void TestComponentStyleSheets::accent_rules()
{
    QFETCH(QString, widget);
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, expected);

    Fixture fixture;
    std::map<QString, QWidget *> widgets = {
        {"tabs", new QTabWidget(&fixture.window)},    {"tool_bar", fixture.tool_bar},
        {"tool_bar_button", fixture.tool_bar_button}, {"search", fixture.search},
        {"edit_transcript", fixture.edit_transcript}, {"label", new QLabel(&fixture.window)},
    };
    QCOMPARE(accent_component_style(fixture.derivation("dark", accent, style), widgets.at(widget)), expected);
}

// The dark column is the sheet as written for dark mode, and live is the complete sheet that
// results, not just the added text.
void TestComponentStyleSheets::live_sheets_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("live");

    // rgb(181, 52, 100) is #B53464 in decimal, so the placeholder is recognised in that spelling
    // too. A label has no dark or accent rule, which leaves the replacement as the sole change.
    QTest::newRow("dark: the sheet as written, accent resolved") << "label"
                                                                 << "dark"
                                                                 << "#1A7F5A"
                                                                 << "QLabel { color: rgb(181, 52, 100); }"
                                                                 << "QLabel { color: #1a7f5a; }";
    // The converted background #ffffff stays in the text, but the transparent declarations come
    // after it and win. Appending before the converted sheet would give the label a white box.
    QTest::newRow("light: converted, then the transparent rule")
        << "label"
        << "light"
        << ""
        << "color: rgb(250, 255, 255); background: rgb(39, 44, 54);"
        << "color: #202124; background: #ffffff;\nbackground: transparent; background-color: transparent;";
    QTest::newRow("light: the rule sees the converted sheet's form")
        << "label"
        << "light"
        << ""
        << "QLabel { color: white; }"
        << "QLabel { color: #202124; }\nQLabel { background: transparent; background-color: transparent; }";
    QTest::newRow("an empty dark sheet: the rules alone")
        << "list"
        << "dark"
        << ""
        << ""
        << "\nQListWidget::item:selected { background-color: #6d1f3c; color: #ffffff; }";
    // Letter case shows where a colour came from: lowercase ones replaced a placeholder, uppercase
    // ones were written by the accent rules. Those rules come last, so a checked button moves from
    // #104c36 to #1A7F5A. The stronger :hover:pressed block still holds, and its colour agrees
    // with the final :pressed block.
    QTest::newRow("light tool bar button, custom accent: template, accent rules, resolved")
        << "tool_bar_button"
        << "light"
        << "#1A7F5A"
        << ""
        << "\nQToolButton { background-color: transparent; color: #202124; border: none; }"
           "\nQToolButton:hover { background-color: #d6e8e1; color: #104c36; }"
           "\nQToolButton:hover:pressed, QToolButton:pressed, QToolButton:open, QToolButton:on, QToolButton:checked "
           "{ background-color: #104c36; color: #FFFFFF; }"
           "\nQToolButton:hover { background-color: #D6E8E1; color: #0C3928; }"
           "\nQToolButton:open, QToolButton:on, QToolButton:checked { background-color: #1A7F5A; color: #FFFFFF; }"
           "\nQToolButton:pressed { background-color: #104C36; color: #FFFFFF; }";
    // The replacement turns #B53464 into the accent itself and #A9164E into the pale hover shade.
    // The disabled block keeps its greys despite the plain QPushButton block after it, because a
    // pseudo-state makes a selector more specific.
    QTest::newRow("light search button: the placeholder ends as the base")
        << "search"
        << "light"
        << "#1A7F5A"
        << ""
        << "\nQPushButton { background-color: #1a7f5a; color: white; border: none; border-radius: 3px; padding: 6px "
           "18px; }\nQPushButton:hover { background-color: #d6e8e1; }"
           "\nQPushButton:disabled { background-color: #E4E6EB; color: #989CA5; }"
           "\nQPushButton { background-color: #1A7F5A; color: #FFFFFF; }"
           "\nQPushButton:hover { background-color: #D6E8E1; color: #0C3928; }"
           "\nQPushButton:pressed { background-color: #104C36; color: #FFFFFF; }";
}

void TestComponentStyleSheets::live_sheets()
{
    QFETCH(QString, widget);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, dark);
    QFETCH(QString, live);

    Fixture fixture;
    std::map<QString, QWidget *> widgets = {
        {"label", new QLabel(&fixture.window)},
        {"list", new QListWidget(&fixture.window)},
        {"tool_bar_button", fixture.tool_bar_button},
        {"search", fixture.search},
    };
    QCOMPARE(themed_stylesheet(fixture.derivation(mode, accent), dark, widgets.at(widget)), live);
}

// Supplies main() with an application object, which must exist before the fixtures can create
// widgets. The .moc include that follows is needed because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestComponentStyleSheets)
#include "test_component_style_sheets.moc"
