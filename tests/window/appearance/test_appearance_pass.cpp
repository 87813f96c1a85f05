/*
 * Runs the window's appearance pass through changes of mode, visual style and accent and checks
 * what is left on widgets, palettes, result models and preset actions. Most cases follow one
 * pattern: build a window in one look, write the wanted style or accent into the shared appearance
 * state, call apply_appearance with the mode, then compare. The expected side is a palette
 * computed apart from the window, a fixed colour, or a fresh window built directly in the final
 * look. The order matters, because the pass works from the shared state as it stands at the call.
 * The helpers at the top turn palettes, sheets and checked presets into text, so that a failed
 * comparison shows what differs.
 */
#include "appearance_test_support.h"
#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/shared_controls.h"
#include "window/corpus/corpus_part.h"
#include "window/transcript/transcript_part.h"

#include "appearance/window_palettes.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_spin_step_button.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/flip_action_button.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/scope_line_edit.h"
#include "widgets/transcript_text_edit.h"
#include "window/appearance/appearance_area.h"
#include "window/corpus/corpus_area.h"
#include "window/recovery_test_support.h"
#include "window/transcript/transcript_area.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

using veldran::test::flush_deferred_deletes;
using veldran::test::window_with;

namespace {

// Writes one line per colour role, with its active, inactive and disabled colours side by side.
// Comparing this text instead of two QPalette objects makes a failure name the role that differs.
QString palette_text(const QPalette &palette)
{
    QStringList entries;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole has a number below NColorRoles, so the loop meets it although it is no real
        // colour role.
        if (role == QPalette::NoRole) {
            continue;
        }
        QStringList groups;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // HexArgb keeps the alpha channel, so two colours that differ just in transparency do
            // not compare equal.
            groups << palette.color(group, static_cast<QPalette::ColorRole>(role)).name(QColor::HexArgb);
        }
        entries << QString::fromLatin1(roles.valueToKey(role)) + QStringLiteral(": ") + groups.join(QLatin1Char(' '));
    }
    return entries.join(QLatin1Char('\n'));
}

// Every widget's object name and style sheet, sorted: the scroll bar containers of a scroll
// area change places as its bars come and go, so the order of children tells the window's
// history, not its look.
QStringList sheets_of(Main &window)
{
    QStringList sheets;
    // findChildren searches the whole tree below the window, not just its direct children, so
    // nested widgets are compared too.
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // A card keeps its outline overlay hidden for reuse once a look has shown it.
        if ((widget->isHidden() && qobject_cast<CalmCardOutline *>(widget) != nullptr) ||
            veldran::test::is_menu_bar_overflow_menu(widget)) {
            // A window that has been through several looks may hold such a hidden overlay where a
            // fresh one has none. Counting it would make two windows that look the same compare
            // unequal.
            continue;
        }
        sheets << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() +
                      QStringLiteral(": ") + widget->styleSheet();
    }
    sheets.sort();
    // The window's own sheet is added after the sort, so it stays first and a difference in it is
    // easy to find.
    sheets.prepend(window.styleSheet());
    return sheets;
}

// A window in that look, shown at the size the figures use.
std::unique_ptr<Main> shown_window_with(const QString &mode, const QString &accent, const QString &style)
{
    // The look is applied while the window is still hidden, and showing it comes last. Callers
    // that need it on screen still have to wait for its exposure themselves.
    auto window = window_with(mode, accent, style);
    window->resize(1280, 820);
    window->show();
    return window;
}

// The sheets the shell's theme lays itself, each with its widget's class and name.
QStringList sheets_laid_by_theme(Main &window)
{
    QStringList sheets;
    // The order given by the appearance part is kept here, unlike in sheets_of, so two windows
    // compare equal only if they list the same widgets in the same order.
    for (QWidget *widget : window.appearance_part().sheets_laid_by_workspace_theme()) {
        sheets << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() +
                      QStringLiteral(": ") + widget->styleSheet();
    }
    return sheets;
}

// Joins the texts of all checked preset actions with commas. An empty result means that no preset
// is checked and a comma means that more than one is, so a caller can test for exactly one.
QString checked_preset(Main &window)
{
    QStringList checked;
    for (QAction *action : window.appearance_part().appearance_area().appearance_action_group()->actions()) {
        if (action->isChecked()) {
            checked << action->text();
        }
    }
    return checked.join(QLatin1Char(','));
}

// Builds two rows of four cells and leaves row 1, column 3 without an item, so that code walking
// the model meets a null item. The parent owns the model, and the model owns its items.
QStandardItemModel *result_model(QObject *parent)
{
    auto *model = new QStandardItemModel(2, 4, parent);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (row != 1 || column != 3) {  // one empty cell
                model->setItem(row, column, new QStandardItem(QStringLiteral("cell")));
            }
        }
    }
    return model;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data
