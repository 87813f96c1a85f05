/*
 * Drives the real Settings prompt through up to 60 pseudo-random user actions and checks after
 * each one that prompt and window still agree. The prompt's current colour is the reference for
 * its fields, pickers and swatch, while its selections are the reference for the window's shared
 * appearance. The walk runs inside a scripted answer, so it happens while the prompt is open, and
 * Cancel is pressed only afterwards. State and look are captured before that press, then compared
 * with a second window started from the same selections.
 */
#include "settings_test_support.h"
#include "window/core/appearance_shared.h"
#include "window/services/services_part.h"

#include "appearance/colour_blending.h"
#include "widgets/accent_colour_preview.h"
#include "widgets/accent_hue_picker.h"
#include "widgets/accent_saturation_value_picker.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/round_colour_well_grid.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using veldran::test::choose;
using veldran::test::PROMPT_CLASS;
using veldran::test::type_hex;
using veldran::test::window_with;

namespace {

using Prompt = VeldranAccentColourPrompt;

// What every colour control shows, against what the current colour says it should.
QString controls_against_colour(const Prompt &prompt)
{
    const QColor colour = prompt.current_colour();
    int hue = 0;
    int saturation = 0;
    int value = 0;
    colour.getHsv(&hue, &saturation, &value);
    // Qt reports hue -1 for a colour without one, such as a grey built from RGB, while the hue
    // field and the strip are expected to show 0 then.
    hue = std::max(0, hue);
    QStringList wrong;
    // Collects mismatches instead of stopping at the first, so one step reports them together, for
    // example "red 12 != 13; hex #0C0000".
    const auto expect = [&](const char *what, int shown, int wanted) {
        if (shown != wanted) {
            wrong << QStringLiteral("%1 %2 != %3").arg(QLatin1String(what)).arg(shown).arg(wanted);
        }
    };
    expect("hue field", prompt.hue_spin->value(), hue);
    expect("saturation field", prompt.saturation_spin->value(), saturation);
    expect("value field", prompt.value_spin->value(), value);
    expect("red", prompt.red_spin->value(), colour.red());
    expect("green", prompt.green_spin->value(), colour.green());
    expect("blue", prompt.blue_spin->value(), colour.blue());
    expect("strip", prompt.hue_picker->hue(), hue);
    expect("surface saturation", prompt.sv_picker->saturation(), saturation);
    expect("surface value", prompt.sv_picker->value(), value);
    // QColor::name() is lower case with a leading #, so the field has to hold exactly the
    // upper-case form: typing 1a7f5a must end up as #1A7F5A.
    if (prompt.hex_field->text() != colour.name().toUpper()) {
        wrong << QStringLiteral("hex %1").arg(prompt.hex_field->text());
    }
    // QColor equality also compares the colour model and the 16-bit components, which makes this
    // stricter than comparing two #rrggbb names.
    if (prompt.preview->colour() != colour) {
        wrong << QStringLiteral("swatch %1").arg(prompt.preview->colour().name());
    }
    return wrong.join(QStringLiteral("; "));
}

// Joins mode, accent and style with single spaces, "-" standing for no custom accent, as in "dark
// - calm". expected_state() must keep the same order and placeholder, because the two strings are
// compared whole.
QString window_state(Main &window)
{
    return QStringList({window.appearance_shared().appearance.appearance_mode,
                        window.appearance_shared().appearance.custom_accent_color.value_or(QStringLiteral("-")),
                        window.appearance_shared().appearance.visual_style})
        .join(QLatin1Char(' '));
}

// Builds from the prompt's selections the text window_state() should give. The colour counts only
// when the family is custom; otherwise the accent is "-", whatever colour the editor still holds.
// Normalising the colour first gives the form to compare with the stored accent, and a colour that
// normalises to nothing also becomes "-".
QString expected_state(const Prompt &prompt)
{
    const std::optional<QString> accent = prompt.selected_accent_family() == QLatin1String("custom")
                                              ? veldran::appearance::normalize_custom_accent(prompt.selected_colour())
                                              : std::nullopt;
    return QStringList(
               {prompt.selected_base_mode(), accent.value_or(QStringLiteral("-")), prompt.selected_visual_style()})
        .join(QLatin1Char(' '));
}

// The window's own look: its palette and its style sheet. (Hidden workspace pages keep the
// sheet they last had until they show, so their sheets are not compared.)
QStringList look_of(Main &window)
{
    QStringList look{window.styleSheet()};
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        look << window.palette().color(QPalette::Active, QPalette::ColorRole(role)).name();
    }
    return look;
}

}  // namespace

class TestSettingsPromptProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void random_appearance_work_keeps_every_view_in_step();

private:
    // Deletes its directory when destroyed, so as a member it lasts for the whole test run.
    QTemporaryDir config_home_;
};

void TestSettingsPromptProperty::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
    veldran_init_resources();
    veldran::test::whiten_saved_colours();
}

void TestSettingsPromptProperty::random_appearance_work_keeps_every_view_in_step()
{
    // A fixed seed repeats the same walk on each run. The draws share one generator, so adding,
    // removing or reordering a draw changes the steps after it.
    const quint32 seed = 4707;
    QRandomGenerator random(seed);
    const auto window = window_with(QStringLiteral("dark"), QStringLiteral("#1A7F5A"));
    // Filled by the lambda through references and checked after the prompt has closed: a QVERIFY
    // inside the lambda would return from the lambda alone.
    QStringList failures;
    QString final_state;
    QStringList live_look;
    PromptScript script;
    script.expect(
        PROMPT_CLASS, QStringLiteral("Settings"),
        veldran::test::work_then(
            [&](Prompt &prompt) {
                QSignalSpy previews(&prompt, &Prompt::colourPreviewRequested);
                // The limit is tested between steps, and a step can add up to five entries, so the
                // list may grow from four to nine before the walk stops.
                for (int step = 0; step < 60 && failures.size() < 5; ++step) {
                    // Read before the action, since a family click may change it; the expectations
                    // below depend on whether the editor was enabled when the input arrived.
                    const bool editor = prompt.colour_editor_widget->isEnabled();
                    const QString family_before = prompt.selected_accent_family();
                    const QColor before = prompt.current_colour();
                    previews.clear();
                    int expected_previews = 0;
                    QString action;
                    // Draws 0 to 7; 7 has no case of its own and reaches the default, the hex
                    // field.
                    switch (random.bounded(8)) {
                    case 0: {
                        QAbstractButton *options[] = {prompt.calm_style_radio, prompt.aurora_style_radio,
                                                      prompt.clarity_style_radio};
                        QAbstractButton *option = options[random.bounded(3)];
                        action = QStringLiteral("style ") + option->text();
                        choose(option);
                        break;
                    }
                    case 1: {
                        QAbstractButton *option =
                            random.bounded(2) == 0 ? prompt.dark_theme_radio : prompt.light_theme_radio;
                        action = QStringLiteral("mode ") + option->text();
                        choose(option);
                        break;
                    }
                    case 2: {
                        QAbstractButton *option =
                            random.bounded(2) == 0 ? prompt.veldran_accent_radio : prompt.custom_accent_radio;
                        action = QStringLiteral("family ") + option->text();
                        choose(option);
                        // One preview is due only when the click moves the family to custom.
                        // Choosing custom again, or leaving it, expects none.
                        expected_previews = family_before != QLatin1String("custom") &&
                                                    prompt.selected_accent_family() == QLatin1String("custom")
                                                ? 1
                                                : 0;
                        break;
                    }
                    case 3: {
                        RoundColourWellGrid *grid = random.bounded(2) == 0 ? prompt.basic_grid : prompt.custom_grid;
                        const int well = random.bounded(grid->count());
                        action = QStringLiteral("well %1").arg(well);
                        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                                          grid->swatch_rect(well).center().toPoint());
                        expected_previews = editor ? 1 : 0;
                        break;
                    }
                    case 4: {
                        // The upper bounds are exclusive, giving x from -20 to 239 and y from -20
                        // to 219, so a drag can end beyond the left or top edge.
                        const QPoint at(random.bounded(-20, 240), random.bounded(-20, 220));
                        action = QStringLiteral("surface drag to %1,%2").arg(at.x()).arg(at.y());
                        QTest::mousePress(prompt.sv_picker, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
                        // A move event names no button of its own; the held left button goes in
                        // the separate buttons argument, which marks this as a drag.
                        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(prompt.sv_picker, &move);
                        QTest::mouseRelease(prompt.sv_picker, Qt::LeftButton, Qt::NoModifier, at);
                        // Three mouse events but two previews: the release lands where the move
                        // already was.
                        expected_previews = editor ? 2 : 0;
                        break;
                    }
                    case 5: {
                        // Even a click above the strip, say at y = -20, must count as one preview
                        // when the editor is enabled.
                        const QPoint at(random.bounded(0, 18), random.bounded(-20, 220));
                        action = QStringLiteral("strip at %1").arg(at.y());
                        QTest::mouseClick(prompt.hue_picker, Qt::LeftButton, Qt::NoModifier, at);
                        expected_previews = editor ? 1 : 0;
                        break;
                    }
                    case 6: {
                        ElegantSpinBox *spins[] = {prompt.hue_spin, prompt.saturation_spin, prompt.value_spin,
                                                   prompt.red_spin, prompt.green_spin,      prompt.blue_spin};
                        ElegantSpinBox *spin = spins[random.bounded(6)];
                        const bool up = random.bounded(2) == 0;
                        action = QStringLiteral("%1 %2 from %3")
                                     .arg(up ? QStringLiteral("up") : QStringLiteral("down"))
                                     .arg(spin == prompt.hue_spin ? QStringLiteral("hue") : QStringLiteral("field"))
                                     .arg(spin->value());
                        // Worked out before the key press, as is the text in `action`, because the
                        // press changes the value. A field already at its limit must stay there
                        // without a preview, so Up at the maximum expects 0.
                        const bool moves = up ? spin->value() < spin->maximum() : spin->value() > spin->minimum();
                        spin->setFocus();
                        QTest::keyClick(spin, up ? Qt::Key_Up : Qt::Key_Down);
                        expected_previews = editor && moves ? 1 : 0;
                        break;
                    }
                    default: {
                        // Pads to six digits, so 255 becomes 0000ff.
                        const QString hex =
                            QStringLiteral("%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
                        action = QStringLiteral("hex ") + hex;
                        if (editor) {
                            type_hex(prompt, hex);
                        } else {
                            // type_hex() also moves focus and selects text from code; a disabled
                            // field gets the bare keys instead.
                            QTest::keyClicks(prompt.hex_field, hex);
                        }
                        // Six digits are typed, yet one preview is expected, so the partly typed
                        // text must not send its own.
                        expected_previews = editor ? 1 : 0;
                        break;
                    }
                    }
                    const QString where = QStringLiteral("step %1 (%2): ").arg(step).arg(action);
                    if (previews.count() != expected_previews) {
                        failures << where + QStringLiteral("%1 colour previews").arg(previews.count());
                    }
                    // Also covers the step that turns the custom family on, as `editor` was read
                    // before it: switching alone must keep the colour.
                    if (!editor && prompt.current_colour() != before) {
                        failures << where + QStringLiteral("a disabled editor changed the colour");
                    }
                    const QString controls = controls_against_colour(prompt);
                    if (!controls.isEmpty()) {
                        failures << where + controls;
                    }
                    // The prompt is still open here, so the window must already have taken on the
                    // selection.
                    if (window_state(*window) != expected_state(prompt)) {
                        failures << where + window_state(*window) + QStringLiteral(" != ") + expected_state(prompt);
                    }
                    if (prompt.size() != QSize(850, 600)) {
                        failures << where + QStringLiteral("prompt resized");
                    }
                }
                // Captured before work_then() presses Cancel, so both values describe the live
                // preview and not what the window shows after closing.
                final_state = expected_state(prompt);
                live_look = look_of(*window);
            },
            QStringLiteral("Cancel")));
    // Must be installed before the next call, during which the prompt opens and the lambda runs.
    window->services_part().set_prompt_answerer(script.answerer());
    window->accent_color_dialog_choice();
    // Checked first because `failures` is also empty when the lambda never ran.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("seed %1\n").arg(seed) + failures.join('\n')));

    // A fresh window started with the last selections looks as the window did live.
    const QStringList parts = final_state.split(QLatin1Char(' '));
    // Splitting "dark - calm" gives mode, accent and style in the order window_with() takes them,
    // which relies on none of the three containing a space.
    const auto fresh = window_with(parts[0], parts[1], parts[2]);
    // Entry 0 is the style sheet and entry n + 1 is palette role n, so a difference reported at
    // index 5 means role 4.
    QCOMPARE(live_look, look_of(*fresh));
}

QTEST_MAIN(TestSettingsPromptProperty)
#include "test_settings_prompt_property.moc"
