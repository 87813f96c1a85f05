/*
 * Supplies the one out-of-line definition the abstract interface needs.
 */
#include "window/core/window_context.h"

// Derived destructors end by calling this, so it needs a body.
WindowContext::~WindowContext() = default;