// supplies the rows for the slot it is named after. The cases share no window; what they have in
// common is the configuration folder and the application object.
class TestAppearancePass : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void window_palette_data();
    void window_palette();
    void same_appearance_is_skipped_unless_forced();
    void a_mode_that_is_none_applies_dark();
    void custom_accent_checks_neither_native_preset();
    void calm_and_aurora_change_surfaces_not_sheets();
    void clarity_is_always_a_full_pass();
    void destroyed_widgets_leave_the_records();
    void live_switch_leaves_hidden_widgets();
    void content_view_surfaces_data();
    void content_view_surfaces();
    void result_colours_data();
    void result_colours();
    void result_colours_of_other_models();
    void random_passes_end_like_a_fresh_window();
    void flip_tiles_follow_the_accent();
    void editors_spin_boxes_and_fields_follow_the_mode();
    void unchanged_sheets_need_no_second_polish();
    void a_live_switch_leaves_the_shell_sheets_to_its_theme();
    void controls_hidden_in_a_switch_come_back_in_the_shell_look();
    void opening_a_project_keeps_the_hidden_window_look_data();
    void opening_a_project_keeps_the_hidden_window_look();

private:
    // The folder is removed when this object is destroyed, so it outlasts every test slot that may
    // use it.
    QTemporaryDir config_home_;
};

// Qt Test calls this before the first test, so the configuration home is redirected before any of
// the tests builds a window.
void TestAppearancePass::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
}

void TestAppearancePass::window_palette_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");

    // Three styles, two modes and two accents give twelve rows. The accent "-" stands for no
    // custom accent, and a row is named after its values, for example "calm light -".
    for (const char *style : {"calm", "aurora", "clarity"}) {
        for (const char *mode : {"light", "dark"}) {
            for (const char *accent : {"-", "#1A7F5A"}) {
                QTest::addRow("%s %s %s", style, mode, accent) << style << mode << accent;
            }
        }
    }
}

void TestAppearancePass::window_palette()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, accent);

    // Taken before the window exists, because it serves as the base of several expected palettes
    // and is compared with the window's stored dark palette at the end.
    const QPalette application = QApplication::palette();
    // Reached from another appearance, so that a stale palette would show.
    const auto window = window_with(mode == QLatin1String("light") ? "dark" : "light", "-", "calm");
    // Writing the shared state changes nothing on screen by itself. The call to apply_appearance
    // below brings style, accent and mode into effect together.
    window->appearance_shared().appearance.visual_style = style;
    window->appearance_shared().appearance.custom_accent_color =
        accent == QLatin1String("-") ? std::nullopt : std::optional<QString>(accent);
    window->apply_appearance(mode, false);

    // A separate state with the same three values feeds the palette functions, so the expected
    // palette is built without reading the one the window carries.
    veldran::appearance::AppearanceState state;
    state.appearance_mode = mode;
    state.visual_style = style;
    state.custom_accent_color = window->appearance_shared().appearance.custom_accent_color;
    const auto roles = veldran::appearance::accent_colors(state);
    const bool light = mode == QLatin1String("light");
    const auto surface = veldran::appearance::appearance_surface_roles(state);
    // Aurora and clarity build on the surface roles and the application palette in both modes.
    // Calm differs by mode: its light palette comes from the accent roles alone, while its dark
    // one is the application palette with the accent laid over it.
    QPalette expected;
    if (style == QLatin1String("aurora")) {
        expected = veldran::appearance::aurora_palette(light, surface, roles, application);
    } else if (style == QLatin1String("clarity")) {
        expected = veldran::appearance::clarity_palette(light, surface, roles, application);
    } else {
        expected = light ? veldran::appearance::light_palette(roles)
                         : veldran::appearance::apply_accent_to_palette(application, roles);
    }
    // The dark looks draw the fields' hints in their muted text.
    if (!light) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            expected.setColor(group, QPalette::PlaceholderText, QColor(surface.muted));
        }
    }
    QCOMPARE(palette_text(window->palette()), palette_text(expected));
    // The stored dark palette must still be the application's own after the passes, otherwise a
    // later return to dark would start from colours that a look had already changed.
    QCOMPARE(window->appearance_part().appearance_area().dark_palette(), application);
}

void TestAppearancePass::same_appearance_is_skipped_unless_forced()
{
    const auto window = window_with(QStringLiteral("light"));
    // This plain sheet is a marker: it survives if the pass is skipped, and is replaced if the
    // sheets are derived again.
    window->tabWidget->setStyleSheet(QStringLiteral("QTabWidget { }"));
    window->appearance_part().appearance_area().action_light_mode()->setChecked(false);
    window->apply_appearance(QStringLiteral("light"), false);
    // Skipped: the check marks are set again, nothing is re-derived.
    QVERIFY(window->appearance_part().appearance_area().action_light_mode()->isChecked());
    QCOMPARE(window->tabWidget->styleSheet(), QStringLiteral("QTabWidget { }"));
    // The mode is still the same, so the third argument alone makes this a full pass. The marker
    // gives way to a sheet holding the native accent.
    window->apply_appearance(QStringLiteral("light"), false, true);
    QVERIFY(window->tabWidget->styleSheet().contains(QStringLiteral("#b53464")));
}

void TestAppearancePass::a_mode_that_is_none_applies_dark()
{
    // An empty mode, an unknown word and a wrongly capitalised one are tried. The last shows that
    // modes are matched by case: "Light" is not "light" and ends as dark.
    for (const QString &mode : {QString(), QStringLiteral("system"), QStringLiteral("Light")}) {
        // Each mode starts from a new light window, so a pass that ignored the unknown value would
        // leave the window light and fail.
        const auto window = window_with(QStringLiteral("light"));
        window->apply_appearance(mode, false);
        QCOMPARE(window->appearance_shared().appearance.appearance_mode, QStringLiteral("dark"));
        QCOMPARE(checked_preset(*window), QStringLiteral("VELDRAN Dark"));
    }
}

