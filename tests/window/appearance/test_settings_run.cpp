/*
 * Runs the settings prompt against a real main window and checks what opening, previewing,
 * accepting and cancelling do to the window's appearance and to the stored preferences. A prompt
 * test builds a window, describes the answers in a PromptScript, installs the script's answerer
 * and then opens the prompt, so the script's lambdas run while the prompt is up. Values seen in
 * the prompt are copied into locals there and compared after it has closed, once the script has
 * reported no failures. The preference store and QColorDialog's colour slots belong to the whole
 * process, so they are reset before each run. The remaining tests call the preview session or the
 * saved-colour functions directly, without a scripted prompt.
 */
#include "settings_test_support.h"
#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/services_shared.h"
#include "window/services/services_part.h"
#include "window/settings/settings_part.h"

#include "appearance/curated_accent_palette.h"
#include "widgets/round_colour_well_grid.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_settings_check_box.h"
#include "window/appearance/appearance_area.h"
#include "window/settings/accent_colour_prompt_access.h"
#include "window/settings/settings_area.h"
#include "window/settings/settings_preview_session.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "widgets/veldran_settings_category_rail.h"
#include "window/core/shared_controls.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using veldran::test::choose;
using veldran::test::PROMPT_CLASS;
using veldran::test::settings_prompt;
using veldran::test::settings_window_with;
using veldran::test::SettingsWindow;
using veldran::test::type_hex;
using veldran::test::window_with;
using veldran::test::work_then;

namespace {

// The window's look: its palette and every widget's style sheet.
QStringList look_of(Main &window)
{
    // Widgets already scheduled for deletion would still be found as children, and would make two
    // otherwise equal looks differ.
    veldran::test::flush_deferred_deletes();
    // The list compares by position: the window's own colour and sheet come first, then one entry
    // per child even when its sheet is empty. A child added or removed between two calls therefore
    // makes the looks unequal too.
    QStringList look{window.palette().color(QPalette::Window).name(), window.styleSheet()};
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // The scrim comes with the first prompt and has no sheet of its own.
        if (widget->objectName() != QLatin1String("veldranModalScrim") &&
            !veldran::test::is_menu_bar_overflow_menu(widget)) {
            look << widget->styleSheet();
        }
    }
    return look;
}

// Reads Qt's process-wide custom colour slots as "#RRGGBB" in capitals, so expectations must be
// written in capitals as well: a slot set from "#abcdef" reads back as "#ABCDEF".
QStringList custom_slots()
{
    QStringList colours;
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        colours << QColorDialog::customColor(slot).name(QColor::HexRgb).toUpper();
    }
    return colours;
}

// Gives every slot the same colour. The slots are static in Qt and outlive windows and dialogs, so
// a test that reads them sets a known background first.
void set_custom_slots(const QString &colour)
{
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        QColorDialog::setCustomColor(slot, QColor(colour));
    }
}

// A prompt that records what a live preview asks of it: the owner's mode at each restyle,
// its geometry restores, and a colour that can be made invalid.
class WatchedPrompt : public VeldranAccentColourPrompt {
public:
    using VeldranAccentColourPrompt::VeldranAccentColourPrompt;

    void apply_appearance(ShellOwner *window, DialogButtonStyler *styler) override
    {
        // The mode is read before the base class restyles, so the list tells which mode the window
        // had already reached when the restyle arrived. A preview that restyled first and switched
        // the mode afterwards would record the old mode.
        restyled_in << (window != nullptr ? window->effective_appearance_mode() : QStringLiteral("?"));
        // Once one restyle happens with updates enabled, the flag stays false until a test resets
        // it. With no restyle at all it keeps its starting value of true.
        painting_while_restyled &= !updatesEnabled();
        VeldranAccentColourPrompt::apply_appearance(window, styler);
    }
    void restore_locked_geometry() override
    {
        // Counted before the possible throw, so a restore that fails is counted as well.
        ++geometry_restores;
        if (fail_geometry) {
            throw std::runtime_error("geometry");
        }
        VeldranAccentColourPrompt::restore_locked_geometry();
    }
    QColor selected_colour() const override
    {
        // A default-constructed QColor is invalid, which is how the prompt can be accepted with no
        // usable colour.
        return invalid_colour ? QColor() : VeldranAccentColourPrompt::selected_colour();
    }

    // One mode per restyle, in order. It also collects restyles made while the prompt is being set
    // up, so a test that wants one preview's entries clears it first.
    QStringList restyled_in;
    bool painting_while_restyled = true;
    int geometry_restores = 0;
    bool fail_geometry = false;
    bool invalid_colour = false;
};

