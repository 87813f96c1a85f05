/*
 * Writes a whole project payload into an open database, in an order set by the ids the later rows
 * refer to: text file and speaker names go in first, their ids are read back, and only then are
 * the corpus lines and the file-to-speaker links inserted. Speaker codes found only in the corpus
 * are added between those steps. Merge groups, clipboard rows and project state refer to none of
 * these ids, so they have a function of their own that can also replace them alone. No function
 * here opens a transaction, so an exception leaves the rows already written for the caller to roll
 * back.
 */
#include "storage/vdn_writer.h"

#include "base/ordered_map.h"
#include "base/sqlite_database.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"

#include <QHash>

#include <sqlite3.h>

#include <cstdint>
#include <utility>

namespace veldran::storage {

namespace {

// SQLite reports a clash on a primary key under a different extended code from one on a UNIQUE
// constraint, so both are tested. Other constraint failures, such as NOT NULL, are not duplicates.
bool is_unique_violation(const SqliteError &error)
{
    return error.extended_code() == SQLITE_CONSTRAINT_UNIQUE || error.extended_code() == SQLITE_CONSTRAINT_PRIMARYKEY;
}

std::string quoted(const QString &text) { return "\"" + text.toStdString() + "\""; }

// Which earlier entry a refused name collides with, for a message that names both.
[[noreturn]] void refuse_duplicate_name(const QStringList &names, int index, bool fold_case, const char *what,
                                        std::exception_ptr cause)
{
    const QString &name = names.at(index);
    const QString key = fold_case ? ascii_folded(name) : name;
    for (int earlier = 0; earlier < index; ++earlier) {
        const QString &other = names.at(earlier);
        if ((fold_case ? ascii_folded(other) : other) != key) {
            continue;
        }
        throw InvalidVdnError(repeated_name_message(what, other, name), cause);
    }
    // No earlier name in the list explains the clash, so the database's own error goes up
    // unchanged.
    std::rethrow_exception(cause);
}

// Inserts names with their positions, one statement per name.
void insert_names(Database &connection, const char *sql, const QStringList &names, bool fold_case, const char *what)
{
    // The position in the list, from 0, becomes the sort order. Whether two names clash is decided
    // by the table; fold_case only steers the search for the earlier name to put in the message,
    // so it has to match the table's own comparison.
    Statement insert = connection.prepare(sql);
    for (int index = 0; index < names.size(); ++index) {
        insert.bind(1, names.at(index).isNull() ? QStringLiteral("") : names.at(index));
        insert.bind(2, index);
        try {
            insert.execute();
        } catch (const SqliteError &error) {
            if (!is_unique_violation(error)) {
                throw;
            }
            refuse_duplicate_name(names, index, fold_case, what, std::current_exception());
        }
        // SQLite accepts no new bindings on a statement that has been stepped until it is reset.
        insert.reset();
    }
}

// The query must give the text first and the id second. If a text came twice, the later row's id
// would win.
QHash<QString, std::int64_t> read_ids(Database &connection, const char *sql)
{
    QHash<QString, std::int64_t> ids;
    Statement select = connection.prepare(sql);
    while (select.step()) {
        ids.insert(select.column_qstring(0), select.column_int64(1));
    }
    return ids;
}

// The codes of one distinct speaker value, its JSON text and, once every code is stored,
// the speakers' ids.
struct SpeakerValue {
    QStringList codes;
    std::string json;
    std::vector<std::int64_t> ids;
};

// Multiplying one half keeps swapped pairs apart: where std::hash returns the number itself, (1,
// 2) gives 1000001 and (2, 1) gives 2000007, while a plain XOR would give 3 for both.
struct PairHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t> &pair) const noexcept
    {
        return std::hash<std::int64_t>()(pair.first) * 1000003u ^ std::hash<std::int64_t>()(pair.second);
    }
};

// The view borrows the array's bytes, so it is valid only while the array lives unchanged. The
// length comes from the array, so a zero byte within a line does not end it.
std::string_view utf8_view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

