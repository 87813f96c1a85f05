/*
 * Checks the look a window has after start-up and how it changes when a preset or the rail's
 * button is used, from recorded state and menu entries down to grabbed pixels. Tests build their
 * own windows, nearly always through window_with, which takes a mode, an accent ("-" for none) and
 * a style. Where several results belong together they are joined with bars into one string, so a
 * single comparison covers mode, accent, style, checked entry and entry text. The configuration
 * folder is redirected once, before the first window, and is shared by the tests that follow.
 */
#include "appearance_test_support.h"
#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/shell/shell_part.h"

#include "appearance/colour_blending.h"
#include "appearance/painted_icons.h"
#include "window/appearance/appearance_area.h"
#include "window/shell/shell_area.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_page.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using veldran::test::window_with;

// There is no init() or cleanup(), so the tests share one application and one configuration
// folder, and run in declaration order. A new test should ask window_with for the look it needs
// rather than count on what an earlier test left.
class TestAppearanceSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void a_switch_leaves_no_stripe_of_the_first_mode_data();
    void a_switch_leaves_no_stripe_of_the_first_mode();
    void a_page_hidden_at_a_switch_shows_the_new_mode_data();
    void a_page_hidden_at_a_switch_shows_the_new_mode();

    void startup_appearance_data();
    void startup_appearance();
    void controls_are_measured_in_their_final_fonts_data();
    void controls_are_measured_in_their_final_fonts();
    void menu_and_toolbar_entries();
    void records_of_the_set_up();
    void presets_data();
    void presets();
    void a_preset_already_checked_is_selected_again();
    void custom_entry_is_enabled_with_its_swatch();

private:
    // Removed with the test object, after the last test has run.
    QTemporaryDir config_home_;
};

void TestAppearanceSetup::initTestCase()
{
    // Stops the run if the folder could not be made; Qt Test skips the test functions when
    // initTestCase() fails.
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
}

// Rows give the start-up arguments and the string expected from them. With no custom accent its
// field is empty, which shows as two bars in a row, as in "dark||calm".
void TestAppearanceSetup::startup_appearance_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");  // mode | accent | style | checked preset | custom entry text

    // With given false the window is built with no arguments at all, so the other three columns
    // are unused. The defaults are dark, no accent and calm.
    QTest::newRow("none") << false << ""
                          << "-"
                          << ""
                          << "dark||calm|VELDRAN Dark|Custom Appearance…";
    // The native accent counts as no custom accent even in lower case, so the preset stays
    // checked, not the custom entry. The style is matched without regard to case.
    QTest::newRow("light, native accent in lower case, Aurora") << true << "light"
                                                                << "#b53464"
                                                                << "Aurora"
                                                                << "light||aurora|VELDRAN Light|Custom Appearance…";
    QTest::newRow("two items: light and no accent") << true << "light"
                                                    << "-"
                                                    << ""
                                                    << "light||calm|VELDRAN Light|Custom Appearance…";
    // A custom accent moves the check mark from the preset to the custom entry and renames that
    // entry after the mode, so "Custom Dark" appears twice: once as the checked entry and once as
    // its text.
    QTest::newRow("custom accent, dark") << true << "dark"
                                         << "#1a7f5a"
                                         << "calm"
                                         << "dark|#1A7F5A|calm|Custom Dark|Custom Dark";
    // A colour name is accepted and recorded as upper-case hex: red becomes #FF0000.
    QTest::newRow("custom accent, light") << true << "light"
                                          << "red"
                                          << "clarity"
                                          << "light|#FF0000|clarity|Custom Light|Custom Light";
    // Start-up arguments do not follow the system palette: a mode other than "light" reads as dark
    // here, while the stored preferences resolve "system" from the palette.
    QTest::newRow("system mode reads dark") << true << "system"
                                            << "-"
                                            << "calm"
                                            << "dark||calm|VELDRAN Dark|Custom Appearance…";
    // The mode is compared with its case at start-up, so LIGHT is not light. The stored
    // preferences do accept capitals; the two paths must not be assumed alike.
    QTest::newRow("mode in capitals reads dark") << true << "LIGHT"
                                                 << "-"
                                                 << "calm"
                                                 << "dark||calm|VELDRAN Dark|Custom Appearance…";
    // Text that is no colour gives no custom accent rather than an error, and the rest of the
    // arguments still count: CLARITY is taken as clarity.
    QTest::newRow("an invalid accent is the native one") << true << "dark"
                                                         << "not a colour"
                                                         << "CLARITY"
                                                         << "dark||clarity|VELDRAN Dark|Custom Appearance…";
    QTest::newRow("an unknown style is calm") << true << "dark"
                                              << "-"
                                              << "classic"
                                              << "dark||calm|VELDRAN Dark|Custom Appearance…";
}