void TestAppearancePass::custom_accent_checks_neither_native_preset()
{
    // Starts with the native light preset in force, so its check mark has to be taken away when
    // the accent becomes a custom one.
    const auto window = window_with(QStringLiteral("light"));
    window->appearance_shared().appearance.custom_accent_color = QStringLiteral("#1A7F5A");
    window->apply_appearance(QStringLiteral("light"), false);
    QVERIFY(!window->appearance_part().appearance_area().action_dark_mode()->isChecked());
    QVERIFY(!window->appearance_part().appearance_area().action_light_mode()->isChecked());
    QCOMPARE(checked_preset(*window), QStringLiteral("Custom Light"));
    // A custom accent equal to the native one is no custom accent.
    window->appearance_shared().appearance.custom_accent_color = QStringLiteral("#b53464");
    window->apply_appearance(QStringLiteral("dark"), false);
    // The pass itself clears the stored accent. It does so although the colour is written here as
    // a custom value, and the dark preset is then checked as if no accent had been chosen.
    QCOMPARE(window->appearance_shared().appearance.custom_accent_color, std::nullopt);
    QCOMPARE(checked_preset(*window), QStringLiteral("VELDRAN Dark"));
}

// Leaves three traces a full pass would wipe out or replace: a marker sheet on the tab widget, a
// green cell in the results, and the calm palette to compare with. Moving between calm and aurora
// in the same mode must change the palette and keep the other two.
void TestAppearancePass::calm_and_aurora_change_surfaces_not_sheets()
{
    const auto window = window_with(QStringLiteral("light"));
    auto *model = result_model(window.get());
    window->table_results_concordance->setModel(model);
    window->apply_model_appearance(model, 2);
    // Set after the model has been coloured. If the switch recoloured the results, this green
    // would be replaced by the text colour.
    model->item(0, 0)->setForeground(QColor(Qt::green));
    window->tabWidget->setStyleSheet(QStringLiteral("QTabWidget { }"));
    const QPalette calm = window->palette();

    window->appearance_shared().appearance.visual_style = QStringLiteral("aurora");
    window->apply_appearance(QStringLiteral("light"), false);
    QVERIFY(window->palette() != calm);
    // The sidebar lists now take their surface from the workspace theme; this list keeps the pass's.
    QCOMPARE(window->list_FileView_participants->viewport()->styleSheet(), QStringLiteral("background-color:#FDFEFF;"));
    QCOMPARE(window->tabWidget->styleSheet(), QStringLiteral("QTabWidget { }"));
    QCOMPARE(model->item(0, 0)->foreground().color(), QColor(Qt::green));

    window->appearance_shared().appearance.visual_style = QStringLiteral("calm");
    window->apply_appearance(QStringLiteral("light"), false);
    // Going back to calm has to give exactly the palette from before, so nothing of aurora may
    // remain in it.
    QCOMPARE(window->palette(), calm);
    QCOMPARE(window->tabWidget->styleSheet(), QStringLiteral("QTabWidget { }"));
}

// Covers both directions, into clarity and out of it, with the mode staying dark. In each the tab
// widget's marker sheet must be replaced, although the same mode would not by itself call for new
// sheets.
void TestAppearancePass::clarity_is_always_a_full_pass()
{
    const auto window = window_with(QStringLiteral("dark"));
    window->tabWidget->setStyleSheet(QStringLiteral("QTabWidget { }"));
    window->appearance_shared().appearance.visual_style = QStringLiteral("clarity");
    window->apply_appearance(QStringLiteral("dark"), false);
    QVERIFY(window->tabWidget->styleSheet().contains(QStringLiteral("#5cc8ff")));
    // The marker is laid again because the first pass replaced it. Without it, the check after
    // leaving clarity could not tell a new sheet from one left behind.
    window->tabWidget->setStyleSheet(QStringLiteral("QTabWidget { }"));
    window->appearance_shared().appearance.visual_style = QStringLiteral("aurora");
    window->apply_appearance(QStringLiteral("dark"), false);
    QVERIFY(window->tabWidget->styleSheet().contains(QStringLiteral("#b53464")));
}

// Deletes a widget whose dark sheet is on record, then switches to light and back. The record must
// lose that one entry, and the entries of living widgets must keep their dark sheets.
void TestAppearancePass::destroyed_widgets_leave_the_records()
{
    const auto window = window_with(QStringLiteral("dark"));
    const size_t before = window->appearance_part().appearance_area().dark_widget_styles().size();
    const QString dark_tab_sheet = window->appearance_shared().dark_widget_style(window->tabWidget);
    delete window->label_time_taken;
    // The window's member would otherwise still point at the deleted label during the passes
    // below.
    window->label_time_taken = nullptr;
    window->apply_appearance(QStringLiteral("light"), false);
    QCOMPARE(window->appearance_part().appearance_area().dark_widget_styles().size(), before - 1);
    // The light pass must not overwrite the recorded sheet with the light one, since the dark look
    // is derived from this record.
    QCOMPARE(window->appearance_shared().dark_widget_style(window->tabWidget), dark_tab_sheet);
    window->apply_appearance(QStringLiteral("dark"), false);
    // Back in dark, the sheet is expected to be the recorded one put through themed_stylesheet,
    // not the light sheet worked over a second time.
    QCOMPARE(window->tabWidget->styleSheet(), window->themed_stylesheet(dark_tab_sheet, window->tabWidget));
}

