/*
 * Renders index tables as text and copies a whole index into an IndexContent, replacing word ids
 * by the words they stand for so that two indexes can be compared with ==. A Corpus, written out
 * or drawn by random_lines, goes through table_of to build_index, and content_of reads the result.
 * The random helpers advance the caller's generator, so the order of calls decides what each one
 * yields. content_of takes the index's lock itself; the describe functions read without taking it.
 */
#pragma once

// Shared by the word index tests: readable forms of the index's tables, random corpora,
// and a comparison of two indexes by content (their word ids differ).

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"

#include "support/test_support.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace veldran::test {

using namespace veldran::analysis_index;

// "word:count word:count" in the map's order.
inline QString describe_counts(const WordTable &words, const TextCounts &counts)
{
    QStringList parts;
    for (const WordCount &entry : counts) {
        parts << q(words.word(entry.word)) + QLatin1Char(':') + QString::number(entry.count);
    }
    return parts.join(QLatin1Char(' '));
}

// Entries stay in the order of corpus_counts(), so a comparison with this text checks the order as
// well as the numbers.
inline QString describe_totals(const CorpusWordIndex &index)
{
    QStringList parts;
    for (const auto &entry : index.corpus_counts()) {
        parts << q(index.words().word(entry.first)) + QLatin1Char(':') + QString::number(entry.second);
    }
    return parts.join(QLatin1Char(' '));
}

// "code{word:count ...} code{...}".
inline QString describe_speaker_counts(const WordTable &words, const SpeakerCounts &counts)
{
    QStringList parts;
    for (const auto &entry : counts) {
        parts << q(entry.first) + QLatin1Char('{') + describe_counts(words, *entry.second) + QLatin1Char('}');
    }
    return parts.join(QLatin1Char(' '));
}

inline QString describe_vocabulary(const CorpusWordIndex &index)
{
    QStringList parts;
    const SequenceVocabulary &vocabulary = *index.sequence_vocabulary();
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        parts << q(vocabulary.word(i));
    }
    return parts.join(QLatin1Char(' '));
}

// The index by content, with words as text, for comparing two indexes.
struct IndexContent {
    std::vector<QString> file_order;
    // Counts stay in a vector, so two indexes must also agree on the order of words within a file,
    // whereas speaker_counts uses maps and ignores that order.
    std::map<QString, std::vector<std::pair<std::u32string, std::uint32_t>>> file_counts;
    std::map<QString, std::set<std::u32string>> file_speakers;
    std::map<QString, std::map<std::u32string, std::map<std::u32string, std::uint32_t>>> speaker_counts;
    std::map<std::u32string, std::set<QString>> candidates;
    std::vector<std::pair<std::u32string, std::int64_t>> corpus_counts;  // in order
    std::int64_t total = 0;
    std::int64_t unique = 0;
    std::vector<std::u32string> vocabulary;
    // Tells an index without match spans from one whose spans are present but empty; the spans map
    // is empty in both cases.
    bool has_spans = false;
    std::map<std::u32string, std::map<QString, std::vector<std::uint32_t>>> spans;
    std::set<std::u32string> complete;
    std::map<QString, std::vector<QString>> sources;  // a record as readable parts

    // Compares member by member, so a new field takes part only once it is both filled in
    // content_of and added here.
    friend bool operator==(const IndexContent &a, const IndexContent &b)
    {
        return a.file_order == b.file_order && a.file_counts == b.file_counts && a.file_speakers == b.file_speakers &&
               a.speaker_counts == b.speaker_counts && a.candidates == b.candidates &&
               a.corpus_counts == b.corpus_counts && a.total == b.total && a.unique == b.unique &&
               a.vocabulary == b.vocabulary && a.has_spans == b.has_spans && a.spans == b.spans &&
               a.complete == b.complete && a.sources == b.sources;
    }
};

inline QString join_numbers(const std::vector<std::uint32_t> &values)
{
    QStringList parts;
    for (const std::uint32_t value : values) {
        parts << QString::number(value);
    }
    return parts.join(QLatin1Char(','));
}