void TestAppearanceSetup::startup_appearance()
{
    QFETCH(bool, given);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, expected);

    std::unique_ptr<Main> window = given ? window_with(mode, accent, style) : std::make_unique<Main>();
    // Collects every checked action instead of asking the group for one, so that none or two
    // checked at once would show up in the count.
    QStringList checked;
    for (QAction *action : window->appearance_part().appearance_area().appearance_action_group()->actions()) {
        if (action->isChecked()) {
            checked << action->text();
        }
    }
    // Also guards checked.first() below: the comparison returns from the test when the list is
    // empty.
    QCOMPARE(checked.size(), 1);
    const QString actual = QStringList{window->appearance_shared().appearance.appearance_mode,
                                       window->appearance_shared().appearance.custom_accent_color.value_or(QString()),
                                       window->appearance_shared().appearance.visual_style, checked.first(),
                                       window->appearance_part().appearance_area().action_accent_color()->text()}
                               .join(QLatin1Char('|'));
    QCOMPARE(actual, expected);
    // The custom entry has an icon exactly when there is a custom accent; with a preset in force
    // the icon is null.
    QCOMPARE(window->appearance_part().appearance_area().action_accent_color()->icon().isNull(),
             !window->appearance_shared().appearance.custom_accent_color.has_value());
    // Start-up must already have run one full pass, since later requests are compared with this
    // signature to see whether anything changed.
    QVERIFY(window->appearance_part().appearance_area().last_applied_appearance_signature().has_value());
}

void TestAppearanceSetup::controls_are_measured_in_their_final_fonts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    // Two modes times three styles give six rows, named after their values, such as "light calm".
    for (const char *mode : {"light", "dark"}) {
        for (const char *style : {"calm", "aurora", "clarity"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(mode, style))) << mode << style;
        }
    }
}

// A new window polishes its canvas once its first appearance has laid the sheets; the
// transcript's find count, measured during the set-up, must be sized in the font those
// sheets give it, not in the one it had when it was measured.
void TestAppearanceSetup::controls_are_measured_in_their_final_fonts()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    const auto window = window_with(mode, QStringLiteral("-"), style);
    QLabel *count = window->transcript_shared().transcript_page().file_view_find_count;
    QVERIFY(count != nullptr);
    // Read before the polish below, which may change the label's font; afterwards the width from
    // the set-up could no longer be told apart.
    const int width = count->width();
    // Makes the style apply the current sheets to the label, so fontMetrics() now describes the
    // font it is really drawn in.
    count->style()->polish(count);
    // The set-up sizes the label for "00000 / 00000" plus 16 pixels. The two sides agree only if
    // it measured with the final font; a change to the sample text or the padding has to be made
    // here too.
    QCOMPARE(width, count->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000")) + 16);
}

