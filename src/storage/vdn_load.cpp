// Loading a project: inspection first, a migrated scratch copy for an older schema, then
// every table through one connection. Nothing here writes to the file.

#include "base/sqlite_database.h"
#include "base/utf8.h"
#include "storage/storage_files.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"

#include <QHash>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <unordered_map>

namespace veldran::storage {

namespace {

std::string_view column_bytes(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

QString decode(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())); }

// A stored text that is not UTF-8 would load with replacement characters in it, and the
// next save would keep them: the project is refused instead, naming where the damage lies.
std::string_view checked_utf8(std::string_view bytes, const std::function<std::string()> &where)
{
    if (!utf8::valid(bytes)) {
        throw InvalidVdnError(where() + " holds bytes that are not UTF-8 text.");
    }
    return bytes;
}

std::string quoted(const QString &text) { return "\"" + text.toStdString() + "\""; }

// A line text, reusing the QString of a neighbouring column when the stored bytes are the
// same: a line is usually the previous row's next line and the next row's previous line,
// so most rows decode one text instead of three and the rows share their text data.
class LineDecoder {
public:
    QString decode_line(std::string_view bytes)
    {
        for (Slot &slot : slots_) {
            if (slot.used && slot.bytes.size() == bytes.size() &&
                std::memcmp(slot.bytes.data(), bytes.data(), bytes.size()) == 0) {
                return slot.text;
            }
        }
        Slot &slot = slots_[next_];
        next_ = (next_ + 1) % 3;
        slot.bytes.assign(bytes.data(), bytes.size());
        // A stored empty text is the empty text, not a missing one.
        slot.text = bytes.empty() ? QStringLiteral("") : decode(bytes);
        slot.used = true;
        return slot.text;
    }

private:
    struct Slot {
        std::string bytes;
        QString text;
        bool used = false;
    };
    Slot slots_[3];
    std::size_t next_ = 0;
};

QStringList decode_speaker_codes(std::string_view json)
{
    const ordered_json codes = json_load(json);
    if (!codes.is_array()) {
        throw InvalidVdnError("Stored speaker codes are not a list.");
    }
    QStringList decoded;
    decoded.reserve(static_cast<int>(codes.size()));
    for (const ordered_json &code : codes) {
        if (!code.is_string()) {
            throw InvalidVdnError("Stored speaker codes are not texts.");
        }
        decoded.append(QString::fromStdString(code.get_ref<const std::string &>()));
    }
    return decoded;
}

CorpusTable read_corpus(Database &connection, const QHash<std::int64_t, QString> &file_name_by_id)
{
    Statement select = connection.prepare(
        "SELECT text_file_id, line_number, speaker_codes_json, previous_text, current_text, next_text "
        "FROM transcript_lines ORDER BY text_file_id, line_number");
    sqlite3_stmt *statement = select.handle();
    std::vector<CorpusTable::SegmentPtr> segments;
    // One text's rows at a time, compacted into its segment once the text is read.
    CorpusTable::SegmentColumns columns;
    QString segment_name;
    bool have_segment = false;
    std::int64_t segment_file_id = 0;
    const auto finish_segment = [&]() {
        if (have_segment) {
            segments.push_back(std::make_shared<const CorpusTable::Segment>(segment_name, columns));
            columns = CorpusTable::SegmentColumns();
        }
    };
    // Speaker codes decoded once per distinct stored text; every row gets its own list
    // (QStringList copies on write, so rows never see each other's changes).
    std::unordered_map<std::string, QStringList> codes_cache;
    std::string previous_codes_json;
    QStringList previous_codes;
    bool have_previous_codes = false;
    LineDecoder lines;
    std::int64_t line_number = 0;
    const auto where = [&] { return "Line " + std::to_string(line_number) + " of the text " + quoted(segment_name); };
    const auto line_text = [&](int column) {
        return lines.decode_line(checked_utf8(column_bytes(statement, column), where));
    };
    while (select.step()) {
        const std::int64_t file_id = sqlite3_column_int64(statement, 0);
        if (!have_segment || file_id != segment_file_id) {
            finish_segment();
            have_segment = true;
            segment_file_id = file_id;
            // A line whose text file is gone keeps a missing file name.
            segment_name = file_name_by_id.value(file_id);
        }
        line_number = sqlite3_column_int64(statement, 1);
        columns.line_number.push_back(line_number);

        const std::string_view codes_json = column_bytes(statement, 2);
        if (!have_previous_codes || codes_json != previous_codes_json) {
            std::string key(codes_json);
            auto found = codes_cache.find(key);
            if (found == codes_cache.end()) {
                found = codes_cache.emplace(key, decode_speaker_codes(codes_json)).first;
            }
            previous_codes = found->second;
            previous_codes_json = std::move(key);
            have_previous_codes = true;
        }
        columns.speaker_name.push_back(previous_codes);

        if (sqlite3_column_type(statement, 3) == SQLITE_NULL) {
            columns.pre_line.emplace_back(std::nullopt);
        } else {
            columns.pre_line.emplace_back(line_text(3));
        }
        if (sqlite3_column_type(statement, 4) == SQLITE_NULL) {
            columns.current_line.emplace_back();
        } else {
            columns.current_line.push_back(line_text(4));
        }
        if (sqlite3_column_type(statement, 5) == SQLITE_NULL) {
            columns.next_line.emplace_back(std::nullopt);
        } else {
            columns.next_line.emplace_back(line_text(5));
        }
    }
    finish_segment();
    return CorpusTable::from_segments(std::move(segments));
}

std::string quoted_key(const std::string &key) { return "'" + key + "'"; }

// Reads every table of a validated file of the current schema.
ProjectPayload read_project(const QString &path, bool stream_clipboard)
{
    Database connection = connect_project(path);
    try {
        ProjectPayload payload;
        payload.schema_version = SCHEMA_VERSION;
        QHash<std::int64_t, QString> file_name_by_id;
        {
            Statement select = connection.prepare("SELECT id, display_name FROM text_files ORDER BY sort_order");
            while (select.step()) {
                const QString name =
                    decode(checked_utf8(column_bytes(select.handle(), 1), [] { return std::string("A text name"); }));
                payload.file_names.append(name);
                file_name_by_id.insert(select.column_int64(0), name);
            }
        }
        {
            Statement select = connection.prepare("SELECT code FROM speakers ORDER BY sort_order");
            while (select.step()) {
                payload.speaker_names.append(decode(
                    checked_utf8(column_bytes(select.handle(), 0), [] { return std::string("A speaker code"); })));
            }
        }
        payload.corpus_rows = read_corpus(connection, file_name_by_id);
        {
            Statement select =
                connection.prepare("SELECT kind, display_name, members_json FROM merged_groups ORDER BY sort_order");
            while (select.step()) {
                ordered_json group = json_load(select.column_text(2));
                if (group.is_array()) {
                    group = ordered_json{{"members", std::move(group)}};
                } else if (!group.is_object()) {
                    throw InvalidVdnError("Stored merge group members are neither a list nor a mapping.");
                }
                group["display_name"] = std::string(checked_utf8(
                    column_bytes(select.handle(), 1), [] { return std::string("The name of a merged group"); }));
                const std::string kind = select.column_text(0);
                if (kind == "files") {
                    payload.file_merges.push_back(std::move(group));
                } else if (kind == "speakers") {
                    payload.speaker_merges.push_back(std::move(group));
                } else {
                    throw InvalidVdnError(quoted_key(kind));
                }
            }
        }
        if (stream_clipboard) {
            const SqlValue count = connection.scalar("SELECT COUNT(*) FROM clipboard_rows");
            payload.clipboard_rows = std::make_shared<ProjectClipboardRows>(path, std::get<std::int64_t>(count));
        } else {
            auto rows = std::make_shared<ClipboardRowList>();
            Statement select = connection.prepare("SELECT values_json FROM clipboard_rows ORDER BY row_number");
            while (select.step()) {
                rows->rows().push_back(json_load(select.column_text(0)));
            }
            payload.clipboard_rows = std::move(rows);
        }
        {
            Statement select = connection.prepare("SELECT key, value_json FROM project_state");
            while (select.step()) {
                const std::string key(checked_utf8(column_bytes(select.handle(), 0),
                                                   [] { return std::string("A name in the project's state"); }));
                payload.project_state[key] = json_load(select.column_text(1));
            }
        }
        return payload;
    } catch (...) {
        rethrow_as_invalid_project();
    }
}

ProjectPayload load_current_project(const QString &path, bool stream_clipboard, std::optional<int> inspected_version)
{
    validate_project(path, inspected_version);
    return read_project(path, stream_clipboard);
}

}  // namespace

ProjectPayload load_project(const QString &path, const LoadOptions &options)
{
    return load_project(path, options, SchemaRules());
}

ProjectPayload load_project(const QString &path, const LoadOptions &options, const SchemaRules &rules)
{
    const int version = inspect_project(path, rules);
    if (version == SCHEMA_VERSION) {
        return load_current_project(path, options.stream_clipboard, version);
    }
    const QString migrated = migrate_project_copy(path, version, rules.steps ? *rules.steps : migrations());
    try {
        // The copy goes when this call returns, so its clipboard rows are read now.
        ProjectPayload payload = load_current_project(migrated, false, std::nullopt);
        payload.upgraded_from = version;
        remove_quietly(migrated);
        return payload;
    } catch (...) {
        remove_quietly(migrated);
        throw;
    }
}

}  // namespace veldran::storage
