/*
 * Shows clipboard rows a page at a time from one of two backings: a SQLite store of its own in WAL
 * mode, or the saved rows of an opened project file until an edit copies them into the store.
 * Reads go through rows_at(), which picks the backing. Row edits first call
 * _materialize_project_rows(), then change the store inside a transaction or savepoint, and
 * refresh() recounts and reloads the page. Batches are normalised on helper threads and inserted
 * on the calling one. Snapshots read a store over connections of their own, and a process-wide
 * registry keeps its files until the last one closes.
 */
#include "models/clipboard_table_model.h"
#include "analysis/index/parallel_items.h"
#include "models/clipboard_store_folder.h"
#include "models/clipboard_store_lock.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/ordered_map.h"
#include "base/python_number.h"
#include "base/unicode.h"
#include "models/model_values.h"
#include "storage/storage_files.h"

#include <QDir>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace veldran::models {
namespace {

// The UNIQUE key is what makes INSERT OR IGNORE drop a repeated row. AUTOINCREMENT does not hand
// out the id of a deleted row again, so ORDER BY id stays the order in which the rows were added.
const char *const STORE_SCHEMA = "CREATE TABLE clipboard_rows ("
                                 "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "speaker TEXT NOT NULL, "
                                 "left_context TEXT NOT NULL, "
                                 "token TEXT NOT NULL, "
                                 "right_context TEXT NOT NULL, "
                                 "source TEXT NOT NULL, "
                                 "line TEXT NOT NULL, "
                                 "token_start INTEGER, "
                                 "token_end INTEGER, "
                                 "token_full TEXT, "
                                 "token_open_ended INTEGER NOT NULL DEFAULT 0, "
                                 "token_tooltip TEXT, "
                                 "dedupe_key TEXT NOT NULL UNIQUE, "
                                 "estimated_bytes INTEGER NOT NULL)";

// The id comes first because store_rows() reads it from column 0 and hands read_record() the
// columns from 1 on; a change of order here must be made there too.
const char *const STORED_ROW_COLUMNS = "id, speaker, left_context, token, right_context, source, line, token_start, "
                                       "token_end, token_full, token_open_ended, token_tooltip, dedupe_key, "
                                       "estimated_bytes";

// The order is that of the parameters in bind_record() and bind_insertable(). The text has to end
// with the list of values, because insert_records_sql() lengthens it with further lists. OR IGNORE
// also skips a row that breaks a NOT NULL rule, without an error.
const char *const INSERT_RECORD =
    "INSERT OR IGNORE INTO clipboard_rows (speaker, left_context, token, right_context, source, line, token_start, "
    "token_end, token_full, token_open_ended, token_tooltip, dedupe_key, estimated_bytes) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The copy of current-form saved rows inside SQLite: the same texts, key and estimate as
// normalized_record gives, without a row passing through the program.
const char *const COPY_CURRENT_ROWS =
    "INSERT OR IGNORE INTO clipboard_rows (speaker, left_context, token, right_context, source, line, token_start, "
    "token_end, token_full, token_open_ended, token_tooltip, dedupe_key, estimated_bytes) "
    "SELECT s, l, t, r, so, li, ts, te, tf, toe, tt, "
    "veldran_sha256(json_array(s, l, t, r, so, li, ts, te, tf)), "
    "?1 + 2 * (length(s) + length(l) + length(t) + length(r) + length(so) + length(li) + "
    "length(COALESCE(tf, '')) + length(tt)) "
    "FROM (SELECT "
    "COALESCE(CAST(json_extract(values_json, '$.values[0]') AS TEXT), '') AS s, "
    "COALESCE(CAST(json_extract(values_json, '$.values[1]') AS TEXT), '') AS l, "
    "COALESCE(CAST(json_extract(values_json, '$.values[2]') AS TEXT), '') AS t, "
    "COALESCE(CAST(json_extract(values_json, '$.values[3]') AS TEXT), '') AS r, "
    "COALESCE(CAST(json_extract(values_json, '$.values[4]') AS TEXT), '') AS so, "
    "COALESCE(CAST(json_extract(values_json, '$.values[5]') AS TEXT), '') AS li, "
    "json_extract(values_json, '$.token_start') AS ts, "
    "json_extract(values_json, '$.token_end') AS te, "
    "json_extract(values_json, '$.token_full') AS tf, "
    "COALESCE(json_extract(values_json, '$.token_open_ended'), 0) AS toe, "
    "COALESCE(CAST(json_extract(values_json, '$.token_tooltip') AS TEXT), '') AS tt "
    "FROM saved_project.clipboard_rows ORDER BY row_number)";

QString text_of(const std::string &bytes) { return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())); }

// A null gives an invalid QVariant, which item() takes as a role that is not set. The integer is
// named as qlonglong because std::int64_t may be a plain long, which QVariant holds as another
// type.
QVariant variant_of(const ClipboardValue &value)
{
    if (const auto *integer = std::get_if<std::int64_t>(&value))
        return QVariant::fromValue<qlonglong>(*integer);
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *text = std::get_if<std::string>(&value))
        return text_of(*text);
    return QVariant();
}

// Goes by the type stored in this cell rather than the one the column declares, since SQLite may
// keep a text in an INTEGER column. The difference matters to the key: 12, 12.0 and "12" are
// written differently in the JSON that is hashed.
ClipboardValue read_value(const Statement &statement, int column)
{
    switch (statement.column_type(column)) {
    case SQLITE_INTEGER:
        return statement.column_int64(column);
    case SQLITE_FLOAT:
        return statement.column_double(column);
    case SQLITE_NULL:
        return nullptr;
    default:
        return statement.column_text(column);
    }
}

// The 13 record fields from `first` on.
ClipboardRecord read_record(const Statement &statement, int first)
{
    ClipboardRecord record;
    for (int i = 0; i < 6; ++i)
        record.values[static_cast<size_t>(i)] = statement.column_qstring(first + i);
    // These three keep their stored type through read_value(), so that a record read back still
    // stands for the same key.
    record.token_start = read_value(statement, first + 6);
    record.token_end = read_value(statement, first + 7);
    record.token_full = read_value(statement, first + 8);
    record.token_open_ended = static_cast<int>(statement.column_int64(first + 9));
    record.token_tooltip = statement.column_qstring(first + 10);
    record.dedupe_key = statement.column_qstring(first + 11);
    record.estimated_bytes = statement.column_int64(first + 12);
    return record;
}

// Binds each of the 13 parameters on every call, nulls included, since a reset statement keeps its
// old bindings and would otherwise carry them into the next record.
void bind_record(Statement &statement, const ClipboardRecord &record)
{
    for (int i = 0; i < 6; ++i)
        statement.bind(i + 1, record.values[static_cast<size_t>(i)]);
    statement.bind(7, record.token_start);
    statement.bind(8, record.token_end);
    statement.bind(9, record.token_full);
    statement.bind(10, record.token_open_ended);
    statement.bind(11, record.token_tooltip);
    statement.bind(12, record.dedupe_key);
    statement.bind(13, record.estimated_bytes);
}

// Counts the rows changed since the connection was opened. Taking it before and after a batch
// gives the rows really inserted over several statements, with the ignored ones left out;
// changes() would cover just the last statement.
std::int64_t total_changes(const Database &database) { return sqlite3_total_changes64(database.handle()); }

// True when no transaction is open, which is also the state after SQLite has rolled one back by
// itself because of an error.
bool in_autocommit(const Database &database) { return sqlite3_get_autocommit(database.handle()) != 0; }

// An edit outside a bulk add is all or nothing: an error undoes what this edit did, and
// only that, so the next commit cannot keep half of it.
class EditScope {
public:
    // Pass bulk_active_ to let an edit run plainly inside a bulk add, where this scope then does
    // nothing. Pass false to have the edit guarded in either case: append_records() does so within
    // a bulk add and gets a savepoint.
    EditScope(Database &database, bool bulk) : database_(database), active_(!bulk)
    {
        if (!active_)
            return;
        // A transaction may already be open, from a bulk add or from append_records() called
        // without a commit. A second BEGIN would fail there, so a savepoint is used instead.
        opened_ = in_autocommit(database_);
        database_.exec(opened_ ? "BEGIN" : "SAVEPOINT clipboard_edit");
    }
    ~EditScope()
    {
        if (!active_ || done_)
            return;
        try {
            if (opened_) {
                // After some errors, such as a full disk, SQLite has already rolled the
                // transaction back, and a ROLLBACK would then be an error itself.
                if (!in_autocommit(database_))
                    database_.exec("ROLLBACK");
            } else {
                // ROLLBACK TO undoes the changes but leaves the savepoint in place; the RELEASE
                // takes it off the stack.
                database_.exec("ROLLBACK TO clipboard_edit");
                database_.exec("RELEASE clipboard_edit");
            }
        } catch (const std::exception &) {
            // The edit's own error is on its way to the caller.
        }
    }
    // Keeps the edit's changes but does not commit them: a transaction opened here stays open
    // until the caller's commit(). If the RELEASE throws, done_ is still false and the destructor
    // rolls back.
    void done()
    {
        if (active_ && !opened_)
            database_.exec("RELEASE clipboard_edit");
        done_ = true;
    }

private:
    Database &database_;
    bool active_;
    bool opened_ = false;
    bool done_ = false;
};

