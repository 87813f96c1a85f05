// The folders file dialogs open in and the file names exports suggest.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/services/services_part.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "window/core/main_window_paths.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

namespace {

// The whole suggested name, ".csv" included, in UTF-8 bytes.
const int EXPORT_NAME_BYTE_LIMIT = 240;
// The em dash is three bytes in UTF-8, so with its two blanks each separator takes five bytes of
// the limit above.
const QString EXPORT_NAME_SEPARATOR = QStringLiteral(" \u2014 ");

// Takes the control characters U+0000 to U+001F and nine punctuation marks. Some are legal in
// names on some systems, but a name without them can be moved between Windows, macOS and Linux.
bool is_refused_in_file_names(char32_t c)
{
    return c <= 0x1F || c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'/' || c == U'\\' || c == U'|' ||
           c == U'?' || c == U'*';
}

// Opens the preferences for this one read. A setting that was never written comes back as an empty
// string, and the callers below read empty as no folder chosen.
QString stored_folder(const QString &key)
{
    const auto store = Main::window_preferences();
    const QVariant folder = Main::stored_setting(*store, key);
    return folder.isValid() ? folder.toString() : QString();
}

}  // namespace

// Documents is used only when it exists as a folder at the time of the call; otherwise the home
// folder itself is the answer. Nothing is created.
QString Main::default_documents_directory()
{
    const QString home = pure_path(expand_user_path(QStringLiteral("~")));
    const QString documents = pure_path(home + QStringLiteral("/Documents"));
    return QFileInfo(documents).isDir() ? documents : home;
}

// The stored folder was tested when remember_output_directory wrote it and is not tested again
// here. Before the first export there is none, and the documents folder stands in.
QString Main::ServicesPart::last_output_directory() const
{
    const QString folder = stored_folder(LAST_OUTPUT_DIRECTORY_KEY);
    return folder.isEmpty() ? default_documents_directory() : folder;
}

