/*
 * Streams saved Clipboard rows out of a project file, or hands over rows already in memory. A view
 * records the file's stamp when it is made, and connect() and attach_name() compare it before
 * giving access. Each Reader connects through the view at its first row, steps one query and
 * closes at the end or on failure; for_each is one such pass.
 */
#include "storage/project_clipboard_rows.h"

#include "base/error.h"
#include "base/sqlite_database.h"
#include "storage/vdn_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace veldran::storage {

void ClipboardRowList::for_each(const Visitor &visit)
{
    for (const ordered_json &row : rows_) {
        visit(row);
    }
}

// The members are initialised in the order they are declared, and the stamp needs held_ settled
// first: it comes from the held file if there is one, else from the path.
ProjectClipboardRows::ProjectClipboardRows(const QString &path, std::int64_t count)
    : path_(QDir::toNativeSeparators(path)), count_(std::max<std::int64_t>(count, 0)), held_(HeldFile::open(path_)),
      stamp_(held_ ? held_->stamp() : file_stamp(path_))
{
}

bool ProjectClipboardRows::in_place() const
{
    const std::optional<FileStamp> now = held_ ? held_->stamp() : file_stamp(path_);
    // A stamp missing on either side passes, so a view made without one never reports a change.
    return !now || !stamp_ || *now == *stamp_;
}

void ProjectClipboardRows::check_in_place() const
{
    if (!in_place()) {
        throw Error("The project file \u201c" + QFileInfo(path_).fileName().toStdString() +
                    "\u201d was replaced or changed by another program after it was opened, so its "
                    "Clipboard rows can no longer be read from it.");
    }
}

Database ProjectClipboardRows::connect() const
{
    check_in_place();
    if (held_) {
        return held_->connect();
    }
    return read_only_connection(path_);
}

std::string ProjectClipboardRows::attach_name() const
{
    check_in_place();
    return held_ ? held_->uri() : file_uri(path_);
}

void ProjectClipboardRows::for_each(const Visitor &visit)
{
    Reader rows = reader();
    // One object is refilled for every row, so a visitor that keeps a row must copy it.
    ordered_json row;
    while (rows.next(row)) {
        visit(row);
    }
}

ProjectClipboardRows::Reader::Reader(const ProjectClipboardRows &rows) : rows_(rows) {}

ProjectClipboardRows::Reader::~Reader() { finish(); }

bool ProjectClipboardRows::Reader::is_open() const { return database_ != nullptr; }

void ProjectClipboardRows::Reader::finish() noexcept
{
    // The statement belongs to the connection and has to go before it.
    statement_.reset();
    database_.reset();
    done_ = true;
}

bool ProjectClipboardRows::Reader::next(ordered_json &row)
{
    if (done_) {
        return false;
    }
    try {
        if (!database_) {
            database_ = std::make_unique<Database>(rows_.connect());
            statement_ = std::make_unique<Statement>(
                database_->prepare("SELECT values_json FROM clipboard_rows ORDER BY row_number"));
        }
        if (!statement_->step()) {
            finish();
            return false;
        }
        row = json_load(statement_->column_text(0));
        return true;
    } catch (...) {
        // Marks the reader done as well; otherwise a further call would reconnect and start again
        // from the first row.
        finish();
        throw;
    }
}

}  // namespace veldran::storage
