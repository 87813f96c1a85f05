// The generated main window form is a contract of object names, classes, nesting,
// initial settings and exact style sheet texts that the rest of the window relies on
// (it reparents, restyles and recolours these objects by name and by literal text).

#include <QtTest>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <vector>

#include "resources/veldran_resources.h"
#include "window/core/main_window_form.h"

namespace {

// ---------------------------------------------------------------- expected style sheets

struct Rule {
    QString selector;
    // Each entry carries its own semicolon, because sheet() adds just the indent and the line
    // break. That lets a list end without one, as "color: white" does in line_edit_sheet(). The
    // order of entries matters, since the finished text is compared character by character.
    QStringList declarations;
    // Adds an empty line between the last declaration and the closing brace. Rules written with
    // two initialisers leave it false; table_sheet() is the one place that passes a third.
    bool blank_line_before_brace = false;
};

// One rule per block, one declaration per indented line, blocks joined by a line break.
QString sheet(const QVector<Rule> &rules, bool trailing_newline = false)
{
    // A single rule {"QLabel", {"color: white;"}} becomes "QLabel {", then four spaces and "color:
    // white;", then "}", each on its own line. Widgets hand their style sheet back as the text
    // they were given, so every space and line break produced here takes part in the comparison.
    QStringList blocks;
    for (const Rule &rule : rules) {
        QString block = rule.selector + QStringLiteral(" {\n");
        for (const QString &declaration : rule.declarations)
            block += QStringLiteral("    ") + declaration + QLatin1Char('\n');
        // The flag adds a bare line break with no indent. An empty line holding four spaces would
        // look the same in an editor and still fail the comparison.
        if (rule.blank_line_before_brace)
            block += QLatin1Char('\n');
        block += QLatin1Char('}');
        blocks << block;
    }
    // join() puts line breaks between blocks and none after the last one, so a sheet ends in "}"
    // unless the caller asks for more. The flag exists because some of the expected texts end with
    // a line break and others do not.
    return blocks.join(QLatin1Char('\n')) + (trailing_newline ? QStringLiteral("\n") : QString());
}

// Eight blocks, four per direction, that several sheets append after their own rules. The two
// halves are not mirror images: the vertical handle starts with min-height, while the horizontal
// one starts with background-color and keeps its radius last. Tidying them into one pattern would
// break every sheet built from them.
QVector<Rule> scroll_bar_rules()
{
    return {
        {"QScrollBar:vertical",
         {"border: 0px solid #999999;", "background: rgb(52, 59, 72);", "width:10px;", "margin: 0px 0px 0px 0px;"}},
        {"QScrollBar::handle:vertical",
         {"min-height: 0px;", "border-radius: 4px;", "background-color: rgb(94, 106, 130);"}},
        {"QScrollBar::add-line:vertical",
         {"height: 0px;", "subcontrol-position: bottom;", "subcontrol-origin: margin;"}},
        {"QScrollBar::sub-line:vertical", {"height: 0 px;", "subcontrol-position: top;", "subcontrol-origin: margin;"}},
        {"QScrollBar:horizontal",
         {"border: 0px solid #999999;", "background: rgb(52, 59, 72);", "height:10px;", "margin: 0px 0px 0px 0px;"}},
        {"QScrollBar::handle:horizontal",
         {"background-color: rgb(94, 106, 130);", "min-width: 0px;", "border-radius: 4px;"}},
        {"QScrollBar::add-line:horizontal",
         {"width: 0px;", "subcontrol-position: right;", "subcontrol-origin: margin;"}},
        {"QScrollBar::sub-line:horizontal", {"width: 0px;", "subcontrol-position: top;", "subcontrol-origin: margin;"}},
    };
}

// Gives nine blocks: one coloured rule for the selector passed in, then the eight scroll bar
// rules. Lists, the scroll area and the plain text box differ in nothing but that first selector,
// so a change here alters the expectation for all of them.
QString dark_scrolling_sheet(const QString &first_selector)
{
    QVector<Rule> rules{{first_selector, {"background-color: rgb(39, 44, 54);", "color: white;"}}};
    return sheet(rules + scroll_bar_rules());
}

// Expected sheet for the two tab widgets. They share every rule except the plain tab rule, where
// the workspace tabs also have a fixed width.
QString tab_sheet(bool workspace)
{
    QStringList tab{"background: rgb(27, 29, 35);", "padding: 4px;", "margin-bottom: 11px;", "color: #ffffff;"};
    // The width has to land between the color and border lines, which is why the list is built in
    // steps. Appending it after the border would give the same look but a different text.
    if (workspace)
        tab << "width: 150px;";
    tab << "border: 1px solid rgb(44, 49, 60);";
    return sheet({
        {"QTabWidget::tab-bar", {"alignment: center;"}},
        {"QTabWidget::pane", {"top:-1px;", "background: rgb(27, 29, 35);"}},
        {"QTabBar::tab", tab},
        {"QTabBar::tab:hover", {"background: rgb(147, 26, 73);", "margin-bottom: 11px;"}},
        {"QTabBar::tab:selected", {"background: rgb(181, 52, 100);", "margin-bottom: 11px;"}},
    });
}

// Expected sheet for the radio buttons. The flag is true for radio_equals alone, whose text ends
// with a line break after the last brace; the other radio buttons pass false.
QString radio_sheet(bool trailing_newline)
{
    return sheet(
        {
            {"QRadioButton", {"color: white;"}},
            {"QRadioButton::indicator",
             {"border: 3px solid rgb(52, 59, 72);", "width: 15px;", "height: 15px;", "border-radius : 10px;",
              "background: rgb(44, 49, 60);"}},
            {"QRadioButton::indicator:hover", {"border: 3px solid rgb(58, 66, 81);"}},
            {"QRadioButton::indicator:checked",
             {"background: 3px solid rgb(94, 106, 130);", "border: 3px solid rgb(52, 59, 72);"}},
        },
        trailing_newline);
}

// The word list and clipboard tables carry an empty line at the end of the
// QTableWidget rule; the concordance table does not.
QString table_sheet(bool blank_line_in_table_widget_rule)
{
    // The flag reaches the second rule only, so the empty line can appear in the QTableWidget
    // block and nowhere else. With the scroll bar rules added, the result has twelve blocks.
    QVector<Rule> rules{
        {"QHeaderView::section", {"background-color: rgb(39, 44, 54);", "color: white;", "border: none;"}},
        {"QTableWidget",
         {"border-right-color: 1px solid white;", "border-left-color: 1px solid white;",
          "background-color: rgb(39, 44, 54);", "color: white;", "gridline-color: rgb(44, 49, 60);"},
         blank_line_in_table_widget_rule},
        {"QTableView QTableCornerButton::section", {"background: rgb(44, 49, 60);", "border: none;"}},
        {"QTableView", {"selection-background-color: rgb(58, 66, 81);"}},
    };
    return sheet(rules + scroll_bar_rules());
}

// One rule shared by both single-line inputs. The last declaration has no semicolon, and that is
// part of the expected text.
QString line_edit_sheet()
{
    return sheet({{"QLineEdit",
                   {"border: 2px solid rgb(39, 44, 54);", "border-radius: 5px;", "padding: 0 8px;",
                    "background: rgb(39, 44, 54);", "selection-background-color: darkgray;", "color: white"}}});
}

QString toolbar_sheet()
{
    return sheet({
        {"QToolBar", {"background-color: rgb(27, 29, 35);", "color: rgb(250, 255, 255);", "border: none;"}},
        {"QToolButton", {"color: rgb(250, 255, 255);"}},
        {"QToolButton:hover", {"background: rgb(147, 26, 73);", "color: rgb(250, 255, 255);", "border: none;"}},
        {"QToolBar:separator", {"background-color: rgb(44, 49, 60);", "width: 1px;"}},
    });
}

// Builds three blocks that differ in selector and image. For btn_word_list the selectors are
// "#btn_word_list", "#btn_word_list:hover" and "#btn_word_list:pressed". Qt matches a "#" selector
// against the object name, so renaming a button without changing its sheet would lose the picture.
QString icon_button_sheet(const QString &name, const QString &plain, const QString &hover, const QString &pressed,
                          bool trailing_newline)
{
    // The image name is placed under ":/icons/", where the leading colon makes Qt read from
    // embedded resources and not from disk. "clear.png" therefore becomes
    // "url(:/icons/clear.png)".
    auto rule = [](const QString &selector, const QString &image) {
        return Rule{selector,
                    {QStringLiteral("background-image: url(:/icons/%1);").arg(image), "border: none;",
                     "background-repeat: none;", "background-color: rgb(144, 147, 146);"}};
    };
    return sheet({rule("#" + name, plain), rule("#" + name + ":hover", hover), rule("#" + name + ":pressed", pressed)},
                 trailing_newline);
}

// ---------------------------------------------------------------- helpers reading the widgets

// Object names from the window down to the object, e.g. "MainWindow/centralwidget/gridLayout_4".
QString parent_path(const QObject *object)
{
    QStringList names;
    // The walk climbs from the object towards the window, so names are prepended to read top-down.
    // An unnamed parent still adds an empty step, which shows up as "//" in the path and makes the
    // comparison fail instead of hiding the extra level.
    for (const QObject *o = object; o; o = o->parent())
        names.prepend(o->objectName());
    return names.join(QLatin1Char('/'));
}

// Turns a spacer into text such as "spacer 40x20 Expanding/Minimum": the size hint, then the
// horizontal and vertical policy. Spacers are not QObjects and have no name, so their settings are
// all that can identify them in a layout.
QString describe_spacer(QSpacerItem *spacer)
{
    const QMetaEnum policy = QMetaEnum::fromType<QSizePolicy::Policy>();
    const QSizePolicy sp = spacer->sizePolicy();
    return QStringLiteral("spacer %1x%2 %3/%4")
        .arg(spacer->sizeHint().width())
        .arg(spacer->sizeHint().height())
        .arg(QString::fromLatin1(policy.valueToKey(sp.horizontalPolicy())),
             QString::fromLatin1(policy.valueToKey(sp.verticalPolicy())));
}

// Items of a layout in insertion order; grid items carry their cell and any span.
QString describe_layout(QLayout *layout)
{
    // Null for box layouts. The same function then lists plain names for them and adds cell
    // positions for grids.
    auto *grid = qobject_cast<QGridLayout *>(layout);
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString text;
        // An item is a widget, a nested layout or a spacer, and the other two accessors return
        // null. A nested layout is listed by name alone; its own contents are checked by a
        // separate row.
        if (item->widget())
            text = item->widget()->objectName();
        else if (item->layout())
            text = item->layout()->objectName();
        else if (item->spacerItem())
            text = describe_spacer(item->spacerItem());
        if (grid) {
            int row = 0, column = 0, row_span = 0, column_span = 0;
            // The index is the same insertion index that itemAt() uses, so the cell belongs to the
            // item just described. Order and position are therefore checked independently:
            // "radio_anywhere@3,0" can be listed second and still sit in the last radio row.
            grid->getItemPosition(i, &row, &column, &row_span, &column_span);
            text += QStringLiteral("@%1,%2").arg(row).arg(column);
            // A one-by-one cell adds nothing. An item at row 2, column 0 covering one row and
            // three columns would read "@2,0+1x3". None of the expected texts has such a suffix,
            // so an item that starts to span makes its layout fail.
            if (row_span != 1 || column_span != 1)
                text += QStringLiteral("+%1x%2").arg(row_span).arg(column_span);
        }
        items << text;
    }
    return items.join(QStringLiteral("; "));
}

