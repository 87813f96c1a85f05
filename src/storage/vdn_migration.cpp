// Migration of an older schema, always on a scratch copy in the system's temporary
// folder: the project file itself is only read, and is replaced later by a save after a
// backup.

#include "base/sqlite_database.h"
#include "storage/storage_files.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"

#include <unistd.h>

namespace veldran::storage {

namespace {

void run_steps(const QString &copy, int starting_version, const MigrationTable &steps)
{
    // The copy's folder is the system's temporary one, its path free of links.
    Database connection = connect_project(copy, true);
    for (int version = starting_version; version < SCHEMA_VERSION; ++version) {
        const auto step = steps.find(version);
        if (step == steps.end()) {
            throw VdnMigrationError("No migration is available from schema " + std::to_string(version) + " to schema " +
                                    std::to_string(version + 1) + ".");
        }
        Transaction transaction(connection);
        step->second(connection);
        connection.set_user_version(version + 1);
        Statement stamp = connection.prepare("INSERT OR REPLACE INTO metadata(key, value) VALUES (?, ?)");
        stamp.bind(1, "schema_version");
        stamp.bind(2, std::to_string(version + 1));
        stamp.execute();
        transaction.commit();
    }
}

}  // namespace

const MigrationTable &migrations()
{
    static const MigrationTable none;
    return none;
}

QString migrate_project_copy(const QString &path, int starting_version)
{
    return migrate_project_copy(path, starting_version, migrations());
}

QString migrate_project_copy(const QString &path, int starting_version, const MigrationTable &steps)
{
    int fd = -1;
    const QString copy = create_hidden_temporary(system_temporary_folder(), path_stem(path),
                                                 QStringLiteral(".upgrading") + PROJECT_EXTENSION, &fd);
    try {
        // The scratch copy is private and must be writable, whatever the project's mode; it
        // is written through the handle it was created with, never by its name again.
        try {
            copy_file_into(path, fd, copy, 0600);
            require_same_file(fd, copy);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        run_steps(copy, starting_version, steps);
        validate_project(copy);
        return copy;
    } catch (const VdnError &) {
        remove_quietly(copy);
        throw;
    } catch (const std::exception &error) {
        remove_quietly(copy);
        throw VdnMigrationError(error.what(), std::current_exception());
    }
}

}  // namespace veldran::storage
