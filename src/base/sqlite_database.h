#pragma once

// SQLite through its C API behind small RAII classes. Every connection waits up to
// 5000 ms for a lock another connection holds; transactions are explicit (BEGIN/COMMIT,
// rolled back when a Transaction goes out of scope uncommitted); values reach SQL only as
// bound parameters, and text is bound with its byte length so that a NUL inside it
// survives. Paths are passed as file names, never pasted into a URI, so "?", "#" and "%"
// in a folder name cannot change what is opened.

#include "base/error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace veldran {

// An SQLite failure. what() is SQLite's own message, the text Python's sqlite3 showed;
// result_code() is the primary code (SQLITE_BUSY, SQLITE_READONLY...), extended_code()
// the extended one.
class SqliteError : public Error {
public:
    SqliteError(const std::string &message, int extended_code, CodeLocation where = current_location())
        : Error(message, std::move(where)), extended_code_(extended_code)
    {
    }
    const char *type_name() const noexcept override { return "SqliteError"; }
    int result_code() const noexcept { return extended_code_ & 0xFF; }
    int extended_code() const noexcept { return extended_code_; }

private:
    int extended_code_;
};

// An existing database whose schema calls a function anywhere: in a column's generated value
// or default, a check, an index, a view or a trigger. No schema this program writes calls one,
// and SQLite works such a value out as it reads, checks or writes a row (even as the schema
// loads: the statistics table is read then), so a file of a few kilobytes could cost any
// amount of time and memory. Raised instead of loading such a schema at all.
class SchemaFunctionError : public SqliteError {
public:
    explicit SchemaFunctionError(int extended_code, CodeLocation where = current_location());
    const char *type_name() const noexcept override { return "SchemaFunctionError"; }
};

// One SQL value: NULL, INTEGER, REAL, TEXT (UTF-8) or BLOB.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, QByteArray>;

class Statement {
public:
    Statement() = default;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    bool is_valid() const noexcept { return statement_ != nullptr; }
    sqlite3_stmt *handle() const noexcept { return statement_; }

    // Parameters are numbered from 1, as in SQLite.
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    void bind(int index, T value)
    {
        bind_int64(index, static_cast<std::int64_t>(value));
    }
    void bind(int index, double value);
    void bind(int index, std::string_view text);
    void bind(int index, const std::string &text) { bind(index, std::string_view(text)); }
    void bind(int index, const char *text) { bind(index, std::string_view(text)); }
    void bind(int index, const QString &text);
    void bind(int index, const QByteArray &blob);  // a BLOB, never text
    void bind(int index, std::nullptr_t);
    void bind(int index, const SqlValue &value);
    void bind_int64(int index, std::int64_t value);
    // Text bound without a copy: it must stay as it is until the parameter is bound
    // again or the statement is gone, which saves a copy a row when many rows are
    // inserted from one buffer.
    void bind_unowned(int index, std::string_view text);
    void bind_blob(int index, const void *data, std::size_t size);
    void bind_null(int index) { bind(index, nullptr); }

    // By name: ":name", "@name" or "$name"; a bare "name" means ":name". Throws
    // SqliteError (SQLITE_RANGE) for a name the statement does not have.
    template <class T>
    void bind(std::string_view name, T &&value)
    {
        bind(parameter_index(name), std::forward<T>(value));
    }
    int parameter_index(std::string_view name) const;
    int parameter_count() const;

    // Runs one step: true when a row is ready, false when done. Throws SqliteError.
    bool step();
    // Steps to the end (statements without rows).
    void execute();
    // Ready to run again; bindings stay unless cleared.
    void reset();
    void clear_bindings();

