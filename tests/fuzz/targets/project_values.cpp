// One stored value of the seed project replaced by the input, then the project loaded,
// its clipboard rows both read at once and streamed, and the loaded project saved again
// as the window would. The first byte picks the value, the second its row; the value is
// stored as text, invalid UTF-8 and all.

#include "fuzz_support.h"

#include "storage/project_clipboard_rows.h"
#include "storage/project_fixtures.h"

#include <string_view>

using namespace veldran;
using namespace veldran::storage;

namespace {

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
    static const QByteArray seed = test::file_bytes(fuzz::seed_project_path());
    static const QString file = fuzz::scratch_path(QStringLiteral("planted.veldran"));
    static const QString again = fuzz::scratch_path(QStringLiteral("saved again.veldran"));
    test::write_bytes(file, seed);
    const auto &columns = fuzz::project_value_columns();
    try {
        fuzz::replace_stored_text(file, columns[data[0] % columns.size()], data[1],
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
