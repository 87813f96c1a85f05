#pragma once

#include <QString>

class QFile;

namespace veldran {

// Opens `path` for reading when it is a regular file (through links, as a user's folder
// may hold them). A pipe without a writer would hold open() itself beyond any cancel, and a
// device such as /dev/zero never ends, so neither is opened. On failure `file` stays closed
// and `error` says why, in the words QFile uses for the same faults.
bool open_regular_file_for_reading(QFile &file, const QString &path, QString *error);

// A name whose bytes are not UTF-8 reaches the program with stand-ins for them (a drop's
// address is decoded so), naming no file: "No such file" would say the user's file is not
// there. Whether `path` is such a name, and what to tell the user instead.
bool names_a_file_by_stand_ins(const QString &path);
QString name_not_utf8_message();

}  // namespace veldran
