// The about card, opened from the About action wherever it is offered.

#include "window/core/main_window.h"

#include "widgets/veldran_about_prompt.h"

QVariant Main::about_box()
{
    // The card offers no choice, so its result tells the caller nothing.
    return execute_veldran_popup(new VeldranAboutPrompt(this));
}
