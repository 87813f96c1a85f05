#pragma once

// Work that should not share the machine with the window's first look at what was just
// put in it: the paints a change asks for are posted at the low priority, and work posted
// below it runs once they are done, in the same turn of the loop.

#include <QObject>

#include <functional>

namespace veldran::window {

// Runs `work` on `context`'s thread after every event posted so far, the window's paints
// among them; never once `context` is gone.
void post_after_paints(QObject *context, std::function<void()> work);

}  // namespace veldran::window
