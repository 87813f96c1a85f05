#pragma once

// What the fuzz targets share: a scratch folder of the process's own for the readers that
// take a path, and the small project and word-index cache file that some targets plant
// their bytes into.

#include "analysis/index/word_index_cache_key.h"
#include "storage/vdn_storage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The entry point of every target; libFuzzer or the replay program calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace veldran::fuzz {

QByteArray bytes_of(const std::uint8_t *data, std::size_t size);

// A path in a folder made owner-only for this process on first use and removed at exit.
QString scratch_path(const QString &name);
// Replaces the file's contents with `bytes`.
void write_file(const QString &path, const QByteArray &bytes);
QByteArray read_file(const QString &path);

// Three texts with speaker codes, a comment, an apostrophe form and numbers.
CorpusTable seed_corpus();
storage::ProjectPayload seed_payload();
// Written once per process; callers copy the file before changing it.
QString seed_project_path();

// The cache of seed_corpus with spans and source records, so every table has rows.
QString seed_cache_path();
analysis_index::CacheKey seed_cache_key();
QString seed_cache_signature();
// The names of seed_corpus's texts, in order.
QStringList seed_text_names();

}  // namespace veldran::fuzz