// Reads the number straight from the variant's storage, because toInt() is not dependable for
// every enum meta type. The caller must pass a variant that really holds an enum or flag value;
// describe_property() checks isEnumType() first.
int enum_value(const QVariant &value)
{
    // Enum and flag properties come back as their own meta types; all are int-sized.
    return *static_cast<const int *>(value.constData());
}

// A property in a comparable text form: sizes as WxH, enums and flags by key names.
QString describe_property(const QObject *object, const char *name)
{
    // The meta object is that of the object's real class, so inherited properties are found too,
    // for example minimumSize on a QPushButton.
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    // A misspelt or missing property gives a marker text instead of an empty string. An empty
    // string would match the rows that expect empty text and let the mistake pass.
    if (index < 0)
        return QStringLiteral("<no property %1>").arg(QString::fromLatin1(name));
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(object);
    // Enums have to be handled before the switch, since their userType() is a type of their own
    // and would fall through to the default branch.
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        const int v = enum_value(value);
        // Flags may combine several bits, so valueToKeys() joins the key names with "|", as in
        // "AlignLeading|AlignTop". A plain enum has a single key, such as "ExtendedSelection".
        return e.isFlag() ? QString::fromLatin1(e.valueToKeys(v)) : QString::fromLatin1(e.valueToKey(v));
    }
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QSize:
        return QStringLiteral("%1x%2").arg(value.toSize().width()).arg(value.toSize().height());
    // Written as position then size, so the menu bar's geometry reads "0,0 1390x22".
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    // Both policies and both stretch factors go into one text. A button with a Minimum by Fixed
    // policy and a horizontal stretch of 6 reads "Minimum/Fixed stretch 6/0".
    case QMetaType::QSizePolicy: {
        const auto sp = value.value<QSizePolicy>();
        const QMetaEnum policy = QMetaEnum::fromType<QSizePolicy::Policy>();
        return QStringLiteral("%1/%2 stretch %3/%4")
            .arg(QString::fromLatin1(policy.valueToKey(sp.horizontalPolicy())),
                 QString::fromLatin1(policy.valueToKey(sp.verticalPolicy())))
            .arg(sp.horizontalStretch())
            .arg(sp.verticalStretch());
    }
    // Covers strings and plain numbers; a lineWidth of 1 becomes "1". A type that QVariant cannot
    // turn into text would come out empty, so a new kind of property needs its own case above.
    default:
        return value.toString();
    }
}

// Bundles a window with the pointers into it. The objects belong to the window's object tree and
// die with it, so pointers taken from ui must not be used after the Form is gone. setupUi() runs
// in the constructor body, when both members already exist.
struct Form {
    QMainWindow window;
    Ui_MainWindow ui;
    Form() { ui.setupUi(&window); }
};

// Qt's QWIDGETSIZE_MAX, the maximum a widget has when nobody limits it. It is kept as text because
// the tables join it into sizes: kMax + "x30" means the width is free and the height is capped at
// 30.
const QString kMax = QStringLiteral("16777215");
// AlignLeading is Qt's other name for AlignLeft, so the key list shows it once.
const QString kLeftTop = QStringLiteral("AlignLeading|AlignTop");

// Qt's own helper objects inside standard widgets (the main window's layout, tab bar
// scroll buttons, viewports, stacked widgets) are not part of the form.
bool is_qt_internal(const QObject *object)
{
    // Decides which named children the completeness check may ignore. Children of a tab bar are
    // recognised by their parent, not by name. An object without a parent is handled too, since
    // qobject_cast of null gives null. A form object whose name began with "qt_" would be skipped
    // here and never be reported.
    const QString name = object->objectName();
    return name.startsWith(QLatin1String("qt_")) || name == QLatin1String("_layout") ||
           qobject_cast<const QTabBar *>(object->parent());
}

}  // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() first. A slot ending in
// _data fills a table, and the slot of the same name then runs once per row, reading the columns
// by name through QFETCH. Slots that alter a window build their own Form, so the shared one keeps
// its initial state for the others.
class TestMainWindowForm : public QObject {
    Q_OBJECT

    std::unique_ptr<Form> form_;  // one untouched form shared by the read-only checks
    // Valid once initTestCase() has filled form_. The data slots also call it, which works because
    // Qt Test runs them after the set-up slot.
    Ui_MainWindow &ui() { return form_->ui; }
    QMainWindow &window() { return form_->window; }

private slots:
    void initTestCase();

    void objects_data();
    void objects();
    void object_names_are_unique_and_complete();

    void layouts_data();
    void layouts();

    void properties_data();
    void properties();
    void text_view_settings();
    void fonts_data();
    void fonts();
    void headers_data();
    void headers();

    void style_sheets_data();
    void style_sheets();
    void icon_buttons_data();
    void icon_buttons();
    void style_sheet_images_exist();

    void tabs_data();
    void tabs();
    void actions_data();
    void actions();
    void containers_data();
    void containers();
    void window_settings();

    void radio_defaults_and_exclusivity_data();
    void radio_defaults_and_exclusivity();
    void button_groups_data();
    void button_groups();

    void legacy_clipboard_model();
    void laid_out_sizes();
};

void TestMainWindowForm::initTestCase()
{
    // The form's style sheets refer to images under ":/icons/", so the resource call comes before
    // any Form is built. The forms created later inside single tests rely on this one call as
    // well.
    veldran_init_resources();
    form_ = std::make_unique<Form>();
}

// ---------------------------------------------------------------- objects

struct ExpectedObject {
    // Held as the common base class, so that widgets, layouts, actions and button groups fit in
    // one table.
    QObject *object;
    QString name;
    QString class_name;
    // The full chain from the window down, in the form parent_path() produces, with the object's
    // own name as the last step.
    QString path;
};

