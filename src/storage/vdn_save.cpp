// The two project saves. Both write a hidden file beside the destination, sync it,
// validate it from its header onwards and only then rename it over the destination, so
// an error or a crash at any point leaves the previous project file as it was.

#include "base/atomic_file.h"
#include "base/file_locks.h"
#include "base/sqlite_database.h"
#include "storage/save_steps.h"
#include "storage/storage_files.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"
#include "storage/vdn_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran::storage {

namespace {

QString saving_suffix() { return QStringLiteral(".saving") + PROJECT_EXTENSION; }
constexpr int SAVING_RANDOM_LENGTH = 32;

// The stem in a save's temporary name: the project's, cut at a character where a long one
// would take the temporary's name, or SQLite's journal beside it, past 255 bytes, which
// no file system takes.
QString saving_stem(const QString &destination)
{
    const QString name = temporary_file_name(QStringLiteral("."), path_stem(destination),
                                             QString(SAVING_RANDOM_LENGTH, QLatin1Char('0')), saving_suffix(),
                                             QStringLiteral("-journal").size());
    return name.mid(1, name.size() - 2 - SAVING_RANDOM_LENGTH - saving_suffix().size());
}

// "." + stem + "." + random part + ".saving" + extension: hidden, and still a project
// file by its extension.
AtomicWriteOptions project_write_options(const QString &destination)
{
    AtomicWriteOptions options;
    // A project holds whole transcripts: a new one is readable by its owner alone, as the
    // recovery copies are. One that is replaced keeps what its owner gave it.
    options.new_file_mode = 0600;
    options.temporary_name = QLatin1Char('.') + saving_stem(destination) + QLatin1Char('.') +
                             QUuid::createUuid().toString(QUuid::Id128) + saving_suffix();
    options.validate = [](const QString &temporary_path) {
        reach_save_step(SaveStep::validate);
        validate_project(temporary_path);
        reach_save_step(SaveStep::rename);
    };
    return options;
}

// Removes the files of `folder` whose names match `pattern` that no running save holds
// and that are more than a minute old, with their SQLite journals; `own_temporary` stays.
void remove_abandoned_matching(const QDir &folder, const QRegularExpression &pattern, const QString &own_temporary)
{
    const QDateTime old_enough = QDateTime::currentDateTimeUtc().addSecs(-60);
    // A running save holds a lock on its file (see the saves below).
    const auto abandoned = [](const QString &path) { return is_own_regular_file(path) && !regular_file_locked(path); };
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (!pattern.match(name).hasMatch() || path == own_temporary ||
            QFileInfo(path).lastModified().toUTC() > old_enough || !abandoned(path)) {
            continue;
        }
        QFile::remove(path);
        const QString journal = path + QStringLiteral("-journal");
        if (abandoned(journal)) {
            QFile::remove(journal);
        }
    }
}

// A save killed part way leaves its hidden temporary file (and SQLite's journal) beside
// the project, each as large as the project: a later save of the same project removes
// those no running save holds and that are more than a minute old.
void remove_abandoned_temporaries(const QString &destination, const QString &own_temporary)
{
    const QRegularExpression pattern(QStringLiteral("^\\.") + QRegularExpression::escape(saving_stem(destination)) +
                                     QStringLiteral("\\.[0-9a-f]{32}\\.saving") +
                                     QRegularExpression::escape(PROJECT_EXTENSION) + QStringLiteral("$"));
    remove_abandoned_matching(QFileInfo(destination).absoluteDir(), pattern, own_temporary);
}

// The temporary file stays private and writable while it is written, whatever the
// permissions it will end with: SQLite opens a file it may not write as read-only.
constexpr unsigned writing_mode = 0600;

// Gives the finished temporary file its final permissions, syncs, validates and renames
// it, then syncs the folder, whose failure no longer matters: the new file is in place.
void finish_save(AtomicFileWriter &writer, unsigned final_mode)
{
    writer.set_temporary_mode(final_mode);
    reach_save_step(SaveStep::sync_file);
    {
        const int fd = writer.reopen_temporary(O_RDONLY);
        const int synced = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (synced != 0) {
            throw_file_error("Could not sync", writer.temporary_path(), error);
        }
    }
    // A rollback journal beside the project is an interrupted writer's of the file being
    // replaced, never of the new one: left there, the next reader would roll its pages
    // into the new file (and a read-only one could not open it at all).
    const QString journal = writer.target_path() + QStringLiteral("-journal");
    // A project's name may take all of the 255 bytes a name can: no journal's name fits
    // beside it, so none is there.
    if (::unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT && errno != ENAMETOOLONG) {
        throw_file_error("Could not remove the leftover journal", journal, errno);
    }
    writer.commit();
    // A write-ahead log beside the project is another connection's, of the file just
    // replaced: SQLite reads a log it finds beside a database whatever the file's own
    // mode, and would lay the replaced file's pages over the new one.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        const QString leftover = writer.target_path() + suffix;
        if (::unlink(QFile::encodeName(leftover).constData()) != 0 && errno != ENOENT && errno != ENAMETOOLONG) {
            throw_file_error("Could not remove the replaced project's write-ahead log", leftover, errno);
        }
    }
    try {
        reach_save_step(SaveStep::sync_folder);
        sync_folder_quietly(QFileInfo(writer.target_path()).absolutePath());
    } catch (const FileSystemError &) {
    }
}

