/*
 * Drives the settings prompt as a user would, through clicks, typed keys and file dialogs, and
 * compares what it selects, shows, announces and stores with tables of expected values. A case
 * builds a main window first, then a prompt on it, and acts on the prompt's own widgets. Signals
 * are watched with spies, or through a logging subclass where the order between syncs and previews
 * matters. The window preferences and the colour dialog's custom slots are shared by the whole
 * process, so both are reset before each row. Values a row needs in those stores have to be
 * written before its prompt is built.
 */
#include "settings_test_support.h"

#include "support/prompts/file_dialog_answer.h"
#include "widgets/accent_colour_preview.h"
#include "widgets/accent_hue_picker.h"
#include "widgets/accent_saturation_value_picker.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/round_colour_well_grid.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"
#include "widgets/veldran_settings_form_label.h"
#include "window/appearance/appearance_area.h"

#include "appearance/colour_blending.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

using veldran::test::choose;
using veldran::test::type_hex;
using veldran::test::window_with;

namespace {

using Prompt = VeldranAccentColourPrompt;

// The window has to outlive the prompt, which is built on a reference to it. Callers declare the
// window first, so that locals going out of scope in reverse order destroy the prompt before it.
// The defaults describe a dark, calm prompt with a custom accent, opened on the Appearance page; a
// test passes just the arguments it varies, up to the last one that differs.
std::unique_ptr<Prompt> prompt_for(Main &window, const QString &page = QStringLiteral("appearance"),
                                   const QString &mode = QStringLiteral("dark"), bool custom = true,
                                   const QString &style = QStringLiteral("calm"),
                                   const QColor &initial = QColor(QStringLiteral("#1A7F5A")))
{
    return std::make_unique<Prompt>(window, initial, &window, mode, custom, style, page);
}

// A prompt that logs its family syncs and its restores among its previews.
class LoggingPrompt : public Prompt {
public:
    // The connections are made after the base constructor has run, so previews sent while the
    // prompt builds itself are not logged. The overrides below are likewise not reached from the
    // base constructor, because a virtual call made there resolves to the base version.
    LoggingPrompt(Main &window, const QString &style, bool custom)
        : Prompt(window, QColor(QStringLiteral("#1A7F5A")), &window, QStringLiteral("dark"), custom, style)
    {
        connect(this, &Prompt::baseModePreviewRequested, this, [this](const QString &mode) { log << "mode " + mode; });
        connect(this, &Prompt::visualStylePreviewRequested, this,
                [this](const QString &style_name) { log << "style " + style_name; });
        connect(this, &Prompt::accentFamilyPreviewRequested, this,
                [this](const QString &family) { log << "family " + family; });
        connect(this, &Prompt::colourPreviewRequested, this,
                [this](const QColor &colour) { log << "colour " + colour.name(); });
    }
    // The entry is written before the base does its work, so "sync" stands ahead of any preview
    // that the base call might cause.
    void _sync_accent_family_controls() override
    {
        log << QStringLiteral("sync");
        Prompt::_sync_accent_family_controls();
    }
    // Counts calls, not effects: a restore that finds nothing to put back is counted too.
    void restore_locked_geometry() override
    {
        ++restores;
        Prompt::restore_locked_geometry();
    }
    // One entry per event in order of arrival, such as "mode light" or "colour #1a7f5a". Colours
    // are in lower case because QColor::name() writes them so.
    QStringList log;
    int restores = 0;
};

// QString::count() returns a wider integer than int in Qt 6, while QCOMPARE wants both sides of
// one type; the cast lets the result be compared with a plain literal.
int count_of(const QString &text, const QString &part) { return static_cast<int>(text.count(part)); }

// Resize events a widget receives.
struct ResizeCounter : QObject {
    int resizes = 0;
    // Returning false passes the event on, so the watched widget still handles its resize and the
    // counter does not alter what it measures.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison yields 0 or 1, so other kinds of event add nothing.
        resizes += event->type() == QEvent::Resize;
        return false;
    }
};

// Turns a focus route into words that a test row can spell out: the visible text for buttons, a
// short word for the rail and the two pickers, and the object name for the rest. The route's
// widgets must still exist, since the pointers are followed without a test for null.
QStringList object_names(const veldran::shell::WidgetList &route, const Prompt &prompt)
{
    QStringList names;
    for (const QPointer<QWidget> &widget : route) {
        QString name = widget->objectName();
        // Tested ahead of the button cast: a category entry is clickable too and would otherwise
        // appear under its own caption, which differs from page to page, where the rows expect
        // "rail".
        if (name == QLatin1String("settingsCategoryButton")) {
            name = QStringLiteral("rail");
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget.data())) {
            name = button->text();
        } else if (widget == prompt.sv_picker) {
            name = QStringLiteral("surface");
        } else if (widget == prompt.hue_picker) {
            name = QStringLiteral("strip");
        }
        names << name;
    }
    return names;
}

// Answers the next folder window by cancelling it; where it started, in `started_in`.
void cancel_folder_window(const std::function<void()> &command, QString &started_in)
{
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast leaves other modal widgets alone and gives null while no window is up yet; the
        // next tick, 20 ms later, tries again.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // The folder is read before the rejection, while the dialog is still open.
            started_in = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    // Started ahead of the command, because the next line does not return until the window has
    // been dismissed.
    poll.start();
    command();
}

}  // namespace

// Qt Test runs the private slots in the order declared and pairs a case with the slot of the same
// name plus "_data", which fills its table first. initTestCase() runs once before the cases,
// init() before each row, so a new case needs both its slots declared here.
class TestSettingsPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void page_keys_data();
    void page_keys();
    void sizes();
    void endings_data();
    void endings();
    void hooks_and_initial_colour();
    void folder_row_data();
    void folder_row();
    void choosing_a_folder();
    void stored_option_texts_data();
    void stored_option_texts();
    void initial_options_data();
    void initial_options();
    void preview_sequences_data();
    void preview_sequences();
    void family_states_data();
    void family_states();
    void colour_synchronisation();
    void saved_colours_data();
    void saved_colours();
    void hex_typing_data();
    void hex_typing();
    void styling_data();
    void styling();
    void geometry_lock();
    void tab_routes_data();
    void tab_routes();

private:
    // A member, not a local of initTestCase(), because QTemporaryDir deletes its folder when
    // destroyed and the preferences are used until the last case has ended.
    QTemporaryDir config_home_;
};