void TestAppearancePass::live_switch_leaves_hidden_widgets()
{
    const auto window = window_with(QStringLiteral("dark"));
    QWidget shell;
    // The window is given a plain widget as its workspace shell, so the switch below runs with a
    // shell present.
    window->controls().calm_workspace_shell = &shell;
    window->resize(1200, 800);
    window->show();
    // Waits until the window is really on screen, because the case is about a switch made while it
    // is shown.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->label_time_taken->hide();
    const QString hidden_sheet = window->label_time_taken->styleSheet();
    const QString canvas_sheet = window->tab_5->styleSheet();
    window->apply_appearance(QStringLiteral("light"), false);
    QCOMPARE(window->label_time_taken->styleSheet(), hidden_sheet);
    QCOMPARE(window->tab_5->styleSheet(), canvas_sheet);
    // Proves that the pass did run. Without this check, the two unchanged sheets above could also
    // come from a switch that did nothing.
    QVERIFY(window->tabWidget->styleSheet() != window->appearance_shared().dark_widget_style(window->tabWidget));
}

void TestAppearancePass::content_view_surfaces_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("list_sheet");
    QTest::addColumn<QString>("list_base");

    // An empty expected sheet has a meaning of its own in the test: it asks that the viewport
    // carries no sheet and does not fill its own background, so the base colour is not checked.
    QTest::newRow("calm dark: the viewport's own dark sheet") << "calm"
                                                              << "dark"
                                                              << ""
                                                              << "";
    // The sheet is compared as text and keeps its capitals, while QColor::name gives lower case.
    // The same colour is therefore written twice, as #FFFFFF and #ffffff.
    QTest::newRow("calm light") << "calm"
                                << "light"
                                << "background-color: #FFFFFF;"
                                << "#ffffff";
    QTest::newRow("aurora light") << "aurora"
                                  << "light"
                                  << "background-color:#FDFEFF;"
                                  << "#fdfeff";
    QTest::newRow("aurora dark") << "aurora"
                                 << "dark"
                                 << "background-color:#171D2C;"
                                 << "#171d2c";
    QTest::newRow("clarity dark") << "clarity"
                                  << "dark"
                                  << "background-color:#141B23;"
                                  << "#141b23";
}

void TestAppearancePass::content_view_surfaces()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, list_sheet);
    QFETCH(QString, list_base);

    const auto window = window_with(mode, "-", style);
    // The element type is spelled out because the views have different classes. It turns them all
    // into pointers to their common base, which has the viewport.
    for (QAbstractScrollArea *card : std::initializer_list<QAbstractScrollArea *>{
             window->table_results_concordance, window->tableWidget_word_list, window->table_results_to_export,
             window->plainTextEdit, window->controls().file_view_text.data()}) {
        // The workspace theme's see-through views come last.
        QCOMPARE(card->viewport()->styleSheet(), QStringLiteral("background:transparent; border:none;"));
        QVERIFY(card->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!card->viewport()->autoFillBackground());
    }
    for (QAbstractScrollArea *list : std::initializer_list<QAbstractScrollArea *>{window->list_FileView_participants}) {
        QCOMPARE(list->viewport()->styleSheet(), list_sheet);
        if (list_sheet.isEmpty()) {
            QVERIFY(!list->viewport()->autoFillBackground());
        } else {
            // The workspace sheet over the hidden shell re-polishes the viewport, and Qt then puts
            // back the palette it saved at the first polish: only what the viewport's own sheet
            // carries, its base in every group, is sure to stay.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QCOMPARE(list->viewport()->palette().color(group, QPalette::Base).name(), list_base);
            }
        }
    }
}

// The text colour is expected in an ordinary cell and the token colour in the token column. With
// highlighting off the two are the same.
void TestAppearancePass::result_colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");

    QTest::newRow("dark") << "dark" << true << "#ffffff"
                          << "#ce7999";
    QTest::newRow("light") << "light" << true << "#202124"
                           << "#b53464";
    // The mode is light as in the row above, so the one thing that changes is the checkbox: the
    // token cell goes from #b53464 to #202124.
    QTest::newRow("highlighting off") << "light" << false << "#202124"
                                      << "#202124";
}

