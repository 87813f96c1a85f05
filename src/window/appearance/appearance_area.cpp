/*
 * Stores the appearance choice and answers small lookups on what the appearance pass keeps. The
 * choice goes from the host's current state, normalized on the way, into the context's preferences
 * store. Dark style sheets are found by widget in a list of guarded pointers, and the speaker chip
 * colours are held until the chips' sheet is built.
 */
#include "window/appearance/appearance_area.h"

#include "appearance/appearance_roles.h"
#include "window/appearance/appearance_host.h"
#include "window/appearance/hidden_widget_restyler.h"
#include "window/common/calm_adoption.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"

#include <QSettings>

AppearanceHost::~AppearanceHost() = default;

AppearanceArea::AppearanceArea(WindowContext &context, std::unique_ptr<AppearanceHost> host,
                               std::optional<AppearancePreferences> startup_appearance)
    : _context(context), _host(std::move(host)), _startup_appearance(std::move(startup_appearance)),
      _hidden_widget_restyler(std::make_unique<HiddenWidgetRestyler>())
{
}

// Defined here, where HiddenWidgetRestyler and AppearanceHost are included, because a unique_ptr
// needs the complete type to delete its object.
AppearanceArea::~AppearanceArea() = default;

void AppearanceArea::save_appearance_preferences()
{
    const auto store = _context.context_preferences();
    const veldran::appearance::AppearanceState &appearance = _host->appearance_state();
    const QString &mode = appearance.appearance_mode;
    // An explicit mode is always written, so the system's decides only until then.
    store->setValue(WindowConstants::APPEARANCE_MODE_KEY,
                    mode == QLatin1String("light") ? mode : QStringLiteral("dark"));
    store->setValue(WindowConstants::APPEARANCE_STYLE_KEY,
                    veldran::appearance::normalize_visual_style(appearance.visual_style));
    // No accent and an empty accent are treated alike: both remove the key, so an earlier accent
    // does not linger in the store.
    const QString accent = appearance.custom_accent_color.value_or(QString());
    if (!accent.isEmpty()) {
        store->setValue(WindowConstants::APPEARANCE_ACCENT_KEY, accent);
    } else {
        store->remove(WindowConstants::APPEARANCE_ACCENT_KEY);
    }
    store->sync();
}

QString AppearanceArea::dark_widget_style(const QWidget *widget) const
{
    // The QPointer of a destroyed widget reads as null, so its entry matches no living widget.
    for (const auto &[recorded, dark_style] : _dark_widget_styles) {
        if (recorded.data() == widget) {
            return dark_style;
        }
    }
    return QString();
}

void AppearanceArea::forget_dark_widget_style(QWidget *widget)
{
    veldran::window::forget_dark_widget_style(_dark_widget_styles, widget);
}

void AppearanceArea::set_transcript_speaker_chip_colours(const QColor &fill, const QColor &border, const QColor &ink)
{
    _transcript_speaker_chip_fill = fill;
    _transcript_speaker_chip_border = border;
    _transcript_speaker_chip_ink = ink;
}
