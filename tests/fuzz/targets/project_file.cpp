// Bytes as a whole project file: inspection, validation, migration of an older schema on
// a scratch copy, the load, and the clipboard rows streamed from the file.

#include "fuzz_support.h"

#include "storage/project_clipboard_rows.h"
#include "storage/project_fixtures.h"

using namespace veldran;
using namespace veldran::storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzz::scratch_path(QStringLiteral("input.veldran"));
    test::write_bytes(file, fuzz::bytes_of(data, size));
    try {
        LoadOptions streaming;
        streaming.stream_clipboard = true;
        ProjectPayload loaded = load_project(file, streaming);
        if (loaded.clipboard_rows) {
            loaded.clipboard_rows->for_each([](const ordered_json &) {});
            loaded.clipboard_rows->close();
        }
    } catch (const Error &) {
    }
    return 0;
}
