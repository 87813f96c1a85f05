// The word index's SQLite cache file: saving a whole index, loading it back (lazily in
// the compact form), reading lazily held partitions, and compacting a legacy file.
//
// A cache file may have been copied, damaged or written by someone else, so reading it
// trusts nothing: SQLite runs with its defensive settings, every blob is size-capped
// before it is inflated, every value is checked for its shape, and the data is checked
// against itself (candidate lists against the texts, spans against the counts and texts,
// source offsets against their text). Anything amiss gives no index, never a wrong span.

#include "analysis/index/bundle_reading.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"
#include "analysis/index/parallel_items.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"

#include "base/atomic_file.h"
#include "base/large_array.h"
#include "base/sqlite_database.h"
#include "base/unicode.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace veldran::analysis_index {

namespace {

constexpr const char *creation_script =
    "PRAGMA journal_mode = OFF;\n"
    "PRAGMA synchronous = OFF;\n"
    "CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE TABLE files (file_name TEXT PRIMARY KEY, counts BLOB NOT NULL, speakers BLOB NOT NULL, "
    "speaker_counts BLOB NOT NULL);\n"
    "CREATE TABLE candidates (token TEXT PRIMARY KEY, file_names BLOB NOT NULL);\n"
    "CREATE TABLE spans (token TEXT NOT NULL, file_name TEXT NOT NULL, offsets BLOB NOT NULL, "
    "PRIMARY KEY (token, file_name));\n"
    "CREATE TABLE sources (file_name TEXT PRIMARY KEY, source_text BLOB NOT NULL, line_starts BLOB NOT NULL, "
    "line_numbers BLOB NOT NULL, speaker_starts BLOB NOT NULL, speaker_names BLOB NOT NULL, "
    "token_starts BLOB NOT NULL, token_ends BLOB NOT NULL);\n";

// Names per statement when partitions are read in batches, well inside SQLite's limit on
// bound parameters.
constexpr std::size_t partition_batch = 500;
// Reading at least this many partitions at once first makes a lookup of words by bytes.
constexpr std::size_t few_partitions = 8;

[[noreturn]] void damaged(const char *what) { throw BlobError(what); }

bool table_has_rows(Database &database, const std::string &table)
{
    Statement rows = database.prepare("SELECT 1 FROM " + table + " LIMIT 1");
    return rows.step();
}

// Where a compact file's bundle is: `none` when the file has no bundle row, `blob` with
// its rowid when it holds a blob read in place, `other` when only a query can tell.
struct BundleRow {
    enum class Kind { none, blob, other };
    Kind kind = Kind::other;
    std::int64_t rowid = 0;
};

BundleRow find_bundle_row(Database &database)
{
    try {
        Statement row = database.prepare("SELECT rowid, typeof(file_names) FROM candidates WHERE token = ''");
        if (!row.step()) {
            return {BundleRow::Kind::none, 0};
        }
        if (row.column_text(1) == "blob") {
            return {BundleRow::Kind::blob, row.column_int64(0)};
        }
    } catch (const Error &) {
    }
    return {};
}

// An open handle on one blob, closed however its reading ends.
class BlobHandle {
public:
    BlobHandle(Database &database, std::int64_t rowid)
    {
        if (sqlite3_blob_open(database.handle(), "main", "candidates", "file_names", rowid, 0, &handle_) != SQLITE_OK) {
            close();
        }
    }
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;
    ~BlobHandle() { close(); }
    sqlite3_blob *get() const { return handle_; }
    // Room for the whole blob, not yet read. Faulting in its pages one at a time took a
    // quarter of reading a large one, on the thread its checks wait for: they are marked
    // for huge pages before the read fills them.
    QByteArray room() const
    {
        QByteArray bytes(sqlite3_blob_bytes(handle_), Qt::Uninitialized);
        advise_huge_pages(bytes.data(), static_cast<std::size_t>(bytes.size()));
        return bytes;
    }

private:
    void close()
    {
        if (handle_ != nullptr) {
            sqlite3_blob_close(handle_);
            handle_ = nullptr;
        }
    }
    sqlite3_blob *handle_ = nullptr;
};

// The bundle row's blob, when the file has one. Read through SQLite's blob handle where
// it can be, straight into memory of our own: a read of the whole row would gather the
// blob in SQLite's memory first and copy it again.
std::optional<QByteArray> read_bundle_row(Database &database, const BundleRow &where)
{
    if (where.kind == BundleRow::Kind::none) {
        return std::nullopt;
    }
    if (where.kind == BundleRow::Kind::blob) {
        const BlobHandle handle(database, where.rowid);
        if (handle.get() != nullptr) {
            QByteArray bytes = handle.room();
            if (sqlite3_blob_read(handle.get(), bytes.data(), bytes.size(), 0) == SQLITE_OK) {
                return bytes;
            }
        }
    }
    Statement row = database.prepare("SELECT file_names FROM candidates WHERE token = ''");
    if (!row.step()) {
        return std::nullopt;
    }
    return row.column_blob(0);
}

// The bundle's blob read in pieces while the other cores check its first sections; no
// value, and `bundle` left empty, when the blob cannot be read in place.
std::optional<EarlyChecks> read_bundle_checking(Database &database, std::int64_t rowid,
                                                std::optional<QByteArray> &bundle)
{
    const BlobHandle handle(database, rowid);
    if (handle.get() == nullptr) {
        return std::nullopt;
    }
    QByteArray bytes = handle.room();
    std::optional<EarlyChecks> early =
        fill_bundle_checking(bytes, [&](char *into, std::size_t offset, std::size_t size) {
            return sqlite3_blob_read(handle.get(), into, static_cast<int>(size), static_cast<int>(offset)) == SQLITE_OK;
        });
    if (early) {
        bundle = std::move(bytes);
    }
    return early;
}

// One row of the files table on its way to becoming a resident partition.
struct StoredPartition {
    QString name;
    QByteArray counts_blob;
    QByteArray speaker_counts_blob;
    TextCountsPtr counts;
    SpeakerCountsPtr speaker_counts;
    bool fits = false;
};

// Opens a file for reading as untrusted input: read-only by flag, plain path, defensive.
void open_untrusted(Database &database, const QString &path)
{
    database.open(path, Database::OpenMode::read_only);
    sqlite3 *handle = database.handle();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    database.exec("PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0;");
    // What SQLite works out as it reads a row could make each row of a small file cost any
    // amount of work and memory.
    if (computed_schema_part(database)) {
        damaged("a schema that computes values");
    }
}

// --- Encoding ------------------------------------------------------------------------------

// Each word's JSON string text, quotes included, made once for a save: the count lists
// and candidate lists name the same words over and over. A word that JSON cannot carry
// fails where it is written, as it would be written.
class EncodedWords {
public:
    explicit EncodedWords(const WordTable &words) : starts_(words.size() + 1, 0)
    {
        constexpr std::size_t block = 4096;
        std::vector<std::string> texts((words.size() + block - 1) / block);
        std::vector<std::vector<std::pair<WordId, std::exception_ptr>>> failures(texts.size());
        parallel_items(
            texts.size(),
            [&](std::size_t b) {
                JsonTextWriter json;
                for (std::size_t id = b * block; id < std::min(words.size(), (b + 1) * block); ++id) {
                    const std::size_t before = json.text().size();
                    try {
                        json.string(words.word(static_cast<WordId>(id)));
                    } catch (const BlobError &) {
                        failures[b].emplace_back(static_cast<WordId>(id), std::current_exception());
                        json.text().resize(before);
                    }
                    starts_[id + 1] = json.text().size() - before;
                }
                texts[b] = std::move(json.text());
            },
            usable_cores());
        for (std::size_t id = 0; id < words.size(); ++id) {
            starts_[id + 1] += starts_[id];
        }
        text_.reserve(starts_.back() + copy_step);
        for (std::string &piece : texts) {
            text_ += piece;
            piece = std::string();
        }
        // Bytes after the last word, so that a word is copied a whole step at a time.
        text_.append(copy_step, '\0');
        for (auto &block_failures : failures) {
            failures_.insert(block_failures.begin(), block_failures.end());
        }
    }

    // Words are copied out in steps of this many bytes; each may be read that far past its
    // end.
    static constexpr std::size_t copy_step = 16;

    std::string_view operator[](WordId id) const
    {
        if (!failures_.empty()) {
            const auto failure = failures_.find(id);
            if (failure != failures_.end()) {
                std::rethrow_exception(failure->second);
            }
        }
        return std::string_view(text_).substr(starts_[id], starts_[id + 1] - starts_[id]);
    }

private:
    std::string text_;
    std::vector<std::size_t> starts_;
    std::unordered_map<WordId, std::exception_ptr> failures_;
};

// `bytes` copied to `out` a whole step at a time, inline rather than by a call for a few
// bytes; the end of the copy is returned. Both may be read or written up to a step past
// their end.
char *copy_in_steps(char *out, std::string_view bytes)
{
    constexpr std::size_t step = EncodedWords::copy_step;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        std::memcpy(out + at, bytes.data() + at, step);
    }
    return out + bytes.size();
}

