#include "analysis/index/bundle_reading.h"

#include "analysis/index/parallel_items.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace veldran::analysis_index {

namespace {

std::size_t hash_bytes(std::string_view bytes) { return std::hash<std::string_view>()(bytes); }

// Whether a text's UTF-8 stands in JSON as it is.
bool plain_in_json(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(),
                        [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

WordId intern_bytes(WordTable &words, std::string_view bytes)
{
    thread_local std::u32string word;
    utf8_into(bytes, word);
    return words.intern(word);
}

FileNamesPtr shared_list(const std::vector<std::uint32_t> &places, const StoredNames &names)
{
    auto list = std::make_shared<FileNames>();
    list->reserve(places.size());
    for (const std::uint32_t place : places) {
        list->push_back(names.name(place));
    }
    return list;
}

// Reads [[word, value], ...], interning each word; `value` reads what follows it.
template <typename Value>
void read_word_entries(JsonTextReader &json, WordTable &words, std::string &scratch, Value value)
{
    json.expect('[');
    if (json.empty_container(']')) {
        return;
    }
    do {
        json.expect('[');
        const WordId word = intern_bytes(words, json.string_bytes(scratch));
        json.expect(',');
        value(word);
        json.expect(']');
    } while (json.next_element(']'));
}

}  // namespace

// --- Names -----------------------------------------------------------------------------------

void StoredNames::add(const QString &name)
{
    names_.push_back(name);
    bytes_.push_back(name.toUtf8().toStdString());
    const std::string &bytes = bytes_.back();
    quoted_.push_back(plain_in_json(bytes) ? "\"" + bytes + "\"" : std::string());
    if (names_.size() * 2 > slots_.size()) {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), free_slot);
        for (std::size_t position = 0; position < names_.size(); ++position) {
            place(position);
        }
    } else {
        place(names_.size() - 1);
    }
}

void StoredNames::place(std::size_t position)
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_bytes(bytes_[position]) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == free_slot) {
            slots_[i] = static_cast<std::uint32_t>(position);
            return;
        }
        if (bytes_[slots_[i]] == bytes_[position]) {
            return;
        }
    }
}

std::size_t StoredNames::find(std::string_view bytes) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_bytes(bytes) & mask; !slots_.empty(); i = (i + 1) & mask) {
        const std::uint32_t position = slots_[i];
        if (position == free_slot) {
            break;
        }
        if (bytes_[position] == bytes) {
            return position;
        }
    }
    throw BlobError("a candidate list names a text the file does not hold");
}

std::size_t NameCursor::read(JsonTextReader &json, std::string &scratch)
{
    std::size_t position = next_;
    if (guess_ && position < names_.size() && !names_.quoted(position).empty()) {
        if (!json.take_literal(names_.quoted(position))) {
            position = names_.find(json.string_bytes(scratch));
        }
    } else {
        const std::string_view bytes = json.string_bytes(scratch);
        if (!guess_ || position >= names_.size() || names_.bytes(position) != bytes) {
            position = names_.find(bytes);
        }
    }
    // In a list that skips texts, a guess costs a compare for every name: guessing waits
    // until a name is the one after the last again.
    guess_ = position == next_;
    next_ = position + 1;
    ++holders_[position];
    return position;
}

void read_name_places(JsonTextReader &json, NameCursor &cursor, std::string &scratch, std::vector<std::uint32_t> &found)
{
    found.clear();
    cursor.restart();
    json.expect('[');
    if (!json.empty_container(']')) {
        do {
            found.push_back(static_cast<std::uint32_t>(cursor.read(json, scratch)));
        } while (json.next_element(']'));
    }
}

// --- Reading in order ------------------------------------------------------------------------

StoredBundle read_bundle(const QByteArray &blob, WordTable &words, const StoredNames &names)
{
    StoredBundle bundle;
    InflateStream text(blob);
    JsonTextReader json(text);
    NameCursor cursor(names);
    std::string scratch;
    std::vector<std::uint32_t> found;
    json.expect('{');
    if (!json.empty_container('}')) {
        do {
            const std::u32string member = json.string32();
            json.expect(':');
            if (member == U"candidate_files") {
                // Lists read before are dropped, and their texts' counts with them.
                bundle.holders_exact = bundle.candidate_files.empty();
                bundle.candidate_files.clear();
                read_word_entries(json, words, scratch, [&](WordId word) {
                    bundle.holders_exact = bundle.holders_exact && !bundle.candidate_files.contains(word);
                    read_name_places(json, cursor, scratch, found);
                    bundle.candidate_files.insert_or_assign(word, shared_list(found, names));
                });
            } else if (member == U"corpus_counts") {
                bundle.corpus_counts.clear();
                read_word_entries(json, words, scratch,
                                  [&](WordId word) { bundle.corpus_counts.insert_or_assign(word, json.integer()); });
            } else {
                json.skip_value();
            }
        } while (json.next_element('}'));
    }
    json.finish();
    bundle.holders = cursor.holders();
    return bundle;
}

// --- Reading on several threads --------------------------------------------------------------

namespace {

constexpr std::string_view bundle_opening = "{\"candidate_files\":[";

// The two arrays of the bundle.
enum class Place { candidate_files, corpus_counts };

// A piece of the bundle's text, cut after the comma between two entries of one array,
// and what reading it gave.
struct Piece {
    std::unique_ptr<char[]> text;
    // Where the text starts when the piece does not own it.
    const char *begin = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    Place start = Place::candidate_files;
    // The piece starts the candidate array, which may be empty.
    bool opens = false;

    bool read = false;    // read to its end without a fault
    bool closes = false;  // it ends the bundle, rather than between two entries
    Place end = Place::candidate_files;
    std::atomic<bool> finished{false};  // done with, read or not

