// One blob of the seed cache file replaced by the input, then the file loaded and every
// part of it read. The first byte picks the blob (bit 7 set: the rest is stored as it
// is; clear: compressed first, so that the readers behind the inflater are reached), the
// second its row.

#include "fuzz_support.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"
#include "base/sqlite_database.h"

#include <QFile>

#include <string>
#include <string_view>
#include <vector>

using namespace veldran;
using namespace veldran::analysis_index;

namespace {

struct Column {
    const char *table;
    const char *column;
};

const Column blob_columns[] = {
    {"files", "counts"},          {"files", "speakers"},       {"files", "speaker_counts"},
    {"candidates", "file_names"}, {"spans", "offsets"},        {"sources", "source_text"},
    {"sources", "line_starts"},   {"sources", "line_numbers"}, {"sources", "speaker_starts"},
    {"sources", "speaker_names"}, {"sources", "token_starts"}, {"sources", "token_ends"},
};
constexpr std::size_t column_count = sizeof(blob_columns) / sizeof(blob_columns[0]);

void plant(const QString &file, const Column &column, std::size_t row_choice, const QByteArray &blob)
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
    update.bind(1, blob);
    update.bind(2, rowids[row_choice % rowids.size()]);
    update.execute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    static const QByteArray seed = fuzz::read_file(fuzz::seed_cache_path());
    static const QString file = fuzz::scratch_path(QStringLiteral("planted.cache"));
    fuzz::write_file(file, seed);
    const Column &column = blob_columns[(data[0] & 0x7f) % column_count];
    const std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
    const QByteArray blob = (data[0] & 0x80) != 0 ? fuzz::bytes_of(data + 2, size - 2) : compress_blob(rest);
    plant(file, column, data[1], blob);

    const auto index = CorpusWordIndex::load(file, fuzz::seed_cache_key(), fuzz::seed_cache_signature());
    if (index) {
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->ensure_all_partitions();
        index->candidate_lists_readable();
    }
    return 0;
}