// The [token, count] pairs of a count list, comma-separated, without the enclosing brackets;
// `pair` gives an entry's word and count.
template <typename Counts, typename Pair>
void write_count_pairs(JsonTextWriter &json, const EncodedWords &words, const Counts &counts, Pair pair)
{
    // Written straight into room made for the whole list: appended a piece at a time, the
    // four pieces of every pair cost about a tenth of a save in calls that each copy a few
    // bytes. Room for a pair: ",[", the word, ",", the count, "]".
    constexpr std::size_t step = EncodedWords::copy_step;
    constexpr std::size_t count_room = std::numeric_limits<std::int64_t>::digits10 + 2;
    std::size_t room = step;
    for (const auto &entry : counts) {
        room += words[pair(entry).first].size() + count_room + 4;
    }
    std::string &text = json.text();
    const std::size_t start = text.size();
    text.resize(start + room);
    char *out = text.data() + start;
    bool first = true;
    for (const auto &entry : counts) {
        const auto [word, count] = pair(entry);
        if (!first) {
            *out++ = ',';
        }
        first = false;
        *out++ = '[';
        out = copy_in_steps(out, words[word]);
        *out++ = ',';
        out = std::to_chars(out, out + count_room, static_cast<std::int64_t>(count)).ptr;
        *out++ = ']';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void write_counts(JsonTextWriter &json, const EncodedWords &words, const TextCounts &counts)
{
    json.raw('[');
    write_count_pairs(json, words, counts,
                      [](const WordCount &entry) { return std::pair<WordId, std::int64_t>(entry.word, entry.count); });
    json.raw(']');
}

// The compressed JSON text that `write` writes. Blob after blob on one thread is written
// into the same buffer, so a save pays for fresh memory once per thread rather than once
// per blob; an unusually large buffer is given back afterwards.
template <typename Write>
QByteArray compressed_json(Write write)
{
    constexpr std::size_t kept_capacity = std::size_t{16} << 20;
    thread_local std::string buffer;
    JsonTextWriter json(std::move(buffer));
    write(json);
    QByteArray blob = compress_blob(json.text());
    buffer = std::move(json.text());
    if (buffer.capacity() > kept_capacity) {
        buffer = std::string();
    }
    return blob;
}

QByteArray counts_blob(const EncodedWords &words, const TextCounts *counts)
{
    return compressed_json([&](JsonTextWriter &json) {
        if (counts == nullptr) {
            json.raw("[]");
        } else {
            write_counts(json, words, *counts);
        }
    });
}

QByteArray speakers_blob(const SpeakerSet *speakers)
{
    return compressed_json([&](JsonTextWriter &json) {
        json.raw('[');
        if (speakers != nullptr) {
            bool first = true;
            for (const std::u32string &code : *speakers) {  // ascending by code point already
                if (!first) {
                    json.raw(',');
                }
                first = false;
                json.string(code);
            }
        }
        json.raw(']');
    });
}

QByteArray speaker_counts_blob(const EncodedWords &words, const SpeakerCounts *speaker_counts)
{
    return compressed_json([&](JsonTextWriter &json) {
        json.raw('[');
        if (speaker_counts != nullptr) {
            bool first = true;
            for (const auto &entry : *speaker_counts) {
                json.raw(first ? "[" : ",[");
                first = false;
                json.string(entry.first);
                json.raw(',');
                write_counts(json, words, *entry.second);
                json.raw(']');
            }
        }
        json.raw(']');
    });
}

// The candidate lists' JSON text from `first` to `last`, each entry led by a comma but
// the very first. The lists repeat the same few thousand file names over and over: each
// name's text is made once, found again by the name's shared data. `name_bytes` is about
// how long a name's text is, to make room for the whole text at once.
std::string candidate_text(const EncodedWords &words, const std::vector<const CandidateTable::value_type *> &entries,
                           std::size_t first, std::size_t last, std::size_t name_bytes)
{
    struct NameKey {
        const QChar *data;
        int size;
        bool operator==(const NameKey &other) const { return data == other.data && size == other.size; }
    };
    struct NameHash {
        std::size_t operator()(const NameKey &key) const
        {
            return std::hash<const void *>()(key.data) ^ static_cast<std::size_t>(key.size);
        }
    };
    // A name's text is kept with room to be read a whole copy step past its end; each
    // entry is written straight into room made for it, as the count lists are.
    constexpr std::size_t step = EncodedWords::copy_step;
    struct NameText {
        std::string padded;
        std::size_t size = 0;
    };
    std::unordered_map<NameKey, NameText, NameHash> names;
    std::vector<std::string_view> entry_names;
    // Grown as it is written, the text of a few megabytes would be copied to fresh memory
    // again and again; room a little larger than it needs costs nothing until written.
    std::size_t estimate = 0;
    for (std::size_t i = first; i < last; ++i) {
        estimate += words[entries[i]->first].size() + 6 + entries[i]->second->size() * (name_bytes + 1);
    }
    std::string text;
    text.reserve(estimate + estimate / 8 + step);
    JsonTextWriter name_json;
    for (std::size_t i = first; i < last; ++i) {
        const CandidateTable::value_type &entry = *entries[i];
        const std::string_view word = words[entry.first];
        // "[" or ",[", the word, ",[", the names and their commas, "]]".
        std::size_t room = word.size() + 6 + step;
        entry_names.clear();
        for (const QString &name : *entry.second) {
            auto [found, added] = names.try_emplace(NameKey{name.constData(), name.size()});
            if (added) {
                name_json.text().clear();
                name_json.string(name);
                found->second.size = name_json.text().size();
                found->second.padded = std::move(name_json.text());
                found->second.padded.append(step, '\0');
            }
            entry_names.emplace_back(found->second.padded.data(), found->second.size);
            room += found->second.size + 1;
        }
        const std::size_t start = text.size();
        text.resize(start + room);
        char *out = text.data() + start;
        if (i != 0) {
            *out++ = ',';
        }
        *out++ = '[';
        out = copy_in_steps(out, word);
        *out++ = ',';
        *out++ = '[';
        bool first_name = true;
        for (const std::string_view name : entry_names) {
            if (!first_name) {
                *out++ = ',';
            }
            first_name = false;
            out = copy_in_steps(out, name);
        }
        *out++ = ']';
        *out++ = ']';
        text.resize(static_cast<std::size_t>(out - text.data()));
    }
    return text;
}

// The bundle's JSON text, kept in pieces: it is the largest single piece of memory a save
// needs, and it is compressed without being joined.
class BundleText {
public:
    BundleText(const EncodedWords &words, const CandidateTable &candidates, const CorpusCountMap &totals,
               const std::vector<QString> &file_names)
    {
        // The candidate lists are most of the largest blob of the file: stretches of them
        // are written on several threads.
        std::vector<const CandidateTable::value_type *> entries;
        entries.reserve(candidates.size());
        for (const auto &entry : candidates) {
            entries.push_back(&entry);
        }
        std::size_t name_bytes = 0;
        for (const QString &name : file_names) {
            name_bytes += static_cast<std::size_t>(name.toUtf8().size()) + 2;
        }
        name_bytes = file_names.empty() ? 0 : name_bytes / file_names.size() + 1;
        constexpr std::size_t entries_per_piece = 8192;
        lists_.resize((entries.size() + entries_per_piece - 1) / entries_per_piece);
        parallel_items(
            lists_.size(),
            [&](std::size_t piece) {
                lists_[piece] = candidate_text(words, entries, piece * entries_per_piece,
                                               std::min(entries.size(), (piece + 1) * entries_per_piece), name_bytes);
            },
            usable_cores());
        JsonTextWriter counts;
        write_count_pairs(counts, words, totals,
                          [](const auto &entry) { return std::pair<WordId, std::int64_t>(entry.first, entry.second); });
        counts_ = std::move(counts.text());
    }

    std::vector<std::string_view> pieces() const
    {
        std::vector<std::string_view> text{"{\"candidate_files\":["};
        text.insert(text.end(), lists_.begin(), lists_.end());
        text.insert(text.end(), {"],\"corpus_counts\":[", counts_, "]}"});
        return text;
    }

private:
    std::vector<std::string> lists_;
    std::string counts_;
};

QByteArray bundle_blob(const EncodedWords &words, const CandidateTable &candidates, const CorpusCountMap &totals,
                       const std::vector<QString> &file_names)
{
    return compress_blob_in_sections(BundleText(words, candidates, totals, file_names).pieces(), bundle_section_bytes);
}

std::string policy_text(const CacheKey &policy)
{
    ordered_json array = ordered_json::array();
    for (const CacheKeyValue &value : policy) {
        if (value.kind == CacheKeyValue::Kind::boolean) {
            array.push_back(value.truth());
        } else {
            array.push_back(value.value);
        }
    }
    return py::dumps(array);
}

// The blobs of one files row.
struct FileBlobs {
    QByteArray counts;
    QByteArray speakers;
    QByteArray speaker_counts;
};

// Packed as it is written, not beforehand: a corpus has millions of (word, file) spans,
// and made on the helper threads their blobs were freed by the writer across those
// threads' heaps, a release that went on well after the file was committed and slowed
// every thread allocating meanwhile.
struct SpanBlob {
    std::size_t token;  // into StoredBlobs::span_tokens
    const QString *file_name;
    const SpanArray *array;
};

struct SourceBlobs {
    const QString *file_name;
    const ConcordanceSourceRecord *record;
    QByteArray columns[7];  // source_text .. token_ends
};

// Every row of a cache file but the metadata, in the order they are written.
struct StoredBlobs {
    std::vector<FileBlobs> files;  // by file_order
    QByteArray bundle;
    std::vector<std::string> span_tokens;
    std::vector<SpanBlob> spans;
    std::vector<SourceBlobs> sources;
};

void source_blobs(const ConcordanceSourceRecord &record, QByteArray (&columns)[7])
{
    JsonTextWriter numbers;
    numbers.raw('[');
    for (std::size_t i = 0; i < record.line_numbers.size(); ++i) {
        if (i > 0) {
            numbers.raw(',');
        }
        numbers.integer(record.line_numbers[i]);
    }
    numbers.raw(']');
    JsonTextWriter names;
    names.raw('[');
    for (std::size_t i = 0; i < record.speaker_names.size(); ++i) {
        if (i > 0) {
            names.raw(',');
        }
        names.string(record.speaker_names[i]);
    }
    names.raw(']');
    const TokenArrays tokens = record.token_arrays();
    columns[0] = compress_blob(record.text.to_utf8());
    columns[1] = pack_unsigned(record.line_starts);
    columns[2] = compress_blob(numbers.text());
    columns[3] = pack_unsigned(record.speaker_starts);
    columns[4] = compress_blob(names.text());
    columns[5] = pack_unsigned(*tokens.starts);
    columns[6] = pack_unsigned(*tokens.ends);
}

// --- Decoding ------------------------------------------------------------------------------

// Builds a count map from [token, count] pairs: a repeated token keeps its first place and
// takes the later count. Reused across calls on one thread.
class CountsBuilder {
public:
    void add(WordId word, std::int64_t count)
    {
        if (count < 0 || count > std::numeric_limits<std::uint32_t>::max()) {
            damaged("a count out of range");
        }
        const std::size_t bit = word % 64;
        if (word / 64 >= seen_.size()) {
            seen_.resize(std::max<std::size_t>(word / 64 + 1, seen_.size() * 2), 0);
        }
        std::uint64_t &bits = seen_[word / 64];
        if ((bits >> bit & 1) == 0) {
            bits |= std::uint64_t{1} << bit;
            if (places_mapped_) {
                map_place(word, counts_.size());
            }
            // Set field by field: a braced pair was built in memory by two narrow stores and
            // read back as one wide load, which waits for both (a fifth of reading a list).
            WordCount &entry = counts_.emplace_back();
            entry.word = word;
            entry.count = static_cast<std::uint32_t>(count);
        } else {
            counts_[place_of(word)].count = static_cast<std::uint32_t>(count);
        }
    }
    // The list at its size; the builder keeps its memory for the next one, so that lists
    // are not grown a step at a time.
    TextCountsPtr take()
    {
        forget();
        auto out = std::make_shared<const TextCounts>(counts_.begin(), counts_.end());
        counts_.clear();
        return out;
    }
    void reset()
    {
        forget();
        counts_.clear();
    }

private:
    static constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

    // Where a repeated word sits. Valid lists repeat nothing: the places are only mapped
    // (once per list) when a word comes again.
    std::size_t place_of(WordId word)
    {
        if (!places_mapped_) {
            places_mapped_ = true;
            for (std::size_t i = 0; i < counts_.size(); ++i) {
                map_place(counts_[i].word, i);
            }
        }
        return places_[word];
    }
    void map_place(WordId word, std::size_t place)
    {
        if (word >= places_.size()) {
            places_.resize(std::max<std::size_t>(word + 1, places_.size() * 2), absent);
        }
        places_[word] = static_cast<std::uint32_t>(place);
    }
    void forget()
    {
        for (const WordCount &entry : counts_) {
            seen_[entry.word / 64] = 0;
            if (places_mapped_) {
                places_[entry.word] = absent;
            }
        }
        places_mapped_ = false;
    }

    // One bit per word id: whether the list being read named it.
    std::vector<std::uint64_t> seen_;
    std::vector<std::uint32_t> places_;
    bool places_mapped_ = false;
    TextCounts counts_;
};

CountsBuilder &counts_builder()
{
    thread_local CountsBuilder builder;
    return builder;
}

class Utf8Words;

// Reads [[token, count], ...] into a count map; `word_of` gives the id of a token's UTF-8
// bytes.
template <typename WordOf>
TextCountsPtr read_counts(JsonTextReader &json, WordOf &word_of)
{
    CountsBuilder &builder = counts_builder();
    builder.reset();
    json.expect('[');
    if (json.empty_container(']')) {
        return builder.take();
    }
    thread_local std::string scratch;
    // Every `word_of` decodes a token strictly or finds only a corpus word's bytes, so a
    // compact token is not checked for UTF-8 first: that check cost a twentieth of reading
    // every partition.
    if constexpr (!std::is_same_v<std::remove_const_t<WordOf>, Utf8Words>) {
        do {
            // A token's bytes are used before anything more is read, which may move the
            // window they lie in.
            std::string_view bytes;
            std::int64_t count = 0;
            WordId word = 0;
            if (json.compact_pair_unchecked(bytes, count)) {
                word = word_of(bytes);
            } else {
                json.expect('[');
                word = word_of(json.string_bytes(scratch));
                json.expect(',');
                count = json.integer();
                json.expect(']');
            }
            builder.add(word, count);
        } while (json.next_element(']'));
    } else {
        // Looked up a batch at a time: the slots of a whole batch are fetched from memory
        // together rather than one after another.
        // A token stays where it was read unless it may not last until the batch is looked
        // up; then it is copied to `tokens` and found by its offset there.
        struct Pending {
            const char *data;
            std::size_t offset;
            std::size_t length;
            std::size_t hash;
            std::int64_t count;
        };
        constexpr std::size_t batch = 16;
        Pending pending[batch];
        std::size_t held = 0;
        thread_local std::string tokens;
        tokens.clear();
        const bool copy_tokens = json.window_moves();
        const auto add_pending = [&] {
            for (std::size_t i = 0; i < held; ++i) {
                const char *data = pending[i].data != nullptr ? pending[i].data : tokens.data() + pending[i].offset;
                const std::string_view bytes(data, pending[i].length);
                builder.add(word_of(bytes, pending[i].hash), pending[i].count);
            }
            held = 0;
            tokens.clear();
        };
        do {
            std::string_view bytes;
            std::int64_t count = 0;
            const bool compact = json.compact_pair_unchecked(bytes, count);
            if (!compact) {
                json.expect('[');
                bytes = json.string_bytes(scratch);
            }
            Pending &entry = pending[held];
            // An escaped token was decoded into `scratch`, which the next one reuses.
            const bool copy = copy_tokens || !compact;
            entry.data = copy ? nullptr : bytes.data();
            entry.offset = tokens.size();
            entry.length = bytes.size();
            entry.hash = word_of.prepare(bytes);
            if (copy) {
                tokens.append(bytes);
            }
            if (!compact) {
                json.expect(',');
                count = json.integer();
                json.expect(']');
            }
            entry.count = count;
            if (++held == batch) {
                add_pending();
            }
        } while (json.next_element(']'));
        add_pending();
    }
    return builder.take();
}

// Gives tokens their ids by adding new ones to the table.
struct InternWord {
    WordTable &words;
    WordId operator()(std::string_view bytes) const
    {
        thread_local std::u32string token;
        utf8_into(bytes, token);
        return words.intern(token);
    }
};

// A token the word table does not hold: a partition that names it cannot fit the file.
struct UnknownWord {};

// Gives tokens the ids they already have, without changing the table, so that threads may
// share it.
struct KnownWord {
    const WordTable &words;
    WordId operator()(std::string_view bytes) const
    {
        thread_local std::u32string token;
        utf8_into(bytes, token);
        const std::optional<WordId> id = words.find(token);
        if (!id) {
            throw UnknownWord();
        }
        return *id;
    }
};

// The ids of the corpus words by their UTF-8 bytes, for reading many partitions at once:
// a word that is not a corpus word cannot be in a partition that fits. Reading every
// partition looks up millions of tokens at random; here a word of up to `inline_bytes`
// bytes (nearly every word) is found in the one cache line of its slot, where the word
// table would reach its slot, its string and the string's characters in three places.
// Every corpus word is valid UTF-8, so bytes that are not are never found.
class Utf8Words {
public:
    // `corpus_words`: any table keyed by the corpus words' ids.
    template <typename ByWord>
    Utf8Words(const WordTable &words, const ByWord &corpus_words)
    {
        std::vector<WordId> ids;
        ids.reserve(corpus_words.size());
        for (const auto &entry : corpus_words) {
            ids.push_back(entry.first);
        }
        std::size_t capacity = 16;
        while (capacity * 3 < ids.size() * 4) {
            capacity *= 2;
        }
        // Faulted in here, on one thread: the placing threads faulting in pages of one
        // mapping all at once took three times as long.
        slots_.assign(capacity, Slot());
        mask_ = capacity - 1;
        long_words_.resize(words.size());
        // The words' bytes and hashes are made on every thread, a block of words each, and
        // each thread places its block's words at once: a slot is claimed by swapping its id
        // from free, so threads that collide go on probing as one thread would.
        constexpr std::size_t block = 4096;
        blocks_.resize((ids.size() + block - 1) / block);
        // Each block is made in locals and moved to its place before it is placed:
        // neighbouring blocks' strings and vectors share cache lines, and their sizes,
        // written at every word by different threads, made the lines bounce between cores
        // (four times slower).
        const auto encode = [&](std::size_t b) {
            std::string bytes;
            // Each word's hash and where its bytes end.
            std::vector<std::pair<std::size_t, std::size_t>> block_ends;
            // The table and the block's ids are reached through locals: a write to `bytes`
            // may alias anything, so what the closure holds would be read again at every
            // word, from a cache line the calling thread writes to.
            const WordTable *const table = &words;
            const WordId *const block_ids = ids.data() + b * block;
            const std::size_t count = std::min(ids.size(), (b + 1) * block) - b * block;
            block_ends.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                append_utf8_of(bytes, table->word(block_ids[i]));
                block_ends[i].second = bytes.size();
            }
            // Hashed once the block is written: a word's bytes, stored one by one, are read
            // eight at a time, which would wait for the stores.
            std::size_t start = 0;
            for (auto &[hashed, end] : block_ends) {
                hashed = hash(std::string_view(bytes).substr(start, end - start));
                start = end;
            }
            blocks_[b] = std::move(bytes);
            const std::string_view placed(blocks_[b]);
            Slot *const cells = slots_.data();
            const std::size_t mask = mask_;
            std::string_view *const long_words = long_words_.data();
            // The slot of a word a few places on is fetched while this one is placed.
            constexpr std::size_t ahead = 8;
            start = 0;
            for (std::size_t j = 0; j < count; ++j) {
                if (j + ahead < count) {
                    __builtin_prefetch(&cells[block_ends[j + ahead].first & mask]);
                }
                const auto [hashed, end] = block_ends[j];
                const std::string_view word = placed.substr(start, end - start);
                start = end;
                const WordId id = block_ids[j];
                std::size_t i = hashed & mask;
                for (;; i = (i + 1) & mask) {
                    WordId free = absent;
                    if (__atomic_load_n(&cells[i].id, __ATOMIC_RELAXED) == absent &&
                        __atomic_compare_exchange_n(&cells[i].id, &free, id, false, __ATOMIC_RELAXED,
                                                    __ATOMIC_RELAXED)) {
                        break;
                    }
                }
                Slot &slot = cells[i];
                slot.length = static_cast<std::uint8_t>(std::min<std::size_t>(word.size(), long_length));
                std::memcpy(slot.head, word.data(), std::min(word.size(), inline_bytes));
                if (word.size() > inline_bytes) {
                    long_words[id] = word;
                }
            }
        };
        parallel_items(blocks_.size(), encode, usable_cores());
    }

    // Starts fetching the slot where the lookup of these bytes begins; gives their hash.
    std::size_t prepare(std::string_view bytes) const
    {
        const std::size_t hashed = hash(bytes);
        __builtin_prefetch(&slots_[hashed & mask_]);
        return hashed;
    }

    WordId operator()(std::string_view bytes) const { return (*this)(bytes, hash(bytes)); }
    WordId operator()(std::string_view bytes, std::size_t hashed) const
    {
        const std::size_t head = std::min(bytes.size(), inline_bytes);
        const std::size_t length = std::min<std::size_t>(bytes.size(), long_length);
        for (std::size_t i = hashed & mask_;; i = (i + 1) & mask_) {
            const Slot &slot = slots_[i];
            if (slot.id == absent) {
                throw UnknownWord();
            }
            if (slot.length == length && same_head(slot.head, bytes.data(), head) &&
                (bytes.size() <= inline_bytes || long_words_[slot.id] == bytes)) {
                return slot.id;
            }
        }
    }

private:
    static constexpr std::size_t inline_bytes = 11;
    // The length a slot records for every word longer than its head.
    static constexpr std::size_t long_length = inline_bytes + 1;
    static constexpr WordId absent = std::numeric_limits<WordId>::max();
    struct Slot {
        WordId id = absent;
        std::uint8_t length = 0;
        char head[inline_bytes] = {};
    };
    static std::uint64_t load64(const char *p)
    {
        std::uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    static std::uint32_t load32(const char *p)
    {
        std::uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // Words are short and looked up by the million: a short word is read in at most two
    // overlapping loads and mixed by one wide multiplication, where a general string hash
    // loops over its bytes.
    static std::size_t hash(std::string_view bytes)
    {
        const char *p = bytes.data();
        const std::size_t n = bytes.size();
        if (n > 16) {
            return std::hash<std::string_view>()(bytes);
        }
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        if (n >= 8) {
            a = load64(p);
            b = load64(p + n - 8);
        } else if (n >= 4) {
            a = load32(p);
            b = load32(p + n - 4);
        } else if (n > 0) {
            a = (static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
                (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
                static_cast<unsigned char>(p[n - 1]);
        }
        const unsigned __int128 product =
            static_cast<unsigned __int128>(a ^ 0x9E3779B97F4A7C15ULL ^ n) * (b ^ 0xC2B2AE3D27D4EB4FULL);
        return static_cast<std::size_t>(static_cast<std::uint64_t>(product) ^
                                        static_cast<std::uint64_t>(product >> 64));
    }
    // The first `n` bytes (at most inline_bytes) of a slot's head and of a word alike.
    static bool same_head(const char *head, const char *word, std::size_t n)
    {
        if (n >= 8) {
            return load64(head) == load64(word) && load64(head + n - 8) == load64(word + n - 8);
        }
        if (n >= 4) {
            return load32(head) == load32(word) && load32(head + n - 4) == load32(word + n - 4);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (head[i] != word[i]) {
                return false;
            }
        }
        return true;
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::string> blocks_;           // the words' bytes, a block of words each
    std::vector<std::string_view> long_words_;  // by id, in `blocks_`; empty for a word held in its slot
};

// What `read` reads of the blob's whole text. A partition's blobs are small, and one call
// of libdeflate inflates them about twice as fast as zlib a window at a time.
template <typename Read>
auto read_blob_text(const QByteArray &blob, Read &&read)
{
    if (const std::optional<std::string_view> text = inflate_small_blob(blob)) {
        JsonTextReader json(*text);
        auto value = read(json);
        json.finish();
        return value;
    }
    InflateStream text(blob);
    JsonTextReader json(text);
    auto value = read(json);
    json.finish();
    return value;
}

template <typename WordOf>
TextCountsPtr decode_counts(const QByteArray &blob, WordOf &&word_of)
{
    return read_blob_text(blob, [&](JsonTextReader &json) { return read_counts(json, word_of); });
}

// [[code, [[token, count], ...]], ...] with codes case-folded; a later code that folds
// alike replaces the earlier one's counts in its place.
template <typename WordOf>
SpeakerCountsPtr decode_speaker_counts(const QByteArray &blob, WordOf &&word_of)
{
    return read_blob_text(blob, [&](JsonTextReader &json) {
        auto speaker_counts = std::make_shared<SpeakerCounts>();
        json.expect('[');
        if (!json.empty_container(']')) {
            do {
                json.expect('[');
                std::u32string code = unicode::casefold(json.string32());
                json.expect(',');
                TextCountsPtr counts = read_counts(json, word_of);
                json.expect(']');
                speaker_counts->insert_or_assign(std::move(code), std::move(counts));
            } while (json.next_element(']'));
        }
        return speaker_counts;
    });
}

// A blob holding one JSON array, each element read by `read`.
template <typename Read>
auto decode_array(const QByteArray &blob, Read read)
{
    InflateStream text(blob);
    JsonTextReader json(text);
    std::vector<decltype(read(json))> out;
    json.expect('[');
    if (!json.empty_container(']')) {
        do {
            out.push_back(read(json));
        } while (json.next_element(']'));
    }
    json.finish();
    return out;
}

std::vector<std::u32string> decode_strings(const QByteArray &blob)
{
    return decode_array(blob, [](JsonTextReader &json) { return json.string32(); });
}

std::vector<std::int64_t> decode_integers(const QByteArray &blob)
{
    return decode_array(blob, [](JsonTextReader &json) { return json.integer(); });
}

bool policy_matches(const std::string &stored, const CacheKey &cache_key)
{
    const ordered_json policy = py::loads(stored);
    const CacheKey expected = policy_of(cache_key);
    if (!policy.is_array() || policy.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ordered_json &element = policy[i];
        const std::int64_t value = expected[i].value;
        if (element.is_boolean()) {
            if ((element.get<bool>() ? 1 : 0) != value) {
                return false;
            }
        } else if (element.is_number_integer() || element.is_number_unsigned()) {
            if (element.is_number_unsigned() &&
                element.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
                return false;
            }
            if (element.get<std::int64_t>() != value) {
                return false;
            }
        } else if (element.is_number_float()) {
            if (element.get<double>() != static_cast<double>(value)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

void check_ascending(const OffsetArray &values, std::size_t limit, bool strict)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] > limit || (i > 0 && (strict ? values[i] <= values[i - 1] : values[i] < values[i - 1]))) {
            damaged("offsets out of order or outside their text");
        }
    }
}

// A stored record must describe its own text: every offset inside it and in order, lines
// separated by line feeds, speaker codes at opening brackets, tokens within the text.
void check_record(const ConcordanceSourceRecord &record)
{
    const std::size_t size = record.text.size();
    if (record.line_starts.size() != record.line_numbers.size() ||
        record.speaker_starts.size() != record.speaker_names.size()) {
        damaged("record arrays of different lengths");
    }
    check_ascending(record.line_starts, size, true);
    if (!record.line_starts.empty() && record.line_starts.front() != 0) {
        damaged("the first line does not start the text");
    }
    for (std::size_t i = 1; i < record.line_starts.size(); ++i) {
        if (record.text[record.line_starts[i] - 1] != U'\n') {
            damaged("a line start that follows no line feed");
        }
    }
    // The speaker codes must be exactly those of the text.
    const CodePointText masked = text_processing::mask_parenthetical_comments(record.text);
    const auto codes = text_processing::SPEAKER_CODE_PATTERN.find_spans(masked);
    if (codes.size() != record.speaker_starts.size()) {
        damaged("speaker codes that are not the text's");
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i].start != record.speaker_starts[i] ||
            masked.to_utf32(codes[i].inner_start(), codes[i].inner_end() - codes[i].inner_start()) !=
                record.speaker_names[i]) {
            damaged("speaker codes that are not the text's");
        }
    }
    const TokenArrays tokens = record.token_arrays();
    if (tokens.starts->size() != tokens.ends->size()) {
        damaged("token arrays of different lengths");
    }
    check_ascending(*tokens.starts, size, true);
    for (std::size_t i = 0; i < tokens.starts->size(); ++i) {
        const std::uint32_t start = (*tokens.starts)[i];
        const std::uint32_t end = (*tokens.ends)[i];
        if (end <= start || end > size || (i + 1 < tokens.starts->size() && end > (*tokens.starts)[i + 1])) {
            damaged("a token outside its text");
        }
    }
}

}  // namespace

struct CorpusWordIndex::DeferredCandidates {
    QByteArray bundle;
    StoredNames names;           // the texts in the file's order
    std::size_t word_count = 0;  // the words the counts listed, first in the word table
    bool failed = false;
};

// Reading and writing with access to the index's own fields.
class WordIndexCacheFile {
public:
    static std::shared_ptr<CorpusWordIndex> load(const QString &source, const CacheKey &cache_key,
                                                 const QString &corpus_signature);
    // `naming_lists`, when given, holds how many candidate lists name each text, by its
    // place in the file order.
    static void check_loaded(CorpusWordIndex &index, const std::vector<std::uint32_t> *naming_lists);
    // `file_ready(i, blobs)` is called on the calling thread for each text in the file
    // order as soon as its blobs are made, while later blobs are still being made; what
    // it leaves in `blobs` is returned with the rest.
    static StoredBlobs blobs(const CorpusWordIndex &index,
                             const std::function<void(std::size_t, FileBlobs &)> &file_ready);
};

// Compressing is most of a save, and every blob depends on its own data only, so they are
// made on a few threads, and the texts' rows go in, in the order a single thread would
// write them, while the blobs after them are made. The bundle's sections are items among
// the rest: given threads of their own, they ran beside the rest on more threads than
// there are cores.
StoredBlobs WordIndexCacheFile::blobs(const CorpusWordIndex &index,
                                      const std::function<void(std::size_t, FileBlobs &)> &file_ready)
{
    index.merge_pending_candidates();
    const EncodedWords words(*index.words_);
    StoredBlobs stored;
    stored.files.resize(index.file_order_.size());
    if (index.match_spans_) {
        for (const auto &entry : *index.match_spans_) {
            if (index.complete_match_span_tokens_.count(entry.first) == 0) {
                continue;
            }
            stored.span_tokens.push_back(utf8_of(index.words_->word(entry.first)));
            for (const auto &file : entry.second) {
                stored.spans.push_back({stored.span_tokens.size() - 1, &file.first, file.second.get()});
            }
        }
    }
    for (const auto &entry : index.source_cache_) {
        stored.sources.push_back({&entry.first, entry.second.get(), {}});
    }
    // The bundle is the largest single blob: its sections go first so that the rest
    // overlaps them.
    const BundleText bundle_text(words, index.candidate_files_, index.corpus_totals_->counts, index.file_order_);
    SectionedBlob bundle(bundle_text.pieces(), bundle_section_bytes);
    const std::size_t files_from = bundle.parts();
    const std::size_t sources_from = files_from + stored.files.size();
    parallel_items_taken_in_order(
        sources_from + stored.sources.size(),
        [&](std::size_t item) {
            if (item < files_from) {
                bundle.make(item);
            } else if (item < sources_from) {
                const QString &name = index.file_order_[item - files_from];
                const TextCountsPtr *counts = index.file_counts_.get(name);
                const SpeakerCountsPtr *speaker_counts = index.file_speaker_counts_.get(name);
                FileBlobs &blobs = stored.files[item - files_from];
                blobs.counts = counts_blob(words, counts != nullptr ? counts->get() : nullptr);
                blobs.speakers = speakers_blob(index.file_speakers_.get(name));
                blobs.speaker_counts =
                    speaker_counts_blob(words, speaker_counts != nullptr ? speaker_counts->get() : nullptr);
            } else {
                SourceBlobs &source = stored.sources[item - sources_from];
                source_blobs(*source.record, source.columns);
            }
        },
        [&](std::size_t item) {
            if (item >= files_from && item < sources_from) {
                file_ready(item - files_from, stored.files[item - files_from]);
            }
        },
        usable_cores());
    stored.bundle = bundle.blob();
    return stored;
}

// --- Saving --------------------------------------------------------------------------------

QString CorpusWordIndex::save(const QString &destination, const QString &corpus_signature)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!ensure_file_partitions(file_order_)) {
        throw ValueError(INCOMPLETE_INDEX_MESSAGE);
    }
    if (!candidate_lists_readable()) {
        throw ValueError(INCOMPLETE_INDEX_MESSAGE);
    }
    AtomicWriteOptions options;
    options.hidden = false;  // "<name>.<random>.tmp" beside the destination
    options.create_folders = true;
    options.owner_only = true;
    AtomicFileWriter writer(destination, options);
    writer.close_handle();
    {
        Database database(writer.checked_path_without_links(), Database::OpenMode::read_write_not_through_links);
        database.exec(creation_script);
        database.set_application_id(SQLITE_APPLICATION_ID);
        database.set_user_version(VERSION);
        Transaction transaction(database);
        Statement metadata = database.prepare("INSERT INTO metadata (key, value) VALUES (?, ?)");
        const std::pair<const char *, std::string> rows[] = {{"format_version", std::to_string(VERSION)},
                                                             {"corpus_signature", corpus_signature.toStdString()},
                                                             {"policy_key", policy_text(policy_key())}};
        for (const auto &row : rows) {
            metadata.bind(1, row.first);
            metadata.bind(2, row.second);
            metadata.execute();
            metadata.reset();
        }
        Statement files =
            database.prepare("INSERT INTO files (file_name, counts, speakers, speaker_counts) VALUES (?, ?, ?, ?)");
        // A text's blobs are let go once its row holds them.
        const StoredBlobs stored = WordIndexCacheFile::blobs(*this, [&](std::size_t i, FileBlobs &blobs) {
            files.bind(1, file_order_[i]);
            files.bind(2, blobs.counts);
            files.bind(3, blobs.speakers);
            files.bind(4, blobs.speaker_counts);
            files.execute();
            files.reset();
            blobs = FileBlobs();
        });
        Statement candidates = database.prepare("INSERT INTO candidates (token, file_names) VALUES (?, ?)");
        candidates.bind(1, "");
        candidates.bind(2, stored.bundle);
        candidates.execute();
        if (!stored.spans.empty()) {
            Statement spans = database.prepare("INSERT INTO spans (token, file_name, offsets) VALUES (?, ?, ?)");
            for (const SpanBlob &span : stored.spans) {
                spans.bind(1, stored.span_tokens[span.token]);
                spans.bind(2, *span.file_name);
                spans.bind(3, pack_unsigned(*span.array));
                spans.execute();
                spans.reset();
            }
        }
        if (!stored.sources.empty()) {
            Statement sources = database.prepare(
                "INSERT INTO sources (file_name, source_text, line_starts, line_numbers, speaker_starts, "
                "speaker_names, token_starts, token_ends) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            for (const SourceBlobs &source : stored.sources) {
                sources.bind(1, *source.file_name);
                for (int column = 0; column < 7; ++column) {
                    sources.bind(column + 2, source.columns[column]);
                }
                sources.execute();
                sources.reset();
            }
        }
        transaction.commit();
    }
    writer.commit();
    set_persistence(destination, corpus_signature, false);
    return destination;
}

// --- Loading -------------------------------------------------------------------------------

std::shared_ptr<CorpusWordIndex> CorpusWordIndex::load(const QString &source, const CacheKey &cache_key,
                                                       const QString &corpus_signature)
{
    if (!QFileInfo(source).isFile()) {
        return nullptr;
    }
    std::shared_ptr<CorpusWordIndex> index;
    try {
        index = WordIndexCacheFile::load(source, cache_key, corpus_signature);
    } catch (const Error &) {
        return nullptr;  // damaged: no index, and the analysis scans the corpus
    }
    if (index) {
        // The cache cleanup ages files by modification time: a loaded file is in use.
        (void)::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), nullptr, 0);
    }
    return index;
}