// Gives seven parts in a fixed order: text, line starts, line numbers, speaker starts, speaker
// names, token starts and token ends. Line starts of 0, 6 and 11, for example, become "0,6,11",
// and an empty list becomes an empty part, so the positions never shift.
inline std::vector<QString> describe_record(const ConcordanceSourceRecord &record)
{
    QStringList numbers;
    for (const std::int64_t number : record.line_numbers) {
        numbers << QString::number(number);
    }
    QStringList names;
    for (const std::u32string &name : record.speaker_names) {
        names << q(name);
    }
    const TokenArrays tokens = record.token_arrays();
    return {record.text.to_qstring(),       join_numbers(record.line_starts),
            numbers.join(QLatin1Char(',')), join_numbers(record.speaker_starts),
            names.join(QLatin1Char('|')),   join_numbers(*tokens.starts),
            join_numbers(*tokens.ends)};
}

// Reads every partition first (the index must be able to).
inline IndexContent content_of(CorpusWordIndex &index, bool corpus_order_matters = true)
{
    // Held until the copy is complete, so that all the tables come from one state of the index.
    // The mutex is recursive, which lets this thread take it again in calls made meanwhile.
    std::lock_guard<std::recursive_mutex> guard(index.lock());
    index.ensure_all_partitions();
    const WordTable &words = index.words();
    IndexContent content;
    content.file_order = index.file_order();
    for (const auto &entry : index.file_counts()) {
        // operator[] creates the entry even when the file has no words, so a file with empty
        // counts still differs from a file that is missing. The same holds for the speakers and
        // spans below.
        auto &counts = content.file_counts[entry.first];
        for (const WordCount &count : *entry.second) {
            counts.emplace_back(words.word(count.word), count.count);
        }
    }
    for (const auto &entry : index.file_speakers()) {
        content.file_speakers[entry.first] = std::set<std::u32string>(entry.second.begin(), entry.second.end());
    }
    for (const auto &entry : index.file_speaker_counts()) {
        auto &speakers = content.speaker_counts[entry.first];
        for (const auto &speaker : *entry.second) {
            auto &counts = speakers[speaker.first];
            for (const WordCount &count : *speaker.second) {
                counts[std::u32string(words.word(count.word))] = count.count;
            }
        }
    }
    for (const auto &entry : index.candidate_files()) {
        content.candidates[std::u32string(words.word(entry.first))] =
            std::set<QString>(entry.second->begin(), entry.second->end());
    }
    for (const auto &entry : index.corpus_counts()) {
        content.corpus_counts.emplace_back(words.word(entry.first), entry.second);
    }
    // Sorts by word text, then count, for comparing indexes that may order the corpus counts
    // differently. It touches this one table: file_order and the word order inside file_counts are
    // still compared as they stand.
    if (!corpus_order_matters) {
        std::sort(content.corpus_counts.begin(), content.corpus_counts.end());
    }
    content.total = index.corpus_total();
    content.unique = index.corpus_unique();
    const SequenceVocabulary &vocabulary = *index.sequence_vocabulary();
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        content.vocabulary.emplace_back(vocabulary.word(i));
    }
    content.has_spans = index.match_spans().has_value();
    if (index.match_spans()) {
        for (const auto &entry : *index.match_spans()) {
            auto &posting = content.spans[std::u32string(words.word(entry.first))];
            for (const auto &file : entry.second) {
                // Copies the positions themselves, so equality later depends on their values and
                // not on which pointers the indexes hold.
                posting[file.first] = *file.second;
            }
        }
    }
    for (const WordId word : index.complete_match_span_tokens()) {
        content.complete.emplace(words.word(word));
    }
    for (const auto &entry : index.source_cache()) {
        content.sources[entry.first] = describe_record(*entry.second);
    }
    return content;
}

