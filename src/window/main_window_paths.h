#pragma once

#include <QString>

// The suffix of a path's last component as Python's pathlib gives it: from the last dot,
// but none for a name that only starts with a dot (".veldran") or ends with one. Trailing
// slashes and "." components are not components ("a.veldran/." names "a.veldran").
QString path_suffix(const QString &path);

// True when the path's suffix, fully case-folded, is the project extension: a path names a
// project then.
bool has_project_extension(const QString &path);

// os.path.expanduser: a leading "~" or "~/" becomes the home folder (HOME whenever it is
// set, even when empty), "~name" that user's home folder, each without trailing slashes;
// anything else, and an unknown user, is returned unchanged.
QString expand_user_path(const QString &path);