void TestAppearancePass::result_colours()
{
    QFETCH(QString, mode);
    QFETCH(bool, highlight);
    QFETCH(QString, text);
    QFETCH(QString, token);

    const auto window = window_with(mode);
    auto *check = new QCheckBox(window.get());
    check->setChecked(highlight);
    // The checkbox has to be in place before the model is coloured, because the colouring depends
    // on its state.
    window->controls().check_highlight_matched_tokens = check;
    auto *model = result_model(window.get());
    auto *proxy = new QIdentityProxyModel(window.get());
    proxy->setSourceModel(model);
    // The call is given the proxy, while the checks read the source model. The colouring must
    // therefore reach through the proxy to the items themselves.
    window->apply_model_appearance(proxy, 2);
    QCOMPARE(model->item(0, 0)->foreground().color().name(), text);
    QCOMPARE(model->item(1, 2)->foreground().color().name(), token);
    // Checked in all three rows, so the token column is bold even when highlighting is off; the
    // switch affects its colour and not its weight.
    QCOMPARE(model->item(1, 2)->font().weight(), int(QFont::Bold));
    QCOMPARE(model->item(1, 1)->font().weight(), int(QFont::Normal));
    // The cell without an item must still be without one, so colouring may not create items to
    // hold a colour.
    QVERIFY(model->item(1, 3) == nullptr);
}

void TestAppearancePass::result_colours_of_other_models()
{
    const auto window = window_with(QStringLiteral("light"));
    // A null model must be accepted without effect. There is nothing to compare afterwards;
    // getting past the call is the test.
    window->apply_model_appearance(nullptr, 2);
    // A proxy without a source, or over itself, is left alone.
    QIdentityProxyModel lonely;
    // This proxy has no source model, so following it to the items below leads to nothing.
    window->apply_model_appearance(&lonely, 2);
    // Without a token column every cell takes the text colour and keeps its font.
    auto *model = result_model(window.get());
    QFont italic;
    italic.setItalic(true);
    // Column 2 serves as the token column in the other calls. Here it is not named as such, so its
    // italic font must not be replaced by a bold one.
    model->item(0, 2)->setFont(italic);
    window->apply_model_appearance(model);
    QCOMPARE(model->item(0, 2)->foreground().color().name(), QStringLiteral("#202124"));
    QCOMPARE(model->item(0, 2)->font(), italic);
    // Switching the highlighting recolours the results already shown.
    auto *check = new QCheckBox(window.get());
    check->setChecked(true);
    window->controls().check_highlight_matched_tokens = check;
    auto *results = result_model(window.get());
    window->table_results_concordance->setModel(results);
    // Called without a model: the update finds the results through the concordance table, which is
    // why they are set on it first.
    window->update_matched_token_highlighting();
    QCOMPARE(results->item(0, 2)->foreground().color().name(), QStringLiteral("#b53464"));
    check->setChecked(false);
    window->update_matched_token_highlighting();
    QCOMPARE(results->item(0, 2)->foreground().color().name(), QStringLiteral("#202124"));
}

// Drives a window through a random series of appearance changes, then compares it with a new
// window built directly in the look it ended in. Any trace of the path taken, such as a stale
// sheet, palette or check mark, shows up as a difference.
void TestAppearancePass::random_passes_end_like_a_fresh_window()
{
    const QStringList styles = {"calm", "aurora", "clarity"};
    // The list mixes no accent, two custom ones and the native colour in capitals, so a step can
    // also ask for a custom accent that equals the native one.
    const QStringList accents = {"-", "#1A7F5A", "#F2C94C", "#B53464"};
    // The fixed seed gives the same series on every run, so a failure can be repeated. Adding or
    // removing a draw changes all the steps after it.
    QRandomGenerator random(20260518);
    for (int sequence = 0; sequence < 6; ++sequence) {
        const auto window = window_with(QStringLiteral("dark"));
        for (int step = 0; step < 8; ++step) {
            switch (random.bounded(4)) {
            case 0:
                (random.bounded(2) == 0 ? window->appearance_part().appearance_area().action_dark_mode()
                                        : window->appearance_part().appearance_area().action_light_mode())
                    ->trigger();
                break;
            case 1:
                window->appearance_shared().appearance.visual_style = styles.at(random.bounded(styles.size()));
                // The mode is passed as it stands and the pass is not forced, so the style is the
                // only thing that may have changed. If the same style was drawn again, nothing
                // has.
                window->apply_appearance(window->appearance_shared().appearance.appearance_mode, false);
                break;
            case 2: {
                const QString accent = accents.at(random.bounded(accents.size()));
                window->appearance_shared().appearance.custom_accent_color =
                    accent == QLatin1String("-") ? std::nullopt : std::optional<QString>(accent);
                window->apply_appearance(random.bounded(2) == 0 ? "light" : "dark", false);
                break;
            }
            default:
                // Repeats the present look, forced in about half the cases. Neither a skipped pass
                // nor a forced one may alter the result.
                window->apply_appearance(window->appearance_shared().appearance.appearance_mode, false,
                                         random.bounded(2) == 0);
                break;
            }
            const QString checked = checked_preset(*window);
            // Checked after each step, not just at the end: exactly one preset must be checked, so
            // the text may be neither empty nor a list.
            QVERIFY2(!checked.isEmpty() && !checked.contains(QLatin1Char(',')), qPrintable(checked));
        }
        // Widgets waiting for deletion are still children of the window and would be found by
        // sheets_of. Both windows are cleared of them before the comparison.
        flush_deferred_deletes();
        const auto fresh =
            window_with(window->appearance_shared().appearance.appearance_mode,
                        window->appearance_shared().appearance.custom_accent_color.value_or(QStringLiteral("-")),
                        window->appearance_shared().appearance.visual_style);
        flush_deferred_deletes();
        // A closed popup menu takes the new look when it next opens, as it does here.
        for (Main *each : {window.get(), fresh.get()}) {
            for (QMenu *menu : each->findChildren<QMenu *>()) {
                // The property tells menus that have been given a popup style from the others, so
                // menus without it are left as they are in both windows.
                if (menu->property("veldranPopupStyleSignature").isValid()) {
                    each->style_popup_menu(menu);
                }
            }
        }
        QCOMPARE(sheets_of(*window), sheets_of(*fresh));
        QCOMPARE(palette_text(window->palette()), palette_text(fresh->palette()));
        QCOMPARE(checked_preset(*window), checked_preset(*fresh));
    }
}

