// The corpus word index on a corpus read into a corpus table: building it, patching one
// text, and saving and loading its cache file, each with the memory it takes.

#include "bench_common.h"
#include "word_list_retention.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/parallel_items.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <malloc.h>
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

// Saving, loading with every partition read, and loading lazily plus the first partition.
int index_persistence(const Input &input, const std::string &which)
{
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("word-index.sqlite3"));
    {
        Loaded corpus = load_corpus(input.path);
        auto index = CorpusWordIndex::build(corpus.table, key(), word_list_retention(corpus.table));
        corpus = Loaded();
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

const Registration build_registration("index_build", index_build);
const Registration counts_registration("index_build_counts", index_build_counts);
const Registration replace_registration("index_replace_file", index_replace_file);
const Registration save_registration("index_save", [](const Input &input) { return index_persistence(input, "save"); });
const Registration load_registration("index_load", [](const Input &input) { return index_persistence(input, "load"); });
const Registration lazy_registration("index_load_lazy",
                                     [](const Input &input) { return index_persistence(input, "load_lazy"); });

}  // namespace
}  // namespace veldran::bench