// The temporary file's path for SQLite, which opens it by name: never through a link, and
// never after rolling back a journal someone put beside it.
QString path_for_sqlite(const AtomicFileWriter &writer)
{
    const QString path = writer.checked_path_without_links();
    const QString journal = writer.temporary_path() + QStringLiteral("-journal");
    struct stat status {};
    if (::lstat(QFile::encodeName(journal).constData(), &status) == 0 || (errno != ENOENT && errno != ENAMETOOLONG)) {
        throw FileSystemError("Could not write " + QDir::toNativeSeparators(writer.temporary_path()).toStdString() +
                                  ": something was put beside it under its journal's name",
                              EEXIST);
    }
    return path;
}

void write_complete_file(const QString &path, const ProjectPayload &payload)
{
    reach_save_step(SaveStep::connect);
    Database connection = connect_project(path, true);
    set_writing_settings(connection);
    {
        // The schema and the payload go into the empty file in one transaction: nobody
        // reads the temporary file before it is complete, and one commit syncs once
        // instead of once per table.
        Transaction transaction(connection);
        reach_save_step(SaveStep::create_schema);
        create_schema(connection);
        write_metadata_rows(connection);
        reach_save_step(SaveStep::write_payload);
        write_payload(connection, payload);
        reach_save_step(SaveStep::commit);
        transaction.commit();
    }
    reach_save_step(SaveStep::close_connection);
    connection.close();
}

QStringList read_column(Database &connection, const char *sql)
{
    QStringList values;
    Statement select = connection.prepare(sql);
    while (select.step()) {
        values.append(select.column_qstring(0));
    }
    return values;
}

// Replaces the light tables of the copy; false when the copy's corpus is not the
// payload's, judged by its text file names and speaker codes.
bool rewrite_light_state(const QString &path, const ProjectPayload &payload)
{
    reach_save_step(SaveStep::connect);
    Database connection = connect_project(path, true);
    // A copy of a file another program switched to write-ahead logging would keep that
    // mode, and its log and index beside the project whenever a save ended part way.
    set_writing_settings(connection);
    // The source's own check constraints would run on every row written here, and its own
    // references' actions too: a file from someone else may make replacing the light
    // tables' rows delete every line. Nothing in this program's format refers to those rows,
    // and the rows written are this program's, checked as it builds them.
    connection.exec("PRAGMA ignore_check_constraints = ON; PRAGMA foreign_keys = OFF");
    reach_save_step(SaveStep::read_names);
    const QStringList file_names = read_column(connection, "SELECT display_name FROM text_files ORDER BY sort_order");
    const QStringList speaker_codes = read_column(connection, "SELECT code FROM speakers ORDER BY sort_order");
    // QString's equality compares UTF-16 units exactly: order and letter case count.
    if (file_names != payload.file_names || speaker_codes != payload.speaker_names) {
        return false;
    }
    {
        Transaction transaction(connection);
        reach_save_step(SaveStep::write_extras);
        write_project_extras(connection, payload, true);
        reach_save_step(SaveStep::commit);
        transaction.commit();
    }
    reach_save_step(SaveStep::close_connection);
    connection.close();
    return true;
}

}  // namespace

void save_project(const QString &path, const ProjectPayload &payload)
{
    const QString destination = followed_link_target(path);
    create_folders(QFileInfo(destination).absolutePath());
    AtomicFileWriter writer(destination, project_write_options(destination));
    writer.close_handle();
    const QString temporary = writer.temporary_path();
    try {
        const SharedFileLock held(temporary);
        // The writer gave its file the replaced project's permissions, or a new file's.
        const unsigned final_mode = writer.created_mode();
        writer.set_temporary_mode(writing_mode);
        write_complete_file(path_for_sqlite(writer), payload);
        finish_save(writer, final_mode);
    } catch (...) {
        writer.discard();
        close_clipboard_source(payload);
        throw;
    }
    close_clipboard_source(payload);
    remove_abandoned_temporaries(destination, temporary);
}

bool save_project_from_existing(const QString &source_path, const QString &path, const ProjectPayload &payload)
{
    reach_save_step(SaveStep::validate_source);
    validate_project(source_path);
    // Another connection's write-ahead log may hold commits the file's own pages do not
    // yet: a copy of the file alone would drop lines the window shows, so the complete
    // write takes them from the window instead.
    if (QFileInfo(source_path + QStringLiteral("-wal")).size() > 0) {
        return false;
    }
    const QString destination = followed_link_target(path);
    create_folders(QFileInfo(destination).absolutePath());
    AtomicFileWriter writer(destination, project_write_options(destination));
    const QString temporary = writer.temporary_path();
    {
        // The writer removes its temporary file on every way out that is not the rename.
        reach_save_step(SaveStep::copy_source);
        // As the complete save: the replaced project's permissions, or a new file's, never
        // the source's, which may be another user's file open to everyone.
        const unsigned final_mode = writer.created_mode();
        // The copy goes through the handle the writer created the file with.
        copy_file_into(source_path, writer.descriptor(), temporary, writing_mode);
        writer.close_handle();
        const SharedFileLock held(temporary);
        if (!rewrite_light_state(path_for_sqlite(writer), payload)) {
            return false;
        }
        finish_save(writer, final_mode);
    }
    remove_abandoned_temporaries(destination, temporary);
    return true;
}

void remove_abandoned_save_temporaries(const QString &folder)
{
    static const QRegularExpression any_save(QStringLiteral("^\\..*\\.[0-9a-f]{32}\\.saving") +
                                             QRegularExpression::escape(PROJECT_EXTENSION) + QStringLiteral("$"));
    remove_abandoned_matching(QDir(folder), any_save, QString());
}

}  // namespace veldran::storage