std::shared_ptr<CorpusWordIndex> WordIndexCacheFile::load(const QString &source, const CacheKey &cache_key,
                                                          const QString &corpus_signature)
{
    Database database;
    open_untrusted(database, source);
    if (database.application_id() != CorpusWordIndex::SQLITE_APPLICATION_ID ||
        database.user_version() != CorpusWordIndex::VERSION) {
        return nullptr;
    }
    std::unordered_map<std::string, std::string> metadata;
    {
        Statement rows = database.prepare("SELECT key, value FROM metadata");
        while (rows.step()) {
            metadata[rows.column_text(0)] = rows.column_text(1);
        }
    }
    const auto signature = metadata.find("corpus_signature");
    if (signature == metadata.end() || signature->second != corpus_signature.toStdString()) {
        return nullptr;
    }
    const auto policy = metadata.find("policy_key");
    if (!policy_matches(policy == metadata.end() ? std::string("[]") : policy->second, cache_key)) {
        return nullptr;
    }

    CorpusWordIndex::Parts parts;
    parts.cache_key = cache_key;
    parts.words = std::make_shared<WordTable>();
    const BundleRow bundle_row = find_bundle_row(database);
    // A compact file of counts alone, as the index of a large corpus is saved, loads with
    // its candidate lists left in the bundle: reading them is most of a load, and most
    // uses of a loaded index never need them. Spans and source records are checked
    // against the lists, so a file that holds them reads the lists at once. The counts
    // are read here while the texts' rows are read on another thread.
    const bool lists_only = bundle_row.kind != BundleRow::Kind::none && !table_has_rows(database, "spans") &&
                            !table_has_rows(database, "sources");
    std::optional<QByteArray> bundle;
    std::optional<EarlyChecks> early;
    if (bundle_row.kind == BundleRow::Kind::blob && lists_only) {
        early = read_bundle_checking(database, bundle_row.rowid, bundle);
    }
    if (!bundle) {
        bundle = read_bundle_row(database, bundle_row);
    }
    const bool compact = bundle.has_value();
    const bool lists_wait = compact && lists_only;
    std::vector<QString> order;
    StoredNames names;
    const auto read_rows = [&] {
        Statement rows = database.prepare(compact ? "SELECT file_name, speakers FROM files ORDER BY rowid"
                                                  : "SELECT file_name, counts, speakers, speaker_counts FROM files "
                                                    "ORDER BY rowid");
        // A compact file's speaker sets are many small blobs, each paying for setting up an
        // inflater: they are decoded, and folded as the index keeps them, on a few threads
        // once the rows are read.
        std::vector<QByteArray> speaker_blobs;
        while (rows.step()) {
            if (rows.column_type(0) != SQLITE_TEXT) {
                damaged("a text name that is not text");
            }
            const QString name = utf8_to_qstring(rows.column_text(0));
            order.push_back(name);
            names.add(name);
            if (compact) {
                speaker_blobs.push_back(rows.column_blob(1));
            } else {
                parts.file_counts.insert_or_assign(name, decode_counts(rows.column_blob(1), InternWord{*parts.words}));
                parts.file_speakers.insert_or_assign(name, decode_strings(rows.column_blob(2)));
                SpeakerCounts speaker_counts = *decode_speaker_counts(rows.column_blob(3), InternWord{*parts.words});
                parts.file_speaker_counts.insert_or_assign(name, std::move(speaker_counts));
            }
        }
        if (compact) {
            constexpr std::size_t rows_per_item = 64;
            std::vector<std::vector<std::u32string>> speakers(speaker_blobs.size());
            const auto decode = [&](std::size_t item) {
                const std::size_t end = std::min(speaker_blobs.size(), (item + 1) * rows_per_item);
                for (std::size_t i = item * rows_per_item; i < end; ++i) {
                    speakers[i] = CorpusWordIndex::folded_speakers(decode_strings(speaker_blobs[i]));
                }
            };
            // Beside a lazy load's check, which has a thread on every core already.
            parallel_items((speaker_blobs.size() + rows_per_item - 1) / rows_per_item, decode, usable_cores());
            for (std::size_t i = 0; i < speakers.size(); ++i) {
                parts.file_speakers.insert_or_assign(order[i], std::move(speakers[i]));
            }
            parts.file_speakers_folded = true;
        }
    };
    std::optional<CorpusCountMap> counts;
    if (lists_wait) {
        counts = read_bundle_counts(*bundle, *parts.words, read_rows, early ? &*early : nullptr);
    } else {
        read_rows();
    }
    std::vector<std::uint32_t> holders;
    // Whether `holders` counts exactly the lists kept.
    bool holders_exact = true;
    std::shared_ptr<CorpusWordIndex::DeferredCandidates> deferred;
    if (lists_wait) {
        if (counts) {
            parts.corpus_counts = std::move(*counts);
            deferred = std::make_shared<CorpusWordIndex::DeferredCandidates>();
            deferred->bundle = std::move(*bundle);
            deferred->names = std::move(names);
            parts.lazy_partition_path = source;
        } else {
            parts.words = std::make_shared<WordTable>();
        }
    }
    if (!deferred && compact) {
        // A bundle written in sections is inflated on several threads, one without them by
        // one thread and read on the others. It is read in order only when neither joined
        // up, which also tells a damaged bundle from one laid out otherwise.
        // Nothing is interned before the bundle, whose words come first.
        std::optional<StoredBundle> stored = read_bundle_in_sections(*bundle, *parts.words, names);
        if (!stored) {
            parts.words = std::make_shared<WordTable>();
            stored = read_bundle_in_parallel(*bundle, *parts.words, names);
        }
        if (!stored) {
            parts.words = std::make_shared<WordTable>();
            stored = read_bundle(*bundle, *parts.words, names);
        }
        parts.candidate_lists = std::move(stored->candidate_files);
        parts.corpus_counts = std::move(stored->corpus_counts);
        holders = std::move(stored->holders);
        holders_exact = stored->holders_exact;
        parts.lazy_partition_path = source;
    } else if (!compact) {
        NameCursor cursor(names);
        std::string scratch;
        std::vector<std::uint32_t> found;
        Statement rows = database.prepare("SELECT token, file_names FROM candidates");
        while (rows.step()) {
            const WordId word = parts.words->intern(utf8_to_u32(rows.column_text(0)));
            holders_exact = holders_exact && !parts.candidate_lists.contains(word);
            const QByteArray blob = rows.column_blob(1);
            InflateStream text(blob);
            JsonTextReader json(text);
            read_name_places(json, cursor, scratch, found);
            json.finish();
            auto list = std::make_shared<FileNames>();
            list->reserve(found.size());
            for (const std::uint32_t position : found) {
                list->push_back(names.name(position));
            }
            parts.candidate_lists.insert_or_assign(word, FileNamesPtr(std::move(list)));
        }
        holders = cursor.holders();
    }
    {
        Statement rows = database.prepare("SELECT token, file_name, offsets FROM spans");
        while (rows.step()) {
            if (!parts.match_spans) {
                parts.match_spans.emplace();
            }
            const WordId word = parts.words->intern(utf8_to_u32(rows.column_text(0)));
            const QString name = utf8_to_qstring(rows.column_text(1));
            auto offsets = std::make_shared<const SpanArray>(unpack_unsigned(rows.column_blob(2)));
            (*parts.match_spans)[word].insert_or_assign(name, std::move(offsets));
        }
    }
    {
        Statement rows = database.prepare(
            "SELECT file_name, source_text, line_starts, line_numbers, speaker_starts, speaker_names, token_starts, "
            "token_ends FROM sources");
        while (rows.step()) {
            auto record = std::make_shared<ConcordanceSourceRecord>();
            const std::optional<CodePointText> text =
                CodePointText::from_utf8(inflate_blob(rows.column_blob(1)).view());
            if (!text) {
                damaged("a source text that is not UTF-8");
            }
            record->text = *text;
            record->line_starts = unpack_unsigned(rows.column_blob(2));
            record->line_numbers = decode_integers(rows.column_blob(3));
            record->speaker_starts = unpack_unsigned(rows.column_blob(4));
            record->speaker_names = decode_strings(rows.column_blob(5));
            record->token_positions =
                TokenPositions(unpack_unsigned(rows.column_blob(6)), unpack_unsigned(rows.column_blob(7)));
            check_record(*record);
            parts.source_cache.insert_or_assign(utf8_to_qstring(rows.column_text(0)),
                                                SourceRecordPtr(std::move(record)));
        }
    }
    database.close();

    parts.has_file_speaker_counts = !order.empty();
    // Only sequence counts need it, and sorting every word is a large part of a load.
    parts.defer_vocabulary = true;
    parts.file_order = std::move(order);
    auto index = std::make_shared<CorpusWordIndex>(std::move(parts));
    if (deferred) {
        deferred->word_count = index->words_->size();
        index->deferred_candidates_ = std::move(deferred);
    }
    check_loaded(*index, holders_exact ? &holders : nullptr);
    index->set_persistence(source, corpus_signature, !compact);
    return index;
}

