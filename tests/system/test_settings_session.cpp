// The Settings prompt end to end in the real window, offscreen: opened from the rail's
// Settings row, worked with clicks and keys, cancelled and then accepted, and the stored
// choices read back by a fresh window. Also the picture of the prompt a person looks at.

#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "window/core/appearance_shared.h"
#include "window/core/shared_controls.h"
#include "window/services/services_part.h"
#include "window/settings_test_support.h"

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "widgets/accent_colour_preview.h"
#include "widgets/veldran_local_research_data_prompt.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using veldran::test::choose;
using veldran::test::PROMPT_CLASS;
using veldran::test::settings_prompt;
using veldran::test::type_hex;

namespace {

// Every stored setting, as "key=value" lines.
QStringList stored_settings()
{
    // Callers take this list before and after a step and compare the two, so a key that was added
    // or removed shows up as well as a changed value.
    const auto store = Main::window_preferences();
    QStringList lines;
    for (const QString &key : store->allKeys()) {
        lines << key + QLatin1Char('=') + store->value(key).toString();
    }
    return lines;
}

// Grabs the window as it looks without the scrim, which would otherwise be part of the picture.
// Events are handled first so that pending repaints are in it, and a scrim that was visible is
// shown again afterwards.
QImage window_image(Main &window)
{
    QCoreApplication::processEvents();
    // The null test has to come first, as a window may have no scrim at all at this point.
    const bool scrim =
        !window.controls().veldran_modal_scrim.isNull() && window.controls().veldran_modal_scrim->isVisible();
    if (scrim) {
        window.controls().veldran_modal_scrim->hide();
    }
    const QImage image = window.grab().toImage();
    if (scrim) {
        window.controls().veldran_modal_scrim->show();
    }
    return image;
}

// Gives mode, accent and style as one line, with "-" where no custom accent is set: "light -
// calm", or "light #1A7F5A aurora" once a colour is typed.
QString appearance_of(Main &window)
{
    return QStringList({window.appearance_shared().appearance.appearance_mode,
                        window.appearance_shared().appearance.custom_accent_color.value_or(QStringLiteral("-")),
                        window.appearance_shared().appearance.visual_style})
        .join(QLatin1Char(' '));
}

// A click on a check box's box, where a user ticks it.
void tick(QWidget *box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2)); }

// The callers read the script's failures straight after this click, so the answerer has to be
// installed on the window beforehand.
void click_settings_row(Main &window)
{
    QTest::mouseClick(window.controls().calm_navigation_rail->settings_button, Qt::LeftButton);
}

}  // namespace

// The slots share one settings store, so each clears it before building its window; without that,
// choices accepted in one test would be the starting point of the next.
class TestSettingsSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cancel_then_ok_from_the_rail();
    void clearing_from_the_privacy_page();
    void picture_of_the_prompt();

private:
    QTemporaryDir config_home_;
};

void TestSettingsSession::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to come before any slot touches window_preferences, because the slots clear that store
    // and must not reach the settings of the person running the test.
    veldran::test::use_temporary_config_home(config_home_);
    veldran::test::whiten_saved_colours();
    veldran_init_resources();
}