void TestAppearanceSetup::menu_and_toolbar_entries()
{
    const auto window = window_with(QStringLiteral("dark"));
    QStringList entries;
    for (QAction *action : window->appearance_part().appearance_area().appearance_menu()->actions()) {
        // A separator has no text, so it is written as dashes; this way its place between the
        // presets and the custom entry is checked as well.
        entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    QCOMPARE(entries, QStringList({"VELDRAN Dark", "VELDRAN Light", "---", "Custom Appearance…"}));
    QVERIFY(window->appearance_part().appearance_area().appearance_action_group()->isExclusive());
    // The group holds the three choices and not the separator. Its order is fixed too: dark,
    // light, custom.
    QCOMPARE(window->appearance_part().appearance_area().appearance_action_group()->actions(),
             QList<QAction *>({window->appearance_part().appearance_area().action_dark_mode(),
                               window->appearance_part().appearance_area().action_light_mode(),
                               window->appearance_part().appearance_area().action_accent_color()}));
    QVERIFY(window->appearance_part().appearance_area().action_dark_mode()->isCheckable() &&
            window->appearance_part().appearance_area().action_light_mode()->isCheckable() &&
            window->appearance_part().appearance_area().action_accent_color()->isCheckable());
    QVERIFY(window->appearance_part().appearance_area().action_accent_color()->isIconVisibleInMenu());
    // The window is the menu's parent and therefore deletes it; nothing else may own it.
    QCOMPARE(window->appearance_part().appearance_area().appearance_menu()->parent(), window.get());

    QStringList formatting;
    for (QAction *action : window->shell_part().shell_area().check_formatting_menu()->actions()) {
        formatting << action->text();
    }
    QCOMPARE(formatting, QStringList({"Selected Text File(s)", "Entire Corpus"}));

    const QList<QAction *> tool_actions = window->toolBar->actions();
    // Takes the last three actions of the toolbar, so entries added further left do not disturb
    // this test but one added after Quit would.
    QCOMPARE(tool_actions.mid(tool_actions.size() - 3),
             QList<QAction *>({window->shell_part().shell_area().action_check_formatting(),
                               window->shell_part().shell_area().action_appearance(), window->actionQuit}));
    QVERIFY(!window->shell_part().shell_area().action_appearance()->isCheckable() &&
            !window->shell_part().shell_area().action_check_formatting()->isCheckable());
    // widgetForAction gives the button the toolbar made for the action. The shell must hold that
    // very button, not another one that looks the same.
    QCOMPARE(window->shell_part().shell_area().appearance_button(),
             window->toolBar->widgetForAction(window->shell_part().shell_area().action_appearance()));
    QCOMPARE(window->shell_part().shell_area().formatting_button(),
             window->toolBar->widgetForAction(window->shell_part().shell_area().action_check_formatting()));
    auto *quit = qobject_cast<QToolButton *>(window->toolBar->widgetForAction(window->actionQuit));
    // The Quit button serves as the measure: the appearance button has to match its style, raise
    // and font, whatever those are on the platform.
    QCOMPARE(window->shell_part().shell_area().appearance_button()->toolButtonStyle(), quit->toolButtonStyle());
    QCOMPARE(window->shell_part().shell_area().appearance_button()->autoRaise(), quit->autoRaise());
    QCOMPARE(window->shell_part().shell_area().appearance_button()->font(), quit->font());
}

void TestAppearanceSetup::records_of_the_set_up()
{
    // Starts light with a custom accent on purpose, so that the recorded dark designs can be told
    // from the sheets now on show.
    const auto window = window_with(QStringLiteral("light"), QStringLiteral("#1A7F5A"));
    // The count together with the first and last entry pins both ends of the list. A widget added
    // to or dropped from it has to be reflected here. The cast is there because QCOMPARE wants
    // both sides to have the same type.
    QCOMPARE(window->appearance_part().appearance_area().light_canvas_widgets().size(), size_t(12));
    QCOMPARE(window->appearance_part().appearance_area().light_canvas_widgets().front().data(), window->centralwidget);
    QCOMPARE(window->appearance_part().appearance_area().light_canvas_widgets().back().data(),
             window->scrollAreaWidgetContents);
    QCOMPARE(window->appearance_part().appearance_area().light_secondary_labels().size(), size_t(2));
    // Thirteen views, from the concordance file list to plainTextEdit; order matters at both ends,
    // as for the canvas widgets above.
    QCOMPARE(window->appearance_part().appearance_area().content_views().size(), size_t(13));
    QCOMPARE(window->appearance_part().appearance_area().content_views().front().data(), window->listview_files_conc);
    QCOMPARE(window->appearance_part().appearance_area().content_views().back().data(), window->plainTextEdit);

    // The dark designs as the form wrote them: the window first, then its descendants
    // in order; the light start-up changed the sheets shown, not the ones recorded.
    QCOMPARE(window->appearance_part().appearance_area().dark_widget_styles().front().first.data(), window.get());
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    // At most one record for each descendant and one for the window itself. Fewer is allowed, so
    // widgets may be left out of the records.
    QVERIFY(window->appearance_part().appearance_area().dark_widget_styles().size() <= size_t(children.size()) + 1);
    // Entry 0 is the window, so entry 1 must be the first widget that findChildren returns; the
    // records follow the same order.
    QCOMPARE(window->appearance_part().appearance_area().dark_widget_styles().at(1).first.data(), children.first());
    // The sidebar tab bar's dark sheet is kept while the light one is shown.
    QVERIFY(window->appearance_shared().dark_widget_style(window->tabWidget).contains(QStringLiteral("#B53464")));
    // The light sheet on show must not contain the colour that the recorded dark one has; if it
    // did, the record and the display would have been mixed up.
    QVERIFY(!window->tabWidget->styleSheet().contains(QStringLiteral("#B53464")));

    // The dark palette is the application's when the appearance was set up.
    QCOMPARE(window->appearance_part().appearance_area().dark_palette(), QApplication::palette());
}

// The pick column names the preset to trigger. The window is opened in the opposite mode, which is
// why no column gives the first mode.
void TestAppearanceSetup::presets_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("expected");  // mode | accent | style | checked | custom entry | icon

    // Picking a preset drops the custom accent, so #1A7F5A vanishes from the state, the entry's
    // text and its icon, but the aurora style is kept.
    QTest::newRow("light over a custom accent clears it") << "#1A7F5A"
                                                          << "aurora"
                                                          << "light"
                                                          << "light||aurora|VELDRAN Light|Custom Appearance…|none";
    QTest::newRow("dark from the native light") << "-"
                                                << "clarity"
                                                << "dark"
                                                << "dark||clarity|VELDRAN Dark|Custom Appearance…|none";
}

