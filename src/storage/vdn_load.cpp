// Loading a project: inspection first, a migrated scratch copy for an older schema, then
// every table through one connection. Nothing here writes to the file.

#include "analysis/index/parallel_items.h"
#include "base/progress_meter.h"
#include "base/sqlite_database.h"
#include "base/utf8.h"
#include "storage/storage_files.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"

#include <QHash>

#include <sqlite3.h>

#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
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

// One text's rows as stored, copied out of SQLite on the reading thread and decoded into
// its segment on any thread.
struct StoredText {
    QString name;
    std::vector<qint64> line_numbers;
    // Each row's speaker codes, previous, current and next line, one after another.
    std::string bytes;
    std::vector<std::size_t> ends;       // four a row: where each cell ends in `bytes`
    std::vector<unsigned char> missing;  // a row's bits: previous, current, next line null
    CorpusTable::SegmentPtr segment;
    std::exception_ptr failure;
};

constexpr const char *LINE_OF_NO_TEXT_MESSAGE =
    "A transcript line of the project belongs to no text file or has no number.";

constexpr int row_cells = 4;
constexpr unsigned char no_previous = 1;
constexpr unsigned char no_current = 2;
constexpr unsigned char no_next = 4;

void add_stored_row(StoredText &text, sqlite3_stmt *statement)
{
    // A word or a fraction where the number belongs would be read as another number, and the
    // next save would store that.
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER || sqlite3_column_type(statement, 1) != SQLITE_INTEGER) {
        throw InvalidVdnError(LINE_OF_NO_TEXT_MESSAGE);
    }
    // The rows come in line order, so a number stored twice comes twice in a row.
    const std::int64_t line_number = sqlite3_column_int64(statement, 1);
    if (!text.line_numbers.empty() && text.line_numbers.back() == line_number) {
        throw InvalidVdnError(repeated_line_message(text.name, line_number));
    }
    text.line_numbers.push_back(line_number);
    unsigned char missing = 0;
    for (int column = 2; column < 2 + row_cells; ++column) {
        if (column > 2 && sqlite3_column_type(statement, column) == SQLITE_NULL) {
            missing |= static_cast<unsigned char>(1u << (column - 3));
        } else {
            const std::string_view cell = column_bytes(statement, column);
            text.bytes.append(cell.data(), cell.size());
        }
        text.ends.push_back(text.bytes.size());
    }
    text.missing.push_back(missing);
}

// The segment of a text's stored rows; a cell that cannot be read stops it at that row,
// as reading row after row would.
void decode_stored_text(StoredText &text)
{
    CorpusTable::SegmentColumns columns;
    const std::size_t rows = text.line_numbers.size();
    columns.speaker_name.reserve(rows);
    columns.pre_line.reserve(rows);
    columns.current_line.reserve(rows);
    columns.next_line.reserve(rows);
    // Speaker codes decoded once per distinct stored text; every row gets its own list
    // (QStringList copies on write, so rows never see each other's changes).
    std::unordered_map<std::string_view, QStringList> codes_cache;
    std::string_view previous_codes_json;
    QStringList previous_codes;
    bool have_previous_codes = false;
    LineDecoder lines;
    std::size_t row = 0;
    const auto where = [&] {
        return "Line " + std::to_string(text.line_numbers[row]) + " of the text " + quoted(text.name);
    };
    const auto cell = [&](int index) {
        const std::size_t at = row * row_cells + static_cast<std::size_t>(index);
        const std::size_t begin = at == 0 ? 0 : text.ends[at - 1];
        return std::string_view(text.bytes).substr(begin, text.ends[at] - begin);
    };
    const auto line_text = [&](int index) { return lines.decode_line(checked_utf8(cell(index), where)); };
    try {
        for (; row < rows; ++row) {
            const std::string_view codes_json = cell(0);
            if (!have_previous_codes || codes_json != previous_codes_json) {
                auto found = codes_cache.find(codes_json);
                if (found == codes_cache.end()) {
                    found = codes_cache.emplace(codes_json, decode_speaker_codes(codes_json)).first;
                }
                previous_codes = found->second;
                previous_codes_json = codes_json;
                have_previous_codes = true;
            }
            columns.speaker_name.push_back(previous_codes);
            const unsigned char missing = text.missing[row];
            if (missing & no_previous) {
                columns.pre_line.emplace_back(std::nullopt);
            } else {
                columns.pre_line.emplace_back(line_text(1));
            }
            if (missing & no_current) {
                columns.current_line.emplace_back();
            } else {
                columns.current_line.push_back(line_text(2));
            }
            if (missing & no_next) {
                columns.next_line.emplace_back(std::nullopt);
            } else {
                columns.next_line.emplace_back(line_text(3));
            }
        }
        columns.line_number = std::move(text.line_numbers);
        text.segment = std::make_shared<const CorpusTable::Segment>(text.name, columns);
    } catch (...) {
        text.failure = std::current_exception();
    }
    text.bytes = std::string();
    text.ends = std::vector<std::size_t>();
    text.missing = std::vector<unsigned char>();
}

