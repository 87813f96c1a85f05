#pragma once

#include <functional>

class VeldranApplication;

// Runs the program in an application object that the caller has made: names and icon,
// the main window at its saved placement, the projects named at launch, the word-index cache cleanup scheduled, its
// first show (maximised when it closed so), then the event loop. Returns the event loop's exit
// code, 0 once the last window has closed.
int run_veldran(VeldranApplication &app);

// Calls `body` and returns its result; an exception that escapes it is noted on standard
// error (its type, never its message) and gives exit code 1.
int exit_code_guarded(const std::function<int()> &body);