void TestSettingsSession::cancel_then_ok_from_the_rail()
{
    Main::window_preferences()->clear();
    // Dark, no custom accent and calm are the baseline: each choice made in the prompt below
    // differs from it, so a preview that does nothing can't pass.
    Main window(nullptr,
                veldran::test::startup_appearance(QStringLiteral("dark"), QStringLiteral("-"), QStringLiteral("calm")));
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both are taken once the window is up, so anything it stores or paints on starting belongs to
    // the baseline and isn't blamed on the prompt.
    const QImage opening = window_image(window);
    const QStringList opening_store = stored_settings();

    // Cancel: every change previewed on the window, then taken back.
    QStringList followed;
    PromptScript cancelled;
    // Names the prompt that is due by class and title, with the work to do in it and the button
    // that closes it. Nothing runs until the prompt opens through the answerer.
    cancelled.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                     veldran::test::work_then(
                         [&](VeldranAccentColourPrompt &prompt) {
                             // The entries of followed are compared in order further down: page 0
                             // on opening, "1" for the focus on the reopen box, page 1 after the
                             // click, then the window's appearance after each of four choices.
                             followed << QString::number(prompt.settings_pages->currentIndex())
                                      << QString::number(QApplication::focusWidget() ==
                                                         prompt.reopen_last_project_checkbox);
                             // Item 1 leads to the page with the theme, style and accent controls
                             // that are worked next.
                             QTest::mouseClick(prompt.category_list->item(1), Qt::LeftButton);
                             followed << QString::number(prompt.settings_pages->currentIndex());
                             choose(prompt.light_theme_radio);
                             followed << appearance_of(window);
                             choose(prompt.aurora_style_radio);
                             followed << appearance_of(window);
                             choose(prompt.custom_accent_radio);
                             followed << appearance_of(window);
                             type_hex(prompt, QStringLiteral("#1A7F5A"));
                             followed << appearance_of(window);
                         },
                         QStringLiteral("Cancel")));
    window.services_part().set_prompt_answerer(cancelled.answerer());
    click_settings_row(window);
    // Checked before followed, because a prompt that didn't open as expected is better explained
    // by the script's own message than by a list that is too short.
    QVERIFY2(cancelled.failures().isEmpty(), qPrintable(cancelled.failures().join('\n')));
    // Custom starts from the brand colour, which previews as the native accent.
    QCOMPARE(followed,
             QStringList({"0", "1", "1", "light - calm", "light - aurora", "light - aurora", "light #1A7F5A aurora"}));
    // Run before the picture is taken, so that widgets waiting for deletion can't still be part of
    // the window.
    veldran::test::flush_deferred_deletes();
    // An exact comparison of pixels, so Cancel has to undo theme, style and accent alike; the next
    // line holds the store to the same rule.
    QCOMPARE(window_image(window), opening);
    QCOMPARE(stored_settings(), opening_store);

    // OK with every page changed: the store holds it all.
    QTemporaryDir folder;
    PromptScript accepted;
    accepted.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                    veldran::test::work_then(
                        [&](VeldranAccentColourPrompt &prompt) {
                            // A click flips the box, so the results checked below depend on the
                            // defaults in a cleared store: reopening goes from off to on, while
                            // updates and crash diagnostics go from on to off.
                            tick(prompt.reopen_last_project_checkbox);
                            // The button opens a folder dialog on top of the prompt, so the click
                            // is made inside the helper that answers it with the temporary folder.
                            QVERIFY(answer_file_dialog(folder.path(), [&] {
                                QTest::mouseClick(prompt.choose_default_folder_button, Qt::LeftButton);
                            }));
                            QTest::mouseClick(prompt.category_list->item(2), Qt::LeftButton);
                            tick(prompt.automatic_updates_checkbox);
                            QTest::mouseClick(prompt.category_list->item(3), Qt::LeftButton);
                            tick(prompt.crash_diagnostics_checkbox);
                            // The page is opened before its controls are used, as a user would
                            // have to, and the accent comes last so that the typed colour is the
                            // final choice.
                            QTest::mouseClick(prompt.category_list->item(1), Qt::LeftButton);
                            choose(prompt.light_theme_radio);
                            choose(prompt.aurora_style_radio);
                            choose(prompt.custom_accent_radio);
                            // Typed without "#" and in small letters on purpose; the window has to
                            // report it as #1A7F5A, the same as the full form typed in the
                            // cancelled round.
                            type_hex(prompt, QStringLiteral("1a7f5a"));
                        },
                        QStringLiteral("OK")));
    window.services_part().set_prompt_answerer(accepted.answerer());
    click_settings_row(window);
    QVERIFY2(accepted.failures().isEmpty(), qPrintable(accepted.failures().join('\n')));
    QCOMPARE(appearance_of(window), QStringLiteral("light #1A7F5A aurora"));
    {
        // The block limits how long this handle on the store is held, so it is released before the
        // next window reads the settings.
        const auto store = Main::window_preferences();
        QCOMPARE(store->value(Main::APPEARANCE_MODE_KEY).toString(), QStringLiteral("light"));
        QCOMPARE(store->value(Main::APPEARANCE_STYLE_KEY).toString(), QStringLiteral("aurora"));
        // Upper-cased before comparing, so the test doesn't fix the letter case in which the
        // accent is stored.
        QCOMPARE(store->value(Main::APPEARANCE_ACCENT_KEY).toString().toUpper(), QStringLiteral("#1A7F5A"));
        // The stored path uses the platform's separators, while QTemporaryDir gives forward
        // slashes, so on Windows the plain path wouldn't match.
        QCOMPARE(store->value(Main::DEFAULT_FILE_DIRECTORY_KEY).toString(), QDir::toNativeSeparators(folder.path()));
        QCOMPARE(window.reopen_last_project_enabled(), true);
        QCOMPARE(window.automatic_update_checks_enabled(), false);
        QCOMPARE(window.crash_diagnostics_prompt_enabled(), false);
    }

    // A fresh window starts with that appearance, and its prompt with those choices.
    Main fresh(nullptr, Main::stored_appearance_preferences());
    QCOMPARE(appearance_of(fresh), QStringLiteral("light #1A7F5A aurora"));
    QStringList shown;
    PromptScript reopened;
    // Reads the prompt and then cancels it, so looking at the choices can't store anything new.
    reopened.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto &prompt = settings_prompt(popup);
                            shown << prompt.selected_base_mode() << prompt.selected_visual_style()
                                  << prompt.selected_accent_family() << prompt.hex_field->text()
                                  << prompt.selected_default_directory()
                                  << QString::number(prompt.selected_reopen_last_project())
                                  << QString::number(prompt.selected_automatic_update_checks())
                                  << QString::number(prompt.selected_crash_diagnostics_prompt());
                        },
                        PromptScript::click(QStringLiteral("Cancel"))));
    fresh.services_part().set_prompt_answerer(reopened.answerer());
    // Called directly, since this window has not been shown and its rail can't be clicked by a
    // user.
    fresh.show_settings();
    QVERIFY2(reopened.failures().isEmpty(), qPrintable(reopened.failures().join('\n')));
    // The booleans are written as numbers, so the last three entries mean reopening on, update
    // checks off and crash diagnostics off.
    QCOMPARE(shown, QStringList({"light", "aurora", "custom", "#1A7F5A", QDir::toNativeSeparators(folder.path()), "1",
                                 "0", "0"}));
}