// The name of the text a stored line belongs to. A line of no listed text is refused as one
// of no text at all: opened, it would show without a source and fail every later save.
QString stored_text_name(const QHash<std::int64_t, QString> &file_name_by_id, std::int64_t file_id)
{
    const auto found = file_name_by_id.constFind(file_id);
    if (found == file_name_by_id.constEnd()) {
        throw InvalidVdnError(LINE_OF_NO_TEXT_MESSAGE);
    }
    return found.value();
}

// The rows are stepped through here while other threads decode and compact each text
// already read. The first failure in row order is raised, as reading row after row would
// raise it.
CorpusTable read_corpus(Database &connection, const QHash<std::int64_t, QString> &file_name_by_id,
                        ProgressMeter *progress)
{
    const ProgressSpan texts_read_span{progress};
    qint64 texts_read = 0;
    Statement select = connection.prepare(
        "SELECT text_file_id, line_number, speaker_codes_json, previous_text, current_text, next_text "
        "FROM transcript_lines ORDER BY text_file_id, line_number");
    sqlite3_stmt *statement = select.handle();
    StoredText filling;
    std::int64_t filling_id = 0;
    bool have_filling = false;
    bool finished = false;
    std::exception_ptr read_failure;
    const auto make = [&](StoredText &text) {
        if (finished) {
            return false;
        }
        try {
            while (select.step()) {
                const std::int64_t file_id = sqlite3_column_int64(statement, 0);
                if (have_filling && file_id != filling_id) {
                    texts_read_span.report(++texts_read, file_name_by_id.size());
                    text = std::move(filling);
                    filling = StoredText();
                    filling.name = stored_text_name(file_name_by_id, file_id);
                    filling_id = file_id;
                    add_stored_row(filling, statement);
                    return true;
                }
                if (!have_filling) {
                    have_filling = true;
                    filling_id = file_id;
                    filling.name = stored_text_name(file_name_by_id, file_id);
                }
                add_stored_row(filling, statement);
            }
        } catch (...) {
            // The rows read before the failure are still decoded: a fault among them
            // comes first.
            read_failure = std::current_exception();
        }
        finished = true;
        texts_read_span.report(1, 1);
        if (!have_filling) {
            return false;
        }
        text = std::move(filling);
        return true;
    };
    const std::size_t helpers = std::min<std::size_t>(analysis_index::usable_cores(), 8) - 1;
    std::deque<StoredText> texts;
    if (helpers == 0) {
        for (StoredText text; make(text); text = StoredText()) {
            decode_stored_text(text);
            texts.push_back(std::move(text));
        }
    } else {
        texts = analysis_index::pipelined_items<StoredText>(make, decode_stored_text, helpers);
    }
    std::vector<CorpusTable::SegmentPtr> segments;
    segments.reserve(texts.size());
    for (StoredText &text : texts) {
        if (text.failure) {
            std::rethrow_exception(text.failure);
        }
        segments.push_back(std::move(text.segment));
    }
    if (read_failure) {
        std::rethrow_exception(read_failure);
    }
    return CorpusTable::from_segments(std::move(segments));
}