void TestAppearanceSetup::presets()
{
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, pick);
    QFETCH(QString, expected);

    // Opens in the mode that is not picked, so the trigger has a real change to make: a pick of
    // light starts from dark, anything else from light.
    const auto window =
        window_with(pick == QLatin1String("light") ? QStringLiteral("dark") : QStringLiteral("light"), accent, style);
    (pick == QLatin1String("light") ? window->appearance_part().appearance_area().action_light_mode()
                                    : window->appearance_part().appearance_area().action_dark_mode())
        ->trigger();
    QStringList checked;
    for (QAction *action : window->appearance_part().appearance_area().appearance_action_group()->actions()) {
        if (action->isChecked()) {
            checked << action->text();
        }
    }
    QCOMPARE(checked.size(), 1);
    // Adds a sixth field to the five of the start-up test: the icon, written as a word. Both rows
    // expect "none" because a preset leaves no custom accent behind.
    QCOMPARE(
        QStringList(
            {window->appearance_shared().appearance.appearance_mode,
             window->appearance_shared().appearance.custom_accent_color.value_or(QString()),
             window->appearance_shared().appearance.visual_style, checked.first(),
             window->appearance_part().appearance_area().action_accent_color()->text(),
             window->appearance_part().appearance_area().action_accent_color()->icon().isNull() ? "none" : "swatch"})
            .join(QLatin1Char('|')),
        expected);
}

void TestAppearanceSetup::a_preset_already_checked_is_selected_again()
{
    const auto window = window_with(QStringLiteral("light"));
    // Kept to compare after the trigger; asking for the look already in force must leave it equal.
    const auto signature = window->appearance_part().appearance_area().last_applied_appearance_signature();
    // A marker sheet put on by hand. A pass that derives the sheets again would replace it, so
    // finding it unchanged later shows that no such pass ran.
    window->tabWidget_Concordance->setStyleSheet(QStringLiteral("QTabWidget { }"));
    window->appearance_part().appearance_area().action_light_mode()->trigger();
    // The group is exclusive, so triggering the checked action does not uncheck it and a mode
    // remains selected.
    QVERIFY(window->appearance_part().appearance_area().action_light_mode()->isChecked());
    // Unchanged: no pass re-derived the sheet.
    QCOMPARE(window->tabWidget_Concordance->styleSheet(), QStringLiteral("QTabWidget { }"));
    QCOMPARE(window->appearance_part().appearance_area().last_applied_appearance_signature(), signature);
}

void TestAppearanceSetup::custom_entry_is_enabled_with_its_swatch()
{
    const auto window = window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"));
    // The Settings prompt always exists, so the entry that opens it is never off.
    QVERIFY(window->appearance_part().appearance_area().action_accent_color()->isEnabled());
    // The swatch of a white accent has a black mark, that of a black accent a white one.
    window->appearance_shared().appearance.custom_accent_color = QStringLiteral("#FFFFFF");
    // Called directly, so the entry is redrawn from the accent just set without applying a whole
    // appearance.
    window->appearance_part().appearance_area().update_accent_menu_action();
    // The pixel positions below hold for a 16 by 16 swatch; another size would move the mark.
    const QImage white =
        window->appearance_part().appearance_area().action_accent_color()->icon().pixmap(16, 16).toImage();
    // (7, 10) lies on the mark and (3, 12) on the fill beside it. For a white accent that gives
    // black and white in turn. QColor::name() writes lower-case hex, hence #ffffff.
    QCOMPARE(QColor(white.pixel(7, 10)).name(), QStringLiteral("#000000"));
    QCOMPARE(QColor(white.pixel(3, 12)).name(), QStringLiteral("#ffffff"));
}

// One column is enough: the rail's button changes to the other mode, so the first one also settles
// the second. Both directions are tried.
void TestAppearanceSetup::a_switch_leaves_no_stripe_of_the_first_mode_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("light, then dark") << "light";
    QTest::newRow("dark, then light") << "dark";
}

