// The folders file dialogs start in, and the file names exports suggest.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "window/core/main_window_paths.h"

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace {

// Passed as the time argument by the tests that check exact names, so their expected text always
// begins 2026-01-05 whatever day they run.
const QDateTime FIFTH_OF_JANUARY(QDate(2026, 1, 5), QTime(9, 30));

}  // namespace

// Checks folder choice and name building through real Main windows and a real preferences store,
// both kept inside a temporary home folder. Qt Test pairs a slot with the slot of the same name
// ending in _data and runs it once per row. The tests lean on init(), which empties the home
// folder and the store before every row, so no row sees what an earlier one left. Most expected
// folders are compared as exact strings, which is why home_path_ has to be canonical.
class TestOutputPaths : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so HOME and the settings location are redirected by the
    // time init() first clears the preferences.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Folder choice, tested against folders that are really created on disk under home().
    void dialog_folder_data();
    void dialog_folder();
    void remembering_an_output_folder_data();
    void remembering_an_output_folder();
    void configuring_the_default_folder_data();
    void configuring_the_default_folder();
    void output_path_keeps_only_the_file_name();
    void pathlib_components_data();
    void pathlib_components();

    // Name building, tested on text. The project paths used here are not created on disk.
    void safe_components_data();
    void safe_components();
    void suggested_names_data();
    void suggested_names();
    void query_comes_from_the_last_search();
    void date_is_the_local_date_by_default();
    void random_names_stay_safe_and_short();

private:
    // Joins with a single slash and adds none for an empty argument, so home() equals home_path_
    // exactly and can be compared with a returned folder. Blanks in the argument are kept, which
    // the "Data " rows depend on.
    QString home(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? home_path_ : home_path_ + "/" + relative;
    }
    void store(const QString &key, const QVariant &value);
    QVariant stored(const QString &key) const;

    // Deletes its folder when the test object is destroyed. It holds the settings folder and the
    // home folder, so it has to live as long as the whole run.
    QTemporaryDir scratch_;
    // The H of the data tables: an absolute path without a trailing slash.
    QString home_path_;
    // The value HOME had before initTestCase() replaced it, put back by cleanupTestCase().
    QByteArray saved_home_;
};

void TestOutputPaths::initTestCase()
{
    QVERIFY(scratch_.isValid());
    // On Unix, Qt places user settings under XDG_CONFIG_HOME. This has to be set before the first
    // settings object is made, because init() clears the entire store it is given.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch_.filePath("config")));
    saved_home_ = qgetenv("HOME");
    // The canonical path is taken of the scratch folder, which exists, and "/home" is appended
    // afterwards, because canonicalPath() returns an empty string for a folder that is not there
    // yet. With symbolic links resolved here, string comparisons hold even when the temporary
    // folder is reached through a link.
    home_path_ = QDir(scratch_.path()).canonicalPath() + "/home";
    qputenv("HOME", QFile::encodeName(home_path_));
    veldran_init_resources();
}

void TestOutputPaths::cleanupTestCase() { qputenv("HOME", saved_home_); }

// Qt Test calls this before every test function and again before every data row. Rows may
// therefore create the same folders and set the same keys without cleaning up.
void TestOutputPaths::init()
{
    // On the first call the folder does not exist yet, and the result is not checked. The mkpath()
    // below is what must succeed.
    QDir(home_path_).removeRecursively();
    QVERIFY(QDir().mkpath(home_path_));
    const auto settings = Main::window_preferences();
    settings->clear();
    // Writes the cleared state to the file, so that a settings object opened later starts without
    // keys.
    settings->sync();
}

// Goes through the same preferences the window uses and syncs at once, so a Main created
// afterwards finds the value.
void TestOutputPaths::store(const QString &key, const QVariant &value)
{
    const auto settings = Main::window_preferences();
    settings->setValue(key, value);
    settings->sync();
}

// Reads through a newly requested preferences object, not through the window under test, so a
// value the window merely holds in memory would not pass.
QVariant TestOutputPaths::stored(const QString &key) const { return Main::window_preferences()->value(key); }