// ---- store files that snapshots still read ----------------------------------------------

struct StoreFileRegistry {
    std::mutex mutex;
    // The number of open snapshots for each store, under the path of its main file. An entry is
    // erased when its count reaches 0, so being in the map means being in use.
    std::map<QString, int> readers;
    // Stores the model has given up while a snapshot still read them. release_store() deletes
    // their files once the count reaches 0.
    std::set<QString> delete_when_unused;

    static StoreFileRegistry &instance()
    {
        static StoreFileRegistry registry;
        return registry;
    }
};

// Turns "x.sqlite-wal" and "x.sqlite-shm" into "x.sqlite", the name under which readers are
// counted; another path comes back unchanged.
QString store_of(const QString &path)
{
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (path.endsWith(suffix))
            return path.left(path.size() - suffix.size());
    }
    return path;
}

QStringList store_files(const QString &path)
{
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

// Returns 0 or the errno of the failed unlink. Locks are kept under the main file's path, so for a
// companion file there is normally no lock to drop.
int unlink_file(const QString &path)
{
    drop_clipboard_store_lock(path);
    const std::string native = storage::native_path(path);
    return ::unlink(native.c_str()) == 0 ? 0 : errno;
}

void acquire_store(const QString &path)
{
    auto &registry = StoreFileRegistry::instance();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    ++registry.readers[path];
}

// With two snapshots on a store the count goes from 2 to 1 and nothing more happens; the second
// release brings it to 0 and takes the store off the deletion list. A path without readers is
// ignored.
void release_store(const QString &path)
{
    auto &registry = StoreFileRegistry::instance();
    bool remove = false;
    {
        const std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = registry.readers.find(path);
        if (found == registry.readers.end())
            return;
        if (--found->second == 0) {
            registry.readers.erase(found);
            remove = registry.delete_when_unused.erase(path) > 0;
        }
    }
    // The files are deleted after the registry's mutex is released, so other snapshots need not
    // wait for the file system.
    if (remove) {
        for (const QString &file : store_files(path))
            unlink_file(file);
    }
}

// Deletes the store's files now, or when its last snapshot closes.
void remove_store_when_unused(const QString &path)
{
    // The count is looked up and the deletion noted under one lock. A snapshot closing at the same
    // moment therefore either still counts here and finds the note later, or is already gone and
    // the files are deleted below.
    auto &registry = StoreFileRegistry::instance();
    {
        const std::lock_guard<std::mutex> lock(registry.mutex);
        if (registry.readers.count(path) != 0) {
            registry.delete_when_unused.insert(path);
            return;
        }
    }
    for (const QString &file : store_files(path))
        unlink_file(file);
}

// Throws JsonError both for a cell that is not text and for text that is not JSON.
// _project_rows_use_current_columns() catches it and answers false.
ordered_json decoded_saved_row(const ClipboardValue &values_json)
{
    const auto *text = std::get_if<std::string>(&values_json);
    if (!text)
        throw JsonError("the JSON object must be str, bytes or bytearray");
    return py::loads(*text);
}

// list(x) of a JSON value as Python iterates it.
std::vector<ordered_json> iterated(const ordered_json &value)
{
    // An object gives its keys, and a text gives its characters: "ab" becomes "a" and "b".
    // Splitting goes by code point, so a character that takes two UTF-16 units stays one item.
    // Null, numbers and booleans throw.
    std::vector<ordered_json> items;
    if (value.is_array()) {
        items.assign(value.begin(), value.end());
    } else if (value.is_object()) {
        for (const auto &[key, item] : value.items())
            items.emplace_back(key);
    } else if (value.is_string()) {
        for (const char32_t c : code_points_of(text_of(value.get<std::string>())))
            items.emplace_back(qstring_from_code_points(std::u32string(1, c)).toStdString());
    } else {
        throw JsonError("object is not iterable");
    }
    return items;
}

// Visits rows in row_number order over a connection opened for this one call, so nothing keeps the
// project file open between pages. An error thrown by the visitor ends the walk and reaches the
// caller.
void for_each_saved_row(const storage::ProjectClipboardRows &rows, std::int64_t start,
                        std::optional<std::int64_t> limit,
                        const std::function<void(std::int64_t, const ClipboardValue &)> &visit)
{
    Database database = rows.connect();
    std::string sql = "SELECT row_number, values_json FROM clipboard_rows ORDER BY row_number";
    const bool bounded = limit.has_value() || start != 0;
    if (bounded)
        sql += " LIMIT ? OFFSET ?";
    Statement statement = database.prepare(sql);
    if (bounded) {
        // SQLite reads a negative LIMIT as no limit. That is wanted when none was given but a
        // start was, since OFFSET needs a LIMIT before it; a negative limit from the caller is
        // raised to 0 and gives no rows.
        statement.bind(1, limit ? std::max<std::int64_t>(0, *limit) : std::int64_t(-1));
        statement.bind(2, std::max<std::int64_t>(0, start));
    }
    while (statement.step())
        visit(statement.column_int64(0), read_value(statement, 1));
}

}  // namespace

ordered_json json_of_variant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    // Booleans and texts are settled before py_int() is asked, so true does not turn into 1, and
    // the text "12" stays a text with a key different from that of the number.
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    default:
        break;
    }
    if (const auto integer = py_int(value))
        return *integer;
    return value.toString().toStdString();
}

// ---- model resets that always end -----------------------------------------------------------

class ClipboardTableModel::ResetGuard {
public:
    // Pairs beginResetModel() with endResetModel() even when an exception leaves the method;
    // attached views would otherwise wait for an end that does not come.
    explicit ResetGuard(ClipboardTableModel *model) : model_(model) { model_->beginResetModel(); }
    ~ResetGuard() { end(); }
    // May be called more than once. Methods call it before they emit their own signals, so that a
    // slot reading the model finds the reset finished.
    void end()
    {
        if (model_) {
            model_->endResetModel();
            model_ = nullptr;
        }
    }

private:
    ClipboardTableModel *model_;
};

// A store that has been opened but does not belong to the model yet. The model's own path and
// connection change after opening has fully succeeded.
struct ClipboardTableModel::Store {
    QString path;
    std::unique_ptr<Database> connection;
};

const QStringList ClipboardTableModel::HEADERS = CLIPBOARD_COLUMNS;

// A page size of 0 means the default, and a negative one becomes 1, so the divisions by page_size_
// have a positive divisor.
ClipboardTableModel::ClipboardTableModel(int page_size, QObject *parent)
    : QAbstractTableModel(parent), page_size_(std::max(1, page_size == 0 ? CLIPBOARD_PAGE_SIZE : page_size)),
      text_colour_(QStringLiteral("white")), token_colour_(QStringLiteral("#c05d7f")), file_remover_(unlink_file)
{
    token_font_.setBold(true);
    // If this throws, the model is not constructed and its destructor does not run;
    // _open_store_in() has by then removed the files it made.
    auto store = _open_new_storage();
    database_path_ = store->path;
    connection_ = std::move(store->connection);
}

ClipboardTableModel::~ClipboardTableModel()
{
    try {
        release_storage();
    } catch (const std::exception &) {
        // Nothing to tell anyone while the model goes.
    }
}

// Makes the file, locks it, then lets SQLite open it and create the table. Returns a complete
// store or throws with the files removed.
std::unique_ptr<ClipboardTableModel::Store> ClipboardTableModel::_open_store_in(const QString &folder) const
{
    QTemporaryFile file(folder + QStringLiteral("/veldran-clipboard-XXXXXX.sqlite"));
    // Qt picks the unique name and creates the file; without this it would also delete it when
    // `file` goes out of scope.
    file.setAutoRemove(false);
    if (!file.open())
        throw storage::FileSystemError("Cannot create the clipboard store: " + file.errorString().toStdString(), 0);
    auto store = std::make_unique<Store>();
    store->path = file.fileName();
    file.close();
    // Taken before SQLite fills the file, so that another instance's sweep finds the lock held
    // while the store is still being set up.
    hold_clipboard_store_lock(store->path);
    try {
        // Opened with URIs, so that saved rows can be attached from a file held open.
        store->connection = std::make_unique<Database>();
        store->connection->open_uri(file_uri(store->path), SQLITE_OPEN_READWRITE);
        // In WAL mode a snapshot can keep reading its state of the rows while this connection goes
        // on writing and committing.
        store->connection->exec("PRAGMA journal_mode=WAL");
        // In WAL mode this leaves out the sync at each commit: a power failure can cost the last
        // commits but does not damage the database.
        store->connection->exec("PRAGMA synchronous=NORMAL");
        store->connection->exec("PRAGMA temp_store=MEMORY");
        // A bulk add is one transaction: with SQLite's 2 MB page cache its pages spill into
        // the journal and are read back many times over before the commit.
        store->connection->exec("PRAGMA cache_size=-65536");
        store->connection->exec(STORE_SCHEMA);
    } catch (...) {
        // The connection is closed before its files are unlinked, so SQLite is not left working on
        // files without a name.
        store->connection.reset();
        for (const QString &path : store_files(store->path))
            unlink_file(path);
        throw;
    }
    return store;
}