// Every named object of the form: its class and the chain of parents it sits under.
std::vector<ExpectedObject> expected_objects(Ui_MainWindow &u)
{
    // Used in two ways: objects() checks each row on its own, and
    // object_names_are_unique_and_complete() compares the set of names with what the window really
    // holds. Adding an object to the form therefore needs a row here, or the second test reports
    // it as unexpected.
    std::vector<ExpectedObject> rows;
    const QString C = "MainWindow/centralwidget";
    // A QTabWidget keeps its pages in an internal stacked widget with this name, and adding a page
    // reparents it there. That is why the name appears in the paths although is_qt_internal()
    // leaves it out of the name check.
    const QString SIDE = C + "/tabWidget/qt_tabwidget_stackedwidget";
    const QString WORK = C + "/tabWidget_Concordance/qt_tabwidget_stackedwidget";
    const QString T3 = SIDE + "/tab_3", T4 = SIDE + "/tab_4", T = SIDE + "/tab";
    const QString T5 = WORK + "/tab_5", T6 = WORK + "/tab_6", T7 = WORK + "/tab_7", T2 = WORK + "/tab_2",
                  T8 = WORK + "/tab_8";
    // QScrollArea moves its content widget under its viewport, so both Qt names stand between the
    // scroll area and the content.
    const QString VIEW = T7 + "/scrollArea/qt_scrollarea_viewport/scrollAreaWidgetContents";

// The member name is turned into text for both the expected object name and the last path step, so
// the test demands that each object is named exactly like its member. ROW(tab_3, "QWidget", SIDE)
// expects the name "tab_3" and a path ending in "qt_tabwidget_stackedwidget/tab_3". The cast
// compiles only if the full type of the member is known.
#define ROW(member, cls, parent)                                                                                       \
    rows.push_back({static_cast<QObject *>(u.member), QStringLiteral(#member), QStringLiteral(cls),                    \
                    QString(parent) + QStringLiteral("/" #member)})

    // Window, central widget and sidebar.
    ROW(centralwidget, "QWidget", "MainWindow");
    ROW(gridLayout_4, "QGridLayout", C);
    // A nested layout has the outer layout as its parent, whereas widgets placed in a layout
    // belong to the widget that the layout manages. So gridLayout_2 sits under gridLayout_4, while
    // tabWidget, which gridLayout_2 holds, is a direct child of the central widget.
    ROW(gridLayout_2, "QGridLayout", C + "/gridLayout_4");
    ROW(tabWidget, "QTabWidget", C);
    ROW(tab_3, "QWidget", SIDE);
    ROW(gridLayout_3, "QGridLayout", T3);
    ROW(verticalLayout_6, "QVBoxLayout", T3 + "/gridLayout_3");
    // className() gives the object's exact class, so this list has to be a HeldLayoutListWidget.
    // The other lists have to be plain QListWidget objects, and swapping the types either way
    // fails.
    ROW(listview_files_conc, "HeldLayoutListWidget", T3);
    ROW(label, "QLabel", T3);
    ROW(listview_files_conc_merged, "QListWidget", T3);
    ROW(tab_4, "QWidget", SIDE);
    ROW(gridLayout_8, "QGridLayout", T4);
    ROW(verticalLayout_7, "QVBoxLayout", T4 + "/gridLayout_8");
    ROW(listview_speaker_code, "QListWidget", T4);
    ROW(label_2, "QLabel", T4);
    ROW(listview_speaker_code_merged, "QListWidget", T4);
    ROW(tab, "QWidget", SIDE);
    ROW(gridLayout_9, "QGridLayout", T);
    ROW(verticalLayout_10, "QVBoxLayout", T + "/gridLayout_9");
    ROW(listview_lateral_wordlist, "QListWidget", T);
    ROW(horizontalLayout_8, "QHBoxLayout", T + "/gridLayout_9/verticalLayout_10");
    ROW(label_10, "QLabel", T);
    ROW(listview_WL_active, "QListWidget", T);
    ROW(tabWidget_Concordance, "QTabWidget", C);

    // Concordance page.
    const QString G = T5 + "/gridLayout", H9 = G + "/horizontalLayout_9", V8 = H9 + "/verticalLayout_8";
    ROW(tab_5, "QWidget", WORK);
    ROW(gridLayout, "QGridLayout", T5);
    ROW(horizontalLayout_9, "QHBoxLayout", G);
    ROW(verticalLayout_8, "QVBoxLayout", H9);
    ROW(lineEdit, "QLineEdit", T5);
    ROW(horizontalLayout_7, "QHBoxLayout", V8);
    ROW(verticalLayout_3, "QVBoxLayout", V8 + "/horizontalLayout_7");
    ROW(label_8, "QLabel", T5);
    ROW(label_15, "QLabel", T5);
    ROW(horizontalLayout_4, "QHBoxLayout", V8 + "/horizontalLayout_7");
    ROW(btn_search_conc, "QPushButton", T5);
    ROW(btn_search_conc_selected, "QPushButton", T5);
    ROW(btn_search_spk, "QPushButton", T5);
    ROW(btn_search_merge, "QPushButton", T5);
    ROW(label_itm_sel_conc, "QLabel", T5);
    ROW(label_n_tkn_found, "QLabel", T5);
    ROW(label_time_taken, "QLabel", T5);
    ROW(gridLayout_6, "QGridLayout", H9);
    ROW(radio_single_wd, "QRadioButton", T5);
    // Button groups are not widgets and have the window as parent, not the page their buttons are
    // on. Which buttons belong to a group is checked in button_groups().
    ROW(buttonGroup, "QButtonGroup", "MainWindow");
    ROW(radio_multi_wd, "QRadioButton", T5);
    ROW(label_3, "QLabel", T5);
    ROW(gridLayout_5, "QGridLayout", H9);
    ROW(radio_equals, "QRadioButton", T5);
    ROW(buttonGroup_2, "QButtonGroup", "MainWindow");
    ROW(radio_anywhere, "QRadioButton", T5);
    ROW(radio_ends_with, "QRadioButton", T5);
    ROW(radio_starts_with, "QRadioButton", T5);
    ROW(label_4, "QLabel", T5);
    ROW(label_9, "QLabel", T5);
    ROW(table_results_concordance, "QTableView", T5);
    ROW(horizontalLayout_2, "QHBoxLayout", G);
    ROW(btn_clear_results, "QPushButton", T5);
    ROW(btn_check_boxes_results, "QPushButton", T5);
    ROW(btn_add_to_list, "QPushButton", T5);
    ROW(btn_export_results, "QPushButton", T5);
    ROW(btn_export_full_concordance, "QPushButton", T5);

    // Word list page.
    const QString G7 = T6 + "/gridLayout_7", H6 = G7 + "/horizontalLayout_6";
    ROW(tab_6, "QWidget", WORK);
    ROW(gridLayout_7, "QGridLayout", T6);
    ROW(horizontalLayout_6, "QHBoxLayout", G7);
    ROW(verticalLayout_5, "QVBoxLayout", H6);
    ROW(label_7, "QLabel", T6);
    ROW(radio_search_all, "QRadioButton", T6);
    ROW(buttonGroup_3, "QButtonGroup", "MainWindow");
    ROW(radio_search_selection, "QRadioButton", T6);
    ROW(radio_search_merged, "QRadioButton", T6);
    ROW(label_EMPTY1, "QLabel", T6);
    ROW(verticalLayout_4, "QVBoxLayout", H6);
    ROW(label_5, "QLabel", T6);
    ROW(radio_sort_alpha, "QRadioButton", T6);
    ROW(radio_sort_frequency, "QRadioButton", T6);
    ROW(label_EMPTY2, "QLabel", T6);
    ROW(verticalLayout_11, "QVBoxLayout", H6);
    ROW(label_16, "QLabel", T6);
    ROW(btn_word_list, "QPushButton", T6);
    ROW(label_11, "QLabel", T6);
    ROW(verticalLayout_9, "QVBoxLayout", H6);
    ROW(label_17, "QLabel", T6);
    ROW(label_file_name, "QLabel", T6);
    ROW(label_tot_n, "QLabel", T6);
    ROW(label_tot_unique_n, "QLabel", T6);
    ROW(label_12, "QLabel", T6);
    // A QTableView in spite of its name, so it has no item functions of its own and shows nothing
    // until it is given a model. headers() checks that the form leaves it without one.
    ROW(tableWidget_word_list, "QTableView", T6);
    ROW(horizontalLayout, "QHBoxLayout", G7);
    ROW(btn_clear_results_WL, "QPushButton", T6);
    ROW(btn_download_WL, "QPushButton", T6);

    // File view page.
    const QString V16 = T7 + "/verticalLayout_16", H11 = V16 + "/horizontalLayout_11", V2 = V16 + "/verticalLayout_2";
    ROW(tab_7, "QWidget", WORK);
    ROW(verticalLayout_16, "QVBoxLayout", T7);
    ROW(horizontalLayout_11, "QHBoxLayout", V16);
    ROW(verticalLayout_15, "QVBoxLayout", H11);
    ROW(btn_File_View_Show, "QPushButton", T7);
    ROW(label_14, "QLabel", T7);
    ROW(verticalLayout_14, "QVBoxLayout", H11);
    ROW(label_FileName, "QLabel", T7);
    ROW(label_number_of_lines, "QLabel", T7);
    ROW(label_tot_number_of_words, "QLabel", T7);
    ROW(label_tot_number_of_unique_words, "QLabel", T7);
    ROW(label_13, "QLabel", T7);
    ROW(gridLayout_19, "QGridLayout", H11);
    ROW(label_6, "QLabel", T7);
    ROW(list_FileView_participants, "QListWidget", T7);
    ROW(verticalLayout_2, "QVBoxLayout", V16);
    ROW(scrollArea, "QScrollArea", T7);
    // Its parent is the viewport, not tab_7, because of the reparenting done by the scroll area.
    // The text view and its grid layout hang below this widget in turn.
    ROW(scrollAreaWidgetContents, "QWidget", T7 + "/scrollArea/qt_scrollarea_viewport");
    ROW(gridLayout_24, "QGridLayout", VIEW);
    ROW(label_text_FileView, "QTextEdit", VIEW);
    ROW(horizontalLayout_5, "QHBoxLayout", V2);
    ROW(btn_clear_results_FVIEW, "QPushButton", T7);

    // Clipboard page.
    ROW(tab_2, "QWidget", WORK);
    ROW(verticalLayout, "QVBoxLayout", T2);
    ROW(table_results_to_export, "QTableView", T2);
    ROW(horizontalLayout_3, "QHBoxLayout", T2 + "/verticalLayout");
    ROW(btn_clear_results_ResL, "QPushButton", T2);
    ROW(btn_download_results_list, "QPushButton", T2);

    // Import page.
    ROW(tab_8, "QWidget", WORK);
    ROW(gridLayout_10, "QGridLayout", T8);
    ROW(verticalLayout_12, "QVBoxLayout", T8 + "/gridLayout_10");
    ROW(label_FileName_3, "QLabel", T8);
    ROW(lineEdit_FileName, "QLineEdit", T8);
    ROW(label_FileName_2, "QLabel", T8);
    ROW(plainTextEdit, "QPlainTextEdit", T8);
    ROW(horizontalLayout_10, "QHBoxLayout", T8 + "/gridLayout_10/verticalLayout_12");
    ROW(btn_import_text, "QPushButton", T8);
    ROW(btn_import_clear, "QPushButton", T8);

    // Menus, toolbar and actions.
    ROW(menubar, "QMenuBar", "MainWindow");
    ROW(menuFile, "QMenu", "MainWindow/menubar");
    ROW(menuWindow, "QMenu", "MainWindow/menubar");
    ROW(menuAbout, "QMenu", "MainWindow/menubar");
    ROW(toolBar, "QToolBar", "MainWindow");
    // Actions belong to the window even when a menu or the toolbar shows them. Their place on
    // screen is therefore not visible in the path and is tested by actions() and containers().
    ROW(actionAdd_File, "QAction", "MainWindow");
    ROW(actionSave, "QAction", "MainWindow");
    ROW(actionMerge, "QAction", "MainWindow");
    ROW(actionDelete, "QAction", "MainWindow");
    ROW(actionDelete_All, "QAction", "MainWindow");
    ROW(actionOpen_File, "QAction", "MainWindow");
    ROW(actionDelete_Merge, "QAction", "MainWindow");
    ROW(actionSaveAs, "QAction", "MainWindow");
    ROW(actionNew, "QAction", "MainWindow");
    ROW(actionQuit, "QAction", "MainWindow");
    ROW(actionNew_2, "QAction", "MainWindow");
    ROW(actionOpen, "QAction", "MainWindow");
    ROW(actionSave_2, "QAction", "MainWindow");
    ROW(actionSave_As, "QAction", "MainWindow");
    ROW(actionMinimize, "QAction", "MainWindow");
    ROW(actionMaximize, "QAction", "MainWindow");
    ROW(actionQuit_2, "QAction", "MainWindow");
    ROW(actionAdd_Text_File, "QAction", "MainWindow");
    ROW(actionAbout_Veldran, "QAction", "MainWindow");
    ROW(actionHide_Veldran, "QAction", "MainWindow");
    ROW(actionVeldran_User_Guide, "QAction", "MainWindow");
#undef ROW
    return rows;
}

void TestMainWindowForm::objects_data()
{
    QTest::addColumn<QObject *>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("path");

    for (const ExpectedObject &row : expected_objects(ui())) {
        // The object name doubles as the row tag, so a failure names the object at once. Qt Test
        // keeps its own copy of the tag, which is why the temporary behind qPrintable() is good
        // enough.
        QTest::newRow(qPrintable(row.name)) << row.object << row.name << row.class_name << row.path;
    }
}

void TestMainWindowForm::objects()
{
    QFETCH(QObject *, object);
    QFETCH(QString, name);
    QFETCH(QString, class_name);
    QFETCH(QString, path);

    // A failed check returns from the slot, so a null member ends the row here and the calls below
    // never see it.
    QVERIFY(object);
    QCOMPARE(object->objectName(), name);
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), class_name);
    QCOMPARE(parent_path(object), path);
    // Later code also finds these objects by name from the window.
    QCOMPARE(window().findChild<QObject *>(name), object);
}

void TestMainWindowForm::object_names_are_unique_and_complete()
{
    // The window is checked by hand because findChildren() returns descendants and not the object
    // it is called on.
    QCOMPARE(window().objectName(), QStringLiteral("MainWindow"));

    QStringList names;
    const auto children = window().findChildren<QObject *>();
    for (const QObject *child : children) {
        // Unnamed objects are left out, as Qt creates many of them and they cannot collide by
        // name.
        if (!child->objectName().isEmpty() && !is_qt_internal(child))
            names << child->objectName();
    }
    QStringList duplicates;
    QSet<QString> seen;
    for (const QString &name : qAsConst(names)) {
        // A name is reported from its second appearance on, so one that occurs three times is
        // listed twice.
        if (seen.contains(name))
            duplicates << name;
        seen.insert(name);
    }
    QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(", ")));

    // Every named object is one the table of objects lists, and nothing it lists is missing.
    QSet<QString> expected;
    for (const ExpectedObject &row : expected_objects(ui())) {
        expected.insert(row.name);
    }
    QSet<QString> present(names.cbegin(), names.cend());
    // The two differences split the failure by cause: an object added to the form without a row is
    // unexpected, and a row whose object is gone is missing. A renamed object shows up in both
    // lists.
    QStringList unexpected = (present - expected).values();
    QStringList missing = (expected - present).values();
    // Sets have no fixed order, so the lists are sorted to give the same message on every run.
    unexpected.sort();
    missing.sort();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

// ---------------------------------------------------------------- layouts

void TestMainWindowForm::layouts_data()
{
    // Each row gives a layout's full contents as one text in the format of describe_layout().
    // Items stand in the order they were added; for box layouts this is also the order on screen,
    // for grids the "@row,column" part gives the place.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("items");

    // The spacer text shared by most rows. The last spacer in horizontalLayout_2 has a different
    // size and policy and is spelled out there.
    const QString spacer = "spacer 40x20 Expanding/Minimum";
    QTest::newRow("gridLayout_4") << "gridLayout_4"
                                  << "gridLayout_2@0,0";
    QTest::newRow("gridLayout_2") << "gridLayout_2"
                                  << "tabWidget@0,0; tabWidget_Concordance@0,1";
    QTest::newRow("gridLayout_3") << "gridLayout_3"
                                  << "verticalLayout_6@0,0";
    QTest::newRow("verticalLayout_6") << "verticalLayout_6"
                                      << "listview_files_conc; label; listview_files_conc_merged";
    QTest::newRow("gridLayout_8") << "gridLayout_8"
                                  << "verticalLayout_7@0,0";
    QTest::newRow("verticalLayout_7") << "verticalLayout_7"
                                      << "listview_speaker_code; label_2; listview_speaker_code_merged";
    QTest::newRow("gridLayout_9") << "gridLayout_9"
                                  << "verticalLayout_10@0,0";
    QTest::newRow("verticalLayout_10") << "verticalLayout_10"
                                       << "listview_lateral_wordlist; horizontalLayout_8; listview_WL_active";
    QTest::newRow("horizontalLayout_8") << "horizontalLayout_8"
                                        << "label_10";

    QTest::newRow("gridLayout")
        << "gridLayout"
        << "horizontalLayout_9@0,0; label_9@1,0; table_results_concordance@2,0; horizontalLayout_2@3,0";
    // The spacer is an item like any other, so its place between the input column and the two
    // radio grids is part of the check.
    QTest::newRow("horizontalLayout_9") << "horizontalLayout_9"
                                        << "verticalLayout_8; " + spacer + "; gridLayout_6; gridLayout_5";
    QTest::newRow("verticalLayout_8")
        << "verticalLayout_8"
        << "lineEdit; horizontalLayout_7; label_itm_sel_conc; label_n_tkn_found; label_time_taken";
    QTest::newRow("horizontalLayout_7") << "horizontalLayout_7"
                                        << "verticalLayout_3; horizontalLayout_4";
    QTest::newRow("verticalLayout_3") << "verticalLayout_3"
                                      << "label_8; label_15";
    QTest::newRow("horizontalLayout_4")
        << "horizontalLayout_4"
        << "btn_search_conc; btn_search_conc_selected; btn_search_spk; btn_search_merge";
    QTest::newRow("gridLayout_6") << "gridLayout_6"
                                  << "radio_single_wd@0,0; radio_multi_wd@1,0; label_3@2,0";
    // Created equals, contains, ends with, starts with; shown equals, starts, ends, contains.
    QTest::newRow("gridLayout_5")
        << "gridLayout_5"
        << "radio_equals@0,0; radio_anywhere@3,0; radio_ends_with@2,0; radio_starts_with@1,0; label_4@4,0";
    // The two neighbouring literals are joined by the compiler before any "+" runs. The first "+"
    // then has a QString on its right, which makes the whole expression valid.
    QTest::newRow("horizontalLayout_2") << "horizontalLayout_2"
                                        << "btn_clear_results; btn_check_boxes_results; btn_add_to_list; "
                                           "btn_export_results; btn_export_full_concordance; " +
                                               spacer + "; spacer 37x17 Preferred/Minimum";

    QTest::newRow("gridLayout_7") << "gridLayout_7"
                                  << "horizontalLayout_6@0,0; tableWidget_word_list@1,0; horizontalLayout@2,0";
    QTest::newRow("horizontalLayout_6") << "horizontalLayout_6"
                                        << "verticalLayout_5; verticalLayout_4; verticalLayout_11; verticalLayout_9; " +
                                               spacer;
    QTest::newRow("verticalLayout_5")
        << "verticalLayout_5"
        << "label_7; radio_search_all; radio_search_selection; radio_search_merged; label_EMPTY1";
    QTest::newRow("verticalLayout_4") << "verticalLayout_4"
                                      << "label_5; radio_sort_alpha; radio_sort_frequency; label_EMPTY2";
    QTest::newRow("verticalLayout_11") << "verticalLayout_11"
                                       << "label_16; btn_word_list; label_11";
    QTest::newRow("verticalLayout_9") << "verticalLayout_9"
                                      << "label_17; label_file_name; label_tot_n; label_tot_unique_n; label_12";
    QTest::newRow("horizontalLayout") << "horizontalLayout"
                                      << "btn_clear_results_WL; btn_download_WL; " + spacer;

    QTest::newRow("verticalLayout_16") << "verticalLayout_16"
                                       << "horizontalLayout_11; verticalLayout_2";
    // Here the expanding spacer comes before the last item, so the speaker grid is kept apart from
    // the two columns on its left. In the button rows the spacer follows the buttons instead.
    QTest::newRow("horizontalLayout_11") << "horizontalLayout_11"
                                         << "verticalLayout_15; verticalLayout_14; " + spacer + "; gridLayout_19";
    QTest::newRow("verticalLayout_15") << "verticalLayout_15"
                                       << "btn_File_View_Show; label_14";
    QTest::newRow("verticalLayout_14") << "verticalLayout_14"
                                       << "label_FileName; label_number_of_lines; label_tot_number_of_words; "
                                          "label_tot_number_of_unique_words; label_13";
    QTest::newRow("gridLayout_19") << "gridLayout_19"
                                   << "label_6@0,0; list_FileView_participants@0,1";
    QTest::newRow("verticalLayout_2") << "verticalLayout_2"
                                      << "scrollArea; horizontalLayout_5";
    QTest::newRow("gridLayout_24") << "gridLayout_24"
                                   << "label_text_FileView@0,0";
    QTest::newRow("horizontalLayout_5") << "horizontalLayout_5"
                                        << "btn_clear_results_FVIEW; " + spacer;

    QTest::newRow("verticalLayout") << "verticalLayout"
                                    << "table_results_to_export; horizontalLayout_3";
    QTest::newRow("horizontalLayout_3") << "horizontalLayout_3"
                                        << "btn_clear_results_ResL; btn_download_results_list; " + spacer;

    QTest::newRow("gridLayout_10") << "gridLayout_10"
                                   << "verticalLayout_12@0,0";
    QTest::newRow("verticalLayout_12")
        << "verticalLayout_12"
        << "label_FileName_3; lineEdit_FileName; label_FileName_2; plainTextEdit; horizontalLayout_10";
    QTest::newRow("horizontalLayout_10") << "horizontalLayout_10"
                                         << "btn_import_text; btn_import_clear; " + spacer;
}

void TestMainWindowForm::layouts()
{
    QFETCH(QString, layout);
    QFETCH(QString, items);
    auto *found = window().findChild<QLayout *>(layout);
    QVERIFY(found);
    // The whole layout is compared as one text, so a failure shows the complete actual order
    // beside the expected one and not just the first wrong item.
    QCOMPARE(describe_layout(found), items);
}

// ---------------------------------------------------------------- properties

void TestMainWindowForm::properties_data()
{
    // Expected values are written the way describe_property() prints them, so "200x0" is a size
    // and "false" a bool. A new row has to use that text form.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    // Builds tags such as "lineEdit.text", which keeps the many rows apart. The property name is
    // stored as a QString because the table columns hold meta types; properties() turns it back
    // into Latin-1 bytes.
    auto row = [](const QString &object, const char *property, const QString &expected) {
        QTest::addRow("%s.%s", qPrintable(object), property) << object << QString::fromLatin1(property) << expected;
    };

    // Window.
    row("MainWindow", "size", "1390x838");
    row("MainWindow", "windowTitle", "VELDRAN Dududividur Software | 2026");

    // Sidebar.
    row("tabWidget", "minimumSize", "200x0");
    // Together with the minimum width of 200 this keeps the sidebar between 200 and 250 pixels
    // wide while its height stays free. laid_out_sizes() checks the same range on a real window.
    row("tabWidget", "maximumSize", "250x" + kMax);
    row("tabWidget", "layoutDirection", "LeftToRight");
    row("tabWidget", "autoFillBackground", "false");
    row("tabWidget", "tabBarAutoHide", "false");
    row("tabWidget", "currentIndex", "0");
    for (const char *list :
         {"listview_files_conc", "listview_files_conc_merged", "listview_speaker_code", "listview_speaker_code_merged",
          "listview_lateral_wordlist", "listview_WL_active", "list_FileView_participants"})
        row(list, "selectionMode", "ExtendedSelection");
    row("listview_files_conc", "maximumSize", kMax + "x" + kMax);
    row("listview_files_conc_merged", "maximumSize", kMax + "x150");
    row("listview_speaker_code_merged", "maximumSize", kMax + "x150");
    // A maximum height of 30 keeps this list to a narrow strip, in contrast to the 150 allowed for
    // the two merged lists.
    row("listview_WL_active", "maximumSize", kMax + "x30");
    row("list_FileView_participants", "maximumSize", kMax + "x100");
    row("label", "text", "Merged Text Files:");
    row("label_2", "text", "Merged Speaker Codes:");
    row("label_10", "text", "Active Selection:");

    // Concordance page.
    row("tabWidget_Concordance", "autoFillBackground", "false");
    row("tabWidget_Concordance", "currentIndex", "0");
    row("lineEdit", "minimumSize", "400x0");
    row("lineEdit", "text", "");
    row("lineEdit", "placeholderText", "Type here...");
    row("label_8", "maximumSize", "50x" + kMax);
    row("label_8", "alignment", kLeftTop);
    row("label_8", "text", "Search:");
    row("label_itm_sel_conc", "text", "Text File(s) Searched: ");
    row("label_n_tkn_found", "text", "# Token(s) found: ");
    row("label_time_taken", "text", "Time taken: ");
    for (const char *label : {"label_itm_sel_conc", "label_n_tkn_found", "label_time_taken"})
        row(label, "maximumSize", kMax + "x20");
    // A maximum height of zero means the label takes up no height of its own, though it still
    // occupies a row in the page's grid.
    row("label_9", "maximumSize", "50x0");
    row("label_9", "alignment", kLeftTop);
    row("radio_single_wd", "text", "Single Word");
    row("radio_multi_wd", "text", "Compound/Multi-word");
    row("radio_equals", "text", "Equals");
    row("radio_anywhere", "text", "Contains");
    row("radio_ends_with", "text", "Ends with");
    row("radio_starts_with", "text", "Starts with");
    for (const char *radio : {"radio_single_wd", "radio_multi_wd", "radio_equals", "radio_anywhere", "radio_ends_with",
                              "radio_starts_with", "radio_search_all", "radio_search_selection", "radio_search_merged",
                              "radio_sort_alpha", "radio_sort_frequency"}) {
        // Equal minimum and maximum heights fix the height at 28 while the width remains free. The
        // labels of the word list page are held at 18 in the same way.
        row(radio, "minimumSize", "0x28");
        row(radio, "maximumSize", kMax + "x28");
    }
    row("table_results_concordance", "enabled", "true");
    row("table_results_concordance", "sizeAdjustPolicy", "AdjustToContents");
    row("table_results_concordance", "editTriggers", "NoEditTriggers");
    row("table_results_concordance", "tabKeyNavigation", "true");
    row("table_results_concordance", "selectionMode", "ExtendedSelection");
    row("table_results_concordance", "selectionBehavior", "SelectItems");
    row("table_results_concordance", "wordWrap", "true");
    row("table_results_concordance", "sortingEnabled", "false");

    // Word list page.
    row("label_7", "text", "Search:");
    row("radio_search_all", "text", "All Text Files");
    row("radio_search_selection", "text", "Single Selection");
    row("radio_search_merged", "text", "Merged Selection");
    row("label_5", "text", "Sort by:");
    row("radio_sort_alpha", "text", "Alpha");
    row("radio_sort_frequency", "text", "Frequency");
    row("label_file_name", "text", "Text File(s) Searched:");
    row("label_tot_n", "text", "Total Number of Words:");
    row("label_tot_unique_n", "text", "Total Number of Unique Words:");
    for (const char *label :
         {"label_7", "label_5", "label_16", "label_17", "label_file_name", "label_tot_n", "label_tot_unique_n"}) {
        row(label, "minimumSize", "0x18");
        row(label, "maximumSize", kMax + "x18");
    }
    for (const char *label : {"label_file_name", "label_tot_n", "label_tot_unique_n"})
        row(label, "alignment", kLeftTop);
    row("btn_word_list", "sizePolicy", "Minimum/Fixed stretch 6/0");
    // The word list table starts editing when a selected cell is clicked, unlike the other two
    // tables, which expect NoEditTriggers.
    row("tableWidget_word_list", "editTriggers", "SelectedClicked");
    row("tableWidget_word_list", "sortingEnabled", "false");

    // File view page.
    row("label_FileName", "text", "File Name: ");
    row("label_number_of_lines", "text", "Number of Lines: ");
    row("label_tot_number_of_words", "text", "Number of Words:");
    row("label_tot_number_of_unique_words", "text", "Number of Unique Words:");
    row("label_6", "text", "Speaker(s):");
    for (const char *label : {"label_FileName", "label_number_of_lines", "label_tot_number_of_words",
                              "label_tot_number_of_unique_words", "label_6"})
        row(label, "alignment", kLeftTop);
    row("scrollArea", "widgetResizable", "true");
    row("label_text_FileView", "lineWidth", "1");
    // The text follows the key names Qt reports for the combined value, whatever order the form
    // sets the flags in. An additional flag would lengthen the text and fail the row.
    row("label_text_FileView", "textInteractionFlags", "TextSelectableByMouse|LinksAccessibleByMouse");

    // Clipboard page.
    row("table_results_to_export", "enabled", "true");
    // The clipboard table ignores its contents when working out its size, whereas the concordance
    // table expects AdjustToContents. The other settings listed for the two tables are the same.
    row("table_results_to_export", "sizeAdjustPolicy", "AdjustIgnored");
    row("table_results_to_export", "editTriggers", "NoEditTriggers");
    row("table_results_to_export", "tabKeyNavigation", "true");
    row("table_results_to_export", "selectionMode", "ExtendedSelection");
    row("table_results_to_export", "selectionBehavior", "SelectItems");
    row("table_results_to_export", "wordWrap", "true");
    row("table_results_to_export", "sortingEnabled", "false");

    // Import page.
    row("label_FileName_3", "text", "File Name:");
    row("label_FileName_2", "text", "Paste your text here:");
    // Equal minimum and maximum widths of 130 fix the width of both captions, and the height stays
    // free.
    for (const char *label : {"label_FileName_3", "label_FileName_2"}) {
        row(label, "minimumSize", "130x0");
        row(label, "maximumSize", "130x" + kMax);
        row(label, "alignment", kLeftTop);
    }
    row("lineEdit_FileName", "minimumSize", "400x0");
    row("lineEdit_FileName", "text", "");
    row("lineEdit_FileName", "placeholderText", "Type here...");
    row("plainTextEdit", "sizePolicy", "Expanding/Expanding stretch 0/0");
    row("plainTextEdit", "minimumSize", "0x0");
    row("plainTextEdit", "maximumSize", kMax + "x" + kMax);

    // Labels that neither the form nor its texts ever fill.
    for (const char *label : {"label_15", "label_3", "label_4", "label_9", "label_EMPTY1", "label_EMPTY2", "label_16",
                              "label_11", "label_17", "label_12", "label_14", "label_13"})
        row(label, "text", "");

    // The icon buttons: fixed 68 x 68 tiles without text.
    for (const char *button :
         {"btn_search_conc", "btn_search_conc_selected", "btn_search_spk", "btn_search_merge", "btn_clear_results",
          "btn_check_boxes_results", "btn_add_to_list", "btn_export_results", "btn_export_full_concordance",
          "btn_word_list", "btn_clear_results_WL", "btn_download_WL", "btn_File_View_Show", "btn_clear_results_FVIEW",
          "btn_clear_results_ResL", "btn_download_results_list", "btn_import_text", "btn_import_clear"}) {
        // Minimum and maximum are equal in both directions, so no layout can stretch or squeeze
        // these buttons. Their text is empty because the picture comes from the style sheet
        // checked in icon_buttons().
        row(button, "minimumSize", "68x68");
        row(button, "maximumSize", "68x68");
        row(button, "text", "");
    }

    // Menu bar, menus and toolbar.
    row("menubar", "geometry", "0,0 1390x22");
    row("menuFile", "title", "File");
    row("menuWindow", "title", "Window");
    row("menuAbout", "title", "About");
    row("toolBar", "windowTitle", "toolBar");
    row("toolBar", "minimumSize", "0x0");
    row("toolBar", "maximumSize", kMax + "x30");
    row("toolBar", "layoutDirection", "LeftToRight");
    row("toolBar", "autoFillBackground", "false");
    // The toolbar cannot be dragged, yet floatable is expected to be true further down. The two
    // are separate properties, and both values are part of the expected state.
    row("toolBar", "movable", "false");
    row("toolBar", "orientation", "Horizontal");
    row("toolBar", "toolButtonStyle", "ToolButtonTextUnderIcon");
    row("toolBar", "floatable", "true");
}

void TestMainWindowForm::properties()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    // findChild() looks at descendants only, so the window has to be chosen by name here. fonts()
    // and style_sheets() do the same.
    QObject *found = object == QLatin1String("MainWindow") ? &window() : window().findChild<QObject *>(object);
    QVERIFY(found);
    // The byte array made by toLatin1() lives until the end of the full expression, long enough
    // for describe_property() to read the name. Keeping the pointer in a variable first would
    // leave it dangling.
    QCOMPARE(describe_property(found, property.toLatin1().constData()), expected);
}