void TestOutputPaths::dialog_folder_data()
{
    // Folders are under the home folder H; "~" in a stored value is H too.
    QTest::addColumn<QStringList>("folders");  // created first
    // An empty string in either stored column means the key is not written at all. A string of
    // blanks is written.
    QTest::addColumn<QString>("stored_default");
    QTest::addColumn<QString>("stored_last");
    QTest::addColumn<QString>("expected");  // relative to H; "." is H itself
    // Tells a default folder in effect from a fallback that happens to give the same path.
    QTest::addColumn<bool>("default_configured");

    QTest::newRow("nothing stored, a documents folder") << QStringList{"Documents"} << ""
                                                        << ""
                                                        << "Documents" << false;
    // With neither key set and no Documents folder, the home folder is the last resort.
    QTest::newRow("nothing stored, no documents folder") << QStringList{} << ""
                                                         << ""
                                                         << "." << false;
    QTest::newRow("the last folder") << QStringList{"Documents", "Out"} << ""
                                     << "H/Out"
                                     << "Out" << false;
    // Both folders exist here, so the result shows precedence and not a fallback.
    QTest::newRow("the default folder wins") << QStringList{"Out", "Default"} << "H/Default"
                                             << "H/Out"
                                             << "Default" << true;
    // "Default" is missing from the folder list, so the stored path names nothing. It then does
    // not count as configured either, and the last folder is used.
    QTest::newRow("a deleted default folder falls back") << QStringList{"Out"} << "H/Default"
                                                         << "H/Out"
                                                         << "Out" << false;
    QTest::newRow("blanks only are no folder") << QStringList{"Documents"} << "   "
                                               << " \t"
                                               << "Documents" << false;
    // The test's own expansion replaces "H/" and leaves "~/" alone, so this row reaches the window
    // with its tilde and relies on HOME being redirected.
    QTest::newRow("a home folder prefix") << QStringList{"Out"} << ""
                                          << "~/Out"
                                          << "Out" << false;
    // The blanks do not belong to any existing folder name, so the value still resolves to H/Out.
    // The next row is the opposite case.
    QTest::newRow("surrounding blanks of a stored value") << QStringList{"Out"} << ""
                                                          << "  H/Out  "
                                                          << "Out" << false;
    // Blanks that are part of a folder's name stay: "Data " is not "Data".
    QTest::newRow("a folder whose name ends in a blank") << QStringList{"Data", "Data "} << "H/Data "
                                                         << ""
                                                         << "Data " << true;
    QTest::newRow("a file is no folder") << QStringList{"Documents"} << "H/Documents/file"
                                         << ""
                                         << "Documents" << false;
}

void TestOutputPaths::dialog_folder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, stored_default);
    QFETCH(QString, stored_last);
    QFETCH(QString, expected);
    QFETCH(bool, default_configured);

    for (const QString &folder : folders) {
        QVERIFY(QDir().mkpath(home(folder)));
    }
    // Needed by the row that stores a file as the default folder. It is made just in rows that
    // have a Documents folder, since open() does not create missing parents.
    QFile file(home("Documents/file"));
    if (QDir(home("Documents")).exists()) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    }
    // Takes its argument by value because QString::replace() changes the string in place. For
    // example "H/Out" becomes home_path_ + "/Out", and the blanks around "  H/Out  " survive.
    const auto expand = [&](QString text) { return text.replace("H/", home_path_ + "/"); };
    if (!stored_default.isEmpty()) {
        store(Main::DEFAULT_FILE_DIRECTORY_KEY, expand(stored_default));
    }
    if (!stored_last.isEmpty()) {
        store(Main::LAST_OUTPUT_DIRECTORY_KEY, expand(stored_last));
    }

    // Created after the folders and keys are in place, so it does not matter whether the window
    // reads them when it is built or when it is asked.
    Main window;
    const QString folder = expected == "." ? home() : home(expected);
    QCOMPARE(window.file_dialog_directory(), folder);
    // A non-empty stored value is not enough: has_value() must be false when the value names a
    // missing folder, a file or nothing but blanks.
    QCOMPARE(window.configured_default_directory().has_value(), default_configured);
    // A value that names no folder is skipped and left in the store.
    if (!stored_default.isEmpty()) {
        QCOMPARE(stored(Main::DEFAULT_FILE_DIRECTORY_KEY).toString(), expand(stored_default));
    }
}