// Builds a WatchedPrompt in place of the ordinary prompt. It has to be assigned to the window's
// make before the prompt opens; the static_cast to WatchedPrompt in the script lambdas is valid
// only for prompts made here.
SettingsWindow::Maker watched()
{
    return [](Main &window, const QColor &initial, const QString &mode, bool custom, const QString &style,
              const QString &page) { return new WatchedPrompt(window, initial, &window, mode, custom, style, page); };
}

// The access of the flow, counting its repaint requests.
class CountingAccess : public AccentColourPromptAccess {
public:
    using AccentColourPromptAccess::AccentColourPromptAccess;
    // Counts the request and still passes it on, so the flow under test behaves as it does with
    // the plain access.
    void request_repaint() override
    {
        ++repaints;
        AccentColourPromptAccess::request_repaint();
    }
    int repaints = 0;
};

}  // namespace

// QtTest runs the private slots in the order they are declared here, not in the order of their
// bodies. initTestCase() runs once, init() before each test function and again before each data
// row, and a slot ending in _data supplies the rows for the slot it is named after.
class TestSettingsRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opening_data();
    void opening();
    void cancel_restores_the_opening_appearance();
    void ok_returns_the_choice_data();
    void ok_returns_the_choice();
    void ok_without_a_valid_colour_restores_like_cancel();
    void choose_accent_color_applies_the_choice();
    void previews_data();
    void previews();
    void a_failing_preview_keeps_painting_and_skips_the_repaint();

    void saved_colours_load_data();
    void saved_colours_load();
    void saved_colours_save_and_clear();
    void custom_colour_added_repaints_the_grid_it_names();
    void the_update_option_sets_the_menus_check_command();
    void the_folder_field_refuses_the_edit_commands_data();
    void the_folder_field_refuses_the_edit_commands();

private:
    // A member, so that the directory lasts for all tests; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir config_home_;
};

void TestSettingsRun::initTestCase()
{
    // Checked first because the redirection of the configuration below needs a directory that
    // exists. The redirection in turn has to precede init(), which clears whatever store
    // window_preferences() returns.
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
    veldran_init_resources();
}

void TestSettingsRun::init()
{
    // Keys written by one row would otherwise be found by the next, and several tests check that a
    // key is absent.
    Main::window_preferences()->clear();
    veldran::test::whiten_saved_colours();
}

void TestSettingsRun::opening_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("page");
    // The six words are joined by single spaces, and "-" as focus means none of the four widgets
    // the test knows. "#1a7f5a custom dark calm 1 hex" reads as that colour, custom family, dark
    // mode, calm style, page index 1, focus in the hex field.
    QTest::addColumn<QString>("expected");  // initial colour, family, mode, style, page index, focus

    // The hex field is chosen, but a disabled editor takes no focus.
    QTest::newRow("native, appearance page") << "dark"
                                             << "-"
                                             << "appearance"
                                             << "#b53464 native dark calm 1 -";
    // With a custom accent the hex editor is enabled, so it takes the focus that the row above
    // leaves unassigned.
    QTest::newRow("custom, appearance page") << "dark"
                                             << "#1A7F5A"
                                             << "appearance"
                                             << "#1a7f5a custom dark calm 1 hex";
    // Page names match whatever their case: "UPDATES" opens index 2 and puts the focus on that
    // page's checkbox.
    QTest::newRow("custom, updates in capitals") << "light"
                                                 << "#005EA8"
                                                 << "UPDATES"
                                                 << "#005ea8 custom light calm 2 updates";
    QTest::newRow("general") << "dark"
                             << "-"
                             << "General"
                             << "#b53464 native dark calm 0 reopen";
    QTest::newRow("privacy") << "dark"
                             << "-"
                             << "privacy"
                             << "#b53464 native dark calm 3 diagnostics";
    // The long title and the short name "privacy" lead to the same page, index 3.
    QTest::newRow("privacy & storage") << "dark"
                                       << "-"
                                       << "Privacy & Storage"
                                       << "#b53464 native dark calm 3 diagnostics";
    // An unknown name falls back to index 1, with the same focus as when the appearance page is
    // asked for by name.
    QTest::newRow("a page the table lacks") << "dark"
                                            << "#1A7F5A"
                                            << "colours"
                                            << "#1a7f5a custom dark calm 1 hex";
}

