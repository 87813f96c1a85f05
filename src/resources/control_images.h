#pragma once

// Registers the images the popups' style sheets name (under ":/controls/"). Kept apart from
// the icons, so a library that needs only these does not take the icons along. Later calls
// do nothing.
void veldran_init_control_images();
