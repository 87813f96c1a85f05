#pragma once

#include <QString>

namespace veldran::widgets {

// A tooltip that shows a name as typed, even where Qt would guess it is markup.
QString plain_text_tooltip(const QString &text);

}  // namespace veldran::widgets