std::unique_ptr<ClipboardTableModel::Store> ClipboardTableModel::_open_new_storage() const
{
    // A folder set explicitly has no fallback: its error goes straight to the caller.
    if (!store_folder_.isEmpty())
        return _open_store_in(store_folder_);
    // A temporary folder that takes a file may still be too full for the store's first
    // pages: the next one that takes a file is tried before the program gives up.
    QStringList folders = storage::system_temporary_folders();
    // Gives the loop at least one folder to try. Without that, first_failure could still be null
    // at the rethrow below, which is undefined behaviour.
    if (folders.isEmpty())
        folders << storage::system_temporary_folder();
    std::exception_ptr first_failure;
    for (const QString &folder : folders) {
        try {
            return _open_store_in(clipboard_store_folder(folder));
        } catch (const std::exception &) {
            // When every folder fails, the caller gets the error of the first one tried rather
            // than that of the last fallback.
            if (!first_failure)
                first_failure = std::current_exception();
        }
    }
    std::rethrow_exception(first_failure);
}

// ---- Qt surface -------------------------------------------------------------------------------

int ClipboardTableModel::rowCount(const QModelIndex &parent) const
{
    // Counts the rows of the shown page; total_ holds the number in the whole clipboard. Cells
    // have no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(page_rows_.size());
}

int ClipboardTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : HEADERS.size(); }

QVariant ClipboardTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < HEADERS.size() ? QVariant(HEADERS.at(section)) : QVariant();
    // Numbers rows through the whole clipboard: with pages of 100, the first row of page index 2
    // is shown as 201. The cast comes before the product so that it is computed in 64 bits.
    return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(page_index_) * page_size_ + section + 1);
}

Qt::ItemFlags ClipboardTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {

// The roles every reader of a row shares: the text, and the token cell's extras.
QVariant row_cell(const StoredClipboardRow &row, int column, int role)
{
    // Six columns are known here, numbered as in ClipboardRecord::values. data() and the export
    // methods share this function, so a change of a role shows in the table and in result_data()
    // alike.
    if (column < 0 || column > 5)
        return QVariant();
    // A long passage is shown as a shortened preview; the row keeps the passage itself,
    // and an export writes that, as the concordance's own export does.
    if (role == CSV_VALUE_ROLE && column == 2) {
        // An absent, empty or non-text passage falls through to the cell's own text below.
        const auto *full = std::get_if<std::string>(&row.record.token_full);
        if (full != nullptr && !full->empty())
            return text_of(*full);
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == CSV_VALUE_ROLE)
        return row.record.values[static_cast<size_t>(column)];
    // From here on the roles belong to the token cell; another column has no value for them.
    if (column != 2)
        return QVariant();
    switch (role) {
    case Qt::UserRole:
        return variant_of(row.record.token_start);
    case Qt::UserRole + 1:
        return variant_of(row.record.token_end);
    case FULL_TOKEN_TEXT_ROLE:
        return variant_of(row.record.token_full);
    case OPEN_ENDED_MATCH_ROLE:
        return row.record.token_open_ended != 0;
    case Qt::ToolTipRole:
        return row.record.token_tooltip.isEmpty() ? QString(QLatin1String("")) : row.record.token_tooltip;
    default:
        return QVariant();
    }
}

}  // namespace

QVariant ClipboardTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= page_rows_.size())
        return QVariant();
    const int column = index.column();
    // Colour, alignment and font depend on the column alone, while the remaining roles are
    // answered from the row.
    switch (role) {
    case Qt::ForegroundRole:
        return column == 2 ? token_colour_ : text_colour_;
    case Qt::TextAlignmentRole:
        // The left context is pushed against the token and the right context starts next to it, so
        // the words around a match stand beside it.
        if (column == 1)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        if (column == 3)
            return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        return static_cast<int>(Qt::AlignCenter);
    case Qt::FontRole:
        return column == 2 ? QVariant(token_font_) : QVariant();
    default:
        return row_cell(page_rows_[static_cast<size_t>(index.row())], column, role);
    }
}

void ClipboardTableModel::setHorizontalHeaderLabels(const QStringList & /*labels*/)
{
    // The labels passed in are ignored, since headerData() reads HEADERS; the signal just makes
    // views read the headings again.
    emit headerDataChanged(Qt::Horizontal, 0, HEADERS.size() - 1);
}

void ClipboardTableModel::set_appearance(const QColor &text_colour, const QColor &token_colour)
{
    text_colour_ = text_colour;
    token_colour_ = token_colour;
    // An empty page has no last row, and a range ending at row -1 would be made of invalid
    // indexes.
    if (!page_rows_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(page_rows_.size()) - 1, 5), {Qt::ForegroundRole});
}

// ---- paging --------------------------------------------------------------------------------------

int ClipboardTableModel::page_count() const
{
    // Rounds up: 201 rows in pages of 100 give (201 + 99) / 100 = 3. An empty clipboard still has
    // one page, so page index 0 is valid.
    const std::int64_t pages = (total_ + page_size_ - 1) / page_size_;
    return static_cast<int>(std::max<std::int64_t>(1, pages));
}

// The start is included and the end is not. With 201 rows in pages of 100, page index 2 gives
// {200, 201}; an empty clipboard gives {0, 0}.
std::pair<std::int64_t, std::int64_t> ClipboardTableModel::page_bounds() const
{
    const std::int64_t start = static_cast<std::int64_t>(page_index_) * page_size_;
    return {start, std::min(total_, start + page_size_)};
}

// Turns a row of the shown page into its position in the whole clipboard, the number that
// result_data() takes; -1 stands for a row that is not on the page.
std::int64_t ClipboardTableModel::global_row_for_view(int view_row) const
{
    if (view_row < 0 || view_row >= rowCount())
        return -1;
    return static_cast<std::int64_t>(page_index_) * page_size_ + view_row;
}

// Returns whether the page was loaded anew. Numbers out of range are brought to the nearest page:
// with three pages, 7 becomes 2 and -4 becomes 0.
bool ClipboardTableModel::set_page_index(std::int64_t page_index)
{
    const int target =
        static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(page_index, page_count() - 1)));
    // An empty page is read again even under the same number, since rows may have arrived since it
    // was loaded.
    if (target == page_index_ && !page_rows_.empty())
        return false;
    // The page is read before the reset begins: rows that cannot be read leave the page
    // shown as it was, under its own number.
    std::vector<StoredClipboardRow> rows = rows_at(static_cast<std::int64_t>(target) * page_size_, page_size_);
    ResetGuard guard(this);
    page_index_ = target;
    page_rows_ = std::move(rows);
    guard.end();
    emit pageStateChanged();
    return true;
}

// Reads over the model's own connection, so it also sees rows of a transaction that is not
// committed yet, unlike a snapshot.
std::vector<StoredClipboardRow> ClipboardTableModel::store_rows(std::int64_t offset, std::int64_t limit) const
{
    Statement statement = connection_->prepare(std::string("SELECT ") + STORED_ROW_COLUMNS +
                                               " FROM clipboard_rows ORDER BY id LIMIT ? OFFSET ?");
    statement.bind(1, limit);
    statement.bind(2, offset);
    std::vector<StoredClipboardRow> rows;
    while (statement.step())
        rows.push_back({statement.column_int64(0), read_record(statement, 1)});
    return rows;
}

// The one place where a read chooses its backing: saved rows while project_rows_ is set, the store
// otherwise. The page and the export window both come through here.
std::vector<StoredClipboardRow> ClipboardTableModel::rows_at(std::int64_t offset, std::int64_t limit) const
{
    return project_rows_ ? _project_page(offset, limit) : store_rows(offset, limit);
}

// Sends no signals of its own; refresh() calls it between the begin and the end of a model reset.
void ClipboardTableModel::_load_page()
{
    page_rows_ = rows_at(static_cast<std::int64_t>(page_index_) * page_size_, page_size_);
}

// To be called whenever the rows or their backing change, since _record_at() serves rows from this
// window without asking the store. A start of -1 means that nothing is held.
void ClipboardTableModel::drop_window()
{
    export_cache_start_ = -1;
    export_cache_.clear();
}

