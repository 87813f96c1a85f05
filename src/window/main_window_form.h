#pragma once

// The main window's generated form (`Ui_MainWindow`, compiled by uic from
// main_window_form.ui) together with the pieces the designer file cannot state.
// Include this header rather than the generated one: targets that only link
// veldran_window see the library's build folder but not the folder where AUTOUIC
// writes its headers, so the generated header is reached through that build folder.
#if __has_include("ui_main_window_form.h")
#include "ui_main_window_form.h"
#else
// A macro keeps AUTOUIC of the including target from looking for the .ui file itself.
#define VELDRAN_GENERATED_MAIN_WINDOW_FORM "veldran_window_autogen/include/ui_main_window_form.h"
#include VELDRAN_GENERATED_MAIN_WINDOW_FORM
#undef VELDRAN_GENERATED_MAIN_WINDOW_FORM
#endif

#include "window/main_window_form_extras.h"