std::string quoted_key(const std::string &key) { return "'" + key + "'"; }

// Reads every table of a validated file of the current schema, through `connection`.
ProjectPayload read_project(Database &connection, const QString &path, const LoadOptions &options)
{
    try {
        ProjectPayload payload;
        payload.schema_version = SCHEMA_VERSION;
        QHash<std::int64_t, QString> file_name_by_id;
        {
            Statement select = connection.prepare("SELECT id, display_name FROM text_files ORDER BY sort_order");
            // A file the program wrote cannot hold a nameless text or one name twice; a project
            // that did would open, and then every save that touched its corpus would fail.
            QHash<QString, QString> names_by_key;
            while (select.step()) {
                if (sqlite3_column_type(select.handle(), 0) == SQLITE_NULL ||
                    sqlite3_column_type(select.handle(), 1) == SQLITE_NULL) {
                    throw InvalidVdnError("A text file of the project has no name.");
                }
                const QString name =
                    decode(checked_utf8(column_bytes(select.handle(), 1), [] { return std::string("A text name"); }));
                const QString key = ascii_folded(name);
                if (const auto earlier = names_by_key.constFind(key); earlier != names_by_key.constEnd()) {
                    throw InvalidVdnError(repeated_name_message("text file", *earlier, name));
                }
                names_by_key.insert(key, name);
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
        payload.corpus_rows = read_corpus(connection, file_name_by_id, options.progress);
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
        if (options.stream_clipboard) {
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

ProjectPayload load_current_project(const QString &path, const LoadOptions &options,
                                    std::optional<int> inspected_version)
{
    validate_project(path, inspected_version);
    Database connection = connect_project(path);
    return read_project(connection, path, options);
}

// The rows are read while the file is checked; the check's refusal comes first, so a
// damaged file is refused as such even when its rows read without an error.
ProjectPayload load_while_inspecting(ProjectInspection &inspection, const QString &path, const LoadOptions &options)
{
    ProjectPayload payload;
    try {
        // Read only, so that nothing is written to the file (such as a journal's rollback)
        // before the check has passed.
        std::optional<Database> connection;
        try {
            connection.emplace(inspection.connect());
        } catch (...) {
            rethrow_as_invalid_project();
        }
        check_tables(*connection);
        payload = read_project(*connection, path, options);
    } catch (...) {
        inspection.finish();
        throw;
    }
    inspection.finish();
    return payload;
}

ProjectPayload load_inspected(const QString &path, const LoadOptions &options, const SchemaRules &rules)
{
    ProjectInspection inspection(path, rules, options.cancel_requested);
    const int version = inspection.version();
    if (version == SCHEMA_VERSION) {
        return load_while_inspecting(inspection, path, options);
    }
    inspection.finish();
    const QString migrated = migrate_project_copy(path, version, rules.steps ? *rules.steps : migrations());
    try {
        // The copy goes when this call returns, so its clipboard rows are read now.
        LoadOptions listed = options;
        listed.stream_clipboard = false;
        ProjectPayload payload = load_current_project(migrated, listed, std::nullopt);
        payload.upgraded_from = version;
        remove_quietly(migrated);
        return payload;
    } catch (...) {
        remove_quietly(migrated);
        throw;
    }
}

}  // namespace

ProjectPayload load_project(const QString &path, const LoadOptions &options)
{
    return load_project(path, options, SchemaRules());
}

ProjectPayload load_project(const QString &path, const LoadOptions &options, const SchemaRules &rules)
{
    try {
        return load_inspected(path, options, rules);
    } catch (const ProjectLoadCancelled &) {
        throw;
    } catch (...) {
        // Stopped part way, SQLite reports an interrupt, which says nothing of the file.
        if (options.cancel_requested && options.cancel_requested()) {
            throw ProjectLoadCancelled(LOAD_CANCELLED_MESSAGE);
        }
        throw;
    }
}

}  // namespace veldran::storage
