// The computer-local memory of the user's appearance: mode, visual style and custom
// accent, read before any window exists and written when an appearance is kept.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"

#include "appearance/appearance_roles.h"
#include "appearance/colour_blending.h"
#include "window/appearance/appearance_area.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

using veldran::appearance::normalize_custom_accent;
using veldran::appearance::normalize_visual_style;

QString Main::system_default_appearance_mode()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (application == nullptr) {
        return QStringLiteral("light");
    }
    const int lightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    return lightness >= 128 ? QStringLiteral("light") : QStringLiteral("dark");
}

Main::AppearancePreferences Main::stored_appearance_preferences()
{
    const auto store = window_preferences();
    const QVariant mode = stored_setting(*store, APPEARANCE_MODE_KEY);
    AppearancePreferences preferences;
    preferences.mode = mode.isValid() ? mode.toString() : system_default_appearance_mode();
    preferences.custom_accent = normalize_custom_accent(stored_setting(*store, APPEARANCE_ACCENT_KEY));
    preferences.visual_style = normalize_visual_style(stored_setting(*store, APPEARANCE_STYLE_KEY));
    return preferences;
}

void Main::AppearanceShared::restore_appearance_preferences()
{
    const AppearancePreferences preferences = stored_appearance_preferences();
    appearance.visual_style = normalize_visual_style(preferences.visual_style);
    appearance.custom_accent_color = preferences.custom_accent;
    _window.appearance_part()._appearance_area->update_accent_menu_action();
    // Applied without being written back: the store stays exactly as it was.
    _window.apply_appearance(preferences.mode, false);
}
