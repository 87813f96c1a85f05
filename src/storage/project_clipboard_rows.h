#pragma once

// Clipboard rows as a project save takes them: any source walked once from the start,
// which may hold something open until it is closed. A save walks the source while it
// writes, so the rows are never gathered in memory on the way.

#include "base/python_json.h"
#include "storage/file_stamp.h"
#include "storage/held_file.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldran {
class Database;
class Statement;
}  // namespace veldran

namespace veldran::storage {

class ClipboardRows {
public:
    using Visitor = std::function<void(const ordered_json &row)>;

    virtual ~ClipboardRows() = default;

    // Every row in order, from the first; an exception from `visit` ends the walk.
    virtual void for_each(const Visitor &visit) = 0;

    // Sources that keep a connection open release it here. Saves close the source after
    // writing, and more than one save step may do so: close must be harmless when repeated.
    virtual bool has_close() const { return false; }
    virtual void close() {}
};

// Rows held in memory, as a load without streaming gives them.
class ClipboardRowList : public ClipboardRows {
public:
    ClipboardRowList() = default;
    explicit ClipboardRowList(std::vector<ordered_json> rows) : rows_(std::move(rows)) {}

    void for_each(const Visitor &visit) override;

    const std::vector<ordered_json> &rows() const { return rows_; }
    std::vector<ordered_json> &rows() { return rows_; }

private:
    std::vector<ordered_json> rows_;
};

// A re-openable, bounded-memory view over the clipboard rows saved in one project file.
// It holds the file open, with no connection: every reading opens its own connection to
// the held file, streams the rows one by one and closes it again. A file put at the path
// since (another window's save, a sync) or the path's removal leaves the rows readable as
// they were opened; only the held file written to in place makes them unreadable. A file
// that could not be held is read by its path, and must stay in place meanwhile.
class ProjectClipboardRows : public ClipboardRows {
public:
    // A negative count is taken as 0. The file at `path` now is the one the view reads.
    ProjectClipboardRows(const QString &path, std::int64_t count);

    const QString &path() const { return path_; }
    // The count given when the view was made; the file is not asked.
    std::int64_t count() const { return count_; }
    // False once the file the view was made of has been written to since (or, not held,
    // once the path names another file); a missing file is left to the reading's own
    // error.
    bool in_place() const;
    // A read-only connection to the rows' file; raises Error unless in_place().
    Database connect() const;
    // What ATTACH takes to reach the rows' file, on a connection opened with URIs.
    std::string attach_name() const;
    // Raises Error unless in_place().
    void check_in_place() const;

    // One pass over the stored rows. Nothing is opened until the first row is asked for;
    // the connection closes when the rows run out, when reading or decoding fails, or when
    // the reader is destroyed early. Errors are SQLite's and the JSON reader's, unwrapped.
    class Reader {
    public:
        explicit Reader(const ProjectClipboardRows &rows);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

        // The next row into `row`; false when there are no more.
        bool next(ordered_json &row);
        // Whether a connection is open now.
        bool is_open() const;

    private:
        void finish() noexcept;

        const ProjectClipboardRows &rows_;
        std::unique_ptr<Database> database_;
        std::unique_ptr<Statement> statement_;
        bool done_ = false;
    };

    // The reader reads through this view, which must outlive it.
    Reader reader() const { return Reader(*this); }
    void for_each(const Visitor &visit) override;

private:
    QString path_;
    std::int64_t count_;
    std::shared_ptr<const HeldFile> held_;
    std::optional<FileStamp> stamp_;
};

}  // namespace veldran::storage