void TestSettingsRun::opening()
{
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, page);
    QFETCH(QString, expected);

    const auto window = window_with(mode, accent);
    QVERIFY(window->appearance_part().appearance_area().action_accent_color()->isEnabled());
    QString seen;
    QColor standard_47;
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  PromptScript::inspect(
                      [&](VeldranPopupWindow &popup) {
                          auto &prompt = settings_prompt(popup);
                          // Read while the prompt is still open, since closing it moves the focus.
                          // The chain below compares pointers, so no focus and focus on some other
                          // widget both give "-".
                          QWidget *focus = QApplication::focusWidget();
                          const QString focus_name = focus == prompt.reopen_last_project_checkbox ? "reopen"
                                                     : focus == prompt.automatic_updates_checkbox ? "updates"
                                                     : focus == prompt.crash_diagnostics_checkbox ? "diagnostics"
                                                     : focus == prompt.hex_field                  ? "hex"
                                                                                                  : "-";
                          seen = QStringList({prompt.current_colour().name(),
                                              prompt.custom_accent_radio->isChecked() ? QStringLiteral("custom")
                                                                                      : QStringLiteral("native"),
                                              prompt.selected_base_mode(), prompt.selected_visual_style(),
                                              QString::number(prompt.settings_pages->currentIndex()), focus_name})
                                     .join(QLatin1Char(' '));
                          // Index 47 is the last of Qt's 48 standard colours, so comparing it with
                          // the palette's last entry shows that the palette reaches the final
                          // well.
                          standard_47 = QColorDialog::standardColor(47);
                      },
                      PromptScript::click(QStringLiteral("Cancel"))));
    // Has to be installed before the prompt is opened: the call below returns only when the prompt
    // has been answered.
    window->services_part().set_prompt_answerer(script.answerer());
    // Cancel yields an empty choice, whichever page was asked for.
    QVERIFY(!window->accent_color_dialog_choice(page));
    // Checked before the captured values, so that a prompt which did not follow the script is
    // reported by the script's own message rather than as a mismatch with an empty string.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(seen, expected);
    // The standard colours hold the curated palette while the prompt runs.
    QCOMPARE(standard_47, veldran::appearance::curated_accent_palette().back());
}

// Changes mode, accent and style together, so a restore that forgets one of the three is noticed.
// The values captured during the prompt show that the previews did reach the window; without them
// the test would also pass if nothing had been previewed.
void TestSettingsRun::cancel_restores_the_opening_appearance()
{
    const auto window = window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"), QStringLiteral("aurora"));
    // Taken before the prompt opens, as the state that Cancel has to bring back.
    const QStringList opening = look_of(*window);
    QStringList during;
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          choose(prompt.light_theme_radio);
                          // Typed in lower case without a hash, yet the window is expected to hold
                          // "#005EA8".
                          type_hex(prompt, QStringLiteral("005ea8"));
                          choose(prompt.clarity_style_radio);
                          during << window->appearance_shared().appearance.appearance_mode
                                 << *window->appearance_shared().appearance.custom_accent_color
                                 << window->appearance_shared().appearance.visual_style;
                      },
                      QStringLiteral("Cancel")));
    window->services_part().set_prompt_answerer(script.answerer());
    QVERIFY(!window->accent_color_dialog_choice());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(during, QStringList({"light", "#005EA8", "clarity"}));
    QCOMPARE(window->appearance_shared().appearance.appearance_mode, QStringLiteral("dark"));
    QCOMPARE(window->appearance_shared().appearance.custom_accent_color,
             std::optional<QString>(QStringLiteral("#1A7F5A")));
    QCOMPARE(window->appearance_shared().appearance.visual_style, QStringLiteral("aurora"));
    // The stored fields above can be right while widgets still carry the preview's style sheets,
    // so the visible look is compared separately.
    QCOMPARE(look_of(*window), opening);
    // The opening accent was custom, so the custom entry must still be the checked one.
    QVERIFY(window->appearance_part().appearance_area().action_accent_color()->isChecked());
    // A preview writes nothing.
    const auto store = Main::window_preferences();
    // init() emptied the store, so the presence of any of these keys would mean that this run had
    // written it.
    QVERIFY(!store->contains(Main::APPEARANCE_MODE_KEY));
    QVERIFY(!store->contains(Main::APPEARANCE_ACCENT_KEY));
    QVERIFY(!store->contains(Main::APPEARANCE_STYLE_KEY));
}

void TestSettingsRun::ok_returns_the_choice_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("expected");

    // The editor holds 00FF00 when OK is pressed, but the native family is chosen last, so the
    // returned colour is the native #b53464.
    QTest::newRow("native family whatever the editor shows") << "veldran"
                                                             << "00FF00"
                                                             << "#b53464 light veldran aurora";
    QTest::newRow("custom colour") << "custom"
                                   << "005EA8"
                                   << "#005ea8 light custom aurora";
}

