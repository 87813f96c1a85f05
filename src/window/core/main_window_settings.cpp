// The per-user settings store: its keys, their defaults and the rule each is read by.

#include "window/core/main_window.h"
#include "window/core/window_display_forms.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "window/core/main_window_paths.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <initializer_list>

namespace {

using Rule = Main::SettingRule;

using veldran::window_forms::casefolded;

bool is_list_value(const QVariant &value)
{
    return value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList;
}

// The value's text as Python's str() would give it for the types the store returns. A
// list never reads as one of the flag words.
QString flag_text(const QVariant &value)
{
    if (is_list_value(value)) {
        return QStringLiteral("[list]");
    }
    if (value.userType() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

bool is_one_of(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *word) { return text == QLatin1String(word); });
}

// A single text is a list of one (that is how the INI store returns a one-element list);
// any other value that is no list is empty.
QStringList text_list(const QVariant &value)
{
    if (value.isNull()) {
        return {};
    }
    if (value.userType() == QMetaType::QString) {
        return {value.toString()};
    }
    QStringList items;
    if (is_list_value(value)) {
        for (const QVariant &item : value.toList()) {
            items.append(item.toString());
        }
    }
    return items;
}

QStringList recent_projects(const QVariant &value)
{
    QStringList paths;
    for (const QString &item : text_list(value)) {
        if (paths.size() >= Main::RECENT_PROJECT_LIMIT) {
            break;
        }
        if (veldran::py::strip(item).isEmpty() || !has_project_extension(item)) {
            continue;
        }
        paths.append(item);
    }
    return paths;
}

// The value read by one rule from a value that is present; no value where the rule
// counts it as missing.
std::optional<QVariant> read_by_rule(Rule rule, const QVariant &value)
{
    switch (rule) {
    case Rule::option_flag:
        if (value.userType() == QMetaType::Bool) {
            return value.toBool();
        }
        return is_one_of(casefolded(veldran::py::strip(flag_text(value))), {"1", "true", "yes", "on"});
    case Rule::maximized_flag:
        return is_one_of(casefolded(flag_text(value)), {"1", "true", "yes"});
    case Rule::menu_preview_flag:
        return !is_one_of(casefolded(flag_text(value)), {"0", "false", "off", "no"});
    case Rule::geometry: {
        const QByteArray bytes = is_list_value(value) ? QByteArray() : value.toByteArray();
        return bytes.isEmpty() ? std::nullopt : std::optional<QVariant>(bytes);
    }
    case Rule::folder: {
        if (is_list_value(value)) {
            return std::nullopt;
        }
        const QString text = value.toString();
        if (veldran::py::strip(text).isEmpty()) {
            return std::nullopt;
        }
        // Folders are stored as written, blanks at either end included ("Data " is not
        // "Data"), so the text as it stands is tried first and only then stripped.
        for (const QString &candidate : {text, veldran::py::strip(text)}) {
            const QString path = expand_user_path(candidate);
            if (QFileInfo(path).isDir()) {
                return path;
            }
        }
        return std::nullopt;
    }
    case Rule::recent_projects:
        return recent_projects(value);
    case Rule::integer: {
        bool ok = false;
        const qlonglong number = is_list_value(value) || value.userType() == QMetaType::Bool
                                     ? 0
                                     : veldran::py::strip(value.toString()).toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case Rule::stripped_text:
        if (is_list_value(value)) {
            return std::nullopt;
        }
        return veldran::py::strip(flag_text(value));
    case Rule::appearance_mode: {
        const QString mode = casefolded(flag_text(value));
        return is_one_of(mode, {"dark", "light"}) ? std::optional<QVariant>(mode) : std::nullopt;
    }
    case Rule::visual_style: {
        const QString style = casefolded(flag_text(value));
        return is_one_of(style, {"calm", "aurora", "clarity"}) ? std::optional<QVariant>(style) : std::nullopt;
    }
    case Rule::text_list:
        return text_list(value);
    case Rule::as_stored:
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<QSettings> Main::window_preferences()
{
    return std::make_unique<QSettings>(QStringLiteral("VELDRAN"), QStringLiteral("VELDRAN"));
}

const std::vector<WindowConstants::SettingsKey> &WindowConstants::settings_keys()
{
    // The folders' documents-folder fallback, the system's appearance mode and the native
    // accent are decided by the features that read those keys; here they have no value.
    static const std::vector<SettingsKey> keys = {
        {WINDOW_GEOMETRY_KEY, QVariant(), Rule::geometry},
        {WINDOW_MAXIMIZED_KEY, false, Rule::maximized_flag},
        {LAST_OUTPUT_DIRECTORY_KEY, QVariant(), Rule::folder},
        {DEFAULT_FILE_DIRECTORY_KEY, QVariant(), Rule::folder},
        {RECENT_PROJECTS_KEY, QStringList(), Rule::recent_projects},
        {REOPEN_LAST_PROJECT_KEY, false, Rule::option_flag},
        {CRASH_DIAGNOSTICS_PROMPT_KEY, true, Rule::option_flag},
        {AUTOMATIC_UPDATE_CHECK_KEY, true, Rule::option_flag},
        {LAST_UPDATE_CHECK_KEY, qlonglong(0), Rule::integer},
        {AVAILABLE_UPDATE_MANIFEST_KEY, QVariant(), Rule::as_stored},
        {UPDATE_REMIND_AFTER_KEY, qlonglong(0), Rule::integer},
        {UPDATE_SNOOZED_VERSION_KEY, QString(""), Rule::stripped_text},
        {UPDATE_SKIPPED_VERSION_KEY, QString(""), Rule::stripped_text},
        {APPEARANCE_MODE_KEY, QVariant(), Rule::appearance_mode},
        {APPEARANCE_ACCENT_KEY, QVariant(), Rule::as_stored},
        {APPEARANCE_STYLE_KEY, QStringLiteral("calm"), Rule::visual_style},
        {APPEARANCE_CUSTOM_COLOURS_KEY, QStringList(), Rule::text_list},
        {WINDOWS_MENU_PREVIEW_KEY, true, Rule::menu_preview_flag},
        {CONCORDANCE_COLUMN_PROPORTIONS_KEY, QVariant(), Rule::as_stored},
    };
    return keys;
}

QVariant WindowConstants::stored_setting(const QSettings &store, const QString &key)
{
    const std::vector<SettingsKey> &keys = settings_keys();
    const auto entry =
        std::find_if(keys.begin(), keys.end(), [&](const SettingsKey &candidate) { return candidate.key == key; });
    if (entry == keys.end()) {
        return QVariant();
    }
    // Only an absent key is missing; a stored empty text is a value.
    const QVariant value = store.value(key);
    if (!value.isValid()) {
        return entry->missing;
    }
    return read_by_rule(entry->rule, value).value_or(entry->missing);
}
