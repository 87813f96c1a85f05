#pragma once

// The names under which a word index is kept on disk: the corpus signature, which says
// whether a stored index still fits the corpus without reading any transcript, and the
// cache file name of a project and token policy. Both are byte-exact texts, so they are
// pure functions of what the window holds.

#include "analysis/index/word_index_cache_key.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace veldran::window {

// One row of the text files list: the name it is identified by and its stored content
// hash as found in the import metadata (not yet checked).
struct CorpusIdentityFile {
    QString name;
    QString content_sha256;
};

// The identity text {"files":[[name,hash],...],"speakers":[...],"rows":N}, compact, with
// non-ASCII characters written as themselves. Hashes are stripped and lower-cased; codes
// are case-folded and sorted by code point. None when a hash is not exactly 64
// hexadecimal digits after stripping, or when the corpus has no rows.
std::optional<QByteArray> corpus_identity_text(const std::vector<CorpusIdentityFile> &files,
                                               const QStringList &speaker_codes, std::int64_t rows);

// The lower-case hexadecimal SHA-256 of the identity text, or none without one.
std::optional<QString> corpus_signature(const std::vector<CorpusIdentityFile> &files, const QStringList &speaker_codes,
                                        std::int64_t rows);

// The key's policy (its elements after the revision) as a compact JSON array:
// [false,false,true,true,true,1]. An empty key gives [].
QByteArray word_index_policy_text(const veldran::analysis_index::CacheKey &key);

// "word-" + project digest + "-" + the first 16 hexadecimal digits of the SHA-256 of the
// policy text + ".sqlite3".
QString word_index_cache_file_name(const QString &project_digest, const veldran::analysis_index::CacheKey &key);

}  // namespace veldran::window
