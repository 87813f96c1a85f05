#pragma once

// The file layer every connection of the program goes through unless it names another:
// SQLite's own default layer, with room for paths as long as the system allows rather than
// the 512 bytes that layer declares. SQLite refuses a database whose path, with "-journal"
// added, is longer than the layer's limit, so without it a project deep in nested folders
// would not open, and one a little less deep would open but not save (the save's temporary
// file has a longer name).
//
// SQLite's own layer keeps a few names in buffers of its own 512 bytes, sized by the limit
// of the layer it is called as. Every call is therefore passed on with SQLite's layer as the
// one called, so those buffers keep their own limit, and what SQLite's layer would do with
// a longer name through one of them is done here instead: a new journal or log takes the
// permissions and owner of its database, and the folder of a journal made or removed is
// synced.

struct sqlite3;
struct sqlite3_vfs;

namespace veldran {

// The layer, registered as SQLite's default on the first call. Our own layers over
// SQLite's default build on this one.
sqlite3_vfs *long_path_vfs();

// SQLite's own default layer, the one long_path_vfs() passes its calls to.
sqlite3_vfs *stock_vfs();

// Whether `connection`, just opened, must be opened again through stock_vfs(). SQLite reads
// the name a rollback journal may end with (up to the layer's longest path) into a buffer
// of one page: a database of pages smaller than that, opened for writing through
// long_path_vfs(), could have a journal beside it that writes past the buffer. SQLite's own
// layer keeps such a name within the smallest page.
bool needs_stock_vfs(sqlite3 *connection);

}  // namespace veldran
