#pragma once

#include <QString>

// The last component of a path as Python's pathlib gives it ("" for a root or an empty
// path).
QString path_name(const QString &path);

// The suffix of a path's last component as Python's pathlib gives it: from the last dot,
// but none for a name that only starts with a dot (".veldran") or ends with one. Trailing
// slashes and "." components are not components ("a.veldran/." names "a.veldran").
QString path_suffix(const QString &path);

// The last component without its suffix: ".name" keeps its dot, "a.tar.gz" gives "a.tar".
QString path_stem(const QString &path);

// str() of a pathlib path: repeated slashes and "." parts gone, no trailing slash, "." for
// an empty path.
QString pure_path(const QString &path);

// pathlib's parent: the path without its last component ("." for a bare name).
QString path_parent(const QString &path);

// os.path.normpath, os.path.abspath (against the current folder) and os.path.realpath
// without strictness: links resolved as far as they exist, the rest joined as written, a
// link loop left unresolved. realpath throws std::system_error when a link cannot be read.
QString python_normpath(const QString &path);
QString python_abspath(const QString &path);
QString python_realpath(const QString &path);

// True when the path's suffix, fully case-folded, is the project extension: a path names a
// project then.
bool has_project_extension(const QString &path);

// os.path.expanduser: a leading "~" or "~/" becomes the home folder (HOME whenever it is
// set, even when empty), "~name" that user's home folder, each without trailing slashes;
// anything else, and an unknown user, is returned unchanged.
QString expand_user_path(const QString &path);