void TestOutputPaths::remembering_an_output_folder_data()
{
    QTest::addColumn<QString>("selected");  // "H/" is the home folder
    QTest::addColumn<QString>("expected");  // the stored last folder; "keep" for the earlier one

    QTest::newRow("a chosen file gives its folder") << "H/Out/result.csv"
                                                    << "H/Out";
    // The usual case when saving: the file is still to be written, so the folder has to be found
    // from the path, not from an existing file.
    QTest::newRow("a file that does not exist yet") << "H/Out/new.csv"
                                                    << "H/Out";
    QTest::newRow("a folder gives itself") << "H/Out"
                                           << "H/Out";
    // The slash is dropped before storing, so the same folder is not kept in two spellings.
    QTest::newRow("a folder with a trailing slash") << "H/Out/"
                                                    << "H/Out";
    // The stored value is the expanded path, without the tilde.
    QTest::newRow("the home folder prefix") << "~/Out/result.csv"
                                            << "H/Out";
    // H/Missing is never created, so the earlier folder must survive a selection that leads
    // nowhere.
    QTest::newRow("a missing folder stores nothing") << "H/Missing/result.csv"
                                                     << "keep";
    QTest::newRow("an empty path does nothing") << ""
                                                << "keep";
}

void TestOutputPaths::remembering_an_output_folder()
{
    QFETCH(QString, selected);
    QFETCH(QString, expected);

    QVERIFY(QDir().mkpath(home("Out")));
    QVERIFY(QDir().mkpath(home("Earlier")));
    QFile file(home("Out/result.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A starting value that no selection in the table leads to. Finding it afterwards proves that
    // nothing was stored, which an absent key could not show as clearly.
    store(Main::LAST_OUTPUT_DIRECTORY_KEY, home("Earlier"));

    Main window;
    window.services_shared().remember_output_directory(QString(selected).replace("H/", home_path_ + "/"));
    const QString folder = expected == "keep" ? home("Earlier") : QString(expected).replace("H/", home_path_ + "/");
    QCOMPARE(stored(Main::LAST_OUTPUT_DIRECTORY_KEY).toString(), folder);
    // The window's own answer has to agree with the store, not just the key on disk.
    QCOMPARE(window.services_part().last_output_directory(), folder);
}

void TestOutputPaths::configuring_the_default_folder_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected");  // stored afterwards; "absent", or "keep" for the earlier

    QTest::newRow("an existing folder") << "H/Default" << true << "H/Default";
    QTest::newRow("the home folder prefix") << "~/Default" << true << "H/Default";
    // "Data " exists with its trailing blank and "Data" does not, so trimming the argument would
    // make this call fail.
    QTest::newRow("blanks belong to the name") << "H/Data " << true << "H/Data ";
    QTest::newRow("a missing folder changes nothing") << "H/Missing" << false << "keep";
    // The path exists but is a file, so existence alone is not enough for success.
    QTest::newRow("a file changes nothing") << "H/Default/file" << false << "keep";
    // An empty argument is the request to remove the setting. It returns true, unlike the two
    // refused paths above it.
    QTest::newRow("empty clears the key") << "" << true << "absent";
}

void TestOutputPaths::configuring_the_default_folder()
{
    QFETCH(QString, directory);
    QFETCH(bool, result);
    QFETCH(QString, expected);

    QVERIFY(QDir().mkpath(home("Default")));
    QVERIFY(QDir().mkpath(home("Data ")));
    QVERIFY(QDir().mkpath(home("Earlier")));
    QFile file(home("Default/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Gives the refused rows something to keep and the clearing row something to remove.
    store(Main::DEFAULT_FILE_DIRECTORY_KEY, home("Earlier"));

    Main window;
    QCOMPARE(
        window.services_shared().set_configured_default_directory(QString(directory).replace("H/", home_path_ + "/")),
        result);
    // Written through at once: a fresh store object reads it from the file.
    const QSettings file_store(Main::window_preferences()->fileName(), QSettings::IniFormat);
    // The key must be gone from the file, not present with an empty value, which contains() would
    // still report.
    if (expected == "absent") {
        QVERIFY(!file_store.contains(Main::DEFAULT_FILE_DIRECTORY_KEY));
        QVERIFY(!window.configured_default_directory());
        // Clearing a key that is not there is still a success.
        QVERIFY(window.services_shared().set_configured_default_directory(QString()));
        return;
    }
    const QString folder = expected == "keep" ? home("Earlier") : QString(expected).replace("H/", home_path_ + "/");
    QCOMPARE(file_store.value(Main::DEFAULT_FILE_DIRECTORY_KEY).toString(), folder);
    // value_or() turns a missing folder into an empty string, so the comparison fails with a
    // readable message instead of reading an empty optional.
    QCOMPARE(window.configured_default_directory().value_or(QString()), folder);
}

void TestOutputPaths::output_path_keeps_only_the_file_name()
{
    // With no keys stored, an existing Documents folder is where dialogs start, so it is the
    // folder the suggested paths must land in.
    QVERIFY(QDir().mkpath(home("Documents")));
    Main window;
    QCOMPARE(window.services_shared().suggested_output_path("2026-01-05 — Untitled — Word List.csv"),
             home("Documents/2026-01-05 — Untitled — Word List.csv"));
    // Neither an absolute path nor a relative one can move the suggestion to another folder: the
    // last component is kept and the rest is dropped. A trailing slash does not make that
    // component empty, so "folder/name.csv/" still gives name.csv.
    QCOMPARE(window.services_shared().suggested_output_path("/elsewhere/folder/name.csv"), home("Documents/name.csv"));
    QCOMPARE(window.services_shared().suggested_output_path("folder/name.csv/"), home("Documents/name.csv"));
}

// The expected values follow the rules of Python's pathlib for POSIX paths, including its odd
// cases for dots and leading slashes.
void TestOutputPaths::pathlib_components_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");

    QTest::newRow("file") << "/w/Field notes.veldran"
                          << "Field notes.veldran"
                          << "Field notes"
                          << "/w"
                          << "/w/Field notes.veldran";
    // One extension is removed, so "a.tar.gz" keeps "a.tar". A path with a single component has
    // "." as its parent.
    QTest::newRow("last extension only") << "a.tar.gz"
                                         << "a.tar.gz"
                                         << "a.tar"
                                         << "."
                                         << "a.tar.gz";
    QTest::newRow("a leading dot is no extension") << "/w/.veldran"
                                                   << ".veldran"
                                                   << ".veldran"
                                                   << "/w"
                                                   << "/w/.veldran";
    QTest::newRow("a trailing dot is no extension") << "w/name."
                                                    << "name."
                                                    << "name."
                                                    << "w"
                                                    << "w/name.";
    // Inner double slashes, "." components and trailing slashes vanish, but exactly two leading
    // slashes are kept, since POSIX lets them carry a meaning of their own.
    QTest::newRow("slashes and dots") << "//w/./x//"
                                      << "x"
                                      << "x"
                                      << "//w"
                                      << "//w/x";
    // Three or more leading slashes mean the same as one, in contrast to the two in the row above.
    QTest::newRow("three leading slashes") << "///w"
                                           << "w"
                                           << "w"
                                           << "/"
                                           << "/w";
    // The root has no name and is its own parent, so code that climbs by path_parent() must stop
    // when the result no longer changes.
    QTest::newRow("root") << "/"
                          << ""
                          << ""
                          << "/"
                          << "/";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "."
                           << ".";
    // Not reduced to "b": if "a" is a symbolic link, "a/.." need not be the folder that holds "a".
    QTest::newRow("dot-dot stays") << "a/../b"
                                   << "b"
                                   << "b"
                                   << "a/.."
                                   << "a/../b";
}

void TestOutputPaths::pathlib_components()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(QString, parent);
    QFETCH(QString, text);

    // No files are created for these rows, so the four functions have to work on the text of the
    // path alone.
    QCOMPARE(path_name(path), name);
    QCOMPARE(path_stem(path), stem);
    QCOMPARE(path_parent(path), parent);
    QCOMPARE(pure_path(path), text);
}

void TestOutputPaths::safe_components_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the nine refused characters") << "a<b>c:d\"e/f\\g|h?i*j"
                                                 << "a-b-c-d-e-f-g-h-i-j";
    QTest::newRow("neighbouring hyphens are not merged") << "a**b"
                                                         << "a--b";
    // Control characters are replaced one by one before whitespace is collapsed. A tab therefore
    // gives a hyphen and not a blank, and "\r\n" gives two hyphens.
    QTest::newRow("tab and line breaks become hyphens") << "one\ttwo\nthree\r\nfour"
                                                        << "one-two-three--four";
    // Built from QChar values because a zero inside a string literal would end the string there.
    QTest::newRow("other control characters") << QString("a") + QChar(0) + "b" + QChar(0x1F) + "c"
                                              << "a-b-c";
    QTest::newRow("delete is no control character here")
        << QString("a") + QChar(0x7F) + "b" << QString("a") + QChar(0x7F) + "b";
    // A blank, a no-break space and an em space in a row become one ordinary blank, and a lone
    // ideographic space becomes one too.
    QTest::newRow("runs of Unicode whitespace")
        << QString("a ") + QChar(0x00A0) + QChar(0x2003) + "b" + QChar(0x3000) + "c"
        << "a b c";
    // Stripping works on both ends and on any mix of the two characters. The full stop and blank
    // inside "a. b" stay.
    QTest::newRow("blanks and full stops stripped") << " . .a. b .. "
                                                    << "a. b";
    QTest::newRow("only full stops and blanks") << " .. . "
                                                << "";
    // "e" followed by U+0301 becomes the single character U+00E9, so the same visible name gives
    // the same file name however it was typed.
    QTest::newRow("a decomposed letter is composed")
        << QString("Cafe") + QChar(0x0301) << QString("Caf") + QChar(0x00E9);
    // Canonical composition is used, not the compatibility form, which would turn the ligature
    // U+FB01 into the letters "fi".
    QTest::newRow("compatibility characters stay") << QString(QChar(0xFB01)) + "le" << QString(QChar(0xFB01)) + "le";
    // Such a letter takes two QChars in a QString. Both halves must come through unchanged.
    QTest::newRow("letters above U+FFFF") << QString::fromUcs4(U"\U0001F600 x") << QString::fromUcs4(U"\U0001F600 x");
    QTest::newRow("empty") << ""
                           << "";
}

