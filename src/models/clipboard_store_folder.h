#pragma once

// Clipboard stores hold the user's research rows, and SQLite opens their "-wal" and "-shm"
// companions by name beside them. In the shared temporary folder another local user could
// plant those companions (readable by all, or as links) before SQLite makes them, so the
// stores live in a folder of their own that only this user can enter.

#include <QString>
#include <QStringList>

namespace veldran::models {

// This user's store folder inside `temporary_folder`: "veldran-<uid>", made 0700 on first
// use. An existing one that is not a real folder of this user with exactly that mode is
// never used; a fresh folder under a random name stands in for it for the rest of the run,
// so nobody can keep the program from starting by planting that name. Throws
// storage::FileSystemError when no private folder can be made.
QString clipboard_store_folder(const QString &temporary_folder);
// The same inside the system's temporary folder of the moment.
QString clipboard_store_folder();

// The stand-in folders earlier runs made inside `temporary_folder` that are still this
// user's private folders: a run killed with rows on its Clipboard left its store there.
QStringList earlier_stand_in_folders(const QString &temporary_folder);

// Whether `folder` is a real folder owned by this user that nobody else may enter.
bool is_private_folder(const QString &folder);

}  // namespace veldran::models