// What a file written by save always satisfies, checked before the index is handed out.
void WordIndexCacheFile::check_loaded(CorpusWordIndex &index, const std::vector<std::uint32_t> *naming_lists)
{
    const ByName<bool> texts = [&] {
        ByName<bool> set;
        for (const QString &name : index.file_order_) {
            if (!set.try_emplace(name, true).second) {
                damaged("a text listed twice");
            }
        }
        return set;
    }();
    if (index.deferred_candidates_) {
        return;  // the rest is checked when the lists are read
    }
    // Every corpus word has its texts and every listed word is a corpus word.
    const CorpusCountMap &totals = index.corpus_totals_->counts;
    if (totals.size() != index.candidate_files_.size()) {
        damaged("candidate lists and corpus counts disagree");
    }
    for (const auto &entry : totals) {
        const FileNamesPtr *holders = index.candidate_files_.get(entry.first);
        if (entry.second <= 0 || holders == nullptr || (*holders)->empty()) {
            damaged("candidate lists and corpus counts disagree");
        }
    }
    // How many words each text holds, for checking partitions when they are read.
    ByName<std::uint32_t> word_counts;
    if (naming_lists != nullptr) {
        for (std::size_t i = 0; i < index.file_order_.size(); ++i) {
            if ((*naming_lists)[i] > 0) {
                word_counts.insert_or_assign(index.file_order_[i], (*naming_lists)[i]);
            }
        }
    } else {
        for (const auto &entry : index.candidate_files_) {
            for (const QString &name : *entry.second) {
                ++word_counts[name];
            }
        }
    }
    for (const auto &entry : index.file_counts_) {
        const std::uint32_t *expected = word_counts.get(entry.first);
        if ((expected == nullptr ? 0 : *expected) != entry.second->size()) {
            damaged("a text's counts disagree with the candidate lists");
        }
        for (const WordCount &count : *entry.second) {
            if (count.count == 0 || !index.candidate_files_.contains(count.word)) {
                damaged("a text's counts disagree with the candidate lists");
            }
        }
    }
    index.stored_word_counts_ = std::move(word_counts);
    // Spans lie inside their text, in order, in texts that hold the word, and a complete
    // word's spans number its corpus count. Where the text is at hand (a source record),
    // every span must read as its word; elsewhere each text's spans must number the word's
    // count in that text, so those texts' counts are read now.
    if (index.match_spans_) {
        const bool preserve_case = index.token_policy().preserve_case;
        ByName<std::vector<std::pair<WordId, std::size_t>>> unverified;  // text -> (word, pairs)
        std::u32string normalised;
        for (const auto &entry : *index.match_spans_) {
            const FileNamesPtr *holders = index.candidate_files_.get(entry.first);
            const std::u32string_view word = index.words_->word(entry.first);
            std::int64_t pairs = 0;
            for (const auto &file : entry.second) {
                if (holders == nullptr ||
                    std::find((*holders)->begin(), (*holders)->end(), file.first) == (*holders)->end()) {
                    damaged("spans of a text that does not hold the word");
                }
                const SpanArray &offsets = *file.second;
                if (offsets.empty() || offsets.size() % 2 != 0) {
                    damaged("a span array without whole pairs");
                }
                const SourceRecordPtr *record = index.source_cache_.get(file.first);
                const std::size_t limit =
                    record != nullptr ? (*record)->text.size() : std::numeric_limits<std::uint32_t>::max();
                for (std::size_t i = 0; i < offsets.size(); i += 2) {
                    if (offsets[i] >= offsets[i + 1] || offsets[i + 1] > limit ||
                        (i > 0 && offsets[i] < offsets[i - 1])) {
                        damaged("spans out of order or outside their text");
                    }
                    if (record != nullptr) {
                        text_processing::normalize_word_into(
                            (*record)->text.to_utf32(offsets[i], offsets[i + 1] - offsets[i]), preserve_case,
                            normalised);
                        if (normalised != word) {
                            damaged("a span that does not read as its word");
                        }
                    }
                }
                if (record == nullptr) {
                    unverified[file.first].emplace_back(entry.first, offsets.size() / 2);
                }
                pairs += static_cast<std::int64_t>(offsets.size() / 2);
            }
            if (index.complete_match_span_tokens_.count(entry.first) != 0 && pairs != totals.value(entry.first)) {
                damaged("a complete word's spans disagree with its count");
            }
        }
        std::vector<QString> names;
        for (const auto &entry : unverified) {
            names.push_back(entry.first);
        }
        if (!index.ensure_file_partitions(names)) {
            damaged("a text's counts could not be read");
        }
        for (const auto &entry : unverified) {
            std::unordered_map<WordId, std::uint32_t> counts;
            for (const WordCount &count : *index.file_counts_.at(entry.first)) {
                counts.emplace(count.word, count.count);
            }
            for (const auto &word_pairs : entry.second) {
                const auto found = counts.find(word_pairs.first);
                if (found == counts.end() || found->second != word_pairs.second) {
                    damaged("a text's spans disagree with its counts");
                }
            }
        }
    }
    for (const auto &entry : index.source_cache_) {
        if (!texts.contains(entry.first)) {
            damaged("a source record of a text the file does not hold");
        }
        // A text's speaker set is the folded codes its record lists.
        SpeakerSet codes;
        for (const std::u32string &name : entry.second->speaker_names) {
            codes.push_back(unicode::casefold(name));
        }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        const SpeakerSet *speakers = index.file_speakers_.get(entry.first);
        if (codes != (speakers != nullptr ? *speakers : SpeakerSet())) {
            damaged("a text's speakers disagree with its record");
        }
    }
}