void TestOutputPaths::safe_components()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Main::safe_export_filename_component(value), expected);
}

void TestOutputPaths::suggested_names_data()
{
    QTest::addColumn<QString>("export_type");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("project");  // the project file; empty for none
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("expected");

    // The stem "Field notes" is the part that reaches the suggested name. It takes 11 bytes in the
    // length rows below.
    const QString field_notes = "/home/u/Work/Field notes.veldran";
    QTest::newRow("a search with a wildcard")
        << "Dududividur"
        << "run*" << field_notes << false << "2026-01-05 — Field notes — Dududividur — run-.csv";
    QTest::newRow("no project, no query")
        << "Word List" << QString() << "" << false << "2026-01-05 — Untitled — Word List.csv";
    // The type contains the separator itself and is kept as it stands, so a finished name cannot
    // be split reliably at the dashes.
    QTest::newRow("a colon in the query") << "Dududividur — Selected"
                                          << "a: b"
                                          << "/home/u/Work/Interviews 2024.veldran" << false
                                          << "2026-01-05 — Interviews 2024 — Dududividur — Selected — a- b.csv";
    // A type that cleans to nothing is replaced by "Export", as a missing project is by
    // "Untitled".
    QTest::newRow("a blank export type") << "   " << QString() << "" << false << "2026-01-05 — Untitled — Export.csv";
    QTest::newRow("a 200-byte query is dropped") << "Dududividur" << QString(100, QChar(0x00E9)) << field_notes << false
                                                 << "2026-01-05 — Field notes — Dududividur.csv";
    QTest::newRow("a workbook") << "Corpus Statistics" << QString() << field_notes << true
                                << "2026-01-05 — Field notes — Corpus Statistics.xlsx";
    // The limit is 240 UTF-8 bytes and " — " takes 5 of them, as the dash alone takes 3. Here that
    // is 10 + 5 + 11 + 5 + 11 + 5 + 189 + 4 = 240, with the last 4 for ".csv".
    QTest::newRow("189 one-byte characters fit exactly")
        << "Dududividur" << QString(189, 'q') << field_notes << false
        << "2026-01-05 — Field notes — Dududividur — " + QString(189, 'q') + ".csv";
    // One more byte makes 241. The query is then left out whole, not cut to length.
    QTest::newRow("190 are dropped") << "Dududividur" << QString(190, 'q') << field_notes << false
                                     << "2026-01-05 — Field notes — Dududividur.csv";
    // Parts go in order, first the query and then the project. The one-letter query would fit once
    // the project is gone, but it is not put back. "Untitled" does not take the project's place
    // either.
    QTest::newRow("a project name too long goes too")
        << "Dududividur"
        << "x"
        << "/home/u/" + QString(230, 'p') + ".veldran" << false << "2026-01-05 — Dududividur.csv";
    QTest::newRow("a query of full stops and blanks adds nothing")
        << "Dududividur"
        << " . . " << field_notes << false << "2026-01-05 — Field notes — Dududividur.csv";
    QTest::newRow("a tab between words") << "Dududividur"
                                         << "to\tbe" << field_notes << false
                                         << "2026-01-05 — Field notes — Dududividur — to-be.csv";
    // Decomposed, the query would take 190 bytes and be dropped; composed it takes 189.
    QTest::newRow("a decomposed letter counts composed")
        << "Dududividur" << QString("e") + QChar(0x0301) + QString(187, 'e') << field_notes << false
        << "2026-01-05 — Field notes — Dududividur — " + QString(QChar(0x00E9)) + QString(187, 'e') + ".csv";
    // The stem of ".veldran" is the whole name, because a leading dot starts no extension.
    // Cleaning then strips that dot.
    QTest::newRow("a project named with a leading dot")
        << "Word List" << QString() << "/home/u/.veldran" << false << "2026-01-05 — veldran — Word List.csv";
    QTest::newRow("only the last extension goes")
        << "Word List" << QString() << "/home/u/study.v2.veldran" << false << "2026-01-05 — study.v2 — Word List.csv";
    // The stem is "...", which is not empty until it has been cleaned, so the test for "Untitled"
    // has to come after the cleaning.
    QTest::newRow("a project name that cleans to nothing")
        << "Word List" << QString() << "/home/u/....veldran" << false << "2026-01-05 — Untitled — Word List.csv";
    // The byte test is made on the CSV name, so a workbook may reach 241 bytes.
    QTest::newRow("a workbook one byte over") << QString(205, 't') << QString() << field_notes << true
                                              << "2026-01-05 — Field notes — " + QString(205, 't') + ".xlsx";
}