    // Words are decoded and hashed here, on the reading thread, so that taking them in
    // order only places them in the word table.
    struct Entry {
        std::size_t word_end;  // in `words`, where the previous entry's word ends this one begins
        std::uint64_t hash;    // WordTable::hash_of the word
        FileNamesPtr names;    // a candidate list, or none for a count
        std::int64_t count = 0;
    };
    std::u32string words;
    std::vector<Entry> entries;
    std::vector<std::uint32_t> holders;
};

// Reads one piece. Its text names every text by a copy of its own, made on first use, so
// that the threads do not all count references on the same few strings.
void read_piece(Piece &piece, const StoredNames &names)
{
    JsonTextReader json(std::string_view(piece.begin != nullptr ? piece.begin : piece.text.get(), piece.size));
    NameCursor cursor(names);
    std::vector<QString> copies(names.size());
    std::vector<bool> copied(names.size(), false);
    std::string scratch;
    std::u32string word;
    std::vector<std::uint32_t> found;
    Place place = piece.start;

    // After the candidate array: true when the counts array is empty.
    const auto open_counts = [&] {
        json.expect(',');
        if (json.string_bytes(scratch) != "corpus_counts") {
            throw BlobError("a bundle laid out otherwise");
        }
        json.expect(':');
        json.expect('[');
        place = Place::corpus_counts;
        return json.empty_container(']');
    };
    const auto close_bundle = [&] {
        json.expect('}');
        json.finish();
        piece.closes = true;
    };
    if (piece.opens && json.empty_container(']') && open_counts()) {
        close_bundle();
    } else {
        for (;;) {
            json.expect('[');
            utf8_into(json.string_bytes(scratch), word);
            piece.words.append(word);
            json.expect(',');
            Piece::Entry &entry = piece.entries.emplace_back();
            entry.word_end = piece.words.size();
            entry.hash = WordTable::hash_of(word);
            if (place == Place::candidate_files) {
                read_name_places(json, cursor, scratch, found);
                auto list = std::make_shared<FileNames>();
                list->reserve(found.size());
                for (const std::uint32_t position : found) {
                    if (!copied[position]) {
                        const QString &name = names.name(position);
                        copies[position] = QString(name.constData(), name.size());
                        copied[position] = true;
                    }
                    list->push_back(copies[position]);
                }
                entry.names = std::move(list);
            } else {
                entry.count = json.integer();
            }
            json.expect(']');
            if (json.next_element(']')) {
                if (json.exhausted()) {
                    break;  // cut here
                }
                continue;
            }
            if (place == Place::corpus_counts || open_counts()) {
                close_bundle();
                break;
            }
        }
    }
    piece.end = place;
    piece.holders = cursor.holders();
    piece.read = true;
}

// Whether a cut may fall at `at` (see last_cut), and in which array.
bool cut_at(const char *text, std::size_t at, Place &place)
{
    const char *end = text + at;
    if (end[-1] == '"' && end[-2] == '[' && end[-3] == ',' && end[-4] == ']') {
        const char before = end[-5];
        if (before == ']' || (before >= '0' && before <= '9')) {
            place = before == ']' ? Place::candidate_files : Place::corpus_counts;
            return true;
        }
    }
    return false;
}

// The cut nearest the start, or 0.
std::size_t first_cut(const char *text, std::size_t size, Place &place)
{
    for (std::size_t at = 5; at <= size; ++at) {
        if (text[at - 1] == '"' && cut_at(text, at, place)) {
            return at - 2;
        }
    }
    return 0;
}

// Where the text may be cut: after "]," that ends an entry and before the "[\"" that
// opens the next. The byte before tells the array: "]" ends a candidate entry, a digit a
// count. Looks from `from` on; gives the cut nearest the end and its array, or 0.
std::size_t last_cut(const char *text, std::size_t size, std::size_t from, Place &place)
{
    for (std::size_t at = size; at >= from + 5 && at >= 5; --at) {
        // text[at - 4 .. at) is "],[\"", text[at - 5] the byte before.
        if (cut_at(text, at, place)) {
            return at - 2;
        }
    }
    return 0;
}

// The pieces and their readers. The inflating thread hands out pieces; any thread that
// finishes one takes, in the text's order, every piece finished before it.
class ParallelBundle {
public:
    ParallelBundle(WordTable &words, const StoredNames &names, std::size_t standard_capacity)
        : words_(words), names_(names), standard_capacity_(standard_capacity)
    {
        holders_.assign(names.size(), 0);
    }

    // Text memory of the standard size. Fresh memory costs far more to touch than the
    // inflating itself, so at most `buffers` are made, one per reader and a little more:
    // when the inflater is that far ahead it waits for a reader to give one back.
    std::unique_ptr<char[]> buffer()
    {
        std::unique_lock<std::mutex> guard(queue_);
        spared_.wait(guard, [&] { return !spare_.empty() || made_ < buffers_; });
        if (!spare_.empty()) {
            std::unique_ptr<char[]> text = std::move(spare_.back());
            spare_.pop_back();
            return text;
        }
        ++made_;
        return std::unique_ptr<char[]>(new char[standard_capacity_]);
    }
    // A standard buffer replaced by a wider one no longer counts against the bound.
    void drop_buffer()
    {
        {
            std::lock_guard<std::mutex> guard(queue_);
            --made_;
        }
        spared_.notify_one();
    }
    // For pieces made out of order: all of them exist from here on, each read by the thread
    // that fills it in (read_now), and none is handed out through the queue.
    void lay_out(std::size_t count)
    {
        std::lock_guard<std::mutex> guard(queue_);
        for (std::size_t i = 0; i < count; ++i) {
            pieces_.push_back(std::make_unique<Piece>());
        }
        next_read_ = pieces_.size();
        closed_ = true;
    }
    Piece &laid_out(std::size_t i) { return *pieces_[i]; }
    // Reads a laid out piece on this thread and takes what is ready.
    void read_now(Piece &piece)
    {
        if (!failed_.load(std::memory_order_relaxed)) {
            try {
                read_piece(piece, names_);
            } catch (...) {
                failed_.store(true, std::memory_order_relaxed);
            }
        }
        piece.finished.store(true, std::memory_order_release);
        take_finished();
    }
    void fail() { failed_.store(true, std::memory_order_relaxed); }