void TestMainWindowForm::text_view_settings()
{
    // Despite its name the file view text is a QTextEdit with label-like settings:
    // selectable and link-aware, but not editable, its empty paragraph aligned top left.
    QTextEdit *view = ui().label_text_FileView;
    QVERIFY(view->toPlainText().isEmpty());
    // QTextEdit has no alignment property, so this cannot be a row in properties_data(). The value
    // belongs to the paragraph at the cursor, which in an empty document is the only one.
    QCOMPARE(view->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!(view->textInteractionFlags() & Qt::TextEditable));
    QCOMPARE(ui().scrollArea->widget(), ui().scrollAreaWidgetContents);
}

// ---------------------------------------------------------------- fonts

void TestMainWindowForm::fonts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("point_size");  // -1: not set by the form
    QTest::addColumn<int>("weight");

    // Read at run time because the default family depends on the platform. The rows that use it
    // require the form to set the size to 13 and leave the family alone.
    const QString app_family = QApplication::font().family();
    QTest::newRow("window") << "MainWindow" << app_family << 13 << int(QFont::Normal);
    QTest::newRow("centralwidget") << "centralwidget" << app_family << 13 << int(QFont::Normal);
    QTest::newRow("table_results_concordance") << "table_results_concordance"
                                               << "Arial" << 13 << int(QFont::Normal);
    // Only the family is set here; the size follows Qt's font inheritance.
    QTest::newRow("tableWidget_word_list") << "tableWidget_word_list"
                                           << "Arial" << -1 << int(QFont::Normal);
    // family() returns the name that was asked for, not the font Qt finally picks. The test can
    // therefore expect this text on any machine, whether or not a font matches it. The toolbar's
    // family below works the same way.
    QTest::newRow("btn_word_list") << "btn_word_list"
                                   << "fonts/segoeui.ttf" << 10 << int(QFont::Normal);
    QTest::newRow("label_text_FileView") << "label_text_FileView"
                                         << "Arial" << 8 << int(QFont::Normal);
    QTest::newRow("table_results_to_export") << "table_results_to_export"
                                             << "Arial" << 8 << int(QFont::Normal);
    QTest::newRow("toolBar") << "toolBar"
                             << ".AppleSystemUIFont" << 13 << int(QFont::Normal);
}