void TestOutputPaths::suggested_names()
{
    QFETCH(QString, export_type);
    QFETCH(QString, query);
    QFETCH(QString, project);
    QFETCH(bool, workbook);
    QFETCH(QString, expected);

    Main window;
    // Without a project the window keeps the file name it started with, which is the state that
    // yields "Untitled".
    if (!project.isEmpty()) {
        window.shared_state.veldran_file_name = project;
    }
    // The workbook function takes no query, so the query column has no effect in workbook rows.
    const QString name = workbook ? window.suggested_xlsx_filename(export_type, FIFTH_OF_JANUARY)
                                  : window.suggested_csv_filename(export_type, query, FIFTH_OF_JANUARY);
    QCOMPARE(name, expected);
}

void TestOutputPaths::query_comes_from_the_last_search()
{
    Main window;
    window.lineEdit->setText("field *text");
    // No search has run yet, so the text field is the source. The result is already cleaned, with
    // "*" turned into a hyphen.
    QCOMPARE(window.services_shared().concordance_export_query(), QString("field -text"));

    Main::ConcordanceRequest request;
    request.options = veldran::ordered_json::object({{"match_mode", "equals"}, {"query", "run*"}});
    window.concordance_shared().last_concordance_request = request;
    // Makes the field differ from the search. The export describes the results on show, so the
    // text typed later must not appear.
    window.lineEdit->setText("typed since");
    QCOMPARE(window.services_shared().concordance_export_query(), QString("run-"));

    // A search whose options hold no query names none.
    request.options = veldran::ordered_json::object({{"match_mode", "equals"}});
    window.concordance_shared().last_concordance_request = request;
    // The field still says "typed since" here. An empty result shows that an existing request
    // without a query does not fall back to the field.
    QCOMPARE(window.services_shared().concordance_export_query(), QString(""));

    // Cleared results: the field serves again.
    window.concordance_shared().last_concordance_request.reset();
    QCOMPARE(window.services_shared().concordance_export_query(), QString("typed since"));
}