void TestSettingsRun::ok_returns_the_choice()
{
    QFETCH(QString, family);
    QFETCH(QString, colour);
    QFETCH(QString, expected);

    const auto window = window_with(QStringLiteral("dark"));
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          choose(prompt.light_theme_radio);
                          choose(prompt.aurora_style_radio);
                          // Chosen before typing, because the hex editor is disabled while the
                          // native family is selected. The native row switches back only after the
                          // colour has been entered.
                          choose(prompt.custom_accent_radio);
                          type_hex(prompt, colour);
                          if (family == QLatin1String("veldran")) {
                              choose(prompt.veldran_accent_radio);
                          }
                      },
                      QStringLiteral("OK")));
    window->services_part().set_prompt_answerer(script.answerer());
    const auto choice = window->accent_color_dialog_choice();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    // The optional must hold a choice before it is dereferenced below.
    QVERIFY(choice);
    // The choice names the native family "veldran"; the word "native" in the opening rows is that
    // test's own label.
    QCOMPARE(QStringList({choice->colour.name(), choice->base_mode, choice->accent_family, choice->visual_style})
                 .join(QLatin1Char(' ')),
             expected);
}

void TestSettingsRun::ok_without_a_valid_colour_restores_like_cancel()
{
    // The prompt's colour is always valid; a prompt that answers none anyway is undone.
    const auto window = settings_window_with(QStringLiteral("dark"));
    // Replaces the maker before the prompt opens, so the cast inside the script finds a
    // WatchedPrompt.
    window->make = watched();
    const QStringList opening = look_of(*window);
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          choose(prompt.light_theme_radio);
                          choose(prompt.custom_accent_radio);
                          // Set last, after the theme and the family have been changed, so there
                          // are previews to undo when OK finds no valid colour.
                          static_cast<WatchedPrompt &>(prompt).invalid_colour = true;
                      },
                      QStringLiteral("OK")));
    window->services_part().set_prompt_answerer(script.answerer());
    // OK was pressed, yet the result is empty as it is after Cancel, and the dark mode and the
    // opening look must be back.
    QVERIFY(!window->accent_color_dialog_choice());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(window->appearance_shared().appearance.appearance_mode, QStringLiteral("dark"));
    QCOMPARE(look_of(*window), opening);
}

// Goes through the menu action instead of asking for the choice directly, so it covers the step
// that applies an accepted choice to the window as well as the prompt itself.
void TestSettingsRun::choose_accent_color_applies_the_choice()
{
    const auto window = window_with(QStringLiteral("dark"));
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          choose(prompt.custom_accent_radio);
                          type_hex(prompt, QStringLiteral("1a7f5a"));
                          // Theme and style change after the colour is typed, so the custom accent
                          // has to survive both later previews.
                          choose(prompt.light_theme_radio);
                          choose(prompt.clarity_style_radio);
                      },
                      QStringLiteral("OK")));
    window->services_part().set_prompt_answerer(script.answerer());
    window->appearance_part().appearance_area().action_accent_color()->trigger();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(window->appearance_shared().appearance.appearance_mode, QStringLiteral("light"));
    QCOMPARE(window->appearance_shared().appearance.custom_accent_color,
             std::optional<QString>(QStringLiteral("#1A7F5A")));
    QCOMPARE(window->appearance_shared().appearance.visual_style, QStringLiteral("clarity"));
    QVERIFY(window->appearance_part().appearance_area().action_accent_color()->isChecked());
    // The action's text follows the applied state: a custom accent on the light base reads "Custom
    // Light".
    QCOMPARE(window->appearance_part().appearance_area().action_accent_color()->text(), QStringLiteral("Custom Light"));

    // Cancelled from the menu: the custom entry's check goes back to the preset on screen.
    const auto native = window_with(QStringLiteral("light"));
    PromptScript cancelled;
    cancelled.expect(PROMPT_CLASS, QStringLiteral("Settings"), PromptScript::click(QStringLiteral("Cancel")));
    native->services_part().set_prompt_answerer(cancelled.answerer());
    // Triggering a checkable action changes its check before its handler runs, so cancelling has
    // to move the check back to the light entry.
    native->appearance_part().appearance_area().action_accent_color()->trigger();
    QVERIFY2(cancelled.failures().isEmpty(), qPrintable(cancelled.failures().join('\n')));
    QVERIFY(native->appearance_part().appearance_area().action_light_mode()->isChecked());
    QVERIFY(!native->appearance_part().appearance_area().action_accent_color()->isChecked());
}