    // 0: no bound, for a bundle read by the inflating thread alone.
    void bound_buffers(std::size_t buffers) { buffers_ = buffers == 0 ? static_cast<std::size_t>(-1) : buffers; }

    void hand_out(std::unique_ptr<Piece> piece)
    {
        {
            std::lock_guard<std::mutex> guard(queue_);
            pieces_.push_back(std::move(piece));
        }
        waiting_.notify_one();
    }
    void close()
    {
        {
            std::lock_guard<std::mutex> guard(queue_);
            closed_ = true;
        }
        waiting_.notify_all();
    }
    // Reads pieces until every one handed out is read and no more will come.
    void work()
    {
        for (;;) {
            Piece *piece = nullptr;
            {
                std::unique_lock<std::mutex> guard(queue_);
                waiting_.wait(guard, [&] { return next_read_ < pieces_.size() || closed_; });
                if (next_read_ == pieces_.size()) {
                    return;
                }
                piece = pieces_[next_read_++].get();
            }
            if (!failed_.load(std::memory_order_relaxed)) {
                try {
                    read_piece(*piece, names_);
                } catch (...) {
                    failed_.store(true, std::memory_order_relaxed);
                }
            }
            // Its text is read: the inflater may fill the buffer again while the piece
            // waits to be taken.
            if (piece->capacity == standard_capacity_) {
                {
                    std::lock_guard<std::mutex> guard(queue_);
                    spare_.push_back(std::move(piece->text));
                }
                spared_.notify_one();
            }
            piece->finished.store(true, std::memory_order_release);
            take_finished();
        }
    }
    // Whether every piece joined up into one bundle. Called once every reader is done.
    std::optional<StoredBundle> result()
    {
        std::lock_guard<std::mutex> guard(merge_);
        take_in_order();
        if (failed_ || !ended_ || next_take_ != pieces_.size()) {
            return std::nullopt;
        }
        bundle_.holders = std::move(holders_);
        return std::move(bundle_);
    }
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

private:
    // Takes what it can unless another thread is taking already: a reader never waits
    // for the taker, and result() takes whatever is left.
    void take_finished()
    {
        std::unique_lock<std::mutex> merging(merge_, std::try_to_lock);
        if (merging.owns_lock()) {
            take_in_order();
        }
    }
    void take_in_order()
    {
        for (;;) {
            Piece *next = nullptr;
            {
                std::lock_guard<std::mutex> guard(queue_);
                if (next_take_ < pieces_.size()) {
                    next = pieces_[next_take_].get();
                }
            }
            if (next == nullptr || !next->finished.load(std::memory_order_acquire)) {
                return;
            }
            try {
                take(*next);
            } catch (...) {
                failed_.store(true, std::memory_order_relaxed);
            }
            next->words = std::u32string();
            next->entries = std::vector<Piece::Entry>();
            next->holders = std::vector<std::uint32_t>();
            ++next_take_;
        }
    }

    // A piece joins up when it starts where the one before it ended: in the same array,
    // and before the bundle ended.
    void take(Piece &piece)
    {
        if (failed_.load(std::memory_order_relaxed) || !piece.read || ended_ || piece.start != expected_) {
            failed_.store(true, std::memory_order_relaxed);
            return;
        }
        std::size_t word_start = 0;
        for (Piece::Entry &entry : piece.entries) {
            const std::u32string_view text(piece.words.data() + word_start, entry.word_end - word_start);
            word_start = entry.word_end;
            if (entry.names) {
                const WordId word = words_.intern(text, entry.hash);
                const auto placed = bundle_.candidate_files.try_emplace(word, std::move(entry.names));
                if (!placed.second) {
                    bundle_.holders_exact = false;
                    placed.first->second = std::move(entry.names);
                }
            } else {
                // The cache file writes the counts in the order of the lists, so the word
                // is usually the one after the last counted, found without a lookup.
                const WordId word = next_count_ < words_.size() && words_.word(static_cast<WordId>(next_count_)) == text
                                        ? static_cast<WordId>(next_count_)
                                        : words_.intern(text, entry.hash);
                next_count_ = std::size_t{word} + 1;
                if (bundle_.corpus_counts.empty()) {
                    // A bundle the cache file wrote counts every listed word once.
                    bundle_.corpus_counts.reserve(bundle_.candidate_files.size());
                }
                bundle_.corpus_counts.insert_or_assign(word, entry.count);
            }
        }
        for (std::size_t i = 0; i < holders_.size(); ++i) {
            holders_[i] += piece.holders[i];
        }
        expected_ = piece.end;
        ended_ = piece.closes;
    }

    WordTable &words_;
    const StoredNames &names_;
    const std::size_t standard_capacity_;

    std::mutex queue_;
    std::vector<std::unique_ptr<char[]>> spare_;
    std::condition_variable spared_;
    std::size_t made_ = 0;
    std::size_t buffers_ = static_cast<std::size_t>(-1);
    std::condition_variable waiting_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::size_t next_read_ = 0;
    bool closed_ = false;

    std::mutex merge_;
    std::size_t next_take_ = 0;
    Place expected_ = Place::candidate_files;
    std::size_t next_count_ = 0;
    bool ended_ = false;
    StoredBundle bundle_;
    std::vector<std::uint32_t> holders_;

