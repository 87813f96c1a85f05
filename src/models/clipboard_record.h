#pragma once

// The clipboard's fixed record, the normalisation every input goes through, and the
// deduplication key. The key is the SHA-256 of the record's compact JSON array; rows copied
// inside SQLite build the same text with json_array and hash it with veldran_sha256, so a
// row has one key whichever way it enters the store, and old project files are re-keyed.

#include "base/python_json.h"
#include "base/sqlite_database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <variant>

namespace veldran::models {

// No value, an integer, a real or a text: the token fields as the concordance gives them.
using ClipboardValue = SqlValue;

struct ClipboardRecord {
    std::array<QString, 6> values;  // Speaker, Left Context, Token, Right Context, Source, Line
    ClipboardValue token_start;
    ClipboardValue token_end;
    ClipboardValue token_full;
    int token_open_ended = 0;
    QString token_tooltip;
    QString dedupe_key;
    std::int64_t estimated_bytes = 0;

    friend bool operator==(const ClipboardRecord &a, const ClipboardRecord &b);
    friend bool operator!=(const ClipboardRecord &a, const ClipboardRecord &b) { return !(a == b); }
};

// A record with the store's id before it (or, while a project file's rows are paged, the
// saved row number + 1).
struct StoredClipboardRow {
    std::int64_t id = 0;
    ClipboardRecord record;
};

// A keyed record is a JSON object with any of the keys "values", "token_start",
// "token_end", "token_full", "token_open_ended", "token_tooltip", "dedupe_key" and
// "estimated_bytes"; a clipboard record is taken as it is.
using ClipboardInput = std::variant<ordered_json, ClipboardRecord>;

// The names of the record's fields, which are also the store's columns.
extern const std::array<const char *, 13> RECORD_COLUMNS;

// The 13-field record of one input. Throws JsonError when "values" is not an array or
// "estimated_bytes" is neither a number nor integer text.
ClipboardRecord normalized_record(const ClipboardInput &input);
ClipboardRecord normalized_record(const ordered_json &keyed);

// The fields normalized_record gives a keyed record whose texts are all ASCII, kept in
// UTF-8 rather than in QStrings: its six values, tooltip and key one after another in
// `texts`, `starts` holding where each begins and, last, where the key ends.
struct Utf8RecordFields {
    std::array<std::size_t, 9> starts{};
    ClipboardValue token_start;
    ClipboardValue token_end;
    ClipboardValue token_full;
    int token_open_ended = 0;
    std::int64_t estimated_bytes = 0;
};

// The same record as normalized_record(keyed), its texts appended to `texts`, and true;
// false, with `texts` as it was, for a record with a text outside ASCII or a value other
// than a text where a text goes, which normalized_record is left to take. Throws what
// normalized_record throws.
bool normalized_ascii_record(const ordered_json &keyed, std::string &texts, Utf8RecordFields &fields);

// sha256 of json.dumps([*values, start, end, full], ensure_ascii=False, separators=(",", ":")).
QString record_key(const QStringList &values, const ClipboardValue &token_start = nullptr,
                   const ClipboardValue &token_end = nullptr, const ClipboardValue &token_full = nullptr);
QString record_key(const std::array<QString, 6> &values, const ClipboardValue &token_start,
                   const ClipboardValue &token_end, const ClipboardValue &token_full);

// 768 + 2 per code point of the six values, the full token and the tooltip.
std::int64_t estimated_record_bytes(const ClipboardRecord &record);

// The number of code points of a text, as Python's len() and SQLite's length() count.
std::int64_t code_point_count(const QString &text);

// Python's str() of a JSON value as a saved row holds it: null is "", 12.0 stays "12.0",
// true is "True", lists and objects in their repr.
QString python_text_of(const ordered_json &value);

// A cell's value as a keyed record holds it: none for an invalid or null value, booleans,
// reals and texts as they are, anything Python's int() takes as an integer, else its text.
ordered_json json_of_variant(const QVariant &value);
// Conversions between the loose JSON values of saved rows and SQL values.
ClipboardValue clipboard_value_of(const ordered_json &value);
ordered_json json_of(const ClipboardValue &value);

// The digest SQLite's veldran_sha256 computes: str(x or "") as UTF-8, in lower-case hex.
QString sha256_hex(const QByteArray &bytes);
void register_veldran_sha256(Database &database);

}  // namespace veldran::models
