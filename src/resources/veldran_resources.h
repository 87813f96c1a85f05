#pragma once

// Registers the embedded images (button icons and application icons under ":/icons/").
// The resources live in a static library, so nothing registers them by itself: call this
// before anything names a ":/icons/" path. Later calls do nothing; the images stay
// registered until the program ends.
void veldran_init_resources();
