/*
 * Wraps SQLite connections, prepared statements and transactions in objects that release them on
 * destruction and turn error codes into SqliteError. A Database opens the connection and compiles
 * SQL into Statements, which are bound, stepped and read; a Transaction issues its BEGIN, COMMIT
 * and ROLLBACK through the Database it is given. A connection opened without SQLITE_OPEN_CREATE
 * starts with function calls limited, and the first exec or prepare loads the schema under that
 * limit before lifting it. Application functions travel the other way, from SQLite through
 * call_function into C++. computed_schema_part uses the same classes to look for schema parts that
 * compute their content.
 */
#include "base/sqlite_database.h"

#include "base/sqlite_long_paths.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <utility>

namespace veldran {

namespace {

// The connection's message describes its latest failed call, so read it before making another call
// on that connection. With no connection at all, only the general text for the code is left.
std::string message_of(sqlite3 *database, int code)
{
    if (database) {
        return sqlite3_errmsg(database);
    }
    return sqlite3_errstr(code);
}

int extended_code_of(sqlite3 *database, int code) { return database ? sqlite3_extended_errcode(database) : code; }

// SQLite takes the SQL length as an int, and a negative one means "read up to the terminator"; a
// size that wrapped round would make it read past the text.
int checked_size(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw SqliteError("string or blob too big", SQLITE_TOOBIG);
    }
    return static_cast<int>(size);
}

// Converts by the type the value holds, without coercing it, for both function arguments and
// result columns. SQL NULL becomes nullptr, while empty text becomes an empty std::string, so the
// two stay distinct.
SqlValue value_from(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
        // SQLite gives a null pointer for a zero-length blob; the result still holds a QByteArray,
        // so it does not turn into NULL.
        return QByteArray(data, sqlite3_value_bytes(value));
    }
    default:
        return nullptr;
    }
}

// SQLITE_TRANSIENT makes SQLite copy text and blobs at once. That is needed because call_function
// passes a temporary, which is gone before SQLite reads the result.
void set_result(sqlite3_context *context, const SqlValue &value)
{
    struct Visitor {
        sqlite3_context *context;
        void operator()(std::nullptr_t) const { sqlite3_result_null(context); }
        void operator()(std::int64_t v) const { sqlite3_result_int64(context, v); }
        void operator()(double v) const { sqlite3_result_double(context, v); }
        void operator()(const std::string &v) const
        {
            sqlite3_result_text64(context, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        void operator()(const QByteArray &v) const
        {
            sqlite3_result_blob64(context, v.constData(), static_cast<sqlite3_uint64>(v.size()), SQLITE_TRANSIENT);
        }
    };
    std::visit(Visitor{context}, value);
}

// The C entry point for every function registered by create_function; the user data is the
// ScalarFunction allocated there. Arguments are copied into SqlValues, so the function never
// handles SQLite's own pointers.
void call_function(sqlite3_context *context, int count, sqlite3_value **values)
{
    const auto *function = static_cast<const Database::ScalarFunction *>(sqlite3_user_data(context));
    try {
        std::vector<SqlValue> arguments;
        arguments.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            arguments.push_back(value_from(values[i]));
        }
        // Both the call and the conversion of its result stay inside the try block, as either may
        // throw.
        set_result(context, (*function)(arguments));
    } catch (const std::bad_alloc &) {
        // bad_alloc derives from std::exception, so this handler has to come first for SQLite to
        // report out of memory rather than an ordinary error.
        sqlite3_result_error_nomem(context);
    } catch (const std::exception &error) {
        // No exception may unwind through SQLite's C frames.
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "application function failed", -1);
    }
}

void destroy_function(void *function) { delete static_cast<Database::ScalarFunction *>(function); }

}  // namespace

// ---- Statement -----------------------------------------------------------------------------

Statement::Statement(Statement &&other) noexcept
    : database_(std::exchange(other.database_, nullptr)), statement_(std::exchange(other.statement_, nullptr))
{
}

