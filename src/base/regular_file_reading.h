#pragma once

#include <QString>

class QFile;

namespace veldran {

// Opens `path` for reading when it is a regular file (through links, as a user's folder
// may hold them). A pipe without a writer would hold open() itself beyond any cancel, and a
// device such as /dev/zero never ends, so neither is opened. On failure `file` stays closed
// and `error` says why, in the words QFile uses for the same faults.
bool open_regular_file_for_reading(QFile &file, const QString &path, QString *error);

}  // namespace veldran
