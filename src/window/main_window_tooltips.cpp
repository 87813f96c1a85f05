// Information previews that follow the window's theme.

#include "window/main_window.h"

#include <QLabel>

void Main::configure_contextual_tooltips()
{
    // The window's own filter sees the header widgets' tooltip events: the word list
    // scope hover opens from the first two, the others take the tooltip palette first. A
    // widget the window does not have is skipped.
    for (QWidget *widget : std::initializer_list<QWidget *>{label_file_name}) {
        if (widget != nullptr) {
            widget->installEventFilter(this);
        }
    }
    // The application's filters see events before a widget's, so the program's tooltip
    // window and the popup styling come first.
    install_veldran_tooltip_filter();
}