void TestSettingsPrompt::initTestCase()
{
    // The prompt's sizes are the ones given for the desktop's usual 9-point font; the
    // offscreen platform's own font is larger and would grow them to its texts.
    QFont usual_font = QApplication::font();
    usual_font.setPointSizeF(9);
    QApplication::setFont(usual_font);
    // A failed check in initTestCase() makes Qt Test skip the cases. The redirect below has to
    // come before the first init(), which clears the window preferences.
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
    veldran_init_resources();
}

// Neither store belongs to a window or a prompt, so a folder, option or colour saved by one row
// would still be there for the next. Rows that expect absent keys or white slots rely on this
// reset.
void TestSettingsPrompt::init()
{
    Main::window_preferences()->clear();
    veldran::test::whiten_saved_colours();
}

// The pages are numbered General 0, Appearance 1, Updates 2 and Privacy 3. A key that matches none
// of them opens Appearance, so the rows expecting 1 here are the ones that fail to match.
void TestSettingsPrompt::page_keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("page");

    QTest::newRow("GENERAL") << "GENERAL" << 0;
    QTest::newRow("updates") << "updates" << 2;
    QTest::newRow("PRIVACY") << "PRIVACY" << 3;
    QTest::newRow("Privacy & Storage") << "Privacy & Storage" << 3;
    // U+FB06 is a single character, the ligature "st". Full case folding expands it to the two
    // letters, which gives "privacy & storage" and matches page 3; a plain lower-casing would
    // leave the ligature and end on page 1.
    QTest::newRow("full case folding") << QStringLiteral("privacy & \uFB06orage") << 3;
    QTest::newRow("ampersand as a word") << "Privacy and Storage" << 1;
    QTest::newRow("empty") << "" << 1;
    // A null string, as opposed to the empty one above; both must lead to the default page.
    QTest::newRow("none") << QString() << 1;
}

// The stacked page, the rail's row and the first focus widget must agree on the page, since a
// prompt that showed one page and focused another would mislead keyboard users.
void TestSettingsPrompt::page_keys()
{
    QFETCH(QString, key);
    QFETCH(int, page);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, key);
    QCOMPARE(prompt->settings_pages->currentIndex(), page);
    QCOMPARE(prompt->category_list->currentRow(), page);
    QCOMPARE(prompt->initial_keyboard_focus_widget(), prompt->category_list->item(page));
    // Only the rail turns the pages.
    QSignalSpy rows(prompt->category_list, &VeldranSettingsCategoryRail::currentRowChanged);
    // The step to the next page wraps, so from page 3 it clicks entry 0. The target always differs
    // from the current row, which is why exactly one change signal is due.
    prompt->category_list->item((page + 1) % 4)->click();
    QCOMPARE(rows.count(), 1);
    QCOMPARE(prompt->settings_pages->currentIndex(), (page + 1) % 4);
}

// These numbers pin the layout to the pixel under the font set in initTestCase(); another font
// size could fail them without any change to the prompt.
void TestSettingsPrompt::sizes()
{
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window);
    // The prompt is never shown in this case, so its layout has to be run by hand before sizes and
    // positions can be read.
    prompt->layout()->activate();
    QCOMPARE(Prompt::CATEGORY_RAIL_HEIGHT, 151);
    QCOMPARE(prompt->size(), QSize(850, 600));
    QCOMPARE(prompt->settings_content_widget->size(), QSize(810, 490));
    QCOMPARE(prompt->category_divider->size(), QSize(1, 300));
    QCOMPARE(prompt->category_list->size(), QSize(176, 151));
    QCOMPARE(prompt->appearance_options_widget->size(), QSize(554, 88));
    // QRect::right() and bottom() name the last pixel inside, one less than left plus width or top
    // plus height. Adding 1 gives the true edge: the radio's last column is 497, and the edge is
    // 498.
    QCOMPARE(prompt->clarity_style_radio->geometry().right() + 1, 498);
    QCOMPARE(prompt->custom_accent_radio->geometry().bottom() + 1, 86);
    QCOMPARE(prompt->colour_editor_widget->size(), QSize(554, 352));
    QCOMPARE(prompt->palette_column_widget->size(), QSize(190, 340));
    QCOMPARE(prompt->editor_column_widget->size(), QSize(320, 340));
    QCOMPARE(prompt->values_widget->size(), QSize(233, 124));
    QCOMPARE(prompt->hex_field->size(), QSize(190, 22));
    QCOMPARE(prompt->basic_grid->size(), QSize(186, 138));
    QCOMPARE(prompt->custom_grid->size(), QSize(190, 46));
    QCOMPARE(prompt->add_custom_button->size(), QSize(186, 22));
    QCOMPARE(prompt->cancel_button->size(), QSize(62, 22));
    QCOMPARE(prompt->ok_button->size(), QSize(62, 22));
    // The free gap between the two buttons: the left edge of OK less the last pixel of Cancel,
    // less 1. With Cancel ending at pixel 99 and OK starting at 110, the result is 10.
    QCOMPARE(prompt->ok_button->x() - prompt->cancel_button->geometry().right() - 1, 10);
    QStringList labels;
    for (QLabel *label : prompt->value_labels) {
        labels << label->text();
    }
    // The labels come in pairs across the rows of the values grid, HSV on the left and RGB on the
    // right, with the hex label last. The order of the list matters as much as its texts.
    QCOMPARE(labels, QStringList({"Hue:", "Red:", "Sat:", "Green:", "Val:", "Blue:", "HEX:"}));
    // The hex field covers exactly columns 1 to 3 of the values grid.
    prompt->values_widget->layout()->activate();
    QCOMPARE(prompt->hex_field->x(), prompt->hue_spin->x());
    QCOMPARE(prompt->hex_field->geometry().right(), prompt->red_spin->geometry().right());
}

// A result of 1 means accepted and 0 means dismissed, whichever way the prompt was left.
void TestSettingsPrompt::endings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << "ok" << 1;
    QTest::newRow("Cancel") << "cancel" << 0;
    QTest::newRow("Escape in a field") << "escape" << 0;
    QTest::newRow("closed") << "close" << 0;
    // The first ending wins: a rejection that arrives after OK must neither turn the 1 into a 0
    // nor announce a second finish.
    QTest::newRow("a second finish after OK") << "ok then reject" << 1;
}

