#pragma once

// Writing a payload into project tables, inside a transaction that the caller holds.

namespace veldran {
class Database;
}

namespace veldran::storage {

struct ProjectPayload;

// Fills the freshly created, empty tables of a full save: text files, speakers (codes the
// lines carry but `speaker_names` lacks follow the named ones, in order of first use),
// transcript lines, the first line of each text that carries each speaker, and then the
// groups, clipboard rows and state. Throws InvalidVdnError for a line whose text file is
// not listed, and for names and line numbers that the file's unique constraints refuse,
// naming the conflict; SQLite's other errors pass unchanged.
void write_payload(Database &connection, const ProjectPayload &payload);

// Writes merge groups, clipboard rows and project state; with `replace`, first empties
// those three tables (the fast save, on a copy of an existing file).
void write_project_extras(Database &connection, const ProjectPayload &payload, bool replace);

}  // namespace veldran::storage
