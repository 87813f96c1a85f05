// Bytes as a whole word-index cache file: SQLite's reading of it, the checks of its key
// and tables, a load and the reading of every part a lazy load left behind.

#include "fuzz_support.h"

#include "storage/project_fixtures.h"

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzz::scratch_path(QStringLiteral("input.cache"));
    test::write_bytes(file, fuzz::bytes_of(data, size));
    fuzz::load_whole_cache(file);
    return 0;
}