void TestSettingsPrompt::endings()
{
    QFETCH(QString, ending);
    QFETCH(int, result);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window);
    prompt->show();
    // Waits for the window to be active and not merely visible, because the Escape row needs real
    // keyboard focus in the hex field.
    QVERIFY(QTest::qWaitForWindowActive(prompt.get()));
    QSignalSpy finished(prompt.get(), &VeldranPopupWindow::finished);
    if (ending.startsWith(QLatin1String("ok"))) {
        QTest::mouseClick(prompt->ok_button, Qt::LeftButton);
    } else if (ending == QLatin1String("cancel")) {
        QTest::mouseClick(prompt->cancel_button, Qt::LeftButton);
    } else if (ending == QLatin1String("escape")) {
        // Sent to the field and not to the prompt, to show that a line edit holding the focus does
        // not keep Escape to itself.
        prompt->hex_field->setFocus();
        QTest::keyClick(prompt->hex_field, Qt::Key_Escape);
    } else {
        prompt->close();
    }
    // "ok then reject" passes both tests: its start clicks OK above and its end finishes the
    // prompt again here. None of the other words ends in "reject".
    if (ending.endsWith(QLatin1String("reject"))) {
        prompt->finish_with(0);
    }
    QCOMPARE(prompt->result_value(), QVariant(result));
    QCOMPARE(finished.count(), 1);
}

void TestSettingsPrompt::hooks_and_initial_colour()
{
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("general"));
    QCOMPARE(prompt->default_button(), prompt->ok_button);
    // The list takes in buttons from pages that are not showing, here with General open, so code
    // that handles the action buttons reaches them before their page is turned to. The comparison
    // covers the order as well.
    QCOMPARE(prompt->action_buttons(),
             QList<QPushButton *>({prompt->add_custom_button, prompt->clear_custom_button,
                                   prompt->choose_default_folder_button, prompt->standard_default_folder_button,
                                   prompt->clear_local_data_button, prompt->cancel_button, prompt->ok_button}));
    QCOMPARE(prompt->initial_keyboard_focus_widget(), prompt->category_list->item(0));
    QCOMPARE(prompt->current_colour(), QColor(QStringLiteral("#1A7F5A")));

    // An initial colour that names none starts at the brand accent.
    const auto fallback = prompt_for(*window, QStringLiteral("appearance"), QStringLiteral("dark"), true,
                                     QStringLiteral("calm"), QColor(QStringLiteral("not a colour")));
    QCOMPARE(fallback->current_colour(), QColor(QStringLiteral("#B53464")));
    QCOMPARE(fallback->hex_field->text(), QStringLiteral("#B53464"));
    // A colour handed out is a copy.
    QColor handed = fallback->selected_colour();
    handed.setRed(0);
    QCOMPARE(fallback->selected_colour(), QColor(QStringLiteral("#B53464")));
    // Built with only owner and colour: Appearance page, dark, calm, custom.
    Prompt plain(*window, QColor(QStringLiteral("#123456")));
    QCOMPARE(QStringList({QString::number(plain.settings_pages->currentIndex()), plain.selected_base_mode(),
                          plain.selected_visual_style(), plain.selected_accent_family()}),
             QStringList({"1", "dark", "calm", "custom"}));
}

// The expected text packs four facts into one string, so a failing row shows them side by side.
// HOME stands for the temporary folder's path, which is not known until the test runs.
void TestSettingsPrompt::folder_row_data()
{
    QTest::addColumn<QString>("stored");    // "home" for an existing folder
    QTest::addColumn<QString>("expected");  // field | placeholder | tooltip | standard enabled

    QTest::newRow("none") << ""
                          << " | Remember the last folder used |  | 0";
    QTest::newRow("an existing folder") << "home"
                                        << "HOME |  | Files will initially open in: HOME | 1";
    // A stored folder that no longer exists is treated as if none were stored: the field stays
    // empty, the placeholder returns and the button for the standard folder is disabled.
    QTest::newRow("a folder gone") << "/no/such/folder"
                                   << " | Remember the last folder used |  | 0";
}

void TestSettingsPrompt::folder_row()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    // The field, the tooltip and the selected directory use the platform's separators, so the
    // expected path is converted the same way.
    const QString path = QDir::toNativeSeparators(folder.path());
    if (!stored.isEmpty()) {
        Main::window_preferences()->setValue(Main::DEFAULT_FILE_DIRECTORY_KEY,
                                             stored == QLatin1String("home") ? path : stored);
    }
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("general"));
    // The three-string form of arg() fills %1 to %3 in one pass and leaves %4 for the flag, which
    // is turned into an int so that it prints as 0 or 1.
    QCOMPARE(QStringLiteral("%1 | %2 | %3 | %4")
                 .arg(prompt->default_folder_field->text(), prompt->default_folder_field->placeholderText(),
                      prompt->default_folder_field->toolTip())
                 .arg(int(prompt->standard_default_folder_button->isEnabled())),
             QString(expected).replace(QStringLiteral("HOME"), path));
    QVERIFY(prompt->choose_default_folder_button->isEnabled());
    QVERIFY(prompt->default_folder_field->isReadOnly());
    // For a folder that is gone the selection is empty and not the stale path. A null and an empty
    // QString compare equal, so either would do here.
    QCOMPARE(prompt->selected_default_directory(), stored == QLatin1String("home") ? path : QString());
}