void TestSettingsSession::clearing_from_the_privacy_page()
{
    // A recovery folder the user named, with a copy of ours and files of theirs in it.
    QTemporaryDir recovery;
    // Set before the window is built, so that clearing works on this folder and not on a real one.
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery.path()));
    const auto write = [](const QString &path) {
        // Makes the file's parent folder first, which the third path below needs for "kept".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // Three cases: a recovery copy directly in the folder, a file with another name, and a file
    // with the recovery ending one level down. The first alone may be deleted.
    write(recovery.filePath(QStringLiteral("draft.recovery.veldran")));
    write(recovery.filePath(QStringLiteral("notes.txt")));
    write(recovery.filePath(QStringLiteral("kept/inner.recovery.veldran")));

    Main::window_preferences()->clear();
    // Gives the clearing something to remove. The project needn't exist, as it is the stored list
    // that counts.
    Main::window_preferences()->setValue(Main::RECENT_PROJECTS_KEY, QStringList{QStringLiteral("/gone/a.veldran")});
    Main window(nullptr,
                veldran::test::startup_appearance(QStringLiteral("dark"), QStringLiteral("-"), QStringLiteral("calm")));
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTemporaryDir folder;
    QString pending_after;
    QString status;
    PromptScript script;
    // Two prompts are scripted in the order in which they open: the second appears while the work
    // in the first is still under way, on the click of its clear button.
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  veldran::test::work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          QVERIFY(answer_file_dialog(folder.path(), [&] {
                              QTest::mouseClick(prompt.choose_default_folder_button, Qt::LeftButton);
                          }));
                          // Shows that the choice was pending before the clearing; otherwise the
                          // empty value read afterwards could just mean that no folder was ever
                          // chosen.
                          QCOMPARE(prompt.selected_default_directory(), QDir::toNativeSeparators(folder.path()));
                          QTest::mouseClick(prompt.category_list->item(3), Qt::LeftButton);
                          QTest::mouseClick(prompt.clear_local_data_button, Qt::LeftButton);
                          // By the time the click returns the second prompt has been answered, so
                          // the effect can be read while Settings is still open.
                          pending_after = prompt.selected_default_directory();
                          // A hidden label is recorded as no text, so the comparison below also
                          // demands that the message can be seen.
                          status = prompt.privacy_status_label->isVisible() ? prompt.privacy_status_label->text()
                                                                            : QString();
                      },
                      QStringLiteral("OK")));
    // Only the history and the recovery copies: the other categories reach folders this
    // test does not own.
    script.expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                  [](VeldranPopupWindow &popup) {
                      // The cast isn't checked at run time and relies on the class name given to
                      // expect above.
                      auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
                      for (const auto &entry : prompt.option_checkboxes) {
                          const bool wanted = entry.first == VeldranLocalResearchDataPrompt::RECENT_HISTORY ||
                                              entry.first == VeldranLocalResearchDataPrompt::RECOVERY_COPIES;
                          // Clicking flips a box, so it is clicked just when its state differs
                          // from the one wanted; the boxes may then start in any state.
                          if (entry.second->isChecked() != wanted) {
                              tick(entry.second);
                          }
                      }
                      PromptScript::click(QStringLiteral("Clear Data"))(popup);
                  });
    window.services_part().set_prompt_answerer(script.answerer());
    click_settings_row(window);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));

    // The history went with the folder chosen a moment before, and OK stored none.
    QCOMPARE(pending_after, QString());
    // Two kinds of data were ticked, and each has one thing to clear here: a history with one
    // entry and one recovery copy.
    QCOMPARE(status, QStringLiteral("Cleared 2 local data items."));
    QVERIFY(!Main::window_preferences()->contains(Main::RECENT_PROJECTS_KEY));
    QVERIFY(!Main::window_preferences()->contains(Main::DEFAULT_FILE_DIRECTORY_KEY));
    // Our copy went; the user's file and folder, and what is inside it, stayed.
    QVERIFY(!QFileInfo::exists(recovery.filePath(QStringLiteral("draft.recovery.veldran"))));
    QVERIFY(QFileInfo::exists(recovery.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFileInfo::exists(recovery.filePath(QStringLiteral("kept/inner.recovery.veldran"))));
    QVERIFY(QFileInfo::exists(recovery.path()));
    // The folder is deleted when this function ends, so the variable must not point the next
    // test's window at it.
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

void TestSettingsSession::picture_of_the_prompt()
{
    Main::window_preferences()->clear();
    // Starts with an accent other than the one typed below, so a swatch that doesn't follow the
    // typing fails the check of its pixels.
    Main window(nullptr, veldran::test::startup_appearance(QStringLiteral("dark"), QStringLiteral("#1A7F5A"),
                                                           QStringLiteral("calm")));
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage picture;
    QColor swatch_colour;
    QRect swatch;
    PromptScript script;
    script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                  veldran::test::work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          type_hex(prompt, QStringLiteral("#1AA6A6"));
                          // Lets the repaint caused by typing happen before the prompt is grabbed.
                          QCoreApplication::processEvents();
                          picture = prompt.grab().toImage();
                          // The swatch may sit several widgets deep, so its corner is mapped to
                          // the prompt, whose top left is also that of the picture. The rectangle
                          // is in logical units, not image pixels.
                          swatch = QRect(prompt.preview->mapTo(&prompt, QPoint(0, 0)), prompt.preview->size());
                      },
                      QStringLiteral("Cancel")));
    window.services_part().set_prompt_answerer(script.answerer());
    // Reaches the same prompt by another way than the rail; the script clicks no category, so the
    // colour field has to work as the prompt opens.
    window.choose_accent_color();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    // Saved before the checks, so that there is a picture to look at when one of them fails.
    picture.save(veldran::test::screenshot_path(QStringLiteral("settings-prompt.png")));

    const qreal ratio = picture.devicePixelRatio();
    // The grabbed image counts device pixels: at a ratio of 2 the 850 by 600 prompt gives 1700 by
    // 1200.
    QCOMPARE(picture.size(), QSize(850, 600) * ratio);
    // The rounded card leaves its corners transparent.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 0);
    // The whole swatch shows the typed colour.
    for (int y = swatch.top(); y <= swatch.bottom(); ++y) {
        // right() and bottom() of a QRect lie inside it, hence "<=": a swatch starting at 10 and 4
        // wide runs from 10 to 13.
        for (int x = swatch.left(); x <= swatch.right(); ++x) {
            // Scales the logical point to image pixels, so at a ratio of 2 the point 10,12 reads
            // pixel 20,24: one sample for each logical point.
            const QColor colour(picture.pixel(QPoint(x, y) * ratio));
            if (colour != QColor(QStringLiteral("#1AA6A6"))) {
                // Returns at the first wrong pixel and names its place in logical units and the
                // colour found there.
                QFAIL(qPrintable(QStringLiteral("swatch pixel %1,%2 is %3").arg(x).arg(y).arg(colour.name())));
            }
        }
    }
}

QTEST_MAIN(TestSettingsSession)
#include "test_settings_session.moc"