// --- Deferred candidate lists --------------------------------------------------------------

void CorpusWordIndex::ensure_candidate_lists() const
{
    if (!deferred_candidates_) {
        return;
    }
    DeferredCandidates &deferred = *deferred_candidates_;
    if (deferred.failed) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    // Failed until it is read through: a bundle that cannot be read is never half used.
    deferred.failed = true;
    // Words are read into a table of their own and must come out where the counts put
    // them, so that no id handed out before changes its meaning.
    auto listed = std::make_unique<WordTable>();
    std::optional<StoredBundle> stored;
    try {
        stored = read_bundle_in_sections(deferred.bundle, *listed, deferred.names);
        if (!stored) {
            listed = std::make_unique<WordTable>();
            stored = read_bundle_in_parallel(deferred.bundle, *listed, deferred.names);
        }
        if (!stored) {
            listed = std::make_unique<WordTable>();
            stored = read_bundle(deferred.bundle, *listed, deferred.names);
        }
    } catch (const Error &) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    const CandidateTable &lists = stored->candidate_files;
    bool agrees = stored->holders_exact && lists.size() == deferred.word_count &&
                  stored->corpus_counts.size() == deferred.word_count && listed->size() == deferred.word_count;
    WordId position = 0;
    for (auto entry = lists.begin(); agrees && entry != lists.end(); ++entry, ++position) {
        agrees =
            entry->first == position && !entry->second->empty() && listed->word(position) == words_->word(position);
    }
    ByName<std::uint32_t> word_counts;
    for (std::size_t i = 0; agrees && i < file_order_.size(); ++i) {
        if (stored->holders[i] > 0) {
            word_counts.insert_or_assign(file_order_[i], stored->holders[i]);
        }
    }
    for (auto entry = file_counts_.begin(); agrees && entry != file_counts_.end(); ++entry) {
        const std::uint32_t *expected = word_counts.get(entry->first);
        agrees = (expected == nullptr ? 0 : *expected) == entry->second->size();
    }
    if (!agrees) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    candidate_files_ = std::move(stored->candidate_files);
    stored_word_counts_ = std::move(word_counts);
    deferred_candidates_.reset();
}