// Reads whole blocks, so a walk over the rows in order costs one query per block. With blocks of
// 500 rows, for example, row 1234 loads 1000 to 1499. The pointer leads into the window and is
// valid until the next fill or drop_window(). Null means a row outside the clipboard.
const StoredClipboardRow *ClipboardTableModel::_record_at(std::int64_t global_row)
{
    if (global_row < 0 || global_row >= total_)
        return nullptr;
    const std::int64_t block_start = global_row / EXPORT_BLOCK_ROWS * EXPORT_BLOCK_ROWS;
    const bool held = export_cache_start_ >= 0 && global_row >= export_cache_start_ &&
                      global_row < export_cache_start_ + static_cast<std::int64_t>(export_cache_.size());
    if (!held) {
        // The old block goes before the new one is read: if reading throws, the window is empty
        // and the next call tries again.
        drop_window();
        ++window_fills_;
        std::vector<StoredClipboardRow> rows = rows_at(block_start, EXPORT_BLOCK_ROWS);
        export_cache_start_ = block_start;
        export_cache_ = std::move(rows);
    }
    const std::int64_t offset = global_row - export_cache_start_;
    // The backing can hold fewer rows than total_ promises; a short block then gives null instead
    // of an access past its end.
    if (offset >= static_cast<std::int64_t>(export_cache_.size()))
        return nullptr;
    return &export_cache_[static_cast<size_t>(offset)];
}

QVariant ClipboardTableModel::result_data(std::int64_t global_row, int column, int role)
{
    const StoredClipboardRow *row = _record_at(global_row);
    return row ? row_cell(*row, column, role) : QVariant();
}

// An empty list means that the row could not be found. For an existing row the list has up to six
// cells, however large column_count is.
QStringList ClipboardTableModel::result_csv_values(std::int64_t global_row, int column_count)
{
    const StoredClipboardRow *row = _record_at(global_row);
    QStringList values;
    if (!row)
        return values;
    // The cells the export writes, passages whole, as the immediate export reads them.
    for (int column = 0; column < std::min(column_count, 6); ++column)
        values << row_cell(*row, column, CSV_VALUE_ROLE).toString();
    return values;
}

