// The corpus word index on a corpus read into a corpus table: building it, patching one
// text, and saving and loading its cache file, each with the memory it takes, and beside
// the save and the load the compressing and inflating that their file format requires.

#include "bench_common.h"
#include "word_list_retention.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"
#include "analysis/index/parallel_items.h"
#include "base/sqlite_database.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>

namespace veldran::bench {
namespace {

using analysis_index::CorpusWordIndex;
using analysis_index::Retention;

// A /proc/self/status figure in bytes (VmRSS, VmHWM).
long long status_bytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::stoll(line.substr(prefix.size())) * 1024;
        }
    }
    return 0;
}

double megabytes(long long bytes) { return static_cast<double>(bytes) / 1e6; }

struct Loaded {
    CorpusTable table;
    long long utf8_bytes = 0;
};

// The corpus as the program holds it: one table of rows, texts split into lines as the
// import splits them.
Loaded load_corpus(const std::string &folder)
{
    Loaded loaded;
    std::vector<CorpusTable::SegmentPtr> segments;
    for (const auto &file : read_corpus(folder)) {
        loaded.utf8_bytes += static_cast<long long>(file.second.size());
        const QString name = QString::fromStdString(file.first).section(QLatin1Char('/'), -1);
        const CorpusTable rows = build_corpus_rows(name, transcript_lines(file.second));
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
    }
    loaded.table = CorpusTable::from_segments(std::move(segments));
    return loaded;
}

analysis_index::CacheKey key() { return analysis_index::word_list_baseline_key(1, false, false, true, true, true, 1); }

void print(double seconds, std::size_t texts, std::int64_t tokens, const std::string &memory)
{
    std::printf("{\"seconds\": %.6f, \"texts\": %zu, \"tokens\": %lld, \"memory\": \"%s\"}\n", seconds, texts,
                static_cast<long long>(tokens), memory.c_str());
}

// Building with source records kept, on every core.
int index_build(const Input &input)
{
    Loaded corpus = load_corpus(input.path);
    const long long before = status_bytes("VmRSS");
    reset_peak();
    const Stopwatch watch;
    const auto index = CorpusWordIndex::build(corpus.table, key(), Retention{false, true});
    const double seconds = watch.seconds();
    const long long peak = status_bytes("VmHWM") - before;
    // What the index holds, without the freed memory of the build that malloc keeps.
    malloc_trim(0);
    const long long kept = status_bytes("VmRSS") - before;
    char memory[200];
    std::snprintf(memory, sizeof memory,
                  "index %.1f MB = %.2f x the corpus's %.1f MB of UTF-8; peak %.1f MB while building on %zu threads",
                  megabytes(kept), static_cast<double>(kept) / static_cast<double>(corpus.utf8_bytes),
                  megabytes(corpus.utf8_bytes), megabytes(peak), analysis_index::usable_cores());
    print(seconds, index->file_order().size(), index->corpus_total(), memory);
    return 0;
}

// The anchor of the cache file figures: building the index the way they save it.
int index_build_counts(const Input &input)
{
    Loaded corpus = load_corpus(input.path);
    const Stopwatch watch;
    const auto index = CorpusWordIndex::build(corpus.table, key(), word_list_retention(corpus.table));
    print(watch.seconds(), index->file_order().size(), index->corpus_total(), "");
    return 0;
}

