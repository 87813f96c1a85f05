/*
 * Defines the interface's destructor out of line, in one source file.
 */
#include "widgets/dialog_button_styler.h"

DialogButtonStyler::~DialogButtonStyler() = default;
