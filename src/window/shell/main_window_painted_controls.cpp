// What the painted controls and delegates of the widgets layer ask of the window.

#include "window/core/main_window.h"

#include "widgets/veldran_tooltip_filter.h"

