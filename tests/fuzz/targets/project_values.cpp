// One stored value of the seed project replaced by the input, then the project loaded,
// its clipboard rows both read at once and streamed, and the loaded project saved again
// as the window would. The first byte picks the value, the second its row; the value is
// stored as text, invalid UTF-8 and all.

#include "fuzz_support.h"

#include "base/sqlite_database.h"
#include "storage/project_clipboard_rows.h"

#include <QFile>

#include <string>
#include <string_view>
#include <vector>

using namespace veldran;
using namespace veldran::storage;

namespace {

struct Column {
    const char *table;
    const char *column;
};

const Column stored_values[] = {
    {"clipboard_rows", "values_json"},
    {"project_state", "value_json"},
    {"merged_groups", "members_json"},
    {"transcript_lines", "speaker_codes_json"},
    {"transcript_lines", "current_text"},
    {"transcript_lines", "previous_text"},
    {"metadata", "value"},
    {"merged_groups", "display_name"},
    {"text_files", "display_name"},
    {"speakers", "code"},
};
constexpr std::size_t value_count = sizeof(stored_values) / sizeof(stored_values[0]);

void plant(const QString &file, const Column &column, std::size_t row_choice, std::string_view value)
{
    Database database(file);
    std::vector<std::int64_t> rowids;
    Statement rows = database.prepare(std::string("SELECT rowid FROM ") + column.table + " ORDER BY rowid");
    while (rows.step()) {
        rowids.push_back(rows.column_int64(0));
    }
    if (rowids.empty()) {
        return;
    }
    Statement update =
        database.prepare(std::string("UPDATE ") + column.table + " SET " + column.column + " = ? WHERE rowid = ?");
    update.bind(1, value);
    update.bind(2, rowids[row_choice % rowids.size()]);
    update.execute();
}

void read_rows(ProjectPayload &payload)
{
    if (payload.clipboard_rows) {
        payload.clipboard_rows->for_each([](const ordered_json &) {});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    static const QByteArray seed = fuzz::read_file(fuzz::seed_project_path());
    static const QString file = fuzz::scratch_path(QStringLiteral("planted.veldran"));
    static const QString again = fuzz::scratch_path(QStringLiteral("saved again.veldran"));
    fuzz::write_file(file, seed);
    try {
        plant(file, stored_values[data[0] % value_count], data[1],
              std::string_view(reinterpret_cast<const char *>(data + 2), size - 2));
    } catch (const Error &) {
        // A constraint of the table refused the value: nothing to load.
        return 0;
    }
    try {
        ProjectPayload loaded = load_project(file);
        read_rows(loaded);
        save_project(again, loaded);
        LoadOptions streaming;
        streaming.stream_clipboard = true;
        ProjectPayload streamed = load_project(file, streaming);
        read_rows(streamed);
        if (streamed.clipboard_rows) {
            streamed.clipboard_rows->close();
        }
    } catch (const Error &) {
    }
    return 0;
}