// Replacing one text by itself with its first line repeated: counts change, the word set
// does not. Counts only, whatever the corpus size, so that corpora of different sizes
// compare. Timed over many calls, alternating the two versions.
int index_replace_file(const Input &input)
{
    Loaded corpus = load_corpus(input.path);
    const auto index = CorpusWordIndex::build(corpus.table, key());
    const QString name = QString::fromStdString(input.option("text"));
    std::vector<QString> lines;
    for (const auto &segment : corpus.table.segments()) {
        if (segment->file_name == name) {
            const std::vector<QString> some = segment->current_lines();
            lines.insert(lines.end(), some.begin(), some.end());
        }
    }
    if (lines.empty()) {
        return 1;
    }
    std::vector<QString> edited = lines;
    edited.push_back(lines.front());
    constexpr int rounds = 40;
    std::lock_guard<std::recursive_mutex> guard(index->lock());
    const Stopwatch watch;
    for (int round = 0; round < rounds; ++round) {
        index->replace_file(name, round % 2 == 0 ? edited : lines);
    }
    const double seconds = watch.seconds() / rounds;
    std::printf("{\"seconds\": %.6f, \"text_lines\": %zu, \"memory\": \"in a corpus of %zu texts, %lld words\"}\n",
                seconds, lines.size(), index->file_order().size(), static_cast<long long>(index->corpus_total()));
    return 0;
}

// The index the cache file figures save, built from the corpus as its anchor builds it.
std::shared_ptr<CorpusWordIndex> index_to_save(const Input &input)
{
    Loaded corpus = load_corpus(input.path);
    return CorpusWordIndex::build(corpus.table, key(), word_list_retention(corpus.table));
}

// Saving, loading with every partition read, and loading lazily plus the first partition.
int index_persistence(const Input &input, const std::string &which)
{
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("word-index.sqlite3"));
    {
        const auto index = index_to_save(input);
        if (which == "save") {
            malloc_trim(0);
            const long long before = status_bytes("VmRSS");
            reset_peak();
            const Stopwatch watch;
            index->save(file, QStringLiteral("signature"));
            const double seconds = watch.seconds();
            char memory[160];
            std::snprintf(memory, sizeof memory, "peak +%.1f MB over the index; file %.1f MB",
                          megabytes(status_bytes("VmHWM") - before), megabytes(QFileInfo(file).size()));
            print(seconds, index->file_order().size(), index->corpus_total(), memory);
            return 0;
        }
        index->save(file, QStringLiteral("signature"));
    }
    malloc_trim(0);
    const long long before = status_bytes("VmRSS");
    reset_peak();
    const Stopwatch watch;
    auto loaded = CorpusWordIndex::load(file, key(), QStringLiteral("signature"));
    if (!loaded) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> guard(loaded->lock());
    const bool read = which == "load_lazy" ? loaded->ensure_file_partitions({loaded->file_order().front()})
                                           : loaded->ensure_all_partitions();
    const double seconds = watch.seconds();
    if (!read) {
        return 1;
    }
    char memory[160];
    std::snprintf(memory, sizeof memory, "peak %.1f MB; %zu of %zu texts resident",
                  megabytes(status_bytes("VmHWM") - before), loaded->file_counts().size(), loaded->file_order().size());
    print(seconds, loaded->file_order().size(), loaded->corpus_total(), memory);
    return 0;
}