void TestSettingsPrompt::choosing_a_folder()
{
    QTemporaryDir last_used;
    QTemporaryDir chosen;
    // Only the last-used folder is stored and no default folder, so the dialog's starting point
    // below has to come from this key.
    Main::window_preferences()->setValue(QStringLiteral("files/last_output_directory"), last_used.path());
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("general"));
    prompt->show();
    QVERIFY(QTest::qWaitForWindowActive(prompt.get()));

    // With nothing pending the window starts where the stored settings say.
    QString started_in;
    QString title;
    // Opening the dialog blocks the click, so its state is captured from the callback while it is
    // up and compared once the helper has returned.
    QVERIFY(answer_file_dialog(
        chosen.path(), [&] { prompt->choose_default_folder_button->click(); },
        [&](QFileDialog &dialog) {
            started_in = dialog.directory().absolutePath();
            title = dialog.windowTitle();
            // A failed QVERIFY returns from the lambda alone and not from the test case, so the
            // start folder and title are captured ahead of it.
            QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
        }));
    QCOMPARE(started_in, QDir(last_used.path()).absolutePath());
    QCOMPARE(title, QStringLiteral("Choose Default Folder"));
    QCOMPARE(prompt->selected_default_directory(), QDir::toNativeSeparators(chosen.path()));
    QVERIFY(prompt->standard_default_folder_button->isEnabled());

    // Pending, the next window starts there; cancelled, nothing changes.
    cancel_folder_window([&] { prompt->choose_default_folder_button->click(); }, started_in);
    // `started_in` still held the last-used folder from the first dialog, so this also proves that
    // a second window really opened.
    QCOMPARE(started_in, QDir(chosen.path()).absolutePath());
    QCOMPARE(prompt->selected_default_directory(), QDir::toNativeSeparators(chosen.path()));

    // Takes the pending choice back. The choice counts as a selection before OK is pressed, so the
    // field and button must follow it at once.
    QTest::mouseClick(prompt->standard_default_folder_button, Qt::LeftButton);
    QCOMPARE(prompt->selected_default_directory(), QString());
    QVERIFY(!prompt->standard_default_folder_button->isEnabled());
    QCOMPARE(prompt->default_folder_field->placeholderText(), QStringLiteral("Remember the last folder used"));
    // Typing into the field changes nothing.
    QTest::keyClicks(prompt->default_folder_field, QStringLiteral("/tmp"));
    QCOMPARE(prompt->selected_default_directory(), QString());
}

// Stored texts are read trimmed and without regard to case. The defaults of off, on, on apply just
// when the key is absent: "maybe" turns all three options off and does not fall back to them.
void TestSettingsPrompt::stored_option_texts_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");  // reopen, updates, crash prompt

    QTest::newRow("absent") << QVariant() << "0 1 1";
    QTest::newRow("yes in capitals with spaces") << QVariant(QStringLiteral(" YES ")) << "1 1 1";
    QTest::newRow("zero") << QVariant(QStringLiteral("0")) << "0 0 0";
    QTest::newRow("off") << QVariant(QStringLiteral("off")) << "0 0 0";
    QTest::newRow("another word") << QVariant(QStringLiteral("maybe")) << "0 0 0";
}

void TestSettingsPrompt::stored_option_texts()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    // An invalid QVariant stands for "leave the keys unset"; writing it would create them and test
    // something else.
    if (stored.isValid()) {
        const auto store = Main::window_preferences();
        for (const QString &key :
             {Main::REOPEN_LAST_PROJECT_KEY, Main::AUTOMATIC_UPDATE_CHECK_KEY, Main::CRASH_DIAGNOSTICS_PROMPT_KEY}) {
            store->setValue(key, stored);
        }
        // Writes the values out now instead of at the later moment QSettings picks by itself, so
        // that the prompt built next finds them.
        store->sync();
    }
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window);
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(int(prompt->selected_reopen_last_project()))
                 .arg(int(prompt->selected_automatic_update_checks()))
                 .arg(int(prompt->selected_crash_diagnostics_prompt())),
             expected);
}

// A mode or style that is not recognised falls back to dark and calm. "Light" with a capital
// counts as unrecognised here, unlike the page keys, where case is ignored. The accent family
// follows the flag: true gives "custom", false "veldran".
void TestSettingsPrompt::initial_options_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("expected");

    QTest::newRow("light aurora custom") << "light"
                                         << "aurora" << true << "light aurora custom";
    QTest::newRow("clarity") << "dark"
                             << "clarity" << false << "dark clarity veldran";
    QTest::newRow("system is dark") << "system"
                                    << "calm" << true << "dark calm custom";
    QTest::newRow("capitals compare exactly") << "Light"
                                              << "Aurora" << true << "dark calm custom";
    QTest::newRow("empty texts") << ""
                                 << "" << false << "dark calm veldran";
}

void TestSettingsPrompt::initial_options()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    QFETCH(bool, custom);
    QFETCH(QString, expected);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("appearance"), mode, custom, style);
    QCOMPARE(
        QStringList({prompt->selected_base_mode(), prompt->selected_visual_style(), prompt->selected_accent_family()})
            .join(QLatin1Char(' ')),
        expected);
    // A group left with nothing checked would still report the fallback text, so the strings above
    // could pass while no radio was visibly selected.
    for (QButtonGroup *group : {prompt->style_button_group, prompt->mode_button_group, prompt->accent_button_group}) {
        QVERIFY(group->checkedButton() != nullptr);
    }
}

// The log is compared whole, so an extra, missing or reordered event fails the row. A mode change
// brings no sync, while a style change into or out of Clarity brings two before its preview.
void TestSettingsPrompt::preview_sequences_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("Dark to Light and back")
        << "calm" << false << "light dark" << QStringList({"mode light", "mode dark"});
    QTest::newRow("Classic to Clarity") << "calm" << false << "clarity"
                                        << QStringList({"sync", "sync", "style clarity"});
    // Turning Custom on announces the family and then the colour, since the prompt's own colour
    // becomes the accent at that point. Going back to VELDRAN in the next row announces just the
    // family.
    QTest::newRow("VELDRAN to Custom") << "calm" << false << "custom"
                                       << QStringList({"sync", "family custom", "colour #1a7f5a"});
    QTest::newRow("Custom to VELDRAN") << "calm" << true << "veldran" << QStringList({"sync", "family veldran"});
    // Choosing the option that is already checked must stay silent, hence the empty list.
    QTest::newRow("a checked option") << "calm" << true << "custom" << QStringList();
    QTest::newRow("leaving Clarity brings the family back without a preview")
        << "clarity" << true << "aurora" << QStringList({"sync", "sync", "style aurora"});
}

