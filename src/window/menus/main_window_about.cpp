// The about card, opened from the About action wherever it is offered.

#include "window/core/main_window.h"
#include "window/menus/menus_part.h"

#include "widgets/veldran_about_prompt.h"

QVariant Main::MenusPart::about_box()
{
    // The card offers no choice, so its result tells the caller nothing.
    return _window.execute_veldran_popup(new VeldranAboutPrompt(&_window));
}
