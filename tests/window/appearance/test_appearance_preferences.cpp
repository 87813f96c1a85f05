// Stored appearance: the mode, style and accent read before any window exists, written
// when an appearance is kept, and taken back without writing.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"

#include "resources/veldran_resources.h"
#include "window/appearance/appearance_area.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// What the system mode was before the application object existed.
QString mode_without_application;

// Starts from the application's current palette and changes just the window colour. Hue and
// saturation are 0, so the colour is a grey set by the lightness alone: 127 gives #7F7F7F, 128
// gives #808080. The palette is returned, not installed; callers pass it to setPalette and
// cleanup() undoes that.
QPalette palette_with_window_lightness(int lightness)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, lightness));
    return palette;
}

// Every key of the store with its value, to tell whether anything was written.
QMap<QString, QVariant> stored_values()
{
    const auto store = Main::window_preferences();
    // A map sorted by key, so two snapshots compare equal whatever order allKeys() lists the keys
    // in. An added, removed or changed entry makes them differ.
    QMap<QString, QVariant> values;
    for (const QString &key : store->allKeys()) {
        values.insert(key, store->value(key));
    }
    return values;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. init() and cleanup() run around every row, so a
// row starts with an empty store and the palette taken at the start. A new test may rely on both.
class TestAppearancePreferences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void system_mode_without_an_application_is_light();
    void system_mode_follows_the_window_colour_data();
    void system_mode_follows_the_window_colour();
    void reading_data();
    void reading();
    void saving_data();
    void saving();
    void saving_then_reading_gives_the_window_appearance_back();
    void restoring_writes_nothing_and_restyles_the_tooltips();
    void applying_stores_only_when_asked();

private:
    // Holds the preferences for the whole run. The folder is deleted when the test object is
    // destroyed, so it must outlive the last window.
    QTemporaryDir config_home_;
    // Filled once in initTestCase() and put back by cleanup() after every row.
    QPalette original_palette_;
};

// Qt Test calls this once, before the first init(). That order matters: init() clears the store,
// so the environment has to point at the temporary folder by then.
void TestAppearancePreferences::initTestCase()
{
    // A failure here returns at once, and Qt Test then runs none of the test functions, so init()
    // never clears a store outside the temporary folder.
    QVERIFY(config_home_.isValid());
    // qputenv takes bytes, and encodeName gives the path in the encoding the file system uses.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    veldran_init_resources();
    original_palette_ = QGuiApplication::palette();
}

// Runs before every row. Rows that leave a key out, and the tests that compare snapshots, need the
// entries of the previous row gone.
void TestAppearancePreferences::init() { Main::window_preferences()->clear(); }

// Runs after a failed row too, so the lightness one row sets never decides the system mode in the
// next.
void TestAppearancePreferences::cleanup() { QGuiApplication::setPalette(original_palette_); }

// The application exists by the time a slot runs, so the call cannot be made here; main() made it
// earlier and this slot just checks the result.
void TestAppearancePreferences::system_mode_without_an_application_is_light()
{
    QCOMPARE(mode_without_application, QStringLiteral("light"));
}

void TestAppearancePreferences::system_mode_follows_the_window_colour_data()
{
    QTest::addColumn<int>("lightness");
    QTest::addColumn<QString>("mode");
    // The rows take both ends of the range and the two neighbours at the boundary: 127 is still
    // dark, 128 is already light.
    QTest::newRow("black") << 0 << "dark";
    QTest::newRow("127") << 127 << "dark";
    QTest::newRow("128") << 128 << "light";
    QTest::newRow("white") << 255 << "light";
}

void TestAppearancePreferences::system_mode_follows_the_window_colour()
{
    QFETCH(int, lightness);
    QFETCH(QString, mode);
    // The mode function takes no argument; the application palette is its input, so it has to be
    // set before the call.
    QGuiApplication::setPalette(palette_with_window_lightness(lightness));
    QCOMPARE(Main::system_default_appearance_mode(), mode);
}

