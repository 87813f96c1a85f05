#pragma once

// QLabel::clear schedules a repaint of the label even when it shows nothing already. Over a
// translucent card that repaints everything beneath it, and a run clears its status line
// both when its result is published and when its thread has ended: the second came after
// the first paint of the result and painted the page once more for no change.

#include <QLabel>
#include <QMovie>
#include <QPicture>
#include <QPixmap>

namespace veldran::widgets {

inline void clear_label(QLabel *label)
{
    if (!label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull() ||
        !label->picture(Qt::ReturnByValue).isNull() || label->movie() != nullptr) {
        label->clear();
    }
}

}  // namespace veldran::widgets