void TestSettingsPrompt::preview_sequences()
{
    QFETCH(QString, style);
    QFETCH(bool, custom);
    QFETCH(QString, clicks);
    QFETCH(QStringList, log);

    const auto window = window_with(QStringLiteral("dark"));
    LoggingPrompt prompt(*window, style, custom);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // Drops whatever was logged while the prompt was being shown, so the comparison starts from
    // the first click.
    prompt.log.clear();
    // The words used in the "clicks" column must be keys of this table; value() returns a null
    // button for any other word.
    const QHash<QString, QAbstractButton *> options{
        {"light", prompt.light_theme_radio},     {"dark", prompt.dark_theme_radio},
        {"clarity", prompt.clarity_style_radio}, {"aurora", prompt.aurora_style_radio},
        {"custom", prompt.custom_accent_radio},  {"veldran", prompt.veldran_accent_radio}};
    QSignalSpy colours(&prompt, &Prompt::colourPreviewRequested);
    for (const QString &click : clicks.split(QLatin1Char(' '))) {
        choose(options.value(click));
        QVERIFY(options.value(click)->isChecked());
    }
    QCOMPARE(prompt.log, log);
    // Just the row that switches to Custom sends a colour, so the check on the sent value runs
    // there and is passed over in the rest.
    if (!colours.isEmpty()) {
        // The receiver gets a copy: changing it leaves the prompt's colour.
        QColor sent = colours.first().at(0).value<QColor>();
        sent.setBlue(0);
        QCOMPARE(prompt.current_colour(), QColor(QStringLiteral("#1A7F5A")));
    }
}

// The five facts are separated by single spaces, so an empty tooltip leaves two in a row, as in "1
// 0 0.32 0". The editor is usable when the style is not Clarity and the family is custom;
// otherwise it is disabled and faded to 0.32.
void TestSettingsPrompt::family_states_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("expected");  // family enabled, tooltip, editor enabled, opacity, property

    const QString tip = QStringLiteral("Clarity uses a fixed high-contrast blue accent");
    QTest::newRow("clarity, custom") << "clarity" << true << "0 " + tip + " 0 0.32 0";
    QTest::newRow("clarity, native") << "clarity" << false << "0 " + tip + " 0 0.32 0";
    QTest::newRow("calm, native") << "calm" << false << "1  0 0.32 0";
    QTest::newRow("aurora, native") << "aurora" << false << "1  0 0.32 0";
    QTest::newRow("calm, custom") << "calm" << true << "1  1 1 1";
    QTest::newRow("aurora, custom") << "aurora" << true << "1  1 1 1";
}

void TestSettingsPrompt::family_states()
{
    QFETCH(QString, style);
    QFETCH(bool, custom);
    QFETCH(QString, expected);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("appearance"), QStringLiteral("dark"), custom, style);
    // A lambda, because the same facts are read twice: once as built and once after a further
    // sync.
    const auto state = [&] {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(int(prompt->custom_accent_radio->isEnabled() && prompt->veldran_accent_radio->isEnabled()))
            .arg(prompt->veldran_accent_radio->toolTip())
            .arg(int(prompt->colour_editor_widget->isEnabled()))
            .arg(prompt->colour_editor_opacity->opacity())
            .arg(int(prompt->colour_editor_widget->property("customAccentEnabled").toBool()));
    };
    QCOMPARE(state(), expected);
    QCOMPARE(prompt->custom_accent_radio->toolTip(), prompt->veldran_accent_radio->toolTip());
    // Clarity disables the choice but does not forget it: with custom set, the property above
    // reads 0 while the family is still "custom". That is what lets the family return when the
    // style is left.
    QCOMPARE(prompt->selected_accent_family(), custom ? QStringLiteral("custom") : QStringLiteral("veldran"));
    // A second sync in a row changes nothing.
    prompt->_sync_accent_family_controls();
    QCOMPARE(state(), expected);
}

void TestSettingsPrompt::colour_synchronisation()
{
    const auto window = window_with(QStringLiteral("dark"));
    AppearanceArea::install_curated_accent_palette();
    // The palette and this grey are put in place before the prompt exists; the wells that hold
    // them are clicked by position further down.
    QColorDialog::setCustomColor(0, QColor(QStringLiteral("#808080")));
    const auto prompt = prompt_for(*window);
    prompt->show();
    QVERIFY(QTest::qWaitForWindowExposed(prompt.get()));
    QSignalSpy previews(prompt.get(), &Prompt::colourPreviewRequested);
    // Gathers each control that displays the colour into one line: hue, saturation, value, red,
    // green, blue, the hex text, the strip's hue and the preview. One that lagged behind the
    // others would show up as a mismatch.
    const auto shown = [&] {
        QStringList values;
        for (ElegantSpinBox *spin : {prompt->hue_spin, prompt->saturation_spin, prompt->value_spin, prompt->red_spin,
                                     prompt->green_spin, prompt->blue_spin}) {
            values << QString::number(spin->value());
        }
        return values.join(QLatin1Char(' ')) + QLatin1Char(' ') + prompt->hex_field->text() + QLatin1Char(' ') +
               QString::number(prompt->hue_picker->hue()) + QLatin1Char(' ') + prompt->preview->colour().name();
    };

    // A grey well: no hue, shown as hue 0; one pick, one preview.
    QTest::mouseClick(prompt->custom_grid, Qt::LeftButton, Qt::NoModifier,
                      prompt->custom_grid->swatch_rect(0).center().toPoint());
    // In #808080 all channels are 128, so saturation is 0 and value 128. QColor reports the hue of
    // such a grey as -1, which neither the spin box nor the strip should display; both show 0.
    QCOMPARE(shown(), QStringLiteral("0 0 128 128 128 128 #808080 0 #808080"));
    QCOMPARE(previews.count(), 1);
    QTest::mouseClick(prompt->custom_grid, Qt::LeftButton, Qt::NoModifier,
                      prompt->custom_grid->swatch_rect(0).center().toPoint());
    // Picking the same well again is still a pick: a second preview is sent although the colour
    // has not changed.
    QCOMPARE(previews.count(), 2);

    // Row 3, column 1 of the palette is the brand accent.
    QCOMPARE(prompt->basic_colour_at(3 * 8 + 1), QColor(QStringLiteral("#B53464")));
    QTest::mouseClick(prompt->basic_grid, Qt::LeftButton, Qt::NoModifier,
                      prompt->basic_grid->swatch_rect(3 * 8 + 1).center().toPoint());
    QCOMPARE(prompt->hex_field->text(), QStringLiteral("#B53464"));

    // Saturation 0 with hue 200 keeps hue 200 in the field and on the strip.
    prompt->hue_spin->setValue(200);
    prompt->saturation_spin->setValue(0);
    QCOMPARE(prompt->hue_spin->value(), 200);
    QCOMPARE(prompt->hue_picker->hue(), 200);
    QCOMPARE(prompt->current_colour().hsvSaturation(), 0);

    // The strip moves only the hue: a grey stays that grey.
    const QColor grey = prompt->current_colour();
    QTest::mouseClick(prompt->hue_picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 50));
    // Compared as RGB because QColor's own equality also looks at the colour model and its
    // components, so two identical greys with different hues could count as unequal.
    QCOMPARE(prompt->current_colour().rgb(), grey.rgb());
    QCOMPARE(prompt->saturation_spin->value(), 0);

    // An invalid colour changes nothing and announces nothing; no automatic family switch.
    const int before = static_cast<int>(previews.count());
    prompt->set_current_colour(QColor());
    QCOMPARE(previews.count(), before);
    // Built with the native family, so a colour set from code updates the fields but must leave
    // the accent choice where the user put it.
    const auto native = prompt_for(*window, QStringLiteral("appearance"), QStringLiteral("dark"), false);
    native->set_current_colour(QColor(QStringLiteral("#123456")));
    QCOMPARE(native->selected_accent_family(), QStringLiteral("veldran"));
    QCOMPARE(native->hex_field->text(), QStringLiteral("#123456"));
}