void TestAppearancePreferences::reading_data()
{
    // An invalid QVariant leaves the key out of the store.
    QTest::addColumn<QVariant>("stored_mode");
    // The first three columns are what goes into the store, the lightness is what the system
    // shows, and the last three are what reading must return.
    QTest::addColumn<QVariant>("stored_accent");
    QTest::addColumn<QVariant>("stored_style");
    QTest::addColumn<int>("system_lightness");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");  // empty for none
    QTest::addColumn<QString>("style");

    // A default-constructed QVariant is not valid, and reading() skips such values. An empty
    // string is a valid QVariant, so the rows with "" do write their key.
    const QVariant absent;
    QTest::newRow("nothing stored, system 127") << absent << absent << absent << 127 << "dark"
                                                << ""
                                                << "calm";
    QTest::newRow("nothing stored, system 128") << absent << absent << absent << 128 << "light"
                                                << ""
                                                << "calm";
    // The system is black here and would give dark, so light can only come from the stored word,
    // whose capitals do not matter.
    QTest::newRow("mode in capitals") << QVariant("LIGHT") << absent << absent << 0 << "light"
                                      << ""
                                      << "calm";
    // The reverse case: lightness 255 alone would give light, so the stored word has to win.
    QTest::newRow("mode dark on a light system") << QVariant("dark") << absent << absent << 255 << "dark"
                                                 << ""
                                                 << "calm";
    // A stored "system" leaves the choice to the palette: 200 is at or above 128, so light. The
    // "auto" row does the same at lightness 20 and gets dark.
    QTest::newRow("mode system") << QVariant("system") << absent << absent << 200 << "light"
                                 << ""
                                 << "calm";
    QTest::newRow("mode auto") << QVariant("auto") << absent << absent << 20 << "dark"
                               << ""
                               << "calm";
    QTest::newRow("mode empty") << QVariant("") << absent << absent << 200 << "light"
                                << ""
                                << "calm";
    // A number instead of a word names no mode, so the palette decides: 20 is below 128, hence
    // dark.
    QTest::newRow("mode of another type") << QVariant(7) << absent << absent << 20 << "dark"
                                          << ""
                                          << "calm";
    // The style is matched without regard to case and comes back in lower case.
    QTest::newRow("style with a capital") << absent << absent << QVariant("Aurora") << 0 << "dark"
                                          << ""
                                          << "aurora";
    QTest::newRow("style clarity") << absent << absent << QVariant("clarity") << 0 << "dark"
                                   << ""
                                   << "clarity";
    // A style name that is not known falls back to calm, as an empty or absent one does.
    QTest::newRow("unknown style") << absent << absent << QVariant("glass") << 0 << "dark"
                                   << ""
                                   << "calm";
    QTest::newRow("empty style") << absent << absent << QVariant("") << 0 << "dark"
                                 << ""
                                 << "calm";
    QTest::newRow("accent in lower case") << absent << QVariant("#1a2b3c") << absent << 0 << "dark"
                                          << "#1A2B3C"
                                          << "calm";
    // Names that QColor understands are accepted and come back as upper-case hex: dodgerblue is
    // red 30, green 144, blue 255, so #1E90FF.
    QTest::newRow("accent named by Qt") << absent << QVariant("dodgerblue") << absent << 0 << "dark"
                                        << "#1E90FF"
                                        << "calm";
    // Storing the built-in accent counts as having no custom accent, in either letter case; the
    // result is an empty optional, not the colour.
    QTest::newRow("the built-in accent") << absent << QVariant("#b53464") << absent << 0 << "dark"
                                         << ""
                                         << "calm";
    QTest::newRow("the built-in accent in capitals") << absent << QVariant("#B53464") << absent << 0 << "dark"
                                                     << ""
                                                     << "calm";
    QTest::newRow("no colour") << absent << QVariant("not a colour") << absent << 0 << "dark"
                               << ""
                               << "calm";
    QTest::newRow("empty accent") << absent << QVariant("") << absent << 0 << "dark"
                                  << ""
                                  << "calm";
}

