#pragma once

// What the fuzz targets share: a scratch folder of the process's own for the readers that
// take a path, the small project and word-index cache file that some targets plant their
// bytes into, and the reading a target does once its input is in place.

#include "analysis/index/word_index_cache_key.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The entry point of every target; libFuzzer or the replay program calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace veldran {
class CorpusTable;
}

namespace veldran::fuzz {

QByteArray bytes_of(const std::uint8_t *data, std::size_t size);

// A path in a folder made owner-only for this process on first use and removed at exit.
QString scratch_path(const QString &name);

// Written once per process; callers copy the file before changing it.
QString seed_project_path();

// Three texts with speaker codes, a comment, an apostrophe form and numbers.
CorpusTable seed_corpus();
QStringList seed_text_names();
// The cache of seed_corpus with spans and source records, so every table has rows.
QString seed_cache_path();
analysis_index::CacheKey seed_cache_key();
QString seed_cache_signature();

// A column of a stored table that holds outside bytes once the file is damaged.
struct StoredColumn {
    const char *table;
    const char *column;
};
const std::vector<StoredColumn> &cache_blob_columns();
const std::vector<StoredColumn> &project_value_columns();

// Stores `value` (a blob) or `text` in the column of one row, picked by `row_choice`
// among the table's rows; a table without rows is left alone.
void replace_stored_blob(const QString &file, const StoredColumn &column, std::size_t row_choice,
                         const QByteArray &value);
void replace_stored_text(const QString &file, const StoredColumn &column, std::size_t row_choice,
                         std::string_view text);

// Imports the file as the window does, problems report and speaker codes included; the
// errors an import may raise are expected.
void import_file(const QString &path);
// Loads a cache file under the seed's key and reads every part a lazy load left behind.
void load_whole_cache(const QString &path);

}  // namespace veldran::fuzz
