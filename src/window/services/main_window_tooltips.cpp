// Information previews that follow the window's theme.

#include "window/core/main_window.h"
#include "window/services/services_part.h"

#include "window/services/services_area.h"

#include <QLabel>
#include <QPalette>
#include <QToolTip>

void Main::ServicesPart::configure_contextual_tooltips()
{
    // The window's own filter sees the header widgets' tooltip events: the word list
    // scope hover opens from the first two, the others take the tooltip palette first. A
    // widget the window does not have is skipped.
    for (QWidget *widget : std::initializer_list<QWidget *>{_window.label_file_name}) {
        if (widget != nullptr) {
            widget->installEventFilter(&_window);
        }
    }
    // The application's filters see events before a widget's, so the program's tooltip
    // window and the popup styling come first.
    _services_area->install_veldran_tooltip_filter();
}

void Main::apply_tooltip_appearance()
{
    // The window never follows the system's scheme while it runs, so the stored mode
    // decides: light exactly when it is "light".
    const bool light = effective_appearance_mode() == QLatin1String("light");
    const veldran::appearance::SurfaceRoles roles = appearance_surface_roles(light);
    const QColor background(roles.field);
    const QColor foreground(roles.ink);
    const QColor border(roles.border);
    QPalette palette = QToolTip::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, background);
        palette.setColor(group, QPalette::ToolTipText, foreground);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, foreground);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, foreground);
        palette.setColor(group, QPalette::Mid, border);
    }
    QToolTip::setPalette(palette);
}