void write_payload(Database &connection, const ProjectPayload &payload)
{
    insert_names(connection, "INSERT INTO text_files(display_name, sort_order) VALUES (?, ?)", payload.file_names, true,
                 "text file");
    insert_names(connection, "INSERT INTO speakers(code, sort_order) VALUES (?, ?)", payload.speaker_names, false,
                 "speaker code");
    const QHash<QString, std::int64_t> file_ids = read_ids(connection, "SELECT display_name, id FROM text_files");
    QHash<QString, std::int64_t> speaker_ids = read_ids(connection, "SELECT code, id FROM speakers");

    const CorpusTable &corpus = payload.corpus_rows;

    // Speaker scan: each distinct speaker value once; rows point at their value.
    std::vector<SpeakerValue> values;
    // List order counts in the key: the same two codes in reverse order make a second value.
    QHash<QStringList, std::uint32_t> value_index;
    // Indexed by the row's place in the whole corpus, so both passes must walk the segments in the
    // same order, and row_count() must equal the sum of their sizes.
    std::vector<std::uint32_t> row_value(corpus.row_count());
    QSet<QString> known(speaker_ids.keyBegin(), speaker_ids.keyEnd());
    QStringList missing;
    {
        std::size_t row = 0;
        const QStringList *previous = nullptr;
        std::uint32_t previous_value = 0;
        for (const auto &segment : corpus.segments()) {
            for (std::size_t at = 0; at < segment->size(); ++at) {
                const QStringList &speakers = segment->speaker_name(at);
                // A run of equal speakers costs one lookup. Rows A, A, B, A look up at the first,
                // third and fourth row and yield the indexes 0, 0, 1, 0. The pointer to the last
                // list is used on the next row, so speaker_name() must return a reference that
                // lasts that long.
                if (previous == nullptr || speakers != *previous) {
                    auto found = value_index.constFind(speakers);
                    if (found == value_index.constEnd()) {
                        SpeakerValue value;
                        value.codes = stored_speaker_codes(speakers);
                        value.json = speaker_codes_json(value.codes);
                        for (const QString &code : value.codes) {
                            // Adding the code to the known set at once keeps it from being listed
                            // as missing again by a later value.
                            if (!known.contains(code)) {
                                known.insert(code);
                                missing.append(code);
                            }
                        }
                        // The size before the push is the index the new value is about to take.
                        found = value_index.insert(speakers, static_cast<std::uint32_t>(values.size()));
                        values.push_back(std::move(value));
                    }
                    previous_value = found.value();
                }
                previous = &speakers;
                row_value[row++] = previous_value;
            }
        }
    }
    if (!missing.isEmpty()) {
        // Added speakers sort after the listed ones, in order of first appearance: with three
        // listed, the first two added get 3 and 4.
        const auto next_order = speaker_ids.size();
        Statement insert = connection.prepare("INSERT INTO speakers(code, sort_order) VALUES (?, ?)");
        for (int i = 0; i < missing.size(); ++i) {
            insert.bind(1, missing.at(i));
            insert.bind(2, next_order + i);
            insert.execute();
            insert.reset();
        }
        // The new rows' ids are needed below, where a code absent from the map would silently
        // become id 0.
        speaker_ids = read_ids(connection, "SELECT code, id FROM speakers");
    }
    for (SpeakerValue &value : values) {
        value.ids.reserve(static_cast<std::size_t>(value.codes.size()));
        for (const QString &code : value.codes) {
            value.ids.push_back(speaker_ids.value(code));
        }
    }

    // Line pass: one prepared insert run per row, inside the caller's transaction.
    OrderedMap<std::pair<std::int64_t, std::int64_t>, std::int64_t, PairHash> first_positions;
    {
        Statement insert = connection.prepare(
            "INSERT INTO transcript_lines(text_file_id, line_number, speaker_codes_json, previous_text, current_text, "
            "next_text) VALUES (?, ?, ?, ?, ?, ?)");
        // Counts on across files, which keeps it in step with row_value and makes first positions
        // corpus-wide.
        std::int64_t position = 0;
        for (const auto &segment : corpus.segments()) {
            const QString file_name = segment->file_name.isNull() ? QStringLiteral("") : segment->file_name;
            const auto file = file_ids.constFind(file_name);
            // The lookup is exact, so a segment whose file name differs from the listed one only
            // in case is refused too.
            if (file == file_ids.constEnd()) {
                throw InvalidVdnError("Corpus line refers to missing text file " + quoted(file_name) + ".");
            }
            const std::int64_t file_id = file.value();
            // No value has this index, so each segment's first row registers its speakers. Carried
            // over from the segment before, an equal value would be skipped and this file would
            // lose its link to those speakers.
            std::uint32_t previous_value = UINT32_MAX;
            // A row's previous and next lines are nearly always its neighbours' lines, so
            // each line is encoded once, for its own row and for both neighbours.
            QByteArray previous_bytes;
            QByteArray current_bytes = segment->size() > 0 ? segment->current_line(0).toUtf8() : QByteArray();
            QByteArray following_bytes;
            for (std::size_t i = 0; i < segment->size(); ++i, ++position) {
                following_bytes = i + 1 < segment->size() ? segment->current_line(i + 1).toUtf8() : QByteArray();
                const std::uint32_t value_id = row_value[static_cast<std::size_t>(position)];
                const SpeakerValue &value = values[value_id];
                if (value_id != previous_value) {
                    for (const std::int64_t speaker_id : value.ids) {
                        // Keeps the position already stored for a pair, so a speaker who returns
                        // later in the file does not move it.
                        first_positions.try_emplace(std::make_pair(file_id, speaker_id), position);
                    }
                    previous_value = value_id;
                }
                insert.bind(1, file_id);
                insert.bind(2, segment->line_number(i));
                insert.bind(3, std::string_view(value.json));
                // Three cases: the neighbour's bytes already encoded, a text of the row's own, or
                // NULL when there is none. NULL stays distinct from an empty line.
                if (segment->pre_line_is_previous(i)) {
                    insert.bind(4, utf8_view(previous_bytes));
                } else if (const std::optional<QString> pre_line = segment->pre_line(i)) {
                    insert.bind(4, utf8_view(pre_line->toUtf8()));
                } else {
                    insert.bind(4, nullptr);
                }
                insert.bind(5, utf8_view(current_bytes));
                if (segment->next_line_is_following(i)) {
                    insert.bind(6, utf8_view(following_bytes));
                } else if (const std::optional<QString> next_line = segment->next_line(i)) {
                    insert.bind(6, utf8_view(next_line->toUtf8()));
                } else {
                    insert.bind(6, nullptr);
                }
                try {
                    insert.execute();
                } catch (const SqliteError &error) {
                    if (!is_unique_violation(error)) {
                        throw;
                    }
                    throw InvalidVdnError(repeated_line_message(file_name, segment->line_number(i)),
                                          std::current_exception());
                }
                insert.reset();
                // Shifts the window only after the insert has used all three buffers. For lines a,
                // b, c, the second row sees a, b and c. The previous line must be taken before the
                // current one is overwritten.
                previous_bytes = std::move(current_bytes);
                current_bytes = std::move(following_bytes);
            }
        }
    }
    {
        Statement insert = connection.prepare(
            "INSERT INTO text_file_speakers(text_file_id, speaker_id, first_position) VALUES (?, ?, ?)");
        for (const auto &entry : first_positions) {
            insert.bind(1, entry.first.first);
            insert.bind(2, entry.first.second);
            insert.bind(3, entry.second);
            insert.execute();
            insert.reset();
        }
    }
    write_project_extras(connection, payload, false);
}