void TestAppearancePreferences::reading()
{
    QFETCH(QVariant, stored_mode);
    QFETCH(QVariant, stored_accent);
    QFETCH(QVariant, stored_style);
    QFETCH(int, system_lightness);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, style);

    {
        const auto store = Main::window_preferences();
        const std::pair<QString, QVariant> values[] = {{Main::APPEARANCE_MODE_KEY, stored_mode},
                                                       {Main::APPEARANCE_ACCENT_KEY, stored_accent},
                                                       {Main::APPEARANCE_STYLE_KEY, stored_style}};
        for (const auto &[key, value] : values) {
            // Skipping the invalid values keeps "never stored" apart from "stored as an empty
            // string".
            if (value.isValid()) {
                store->setValue(key, value);
            }
        }
        // Hands the entries to the storage before the block ends and the preferences are read
        // below.
        store->sync();
    }
    QGuiApplication::setPalette(palette_with_window_lightness(system_lightness));

    const Main::AppearancePreferences preferences = Main::stored_appearance_preferences();
    QCOMPARE(preferences.mode, mode);
    // Presence is checked by itself because value_or() turns a missing accent into an empty
    // string; an optional holding "" would pass the next comparison unnoticed.
    QCOMPARE(preferences.custom_accent.has_value(), !accent.isEmpty());
    QCOMPARE(preferences.custom_accent.value_or(QString()), accent);
    QCOMPARE(preferences.visual_style, style);
}

// The first three columns are put into the window, the last two are expected in the store. The
// accent has no expected column: it is stored unchanged or its key is absent.
void TestAppearancePreferences::saving_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");  // empty for none
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("stored_mode");
    QTest::addColumn<QString>("stored_style");

    QTest::newRow("light, custom accent, aurora") << "light"
                                                  << "#1A2B3C"
                                                  << "aurora"
                                                  << "light"
                                                  << "aurora";
    QTest::newRow("dark, built-in accent, calm") << "dark"
                                                 << ""
                                                 << "calm"
                                                 << "dark"
                                                 << "calm";
    // Saving knows two modes, so "system" is written as dark. This differs from reading, where
    // "system" follows the palette.
    QTest::newRow("a mode other than dark or light") << "system"
                                                     << ""
                                                     << "clarity"
                                                     << "dark"
                                                     << "clarity";
    QTest::newRow("no mode, no style") << ""
                                       << ""
                                       << ""
                                       << "dark"
                                       << "calm";
    QTest::newRow("an unknown style") << "light"
                                      << ""
                                      << "glass"
                                      << "light"
                                      << "calm";
}

void TestAppearancePreferences::saving()
{
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, stored_mode);
    QFETCH(QString, stored_style);

    // A custom accent kept earlier must go when the window has none.
    Main::window_preferences()->setValue(Main::APPEARANCE_ACCENT_KEY, QStringLiteral("#123456"));
    // The fields are set after construction, so the look the window starts with has no say in what
    // is saved.
    Main window;
    window.appearance_shared().appearance.appearance_mode = mode;
    window.appearance_shared().appearance.visual_style = style;
    // No accent has to be an empty optional rather than an empty string, the same distinction that
    // reading makes.
    window.appearance_shared().appearance.custom_accent_color =
        accent.isEmpty() ? std::nullopt : std::optional<QString>(accent);
    // No appearance is applied between setting the fields and saving, so the stored values must
    // come from the fields themselves.
    window.appearance_part().appearance_area().save_appearance_preferences();

    const auto store = Main::window_preferences();
    QCOMPARE(store->value(Main::APPEARANCE_MODE_KEY).toString(), stored_mode);
    QCOMPARE(store->value(Main::APPEARANCE_STYLE_KEY).toString(), stored_style);
    // Asks for the key itself, because a missing key and an empty value both read as an empty
    // string.
    QCOMPARE(store->contains(Main::APPEARANCE_ACCENT_KEY), !accent.isEmpty());
    if (!accent.isEmpty()) {
        QCOMPARE(store->value(Main::APPEARANCE_ACCENT_KEY).toString(), accent);
    }
}