// Compares the tiles' rendered images, not their sheets or palettes, because the colours are drawn
// into the pictures. The images must change with the accent, match a fresh window's, and return to
// the first ones with the dark preset.
void TestAppearancePass::flip_tiles_follow_the_accent()
{
    const auto tiles_of = [](const Main &window) {
        QList<QImage> images;
        for (const QPointer<FlipActionButton> &tile : window.controls()._flip_action_buttons) {
            images << tile->display_icon() << tile->label_image();
        }
        return images;
    };
    const auto window = window_with(QStringLiteral("dark"));
    QVERIFY(!window->controls()._flip_action_buttons.isEmpty());
    const QList<QImage> native = tiles_of(*window);
    window->appearance_shared().appearance.custom_accent_color = QStringLiteral("#1A7F5A");
    window->apply_appearance(QStringLiteral("light"), false);
    QVERIFY(tiles_of(*window) != native);
    QCOMPARE(tiles_of(*window), tiles_of(*window_with(QStringLiteral("light"), QStringLiteral("#1A7F5A"))));
    window->appearance_part().appearance_area().action_dark_mode()->trigger();
    // Triggering the dark preset has to drop the custom accent as well as change the mode,
    // otherwise the tiles would stay in the custom colour.
    QCOMPARE(tiles_of(*window), native);
}

// The editors, spin boxes and filter fields style themselves from the mode and accent the
// pass hands them; the transcript's find highlights are laid again in the new colours.
void TestAppearancePass::editors_spin_boxes_and_fields_follow_the_mode()
{
    const auto window = window_with(QStringLiteral("dark"));
    QVERIFY(window->controls().file_view_text != nullptr);
    auto *import_editor = qobject_cast<LineNumberedPlainTextEdit *>(window->plainTextEdit);
    QVERIFY(import_editor != nullptr);
    // Some of these are held as a more general type and need a cast, which gives null if the
    // widget is of another class. The loop below checks each pointer before using it.
    const QList<ElegantSpinBox *> spins{
        window->controls().spin_context_chars, window->controls().spin_context_words,
        qobject_cast<ElegantSpinBox *>(window->controls().word_list_min_frequency.data()),
        window->controls().calm_marker_limit_spin.data()};
    QList<ScopeLineEdit *> fields{window->controls().field_search_scope, window->controls().word_list_filter_edit};
    for (const QPointer<ScopeLineEdit> &field : window->corpus_part().corpus_area().filter_edits()) {
        fields << field.data();
    }
    // Two fields are named above, so the corpus area has to supply three. A changed number shows
    // here before the loop could silently cover fewer fields.
    QCOMPARE(fields.size(), 5);
    window->controls().file_view_text->setPlainText(QStringLiteral("[A] one two one"));
    // The pairs are start and end positions, with the end left out. In "[A] one two one" the first
    // "one" takes characters 4 to 6 and the second 12 to 14, which gives {4, 7} and {12, 15}.
    window->transcript_part().transcript_area().find_matches() = {{4, 7}, {12, 15}};
    // Makes the first match the current one, so the first highlight is the one expected in the
    // accent colours below.
    window->transcript_part().transcript_area().find_index() = 0;
    window->apply_file_view_highlights(false);
    const auto highlights = [&window] {
        QStringList colours;
        for (const QTextEdit::ExtraSelection &selection : window->controls().file_view_text->extraSelections()) {
            colours << selection.format.background().color().name() + QLatin1Char('/') +
                           selection.format.foreground().color().name();
        }
        return colours;
    };
    const QStringList dark_highlights = highlights();

    window->appearance_shared().appearance.custom_accent_color = QStringLiteral("#1A7F5A");
    window->apply_appearance(QStringLiteral("light"), false);
    // The light look is already applied when the loop starts. The dark preset triggered at the end
    // of the first turn prepares the second, so the rows must stay in this order.
    const std::vector<std::pair<QString, QString>> modes{{"light", "#4a5361"}, {"dark", "#c7cdd6"}};
    for (const auto &[mode, arrow] : modes) {
        // Read anew in each turn, because the accent is custom in the light turn and native again
        // once the dark preset has been triggered.
        const QColor accent = window->accent_colors().base;
        QCOMPARE(window->controls().file_view_text->property("appearanceMode").toString(), mode);
        QCOMPARE(window->controls().file_view_text->current_line_accent(), accent);
        QCOMPARE(import_editor->current_line_accent(), accent);
        for (ElegantSpinBox *spin : spins) {
            QVERIFY(spin != nullptr);
            QCOMPARE(spin->up_button->arrow_colour.name(), arrow);
            QCOMPARE(spin->down_button->arrow_colour.name(), arrow);
        }
        // Each field takes its mode's sheet; the workspace theme may then lay its own.
        ScopeLineEdit reference;
        reference.set_appearance_mode(mode);
        // A field that was not part of any window gives the expected sheet for the mode. The
        // search scope field is compared whole, the other fields by their reset buttons.
        QCOMPARE(window->controls().field_search_scope->styleSheet(), reference.styleSheet());
        for (ScopeLineEdit *field : fields) {
            QVERIFY(field != nullptr);
            QCOMPARE(field->reset_button->styleSheet(), reference.reset_button->styleSheet());
        }
        const QStringList shown = highlights();
        // Laying the highlights again by hand must change nothing, which shows that the pass had
        // already laid them in the current colours.
        window->apply_file_view_highlights(false);
        QCOMPARE(shown, highlights());
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0],
                 window->accent_colors().base.name() + QLatin1Char('/') + window->accent_colors().on_base.name());
        window->appearance_part().appearance_area().action_dark_mode()->trigger();
    }
    // After the custom accent and the light mode, the highlights must be those recorded in dark at
    // the start.
    QCOMPARE(highlights(), dark_highlights);
}

