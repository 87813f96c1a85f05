/*
 * Builds two deterministic names from byte-exact text. The corpus path serialises files, speakers
 * and row count into compact JSON, then hashes those UTF-8 bytes; a refused identity passes
 * through as no signature. The cache path writes the key's policy as JSON by hand and puts a
 * shortened hash of it in the file name. No state is kept between calls, so equal inputs give
 * equal names, and any change to the serialised bytes changes the hashes.
 */
#include "window/concordance/word_index_identity.h"

#include "base/code_point_text.h"
#include "base/python_json.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QCryptographicHash>

#include <algorithm>

namespace veldran::window {

namespace {

bool is_hex_digest(const QString &text)
{
    if (text.size() != 64) {
        return false;
    }
    // Compares ASCII ranges directly, because QChar's own digit test also accepts digits of other
    // scripts. Upper case passes here and is lowered by the caller.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t unit = c.unicode();
        return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
    });
}

std::string utf8_of(const QString &text) { return text.toUtf8().toStdString(); }

QString sha256_hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

std::optional<QByteArray> corpus_identity_text(const std::vector<CorpusIdentityFile> &files,
                                               const QStringList &speaker_codes, std::int64_t rows)
{
    if (rows <= 0) {
        return std::nullopt;
    }
    ordered_json file_array = ordered_json::array();
    for (const CorpusIdentityFile &file : files) {
        const QString hash = py::strip(file.content_sha256);
        if (!is_hex_digest(hash)) {
            // One unusable hash rejects the whole corpus, so no identity is made from only some of
            // its files.
            return std::nullopt;
        }
        // Files keep the caller's order, unlike speakers: the same files listed in another order
        // give a different signature.
        file_array.push_back(ordered_json::array({utf8_of(file.name), utf8_of(hash.toLower())}));
    }
    std::vector<std::u32string> folded;
    folded.reserve(static_cast<size_t>(speaker_codes.size()));
    for (const QString &code : speaker_codes) {
        // Folding comes before sorting, so codes "B" and "a" become "a", "b". Codes that fold
        // alike stay as repeated entries.
        folded.push_back(unicode::casefold(code_points_of(code)));
    }
    // Code-point order, as the stored signatures were made; UTF-16 order differs for
    // characters beyond the BMP.
    std::sort(folded.begin(), folded.end());
    ordered_json speaker_array = ordered_json::array();
    for (const std::u32string &code : folded) {
        speaker_array.push_back(utf8_of(qstring_from_code_points(code)));
    }
    ordered_json identity = ordered_json::object();
    // Members are written in insertion order, so reordering these three assignments would change
    // every signature.
    identity["files"] = std::move(file_array);
    identity["speakers"] = std::move(speaker_array);
    identity["rows"] = rows;
    py::DumpOptions options = py::DumpOptions::compact();
    options.ensure_ascii = false;
    return QByteArray::fromStdString(py::dumps(identity, options));
}

std::optional<QString> corpus_signature(const std::vector<CorpusIdentityFile> &files, const QStringList &speaker_codes,
                                        std::int64_t rows)
{
    const std::optional<QByteArray> text = corpus_identity_text(files, speaker_codes, rows);
    if (!text) {
        return std::nullopt;
    }
    return sha256_hex(*text);
}

QByteArray word_index_policy_text(const analysis_index::CacheKey &key)
{
    QByteArray text("[");
    // Starts at 1 to leave out the revision: a key of (7, true, 2) gives [true,2].
    for (size_t position = 1; position < key.size(); ++position) {
        if (position > 1) {
            text += ',';
        }
        const analysis_index::CacheKeyValue &value = key[position];
        if (value.kind == analysis_index::CacheKeyValue::Kind::boolean) {
            text += value.truth() ? "true" : "false";
        } else {
            text += QByteArray::number(static_cast<qlonglong>(value.value));
        }
    }
    text += ']';
    return text;
}

QString word_index_cache_file_name(const QString &project_digest, const analysis_index::CacheKey &key)
{
    // The revision is not part of the hashed text, so keys differing only in it share one file
    // name.
    return QStringLiteral("word-") + project_digest + QLatin1Char('-') +
           sha256_hex(word_index_policy_text(key)).left(16) + QStringLiteral(".sqlite3");
}

}  // namespace veldran::window