bool CorpusWordIndex::candidate_lists_readable() const
{
    try {
        ensure_candidate_lists();
    } catch (const ValueError &) {
        return false;
    }
    return true;
}

// --- Lazy partitions -----------------------------------------------------------------------

// The partition must fit what the rest of the file says about the text.
bool CorpusWordIndex::partition_fits(const QString &name, const TextCounts &counts, const SpeakerCounts &speaker_counts,
                                     bool corpus_words_only) const
{
    // While the lists wait in the cache file, their count of the text's words does too:
    // reading the lists checks the partitions read before.
    if (!deferred_candidates_) {
        const std::uint32_t *expected = stored_word_counts_.get(name);
        if ((expected == nullptr ? 0 : *expected) != counts.size()) {
            return false;
        }
    }
    const bool check_words = !corpus_words_only;
    for (const WordCount &entry : counts) {
        if (entry.count == 0 || (check_words && !(deferred_candidates_ ? corpus_totals_->counts.contains(entry.word)
                                                                       : candidate_files_.contains(entry.word)))) {
            return false;
        }
    }
    const SpeakerSet *speakers = file_speakers_.get(name);
    for (const auto &entry : speaker_counts) {
        if (speakers == nullptr || !std::binary_search(speakers->begin(), speakers->end(), entry.first)) {
            return false;
        }
    }
    return true;
}