// The statement held so far is finalized first, or it would leak and keep its connection from
// really closing. Finalizing null does nothing, so an empty or moved-from target needs no test.
Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(statement_);
        database_ = std::exchange(other.database_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

// A Statement owns its statement but not the connection. It may still outlive the Database,
// because close() leaves the connection allocated until its last statement is finalized.
Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::fail(int code) const
{
    throw SqliteError(message_of(database_, code), extended_code_of(database_, code));
}

// Parameters count from 1, so index 0 ends here with SQLITE_RANGE. Binding to a statement that has
// been stepped and not reset fails too, with SQLITE_MISUSE.
void Statement::check_bind(int code) const
{
    if (code != SQLITE_OK) {
        fail(code);
    }
}

void Statement::bind_int64(int index, std::int64_t value) { check_bind(sqlite3_bind_int64(statement_, index, value)); }

void Statement::bind(int index, double value) { check_bind(sqlite3_bind_double(statement_, index, value)); }

void Statement::bind(int index, std::string_view text)
{
    // Explicit length: the text may hold NUL characters and need not be terminated.
    check_bind(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLITE_STATIC stores only the pointer. The characters must stay in place and unchanged until the
// parameter is bound again, the bindings are cleared or the statement is finalized; reset() alone
// does not let go of them.
void Statement::bind_unowned(int index, std::string_view text)
{
    check_bind(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::bind(int index, const QString &text)
{
    // The converted bytes need to last only for this call, since the overload below copies them. A
    // null QString is bound as empty text, not as NULL.
    const QByteArray utf8 = text.toUtf8();
    bind(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void Statement::bind(int index, const QByteArray &blob)
{
    bind_blob(index, blob.constData(), static_cast<std::size_t>(blob.size()));
}

void Statement::bind_blob(int index, const void *data, std::size_t size)
{
    // A zero-length blob must stay a blob, not NULL, even with a null data pointer.
    static const char empty = 0;
    check_bind(sqlite3_bind_blob64(statement_, index, data ? data : &empty, size, SQLITE_TRANSIENT));
}

void Statement::bind(int index, std::nullptr_t) { check_bind(sqlite3_bind_null(statement_, index)); }

void Statement::bind(int index, const SqlValue &value)
{
    std::visit([&](const auto &v) { bind(index, v); }, value);
}

// SQLite knows a parameter by its name with the prefix, so a bare "id" is looked up as ":id",
// while "@id" or "$id" is used as given. A name the SQL does not contain throws instead of
// returning 0, which no bind accepts.
int Statement::parameter_index(std::string_view name) const
{
    std::string key(name);
    if (!key.empty() && key[0] != ':' && key[0] != '@' && key[0] != '$' && key[0] != '?') {
        key.insert(key.begin(), ':');
    }
    const int index = sqlite3_bind_parameter_index(statement_, key.c_str());
    if (index == 0) {
        throw SqliteError("no parameter named " + key, SQLITE_RANGE);
    }
    return index;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }

// True means a row is ready for the column readers; false means the statement has finished. Column
// values belong to the current row and must be read before the next step or reset.
bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The statement's error is in the connection; reset so that it can run again.
    const std::string message = message_of(database_, code);
    // Message and code are both taken before the reset, which is itself a call on the connection
    // and may change what it reports.
    const int extended = extended_code_of(database_, code);
    sqlite3_reset(statement_);
    throw SqliteError(message, extended);
}

// Runs the statement to its end and discards the rows. After step() has returned false, calling
// this starts the statement again, since SQLite resets a finished one by itself.
void Statement::execute()
{
    while (step()) {
    }
}

// Bound values survive a reset, so a loop need only rebind what changes. The returned code repeats
// the error of the last step, which step() has already thrown, and is therefore ignored.
void Statement::reset() { sqlite3_reset(statement_); }

void Statement::clear_bindings() { sqlite3_clear_bindings(statement_); }

int Statement::column_count() const { return sqlite3_column_count(statement_); }

std::string Statement::column_name(int column) const
{
    const char *name = sqlite3_column_name(statement_, column);
    return name ? name : "";
}

int Statement::column_type(int column) const { return sqlite3_column_type(statement_, column); }

bool Statement::column_is_null(int column) const { return column_type(column) == SQLITE_NULL; }

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(statement_, column); }

// NULL and empty text both come back as an empty string; column_is_null tells them apart, and must
// be asked first, as reading text may convert the value in place.
std::string Statement::column_text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    // The byte count comes after the text conversion, as SQLite asks.
    const int bytes = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

// Unlike column_text, this keeps the difference: NULL gives a null QString, and empty text gives
// an empty one that is not null.
QString Statement::column_qstring(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    const int bytes = sqlite3_column_bytes(statement_, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

// SQLite returns a null pointer for NULL and for a zero-length blob, so both give an empty array
// here; column_type separates them.
QByteArray Statement::column_blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(statement_, column));
    const int bytes = sqlite3_column_bytes(statement_, column);
    return data ? QByteArray(data, bytes) : QByteArray();
}

SqlValue Statement::column_value(int column) const { return value_from(sqlite3_column_value(statement_, column)); }

// ---- Database ------------------------------------------------------------------------------

SchemaFunctionError::SchemaFunctionError(int extended_code, CodeLocation where)
    : SqliteError("The file's schema calls functions; no file this program writes does.", extended_code,
                  std::move(where))
{
}

Database::Database(const QString &path, OpenMode mode) { open(path, mode); }

Database::Database(Database &&other) noexcept
    : database_(std::exchange(other.database_, nullptr)),
      deferred_function_arguments_(std::exchange(other.deferred_function_arguments_, -1))
{
}

// The saved function limit belongs to the connection and has to move with it. Statements prepared
// earlier hold the SQLite handle rather than this object, so they go on working after the move.
Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        database_ = std::exchange(other.database_, nullptr);
        deferred_function_arguments_ = std::exchange(other.deferred_function_arguments_, -1);
    }
    return *this;
}

Database::~Database() { close(); }

void Database::fail(int code) const
{
    throw SqliteError(message_of(database_, code), extended_code_of(database_, code));
}

void Database::require_open() const
{
    // SQLite's own misuse checks are compiled in only with its API armour; without them a
    // call on a closed connection would dereference null.
    if (!database_) {
        throw SqliteError("Cannot operate on a closed database.", SQLITE_MISUSE);
    }
}

std::string file_uri(const QString &path)
{
    static const char digits[] = "0123456789ABCDEF";
    // An empty authority, so that a path beginning with two slashes stays a path.
    const QByteArray name = path.toUtf8();
    std::string uri = name.startsWith('/') ? "file://" : "file:";
    for (const char c : name) {
        // Where char is signed, a byte above 0x7F would be negative and give a negative index into
        // digits. As unsigned, the two bytes of "é" become %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("/-._~", c) != nullptr;
        // strchr also finds the terminator of its list, so a zero byte would count as plain
        // without the second test.
        if (plain && byte != 0) {
            uri += c;
        } else {
            uri += '%';
            uri += digits[byte >> 4];
            uri += digits[byte & 15];
        }
    }
    return uri;
}

// Only read_write_create carries SQLITE_OPEN_CREATE. The other modes fail when the file is
// missing, and open_with takes the absent flag as its sign to hold back function calls.
void Database::open(const QString &path, OpenMode mode)
{
    int flags = 0;
    switch (mode) {
    case OpenMode::read_write_create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::read_write:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::read_write_not_through_links:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
        break;
    case OpenMode::read_only:
        flags = SQLITE_OPEN_READONLY;
        break;
    }
    std::string name = path.toUtf8().toStdString();
    // Should SQLite be built to read URIs everywhere, a relative "file:..." name would be
    // taken as one; "./" keeps it a file name.
    if (name.compare(0, 5, "file:") == 0) {
        name.insert(0, "./");
    }
    open_with(name, flags);
}

// The caller supplies an already escaped URI, and its flags must include the access mode; whether
// they contain SQLITE_OPEN_CREATE also decides if the function limit applies.
void Database::open_uri(const std::string &uri, int flags) { open_with(uri, flags | SQLITE_OPEN_URI); }

// Any connection already held is closed first, and database_ is set only on success, so a failed
// open leaves the object closed.
void Database::open_with(const std::string &name, int flags)
{
    close();
    // Every connection passes here, so the layer is SQLite's default before the first opens.
    long_path_vfs();
    sqlite3 *database = nullptr;
    int code = sqlite3_open_v2(name.c_str(), &database, flags, nullptr);
    // The second attempt uses the same name and flags and replaces code, so the failure branch
    // below serves both attempts.
    if (code == SQLITE_OK && needs_stock_vfs(database)) {
        sqlite3_close_v2(database);
        database = nullptr;
        code = sqlite3_open_v2(name.c_str(), &database, flags, stock_vfs()->zName);
    }
    if (code != SQLITE_OK) {
        const std::string message = message_of(database, code);
        const int extended = extended_code_of(database, code);
        // SQLite usually hands out a connection even when opening fails. It must be closed here,
        // after the message has been copied from it.
        sqlite3_close_v2(database);
        throw SqliteError(message, extended);
    }
    database_ = database;
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, default_busy_timeout_ms);
    // A file that was there before may be anyone's. With no function call allowed, its
    // schema cannot load with one: SQLite then never evaluates one as it reads the
    // statistics table while loading, nor later as it reads, checks or writes rows.
    if ((flags & SQLITE_OPEN_CREATE) == 0) {
        // sqlite3_limit returns the limit it replaces: if that was 100, the field holds 100 until
        // load_schema_first puts it back. A value of -1 means that nothing is waiting.
        deferred_function_arguments_ = sqlite3_limit(database_, SQLITE_LIMIT_FUNCTION_ARG, 0);
    }
}

// Runs before the caller's SQL is compiled, because that SQL may itself call functions and would
// fail under the limit. Once it has succeeded, later calls return at the first test.
void Database::load_schema_first()
{
    if (deferred_function_arguments_ < 0) {
        return;
    }
    sqlite3_stmt *statement = nullptr;
    // Compiling any query on sqlite_master makes SQLite read the whole schema; the query itself is
    // never stepped.
    const int code = sqlite3_prepare_v2(database_, "SELECT 1 FROM sqlite_master", -1, &statement, nullptr);
    sqlite3_finalize(statement);
    if (code != SQLITE_OK) {
        // The limit stays: loaded again without it, the same schema would run its calls.
        if (std::strstr(sqlite3_errmsg(database_), "too many arguments on function") != nullptr) {
            throw SchemaFunctionError(extended_code_of(database_, code));
        }
        // Other failures, such as a locked file, also leave the limit and the saved value in
        // place, so the next exec or prepare tries the load again.
        fail(code);
    }
    sqlite3_limit(database_, SQLITE_LIMIT_FUNCTION_ARG, std::exchange(deferred_function_arguments_, -1));
}

void Database::close() noexcept
{
    if (database_) {
        // close_v2 defers the real close until the last statement is finalized.
        sqlite3_close_v2(database_);
        database_ = nullptr;
    }
    // Otherwise a later open could inherit a value saved from the connection just closed.
    deferred_function_arguments_ = -1;
}

// Each statement runs before the next is compiled, so a later one may use a table that an earlier
// one creates. When one fails, those before it keep their effect unless a transaction encloses
// them.
void Database::exec(std::string_view sql)
{
    require_open();
    load_schema_first();
    // sqlite3_exec needs a terminated string; run the statements one by one instead.
    const char *tail = sql.data();
    const char *end = sql.data() + sql.size();
    while (tail < end) {
        sqlite3_stmt *statement = nullptr;
        const char *next = nullptr;
        const int code =
            sqlite3_prepare_v2(database_, tail, checked_size(static_cast<std::size_t>(end - tail)), &statement, &next);
        if (code != SQLITE_OK) {
            fail(code);
        }
        if (!statement) {  // only whitespace or comments were left
            break;
        }
        // The temporary Statement finalizes the handle even when execute() throws.
        Statement(database_, statement).execute();
        tail = next;
    }
}

// Only the first statement in sql is compiled; text after it is ignored. Use exec for several
// statements.
Statement Database::prepare(std::string_view sql)
{
    require_open();
    load_schema_first();
    sqlite3_stmt *statement = nullptr;
    const int code = sqlite3_prepare_v2(database_, sql.data(), checked_size(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(code);
    }
    // SQLite reports success with no statement when the text is empty or holds only comments.
    if (!statement) {
        throw SqliteError("no SQL statement", SQLITE_MISUSE);
    }
    return Statement(database_, statement);
}

// Returns the first column of the first row. No row at all gives nullptr, just as a NULL in that
// column does.
SqlValue Database::scalar(std::string_view sql)
{
    Statement statement = prepare(sql);
    if (!statement.step()) {
        return nullptr;
    }
    SqlValue value = statement.column_value(0);
    // Stepping on to the end lets the statement complete and raises any late error. The value has
    // to be copied before this, as stepping invalidates the row.
    statement.execute();
    return value;
}

std::int64_t Database::last_insert_rowid() const
{
    require_open();
    return sqlite3_last_insert_rowid(database_);
}

std::int64_t Database::changes() const
{
    require_open();
    return sqlite3_changes64(database_);
}

// Replaces the default set by open_with; zero or less makes a locked database fail at once instead
// of waiting.
void Database::set_busy_timeout(int milliseconds)
{
    require_open();
    sqlite3_busy_timeout(database_, milliseconds);
}

namespace {
std::int64_t integer_of(const SqlValue &value)
{
    if (const auto *integer = std::get_if<std::int64_t>(&value)) {
        return *integer;
    }
    return 0;
}
}  // namespace

int Database::busy_timeout() { return static_cast<int>(integer_of(scalar("PRAGMA busy_timeout"))); }

std::int32_t Database::application_id()
{
    return static_cast<std::int32_t>(integer_of(scalar("PRAGMA application_id")));
}

void Database::set_application_id(std::int32_t id)
{
    // Pragmas take no bound parameters; an integer printed here cannot inject anything.
    exec("PRAGMA application_id = " + std::to_string(id));
}

std::int32_t Database::user_version() { return static_cast<std::int32_t>(integer_of(scalar("PRAGMA user_version"))); }

void Database::set_user_version(std::int32_t version) { exec("PRAGMA user_version = " + std::to_string(version)); }

// An arguments value of -1 accepts any number of them. Pass deterministic only when equal
// arguments always give equal results, because SQLite may then reuse one result for several calls.
void Database::create_function(const std::string &name, int arguments, ScalarFunction function, bool deterministic)
{
    require_open();
    auto *owned = new ScalarFunction(std::move(function));
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // SQLite owns `owned` from here: it calls destroy_function on failure and on replacement.
    const int code = sqlite3_create_function_v2(database_, name.c_str(), arguments, flags, owned, call_function,
                                                nullptr, nullptr, destroy_function);
    if (code != SQLITE_OK) {
        fail(code);
    }
}

// SQLite turns autocommit off between BEGIN and the end of the transaction. A closed connection
// answers false instead of throwing.
bool Database::in_transaction() const { return database_ && sqlite3_get_autocommit(database_) == 0; }

// ---- Transaction ---------------------------------------------------------------------------

Transaction::Transaction(Database &database, Mode mode) : database_(database)
{
    switch (mode) {
    case Mode::deferred:
        database_.exec("BEGIN DEFERRED");
        break;
    case Mode::immediate:
        database_.exec("BEGIN IMMEDIATE");
        break;
    case Mode::exclusive:
        database_.exec("BEGIN EXCLUSIVE");
        break;
    }
    // If BEGIN throws, the constructor does not finish and the destructor never runs, so a failed
    // nested BEGIN cannot roll back the transaction already open.
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; SQLite has already undone what it could.
        }
    }
}

void Transaction::commit()
{
    if (!active_) {
        throw SqliteError("cannot commit - no transaction is active", SQLITE_ERROR);
    }
    database_.exec("COMMIT");
    // Cleared only after COMMIT succeeds. If it fails, for example because another connection
    // holds a lock, the caller may try again, and otherwise the destructor rolls back.
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_) {
        return;
    }
    // Cleared before ROLLBACK runs, so that if it throws the destructor does not try a second
    // time.
    active_ = false;
    // Some errors (a full disk, an interrupt) end the transaction inside SQLite already.
    if (database_.in_transaction()) {
        database_.exec("ROLLBACK");
    }
}