void TestAppearancePreferences::saving_then_reading_gives_the_window_appearance_back()
{
    {
        Main window;
        window.appearance_shared().appearance.appearance_mode = QStringLiteral("light");
        window.appearance_shared().appearance.visual_style = QStringLiteral("clarity");
        window.appearance_shared().appearance.custom_accent_color = std::nullopt;
        window.appearance_part().appearance_area().save_appearance_preferences();
    }
    // The read is independent of the system once a mode has been written.
    QGuiApplication::setPalette(palette_with_window_lightness(0));
    // With nothing stored, the black palette would give dark. Getting light shows that the value
    // came from what the window wrote.
    const Main::AppearancePreferences preferences = Main::stored_appearance_preferences();
    QCOMPARE(preferences.mode, QStringLiteral("light"));
    QVERIFY(!preferences.custom_accent.has_value());
    QCOMPARE(preferences.visual_style, QStringLiteral("clarity"));
}

void TestAppearancePreferences::restoring_writes_nothing_and_restyles_the_tooltips()
{
    {
        const auto store = Main::window_preferences();
        // The three values are in forms that reading changes: LIGHT to light, Aurora to aurora,
        // #1a2b3c to #1A2B3C. If restoring wrote its tidied values back, the snapshots would
        // differ.
        store->setValue(Main::APPEARANCE_MODE_KEY, QStringLiteral("LIGHT"));
        store->setValue(Main::APPEARANCE_STYLE_KEY, QStringLiteral("Aurora"));
        store->setValue(Main::APPEARANCE_ACCENT_KEY, QStringLiteral("#1a2b3c"));
        store->sync();
    }
    // Taken before the window is built, so a write during construction would be noticed as well.
    const QMap<QString, QVariant> before = stored_values();

    Main window;
    // All three fields start different from the stored look, so none of the comparisons below can
    // pass unless the restore changed that field.
    window.appearance_shared().appearance.appearance_mode = QStringLiteral("dark");
    window.appearance_shared().appearance.visual_style = QStringLiteral("calm");
    window.appearance_shared().appearance.custom_accent_color = std::nullopt;
    // Puts the tooltips into the dark, calm look first; the later palette check then needs the
    // restore itself to restyle them.
    window.apply_tooltip_appearance();
    window.appearance_shared().restore_appearance_preferences();

    QCOMPARE(window.appearance_shared().appearance.appearance_mode, QStringLiteral("light"));
    QCOMPARE(window.appearance_shared().appearance.visual_style, QStringLiteral("aurora"));
    QCOMPARE(window.appearance_shared().appearance.custom_accent_color.value_or(QString()), QStringLiteral("#1A2B3C"));
    QCOMPARE(QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase),
             QColor(window.appearance_surface_roles(true).field));
    QCOMPARE(stored_values(), before);
}

void TestAppearancePreferences::applying_stores_only_when_asked()
{
    Main window;
    // Taken after construction, so entries written while building the window are not blamed on the
    // call below.
    const QMap<QString, QVariant> before = stored_values();
    // With false as second argument the look is applied but the store must stay as it was; leaving
    // the argument out stores the mode.
    window.apply_appearance(QStringLiteral("light"), false);
    QCOMPARE(stored_values(), before);
    // Stored also when the look was already on screen.
    window.apply_appearance(QStringLiteral("light"));
    QCOMPARE(Main::window_preferences()->value(Main::APPEARANCE_MODE_KEY).toString(), QStringLiteral("light"));
    // A second mode shows that the store follows the latest call and does not just keep the first
    // value.
    window.apply_appearance(QStringLiteral("dark"));
    QCOMPARE(Main::window_preferences()->value(Main::APPEARANCE_MODE_KEY).toString(), QStringLiteral("dark"));
}

// Written by hand because QTEST_MAIN creates the application before any test code can run, and the
// first step here has to come before that.
int main(int argc, char *argv[])
{
    mode_without_application = Main::system_default_appearance_mode();
    QApplication application(argc, argv);
    TestAppearancePreferences test;
    // qExec returns the number of failed tests, which becomes the exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "test_appearance_preferences.moc"
