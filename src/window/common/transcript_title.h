#pragma once

// The transcript workspace's title, which a project also saves.

#include <QString>

namespace veldran::window {

// A text's title: its name in bold, free to break after each dash, underscore and full
// stop, as a long file name without spaces must to fit the panel.
QString transcript_title_markup(const QString &file_name);
// The title as a project saves it: without those break points, as it always was saved.
QString saved_transcript_title(const QString &label);

}  // namespace veldran::window