    std::atomic<bool> failed_{false};
};

// Inflates the bundle into pieces of about the reader's standard size, cut between
// entries. False when the text does not open as the cache file writes it.
bool cut_into_pieces(const QByteArray &blob, std::size_t standard_capacity, ParallelBundle &reader)
{
    InflateStream stream(blob);
    std::unique_ptr<char[]> text = reader.buffer();
    std::size_t capacity = standard_capacity;
    std::size_t size = stream.read(text.get(), bundle_opening.size());
    if (size != bundle_opening.size() || std::memcmp(text.get(), bundle_opening.data(), size) != 0) {
        return false;
    }
    size = 0;
    Place start = Place::candidate_files;
    bool opens = true;
    std::size_t searched = 0;
    while (!reader.failed()) {
        if (size == capacity) {
            // No cut in the whole piece: let it grow.
            std::unique_ptr<char[]> wider(new char[capacity * 2]);
            std::memcpy(wider.get(), text.get(), size);
            if (capacity == standard_capacity) {
                reader.drop_buffer();
            }
            text = std::move(wider);
            capacity *= 2;
        }
        size += stream.read(text.get() + size, capacity - size);
        Place next_start = start;
        const std::size_t cut = stream.ended() ? 0 : last_cut(text.get(), size, searched, next_start);
        if (cut == 0 && !stream.ended()) {
            searched = size >= 4 ? size - 4 : 0;
            continue;
        }
        auto piece = std::make_unique<Piece>();
        piece->start = start;
        piece->opens = opens;
        piece->capacity = capacity;
        if (cut == 0) {
            piece->text = std::move(text);
            piece->size = size;
            reader.hand_out(std::move(piece));
            return true;
        }
        // The rest after the cut begins the next piece.
        size -= cut;
        std::unique_ptr<char[]> rest;
        if (size < standard_capacity) {
            rest = reader.buffer();
            capacity = standard_capacity;
        } else {
            rest.reset(new char[capacity]);
        }
        std::memcpy(rest.get(), text.get() + cut, size);
        piece->text = std::move(text);
        piece->size = cut;
        reader.hand_out(std::move(piece));
        text = std::move(rest);
        searched = 0;
        start = next_start;
        opens = false;
    }
    return true;
}

// The compressed bytes a section of a large bundle is given at most (sections never split
// the writer's sections, which are far smaller), and the most text one may inflate to.
constexpr std::size_t section_share = std::size_t{256} << 10;
constexpr std::size_t largest_section_text = std::size_t{16} << 20;

// The ends of one section's text that belong to entries it shares with its neighbours.
struct SectionEnds {
    std::string head;  // up to its first cut
    std::string tail;  // from its last cut
    Place tail_place = Place::candidate_files;
    // Of the joint after this section: how many of its two sections are inflated.
    std::atomic<int> arrived{0};
};

// Reads a bundle written in sections. Piece 2k holds the entries wholly inside section k,
// piece 2k + 1 those that straddle sections k and k + 1, read from the two ends joined
// once both are inflated. False when a section has no cut (a single entry longer than a
// section) or the sections do not decode.
bool read_sections(const QByteArray &blob, const std::vector<BlobSection> &sections, ParallelBundle &reader)
{
    const std::size_t count = sections.size();
    reader.lay_out(2 * count - 1);
    const std::unique_ptr<SectionEnds[]> ends(new SectionEnds[count]);
    std::vector<std::pair<std::uint32_t, std::size_t>> checks(count);
    // Every thread holds one section's text at a time: a section that would inflate
    // further than the cache file ever writes one is left to the streaming reader.
    const std::size_t limit = std::min(inflate_limit(static_cast<std::size_t>(blob.size())), largest_section_text);
    const auto join = [&](std::size_t k) {
        if (ends[k].arrived.fetch_add(1, std::memory_order_acq_rel) != 1) {
            return;  // the other section is not inflated yet, and joins them
        }
        Piece &piece = reader.laid_out(2 * k + 1);
        const std::string &tail = ends[k].tail;
        const std::string &head = ends[k + 1].head;
        piece.size = tail.size() + head.size();
        piece.text.reset(new char[piece.size]);
        std::memcpy(piece.text.get(), tail.data(), tail.size());
        std::memcpy(piece.text.get() + tail.size(), head.data(), head.size());
        piece.start = ends[k].tail_place;
        reader.read_now(piece);
    };
    const auto section = [&](std::size_t k, SectionText &text) {
        checks[k] = {inflate_section(blob, sections, k, limit, text), text.size};
        const char *data = text.data.get();
        Place first_place = Place::candidate_files;
        std::size_t from = 0;
        if (k == 0) {
            if (text.size < bundle_opening.size() || std::memcmp(data, bundle_opening.data(), bundle_opening.size())) {
                return false;
            }
            from = bundle_opening.size();
        } else if ((from = first_cut(data, text.size, first_place)) == 0) {
            return false;
        }
        std::size_t to = text.size;
        if (k + 1 < count && (to = last_cut(data, text.size, from, ends[k].tail_place)) == 0) {
            return false;
        }
        if (k > 0) {
            ends[k].head.assign(data, from);
        }
        ends[k].tail.assign(data + to, text.size - to);
        Piece &body = reader.laid_out(2 * k);
        body.begin = data + from;
        body.size = to - from;
        body.start = first_place;
        body.opens = k == 0;
        reader.read_now(body);  // while its text is at hand in this thread's buffer
        body.begin = nullptr;
        if (k > 0) {
            join(k - 1);
        }
        if (k + 1 < count) {
            join(k);
        }
        return true;
    };
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        SectionText text;
        for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            bool done = false;
            try {
                done = section(k, text);
            } catch (...) {
            }
            if (!done) {
                reader.fail();
                next.store(count);
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>(count, usable_cores());
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < threads; ++i) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread &thread : pool) {
        thread.join();
    }
    if (reader.failed()) {
        return false;
    }
    try {
        check_sections(blob, checks);
    } catch (const Error &) {
        return false;
    }
    return true;
}

}  // namespace