// The pass leaves an unchanged sheet alone on the filter fields and their reset buttons,
// the spin boxes' step buttons, the toolbar's popup labels and the surfaces named below.
// Setting it anew, which polishes a widget again, changes neither their palettes nor their
// pixels, in a shown window through accent and mode changes.
void TestAppearancePass::unchanged_sheets_need_no_second_polish()
{
    const auto window = window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"));
    window->resize(1280, 820);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QList<QWidget *> widgets;
    for (ScopeLineEdit *field : window->findChildren<ScopeLineEdit *>()) {
        widgets << field << field->reset_button;
    }
    for (ElegantSpinBox *spin : window->findChildren<ElegantSpinBox *>()) {
        widgets << spin->up_button << spin->down_button;
    }
    // Found by object name. The list must not be empty, or the labels would drop out of the test
    // unnoticed.
    const QList<QLabel *> labels = window->findChildren<QLabel *>(QStringLiteral("toolbarPopupPermanentLabel"));
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        widgets << label;
    }
    // The title bar, the notification lane and its toast, the word list's scope card and
    // its two action buttons keep their sheets through an accent change.
    for (const char *name : {"veldranTitleBar", "veldranNotificationLane", "veldranToast", "wordListScopeHover",
                             "btn_word_list_sort_order", "btn_word_list_apostrophe_action"}) {
        QWidget *widget = window->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(widget != nullptr, name);
        widgets << widget;
    }
    // The steps change the accent alone, then the mode alone, then the accent again, then both
    // together. The last one returns to the look the window was built in.
    const std::vector<std::pair<QString, QString>> looks{
        {"dark", "#005EA8"}, {"light", "#005EA8"}, {"light", "#B53464"}, {"dark", "#1A7F5A"}};
    for (const auto &[mode, accent] : looks) {
        window->appearance_shared().appearance.custom_accent_color = accent;
        window->apply_appearance(mode, false);
        // Lets the pending layout and paint work finish, so the pictures taken next show the
        // settled look.
        QCoreApplication::processEvents();
        std::vector<std::pair<QString, QImage>> left;
        for (QWidget *widget : widgets) {
            // All widgets are recorded before the first sheet is set again. A reset button lies
            // inside its field, so setting the field's sheet could already touch it.
            left.emplace_back(palette_text(widget->palette()), widget->grab().toImage());
        }
        for (QWidget *widget : widgets) {
            // The text is the widget's own, so just the repeated polish can make a difference.
            widget->setStyleSheet(widget->styleSheet());
        }
        QCoreApplication::processEvents();
        // The record was filled in the order of the widget list, so the same index leads to a
        // widget's state from before.
        for (int index = 0; index < widgets.size(); ++index) {
            const QString name = mode + QLatin1Char(' ') + accent + QLatin1Char(' ') +
                                 widgets[index]->metaObject()->className() + QLatin1Char(' ') +
                                 widgets[index]->objectName();
            QVERIFY2(palette_text(widgets[index]->palette()) == left[static_cast<size_t>(index)].first,
                     qPrintable(name));
            QVERIFY2(widgets[index]->grab().toImage() == left[static_cast<size_t>(index)].second, qPrintable(name));
        }
    }
}

