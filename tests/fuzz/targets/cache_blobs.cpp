// One blob of the seed cache file replaced by the input, then the file loaded and every
// part of it read. The first byte picks the blob (bit 7 set: the rest is stored as it
// is; clear: compressed first, so that the readers behind the inflater are reached), the
// second its row.

#include "fuzz_support.h"

#include "analysis/index/index_blobs.h"
#include "storage/project_fixtures.h"

#include <string_view>

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    static const QByteArray seed = test::file_bytes(fuzz::seed_cache_path());
    static const QString file = fuzz::scratch_path(QStringLiteral("planted.cache"));
    test::write_bytes(file, seed);
    const auto &columns = fuzz::cache_blob_columns();
    const std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
    const QByteArray blob =
        (data[0] & 0x80) != 0 ? fuzz::bytes_of(data + 2, size - 2) : analysis_index::compress_blob(rest);
    fuzz::replace_stored_blob(file, columns[(data[0] & 0x7f) % columns.size()], data[1], blob);
    fuzz::load_whole_cache(file);
    return 0;
}
