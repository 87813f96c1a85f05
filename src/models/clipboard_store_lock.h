#pragma once

// A clipboard store lives in the shared temporary folder, where another running instance
// may sweep up stores it takes for left-overs of earlier runs. Each store therefore holds
// an advisory lock on its file from creation until it is deleted, and a sweep spares every
// store whose lock is held. SQLite's own locks are of another kind and never interfere.

#include <QString>

namespace veldran::models {

// Takes the store's lock for this process; a store that cannot be opened stays unlocked.
void hold_clipboard_store_lock(const QString &store_path);
// Creates `path` (owner only) unless it is there, and takes its lock the same way. A link,
// or anything but a regular file, under that name is neither followed nor locked: false.
bool create_and_hold_lock_file(const QString &path);
// Lets the lock go; called just before the store file is deleted.
void drop_clipboard_store_lock(const QString &store_path);
// Whether any running process, this one included, holds the store's lock.
bool clipboard_store_locked(const QString &store_path);

}  // namespace veldran::models
