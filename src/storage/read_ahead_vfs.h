#pragma once

// A file layer over SQLite's own for reads that go through a whole file: asked to, a
// database file reads the blocks next to the reader's with large reads on a thread of its
// own, so the reader's pages come out of a small window in memory rather than one system
// call each. The window holds what the file held under the reader's lock, and is never a
// mapping: a page outside it, or in a block that could not be read whole (the end of the
// file or a failed read), is read from the file as it would be without this layer, so a
// short or failing file gives SQLite the same results and errors as before.

#include "base/sqlite_database.h"

#include <QString>

#include <string>

namespace veldran::storage {

// The name of the layer, registered with SQLite on first use (never as the default).
const char *read_ahead_vfs_name();

// A "file:" URI opening `path` read-only through the layer.
std::string read_ahead_uri(const QString &path);

// The next read transaction of the connection's main file reads ahead; the window is let
// go when the transaction ends. A file in write-ahead log mode, whose pages may be read
// from the log instead, is read as usual.
void read_ahead_next_transaction(Database &connection);

}  // namespace veldran::storage