// Each row sends one preview signal and gives the whole outcome as one string. "light - calm |
// light | 2" means light mode, no custom accent, calm style, one restyle made in light mode and
// two geometry restores. With no restyle the middle part is empty, which leaves two spaces between
// the bars.
void TestSettingsRun::previews_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("with_styler");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("value");
    // The appearance after the preview, then the modes the prompt was restyled in and the
    // geometry restores made before control returned (a restyle adds its own).
    QTest::addColumn<QString>("expected");

    // The two restores are one from the restyle and one from the preview itself.
    QTest::newRow("theme restyles") << "veldran" << true << "mode"
                                    << "light"
                                    << "light - calm | light | 2";
    // Asking for the mode already in use is not short-circuited: the prompt is still restyled once
    // and its geometry restored twice.
    QTest::newRow("theme already on screen restyles too") << "veldran" << true << "mode"
                                                          << "dark"
                                                          << "dark - calm | dark | 2";
    // With no styler there is no restyle, so only the preview's own geometry restore remains.
    QTest::newRow("theme without a styler only changes the window") << "veldran" << false << "mode"
                                                                    << "light"
                                                                    << "light - calm |  | 1";
    // A mode the window does not know changes nothing, and the preview ends before any geometry
    // restore.
    QTest::newRow("unknown theme is ignored") << "veldran" << true << "mode"
                                              << "system"
                                              << "dark - calm |  | 0";
    // A colour change updates the window's accent and restores the geometry once, but leaves the
    // prompt's styling alone.
    QTest::newRow("colour never restyles") << "custom" << true << "colour"
                                           << "#005ea8"
                                           << "dark #005EA8 calm |  | 1";
    // The custom family is selected, but the colour equals the native accent, so the window ends
    // with no custom accent, shown as "-".
    QTest::newRow("colour of the native accent previews as native") << "custom" << true << "colour"
                                                                    << "#b53464"
                                                                    << "dark - calm |  | 1";
    // The prompt's selected family decides: a colour signal that arrives while the native radio is
    // checked is dropped.
    QTest::newRow("colour while the native family is chosen") << "veldran" << true << "colour"
                                                              << "#005ea8"
                                                              << "dark - calm |  | 0";
    QTest::newRow("invalid colour") << "custom" << true << "colour"
                                    << "not a colour"
                                    << "dark - calm |  | 0";
    // The signal carries only the family name. The accent #1A7F5A comes from the colour that
    // previews() puts into the editor beforehand.
    QTest::newRow("custom family takes the editor's colour") << "custom" << true << "family"
                                                             << "custom"
                                                             << "dark #1A7F5A calm | dark | 2";
    QTest::newRow("style is folded") << "veldran" << true << "style"
                                     << "Aurora"
                                     << "dark - aurora | dark | 2";
}

// Opens a WatchedPrompt, puts it quietly into a known state, emits one preview signal and records
// the result before Cancel undoes it.
void TestSettingsRun::previews()
{
    QFETCH(QString, family);
    QFETCH(bool, with_styler);
    QFETCH(QString, signal);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const auto window = settings_window_with(QStringLiteral("dark"));
    window->make = watched();
    // Without a styler: the application's one is out of reach by its name for this run.
    QPointer<VeldranDialogButtonFilter> styler = veldran_dialog_button_filter();
    // The styler is shared by the whole application, so its name is kept here and put back after
    // the prompt; later rows need to find it again.
    const QString styler_name = styler->objectName();
    if (!with_styler) {
        styler->setObjectName(QStringLiteral("out of reach"));
    }
    QString outcome;
    // Both flags start false, so the test also fails if the script's lambda is never reached.
    bool painting_held = false;
    bool painting_back = false;
    PromptScript script;
    script.expect(
        PROMPT_CLASS, QStringLiteral("Settings"),
        work_then(
            [&](VeldranAccentColourPrompt &base) {
                auto &prompt = static_cast<WatchedPrompt &>(base);
                {
                    // The state the preview reads, set without previews of its own.
                    const QSignalBlocker quiet(prompt);
                    // Checking one radio unchecks the other, so both are silenced along with the
                    // prompt. The blockers end with this scope; if they lasted longer, the signal
                    // emitted below would be swallowed too.
                    const QSignalBlocker quiet_custom(prompt.custom_accent_radio);
                    const QSignalBlocker quiet_native(prompt.veldran_accent_radio);
                    (family == QLatin1String("custom") ? prompt.custom_accent_radio : prompt.veldran_accent_radio)
                        ->setChecked(true);
                    prompt.set_current_colour(QColor(QStringLiteral("#1a7f5a")));
                }
                // Opening the prompt may have restyled it and restored its geometry already.
                // Resetting here leaves just the effects of the one signal that follows.
                prompt.restyled_in.clear();
                prompt.painting_while_restyled = true;
                prompt.geometry_restores = 0;
                // The signals are emitted directly rather than by clicking, which lets rows send
                // values such as "system" or an invalid colour. The outcome is read straight after
                // the emit, so the preview has to act before control returns.
                if (signal == QLatin1String("mode")) {
                    emit prompt.baseModePreviewRequested(value);
                } else if (signal == QLatin1String("colour")) {
                    emit prompt.colourPreviewRequested(QColor(value));
                } else if (signal == QLatin1String("family")) {
                    emit prompt.accentFamilyPreviewRequested(value);
                } else {
                    emit prompt.visualStylePreviewRequested(value);
                }
                // Read inside the prompt because the Cancel that follows restores the window's
                // opening appearance.
                outcome = QStringList(
                              {window->appearance_shared().appearance.appearance_mode,
                               window->appearance_shared().appearance.custom_accent_color.value_or(QStringLiteral("-")),
                               window->appearance_shared().appearance.visual_style, QStringLiteral("|"),
                               prompt.restyled_in.join(QLatin1Char(',')), QStringLiteral("|"),
                               QString::number(prompt.geometry_restores)})
                              .join(QLatin1Char(' '));
                painting_held = prompt.painting_while_restyled;
                // Painting is held during a restyle and must be on again by the time the signal
                // has been handled.
                painting_back = prompt.updatesEnabled();
            },
            QStringLiteral("Cancel")));
    window->services_part().set_prompt_answerer(script.answerer());
    window->accent_color_dialog_choice();
    // Put back before the first check: a failing QVERIFY or QCOMPARE returns from the function and
    // would leave the styler renamed for the rows after it.
    styler->setObjectName(styler_name);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(outcome, expected);
    QVERIFY(painting_held);
    QVERIFY(painting_back);
}