std::optional<StoredBundle> read_bundle_in_sections(const QByteArray &blob, WordTable &words, const StoredNames &names)
{
    const std::size_t threads = usable_cores();
    const std::vector<BlobSection> sections =
        blob_sections(blob, std::max<std::size_t>(8 * threads, static_cast<std::size_t>(blob.size()) / section_share));
    if (sections.size() < 2) {
        return std::nullopt;
    }
    ParallelBundle reader(words, names, 0);
    if (!read_sections(blob, sections, reader)) {
        return std::nullopt;
    }
    return reader.result();
}

namespace {

// The sections of a bundle shared out between the search for the counts, which takes
// them from the last one back, and the check of the rest, which takes them from the first
// one on once the search is over, so that it never takes the counts' own sections.
class SectionShares {
public:
    explicit SectionShares(std::size_t count) : back_(count) {}
    std::optional<std::size_t> front()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!front_open_ || front_ == back_) {
            return std::nullopt;
        }
        return front_++;
    }
    void open_front()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        front_open_ = true;
    }
    // The first `count` sections are checked already.
    void skip_front(std::size_t count)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        front_ = std::min(count, back_);
    }
    std::optional<std::size_t> back()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (front_ == back_) {
            return std::nullopt;
        }
        return --back_;
    }
    // Hands out nothing more: the check can no longer pass.
    void stop()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        front_ = back_;
    }

private:
    std::mutex mutex_;
    bool front_open_ = false;
    std::size_t front_ = 0;
    std::size_t back_;
};

// The threads of a counts read. Each runs the tasks the reading hands out first (finding
// the counts, reading pieces of them, building their map) and checks a section of the
// stream whenever there is no task, until the reading closes.
class CountsWork {
public:
    using Task = std::function<void()>;

    // Hands `tasks` to the helpers, runs `own` here and then whatever task no helper took
    // yet, and returns once every task ended. The first exception of `own` or a task is
    // thrown here, after that.
    void run(std::vector<Task> tasks, const Task &own = {})
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            for (Task &task : tasks) {
                queue_.push_back(std::move(task));
            }
            unfinished_ += tasks.size();
        }
        posted_.notify_all();
        std::exception_ptr failure;
        try {
            if (own) {
                own();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        while (run_one()) {
        }
        std::unique_lock<std::mutex> guard(mutex_);
        finished_.wait(guard, [&] { return unfinished_ == 0; });
        if (!failure) {
            std::swap(failure, task_failure_);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // What every thread but the reading's own runs; `check_one` checks the next section
    // in the memory it is given, false when none is left.
    void help(const std::function<bool(SectionText &)> &check_one)
    {
        SectionText text;
        std::size_t woken = 0;
        for (;;) {
            if (run_one() || check_one(text)) {
                continue;
            }
            std::unique_lock<std::mutex> guard(mutex_);
            posted_.wait(guard, [&] { return !queue_.empty() || closed_ || wakes_ != woken; });
            if (queue_.empty() && wakes_ == woken) {
                return;
            }
            woken = wakes_;
        }
    }
    // Tells the helpers that sections may be checked from here on.
    void wake()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++wakes_;
        }
        posted_.notify_all();
    }
    // No more tasks: the helpers end once the sections run out.
    void close()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            closed_ = true;
        }
        posted_.notify_all();
    }

private:
    bool run_one()
    {
        Task task;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (queue_.empty()) {
                return false;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        bool last = false;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (failure && !task_failure_) {
                task_failure_ = failure;
            }
            last = --unfinished_ == 0;
        }
        if (last) {
            finished_.notify_all();
        }
        return true;
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable finished_;
    std::deque<Task> queue_;
    std::size_t unfinished_ = 0;
    std::size_t wakes_ = 0;
    std::exception_ptr task_failure_;
    bool closed_ = false;
};

// One piece of the counts' text, cut before an entry, as a thread read it.
struct CountsPiece {
    std::string_view text;
    bool last = false;  // it ends the bundle, rather than before another entry
    bool read = false;  // read to its end without a fault
    std::u32string words;
    struct Entry {
        std::size_t word_end;  // in `words`, where the previous entry's word ends this one begins
        std::uint64_t hash;    // WordTable::hash_of the word
        std::int64_t count;
    };
    std::vector<Entry> entries;
};

// One ["word",count] entry of the counts, in the compact form the writer uses or spelled out.
void read_count_pair(JsonTextReader &json, std::string &scratch, std::string_view &bytes, std::int64_t &count)
{
    if (!json.compact_pair(bytes, count)) {
        json.expect('[');
        bytes = json.string_bytes(scratch);
        json.expect(',');
        count = json.integer();
        json.expect(']');
    }
}

void read_counts_piece(CountsPiece &piece)
{
    JsonTextReader json(piece.text);
    std::string scratch;
    std::u32string word;
    // Room for the most the text can hold, so that neither is copied as it grows: a word
    // has no more code points than bytes, and an entry takes at least six bytes.
    piece.words.reserve(piece.text.size());
    piece.entries.reserve(piece.text.size() / 6 + 1);
    for (;;) {
        std::string_view bytes;
        std::int64_t count = 0;
        read_count_pair(json, scratch, bytes, count);
        if (count <= 0) {
            return;
        }
        utf8_into(bytes, word);
        piece.words.append(word);
        piece.entries.push_back({piece.words.size(), WordTable::hash_of(word), count});
        if (!json.next_element(']')) {
            if (!piece.last) {
                return;
            }
            json.expect('}');
            json.finish();
            break;
        }
        if (json.exhausted()) {
            if (piece.last) {
                return;
            }
            break;
        }
    }
    piece.read = true;
}