// With replace set, the three tables are emptied first, and files, speakers and lines stay as they
// are. Without it, the rows are added to whatever the tables hold.
void write_project_extras(Database &connection, const ProjectPayload &payload, bool replace)
{
    if (replace) {
        connection.exec("DELETE FROM merged_groups");
        connection.exec("DELETE FROM clipboard_rows");
        connection.exec("DELETE FROM project_state");
    }
    {
        Statement insert = connection.prepare(
            "INSERT INTO merged_groups(kind, display_name, sort_order, members_json) VALUES (?, ?, ?, ?)");
        // Runs on through both lists: two file merges take 0 and 1, and the first speaker merge
        // takes 2.
        std::int64_t group_order = 0;
        const std::pair<const char *, const std::vector<ordered_json> *> lists[] = {
            {"files", &payload.file_merges}, {"speakers", &payload.speaker_merges}};
        for (const auto &[kind, groups] : lists) {
            for (const ordered_json &group : *groups) {
                if (!group.is_object()) {
                    throw InvalidVdnError("A merge group is not a mapping.");
                }
                ordered_json stored = ordered_json::object();
                // Only these keys and the members reach the JSON; the display name has its own
                // column, and other keys are dropped. The kind copied here is the group's own,
                // while the column's kind comes from the list it was in.
                for (const char *key : {"id", "name", "kind"}) {
                    const auto found = group.find(key);
                    if (found != group.end()) {
                        stored[key] = *found;
                    }
                }
                const auto members = group.find("members");
                // Absent members are stored as an empty list, but members present as anything
                // else, null included, are refused.
                if (members != group.end() && !members->is_array()) {
                    throw InvalidVdnError("The members of a merge group are not a list.");
                }
                stored["members"] = members != group.end() ? *members : ordered_json::array();
                const auto display_name = group.find("display_name");
                insert.bind(1, kind);
                insert.bind(2, display_name != group.end() ? text_form(*display_name) : QStringLiteral(""));
                insert.bind(3, group_order++);
                insert.bind(4, json_dump(stored));
                insert.execute();
                insert.reset();
            }
        }
    }
    // Without clipboard rows nothing is inserted, so after a replace the table stays empty.
    if (payload.clipboard_rows) {
        Statement insert = connection.prepare("INSERT INTO clipboard_rows(row_number, values_json) VALUES (?, ?)");
        std::int64_t row_number = 0;
        payload.clipboard_rows->for_each([&](const ordered_json &row) {
            insert.bind(1, row_number++);
            insert.bind(2, json_dump(row));
            insert.execute();
            insert.reset();
        });
    }
    // Each top-level key becomes a row with its value as JSON. A state that is not an object, such
    // as null, writes none.
    if (payload.project_state.is_object()) {
        Statement insert = connection.prepare("INSERT INTO project_state(key, value_json) VALUES (?, ?)");
        for (const auto &entry : payload.project_state.items()) {
            insert.bind(1, entry.key());
            insert.bind(2, json_dump(entry.value()));
            insert.execute();
            insert.reset();
        }
    }
}

}  // namespace veldran::storage