    int column_count() const;
    std::string column_name(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int column_type(int column) const;
    bool column_is_null(int column) const;
    std::int64_t column_int64(int column) const;
    double column_double(int column) const;
    std::string column_text(int column) const;  // full byte length, NULs included
    QString column_qstring(int column) const;
    QByteArray column_blob(int column) const;
    SqlValue column_value(int column) const;  // keeps the stored type

private:
    friend class Database;
    Statement(sqlite3 *database, sqlite3_stmt *statement) : database_(database), statement_(statement) {}
    [[noreturn]] void fail(int code) const;
    void check_bind(int code) const;

    sqlite3 *database_ = nullptr;
    sqlite3_stmt *statement_ = nullptr;
};

// A "file:" URI naming `path` with every byte that could change its meaning escaped, and
// no query: a caller appends its "?..." parameters.
std::string file_uri(const QString &path);

// A connection to a file that already exists (any mode that does not create) loads the
// file's schema with function calls refused, as its first statement is prepared here: a
// schema that calls one raises SchemaFunctionError, then and at every later statement.
class Database {
public:
    enum class OpenMode {
        read_write_create,             // the default: opens or creates
        read_write,                    // the file must exist
        read_write_not_through_links,  // the same, and no part of the path may be a link
        read_only,                     // writes fail with SQLITE_READONLY
    };

    static constexpr int default_busy_timeout_ms = 5000;

    Database() = default;
    explicit Database(const QString &path, OpenMode mode = OpenMode::read_write_create);
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    // Opens a file by name. ":memory:" and "" (a private temporary database) keep their
    // SQLite meaning; any other path is a plain file name, as long as the system allows
    // (see base/sqlite_long_paths.h).
    void open(const QString &path, OpenMode mode = OpenMode::read_write_create);
    // For callers that need URI parameters: the URI is passed as given, with
    // SQLITE_OPEN_URI added to the flags (SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE...).
    // file_uri() makes one of a path.
    void open_uri(const std::string &uri, int flags);
    // Closes the connection; statements still alive keep it until they are destroyed.
    void close() noexcept;
    bool is_open() const noexcept { return database_ != nullptr; }
    sqlite3 *handle() const noexcept { return database_; }

    // Runs one or more statements without parameters (schema scripts, pragmas).
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    // The first column of the first row, or NULL when there is no row.
    SqlValue scalar(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;  // rows changed by the last INSERT, UPDATE or DELETE

    void set_busy_timeout(int milliseconds);
    int busy_timeout();  // as SQLite reports it

    std::int32_t application_id();
    void set_application_id(std::int32_t id);
    std::int32_t user_version();
    void set_user_version(std::int32_t version);

    // An application-defined scalar SQL function. `arguments` is the number of arguments
    // (-1: any). An exception thrown by the function becomes an SQL error carrying its
    // message. Registering the same name and arity again replaces the earlier function.
    using ScalarFunction = std::function<SqlValue(const std::vector<SqlValue> &arguments)>;
    void create_function(const std::string &name, int arguments, ScalarFunction function, bool deterministic = true);

    // Whether a transaction is open on this connection.
    bool in_transaction() const;

private:
    void open_with(const std::string &name, int flags);
    [[noreturn]] void fail(int code) const;
    void require_open() const;
    void load_schema_first();

    sqlite3 *database_ = nullptr;
    // The limit on function arguments to put back once the schema has loaded without a
    // call; negative once it has, or for a file this connection may have created.
    int deferred_function_arguments_ = -1;
};

// The first part of the connection's schema that SQLite computes as it reads or writes rows,
// as a sentence ("The column t.c is computed, not stored."), or nothing: a virtual table, a
// generated column, an index on an expression or over some rows only. For a file from
// someone else, asked before a row is checked or read.
std::optional<std::string> computed_schema_part(Database &connection);

class Transaction {
public:
    enum class Mode { deferred, immediate, exclusive };

    // BEGIN [DEFERRED|IMMEDIATE|EXCLUSIVE].
    explicit Transaction(Database &database, Mode mode = Mode::deferred);
    // Rolls back unless committed; never throws.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool active() const noexcept { return active_; }

private:
    Database &database_;
    bool active_ = false;
};

}  // namespace veldran