// The counts' text, after the array's opening bracket, cut into about `wanted` pieces
// before entries that follow a count: "],[\"" after a digit. A cut inside a word leaves
// the piece before it unread, so the pieces only stand when each reads to its end.
std::vector<CountsPiece> counts_pieces(std::string_view text, std::size_t wanted)
{
    std::vector<CountsPiece> pieces;
    const std::size_t share = std::max<std::size_t>(text.size() / std::max<std::size_t>(wanted, 1), 1);
    std::size_t begin = 0;
    if (text.size() >= 2 && text[0] == ']' && text[1] == '}') {
        return pieces;  // no counts at all
    }
    const auto piece = [&](std::size_t end) {
        CountsPiece &made = pieces.emplace_back();
        made.text = text.substr(begin, end - begin);
    };
    for (std::size_t at = share; at + 4 < text.size();) {
        const std::size_t cut = text.find("],[\"", at);
        if (cut == std::string_view::npos) {
            break;
        }
        if (text[cut - 1] < '0' || text[cut - 1] > '9') {
            at = cut + 1;
            continue;
        }
        piece(cut + 2);
        begin = cut + 2;
        at = begin + share;
    }
    piece(text.size());
    pieces.back().last = true;
    return pieces;
}

// The counts read in order on one thread, for a text the pieces did not read.
std::optional<CorpusCountMap> counts_in_order(std::string_view text, WordTable &words)
{
    CorpusCountMap counts;
    JsonTextReader json(text);
    std::string scratch;
    std::u32string word;
    const WordId first = static_cast<WordId>(words.size());
    json.expect('[');
    if (!json.empty_container(']')) {
        do {
            std::string_view bytes;
            std::int64_t count = 0;
            read_count_pair(json, scratch, bytes, count);
            utf8_into(bytes, word);
            const WordId id = words.intern(word);
            if (count <= 0 || id != first + counts.size()) {
                return std::nullopt;  // counted twice, or no count at all
            }
            counts.try_emplace(id, count);
        } while (json.next_element(']'));
    }
    json.expect('}');
    json.finish();
    return counts;
}

// Finds the counts in the last sections and reads them, on every thread of `work`.
std::optional<CorpusCountMap> counts_from_the_end(const QByteArray &blob, const std::vector<BlobSection> &sections,
                                                  std::size_t limit, SectionShares &shares,
                                                  std::vector<std::pair<std::uint32_t, std::size_t>> &checks,
                                                  CountsWork &work, std::size_t threads, WordTable &words)
{
    // Only the member's own key, outside any string, has a bare quote after a comma.
    constexpr std::string_view opening = ",\"corpus_counts\":[";
    const std::size_t count = sections.size();
    // The search: sections taken from the end back, on every thread, until one holds the
    // key. Their texts are kept; those before the key's section are dropped again.
    std::vector<SectionText> texts(count);
    std::vector<std::size_t> key_at(count, std::string::npos);
    // Whether a section's text is whole, for the key straddling two sections: of two
    // neighbours, whichever is inflated last (or both) sees the other ready.
    const std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[count]);
    for (std::size_t k = 0; k < count; ++k) {
        ready[k].store(false);
    }
    const auto joint_holds_key = [&](std::size_t k) {
        const SectionText &before = texts[k];
        const SectionText &after = texts[k + 1];
        const std::size_t tail = std::min(before.size, opening.size() - 1);
        std::string joint(before.data.get() + before.size - tail, tail);
        joint.append(after.data.get(), std::min(after.size, opening.size() - 1));
        return joint.find(opening) != std::string::npos;
    };
    std::atomic<bool> key_seen{false};
    std::atomic<bool> faulty{false};
    // All the text the search holds, which may be no more than one section may inflate to.
    std::atomic<std::size_t> searched{0};
    const auto search = [&] {
        while (!key_seen.load() && !faulty.load()) {
            const std::optional<std::size_t> k = shares.back();
            if (!k) {
                return;
            }
            SectionText &text = texts[*k];
            try {
                checks[*k] = {inflate_section(blob, sections, *k, limit, text), text.size};
            } catch (...) {
                faulty.store(true);
                return;
            }
            if (searched.fetch_add(text.size) + text.size > limit) {
                faulty.store(true);
                return;
            }
            if (const void *at = ::memmem(text.data.get(), text.size, opening.data(), opening.size())) {
                key_at[*k] = static_cast<std::size_t>(static_cast<const char *>(at) - text.data.get());
                key_seen.store(true);
            }
            ready[*k].store(true);
            if ((*k + 1 < count && ready[*k + 1].load() && joint_holds_key(*k)) ||
                (*k > 0 && ready[*k - 1].load() && joint_holds_key(*k - 1))) {
                key_seen.store(true);
            }
        }
    };
    // A few searchers: each holds a section's text (up to a flush unit of the writer, about
    // 1 MB) and claims the next before it knows the key is found, and the search gives up
    // once it holds more than `limit`. On many cores every thread searching would pass that
    // limit and read the whole bundle instead; the counts lie in the last few sections.
    const std::size_t searchers = std::min<std::size_t>(threads, 4);
    work.run(std::vector<CountsWork::Task>(searchers - 1, search), search);
    shares.open_front();
    work.wake();
    if (faulty.load()) {
        return std::nullopt;
    }
    // The key nearest the end, perhaps straddling two sections.
    std::size_t key_section = count;
    std::size_t key_offset = 0;
    std::size_t held = 0;
    for (std::size_t k = count; k-- > 0 && texts[k].data;) {
        held += texts[k].size;
        const std::string_view here(texts[k].data.get(), texts[k].size);
        if (k + 1 < count) {
            std::string joint(here.substr(here.size() - std::min(here.size(), opening.size() - 1)));
            joint.append(texts[k + 1].data.get(), std::min(texts[k + 1].size, opening.size() - 1));
            if (const std::size_t in_joint = joint.find(opening); in_joint != std::string::npos) {
                key_section = k;
                key_offset = here.size() - std::min(here.size(), opening.size() - 1) + in_joint;
                break;
            }
        }
        if (key_at[k] != std::string::npos) {
            key_section = k;
            key_offset = key_at[k];
            break;
        }
    }
    if (key_section == count || held > limit) {
        return std::nullopt;
    }
    // The text from the array's opening bracket on, which a key straddling two sections
    // puts in the second.
    std::string counts_text;
    counts_text.reserve(held - key_offset);
    std::size_t skip = key_offset + opening.size() - 1;
    for (std::size_t k = key_section; k < count; ++k) {
        const std::size_t skipped = std::min(skip, texts[k].size);
        counts_text.append(texts[k].data.get() + skipped, texts[k].size - skipped);
        skip -= skipped;
    }
    texts.clear();

    // The entries are read in pieces on every thread, then interned here in order while
    // another thread builds the map. A bundle whose pieces do not read is read in order.
    try {
        std::vector<CountsPiece> pieces;
        if (counts_text.size() > 1 && counts_text[0] == '[') {
            pieces = counts_pieces(std::string_view(counts_text).substr(1), 2 * threads);
        }
        std::vector<CountsWork::Task> reads;
        for (CountsPiece &piece : pieces) {
            reads.emplace_back([&piece] {
                try {
                    read_counts_piece(piece);
                } catch (const Error &) {
                }
            });
        }
        work.run(std::move(reads));
        const bool every_piece_read =
            !pieces.empty() &&
            std::all_of(pieces.begin(), pieces.end(), [](const CountsPiece &piece) { return piece.read; });
        if (!every_piece_read) {
            return counts_in_order(counts_text, words);
        }
        std::size_t entries = 0;
        for (const CountsPiece &piece : pieces) {
            entries += piece.entries.size();
        }
        const WordId first = static_cast<WordId>(words.size());
        words.reserve(first + entries);
        CorpusCountMap counts;
        std::vector<CountsWork::Task> map;
        map.emplace_back([&] {
            counts.reserve(entries);
            WordId id = first;
            for (const CountsPiece &piece : pieces) {
                for (const CountsPiece::Entry &entry : piece.entries) {
                    counts.try_emplace(id++, entry.count);
                }
            }
        });
        bool distinct = true;
        work.run(std::move(map), [&] {
            // Ids come out in order when no word is counted twice. The slot of a word a
            // few entries on is fetched while this one is interned.
            constexpr std::size_t ahead = 8;
            WordId expected = first;
            for (const CountsPiece &piece : pieces) {
                std::size_t word_start = 0;
                for (std::size_t i = 0; i < piece.entries.size() && distinct; ++i) {
                    if (i + ahead < piece.entries.size()) {
                        words.prefetch(piece.entries[i + ahead].hash);
                    }
                    const CountsPiece::Entry &entry = piece.entries[i];
                    const std::u32string_view word(piece.words.data() + word_start, entry.word_end - word_start);
                    word_start = entry.word_end;
                    distinct = words.intern(word, entry.hash) == expected++;
                }
            }
        });
        if (!distinct) {
            return std::nullopt;
        }
        return counts;
    } catch (const Error &) {
        return std::nullopt;
    }
}

}  // namespace