// A random transcript line mixing speaker codes, comments (some left open to run over
// lines), several scripts, combining marks, apostrophes, connectors, numbers and
// characters above U+FFFF.
inline QString random_line(std::mt19937 &random)
{
    // Drawn by index, so adding, removing or moving a piece changes the lines a given seed
    // produces. Unmatched pieces such as "(open", ")" and "[" can pair up with later ones:
    // "(open", "hi" and ")" give "(open hi )".
    static const std::vector<std::u32string> pieces = {U"hi",
                                                       U"Hi",
                                                       U"HI",
                                                       U"the",
                                                       U"we're",
                                                       U"we\u2019re",
                                                       U"co-op",
                                                       U"e.g",
                                                       U"1999",
                                                       U"3.14",
                                                       U"covid19",
                                                       U"\u00bd",
                                                       U"\u00b2",
                                                       U"stra\u00dfe",
                                                       U"STRASSE",
                                                       U"caf\u00e9",
                                                       U"cafe\u0301",
                                                       U"\u043f\u0440\u0438",
                                                       U"\u03ba\u03b1\u03bb\u03bf",
                                                       U"\U0001D49Cx",
                                                       U"x\U0001F600y",
                                                       U"[Ann]",
                                                       U"[ANN]",
                                                       U"[bob]",
                                                       U"[]",
                                                       U"(laughs)",
                                                       U"(note [Ann] here)",
                                                       U"(open",
                                                       U")",
                                                       U"[A (x) B]",
                                                       U",",
                                                       U"...",
                                                       U"don't",
                                                       U"\u02bcok",
                                                       U"[",
                                                       U"]",
                                                       U"ok",
                                                       U"yes",
                                                       U"no"};
    // The standard fixes the numbers of mt19937 but not how a distribution maps them, so one seed
    // may give other lines with another standard library.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 8);
    std::u32string line;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
        // No piece is empty, so a non-empty line means that a piece has been added. The line never
        // starts or ends with a space, and drawing 0 pieces gives an empty line.
        if (!line.empty()) {
            line += U' ';
        }
        line += pieces[pick(random)];
    }
    return q(line);
}

// At least `minimum` lines: a text of the corpus has one line at least.
inline std::vector<QString> random_lines(std::mt19937 &random, int minimum = 0)
{
    // minimum must not exceed 6, since the distribution requires its lower bound to be no greater
    // than the upper. With the default of 0 the result can have no lines at all.
    std::uniform_int_distribution<int> count(minimum, 6);
    std::vector<QString> lines;
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
        lines.push_back(random_line(random));
    }
    return lines;
}

// A corpus as text name -> lines, in corpus order.
using Corpus = OrderedMap<QString, std::vector<QString>>;

// Builds the rows of each text on its own and chains their segments in corpus order, so no segment
// handed on spans two texts.
inline CorpusTable table_of(const Corpus &corpus)
{
    std::vector<CorpusTable::SegmentPtr> segments;
    for (const auto &entry : corpus) {
        QStringList lines;
        for (const QString &line : entry.second) {
            lines << line;
        }
        const CorpusTable text = build_corpus_rows(entry.first, lines);
        segments.insert(segments.end(), text.segments().begin(), text.segments().end());
    }
    return CorpusTable::from_segments(std::move(segments));
}

// Just the apostrophe flag and the revision vary; the other arguments are fixed, so keys from here
// differ in nothing else.
inline CacheKey baseline_key(bool keep_apostrophe_forms = false, std::int64_t revision = 1)
{
    return word_list_baseline_key(revision, keep_apostrophe_forms, false, true, true, true, 1);
}

// The key uses the default revision 1 whatever the corpus, so indexes of two different corpora
// built with the same flag get the same key arguments.
inline std::shared_ptr<CorpusWordIndex> build_index(const Corpus &corpus, Retention retention = Retention(),
                                                    bool keep_apostrophe_forms = false)
{
    return CorpusWordIndex::build(table_of(corpus), baseline_key(keep_apostrophe_forms), retention, 2);
}

// Reads the literals as UTF-8 and keeps their order, which lets a corpus text be written as a
// braced list.
inline std::vector<QString> line_list(std::initializer_list<const char *> items)
{
    std::vector<QString> out;
    for (const char *item : items) {
        out.push_back(QString::fromUtf8(item));
    }
    return out;
}

}  // namespace veldran::test