// White marks a free slot. An add goes to the first free one, and when none is left it overwrites
// slot 0, so two adds to a full set change just that slot.
void TestSettingsPrompt::saved_colours_data()
{
    QTest::addColumn<QStringList>("start");   // the 16 slots before, "" for white
    QTest::addColumn<QString>("colour");      // the current colour, added twice
    QTest::addColumn<QList<int>>("changed");  // the slots that hold it after the two adds

    QStringList white = QVector<QString>(16).toList();
    QTest::newRow("all white: slot 0, then 1") << white << "#1A7F5A" << QList<int>{0, 1};
    QStringList some = white;
    some[0] = "#010101";
    some[1] = "#020202";
    QTest::newRow("slots 0 and 1 taken: 2, then 3") << some << "#1A7F5A" << QList<int>{2, 3};
    QStringList full = QVector<QString>(16, QStringLiteral("#030303")).toList();
    QTest::newRow("all full: slot 0 twice") << full << "#1A7F5A" << QList<int>{0};
    // White fills the first free slot with what it already holds, so it stays free and the second
    // add lands there again; no slot looks changed.
    QTest::newRow("adding white over white") << white << "#FFFFFF" << QList<int>{};
}

void TestSettingsPrompt::saved_colours()
{
    QFETCH(QStringList, start);
    QFETCH(QString, colour);
    QFETCH(QList<int>, changed);

    // The sixteen slots are seeded before the prompt is built, as they would be when earlier saved
    // colours are found on opening.
    for (int slot = 0; slot < 16; ++slot) {
        QColorDialog::setCustomColor(slot, QColor(start[slot].isEmpty() ? QStringLiteral("#FFFFFF") : start[slot]));
    }
    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, QStringLiteral("appearance"), QStringLiteral("dark"), true,
                                   QStringLiteral("calm"), QColor(colour));
    prompt->show();
    QVERIFY(QTest::qWaitForWindowExposed(prompt.get()));
    QSignalSpy previews(prompt.get(), &Prompt::colourPreviewRequested);
    QTest::mouseClick(prompt->add_custom_button, Qt::LeftButton);
    QTest::mouseClick(prompt->add_custom_button, Qt::LeftButton);
    for (int slot = 0; slot < 16; ++slot) {
        // For the second row, slots 2 and 3 expect the added colour, 0 and 1 keep #010101 and
        // #020202, and the remaining twelve stay white.
        const QString expected = changed.contains(slot)  ? colour
                                 : start[slot].isEmpty() ? QStringLiteral("#FFFFFF")
                                                         : start[slot];
        QCOMPARE(QColorDialog::customColor(slot).name().toUpper(), expected);
    }
    // The whole set is stored, free slots included, and in upper case. It is there before the
    // prompt has ended, so saving does not wait for OK.
    const QStringList stored = Main::window_preferences()->value(Main::APPEARANCE_CUSTOM_COLOURS_KEY).toStringList();
    QCOMPARE(stored.size(), 16);
    for (const QString &entry : stored) {
        QCOMPARE(entry, entry.toUpper());
    }
    // Saving a colour is not choosing one: no preview goes out and the current colour stays.
    QCOMPARE(previews.count(), 0);
    QCOMPARE(prompt->current_colour(), QColor(colour));
    // The saved well in slot 1 sits below slot 0.
    QCOMPARE(prompt->custom_colour_at(8), QColorDialog::customColor(1));

    // Clearing whitens every slot and removes the stored list, without a question; Cancel
    // afterwards undoes nothing.
    QTest::mouseClick(prompt->clear_custom_button, Qt::LeftButton);
    for (int slot = 0; slot < 16; ++slot) {
        QCOMPARE(QColorDialog::customColor(slot), QColor(QStringLiteral("#FFFFFF")));
    }
    QTest::mouseClick(prompt->cancel_button, Qt::LeftButton);
    QVERIFY(!Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
    QCOMPARE(previews.count(), 0);
}

// The field holds upper-case text while QColor::name() gives lower case, hence "#AB12CD" beside
// "#ab12cd". A colour is applied once all six digits are there; until then the prompt keeps
// #1a7f5a and sends nothing.
void TestSettingsPrompt::hex_typing_data()
{
    QTest::addColumn<QString>("typed");  // "<empty>" empties the field with Backspace
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("previews");

    QTest::newRow("six digits apply at the sixth") << "ab12cd"
                                                   << "#AB12CD" << 7 << "#ab12cd" << 1;
    QTest::newRow("lower case short text") << "#12f"
                                           << "#12F" << 4 << "#1a7f5a" << 0;
    // The hash cannot be deleted: an emptied field shows "#" again, with the cursor behind it at
    // 1, so that typing goes on after it.
    QTest::newRow("emptied") << "<empty>"
                             << "#" << 1 << "#1a7f5a" << 0;
    QTest::newRow("three digits are not expanded") << "#ABC"
                                                   << "#ABC" << 4 << "#1a7f5a" << 0;
    // The refused hash leaves no gap and does not cost the letter after it: five keys give the
    // four characters "#ABC".
    QTest::newRow("a second hash is refused") << "#AB#C"
                                              << "#ABC" << 4 << "#1a7f5a" << 0;
}