// Gives the caller a separate item that it owns; changes to it do not reach the model or the
// store. Null for a cell outside the page.
std::unique_ptr<QStandardItem> ClipboardTableModel::item(int view_row, int column) const
{
    if (view_row < 0 || view_row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const QModelIndex cell = index(view_row, column);
    auto copy = std::make_unique<QStandardItem>(data(cell, Qt::DisplayRole).toString());
    for (const int role : {int(Qt::UserRole), int(Qt::UserRole) + 1, FULL_TOKEN_TEXT_ROLE, OPEN_ENDED_MATCH_ROLE,
                           int(Qt::ToolTipRole)}) {
        // Roles without a value are left unset on the copy, so a reader can tell a missing token
        // position from one that is there.
        const QVariant value = data(cell, role);
        if (value.isValid())
            copy->setData(value, role);
    }
    return copy;
}

// ---- whole-store changes ---------------------------------------------------------------------------

void ClipboardTableModel::refresh()
{
    // Everything below runs inside one reset, and the order counts: page_count() needs the new
    // total_, and _load_page() needs the corrected page number. If a query throws, the guard still
    // ends the reset.
    ResetGuard guard(this);
    // For paged project rows just the number is taken. The byte estimate stays the one
    // use_project_rows() worked out, as summing it exactly would mean decoding every saved row.
    if (project_rows_) {
        total_ = project_rows_->count();
    } else {
        Statement statement =
            connection_->prepare("SELECT COUNT(*), COALESCE(SUM(estimated_bytes), 0) FROM clipboard_rows");
        statement.step();
        total_ = statement.column_int64(0);
        estimated_bytes_ = statement.column_int64(1);
    }
    // After a deletion the page shown may no longer exist: on page index 2, with 150 rows left in
    // pages of 100, this moves to page index 1.
    page_index_ = std::max(0, std::min(page_index_, page_count() - 1));
    drop_window();
    _load_page();
    guard.end();
    emit pageStateChanged();
}

void ClipboardTableModel::queue_obsolete(const QString &path)
{
    // The main file and its companions are queued one by one, so a file that could not be deleted
    // can be tried again alone.
    for (const QString &file : store_files(path)) {
        if (!obsolete_paths_.contains(file))
            obsolete_paths_ << file;
    }
}

// Empties the clipboard by changing to a new store file instead of deleting rows. A snapshot that
// is being saved goes on reading the old file undisturbed.
void ClipboardTableModel::reset_storage()
{
    // The new store comes first: when it cannot be made, every row and a working model
    // remain, and the error goes to the caller.
    std::unique_ptr<Store> fresh = _open_new_storage();
    ResetGuard guard(this);
    // The old connection is closed before its files are queued for deletion, and an open bulk add
    // is given up together with its rows.
    std::unique_ptr<Database> old = std::move(connection_);
    const QString old_path = database_path_;
    connection_ = std::move(fresh->connection);
    database_path_ = fresh->path;
    if (old) {
        if (bulk_active_)
            try {
                old->exec("ROLLBACK");
            } catch (const std::exception &) {
            }
        old->close();
    }
    bulk_active_ = false;
    queue_obsolete(old_path);
    // Paged project rows must go as well: left set, rows_at() would go on showing them over the
    // empty store.
    project_rows_.reset();
    total_ = 0;
    estimated_bytes_ = 0;
    page_index_ = 0;
    page_rows_.clear();
    drop_window();
    guard.end();
    emit pageStateChanged();
    emit contentChanged();
    // Comes last, when the model is already complete on its new store. It also retries files left
    // over from earlier resets.
    _cleanup_obsolete_paths();
}

// Goes through the queue and keeps what still cannot go: files of a store that a snapshot reads,
// and files whose removal failed. They wait for the next reset_storage() or for release_storage().
void ClipboardTableModel::_cleanup_obsolete_paths()
{
    QStringList kept;
    for (const QString &path : obsolete_paths_) {
        // A snapshot may still be reading the file; Linux would let it go at once.
        if (clipboard_store_in_use(store_of(path))) {
            kept << path;
            continue;
        }
        const int error = file_remover_(path);
        // ENOENT counts as done, since SQLite itself normally removes the "-wal" and "-shm" files
        // when the last connection closes.
        if (error != 0 && error != ENOENT)
            kept << path;
    }
    obsolete_paths_ = kept;
}

// Lets go of the store for good, leaving no connection for further edits. Calling it again finds
// nothing to do, so the destructor may follow an explicit call.
void ClipboardTableModel::release_storage()
{
    project_rows_.reset();
    if (std::unique_ptr<Database> connection = std::move(connection_)) {
        try {
            if (bulk_active_)
                connection->exec("ROLLBACK");
        } catch (const std::exception &) {
        }
        connection->close();
    }
    bulk_active_ = false;
    // The queue holds single files, while remove_store_when_unused() takes a store and deals with
    // its three files, so the names are reduced to distinct stores first.
    QStringList stores;
    if (!database_path_.isEmpty())
        stores << database_path_;
    for (const QString &path : obsolete_paths_) {
        const QString store = store_of(path);
        if (!stores.contains(store))
            stores << store;
    }
    // A store that is still being read is handed to the registry here, and its last snapshot
    // deletes it, even after this model is gone.
    for (const QString &store : stores)
        remove_store_when_unused(store);
    obsolete_paths_.clear();
    database_path_.clear();
    if (!page_rows_.empty()) {
        ResetGuard guard(this);
        page_rows_.clear();
    }
    drop_window();
    total_ = 0;
}

// Switches to paging rows straight from a project file without copying them. Returns false, with
// nothing changed, when the rows are of another kind.
bool ClipboardTableModel::use_project_rows(const std::shared_ptr<storage::ClipboardRows> &rows)
{
    auto handle = std::dynamic_pointer_cast<storage::ProjectClipboardRows>(rows);
    if (!handle)
        return false;
    // The sample is read before the reset begins: a file that cannot be read leaves the
    // model as it was.
    const std::shared_ptr<storage::ProjectClipboardRows> previous = project_rows_;
    // _project_page() reads through project_rows_, so the new handle is put in place for the
    // sample and the former one is put back if reading throws.
    project_rows_ = handle;
    std::vector<StoredClipboardRow> sample;
    try {
        sample = _project_page(0, std::min<std::int64_t>(handle->count(), PROJECT_SIZE_SAMPLE_ROWS));
    } catch (...) {
        project_rows_ = previous;
        throw;
    }
    ResetGuard guard(this);
    total_ = handle->count();
    page_index_ = 0;
    drop_window();
    if (sample.empty()) {
        estimated_bytes_ = 0;
    } else {
        double sum = 0.0;
        for (const StoredClipboardRow &row : sample)
            sum += static_cast<double>(row.record.estimated_bytes);
        // An estimate from the average of the sample: three rows of 800, 900 and 1000 bytes
        // average 900, which for 10,000 saved rows makes 9,000,000.
        estimated_bytes_ = py::round_to_int(sum / static_cast<double>(sample.size()) * static_cast<double>(total_));
    }
    // The sample starts at row 0, so its beginning serves as the first page and the file is not
    // read a second time.
    if (sample.size() > static_cast<size_t>(page_size_))
        sample.resize(static_cast<size_t>(page_size_));
    page_rows_ = std::move(sample);
    guard.end();
    emit pageStateChanged();
    return true;
}

// Moves the paging over to the file just saved. Returns false, with the paging as it was, when the
// rows are not paged or the written ones do not match them.
bool ClipboardTableModel::follow_saved_project(const storage::ClipboardRows &written, const QString &saved_path)
{
    if (!project_rows_)
        return false;
    // A small clipboard is saved as a list the window read from these paged rows, and the
    // opened file may go after that save too (a recovery copy does), so the paging follows
    // either form. The list cannot be of other rows: an edit copies the paged rows into
    // the store first, and opening a project waits for the save.
    if (const auto *handle = dynamic_cast<const storage::ProjectClipboardRows *>(&written)) {
        // Path and count must both agree, so a save of some other project does not redirect the
        // paging.
        if (handle->path() != project_rows_->path() || handle->count() != project_rows_->count())
            return false;
    } else if (const auto *list = dynamic_cast<const storage::ClipboardRowList *>(&written)) {
        if (static_cast<std::int64_t>(list->rows().size()) != project_rows_->count())
            return false;
    } else {
        return false;
    }
    // Neither the page nor the export window is read again, because the saved file holds the same
    // rows in the same places.
    project_rows_ = std::make_shared<storage::ProjectClipboardRows>(saved_path, project_rows_->count());
    return true;
}

// Gives the rows to be saved, in a form that is independent of later edits to the model.
std::shared_ptr<storage::ClipboardRows> ClipboardTableModel::iter_project_rows() const
{
    // A copy, not a view made anew: it reads the file the rows were paged from or nothing.
    if (project_rows_)
        return std::make_shared<storage::ProjectClipboardRows>(*project_rows_);
    // The snapshot has its own connection and so sees what is committed: rows of an unfinished
    // bulk add are not among them.
    return std::make_shared<ClipboardProjectSnapshot>(database_path_);
}

// ---- saved rows of a project file ---------------------------------------------------------------------

std::vector<std::pair<std::int64_t, std::string>> ClipboardTableModel::_iter_project_json_rows(
    const storage::ProjectClipboardRows &rows, std::int64_t start, std::optional<std::int64_t> limit)
{
    std::vector<std::pair<std::int64_t, std::string>> pairs;
    for_each_saved_row(rows, start, limit, [&](std::int64_t row_number, const ClipboardValue &value) {
        // A cell that is not text gives an empty string here, where _project_page() would throw.
        const auto *text = std::get_if<std::string>(&value);
        pairs.emplace_back(row_number, text ? *text : std::string());
    });
    return pairs;
}

// Brings a saved row of either form to the keyed form that normalized_record() takes. An object
// names its columns or falls back to the legacy ones; a plain list has its values read in legacy
// order. A saved dedupe_key or byte estimate is not passed on.
ordered_json ClipboardTableModel::_project_row_values(const ordered_json &row)
{
    static const ordered_json legacy = [] {
        ordered_json names = ordered_json::array();
        for (const QString &name : LEGACY_CLIPBOARD_COLUMNS)
            names.push_back(name.toStdString());
        return names;
    }();
    ordered_json values = ordered_json::array();
    ordered_json columns = legacy;
    ordered_json keyed = ordered_json::object();
    ordered_json token_start;
    ordered_json token_end;
    ordered_json token_full;
    ordered_json token_open_ended = false;
    ordered_json token_tooltip = "";
    if (row.is_object()) {
        values = row.value("values", ordered_json::array());
        columns = row.value("columns", legacy);
        token_start = row.value("token_start", ordered_json());
        token_end = row.value("token_end", ordered_json());
        token_full = row.value("token_full", ordered_json());
        token_open_ended = row.value("token_open_ended", ordered_json(false));
        token_tooltip = row.value("token_tooltip", ordered_json(""));
    } else {
        values = row;
    }
    const std::vector<ordered_json> source = iterated(values);
    // Matches values to column names by position. A column without a value gets an empty text, a
    // value beyond the last column is dropped, and of two columns with one name the later wins.
    OrderedMap<QString, ordered_json> by_name;
    size_t position = 0;
    for (const ordered_json &name : iterated(columns)) {
        by_name.insert_or_assign(python_text_of(name), position < source.size() ? source[position] : ordered_json(""));
        ++position;
    }
    // A row may carry "Code" where the current form has "Speaker". It is taken over when there is
    // no "Speaker", so an existing one is not overwritten.
    if (!by_name.contains(QStringLiteral("Speaker")) && by_name.contains(QStringLiteral("Code")))
        by_name.insert_or_assign(QStringLiteral("Speaker"), by_name.at(QStringLiteral("Code")));
    // Puts the values into the current order. Columns ["Code", "Token"] with values ["A1", "go"]
    // become ["A1", "", "go", "", "", ""].
    ordered_json current = ordered_json::array();
    for (const QString &name : CLIPBOARD_COLUMNS)
        current.push_back(by_name.contains(name) ? by_name.at(name) : ordered_json(""));
    keyed["values"] = current;
    keyed["token_start"] = token_start;
    keyed["token_end"] = token_end;
    keyed["token_full"] = token_full;
    keyed["token_open_ended"] = token_open_ended;
    keyed["token_tooltip"] = token_tooltip;
    return keyed;
}

std::vector<StoredClipboardRow> ClipboardTableModel::_project_page(std::int64_t start, std::int64_t limit) const
{
    std::vector<StoredClipboardRow> rows;
    if (!project_rows_)
        return rows;
    for_each_saved_row(*project_rows_, start, limit, [&](std::int64_t row_number, const ClipboardValue &value) {
        // The id made here from the row number is not an id of the store. Edits copy the rows
        // first and refresh() then replaces the page, so delete_ids() gets store ids.
        rows.push_back({row_number + 1, normalized_record(_project_row_values(decoded_saved_row(value)))});
    });
    return rows;
}

// Decides between the copy inside SQLite, which picks values by position, and the slower way row
// by row, which goes by column names. The first row alone is looked at and stands for the rest.
bool ClipboardTableModel::_project_rows_use_current_columns(const storage::ProjectClipboardRows &rows)
{
    std::optional<ClipboardValue> first;
    for_each_saved_row(rows, 0, 1, [&](std::int64_t, const ClipboardValue &value) { first = value; });
    // Without rows either way copies nothing, so the answer is true.
    if (!first)
        return true;
    ordered_json row;
    try {
        row = decoded_saved_row(*first);
    } catch (const JsonError &) {
        // A first row that cannot be decoded goes to the slow way, which decodes it again and
        // raises the error to the caller.
        return false;
    }
    if (!row.is_object())
        return false;
    const auto columns = row.find("columns");
    const auto values = row.find("values");
    if (columns == row.end() || values == row.end() || !columns->is_array() || !values->is_array())
        return false;
    if (columns->size() != static_cast<size_t>(CLIPBOARD_COLUMNS.size()))
        return false;
    // The names must also be in the current order, since the copy reads "$.values[0]" as the
    // speaker, "$.values[1]" as the left context and so on.
    for (int i = 0; i < CLIPBOARD_COLUMNS.size(); ++i) {
        const ordered_json &name = (*columns)[static_cast<size_t>(i)];
        if (!name.is_string() || name.get<std::string>() != CLIPBOARD_COLUMNS.at(i).toStdString())
            return false;
    }
    return true;
}

// Copies the saved rows with one INSERT ... SELECT over an attached file. The hash function is
// registered first because the statement calls it for each row's key.
void ClipboardTableModel::_materialize_current_project_rows(const storage::ProjectClipboardRows &rows)
{
    register_veldran_sha256(*connection_);
    {
        Statement attach = connection_->prepare("ATTACH DATABASE ? AS saved_project");
        attach.bind(1, rows.attach_name());
        attach.execute();
    }
    try {
        connection_->exec("BEGIN");
        Statement copy = connection_->prepare(COPY_CURRENT_ROWS);
        // The fixed part of each row's estimate. With 768, a row whose texts have 40 code points
        // together gets 768 + 2 * 40 = 848, as estimated_record_bytes() would give.
        copy.bind(1, CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES);
        copy.execute();
        // The statement is released before the commit, so that nothing of it is still open on
        // saved_project when the database is detached.
        copy = Statement();
        connection_->exec("COMMIT");
    } catch (...) {
        // The rollback has to come before the DETACH, since SQLite refuses to detach a database
        // that an open transaction is still using.
        rollback_quietly();
        try {
            // The attached name must not stay behind, or the next attempt's ATTACH under the same
            // name would fail. An error here is dropped in favour of the one that started the
            // rollback.
            connection_->exec("DETACH DATABASE saved_project");
        } catch (const std::exception &) {
        }
        throw;
    }
    connection_->exec("DETACH DATABASE saved_project");
}

void ClipboardTableModel::_materialize_project_rows_one_by_one(const storage::ProjectClipboardRows &rows)
{
    // There is no catch here: when a row cannot be read, the transaction stays open and
    // _materialize_project_rows() rolls it back.
    connection_->exec("BEGIN");
    std::vector<ClipboardRecord> batch;
    for_each_saved_row(rows, 0, std::nullopt, [&](std::int64_t, const ClipboardValue &value) {
        batch.push_back(normalized_record(_project_row_values(decoded_saved_row(value))));
        // Records go in by the batch, so memory holds one batch and not the whole project.
        if (batch.size() >= static_cast<size_t>(CLIPBOARD_ADD_BATCH_ROWS)) {
            insert_records(batch);
            batch.clear();
        }
    });
    if (!batch.empty())
        insert_records(batch);
    connection_->exec("COMMIT");
}

// Called at the start of each row edit; returns at once when the rows are already in the store.
// Otherwise the store takes over as backing, or an error leaves the paging as it was.
void ClipboardTableModel::_materialize_project_rows()
{
    if (!project_rows_)
        return;
    const std::shared_ptr<storage::ProjectClipboardRows> handle = std::move(project_rows_);
    // With the handle gone from the member, the refresh() at the end reads the store and no longer
    // the file.
    project_rows_.reset();
    try {
        if (_project_rows_use_current_columns(*handle))
            _materialize_current_project_rows(*handle);
        else
            _materialize_project_rows_one_by_one(*handle);
    } catch (...) {
        rollback_quietly();
        // The file may have gone since it was opened (a removed recovery copy, a project
        // moved away). When the page shown holds every saved row, it is the copy, and the
        // clipboard stays editable; otherwise every edit keeps saying why it cannot start.
        const bool page_is_whole = page_index_ == 0 && static_cast<std::int64_t>(page_rows_.size()) == total_;
        if (!page_is_whole) {
            // Putting the handle back keeps the clipboard readable through the file, and the next
            // edit tries the copy again.
            project_rows_ = handle;
            throw;
        }
        try {
            // The records on the page are already normalised and keyed, so they go into the store
            // without the file being read.
            std::vector<ClipboardRecord> records;
            records.reserve(page_rows_.size());
            for (const StoredClipboardRow &row : page_rows_)
                records.push_back(row.record);
            connection_->exec("BEGIN");
            insert_records(records);
            connection_->exec("COMMIT");
        } catch (...) {
            rollback_quietly();
            project_rows_ = handle;
            throw;
        }
    }
    // Rows repeated in the file were ignored by the insert, so the count can be lower than the one
    // shown while paging. From here on the page carries the store's ids.
    refresh();
}

// ---- editing ----------------------------------------------------------------------------------------

void ClipboardTableModel::rollback_quietly() noexcept
{
    // For error paths: does nothing without a connection or an open transaction, and swallows a
    // failure so that the first error is the one reported.
    try {
        if (connection_ && !in_autocommit(*connection_))
            connection_->exec("ROLLBACK");
    } catch (const std::exception &) {
    }
}

// Also commits what an earlier append_records() without a commit left open. Edits skip it during a
// bulk add, because it would end that transaction early.
void ClipboardTableModel::commit()
{
    if (!in_autocommit(*connection_))
        connection_->exec("COMMIT");
}

// Opens no transaction of its own; the callers wrap it in an EditScope so that the deletions stand
// or fall together. An id that does not exist deletes nothing.
void ClipboardTableModel::delete_ids(const std::vector<std::int64_t> &ids)
{
    Statement remove = connection_->prepare("DELETE FROM clipboard_rows WHERE id = ?");
    for (const std::int64_t id : ids) {
        remove.bind(1, id);
        remove.execute();
        remove.reset();
    }
}

namespace {

// A chunk of normalised records as the store is given them: each one's six values,
// tooltip and key in UTF-8, one after another in the chunk's one text, beside its other
// columns. The normalising thread lets go of everything else it made, so the inserting
// thread frees one text per chunk rather than every record's pieces.
struct InsertableChunk {
    using Row = Utf8RecordFields;
    std::string utf8;
    // The rows hold offsets into `utf8` and not pointers, so they stay right while that text grows
    // and is moved.
    std::vector<Row> rows;
    // Carries an exception from the normalising thread to the inserting one; an exception leaving
    // a std::thread would end the program.
    std::exception_ptr failure;
};

void add_insertable(InsertableChunk &chunk, const ClipboardInput &input)
{
    InsertableChunk::Row row;
    if (const auto *keyed = std::get_if<ordered_json>(&input)) {
        // Most records are all ASCII: their texts go into the chunk without a QString
        // or a JSON value made on the way. One declined part way is filled again below,
        // every field of it.
        if (normalized_ascii_record(*keyed, chunk.utf8, row)) {
            chunk.rows.push_back(std::move(row));
            return;
        }
    }
    // Taken for clipboard records, and for keyed ones that normalized_ascii_record() declined. In
    // that case it has left chunk.utf8 as it was, so no half-written texts remain.
    const ClipboardRecord record = normalized_record(input);
    const auto add = [&](std::size_t i, const QString &text) {
        // The start is noted before the text is added, and a text ends where the next begins. In a
        // new chunk, "ab", "" and "cd" start at 0, 2 and 2, and the fourth value at 4.
        row.starts[i] = chunk.utf8.size();
        const QByteArray bytes = text.toUtf8();
        chunk.utf8.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    for (std::size_t i = 0; i < 6; ++i)
        add(i, record.values[i]);
    add(6, record.token_tooltip);
    add(7, record.dedupe_key);
    // The ninth start is the end of the key; without it the last text would have no length.
    row.starts[8] = chunk.utf8.size();
    row.token_start = record.token_start;
    row.token_end = record.token_end;
    row.token_full = record.token_full;
    row.token_open_ended = record.token_open_ended;
    row.estimated_bytes = record.estimated_bytes;
    chunk.rows.push_back(std::move(row));
}

// Rows go in several to a statement: each run of a statement costs its setup and a write
// of the table's AUTOINCREMENT sequence once for all of its rows. The rows of a
// statement are inserted in order, each kept or ignored as it would be alone, so the
// rows and their ids are those of one statement a row.
constexpr std::size_t ROWS_PER_INSERT = 64;
// Row k of a statement takes the parameters k * 13 + 1 to k * 13 + 13, so row 1 has 14 to 26. A
// full statement has 64 * 13 = 832 parameters, which stays under 999, the smallest default limit
// SQLite has had.
constexpr int INSERT_PARAMETERS = 13;

// INSERT_RECORD already holds the list of values of the first row, so three rows add two more.
// Expects at least one row.
std::string insert_records_sql(std::size_t rows)
{
    std::string sql = INSERT_RECORD;
    for (std::size_t row = 1; row < rows; ++row)
        sql += ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

// The parameters of a row from `first` + 1 on.
void bind_insertable(Statement &statement, const InsertableChunk &chunk, const InsertableChunk::Row &row, int first)
{
    const auto text = [&](std::size_t i) {
        return std::string_view(chunk.utf8).substr(row.starts[i], row.starts[i + 1] - row.starts[i]);
    };
    // The chunk outlives the statement, so its texts go in without a copy.
    for (int i = 0; i < 6; ++i)
        statement.bind_unowned(first + i + 1, text(static_cast<std::size_t>(i)));
    statement.bind(first + 7, row.token_start);
    statement.bind(first + 8, row.token_end);
    statement.bind(first + 9, row.token_full);
    statement.bind(first + 10, row.token_open_ended);
    statement.bind_unowned(first + 11, text(6));
    statement.bind_unowned(first + 12, text(7));
    statement.bind(first + 13, row.estimated_bytes);
}

// Normalising is mostly the keys' JSON and hashes, which depend on their record alone: a
// batch is normalised a chunk at a time on other threads, while this one inserts each
// chunk, in order, as soon as it is ready. A faulty record stops the batch where one
// record after another would stop, and its error is the one raised; the caller undoes
// the rows inserted before it. The records' estimated bytes are added to `bytes`.
void insert_while_normalizing(Database &database, const std::vector<ClipboardInput> &records, std::int64_t &bytes)
{
    // 1000 records make (1000 + 255) / 256 = 4 chunks, the last with 232 records. A full chunk is
    // four full statements of 64 rows.
    constexpr std::size_t chunk_records = 256;
    const std::size_t chunks = (records.size() + chunk_records - 1) / chunk_records;
    std::vector<InsertableChunk> normalized(chunks);
    // One flag per chunk, written and read under the mutex when helpers run. Taking the mutex is
    // also what makes a finished chunk's contents visible to the inserting thread.
    std::vector<char> ready(chunks, 0);
    std::mutex mutex;
    std::condition_variable made;
    std::atomic<std::size_t> next{0};
    const auto normalize = [&] {
        // fetch_add hands out each chunk number once, so two threads do not work on the same chunk
        // and the chunks themselves need no lock.
        for (std::size_t c = next.fetch_add(1); c < chunks; c = next.fetch_add(1)) {
            InsertableChunk &chunk = normalized[c];
            const std::size_t end = std::min(records.size(), (c + 1) * chunk_records);
            chunk.rows.reserve(end - c * chunk_records);
            try {
                for (std::size_t i = c * chunk_records; i < end; ++i)
                    add_insertable(chunk, records[i]);
            } catch (...) {
                chunk.failure = std::current_exception();
            }
            {
                // The flag is set under the mutex so that the change cannot fall between the
                // waiting thread's test and its going to sleep, which would lose the wake-up.
                const std::lock_guard<std::mutex> guard(mutex);
                ready[c] = 1;
            }
            made.notify_one();
        }
    };
    std::vector<std::thread> helpers;
    // One chunk is normalised here: a thread would cost more than it saves. The inserting
    // is the longer part and keeps a core of its own: a helper more than the other cores
    // would only take turns with it.
    const std::size_t cores = analysis_index::usable_cores();
    // With 4 chunks on 8 cores this gives min(7, 8, 4) = 4 helpers. With 0, the loop below
    // normalises on this thread.
    const std::size_t wanted = chunks < 2 || cores < 2 ? 0 : std::min<std::size_t>({cores - 1, 8, chunks});
    // Whatever ends the inserting, the helpers stop taking chunks and are joined.
    struct Join {
        std::atomic<std::size_t> &next;
        std::size_t chunks;
        std::vector<std::thread> &helpers;
        // Storing `chunks` makes the next fetch_add end each helper's loop, though a chunk already
        // begun is finished. The threads must be joined before the vector goes, because destroying
        // a joinable std::thread ends the program.
        ~Join()
        {
            next.store(chunks);
            for (std::thread &helper : helpers)
                helper.join();
        }
    } join{next, chunks, helpers};
    // `join` already exists here, so if starting a thread fails, the ones started before it are
    // still joined.
    for (std::size_t i = 0; i < wanted; ++i)
        helpers.emplace_back(normalize);
    // Statements are prepared and run on this thread alone; the helpers do not touch the database.
    // Declared after `normalized`, the statements are destroyed before the texts they were bound
    // to.
    Statement full = database.prepare(insert_records_sql(ROWS_PER_INSERT));
    // Statements for fewer than 64 rows, kept by their number of rows. Chunks before the last
    // divide evenly, so the last one can need one: 232 rows are three full statements and one of
    // 40.
    std::unordered_map<std::size_t, Statement> shorter;
    for (std::size_t c = 0; c < chunks; ++c) {
        if (helpers.empty()) {
            // Without helpers the first pass normalises every chunk; on later passes the counter
            // is used up and the call returns at once.
            normalize();
        } else {
            std::unique_lock<std::mutex> guard(mutex);
            // Waits for chunk c in particular, even when later ones are ready, since ids must
            // follow the order of the records.
            made.wait(guard, [&] { return ready[c] != 0; });
        }
        const InsertableChunk &chunk = normalized[c];
        // Raised before a row of this chunk is inserted. As chunks are looked at in order, the
        // error of the earliest faulty record is the one that surfaces, whichever thread failed
        // first.
        if (chunk.failure)
            std::rethrow_exception(chunk.failure);
        for (std::size_t first = 0; first < chunk.rows.size(); first += ROWS_PER_INSERT) {
            const std::size_t count = std::min(ROWS_PER_INSERT, chunk.rows.size() - first);
            Statement *statement = &full;
            if (count < ROWS_PER_INSERT) {
                auto found = shorter.find(count);
                if (found == shorter.end())
                    found = shorter.emplace(count, database.prepare(insert_records_sql(count))).first;
                statement = &found->second;
            }
            for (std::size_t k = 0; k < count; ++k) {
                const InsertableChunk::Row &row = chunk.rows[first + k];
                bind_insertable(*statement, chunk, row, static_cast<int>(k) * INSERT_PARAMETERS);
                // Counts the row whether or not the insert ignores it; append_records() allows for
                // that.
                bytes += row.estimated_bytes;
            }
            statement->execute();
            statement->reset();
        }
    }
}

}  // namespace

// Needs a transaction opened by the caller; without one each row would be a commit of its own.
// Rows whose key is already in the store are passed over silently.
void ClipboardTableModel::insert_records(const std::vector<ClipboardRecord> &records)
{
    Statement statement = connection_->prepare(INSERT_RECORD);
    for (const ClipboardRecord &record : records) {
        bind_record(statement, record);
        statement.execute();
        statement.reset();
    }
}

void ClipboardTableModel::begin_bulk_add()
{
    // The copy opens a transaction of its own, so it has to be finished before the BEGIN below.
    _materialize_project_rows();
    if (bulk_active_)
        return;
    // Remembered so that finish_bulk_add() can tell whether the bulk add changed the number of
    // rows.
    bulk_start_total_ = total_;
    connection_->exec("BEGIN");
    bulk_active_ = true;
}

std::int64_t ClipboardTableModel::append_records(const std::vector<ClipboardInput> &records, bool commit_now)
{
    // Stands before the test for an empty batch, so even an empty call moves paged project rows
    // into the store.
    _materialize_project_rows();
    if (records.empty())
        return 0;
    std::int64_t bytes = 0;
    // Within a bulk add neither the page nor the views are updated for each batch;
    // finish_bulk_add() does that once with refresh().
    if (bulk_active_) {
        // The batch is all or nothing within the bulk add, as when it was normalised whole
        // before its first row went in.
        EditScope scope(*connection_, false);
        const std::int64_t before = total_changes(*connection_);
        insert_while_normalizing(*connection_, records, bytes);
        const std::int64_t added = total_changes(*connection_) - before;
        scope.done();
        total_ += added;
        // With an ignored duplicate, `bytes` also covers a row that did not go in, so the estimate
        // is left alone here. The refresh() in finish_bulk_add() reads the exact sum.
        if (added == static_cast<std::int64_t>(records.size()))
            estimated_bytes_ += bytes;
        return added;
    }
    EditScope scope(*connection_, false);
    const std::int64_t before = total_changes(*connection_);
    insert_while_normalizing(*connection_, records, bytes);
    const std::int64_t added = total_changes(*connection_) - before;
    scope.done();
    // Without a commit, a transaction opened by the scope stays open. The new rows show in this
    // model but not in a snapshot until a later edit commits them.
    if (commit_now)
        commit();
    refresh();
    if (commit_now && added > 0)
        emit contentChanged();
    return added;
}

// Passing false discards everything added since begin_bulk_add(), unlike append_records(), where
// it leaves the rows pending. Does nothing when no bulk add is running.
void ClipboardTableModel::finish_bulk_add(bool commit_now)
{
    if (!bulk_active_)
        return;
    // Cleared before the COMMIT, so that even after a failure the model is out of the bulk add and
    // a new one can begin.
    bulk_active_ = false;
    // A write that failed (a full disk) may have made SQLite end the transaction itself,
    // and a failed commit leaves it open: either way the store keeps the rows it had
    // before, and the counts are read from it again.
    try {
        // If SQLite has already ended the transaction, this COMMIT fails as well, so the caller
        // learns that the rows are not there.
        if (commit_now)
            connection_->exec("COMMIT");
        else
            rollback_quietly();
    } catch (...) {
        rollback_quietly();
        refresh();
        throw;
    }
    refresh();
    if (commit_now && total_ != bulk_start_total_)
        emit contentChanged();
}

namespace {

// The store column of a clipboard column that text edits may match: Speaker and Source.
const char *text_column(int column)
{
    // Returns fixed column names, since a name cannot be a bound parameter and has to be written
    // into the SQL text. Null makes the callers return 0.
    if (column == 0)
        return "speaker";
    if (column == 4)
        return "source";
    return nullptr;
}

}  // namespace

std::int64_t ClipboardTableModel::remove_matching_text(int column, const QString &value, bool casefold)
{
    _materialize_project_rows();
    const char *name = text_column(column);
    if (!name)
        return 0;
    // Every import commit asks an often empty clipboard to drop the text's rows: with no
    // rows and no transaction of ours to end, the statement could change nothing.
    if (total_ == 0 && (bulk_active_ || in_autocommit(*connection_)))
        return 0;
    EditScope scope(*connection_, bulk_active_);
    const std::string sql = std::string("DELETE FROM clipboard_rows WHERE ") +
                            (casefold ? std::string("LOWER(") + name + ") = LOWER(?)" : std::string(name) + " = ?");
    Statement statement = connection_->prepare(sql);
    statement.bind(1, value);
    statement.execute();
    // Read right after the DELETE, because changes() tells of the most recent statement that
    // changed rows.
    const std::int64_t deleted = std::max<std::int64_t>(0, connection_->changes());
    // The statement is released before the scope ends and the commit runs. During a bulk add the
    // commit is left to finish_bulk_add().
    statement = Statement();
    scope.done();
    if (!bulk_active_)
        commit();
    if (deleted > 0) {
        refresh();
        emit contentChanged();
    }
    return deleted;
}

// Replaces a speaker or source throughout, then works out the keys anew and deletes the rows that
// have become equal to others. The return value counts the replaced rows, including those deleted
// afterwards as duplicates.
std::int64_t ClipboardTableModel::bulk_replace_text(int column, const QString &old_value, const QString &new_value,
                                                    bool casefold)
{
    _materialize_project_rows();
    const char *name = text_column(column);
    if (!name)
        return 0;
    EditScope scope(*connection_, bulk_active_);
    std::int64_t replaced = 0;
    if (casefold) {
        // SQLite's LOWER folds ASCII only ("Ä" would keep its old code): fold every value here.
        const std::u32string wanted = veldran::unicode::casefold(old_value.toStdU32String());
        // The ids are collected before anything is updated: SQLite does not define whether a
        // running SELECT sees rows changed under it.
        std::vector<std::int64_t> ids;
        {
            Statement rows = connection_->prepare(std::string("SELECT id, ") + name + " FROM clipboard_rows");
            while (rows.step()) {
                if (veldran::unicode::casefold(rows.column_qstring(1).toStdU32String()) == wanted) {
                    ids.push_back(rows.column_int64(0));
                }
            }
        }
        Statement update = connection_->prepare(std::string("UPDATE clipboard_rows SET ") + name + " = ? WHERE id = ?");
        for (const std::int64_t id : ids) {
            update.bind(1, new_value);
            update.bind(2, id);
            update.execute();
            update.reset();
            replaced += connection_->changes();
        }
    } else {
        Statement update =
            connection_->prepare(std::string("UPDATE clipboard_rows SET ") + name + " = ? WHERE " + name + " = ?");
        update.bind(1, new_value);
        update.bind(2, old_value);
        update.execute();
        replaced = connection_->changes();
    }
    if (replaced != 0) {
        // The key covers the speaker and source texts, so replaced rows carry an outdated one.
        // Keys are worked out for all rows and held in memory, so the reading is over before the
        // updates start; an untouched row gets the same key again.
        std::vector<std::pair<std::int64_t, QString>> keys;
        {
            Statement rows = connection_->prepare(
                "SELECT id, speaker, left_context, token, right_context, source, line, token_start, token_end, "
                "token_full FROM clipboard_rows ORDER BY id");
            while (rows.step()) {
                std::array<QString, 6> values;
                for (int i = 0; i < 6; ++i)
                    values[static_cast<size_t>(i)] = rows.column_qstring(i + 1);
                keys.emplace_back(rows.column_int64(0),
                                  record_key(values, read_value(rows, 7), read_value(rows, 8), read_value(rows, 9)));
            }
        }
        std::vector<std::int64_t> duplicates;
        Statement rekey = connection_->prepare("UPDATE clipboard_rows SET dedupe_key = ? WHERE id = ?");
        for (const auto &[id, key] : keys) {
            rekey.bind(1, key);
            rekey.bind(2, id);
            try {
                rekey.execute();
            } catch (const SqliteError &error) {
                // Say row 3 has speaker "A" and row 7 speaker "B" and they are otherwise equal.
                // Replacing "A" by "B" gives row 3 the key row 7 already holds, so its update
                // breaks the UNIQUE rule and row 3 is deleted later. The failed update undoes
                // itself and leaves the transaction open.
                if (error.result_code() != SQLITE_CONSTRAINT)
                    throw;
                duplicates.push_back(id);
            }
            // Needed after a failure too, before the statement can take the next key.
            rekey.reset();
        }
        // Released before the deletions, which wait until now so that the loop works on an
        // unchanged set of rows.
        rekey = Statement();
        delete_ids(duplicates);
    }
    scope.done();
    if (!bulk_active_)
        commit();
    refresh();
    if (replaced != 0)
        emit contentChanged();
    return std::max<std::int64_t>(0, replaced);
}

// Takes row numbers of the shown page, not of the whole clipboard. Numbers outside the page are
// skipped and repeated ones count once.
std::int64_t ClipboardTableModel::remove_view_rows(const std::vector<int> &rows)
{
    _materialize_project_rows();
    std::set<int> on_page;
    for (const int row : rows) {
        if (row >= 0 && static_cast<size_t>(row) < page_rows_.size())
            on_page.insert(row);
    }
    if (on_page.empty())
        return 0;
    // The ids are read after _materialize_project_rows(), whose refresh() has replaced the row
    // numbers of a project file with ids of the store.
    std::vector<std::int64_t> ids;
    for (const int row : on_page)
        ids.push_back(page_rows_[static_cast<size_t>(row)].id);
    EditScope scope(*connection_, bulk_active_);
    delete_ids(ids);
    scope.done();
    if (!bulk_active_)
        commit();
    refresh();
    emit contentChanged();
    return static_cast<std::int64_t>(ids.size());
}

bool ClipboardTableModel::removeRow(int row, const QModelIndex & /*parent*/) { return remove_view_rows({row}) > 0; }

// Reads the items without taking them over, unlike QStandardItemModel::appendRow(): they still
// belong to the caller. Returns 1, or 0 when an equal row is already there.
std::int64_t ClipboardTableModel::appendRow(const QList<QStandardItem *> &items)
{
    ordered_json keyed = ordered_json::object();
    ordered_json values = ordered_json::array();
    for (int column = 0; column < 6; ++column) {
        // A short list or a null item gives an empty text, so the record still has its six values.
        const QStandardItem *cell = column < items.size() ? items.at(column) : nullptr;
        values.push_back(cell ? cell->text().toStdString() : std::string());
    }
    keyed["values"] = values;
    // The positions, full text, open-ended flag and tooltip are taken from the third item, the
    // same cell on which row_cell() offers them.
    const QStandardItem *token = items.size() > 2 ? items.at(2) : nullptr;
    keyed["token_start"] = token ? json_of_variant(token->data(Qt::UserRole)) : ordered_json();
    keyed["token_end"] = token ? json_of_variant(token->data(Qt::UserRole + 1)) : ordered_json();
    keyed["token_full"] = token ? json_of_variant(token->data(FULL_TOKEN_TEXT_ROLE)) : ordered_json();
    keyed["token_open_ended"] = token ? py_truthy(token->data(OPEN_ENDED_MATCH_ROLE)) : false;
    keyed["token_tooltip"] = token ? token->toolTip().toStdString() : std::string();
    return append_records({ClipboardInput(keyed)});
}

void ClipboardTableModel::clear() { reset_storage(); }

// ---- the snapshot ------------------------------------------------------------------------------

bool clipboard_store_in_use(const QString &path)
{
    auto &registry = StoreFileRegistry::instance();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.readers.count(path) != 0;
}

// Fixes the state of the store at this moment: rows added, changed or removed later do not appear
// in it.
ClipboardProjectSnapshot::ClipboardProjectSnapshot(const QString &database_path) : path_(database_path)
{
    // Registered before the file is opened, so that a store given up by its model in between is
    // kept until this snapshot closes.
    acquire_store(path_);
    try {
        connection_ = std::make_unique<Database>(path_, Database::OpenMode::read_write);
        connection_->exec("BEGIN");
        // BEGIN alone does not read anything, and SQLite fixes the state a transaction sees at its
        // first read. This query is that read; its result is not needed.
        connection_->scalar("SELECT COUNT(*) FROM clipboard_rows");
    } catch (...) {
        connection_.reset();
        // The destructor does not run for an object whose constructor throws, so the reader is
        // taken off the count here, after the connection is closed.
        release_store(path_);
        throw;
    }
}

ClipboardProjectSnapshot::~ClipboardProjectSnapshot() { close(); }

bool ClipboardProjectSnapshot::is_open() const { return connection_ != nullptr; }

// The connection goes first, because release_store() may delete the files. Moving it out makes a
// second call, such as the destructor's, do nothing, so the reader is counted off once.
void ClipboardProjectSnapshot::close()
{
    if (std::unique_ptr<Database> connection = std::move(connection_)) {
        connection->close();
        release_store(path_);
    }
}

// Can be run more than once and gives the same rows each time, as the transaction stays open until
// close(). Throws once the snapshot is closed.
void ClipboardProjectSnapshot::for_each(const Visitor &visit)
{
    if (!connection_)
        throw Error("The clipboard snapshot is closed");
    static const ordered_json columns = [] {
        ordered_json names = ordered_json::array();
        for (const QString &name : CLIPBOARD_COLUMNS)
            names.push_back(name.toStdString());
        return names;
    }();
    Statement statement = connection_->prepare(
        "SELECT speaker, left_context, token, right_context, source, line, token_start, token_end, token_full, "
        "token_open_ended, token_tooltip FROM clipboard_rows ORDER BY id");
    while (statement.step()) {
        ordered_json row = ordered_json::object();
        // Each row names its columns in the current order, the form that lets
        // _project_rows_use_current_columns() choose the fast copy when the file is opened again.
        row["columns"] = columns;
        ordered_json values = ordered_json::array();
        for (int i = 0; i < 6; ++i)
            values.push_back(statement.column_text(i));
        row["values"] = std::move(values);
        row["token_start"] = json_of(read_value(statement, 6));
        row["token_end"] = json_of(read_value(statement, 7));
        row["token_full"] = json_of(read_value(statement, 8));
        // Written as a JSON boolean. SQLite's json_extract gives 1 or 0 for it, so the fast copy
        // stores it as an integer again.
        row["token_open_ended"] = statement.column_int64(9) != 0;
        row["token_tooltip"] = statement.column_is_null(10) ? std::string() : statement.column_text(10);
        visit(row);
    }
}

}  // namespace veldran::models