void TestMainWindowForm::fonts()
{
    QFETCH(QString, object);
    QFETCH(QString, family);
    QFETCH(int, point_size);
    QFETCH(int, weight);
    QWidget *widget = object == QLatin1String("MainWindow") ? &window() : window().findChild<QWidget *>(object);
    QVERIFY(widget);
    const QFont font = widget->font();
    QCOMPARE(font.family(), family);
    // A negative size means the form sets none, so the inherited size is not compared. The family
    // and weight of that row are still checked.
    if (point_size >= 0)
        QCOMPARE(font.pointSize(), point_size);
    // The weight column is an int to match what weight() returns, since QCOMPARE wants the same
    // type on both sides. That is also the reason for the int() casts in the table.
    QCOMPARE(font.weight(), weight);
    QVERIFY(!font.bold());
    QVERIFY(!font.italic());
}

// ---------------------------------------------------------------- table headers

void TestMainWindowForm::headers_data()
{
    // The concordance and clipboard tables share one header set-up; the word list table keeps
    // other values. stretch_last is false in every row, so a header that starts to stretch its
    // last column fails.
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("cascading");
    QTest::addColumn<bool>("stretch_last");
    QTest::addColumn<int>("minimum_section");  // -1: left to the style

    QTest::newRow("concordance") << "table_results_concordance" << true << false << 1;
    QTest::newRow("clipboard") << "table_results_to_export" << true << false << 1;
    QTest::newRow("word list") << "tableWidget_word_list" << false << false << -1;
}