// ---- Schemas from elsewhere ----------------------------------------------------------------

std::optional<std::string> computed_schema_part(Database &connection)
{
    std::vector<std::string> tables;
    {
        Statement rows = connection.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table'");
        while (rows.step()) {
            const QString sql = rows.column_qstring(1).trimmed();
            // Asked for its columns, a virtual table would be connected: that runs its module.
            if (sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
                return "The table " + rows.column_text(0) + " is not a stored table.";
            }
            tables.push_back(rows.column_text(0));
        }
    }
    // An ordinary column has hidden 0; generated columns have 2 or 3.
    Statement columns = connection.prepare("SELECT name FROM pragma_table_xinfo(?) WHERE hidden <> 0");
    Statement indexes = connection.prepare("SELECT name, partial FROM pragma_index_list(?)");
    Statement expressions = connection.prepare("SELECT 1 FROM pragma_index_xinfo(?) WHERE cid = -2");
    for (const std::string &table : tables) {
        // The previous table may have left the statement partly run, and SQLite refuses to bind to
        // it until it is reset.
        columns.reset();
        columns.bind(1, table);
        if (columns.step()) {
            return "The column " + table + "." + columns.column_text(0) + " is computed, not stored.";
        }
        indexes.reset();
        indexes.bind(1, table);
        while (indexes.step()) {
            const std::string index = indexes.column_text(0);
            expressions.reset();
            expressions.bind(1, index);
            // A partial index counts as computing because its WHERE clause is evaluated for each
            // row written.
            if (indexes.column_int64(1) != 0 || expressions.step()) {
                return "The index " + index + " computes its entries.";
            }
        }
    }
    return std::nullopt;
}

}  // namespace veldran