// Drives a preview session by hand with a prompt that is never run, so exceptions, painting state
// and repaint requests can be observed one call at a time.
void TestSettingsRun::a_failing_preview_keeps_painting_and_skips_the_repaint()
{
    const auto window = window_with(QStringLiteral("dark"));
    auto *prompt = new WatchedPrompt(*window, QColor(QStringLiteral("#B53464")), window.get());
    prompt->lock_geometry();
    CountingAccess access(prompt);
    SettingsPreviewSession session(window->settings_part().settings_area().host(), access,
                                   veldran_dialog_button_filter());

    prompt->fail_geometry = true;
    // Asks for a restyle as well. Called directly, the session lets the exception through, but it
    // must first turn painting back on and must not request a repaint.
    QVERIFY_EXCEPTION_THROWN(session.apply_live_preview([] {}, true), std::runtime_error);
    QVERIFY(prompt->updatesEnabled());
    QCOMPARE(access.repaints, 0);
    // The single entry shows that the restyle had begun before the geometry restore failed.
    QCOMPARE(prompt->restyled_in, QStringList({"dark"}));

    // Painting that was off before the preview stays off after it.
    prompt->fail_geometry = false;
    prompt->setUpdatesEnabled(false);
    // No restyle this time. The preview succeeds and asks for its repaint, but it must return
    // painting to the state it found, which here is off.
    session.apply_live_preview([] {});
    QVERIFY(!prompt->updatesEnabled());
    QCOMPARE(access.repaints, 1);

    // Through a preview signal the failure goes no further, and the window keeps the change.
    prompt->setUpdatesEnabled(true);
    prompt->fail_geometry = true;
    {
        // Keeps the radio's change from asking for a preview of its own, so the direct call below
        // is the one that gets measured.
        const QSignalBlocker quiet(prompt->light_theme_radio);
        prompt->light_theme_radio->setChecked(true);
    }
    // Unlike apply_live_preview(), this entry point keeps the exception to itself. The mode was
    // changed before the failure and stays light, and the repaint count stays at 1.
    session.preview_base_mode(QStringLiteral("light"));
    QCOMPARE(window->appearance_shared().appearance.appearance_mode, QStringLiteral("light"));
    QVERIFY(prompt->updatesEnabled());
    QCOMPARE(access.repaints, 1);
    // Cleared so that a geometry restore made from here on no longer throws.
    prompt->fail_geometry = false;
    delete prompt;
}

void TestSettingsRun::saved_colours_load_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("expected");  // the first four slots

    // White is the colour of an emptied slot, while #123456 in the rows marks a slot that loading
    // did not touch.
    const QString empty = QStringLiteral("#FFFFFF");
    QTest::newRow("nothing stored") << QVariant() << QStringList({"#123456", "#123456", "#123456", "#123456"});
    // A stored plain text counts as a list of one entry and fills the first slot only.
    QTest::newRow("a single text") << QVariant(QStringLiteral("#005EA8"))
                                   << QStringList({"#005EA8", "#123456", "#123456", "#123456"});
    // Entries keep their positions. "white" is a valid colour name and loads as #FFFFFF; "no
    // colour" is skipped, so slot 2 keeps #123456 and #030303 still lands in slot 3 instead of
    // moving up.
    QTest::newRow("an entry that is no colour") << QVariant(QStringList({"#010101", "white", "no colour", "#030303"}))
                                                << QStringList({"#010101", empty, "#123456", "#030303"});
    QStringList twenty;
    for (int index = 0; index < 20; ++index) {
        // Pads the index to two decimal digits: 7 gives "#000007" and 19 gives "#000019". All
        // entries differ, so a shifted or repeated one would show.
        twenty << QStringLiteral("#0000%1").arg(index, 2, 10, QLatin1Char('0'));
    }
    QTest::newRow("more entries than slots") << QVariant(twenty) << QStringList(twenty.mid(0, 4));
}