// The text list's scroll bar has a transparent track: after the rail's appearance button,
// it shows the card of the new mode, as the list's empty space beside it does.
void TestAppearanceSetup::a_switch_leaves_no_stripe_of_the_first_mode()
{
    QFETCH(QString, first);
    const auto window = window_with(first);
    window->resize(1390, 838);
    QListWidget *list = window->listview_files_conc;
    // Sixty entries are meant to overflow the list so that its scroll bar appears; the visibility
    // check below makes sure they did.
    for (int row = 0; row < 60; ++row) {
        list->addItem(QStringLiteral("t%1").arg(row));
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Returns two colour names from one grab of the window: the scroll bar's track, then the card
    // beside it. Pending events are handled first so that a switch just made has been laid out and
    // painted.
    const auto track_and_card = [&] {
        QCoreApplication::processEvents();
        const QImage shown = window->grab().toImage();
        QScrollBar *bar = list->verticalScrollBar();
        QWidget *viewport = list->viewport();
        // Middle of the bar, three pixels above its bottom end. The list is scrolled to the top,
        // so the handle is at the other end and bare track shows here; for a bar 12 wide and 400
        // high the point is (6, 397).
        const QPoint track = bar->mapTo(window.get(), QPoint(bar->width() / 2, bar->height() - 3));
        // Three pixels in from the right edge at half height, to the right of the short entry
        // texts, so the point falls on the list's empty space.
        const QPoint card = viewport->mapTo(window.get(), QPoint(viewport->width() - 3, viewport->height() / 2));
        return QStringList{QColor(shown.pixel(track)).name(), QColor(shown.pixel(card)).name()};
    };
    QVERIFY(list->verticalScrollBar()->isVisible());
    const QStringList before = track_and_card();
    // The two already have to match before the switch, or a difference afterwards would say
    // nothing about it.
    QCOMPARE(before.at(0), before.at(1));
    QTest::mouseClick(window->controls().calm_navigation_rail->appearance_button, Qt::LeftButton);
    const QStringList after = track_and_card();
    // Without this the last comparison would also pass if the click had changed nothing.
    QVERIFY(after.at(1) != before.at(1));
    QCOMPARE(after.at(0), after.at(1));
}

void TestAppearanceSetup::a_page_hidden_at_a_switch_shows_the_new_mode_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("light, then dark") << "light"
                                      << "dark";
    QTest::newRow("dark, then light") << "dark"
                                      << "light";
}

// The appearance button clicked on the word list: back on the concordance page, its status
// row reads as in a window started in the new mode.
void TestAppearanceSetup::a_page_hidden_at_a_switch_shows_the_new_mode()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Reads the text colours from the labels' palettes instead of pixels, so the glyphs' soft
    // edges play no part. Events are handled first to let a late restyle finish.
    const auto status_colours = [](Main &window) {
        QCoreApplication::processEvents();
        return QStringList{window.label_n_tkn_found->palette().color(QPalette::WindowText).name(),
                           window.label_time_taken->palette().color(QPalette::WindowText).name()};
    };
    QStringList expected;
    {
        // A window started in the second mode supplies the expected colours, so no values are
        // written down here. The block destroys it before the window under test is built.
        const auto started = window_with(second);
        started->show();
        QVERIFY(QTest::qWaitForWindowExposed(started.get()));
        expected = status_colours(*started);
    }
    const auto window = window_with(first);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList before = status_colours(*window);
    // If the two modes had the same status colours, the final comparison would pass without any
    // switch.
    QVERIFY(before != expected);
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    QTest::mouseClick(rail->workspace_buttons.at(1), Qt::LeftButton);
    // Confirms that the concordance page is really hidden, since the point is a switch made while
    // its labels are not on show.
    QVERIFY(!window->label_n_tkn_found->isVisible());
    // The order of the clicks is the test: leave the page, switch the mode, come back. Switching
    // with the page in view would not exercise a hidden page.
    QTest::mouseClick(rail->appearance_button, Qt::LeftButton);
    QTest::mouseClick(rail->workspace_buttons.at(0), Qt::LeftButton);
    QVERIFY(window->label_n_tkn_found->isVisible());
    // Compared after the return, when the page has had its chance to take on the new look. A page
    // left in its old look would still give the colours in before.
    QCOMPARE(status_colours(*window), expected);
}

// Supplies main(): it creates the application first and then runs the slots, which widgets need,
// since none may be built without an application object.
QTEST_MAIN(TestAppearanceSetup)
#include "test_appearance_setup.moc"