// What bounds a save and a load: every blob of a saved cache file compressed again at the
// blobs' level (the bundle cut into sections as a save cuts it) and inflated again as a
// load inflates them (the bundle a section at a time, the others into memory kept from
// blob to blob), on every core, nothing else done.
int index_blob_floor(const Input &input)
{
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("word-index.sqlite3"));
    std::size_t texts = 0;
    std::int64_t tokens = 0;
    {
        const auto index = index_to_save(input);
        index->save(file, QStringLiteral("signature"));
        texts = index->file_order().size();
        tokens = index->corpus_total();
    }
    QByteArray bundle;
    std::vector<QByteArray> blobs;
    {
        Database database(file, Database::OpenMode::read_only);
        const char *const queries[] = {
            "SELECT counts, speakers, speaker_counts FROM files",
            "SELECT file_names FROM candidates WHERE token <> ''",
            "SELECT offsets FROM spans",
            "SELECT source_text, line_starts, line_numbers, speaker_starts, speaker_names, token_starts, token_ends "
            "FROM sources",
        };
        for (const char *query : queries) {
            Statement rows = database.prepare(query);
            while (rows.step()) {
                for (int column = 0; column < rows.column_count(); ++column) {
                    blobs.push_back(rows.column_blob(column));
                }
            }
        }
        Statement row = database.prepare("SELECT file_names FROM candidates WHERE token = ''");
        if (row.step()) {
            bundle = row.column_blob(0);
        }
    }
    if (bundle.isEmpty()) {
        return 1;
    }
    using analysis_index::InflatedBytes;
    const InflatedBytes bundle_text = analysis_index::inflate_blob(bundle);
    std::vector<InflatedBytes> blob_texts(blobs.size());
    analysis_index::parallel_items(blobs.size(),
                                   [&](std::size_t i) { blob_texts[i] = analysis_index::inflate_blob(blobs[i]); });
    std::size_t text_bytes = bundle_text.size();
    for (const InflatedBytes &text : blob_texts) {
        text_bytes += text.size();
    }

    analysis_index::SectionedBlob sectioned({bundle_text.view()}, analysis_index::bundle_section_bytes);
    std::atomic<std::size_t> compressed_bytes{0};
    Stopwatch compressing;
    analysis_index::parallel_items(sectioned.parts() + blob_texts.size(), [&](std::size_t i) {
        if (i < sectioned.parts()) {
            sectioned.make(i);
        } else {
            compressed_bytes += static_cast<std::size_t>(
                analysis_index::compress_blob(blob_texts[i - sectioned.parts()].view()).size());
        }
    });
    compressed_bytes += static_cast<std::size_t>(sectioned.blob().size());
    const double compress_seconds = compressing.seconds();

    const std::size_t cores = analysis_index::usable_cores();
    const std::vector<analysis_index::BlobSection> sections = analysis_index::blob_sections(bundle, 4 * cores);
    std::vector<std::pair<std::uint32_t, std::size_t>> checks(sections.size());
    std::atomic<std::size_t> inflated_bytes{0};
    Stopwatch inflating;
    analysis_index::parallel_items(sections.size() + blobs.size(), [&](std::size_t i) {
        if (i < sections.size()) {
            thread_local analysis_index::SectionText text;
            checks[i].first = analysis_index::inflate_section(bundle, sections, i,
                                                              analysis_index::inflate_limit(bundle.size()), text);
            checks[i].second = text.size;
            inflated_bytes += text.size;
        } else {
            const QByteArray &blob = blobs[i - sections.size()];
            if (const std::optional<std::string_view> text = analysis_index::inflate_small_blob(blob)) {
                inflated_bytes += text->size();
                return;
            }
            analysis_index::InflateStream stream(blob);
            for (std::string_view window = stream.refill(0); !window.empty(); window = stream.refill(window.size())) {
                inflated_bytes += window.size();
            }
        }
    });
    analysis_index::check_sections(bundle, checks);
    const double inflate_seconds = inflating.seconds();
    if (inflated_bytes != text_bytes) {
        return 1;
    }
    std::printf("{\"seconds\": %.6f, \"inflate_seconds\": %.6f, \"texts\": %zu, \"tokens\": %lld, \"blobs\": %zu, "
                "\"text_bytes\": %zu, \"compressed_bytes\": %zu}\n",
                compress_seconds, inflate_seconds, texts, static_cast<long long>(tokens), blobs.size() + 1, text_bytes,
                compressed_bytes.load());
    return 0;
}

const Registration build_registration("index_build", index_build);
const Registration counts_registration("index_build_counts", index_build_counts);
const Registration floor_registration("index_blob_floor", index_blob_floor);
const Registration replace_registration("index_replace_file", index_replace_file);
const Registration save_registration("index_save", [](const Input &input) { return index_persistence(input, "save"); });
const Registration load_registration("index_load", [](const Input &input) { return index_persistence(input, "load"); });
const Registration lazy_registration("index_load_lazy",
                                     [](const Input &input) { return index_persistence(input, "load_lazy"); });

}  // namespace
}  // namespace veldran::bench
