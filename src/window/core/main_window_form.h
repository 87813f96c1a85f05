#pragma once

// The main window's generated form (`Ui_MainWindow`, compiled by uic from
// main_window_form.ui) together with the pieces the designer file cannot state. Include
// this header rather than the generated one; the library hands uic's output folder on to
// the targets that link it.
#include "ui_main_window_form.h"

#include "window/core/main_window_form_extras.h"
