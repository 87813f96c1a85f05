#include "window/appearance/appearance_area.h"

#include "window/appearance/appearance_host.h"
#include "window/common/calm_adoption.h"

AppearanceHost::~AppearanceHost() = default;

AppearanceArea::AppearanceArea(WindowContext &context, std::unique_ptr<AppearanceHost> host,
                               std::optional<AppearancePreferences> startup_appearance)
    : _context(context), _host(std::move(host)), _startup_appearance(std::move(startup_appearance))
{
}

AppearanceArea::~AppearanceArea() = default;

QString AppearanceArea::dark_widget_style(const QWidget *widget) const
{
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
