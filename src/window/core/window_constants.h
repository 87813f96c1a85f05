#pragma once

// The window's class constants, the keys of its settings store and the table they are read
// by. The main window derives from this, so each is named on it as before; the areas of the
// window read them here without the window's own header.

#include "base/veldran_brand.h"

#include <QString>

#include <vector>

class QSettings;
class QVariant;
namespace veldran::window {
struct SettingsKey;
enum class SettingRule;
}  // namespace veldran::window

struct WindowConstants {
    // ---- Class constants -------------------------------------------------------------

    // The native accent colour, the base of the accent roles while no custom accent is chosen.
    static inline const QString VELDRAN_ACCENT_COLOR = QString::fromLatin1(::VELDRAN_ACCENT_COLOR);
    // Relative luminance above which text on a background is black, else white.
    static constexpr double CONTRAST_TEXT_LUMINANCE_CROSSOVER = 0.179;
    static constexpr int RECOVERY_INTERVAL_MS = 60000;
    static constexpr int RECOVERY_IDLE_DELAY_MS = 5000;
    static constexpr int RECENT_PROJECT_LIMIT = 10;
    static constexpr int AUTOMATIC_UPDATE_CHECK_INTERVAL_SECONDS = 86400;
    static constexpr int AUTOMATIC_UPDATE_LAUNCH_DELAY_MS = 10000;
    static constexpr int ANALYSIS_CACHE_CLEANUP_LAUNCH_DELAY_MS = 2000;
    static constexpr int WORD_LIST_BROWSE_DELAY_MS = 40;
    // Set on the results pager by every theme pass: its controls are polished again the
    // next time it appears.
    static constexpr char PAGER_NEEDS_POLISH[] = "calmPagerNeedsPolish";

    // ---- The settings store's keys -----------------------------------------------------

    static inline const QString WINDOW_GEOMETRY_KEY = QStringLiteral("window/geometry");
    static inline const QString WINDOW_MAXIMIZED_KEY = QStringLiteral("window/maximized");
    static inline const QString LAST_OUTPUT_DIRECTORY_KEY = QStringLiteral("files/last_output_directory");
    static inline const QString DEFAULT_FILE_DIRECTORY_KEY = QStringLiteral("files/default_directory");
    static inline const QString RECENT_PROJECTS_KEY = QStringLiteral("files/recent_projects");
    static inline const QString REOPEN_LAST_PROJECT_KEY = QStringLiteral("startup/reopen_last_project");
    static inline const QString CRASH_DIAGNOSTICS_PROMPT_KEY = QStringLiteral("privacy/ask_after_crash");
    static inline const QString AUTOMATIC_UPDATE_CHECK_KEY = QStringLiteral("updates/automatic_check_enabled");
    static inline const QString LAST_UPDATE_CHECK_KEY = QStringLiteral("updates/last_check_epoch");
    static inline const QString AVAILABLE_UPDATE_MANIFEST_KEY = QStringLiteral("updates/available_manifest");
    static inline const QString UPDATE_REMIND_AFTER_KEY = QStringLiteral("updates/remind_after_epoch");
    static inline const QString UPDATE_SNOOZED_VERSION_KEY = QStringLiteral("updates/snoozed_version");
    static inline const QString UPDATE_SKIPPED_VERSION_KEY = QStringLiteral("updates/skipped_version");
    static inline const QString APPEARANCE_MODE_KEY = QStringLiteral("appearance/preferred_mode");
    static inline const QString APPEARANCE_ACCENT_KEY = QStringLiteral("appearance/preferred_accent_colour");
    static inline const QString APPEARANCE_STYLE_KEY = QStringLiteral("appearance/preferred_visual_style");
    static inline const QString APPEARANCE_CUSTOM_COLOURS_KEY = QStringLiteral("appearance/custom_colours");
    static inline const QString WINDOWS_MENU_PREVIEW_KEY = QStringLiteral("development/windows_menu_preview");
    static inline const QString CONCORDANCE_COLUMN_PROPORTIONS_KEY =
        QStringLiteral("concordance/result_column_proportions");

    using SettingRule = veldran::window::SettingRule;
    using SettingsKey = veldran::window::SettingsKey;
    // Every key the program keeps in the store, in the order of the settings table.
    static const std::vector<SettingsKey> &settings_keys();
    // The value stored under `key`, read by that key's rule, or its default. A key that
    // is not in the table reads as an invalid QVariant.
    static QVariant stored_setting(const QSettings &store, const QString &key);
};