void TestOutputPaths::date_is_the_local_date_by_default()
{
    Main window;
    // Replaces the window's clock. One second before midnight in local time exposes a conversion
    // to UTC, which would give 10 December in zones behind UTC.
    window.shared_state._local_now = [] { return QDateTime(QDate(2031, 12, 9), QTime(23, 59, 59)); };
    // Leaves out the query and the time, so the date has to come from the replaced clock.
    QCOMPARE(window.suggested_csv_filename("Sequences"), QString("2031-12-09 — Untitled — Sequences.csv"));
    QCOMPARE(window.suggested_xlsx_filename("Corpus Statistics"),
             QString("2031-12-09 — Untitled — Corpus Statistics.xlsx"));
}

void TestOutputPaths::random_names_stay_safe_and_short()
{
    // Pieces the names are made from: refused characters, controls, several kinds of
    // whitespace, dots, combining marks and letters of one to four UTF-8 bytes.
    const QVector<uint> alphabet{'<',  '>',    ':',    '"',    '/',    '\\',   '|',    '?',    '*',     0x00,
                                 0x09, 0x0A,   0x0D,   0x1C,   0x1F,   ' ',    '.',    '-',    'a',     'Z',
                                 '7',  0x00A0, 0x0085, 0x2028, 0x3000, 0x0301, 0x00E9, 0x4E2D, 0x1F600, 0x10FFFD};
    // The fixed seed makes a failing round repeatable: the C++ standard fixes the sequence of
    // mt19937. Taking remainders keeps that true, since the results of the standard distributions
    // differ between libraries.
    std::mt19937 random(20260105);
    const auto random_text = [&](int longest) {
        QVector<uint> code_points;
        // The remainder by longest + 1 gives lengths from 0 to longest, so empty types, queries
        // and project names occur too.
        const int length = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
        for (int i = 0; i < length; ++i) {
            code_points.append(alphabet[static_cast<int>(random() % static_cast<unsigned>(alphabet.size()))]);
        }
        return QString::fromUcs4(code_points.constData(), code_points.size());
    };
    // Kept as code points, to be compared with the result of toUcs4() below.
    const QVector<uint> refused = QStringLiteral("<>:\"/\\|?*").toUcs4();

    Main window;
    for (int round = 0; round < 2000; ++round) {
        // The three parts are long in every third, second and fifth round, so 30 rounds cover each
        // mix of long and short. Lengths count code points of up to 4 bytes: 120 of them can reach
        // 480 bytes, well past the limit.
        const QString export_type = random_text(round % 3 == 0 ? 120 : 20);
        const QString query = random_text(round % 2 == 0 ? 200 : 30);
        // The random text may contain slashes, in which case the project name is what follows the
        // last of them.
        window.shared_state.veldran_file_name = "/w/" + random_text(round % 5 == 0 ? 150 : 25) + ".veldran";
        const QString name = window.suggested_csv_filename(export_type, query, FIFTH_OF_JANUARY);

        QVERIFY(name.startsWith("2026-01-05 — "));
        QVERIFY(name.endsWith(".csv"));
        for (const uint c : name.toUcs4()) {
            // Goes by whole code points, so a letter above U+FFFF is tested once and not as two
            // halves. Delete and U+0085 pass, as just the controls up to 0x1F are refused.
            QVERIFY2(c > 0x1F && !refused.contains(c), qPrintable(name));
        }
        // Rebuilds the type part the way the window should, including the "Export" fallback, to
        // know the shortest name possible.
        QString kind = Main::safe_export_filename_component(export_type);
        if (kind.isEmpty()) {
            kind = "Export";
        }
        const QByteArray date_and_type = ("2026-01-05 — " + kind + ".csv").toUtf8();
        // The date and type are never dropped or shortened. With 10 + 5 + 4 bytes around it, a
        // cleaned type of up to 221 bytes allows a name within 240. A longer one exceeds the
        // limit, and the name must then be exactly date and type.
        if (date_and_type.size() <= 240) {
            QVERIFY2(name.toUtf8().size() <= 240, qPrintable(name));
        } else {
            QCOMPARE(name.toUtf8(), date_and_type);
        }
    }
}

// Supplies main() with the application object that the widgets in Main need. The .moc include
// after it is required because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestOutputPaths)
#include "test_output_paths.moc"
