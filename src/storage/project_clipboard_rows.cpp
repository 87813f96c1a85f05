#include "storage/project_clipboard_rows.h"

#include "base/sqlite_database.h"
#include "storage/vdn_format.h"

#include <QDir>

#include <algorithm>

namespace veldran::storage {

void ClipboardRowList::for_each(const Visitor &visit)
{
    for (const ordered_json &row : rows_) {
        visit(row);
    }
}

ProjectClipboardRows::ProjectClipboardRows(const QString &path, std::int64_t count)
    : path_(QDir::toNativeSeparators(path)), count_(std::max<std::int64_t>(count, 0))
{
}

void ProjectClipboardRows::for_each(const Visitor &visit)
{
    Reader rows = reader();
    ordered_json row;
    while (rows.next(row)) {
        visit(row);
    }
}

ProjectClipboardRows::Reader::Reader(QString path) : path_(std::move(path)) {}

ProjectClipboardRows::Reader::~Reader() { finish(); }

bool ProjectClipboardRows::Reader::is_open() const { return database_ != nullptr; }

void ProjectClipboardRows::Reader::finish() noexcept
{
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
            database_ = std::make_unique<Database>(connect_project(path_));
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
        finish();
        throw;
    }
}

}  // namespace veldran::storage
