/*
 * Groups the two mode flags and the colour strings behind one style sheet into a single value,
 * with each field wrapped in RequiredOption because none has a default to fall back on.
 */
#pragma once

// The colours of the quiet glass controls' sheet, every one required.

#include "window/core/required_option.h"

#include <QString>

struct QuietGlassControlOptions {
    veldran::window::RequiredOption<bool> light;
    veldran::window::RequiredOption<bool> aurora;
    veldran::window::RequiredOption<QString> accent;
    veldran::window::RequiredOption<QString> selected;
    veldran::window::RequiredOption<QString> ink;
    veldran::window::RequiredOption<QString> muted;
    veldran::window::RequiredOption<QString> border;
    veldran::window::RequiredOption<QString> base_surface;
    veldran::window::RequiredOption<QString> hover_surface;
};