namespace {

// How finely a counts read cuts a bundle: the writer's sections are small next to the
// lists, and sections this fine leave little list text to inflate before the counts.
std::size_t counts_sections_wanted(std::size_t blob_size)
{
    constexpr std::size_t fine_section = std::size_t{16} << 10;
    return std::max<std::size_t>(2, blob_size / fine_section);
}

std::size_t counts_section_limit(std::size_t blob_size)
{
    return std::min(inflate_limit(blob_size), largest_section_text);
}

}  // namespace

std::optional<EarlyChecks> fill_bundle_checking(QByteArray &blob,
                                                const std::function<bool(char *, std::size_t, std::size_t)> &fill,
                                                std::size_t piece)
{
    const auto size = static_cast<std::size_t>(blob.size());
    char *const into = blob.data();
    SectionCuts cuts(size, counts_sections_wanted(size));
    const std::size_t limit = counts_section_limit(size);
    // The counts lie at the end of the text, after the lists, which are the larger part:
    // sections in the first half can be checked and let go without hiding them.
    const std::size_t checked_before = size / 2;
    struct Shared {
        std::mutex mutex;
        std::condition_variable cut;
        std::vector<BlobSection> sections;  // every section cut off so far
        std::size_t claimed = 0;
        bool filled = false;
    } shared;
    // Its checks and failure are written under the shared mutex until the helpers end.
    EarlyChecks early;
    std::vector<std::pair<std::uint32_t, std::size_t>> &checks = early.checks;
    const auto check = [&] {
        SectionText text;
        for (;;) {
            std::size_t k = 0;
            BlobSection section;
            {
                std::unique_lock<std::mutex> guard(shared.mutex);
                shared.cut.wait(
                    guard, [&] { return shared.filled || early.failed || shared.claimed < shared.sections.size(); });
                // Once the blob is read, what is left is checked with the counts.
                if (shared.filled || early.failed || shared.sections[shared.claimed].end > checked_before) {
                    return;
                }
                k = shared.claimed++;
                section = shared.sections[k];
            }
            try {
                const std::uint32_t value = inflate_section(blob, section, k == 0, false, limit, text);
                const std::lock_guard<std::mutex> guard(shared.mutex);
                if (checks.size() <= k) {
                    checks.resize(k + 1);
                }
                checks[k] = {value, text.size};
            } catch (...) {
                const std::lock_guard<std::mutex> guard(shared.mutex);
                early.failed = true;
                shared.cut.notify_all();
                return;
            }
        }
    };
    // The helpers end once the blob is read (or its reading gave up), whatever is thrown.
    struct Helpers {
        Shared &shared;
        std::vector<std::thread> threads;
        void finish()
        {
            {
                const std::lock_guard<std::mutex> guard(shared.mutex);
                shared.filled = true;
            }
            shared.cut.notify_all();
            for (std::thread &thread : threads) {
                thread.join();
            }
            threads.clear();
        }
        ~Helpers() { finish(); }
    } helpers{shared, {}};
    try {
        for (std::size_t i = 1; i < usable_cores(); ++i) {
            helpers.threads.emplace_back(check);
        }
    } catch (const std::system_error &) {
    }
    for (std::size_t offset = 0; offset < size;) {
        const std::size_t amount = std::min(piece, size - offset);
        if (!fill(into + offset, offset, amount)) {
            return std::nullopt;
        }
        offset += amount;
        cuts.arrived(into, offset);
        // The helpers are woken only for a section newly cut off, not for every piece.
        const std::vector<BlobSection> &now = cuts.sections();
        std::size_t published = 0;
        {
            const std::lock_guard<std::mutex> guard(shared.mutex);
            published = shared.sections.size();
            shared.sections.insert(shared.sections.end(), now.begin() + static_cast<std::ptrdiff_t>(published),
                                   now.end() - 1);
        }
        if (now.size() - 1 > published) {
            shared.cut.notify_all();
        }
    }
    helpers.finish();
    early.sections = cuts.sections();
    return early;
}

