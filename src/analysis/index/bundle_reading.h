#pragma once

// Reading the candidate lists of a cache file: the names of its texts, looked up by their
// UTF-8 bytes, and the bundle row of a compact file, which holds every candidate list
// and the corpus totals in one blob.
//
// The bundle is most of what a lazy load reads, so it is read on several threads: one
// inflates the text and cuts it into pieces where an entry seems to end, the others read
// the pieces, and the entries are taken in the text's order. Where a cut was not really
// between two entries, the pieces do not join up and the bundle is read again in order.

#include "analysis/index/index_blobs.h"
#include "analysis/index/word_index_data.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::analysis_index {

// The texts of a cache file by the UTF-8 bytes of their names. Fixed once built, so that
// threads may share it; each reader names texts through its own NameCursor.
class StoredNames {
public:
    // A name added twice keeps its first place (the file is refused for it later).
    void add(const QString &name);
    std::size_t size() const { return names_.size(); }
    const QString &name(std::size_t position) const { return names_[position]; }
    const std::string &bytes(std::size_t position) const { return bytes_[position]; }
    // The name as a JSON string, quotes included, when that is its UTF-8 between quotes;
    // empty when it needs escapes.
    const std::string &quoted(std::size_t position) const { return quoted_[position]; }
    // The place of a text; BlobError when the file holds no text of that name.
    std::size_t find(std::string_view bytes) const;

private:
    static constexpr std::uint32_t free_slot = static_cast<std::uint32_t>(-1);
    void place(std::size_t position);

    std::vector<QString> names_;
    std::vector<std::string> bytes_;
    std::vector<std::string> quoted_;
    std::vector<std::uint32_t> slots_;  // positions; open addressing
};

// Reads the names of candidate lists and counts how many lists name each text. Lists
// mostly follow the texts' order, so the text after the last one found is tried first,
// as long as such guesses come true.
class NameCursor {
public:
    explicit NameCursor(const StoredNames &names) : names_(names), holders_(names.size(), 0) {}
    // Starts a new list.
    void restart()
    {
        next_ = 0;
        guess_ = true;
    }
    // Reads one name; gives its text's place.
    std::size_t read(JsonTextReader &json, std::string &scratch);
    // By text: how many lists named it so far.
    const std::vector<std::uint32_t> &holders() const { return holders_; }

private:
    const StoredNames &names_;
    std::vector<std::uint32_t> holders_;
    std::size_t next_ = 0;
    bool guess_ = true;
};

// Reads a JSON array of text names through `cursor` into the places of `found`.
void read_name_places(JsonTextReader &json, NameCursor &cursor, std::string &scratch,
                      std::vector<std::uint32_t> &found);

// What the bundle of a compact cache file holds.
struct StoredBundle {
    CandidateTable candidate_files;
    CorpusCountMap corpus_counts;
    // By text: how many lists named it, dropped lists included.
    std::vector<std::uint32_t> holders;
    // No list was dropped (no word listed twice), so `holders` counts the lists kept.
    bool holders_exact = true;
};

// Reads the bundle in order, whatever the layout of its JSON object. Its words are
// interned into `words`, candidate words first; BlobError when anything is amiss.
StoredBundle read_bundle(const QByteArray &blob, WordTable &words, const StoredNames &names);

// The same on several threads, for a bundle laid out as the cache file writes it. No
// value when the bundle is laid out otherwise or anything in it is amiss: read_bundle
// then tells which. `piece_bytes` is the size of the pieces the text is cut into.
std::optional<StoredBundle> read_bundle_in_parallel(const QByteArray &blob, WordTable &words, const StoredNames &names,
                                                    std::size_t piece_bytes = std::size_t{1} << 18);

// The same for a bundle written in sections (compress_blob_in_sections), each section
// inflated on a thread of its own; no value, having interned nothing, when the blob holds
// no sections, and no value, with words perhaps interned, when they do not read as the
// cache file writes them. Never holds the bundle's whole text.
std::optional<StoredBundle> read_bundle_in_sections(const QByteArray &blob, WordTable &words, const StoredNames &names);

// The check values of a bundle's first sections, made while the rest was still arriving.
struct EarlyChecks {
    std::vector<BlobSection> sections;                          // the blob's cuts for a counts read
    std::vector<std::pair<std::uint32_t, std::size_t>> checks;  // of the first checks.size() sections
    bool failed = false;                                        // one did not inflate
};

// Fills `blob`, sized already, piece by piece with `fill(into, offset, size)`, false when
// the bytes cannot be had; meanwhile the other cores inflate the sections that have arrived
// in the first half of it for their check values, which a counts read of a large bundle
// would otherwise make after the whole blob is read. No value when `fill` failed.
std::optional<EarlyChecks> fill_bundle_checking(QByteArray &blob,
                                                const std::function<bool(char *, std::size_t, std::size_t)> &fill,
                                                std::size_t piece = std::size_t{256} << 10);

// The corpus counts of a bundle written in sections, read from the last sections alone:
// what a lazy load needs at once, while the candidate lists in front of them wait for
// their first use. Each word is interned into `words` in the order of the counts, which a
// bundle the cache file writes shares with its lists. No value, with words perhaps
// interned, when the counts cannot be read this way (no sections, another layout, a word
// counted twice or a count not above zero); the caller then reads the whole bundle.
// The whole stream is inflated for its check value, on every core, but only the counts
// are read. Whoever reads the lists later checks them against the counts.
// `alongside`, when given, is the caller's other work: it runs once on a thread of its
// own, which then joins the check, and ends before this returns; what it throws is
// thrown here.
// `early`, when given, is what fill_bundle_checking made of the same blob.
std::optional<CorpusCountMap> read_bundle_counts(const QByteArray &blob, WordTable &words,
                                                 const std::function<void()> &alongside = {},
                                                 const EarlyChecks *early = nullptr);

}  // namespace veldran::analysis_index
