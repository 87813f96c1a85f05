#pragma once

// QProgressBar::setValue repaints the bar before it returns whenever the change shows.
// Over a translucent card that paints everything beneath the bar, once per call, and a
// run's start or its published result sets several bars in a row. Setting the value with
// the bar's updates held leaves the repaint to the window's next paint, which draws the
// same bar once for all of them.

#include <QProgressBar>

namespace veldran::widgets {

inline void set_progress_value(QProgressBar *bar, int value)
{
    if (!bar->updatesEnabled()) {
        bar->setValue(value);
        return;
    }
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    // Turning updates back on schedules the bar's repaint.
    bar->setUpdatesEnabled(true);
}

}  // namespace veldran::widgets