std::optional<CorpusCountMap> read_bundle_counts(const QByteArray &blob, WordTable &words,
                                                 const std::function<void()> &alongside, const EarlyChecks *early)
{
    const std::vector<BlobSection> sections =
        early != nullptr ? early->sections
                         : blob_sections(blob, counts_sections_wanted(static_cast<std::size_t>(blob.size())));
    if (sections.size() < 2 || (early != nullptr && early->failed)) {
        if (alongside) {
            alongside();
        }
        return std::nullopt;
    }
    const std::size_t limit = counts_section_limit(static_cast<std::size_t>(blob.size()));
    // The counts are only as good as the stream's check value, which covers the lists
    // too: the sections before the counts are inflated for their checks alone (one
    // section's text at a time on each thread) whenever a thread has nothing else to do.
    std::vector<std::pair<std::uint32_t, std::size_t>> checks(sections.size());
    SectionShares shares(sections.size());
    if (early != nullptr) {
        std::copy(early->checks.begin(), early->checks.end(), checks.begin());
        shares.skip_front(early->checks.size());
    }
    std::atomic<bool> unchecked{false};
    const auto check_one = [&](SectionText &text) {
        const std::optional<std::size_t> k = shares.front();
        if (!k) {
            return false;
        }
        try {
            checks[*k] = {inflate_section(blob, sections, *k, limit, text), text.size};
        } catch (...) {
            unchecked.store(true);
            shares.stop();
        }
        return true;
    };
    CountsWork work;
    std::exception_ptr alongside_failed;
    struct Helpers {
        CountsWork &work;
        std::vector<std::thread> threads;
        ~Helpers()
        {
            work.close();
            for (std::thread &thread : threads) {
                thread.join();
            }
        }
    } helpers{work, {}};
    const std::size_t threads = std::max<std::size_t>(2, std::min(sections.size(), usable_cores()));
    if (alongside) {
        helpers.threads.emplace_back([&] {
            try {
                alongside();
            } catch (...) {
                alongside_failed = std::current_exception();
            }
            work.help(check_one);
        });
    }
    while (helpers.threads.size() + 1 < threads) {
        helpers.threads.emplace_back([&] { work.help(check_one); });
    }
    std::optional<CorpusCountMap> counts =
        counts_from_the_end(blob, sections, limit, shares, checks, work, threads, words);
    if (!counts) {
        shares.stop();
    }
    work.close();
    SectionText text;
    while (check_one(text)) {
    }
    for (std::thread &thread : helpers.threads) {
        thread.join();
    }
    helpers.threads.clear();
    if (alongside_failed) {
        std::rethrow_exception(alongside_failed);
    }
    if (!counts || unchecked.load()) {
        return std::nullopt;
    }
    try {
        check_sections(blob, checks);
    } catch (const Error &) {
        return std::nullopt;
    }
    return counts;
}

std::optional<StoredBundle> read_bundle_in_parallel(const QByteArray &blob, WordTable &words, const StoredNames &names,
                                                    std::size_t piece_bytes)
{
    const std::size_t standard_capacity = std::max<std::size_t>(piece_bytes, 2 * bundle_opening.size());
    ParallelBundle reader(words, names, standard_capacity);
    // A small bundle is read by the inflating thread alone once it is cut up.
    const std::size_t helpers =
        static_cast<std::size_t>(blob.size()) < (std::size_t{64} << 10) ? 0 : usable_cores() - 1;
    reader.bound_buffers(helpers == 0 ? 0 : helpers + 2);
    std::vector<std::thread> threads;
    struct Join {
        ParallelBundle &reader;
        std::vector<std::thread> &threads;
        ~Join()
        {
            reader.close();
            for (std::thread &thread : threads) {
                thread.join();
            }
        }
    } join{reader, threads};
    for (std::size_t i = 0; i < helpers; ++i) {
        threads.emplace_back([&reader] { reader.work(); });
    }
    bool opened = false;
    try {
        opened = cut_into_pieces(blob, standard_capacity, reader);
    } catch (const Error &) {
        opened = false;
    }
    reader.close();
    reader.work();
    for (std::thread &thread : threads) {
        thread.join();
    }
    threads.clear();
    if (!opened) {
        return std::nullopt;
    }
    return reader.result();
}

}  // namespace veldran::analysis_index