void TestSettingsRun::saved_colours_load()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, expected);

    // The marker colour is in none of the stored lists, so a slot that still has it was left alone
    // by the load.
    set_custom_slots(QStringLiteral("#123456"));
    // An invalid variant means that the key is to stay absent, as opposed to being stored with an
    // empty value.
    if (stored.isValid()) {
        Main::window_preferences()->setValue(Main::APPEARANCE_CUSTOM_COLOURS_KEY, stored);
    }
    const auto window = window_with(QStringLiteral("dark"));
    window->appearance_part().appearance_area().load_picker_custom_colours();
    QCOMPARE(custom_slots().mid(0, 4), expected);
    // Only the row with twenty entries gets here. Qt has 16 custom slots, so entries 0 to 15 must
    // fill them in order and the last four are ignored.
    if (stored.type() == QVariant::StringList && stored.toStringList().size() == 20) {
        QCOMPARE(custom_slots(), stored.toStringList().mid(0, QColorDialog::customCount()));
    }
}

void TestSettingsRun::saved_colours_save_and_clear()
{
    const auto window = window_with(QStringLiteral("dark"));
    set_custom_slots(QStringLiteral("#FFFFFF"));
    QColorDialog::setCustomColor(1, QColor(QStringLiteral("#abcdef")));
    window->save_picker_custom_colours();
    const QStringList stored = Main::window_preferences()->value(Main::APPEARANCE_CUSTOM_COLOURS_KEY).toStringList();
    // Every slot is saved, white ones included, so a colour's index in the list is its slot:
    // #ABCDEF stays second.
    QCOMPARE(stored.size(), QColorDialog::customCount());
    QCOMPARE(stored.mid(0, 3), QStringList({"#FFFFFF", "#ABCDEF", "#FFFFFF"}));

    // Clearing repaints the round grids and Qt's wells, and empties slots and store.
    QWidget host;
    // The host is the grid's parent and deletes it. The clearing call gets the host and is
    // expected to find the grid inside it.
    auto *grid = new RoundColourWellGrid([](int) { return QColor(Qt::red); }, 4, 4, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Lets the paints caused by showing the window finish before counting starts; one of them
    // could otherwise pass for the repaint that clearing must cause.
    QTest::qWait(20);
    int paints = 0;
    struct PaintCounter : QObject {
        int *paints;
        explicit PaintCounter(int *count) : paints(count) {}
        // Adds 1 for a paint event and 0 for anything else. Returning false lets the grid handle
        // the event as usual.
        bool eventFilter(QObject *, QEvent *event) override
        {
            *paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(&paints);
    grid->installEventFilter(&counter);
    window->clear_picker_custom_colours(&host);
    // Qt delivers requested repaints later through the event loop, so the check has to wait for
    // one instead of reading the count at once.
    QTRY_VERIFY(paints > 0);
    QCOMPARE(custom_slots(), QStringList(QVector<QString>(QColorDialog::customCount(), "#FFFFFF").toList()));
    QVERIFY(!Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
    // Shows that loading from the cleared store changes nothing. The list saved earlier began with
    // #FFFFFF, so a leftover would overwrite #222222 in the first slot.
    QColorDialog::setCustomColor(0, QColor(QStringLiteral("#222222")));
    window->appearance_part().appearance_area().load_picker_custom_colours();
    QCOMPARE(custom_slots().first(), QStringLiteral("#222222"));

    // A widget with no grids at all still empties both.
    window->save_picker_custom_colours();
    QWidget bare;
    window->clear_picker_custom_colours(&bare);
    QCOMPARE(custom_slots().first(), QStringLiteral("#FFFFFF"));
    QVERIFY(!Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
}

void TestSettingsRun::custom_colour_added_repaints_the_grid_it_names()
{
    const auto window = window_with(QStringLiteral("dark"));
    set_custom_slots(QStringLiteral("#FFFFFF"));
    QColorDialog::setCustomColor(0, QColor(QStringLiteral("#0a0b0c")));

    // Without the grid reference it only saves.
    QColorDialog plain;
    window->appearance_part().appearance_area().custom_colour_added(&plain);
    QCOMPARE(Main::window_preferences()->value(Main::APPEARANCE_CUSTOM_COLOURS_KEY).toStringList().first(),
             QStringLiteral("#0A0B0C"));

    QColorDialog dialog;
    // Qt builds its own widgets only for a non-native dialog, and the round grid needs them to be
    // there.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(&dialog);
    // The grid is published as a plain QObject pointer in a dynamic property, hence the cast that
    // confirms its type.
    auto *grid = dialog.property("_veldran_custom_colour_grid").value<QObject *>();
    QVERIFY(qobject_cast<RoundColourWellGrid *>(grid) != nullptr);
    // Changed through the static function, not through the dialog: the save takes its colours from
    // the shared slots, so slot 0 from the first half appears again beside the new slot 1.
    QColorDialog::setCustomColor(1, QColor(QStringLiteral("#0d0e0f")));
    window->appearance_part().appearance_area().custom_colour_added(&dialog);
    QCOMPARE(Main::window_preferences()->value(Main::APPEARANCE_CUSTOM_COLOURS_KEY).toStringList().mid(0, 2),
             QStringList({"#0A0B0C", "#0D0E0F"}));
}

void TestSettingsRun::the_folder_field_refuses_the_edit_commands_data()
{
    QTest::addColumn<int>("key");  // with Ctrl, after a click into the field and Ctrl+A
    // With the whole text selected, a paste that got through would replace the folder with the
    // clipboard's text.
    QTest::newRow("paste") << int(Qt::Key_V);
    // A cut that got through would empty the field and put the folder's path on the clipboard, so
    // it would fail all the comparisons at the end.
    QTest::newRow("cut") << int(Qt::Key_X);
}

// The folder field is read-only: Edit's Paste and Cut, which its shortcuts reach from the
// prompt, leave it and the system clipboard as they were.
void TestSettingsRun::the_folder_field_refuses_the_edit_commands()
{
    QFETCH(int, key);
    const auto window = window_with(QStringLiteral("light"));
    // The prompt is opened by a real click on the navigation rail, so the window is shown and
    // exposed first.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTemporaryDir chosen;
    QVERIFY(chosen.isValid());
    // Set before the prompt opens, because the field is compared with this directory. The
    // clipboard text below differs from it, so a change in either direction can be seen.
    QVERIFY(window->services_shared().set_configured_default_directory(chosen.path()));
    QApplication::clipboard()->setText(QStringLiteral("/tmp/pasted"));
    QString shown;
    QString directory;
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          QLineEdit *field = prompt.default_folder_field;
                          QTest::mouseClick(field, Qt::LeftButton);
                          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                          QTest::keyClick(field, static_cast<Qt::Key>(key), Qt::ControlModifier);
                          shown = field->text();
                          // Taken alongside the field's text, so that the value the prompt reports
                          // is checked as well as the one it displays. Both are expected with the
                          // platform's separators.
                          directory = prompt.selected_default_directory();
                      },
                      QStringLiteral("Cancel")));
    window->services_part().set_prompt_answerer(script.answerer());
    QTest::mouseClick(window->controls().calm_navigation_rail->settings_button, Qt::LeftButton);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QCOMPARE(shown, QDir::toNativeSeparators(chosen.path()));
    QCOMPARE(directory, QDir::toNativeSeparators(chosen.path()));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/tmp/pasted"));
}

// The class is declared in a source file, so its moc output has to be included here. The test body
// that follows still belongs to the class; its turn is set by its declaration above.
QTEST_MAIN(TestSettingsRun)
#include "test_settings_run.moc"

// Unticking automatic checks in Settings leaves "Check for Updates…" as the only way to
// check: it must come on at once, as the menu's own option turns it on, and off again.
void TestSettingsRun::the_update_option_sets_the_menus_check_command()
{
    const auto window = window_with(QStringLiteral("dark"));
    QAction *option = window->controls().action_automatic_update_checks;
    QAction *check = window->controls().action_check_for_updates;
    QVERIFY(option != nullptr && check != nullptr);
    // The starting state fixes the order of the loop: the option is on and the command off, so the
    // first click can only turn the option off.
    QVERIFY(option->isChecked());
    QVERIFY(!check->isEnabled());
    // Each pass opens Settings anew and clicks the checkbox once, which flips it. It must
    // therefore expect false first and true second; the second pass also shows that the first
    // one's result was carried into a new prompt.
    for (const bool automatic : {false, true}) {
        PromptScript script;
        script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                      work_then(
                          [](VeldranAccentColourPrompt &prompt) {
                              // Category 2 is the updates page. It is selected first so that the
                              // checkbox is on the visible page when it is chosen.
                              QTest::mouseClick(prompt.category_list->item(2), Qt::LeftButton);
                              choose(prompt.automatic_updates_checkbox);
                          },
                          QStringLiteral("OK")));
        window->services_part().set_prompt_answerer(script.answerer());
        QTest::mouseClick(window->controls().calm_navigation_rail->settings_button, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
        // Confirms that the click on the rail opened exactly one prompt in this pass.
        QCOMPARE(script.answered(), 1);
        // The menu option, the command and the window's own answer have to agree: after the first
        // pass they are unchecked, enabled and false, after the second checked, disabled and true.
        QCOMPARE(option->isChecked(), automatic);
        QCOMPARE(check->isEnabled(), !automatic);
        QCOMPARE(window->automatic_update_checks_enabled(), automatic);
    }
}