bool CorpusWordIndex::ensure_file_partitions(const std::vector<QString> &file_names)
{
    std::vector<QString> request;
    for (const QString &name : file_names) {
        if (!file_counts_.contains(name)) {
            request.push_back(name);
        }
    }
    if (request.empty()) {
        return true;
    }
    if (!lazy_partition_path_ || lazy_partition_path_->isEmpty()) {
        return false;
    }
    // A few partitions are looked up in the table itself; many pay for a lookup by bytes
    // first, made once for every batch.
    std::optional<Utf8Words> by_bytes;
    if (request.size() >= few_partitions) {
        if (deferred_candidates_) {
            by_bytes.emplace(*words_, corpus_totals_->counts);
        } else {
            by_bytes.emplace(*words_, candidate_files_);
        }
    }
    try {
        Database database;
        open_untrusted(database, *lazy_partition_path_);
        // The names are asked for a batch at a time (a statement holds only so many), all
        // the batches' rows read through one pipeline: one per batch left the helpers idle
        // at every batch's end, while its last rows were decoded.
        // Every text's partition is read by one pass over the table, in the file's order,
        // rather than found a name at a time.
        Statement rows;
        std::size_t next_batch = 0;
        const bool every_text = request.size() == file_order_.size();
        const auto ask_next_batch = [&] {
            if (every_text) {
                rows = database.prepare("SELECT file_name, counts, speaker_counts FROM files");
                next_batch = request.size();
                return;
            }
            const std::size_t count = std::min(partition_batch, request.size() - next_batch);
            std::string sql = "SELECT file_name, counts, speaker_counts FROM files WHERE file_name IN (";
            for (std::size_t i = 0; i < count; ++i) {
                sql += i == 0 ? "?" : ",?";
            }
            sql += ")";
            rows = database.prepare(sql);
            for (std::size_t i = 0; i < count; ++i) {
                rows.bind(static_cast<int>(i + 1), request[next_batch + i]);
            }
            next_batch += count;
        };
        ask_next_batch();
        // Rows are read in order on this thread, each decoded and checked on another as soon
        // as it is read, and taken in row order up to the first that does not fit. Every
        // word of a fitting partition is a corpus word, and those are in the table already,
        // so looking words up (never adding them) keeps the table as the rows left it.
        const auto read_row = [&](StoredPartition &partition) {
            for (;;) {
                while (!rows.step()) {
                    if (next_batch == request.size()) {
                        return false;
                    }
                    ask_next_batch();
                }
                partition.name = utf8_to_qstring(rows.column_text(0));
                // The pass, unlike the names asked for, also meets the rows of texts the index
                // does not list (in a file put in this one's place): they are passed over.
                if (!every_text || listed_.count(partition.name) != 0) {
                    break;
                }
            }
            partition.counts_blob = rows.column_blob(1);
            partition.speaker_counts_blob = rows.column_blob(2);
            return true;
        };
        const auto decode = [&](StoredPartition &partition) {
            try {
                if (by_bytes) {
                    partition.counts = decode_counts(partition.counts_blob, *by_bytes);
                    partition.speaker_counts = decode_speaker_counts(partition.speaker_counts_blob, *by_bytes);
                } else {
                    partition.counts = decode_counts(partition.counts_blob, KnownWord{*words_});
                    partition.speaker_counts = decode_speaker_counts(partition.speaker_counts_blob, KnownWord{*words_});
                }
                partition.fits =
                    partition_fits(partition.name, *partition.counts, *partition.speaker_counts, by_bytes.has_value());
            } catch (const Error &) {
            } catch (const UnknownWord &) {
            }
            partition.counts_blob = QByteArray();
            partition.speaker_counts_blob = QByteArray();
        };
        const std::size_t helpers = std::min<std::size_t>(request.size(), usable_cores()) - 1;
        // A row is read many times quicker than it is decoded.
        std::deque<StoredPartition> partitions =
            pipelined_items<StoredPartition>(read_row, decode, helpers, 4 * helpers + 4);
        file_counts_.reserve(file_counts_.size() + partitions.size());
        file_speaker_counts_.reserve(file_speaker_counts_.size() + partitions.size());
        for (StoredPartition &partition : partitions) {
            if (!partition.fits) {
                return false;
            }
            file_counts_.insert_or_assign(partition.name, std::move(partition.counts));
            file_speaker_counts_.insert_or_assign(partition.name, std::move(partition.speaker_counts));
        }
    } catch (const Error &) {
        return false;
    }
    // None of the names asked for had a partition before.
    for (const QString &name : request) {
        if (!file_counts_.contains(name)) {
            return false;
        }
    }
    return true;
}