void TestMainWindowForm::headers()
{
    QFETCH(QString, table);
    QFETCH(bool, cascading);
    QFETCH(bool, stretch_last);
    QFETCH(int, minimum_section);
    // Searching by type as well as name means an object of the right name but another class gives
    // null and stops at the next check.
    auto *view = window().findChild<QTableView *>(table);
    QVERIFY(view);
    QCOMPARE(view->model(), nullptr);  // the form gives none of its tables a model
    QHeaderView *horizontal = view->horizontalHeader();
    QHeaderView *vertical = view->verticalHeader();
    QCOMPARE(horizontal->cascadingSectionResizes(), cascading);
    QCOMPARE(horizontal->stretchLastSection(), stretch_last);
    QVERIFY(!vertical->stretchLastSection());
    QVERIFY(horizontal->highlightSections());
    // For the word list table the minimum section size comes from the current style and varies
    // between platforms, so it is skipped. The other two tables set it to 1 on both headers, which
    // lets columns and rows shrink to almost nothing.
    if (minimum_section >= 0) {
        QCOMPARE(horizontal->minimumSectionSize(), minimum_section);
        QCOMPARE(vertical->minimumSectionSize(), minimum_section);
    }
}

// ---------------------------------------------------------------- style sheets

void TestMainWindowForm::style_sheets_data()
{
    // Each row pairs an object with its exact sheet. The builder functions at the top of the file
    // supply the longer texts, so one changed character in a builder affects each widget that uses
    // it.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("expected");

    const QString white = "color: white;";
    QTest::newRow("MainWindow") << "MainWindow"
                                << "";
    QTest::newRow("menubar") << "menubar"
                             << "";
    // A declaration without a selector applies to the widget and passes on to its children, so
    // this line gives the dark background to everything that sets none of its own.
    QTest::newRow("centralwidget") << "centralwidget"
                                   << "background-color: rgb(44, 49, 60);";
    QTest::newRow("tabWidget") << "tabWidget" << tab_sheet(false);
    QTest::newRow("tabWidget_Concordance") << "tabWidget_Concordance" << tab_sheet(true);
    // The seven lists expect the same sheet, so a new list with this look needs just its name here
    // and, for its selection mode, in properties_data().
    for (const char *list :
         {"listview_files_conc", "listview_files_conc_merged", "listview_speaker_code", "listview_speaker_code_merged",
          "listview_lateral_wordlist", "listview_WL_active", "list_FileView_participants"})
        QTest::newRow(list) << list << dark_scrolling_sheet("QListWidget");
    QTest::newRow("scrollArea") << "scrollArea" << dark_scrolling_sheet("QScrollArea");
    QTest::newRow("plainTextEdit") << "plainTextEdit" << dark_scrolling_sheet("QPlainTextEdit");
    QTest::newRow("lineEdit") << "lineEdit" << line_edit_sheet();
    QTest::newRow("lineEdit_FileName") << "lineEdit_FileName" << line_edit_sheet();
    for (const char *radio : {"radio_single_wd", "radio_multi_wd", "radio_anywhere", "radio_ends_with",
                              "radio_starts_with", "radio_search_all", "radio_search_selection", "radio_search_merged",
                              "radio_sort_alpha", "radio_sort_frequency"})
        QTest::newRow(radio) << radio << radio_sheet(false);
    // Kept out of the loop above because its text ends with a line break. It looks the same as the
    // other radio buttons on screen.
    QTest::newRow("radio_equals") << "radio_equals" << radio_sheet(true);
    QTest::newRow("table_results_concordance") << "table_results_concordance" << table_sheet(false);
    QTest::newRow("tableWidget_word_list") << "tableWidget_word_list" << table_sheet(true);
    QTest::newRow("table_results_to_export") << "table_results_to_export" << table_sheet(true);
    QTest::newRow("toolBar") << "toolBar" << toolbar_sheet();
    QTest::newRow("label_text_FileView") << "label_text_FileView" << white + "\n";
    for (const char *label :
         {"label", "label_2", "label_10", "label_8", "label_itm_sel_conc", "label_n_tkn_found", "label_time_taken",
          "label_7", "label_5", "label_file_name", "label_tot_n", "label_tot_unique_n", "label_FileName",
          "label_number_of_lines", "label_tot_number_of_words", "label_tot_number_of_unique_words", "label_6",
          "label_FileName_3", "label_FileName_2"})
        QTest::newRow(label) << label << white;
    // Widgets that must carry no sheet of their own. An empty expectation is still a real check: a
    // colour set directly on one of them would fail its row.
    for (const char *plain : {"tab_3", "tab_5", "label_15", "label_3", "label_4", "label_9", "label_EMPTY1", "label_16",
                              "label_11", "label_12", "label_13", "label_14"})
        QTest::newRow(plain) << plain << "";
}

void TestMainWindowForm::style_sheets()
{
    QFETCH(QString, object);
    QFETCH(QString, expected);
    QWidget *widget = object == QLatin1String("MainWindow") ? &window() : window().findChild<QWidget *>(object);
    QVERIFY(widget);
    // styleSheet() returns the text set on this widget alone. Styles that arrive from a parent are
    // not included, which is why a label inside the dark central widget can be expected to have an
    // empty sheet.
    QCOMPARE(widget->styleSheet(), expected);
}

void TestMainWindowForm::icon_buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("hover");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("trailing_newline");

    // The last argument is optional because a final line break is the exception:
    // btn_search_conc_selected and btn_clear_results pass true and the other rows leave it out.
    auto row = [](const char *button, const char *plain, const char *hover, const char *pressed, bool newline = false) {
        QTest::newRow(button) << button << plain << hover << pressed << newline;
    };
    row("btn_search_conc", "search_all.png", "search_all_txt.png", "search_all_txt_dark.png");
    row("btn_search_conc_selected", "search_text.png", "search_text_txt.png", "search_text_txt_dark.png", true);
    row("btn_search_spk", "search_speaker.png", "search_speaker_txt.png", "search_speaker_txt_dark.png");
    row("btn_search_merge", "search_merge.png", "search_merge_txt.png", "search_merge_txt_dark.png");
    row("btn_clear_results", "clear.png", "clear_txt.png", "clear_txt_dark.png", true);
    row("btn_check_boxes_results", "un_check_results.png", "un_check_results_txt.png", "un_check_results_txt_dark.png");
    row("btn_add_to_list", "export_to_list.png", "export_to_list_txt.png", "export_to_list_txt_dark.png");
    row("btn_export_results", "download_selected.png", "download_selected_txt.png", "download_selected_txt_dark.png");
    // The plain picture is the same download.png that the two other download buttons use. The
    // hover and pressed pictures are particular to this button.
    row("btn_export_full_concordance", "download.png", "download_full_conc_txt.png", "download_full_conc_txt_dark.png");
    row("btn_word_list", "generate_wl.png", "generate_wl_txt.png", "generate_wl_txt_dark.png");
    // Same three pictures as btn_clear_results but without the final line break, so the two
    // expected texts differ although the buttons look alike.
    row("btn_clear_results_WL", "clear.png", "clear_txt.png", "clear_txt_dark.png");
    row("btn_download_WL", "download.png", "download_txt.png", "download_txt_dark.png");
    row("btn_File_View_Show", "show_textfile.png", "show_textfile_txt.png", "show_textfile_txt_dark.png");
    row("btn_clear_results_FVIEW", "clear.png", "clear_txt.png", "clear_txt_dark.png");
    row("btn_clear_results_ResL", "clear.png", "clear_txt.png", "clear_txt_dark.png");
    row("btn_download_results_list", "download.png", "download_txt.png", "download_txt_dark.png");
    // The import button's hover and pressed images are "import_txt", not "import_text".
    row("btn_import_text", "import_text.png", "import_txt.png", "import_txt_dark.png");
    row("btn_import_clear", "clear.png", "clear_txt.png", "clear_txt_dark.png");
}