// Empty and absent both give nullopt, so that file_dialog_directory can tell a real choice from
// none and fall through to the next folder.
std::optional<QString> Main::configured_default_directory() const
{
    const QString folder = stored_folder(DEFAULT_FILE_DIRECTORY_KEY);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

QString Main::file_dialog_directory() const
{
    // Order of preference: the configured folder, then the last one used, then Documents or home.
    // value_or evaluates its argument first, so the last folder is looked up even when a
    // configured one wins.
    return configured_default_directory().value_or(services_part().last_output_directory());
}

// An empty directory clears the choice and counts as success. False means the path is not an
// existing folder, and then the earlier choice stays as it was.
bool Main::ServicesShared::set_configured_default_directory(const QString &directory)
{
    const auto store = window_preferences();
    if (directory.isEmpty()) {
        store->remove(DEFAULT_FILE_DIRECTORY_KEY);
        store->sync();
        return true;
    }
    // Stored as written apart from the home folder: blanks are part of a folder's name.
    const QString folder = pure_path(expand_user_path(directory));
    // Tested before anything is written, after "~" has been expanded; the path of a file fails
    // here as well as a missing one.
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    store->setValue(DEFAULT_FILE_DIRECTORY_KEY, folder);
    store->sync();
    return true;
}

// Takes either a folder or a file path, since a dialog may give back both. For
// "/data/out/list.csv", where list.csv is no folder, the folder kept is "/data/out".
void Main::ServicesShared::remember_output_directory(const QString &selected_path)
{
    if (selected_path.isEmpty()) {
        return;
    }
    const QString path = pure_path(expand_user_path(selected_path));
    const QString candidate = QFileInfo(path).isDir() ? path : path_parent(path);
    // The parent may not exist either. Nothing is stored then, and the folder remembered before
    // stays.
    if (QFileInfo(candidate).isDir()) {
        // Written when the store is released; the last folder needs no immediate sync.
        window_preferences()->setValue(LAST_OUTPUT_DIRECTORY_KEY, candidate);
    }
}

// Only builds a path: the folder of the file dialogs, a slash and what path_name gives for the
// file name. Whether such a file already exists is not looked at.
QString Main::ServicesShared::suggested_output_path(const QString &filename) const
{
    return pure_path(_window.file_dialog_directory() + QLatin1Char('/') + path_name(filename));
}

// Makes one part of a file name from free text. Two blanks, then "a/b" in double quotes, two more
// blanks and "c." become " -a-b- c." in the loop and "-a-b- c" after trimming. Text of blanks and
// dots alone gives an empty string, which callers must expect.
QString Main::safe_export_filename_component(const QString &value)
{
    // Normalised to NFC first, so that an accented letter typed as one character or as letter plus
    // mark gives the same name. Working on code points keeps characters outside the basic plane
    // whole, where QChar would split them in two.
    std::u32string composed = veldran::unicode::nfc(veldran::code_points_of(value));
    std::u32string cleaned;
    cleaned.reserve(composed.size());
    bool in_space = false;
    for (char32_t c : composed) {
        if (is_refused_in_file_names(c)) {
            // Tabs and line breaks are control characters: they become hyphens, not blanks.
            c = U'-';
        }
        // A run of blanks shrinks to one plain space. Hyphens are not merged: two tabs in a row
        // have become two hyphens by now.
        if (veldran::py::is_space(c)) {
            if (!in_space) {
                cleaned.push_back(U' ');
            }
            in_space = true;
            continue;
        }
        in_space = false;
        cleaned.push_back(c);
    }
    // Both characters are trimmed in one pass, so a mixed end such as ". ." goes completely.
    // Windows drops blanks and dots at the end of a name, and a leading dot hides a file on Unix.
    const auto is_trimmed = [](char32_t c) { return c == U' ' || c == U'.'; };
    size_t begin = 0;
    size_t end = cleaned.size();
    while (begin < end && is_trimmed(cleaned[begin])) {
        ++begin;
    }
    while (end > begin && is_trimmed(cleaned[end - 1])) {
        --end;
    }
    return veldran::qstring_from_code_points(std::u32string_view(cleaned).substr(begin, end - begin));
}

QString Main::ServicesShared::concordance_export_query() const
{
    // Once a search has run, its own query names the export, whatever the field now holds.
    QString query;
    // Options that are not an object send the choice to the search field. An object without a
    // string under "query" does not: the query then stays empty and the field is not read.
    if (_window.concordance_shared().last_concordance_request &&
        _window.concordance_shared().last_concordance_request->options.is_object()) {
        const auto found = _window.concordance_shared().last_concordance_request->options.find("query");
        if (found != _window.concordance_shared().last_concordance_request->options.end() && found->is_string()) {
            query = QString::fromStdString(found->get<std::string>());
        }
    } else if (_window.lineEdit != nullptr) {
        query = _window.lineEdit->text();
    }
    return safe_export_filename_component(query);
}

QString Main::suggested_csv_filename(const QString &export_type, const QString &query,
                                     const std::optional<QDateTime> &now) const
{
    // A caller that passes now fixes the date in the name, which makes the result repeatable.
    const QString date = now.value_or(shared_state._local_now()).date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString file = shared_state.veldran_file_name.value_or(QString());
    QString project = safe_export_filename_component(file.isEmpty() ? QStringLiteral("Untitled") : path_stem(file));
    // Asked again after cleaning, because a file stem made only of blanks and dots is not empty
    // before it and is empty after it.
    if (project.isEmpty()) {
        project = QStringLiteral("Untitled");
    }
    QString kind = safe_export_filename_component(export_type);
    if (kind.isEmpty()) {
        kind = QStringLiteral("Export");
    }
    const QString cleaned_query = safe_export_filename_component(query);

    // Joins date, project, kind and query in that order. An empty query is left out, so no
    // separator dangles: with no project file and the kind "Word list", the name is the date
    // followed by " — Untitled — Word list.csv".
    const auto compose = [&](bool include_project, bool include_query) {
        QStringList parts{date};
        if (include_project) {
            parts.append(project);
        }
        parts.append(kind);
        if (include_query && !cleaned_query.isEmpty()) {
            parts.append(cleaned_query);
        }
        return parts.join(EXPORT_NAME_SEPARATOR) + QStringLiteral(".csv");
    };
    // Counted in bytes, not characters, as many file systems limit names that way: 80 characters
    // of three bytes each make 240, which still passes, and one more byte does not.
    const auto too_long = [](const QString &name) { return name.toUtf8().size() > EXPORT_NAME_BYTE_LIMIT; };
    // Components are never shortened: one that does not fit goes whole, the query first.
    QString name = compose(true, true);
    if (too_long(name)) {
        name = compose(true, false);
        if (too_long(name)) {
            name = compose(false, false);
        }
    }
    return name;
}

QString Main::suggested_xlsx_filename(const QString &export_type, const std::optional<QDateTime> &now) const
{
    QString name = suggested_csv_filename(export_type, QString(), now);
    // Takes off ".csv", which compose puts on every name. The length was measured with that
    // ending, so a name of 240 bytes comes out at 241 with ".xlsx".
    name.chop(4);
    return name + QStringLiteral(".xlsx");
}