void TestSettingsPrompt::hex_typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, colour);
    QFETCH(int, previews);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window);
    prompt->show();
    QVERIFY(QTest::qWaitForWindowActive(prompt.get()));
    QSignalSpy spy(prompt.get(), &Prompt::colourPreviewRequested);
    // The helper receives a null string for the emptied case, since the marker text itself must
    // not be typed into the field.
    type_hex(*prompt, typed == QLatin1String("<empty>") ? QString() : typed);
    QCOMPARE(prompt->hex_field->text(), text);
    QCOMPARE(prompt->hex_field->cursorPosition(), cursor);
    QCOMPARE(prompt->current_colour().name(), colour);
    QCOMPARE(spy.count(), previews);
}

// Hex values are the fixed colours of the calm style. The words "ink", "ink-muted", "roles" and
// "border" are resolved in styling() from the roles and accent of the window under test, so those
// rows follow the palette.
void TestSettingsPrompt::styling_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("settings_text");
    QTest::addColumn<QString>("utility");  // background text border hover pressed
    QTest::addColumn<QString>("divider");

    QTest::newRow("calm light") << "calm"
                                << "light"
                                << "#2b303a"
                                << "#E5E5EA #1C1C1E #C7C7CC #DADAE0 #CCCCD2"
                                << "#aeb3ba";
    QTest::newRow("calm dark") << "calm"
                               << "dark"
                               << "ink-muted"
                               << "#626262 #FFFFFF #737373 #707070 #555555"
                               << "#151719";
    QTest::newRow("aurora light") << "aurora"
                                  << "light"
                                  << "ink-muted"
                                  << "roles"
                                  << "border";
    QTest::newRow("clarity dark") << "clarity"
                                  << "dark"
                                  << "ink"
                                  << "roles"
                                  << "border";
    QTest::newRow("clarity light") << "clarity"
                                   << "light"
                                   << "ink"
                                   << "roles"
                                   << "border";
}

void TestSettingsPrompt::styling()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, settings_text);
    QFETCH(QString, utility);
    QFETCH(QString, divider);

    const auto window = window_with(mode, QStringLiteral("-"), style);
    const auto prompt = prompt_for(*window, QStringLiteral("appearance"), mode, true, style);
    const bool light = mode == QLatin1String("light");
    const auto roles = window->appearance_surface_roles(light);
    const auto accent = window->accent_colors();
    QString expected_text = settings_text;
    if (settings_text == QLatin1String("ink")) {
        expected_text = roles.ink;
    } else if (settings_text == QLatin1String("ink-muted")) {
        expected_text = window->blend_colors(QColor(roles.ink), QColor(roles.muted), 0.12).name();
    }
    QString expected_utility = utility;
    if (utility == QLatin1String("roles")) {
        // The order has to match the column: background, text, border, hover, pressed. They are
        // split again below and used by position, parts[0] to parts[4].
        expected_utility =
            QStringList({roles.header, roles.ink, roles.border, roles.group, accent.soft.name()}).join(' ');
    }
    // Passing the role through QColor brings it into the "#rrggbb" form before the stylesheet is
    // searched for it.
    const QString expected_divider = divider == QLatin1String("border") ? QColor(roles.border).name() : divider;

    // Styled twice on purpose, so that rules which pile up with each pass would show in the counts
    // below.
    prompt->apply_appearance(window.get(), veldran_dialog_button_filter());
    prompt->apply_appearance(window.get(), veldran_dialog_button_filter());
    const QString sheet = prompt->styleSheet();
    // The base sheet, then the prompt's rules once, however often it is styled.
    QCOMPARE(count_of(sheet, QStringLiteral("QFrame#settingsCategoryRail")), 1);
    QCOMPARE(count_of(sheet, QStringLiteral("QSpinBox#accentNumericSpin {")), 1);
    QVERIFY(sheet.indexOf(QStringLiteral("QFrame#settingsCategoryRail")) <
            sheet.indexOf(QStringLiteral("QSpinBox#accentNumericSpin {")));
    // This is a comparison of text, so the case of the hex letters counts; the label and the radio
    // below are compared as colours, where it does not.
    QCOMPARE(prompt->reopen_last_project_checkbox->styleSheet(),
             QStringLiteral("QCheckBox { background: transparent; color: %1; border: none; spacing: 7px; "
                            "font-weight: 400; }")
                 .arg(expected_text));
    QCOMPARE(prompt->appearance_labels[0]->text_colour().name(), QColor(expected_text).name());
    QCOMPARE(prompt->calm_style_radio->text_colour().name(), QColor(expected_text).name());
    // The checked ring in the accent, as deep as it must be to stand out from its field.
    const QColor ring = prompt->calm_style_radio->accent_colour();
    // Adjusting the depth for contrast passes through whole channel values, so the hue may shift
    // slightly; two degrees are allowed.
    QVERIFY(std::abs(ring.hslHue() - accent.base.hslHue()) <= 2);
    QVERIFY2(veldran::appearance::contrast_ratio(ring, prompt->calm_style_radio->field_colour()) >= 3.0,
             qPrintable(ring.name()));
    // Clarity ignores the custom accent the prompt was built with and uses its own blue, a darker
    // one on light surfaces and a brighter one on dark.
    if (style == QLatin1String("clarity")) {
        QCOMPARE(accent.base, QColor(light ? QStringLiteral("#005EA8") : QStringLiteral("#5CC8FF")));
    }
    const QStringList parts = expected_utility.split(' ');
    const QString utility_sheet = prompt->add_custom_button->styleSheet();
    QVERIFY2(
        utility_sheet.contains(
            QStringLiteral("background-color: %1; color: %2; border: 1px solid %3;").arg(parts[0], parts[1], parts[2])),
        qPrintable(utility_sheet));
    QVERIFY(utility_sheet.contains(QStringLiteral(":hover { background-color: %1;").arg(parts[3])));
    QVERIFY(utility_sheet.contains(QStringLiteral(":pressed { background-color: %1;").arg(parts[4])));
    QVERIFY(prompt->category_divider->styleSheet().contains(expected_divider));
    QVERIFY(prompt->privacy_divider->styleSheet().contains(expected_divider));
    // The hover colour is mixed from the popup's background and the accent, with a weight of 0.12
    // in light mode and 0.2 in dark.
    const QColor hover = window->blend_colors(prompt->popup_background(), accent.base, light ? 0.12 : 0.2);
    QVERIFY(prompt->category_list->item(0)->styleSheet().contains(
        QStringLiteral("QPushButton:hover { background-color: %1;").arg(hover.name())));
    QCOMPARE(prompt->title_label->styleSheet(), QStringLiteral("font-weight:400;"));
    // The utility buttons keep the styler's height.
    QCOMPARE(prompt->add_custom_button->height(), 22);
}