void TestMainWindowForm::icon_buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, plain);
    QFETCH(QString, hover);
    QFETCH(QString, pressed);
    QFETCH(bool, trailing_newline);
    auto *widget = window().findChild<QPushButton *>(button);
    QVERIFY(widget);
    // The button's own name goes into the expected selectors, so a sheet copied from another
    // button without changing the "#" part fails here.
    QCOMPARE(widget->styleSheet(), icon_button_sheet(button, plain, hover, pressed, trailing_newline));
}

void TestMainWindowForm::style_sheet_images_exist()
{
    // Every image a form style sheet names must be an embedded resource, or the
    // button would silently show no picture.
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QStringList missing;
    int images = 0;
    // Looks at every widget below the window and not just the known buttons, so an image added to
    // any other sheet is also tested and counted.
    const auto widgets = window().findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        auto it = url.globalMatch(widget->styleSheet());
        while (it.hasNext()) {
            // Group 1 is the text between the brackets: "url(:/icons/clear.png)" yields
            // ":/icons/clear.png". The pattern stops at the first closing bracket, so each url()
            // in a sheet is matched separately.
            const QString path = it.next().captured(1);
            ++images;
            // QFile understands paths that start with ":", so this asks the embedded resources and
            // does not depend on the working directory.
            if (!QFile::exists(path))
                missing << widget->objectName() + ": " + path;
        }
    }
    // Eighteen icon buttons with plain, hover and pressed pictures make 54. Without this count the
    // test would also pass if the pattern matched nothing. Adding a button or an image to any
    // sheet means changing the number.
    QCOMPARE(images, 18 * 3);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));

    const QIcon icon = window().windowIcon();
    QVERIFY(!icon.isNull());
    // A non-null icon is not enough proof that a picture was loaded, so a 16 by 16 image has to be
    // available too.
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
}

// ---------------------------------------------------------------- tabs, actions, containers

void TestMainWindowForm::tabs_data()
{
    // Ties each tab position to its page object and its title. Page names do not follow the
    // positions: index 3 of the workspace is tab_2, so code that picks a page by number has to go
    // by this order.
    QTest::addColumn<QString>("tab_widget");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");

    QTest::newRow("sidebar 0") << "tabWidget" << 0 << "tab_3"
                               << "Text File(s)";
    QTest::newRow("sidebar 1") << "tabWidget" << 1 << "tab_4"
                               << "Speaker Code";
    QTest::newRow("sidebar 2") << "tabWidget" << 2 << "tab"
                               << "Word List";
    QTest::newRow("workspace 0") << "tabWidget_Concordance" << 0 << "tab_5"
                                 << "Dududividur";
    QTest::newRow("workspace 1") << "tabWidget_Concordance" << 1 << "tab_6"
                                 << "Detailed Word List";
    QTest::newRow("workspace 2") << "tabWidget_Concordance" << 2 << "tab_7"
                                 << "File View";
    QTest::newRow("workspace 3") << "tabWidget_Concordance" << 3 << "tab_2"
                                 << "VELDRAN Clipboard";
    QTest::newRow("workspace 4") << "tabWidget_Concordance" << 4 << "tab_8"
                                 << "Import Text";
}

void TestMainWindowForm::tabs()
{
    QFETCH(QString, tab_widget);
    QFETCH(int, index);
    QFETCH(QString, page);
    QFETCH(QString, text);
    auto *tabs = window().findChild<QTabWidget *>(tab_widget);
    QVERIFY(tabs);
    // Checked before widget(index) is used, so a missing page fails here and does not lead to a
    // null page being dereferenced below.
    QCOMPARE(tabs->count(), tab_widget == QLatin1String("tabWidget") ? 3 : 5);
    // Holds for the shared form because no test switches its tabs; laid_out_sizes() steps through
    // the pages of its own window.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(index)->objectName(), page);
    QCOMPARE(tabs->tabText(index), text);
}

void TestMainWindowForm::actions_data()
{
    // Shortcuts are written as portable text, for instance "Ctrl+Shift+S", and an empty one means
    // the action has none. The container is the object name of the one menu or toolbar that shows
    // the action.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("container");  // empty: in no menu and on no toolbar

    QTest::newRow("actionAdd_File") << "actionAdd_File"
                                    << "Add File"
                                    << ""
                                    << "toolBar";
    QTest::newRow("actionSave") << "actionSave"
                                << "Save"
                                << "Ctrl+S"
                                << "toolBar";
    QTest::newRow("actionMerge") << "actionMerge"
                                 << "Merge"
                                 << ""
                                 << "toolBar";
    QTest::newRow("actionDelete") << "actionDelete"
                                  << "Delete Text"
                                  << "Backspace"
                                  << "toolBar";
    QTest::newRow("actionDelete_All") << "actionDelete_All"
                                      << "Delete All Files"
                                      << ""
                                      << "toolBar";
    QTest::newRow("actionOpen_File") << "actionOpen_File"
                                     << "Open"
                                     << "Ctrl+O"
                                     << "toolBar";
    QTest::newRow("actionDelete_Merge") << "actionDelete_Merge"
                                        << "Delete \"Merge of\""
                                        << "Backspace"
                                        << "toolBar";
    QTest::newRow("actionSaveAs") << "actionSaveAs"
                                  << "Save As"
                                  << "Ctrl+Shift+S"
                                  << "toolBar";
    QTest::newRow("actionNew") << "actionNew"
                               << "New"
                               << "Ctrl+N"
                               << "toolBar";
    QTest::newRow("actionQuit") << "actionQuit"
                                << "Quit"
                                << "Ctrl+Q"
                                << "toolBar";
    // The menus use action objects of their own, separate from the toolbar's. actionNew and
    // actionNew_2 have the same text and shortcut, but disabling or connecting one has no effect
    // on the other.
    QTest::newRow("actionNew_2") << "actionNew_2"
                                 << "New"
                                 << "Ctrl+N"
                                 << "menuFile";
    QTest::newRow("actionOpen") << "actionOpen"
                                << "Open"
                                << "Ctrl+O"
                                << "menuFile";
    QTest::newRow("actionSave_2") << "actionSave_2"
                                  << "Save"
                                  << "Ctrl+S"
                                  << "menuFile";
    QTest::newRow("actionSave_As") << "actionSave_As"
                                   << "Save As..."
                                   << "Ctrl+Shift+S"
                                   << "menuFile";
    QTest::newRow("actionMinimize") << "actionMinimize"
                                    << "Minimize"
                                    << "Ctrl+M"
                                    << "menuWindow";
    QTest::newRow("actionMaximize") << "actionMaximize"
                                    << "Maximize"
                                    << "Ctrl+Shift+M"
                                    << "menuWindow";
    QTest::newRow("actionQuit_2") << "actionQuit_2"
                                  << "Quit"
                                  << "Ctrl+Q"
                                  << "menuFile";
    QTest::newRow("actionAdd_Text_File") << "actionAdd_Text_File"
                                         << "Add Text File"
                                         << ""
                                         << "menuFile";
    QTest::newRow("actionAbout_Veldran") << "actionAbout_Veldran"
                                         << "About VELDRAN"
                                         << "Ctrl+U"
                                         << "menuAbout";
    QTest::newRow("actionHide_Veldran") << "actionHide_Veldran"
                                        << "Hide VELDRAN"
                                        << "Ctrl+H"
                                        << "menuWindow";
    QTest::newRow("actionVeldran_User_Guide") << "actionVeldran_User_Guide"
                                              << "VELDRAN User Guide"
                                              << ""
                                              << "";
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, container);
    auto *found = window().findChild<QAction *>(action);
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->shortcut(), QKeySequence(shortcut));
    // Comparing the text as well shows that the expected string is already in portable form.
    // PortableText reads the same on every platform, whereas native text may use other names or
    // symbols.
    QCOMPARE(found->shortcut().toString(QKeySequence::PortableText), shortcut);
    QVERIFY(found->icon().isNull());
    QVERIFY(!found->isCheckable());
    QVERIFY(found->isEnabled());
    QStringList holders;
    // Lists every widget the action was added to. A toolbar also makes a tool button for each
    // action, and that button counts as a holder, so the loop filters it out and leaves the
    // toolbar itself.
    const auto widgets = found->associatedWidgets();
    for (const QWidget *widget : widgets) {
        if (!qobject_cast<const QToolButton *>(widget))  // the toolbar's own button for it
            holders << widget->objectName();
    }
    // The whole list is compared, so an action shown in two places fails just like one that is in
    // the wrong place. For actionVeldran_User_Guide the list must be empty.
    QCOMPARE(holders, container.isEmpty() ? QStringList() : QStringList{container});
}

