/*
 * Builds the inputs of the clipboard tests at three levels: single rows as keyed JSON, rows stored
 * in a small SQLite file, and records read back from a ClipboardTableModel. The row builders rest
 * on keyed_row, so cells and token offsets are laid out in one way, and numbered_row derives its
 * cells from an index, which lets a test know in advance which rows are equal. The readers go the
 * other way and walk the model by global row number, whatever page it shows.
 */
#pragma once

// Clipboard records and saved project rows for the clipboard tests.

#include "base/item_roles_and_limits.h"
#include "base/python_json.h"
#include "base/sqlite_database.h"
#include "models/clipboard_table_model.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace veldran::test {

// The token arguments default to JSON null, so a row without offsets still carries all three keys.
inline ordered_json keyed_row(const QStringList &values, ordered_json start = nullptr, ordered_json end = nullptr,
                              ordered_json full = nullptr)
{
    ordered_json keyed = ordered_json::object();
    ordered_json array = ordered_json::array();
    for (const QString &value : values)
        array.push_back(value.toStdString());
    keyed["values"] = array;
    keyed["token_start"] = std::move(start);
    keyed["token_end"] = std::move(end);
    keyed["token_full"] = std::move(full);
    return keyed;
}

// Row i of a simple clipboard: ("S", "left", "w<i>", "right", "f.txt", "<i>").
inline ordered_json numbered_row(int i)
{
    return keyed_row({"S", "left", QStringLiteral("w%1").arg(i), "right", "f.txt", QString::number(i)}, i, i + 1);
}

// Equal indices give equal rows: numbered_rows(3800, 1200) holds rows 3800 to 4999, and a count of
// 0 gives an empty vector.
inline std::vector<models::ClipboardInput> numbered_rows(int first, int count)
{
    std::vector<models::ClipboardInput> rows;
    for (int i = first; i < first + count; ++i)
        rows.emplace_back(numbered_row(i));
    return rows;
}

// A file holding only a project's clipboard table, as the model reads it.
inline QString write_saved_rows(const QString &path, const std::vector<std::string> &values_json)
{
    // The path must not hold this table yet, since the CREATE has no IF NOT EXISTS.
    Database database(path);
    database.exec("CREATE TABLE clipboard_rows (row_number INTEGER PRIMARY KEY, values_json TEXT NOT NULL)");
    Transaction transaction(database);
    Statement insert = database.prepare("INSERT INTO clipboard_rows (row_number, values_json) VALUES (?, ?)");
    // Row numbers start at 0, and each string is stored as given, without being parsed.
    for (size_t i = 0; i < values_json.size(); ++i) {
        insert.bind(1, static_cast<std::int64_t>(i));
        insert.bind(2, values_json[i]);
        insert.execute();
        // SQLite takes new bindings only after a reset of the executed statement.
        insert.reset();
    }
    transaction.commit();
    return path;
}

inline std::string current_form(const QStringList &values, ordered_json start = nullptr, ordered_json end = nullptr,
                                ordered_json full = nullptr)
{
    // The ordered JSON keeps insertion order, so the order of these assignments is the order of
    // the keys in the text.
    ordered_json row = ordered_json::object();
    ordered_json columns = ordered_json::array();
    for (const QString &name : CLIPBOARD_COLUMNS)
        columns.push_back(name.toStdString());
    row["columns"] = columns;
    row["values"] = keyed_row(values)["values"];
    row["token_start"] = std::move(start);
    row["token_end"] = std::move(end);
    row["token_full"] = std::move(full);
    row["token_open_ended"] = false;
    row["token_tooltip"] = "";
    py::DumpOptions options = py::DumpOptions::compact();
    options.ensure_ascii = false;
    return py::dumps(row, options);
}

// Every row of a clipboard in global order, read through the window.
inline std::vector<models::ClipboardRecord> all_records(models::ClipboardTableModel &model)
{
    std::vector<models::ClipboardRecord> records;
    for (std::int64_t row = 0; row < model.total_row_count(); ++row)
        records.push_back(model._record_at(row)->record);
    return records;
}

inline QStringList tokens_of(models::ClipboardTableModel &model)
{
    QStringList tokens;
    // Index 2 is the third cell, "w<i>" in a numbered row.
    for (const auto &record : all_records(model))
        tokens << record.values[2];
    return tokens;
}

}  // namespace veldran::test