// Walks one prompt through its life: unlocked, locked, shown, disturbed and restyled. The steps
// build on each other, so their order cannot be changed freely.
void TestSettingsPrompt::geometry_lock()
{
    const auto window = window_with(QStringLiteral("dark"));
    LoggingPrompt prompt(*window, QStringLiteral("calm"), true);

    // Before the lock a restore touches nothing, even with other constraints.
    prompt.setMinimumSize(100, 100);
    prompt.restore_locked_geometry();
    QCOMPARE(prompt.minimumSize(), QSize(100, 100));
    QVERIFY(!prompt.geometry_locked());

    // The first styling, before the lock, sets no size.
    prompt.hue_spin->setFixedSize(70, 30);
    prompt.apply_appearance(window.get(), veldran_dialog_button_filter());
    QCOMPARE(prompt.hue_spin->width(), 70);

    // Called twice to show that locking again neither fails nor alters the sizes.
    prompt.lock_geometry();
    prompt.lock_geometry();
    QCOMPARE(prompt.size(), QSize(850, 600));
    QCOMPARE(prompt.hue_spin->size(), QSize(64, 22));
    QVERIFY(prompt.geometry_locked());
    QCOMPARE(prompt.locked_popup_size(), QSize(850, 600));

    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    const QRect shown = prompt.geometry();
    prompt.lock_visible_geometry();
    QCOMPARE(prompt.geometry(), shown);

    // Installed after the prompt has been shown, so the resizes that belong to showing it are not
    // counted.
    ResizeCounter counter;
    prompt.installEventFilter(&counter);
    prompt.restore_locked_geometry();
    // Delivers any resize the restore may have posted, so that a late one cannot slip past the
    // count of 0.
    QCoreApplication::processEvents();
    QCOMPARE(counter.resizes, 0);

    // The upper and the lower limit are loosened one at a time, so that a restore which checked
    // only one of them would be caught.
    prompt.setMaximumSize(900, 700);
    prompt.restore_locked_geometry();
    QCOMPARE(prompt.maximumSize(), QSize(850, 600));
    prompt.setMinimumSize(400, 300);
    prompt.restore_locked_geometry();
    QCOMPARE(prompt.minimumSize(), QSize(850, 600));

    // A polish that changed a spin keeps through a restore; the next restyle puts it back,
    // and restores twice (at once and on the next turn).
    prompt.hue_spin->setFixedSize(70, 30);
    prompt.restore_locked_geometry();
    QCOMPARE(prompt.hue_spin->width(), 70);
    // Zeroed here because the restores called directly above were counted as well.
    prompt.restores = 0;
    prompt.category_list->setFixedSize(10, 10);
    prompt.apply_appearance(window.get(), veldran_dialog_button_filter());
    QCOMPARE(prompt.hue_spin->size(), QSize(64, 22));
    QCOMPARE(prompt.category_list->size(), QSize(176, 151));
    QCOMPARE(prompt.restores, 1);
    // The second restore waits for the event loop, so the macro keeps processing events until the
    // count reaches 2 or its time runs out.
    QTRY_COMPARE(prompt.restores, 2);
}

// A radio group adds one stop, its checked option. Disabled controls drop out: Clarity loses the
// accent group, the native family loses the editor, and General without a folder loses the button
// for the standard one. The six number fields share one object name, so they are told apart only
// by their count.
void TestSettingsPrompt::tab_routes_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QStringList>("route");

    QTest::newRow("appearance, native family")
        << "appearance"
        << "calm" << false << QStringList({"rail", "Classic", "Dark", "VELDRAN", "Cancel", "OK"});
    QTest::newRow("appearance, clarity") << "appearance"
                                         << "clarity" << true
                                         << QStringList({"rail", "Clarity (High Contrast)", "Dark", "Cancel", "OK"});
    QTest::newRow("appearance, custom aurora")
        << "appearance"
        << "aurora" << true
        << QStringList({"rail", "Aurora", "Dark", "Custom", "accentBasicColourGrid", "accentCustomColourGrid",
                        "Add to Custom Colours", "Clear Custom Colours", "surface", "strip", "accentNumericSpin",
                        "accentNumericSpin", "accentNumericSpin", "accentNumericSpin", "accentNumericSpin",
                        "accentNumericSpin", "accentHexField", "Cancel", "OK"});
    QTest::newRow("general without a folder")
        << "general"
        << "calm" << true
        << QStringList({"rail", "Reopen the most recent project when VELDRAN starts", "Choose…", "Cancel", "OK"});
    QTest::newRow("updates") << "updates"
                             << "calm" << true
                             << QStringList({"rail", "Automatically check for updates", "Cancel", "OK"});
    QTest::newRow("privacy") << "privacy"
                             << "calm" << true
                             << QStringList({"rail", "Ask me after a crash", "Choose Data to Clear…", "Cancel", "OK"});
}

void TestSettingsPrompt::tab_routes()
{
    QFETCH(QString, page);
    QFETCH(QString, style);
    QFETCH(bool, custom);
    QFETCH(QStringList, route);

    const auto window = window_with(QStringLiteral("dark"));
    const auto prompt = prompt_for(*window, page, QStringLiteral("dark"), custom, style);
    prompt->show();
    QVERIFY(QTest::qWaitForWindowActive(prompt.get()));
    // Compares the route the prompt declares; the loop below then checks that real Tab presses
    // come back to the start in the same number of steps.
    QCOMPARE(object_names(prompt->keyboard_focus_widgets(), *prompt), route);

    // Tab walks the route and wraps from OK to the category entry.
    QWidget *entry = prompt->initial_keyboard_focus_widget();
    entry->setFocus(Qt::TabFocusReason);
    // One press per entry: with six stops, five presses reach OK and the sixth wraps to the start.
    for (int step = 0; step < route.size(); ++step) {
        // The key goes to whichever widget has the focus at that moment, because the focus moves
        // on with each press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The focus may rest on a child inside the entry, which counts as having arrived. The message
    // copes with no widget having the focus at all.
    QVERIFY2(QApplication::focusWidget() == entry ||
                 (QApplication::focusWidget() != nullptr && entry->isAncestorOf(QApplication::focusWidget())),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSettingsPrompt)
#include "test_settings_prompt.moc"