void TestMainWindowForm::containers_data()
{
    // Gives the contents of each menu, the menu bar and the toolbar in display order, separated by
    // spaces. actions() looks at the same link from the action's side, so moving an action to
    // another container means changing both tables.
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("entries");  // "-" is a separator

    QTest::newRow("menuFile") << "menuFile"
                              << "actionNew_2 actionOpen actionAdd_Text_File actionSave_2 actionSave_As - actionQuit_2";
    QTest::newRow("menuWindow") << "menuWindow"
                                << "actionMinimize actionMaximize - actionHide_Veldran";
    QTest::newRow("menuAbout") << "menuAbout"
                               << "actionAbout_Veldran";
    QTest::newRow("menubar") << "menubar"
                             << "menuFile menuWindow menuAbout";
    QTest::newRow("toolBar") << "toolBar"
                             << "actionNew actionOpen_File - actionAdd_File actionSave actionSaveAs actionMerge - "
                                "actionDelete actionDelete_Merge actionDelete_All - actionQuit";
}

void TestMainWindowForm::containers()
{
    QFETCH(QString, container);
    QFETCH(QString, entries);
    auto *widget = window().findChild<QWidget *>(container);
    QVERIFY(widget);
    QStringList names;
    const auto actions = widget->actions();
    for (const QAction *action : actions) {
        // Separators are tested first because they are actions too and would otherwise add their
        // own object name. An entry that opens a menu is listed by the menu's name, which is how
        // the menu bar comes to read "menuFile menuWindow menuAbout".
        if (action->isSeparator())
            names << "-";
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    QCOMPARE(names.join(' '), entries);
}

void TestMainWindowForm::window_settings()
{
    QCOMPARE(window().centralWidget(), ui().centralwidget);
    QCOMPARE(window().menuBar(), ui().menubar);
    QCOMPARE(window().toolBarArea(ui().toolBar), Qt::TopToolBarArea);
    // The search is deliberate: QMainWindow::statusBar() creates a status bar when there is none,
    // so calling it would produce the very object this line says must not exist.
    QCOMPARE(window().findChild<QStatusBar *>(), nullptr);  // the form makes no status bar
    QCOMPARE(window().findChildren<QToolBar *>().size(), 1);
}

// ---------------------------------------------------------------- radio buttons

void TestMainWindowForm::radio_defaults_and_exclusivity_data()
{
    // Every row lists the complete set of checked buttons, one for each of the four choices: word
    // type, match type, scope and sort order. A click must change one name and leave the other
    // three, which shows that the choices do not affect each other.
    QTest::addColumn<QString>("click");  // empty: only the state after the form is built
    QTest::addColumn<QString>("checked");

    // The scope buttons share a group; the sort buttons have none and exclude each other
    // only through auto-exclusivity among their ungrouped siblings on the page.
    QTest::newRow("defaults") << ""
                              << "radio_single_wd radio_equals radio_search_all radio_sort_alpha";
    QTest::newRow("multi word") << "radio_multi_wd"
                                << "radio_multi_wd radio_equals radio_search_all radio_sort_alpha";
    QTest::newRow("contains") << "radio_anywhere"
                              << "radio_single_wd radio_anywhere radio_search_all radio_sort_alpha";
    QTest::newRow("starts with") << "radio_starts_with"
                                 << "radio_single_wd radio_starts_with radio_search_all radio_sort_alpha";
    QTest::newRow("ends with") << "radio_ends_with"
                               << "radio_single_wd radio_ends_with radio_search_all radio_sort_alpha";
    QTest::newRow("merged scope") << "radio_search_merged"
                                  << "radio_single_wd radio_equals radio_search_merged radio_sort_alpha";
    QTest::newRow("single scope") << "radio_search_selection"
                                  << "radio_single_wd radio_equals radio_search_selection radio_sort_alpha";
    QTest::newRow("frequency") << "radio_sort_frequency"
                               << "radio_single_wd radio_equals radio_search_all radio_sort_frequency";
}

void TestMainWindowForm::radio_defaults_and_exclusivity()
{
    QFETCH(QString, click);
    QFETCH(QString, checked);
    Form fresh;  // clicking changes state, so each case gets its own form
    if (!click.isEmpty()) {
        auto *button = fresh.window.findChild<QRadioButton *>(click);
        QVERIFY(button);
        // click() acts like a user's click, including the unchecking of the partner buttons, and
        // does not need the window to be shown.
        button->click();
    }
    QStringList on;
    const auto radios = fresh.window.findChildren<QRadioButton *>();
    for (const QRadioButton *radio : radios) {
        if (radio->isChecked())
            on << radio->objectName();
    }
    // findChildren() follows the object tree and the table follows reading order, so both lists
    // are sorted before they are compared.
    on.sort();
    QStringList expected = checked.split(' ');
    expected.sort();
    QCOMPARE(on, expected);
}

void TestMainWindowForm::button_groups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("members");

    // Members stand in the order they were added to the group, which is the order buttons()
    // returns. For buttonGroup_2 this differs from the order on screen: radio_anywhere is second
    // here but sits in the last radio row of its grid.
    QTest::newRow("buttonGroup") << "buttonGroup"
                                 << "radio_single_wd radio_multi_wd";
    QTest::newRow("buttonGroup_2") << "buttonGroup_2"
                                   << "radio_equals radio_anywhere radio_ends_with radio_starts_with";
    QTest::newRow("buttonGroup_3") << "buttonGroup_3"
                                   << "radio_search_all radio_search_selection radio_search_merged";
}

void TestMainWindowForm::button_groups()
{
    QFETCH(QString, group);
    QFETCH(QString, members);
    auto *found = window().findChild<QButtonGroup *>(group);
    QVERIFY(found);
    // An exclusive group allows one checked button at a time. The clicks in
    // radio_defaults_and_exclusivity() depend on this.
    QVERIFY(found->exclusive());
    QStringList names;
    const auto buttons = found->buttons();
    for (const QAbstractButton *button : buttons)
        names << button->objectName();
    QCOMPARE(names.join(' '), members);
    // The sort buttons must stay without a group. They exclude each other because ungrouped radio
    // buttons with the same parent do so by default, so moving one of them to another parent would
    // let both be checked.
    QCOMPARE(ui().radio_sort_alpha->group(), nullptr);
    QCOMPARE(ui().radio_sort_frequency->group(), nullptr);
}

// ---------------------------------------------------------------- extras and layout outcome

void TestMainWindowForm::legacy_clipboard_model()
{
    // The caller owns the returned model, and unique_ptr frees it at the end of the test. The
    // parent check below belongs to this: a parent would also claim the model and delete it with
    // its other children.
    std::unique_ptr<QStandardItemModel> model(create_legacy_clipboard_model());
    QVERIFY(model);
    QCOMPARE(model->parent(), nullptr);
    QVERIFY(model->objectName().isEmpty());
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 6);
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    // The extra brackets around the list are needed because the preprocessor would otherwise split
    // the macro's argument at each comma.
    QCOMPARE(headers, (QStringList{"Code", "Line", "Left Context", "Token", "Right Context", "Source"}));
}

void TestMainWindowForm::laid_out_sizes()
{
    // The size limits must hold once the window is actually laid out, at any width.
    // Qt reports a style sheet it cannot parse when the widget is polished, which
    // happens inside setupUi already, so the messages are caught from the start.
    QStringList messages;
    // Static because the handler has to be a plain function pointer: a lambda converts to one only
    // if it captures nothing, and a static local can be used without capture.
    static QStringList *sink = nullptr;
    sink = &messages;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            // Messages are collected and not passed on to the previous handler, so Qt's warnings
            // do not appear in the test output while this one is installed.
            if (sink)
                *sink << text;
        });
    // Built after the handler is in place, because parse messages can already arrive during
    // setupUi(). The shared form would be no use here, as its set-up is long over.
    Form fresh;
    fresh.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
    // The first width is the form's own, the second is narrower and the third much wider. resize()
    // does not go below the window's minimum size, so the narrow case may end up wider than 900.
    for (int width : {1390, 900, 2400}) {
        fresh.window.resize(width, 838);
        QCoreApplication::processEvents();
        // activate() recalculates the layout at once instead of waiting for a posted event. The
        // second processEvents() then delivers the events that follow from it, so the width read
        // next is up to date.
        fresh.window.layout()->activate();
        QCoreApplication::processEvents();
        const int sidebar = fresh.ui.tabWidget->width();
        QVERIFY2(sidebar >= 200 && sidebar <= 250, qPrintable(QString::number(sidebar)));
    }
    // Pages that have never been shown may still have their unplaced default geometry. Visiting
    // each page of both tab widgets lets its layout run, and the size checks further down depend
    // on that.
    for (int page = 0; page < fresh.ui.tabWidget_Concordance->count(); ++page) {
        fresh.ui.tabWidget_Concordance->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    for (int page = 0; page < fresh.ui.tabWidget->count(); ++page) {
        fresh.ui.tabWidget->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    // The previous handler goes back before the messages are examined, so anything Qt reports from
    // here on takes its usual route.
    qInstallMessageHandler(previous);
    sink = nullptr;
    // Keeps just the messages that contain this text. Other warnings, such as one about a font, do
    // not fail the test.
    QStringList parse_errors = messages.filter(QStringLiteral("Could not parse"));
    QVERIFY2(parse_errors.isEmpty(), qPrintable(parse_errors.join('\n')));

    // Goes through every push button in the window, including those on pages hidden again by now,
    // since a hidden page keeps the geometry from its last layout.
    const auto buttons = fresh.window.findChildren<QPushButton *>();
    for (const QPushButton *button : buttons)
        QCOMPARE(button->size(), QSize(68, 68));
    const auto radios = fresh.window.findChildren<QRadioButton *>();
    for (const QRadioButton *radio : radios)
        QCOMPARE(radio->height(), 28);
    // The window still has the last width of the loop, 2400. The checks from here on read the real
    // heights and widths behind the limits listed in properties_data().
    QCOMPARE(fresh.ui.label_9->height(), 0);
    QVERIFY(fresh.ui.listview_WL_active->height() <= 30);
    QVERIFY(fresh.ui.listview_files_conc_merged->height() <= 150);
    QVERIFY(fresh.ui.toolBar->height() <= 30);
    QVERIFY(fresh.ui.lineEdit->width() >= 400);
    fresh.window.close();
}

// Supplies main(): it creates the application object, which widgets and fonts need, then runs the
// test class. The moc file is included below because a class with Q_OBJECT defined in a source
// file needs its generated code in the same translation unit.
QTEST_MAIN(TestMainWindowForm)
#include "test_main_window_form.moc"