bool CorpusWordIndex::ensure_all_partitions()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ensure_file_partitions(file_order_);
}

// --- Compaction ----------------------------------------------------------------------------

bool CorpusWordIndex::compact_persistent_candidates()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const QString path = persisted_path().value_or(QString());
    const QString signature = persisted_signature().value_or(QString());
    if (path.isEmpty() || signature.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    try {
        Database database(path, Database::OpenMode::read_write);
        if (database.application_id() != SQLITE_APPLICATION_ID) {
            return false;
        }
        std::optional<std::string> stored;
        {
            Statement rows = database.prepare("SELECT key, value FROM metadata");
            while (rows.step()) {
                if (rows.column_text(0) == "corpus_signature") {
                    stored = rows.column_text(1);
                }
            }
        }
        if (!stored || *stored != signature.toStdString()) {
            return false;
        }
        const QByteArray bundle =
            bundle_blob(EncodedWords(*words_), candidate_files(), corpus_totals_->counts, file_order_);
        Transaction transaction(database);
        database.exec("DELETE FROM candidates");
        Statement insert = database.prepare("INSERT INTO candidates (token, file_names) VALUES (?, ?)");
        insert.bind(1, "");
        insert.bind(2, bundle);
        insert.execute();
        transaction.commit();
    } catch (const Error &) {
        return false;
    }
    {
        std::lock_guard<std::mutex> fields(fields_);
        needs_compact_persistence_ = false;
    }
    lazy_partition_path_ = path;
    return true;
}

}  // namespace veldran::analysis_index