// A switch on the shown window leaves the sheets of these widgets to the shell's theme alone:
// whatever look it switches to, the theme must lay every one of them again.
void TestAppearancePass::a_live_switch_leaves_the_shell_sheets_to_its_theme()
{
    // Shown before the switch, because a window on screen takes a different path through the pass
    // from a hidden one.
    const auto window = shown_window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"), QStringLiteral("calm"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The list is taken once and its pointers are used for all the looks, so these widgets must
    // live on through every switch.
    const QList<QWidget *> laid = window->appearance_part().sheets_laid_by_workspace_theme();
    QVERIFY(laid.contains(window->lineEdit));
    QVERIFY(laid.contains(window->table_results_concordance->viewport()));
    // Guards the comparison below: with an empty or very short list it would pass without showing
    // much.
    QVERIFY(laid.size() > 12);
    // A sheet no look would lay. If the theme passes over a widget, this text is left on it and
    // differs from the fresh window's.
    const QString stale = QStringLiteral("QWidget { background: #FF00FF; }");
    struct Look {
        const char *style;
        const char *accent;
        bool light;
    };
    // The six looks cover the three styles in both modes. Neighbours differ in style, mode or
    // accent, so each turn is a real change from the one before.
    for (const Look &look :
         {Look{"calm", "#005EA8", false}, Look{"calm", "#005EA8", true}, Look{"aurora", "#005EA8", true},
          Look{"clarity", "#B53464", true}, Look{"clarity", "#B53464", false}, Look{"aurora", "-", false}}) {
        // Spoiled again before each switch, because the previous turn has replaced the sheets.
        for (QWidget *widget : laid) {
            widget->setStyleSheet(stale);
        }
        const QString mode = look.light ? QStringLiteral("light") : QStringLiteral("dark");
        window->appearance_shared().appearance.visual_style = QString::fromLatin1(look.style);
        window->appearance_shared().appearance.custom_accent_color =
            qstrcmp(look.accent, "-") == 0 ? std::nullopt : std::optional<QString>(QString::fromLatin1(look.accent));
        window->apply_appearance(mode, false);
        QCoreApplication::processEvents();
        // A new window shown in the same look gives the expected sheets. It must be shown too, as
        // the sheets depend on the path a window on screen takes.
        const auto fresh = shown_window_with(mode, QString::fromLatin1(look.accent), QString::fromLatin1(look.style));
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCOMPARE(sheets_laid_by_theme(*window), sheets_laid_by_theme(*fresh));
    }
}

// The query field and the sidebar's controls are hidden with their workspace while the look
// changes, and take the shell's look when the workspace is opened again.
void TestAppearancePass::controls_hidden_in_a_switch_come_back_in_the_shell_look()
{
    const auto window = shown_window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"), QStringLiteral("calm"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    // Opens another workspace through the rail, as a user would. The next check makes sure that
    // this really hid the query field, since the case would otherwise test a visible one.
    QTest::mouseClick(rail->workspace_buttons.at(1), Qt::LeftButton);
    QVERIFY(!window->lineEdit->isVisible());
    window->appearance_part().appearance_area().action_light_mode()->trigger();
    // Back to the first workspace. The colours changed in between, so the controls have to catch
    // up now.
    QTest::mouseClick(rail->workspace_buttons.at(0), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(window->lineEdit->isVisible());

    // Style and accent are read back from the window instead of being repeated here, because the
    // preset may have changed the accent.
    const auto fresh =
        shown_window_with(QStringLiteral("light"),
                          window->appearance_shared().appearance.custom_accent_color.value_or(QStringLiteral("-")),
                          window->appearance_shared().appearance.visual_style);
    QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
    QCOMPARE(sheets_laid_by_theme(*window), sheets_laid_by_theme(*fresh));
}

void TestAppearancePass::opening_a_project_keeps_the_hidden_window_look_data()
{
    QTest::addColumn<QString>("style");
    for (const char *style : {"calm", "aurora", "clarity"}) {
        QTest::newRow(style) << QString::fromLatin1(style);
    }
}

// Opening a project forces a full pass. On the window not shown yet the shell's theme, not
// the pass's own sheets, polishes the workspace pages; the fields it styles before that
// polish (the spin boxes' editors) still take the colours the pages' sheets lay.
void TestAppearancePass::opening_a_project_keeps_the_hidden_window_look()
{
    QFETCH(QString, style);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString project = folder.filePath(QStringLiteral("study.veldran"));
    veldran::storage::ProjectPayload payload;
    payload.corpus_rows = recovery_test::corpus_with(QStringLiteral("look"), 40);
    // File and speaker names are taken from the rows themselves, so the payload agrees with its
    // own corpus.
    payload.file_names = payload.corpus_rows.file_names();
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    veldran::storage::save_project(project, payload);

    const auto window = window_with(QStringLiteral("dark"), QStringLiteral("-"), style);
    // Gathers the palettes of the line edits inside the spin boxes. Each entry starts with the
    // spin box's name, so a failure tells which editor changed colour.
    const auto editor_palettes = [&window] {
        QStringList palettes;
        for (ElegantSpinBox *spin : window->findChildren<ElegantSpinBox *>()) {
            for (QLineEdit *editor : spin->findChildren<QLineEdit *>()) {
                palettes << spin->objectName() + QStringLiteral(": ") + palette_text(editor->palette());
            }
        }
        return palettes;
    };
    const QStringList before = editor_palettes();
    // Without this check, two empty lists would compare equal and the test would prove nothing.
    QVERIFY(!before.isEmpty());
    // The second round opens the same project over the one already loaded, so repeated full passes
    // must not shift the colours either.
    for (int open = 0; open < 2; ++open) {
        QVERIFY(window->load_state(project));
        QCOMPARE(editor_palettes(), before);
    }
}

// Supplies a main function that creates the QApplication the widgets need before any test runs.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestAppearancePass)
#include "test_appearance_pass.moc"
