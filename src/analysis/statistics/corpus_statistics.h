#pragma once

// Corpus statistics of the Statistics workspace: corpus totals, one row per text file and
// one per speaker, and for every text file its words per speaker and for every speaker its
// words per text file. A run answers from a matching word index when the index's files and
// speakers agree with the corpus rows, and scans every line otherwise; both give the same
// record.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/word_index_cache_key.h"
#include "base/error.h"
#include "base/ordered_map.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace veldran::analysis_index {
class CorpusWordIndex;
}

namespace veldran {

struct QStringHash {
    std::size_t operator()(const QString &text) const noexcept { return qHash(text); }
};

struct CorpusStatisticsOverview {
    qint64 words = 0;
    qint64 unique = 0;  // distinct normalised word forms
    qint64 texts = 0;
    qint64 speakers = 0;
    double lexical_diversity = 0.0;  // unique × 100 / words

    friend bool operator==(const CorpusStatisticsOverview &a, const CorpusStatisticsOverview &b)
    {
        return a.words == b.words && a.unique == b.unique && a.texts == b.texts && a.speakers == b.speakers &&
               a.lexical_diversity == b.lexical_diversity;
    }
};

// Shares and coverages are percentages of full precision; the receivers format them.
struct TextFileStatistics {
    QString name;
    qint64 words = 0;
    double share = 0.0;  // of the corpus's words
    qint64 unique = 0;
    qint64 speakers = 0;
    double speaker_coverage = 0.0;  // of the corpus's speakers

    friend bool operator==(const TextFileStatistics &a, const TextFileStatistics &b)
    {
        return a.name == b.name && a.words == b.words && a.share == b.share && a.unique == b.unique &&
               a.speakers == b.speakers && a.speaker_coverage == b.speaker_coverage;
    }
};

struct SpeakerStatistics {
    QString name;
    qint64 words = 0;
    double share = 0.0;  // of the corpus's words
    qint64 texts = 0;
    qint64 unique = 0;
    double text_coverage = 0.0;  // of the corpus's text files

    friend bool operator==(const SpeakerStatistics &a, const SpeakerStatistics &b)
    {
        return a.name == b.name && a.words == b.words && a.share == b.share && a.texts == b.texts &&
               a.unique == b.unique && a.text_coverage == b.text_coverage;
    }
};

// A speaker's words in one file (in a file's breakdown) or a file's words of one speaker
// (in a speaker's breakdown); the share is of the file's or the speaker's own words.
struct StatisticsBreakdownRow {
    QString name;
    qint64 words = 0;
    double share = 0.0;

    friend bool operator==(const StatisticsBreakdownRow &a, const StatisticsBreakdownRow &b)
    {
        return a.name == b.name && a.words == b.words && a.share == b.share;
    }
};

using StatisticsDetails = OrderedMap<QString, std::vector<StatisticsBreakdownRow>, QStringHash>;

struct CorpusStatisticsRecord {
    CorpusStatisticsOverview overview;
    // Sorted by words, largest first, then by case-folded name in code-point order.
    std::vector<TextFileStatistics> texts;
    std::vector<SpeakerStatistics> speakers;
    // An entry for every row of texts / speakers, each sorted as the rows are.
    StatisticsDetails text_details;
    StatisticsDetails speaker_details;
    // Only in a record summed from a word index: that index. The receiver takes it out
    // and may keep it for later analyses of the same corpus revision.
    std::shared_ptr<analysis_index::CorpusWordIndex> _word_count_index;

    // Compares the figures only.
    friend bool operator==(const CorpusStatisticsRecord &a, const CorpusStatisticsRecord &b)
    {
        return a.overview == b.overview && a.texts == b.texts && a.speakers == b.speakers &&
               same_details(a.text_details, b.text_details) && same_details(a.speaker_details, b.speaker_details);
    }
    friend bool operator!=(const CorpusStatisticsRecord &a, const CorpusStatisticsRecord &b) { return !(a == b); }

private:
    // Entry order counts here, unlike OrderedMap's own dict-like comparison.
    static bool same_details(const StatisticsDetails &a, const StatisticsDetails &b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x->first != y->first || x->second != y->second) {
                return false;
            }
        }
        return true;
    }
};

using CorpusStatisticsRecordPtr = std::shared_ptr<const CorpusStatisticsRecord>;

// The scan stopped because its interruption check answered true; no record exists.
VELDRAN_DECLARE_ERROR(StatisticsRunInterrupted, Error);

// The run behind the statistics worker: it reads the corpus rows handed over for this
// run (file name, speaker cell and line text of every row, in table order) and never
// changes them.
class CorpusStatisticsEngine {
public:
    // Receives the percentage done, 0 to 100.
    using ProgressHook = std::function<void(int)>;

    // The word index held for this revision and these options, or the cache file (path
    // and corpus signature) to load it from; `word_count_index_cache_key` is the word list
    // baseline key the caller computed for the run.
    CorpusStatisticsEngine(CorpusTablePtr rows, qint64 revision, bool keep_apostrophe_forms,
                           std::shared_ptr<analysis_index::CorpusWordIndex> word_count_index = nullptr,
                           QString word_count_index_path = QString(), QString word_count_index_signature = QString(),
                           analysis_index::CacheKey word_count_index_cache_key = analysis_index::CacheKey());

    qint64 revision() const { return revision_; }
    bool keep_apostrophe_forms() const { return keep_apostrophe_forms_; }

    // The whole computation: the indexed path when it answers (then progress 100),
    // otherwise the full scan. Errors pass to the caller.
    CorpusStatisticsRecord run(const ProgressHook &progress);

    // Asked between lines of the full scan; true stops it with StatisticsRunInterrupted,
    // so that a closing window never waits for a whole corpus to be read.
    void set_interruption_check(std::function<bool()> check) { interrupted_ = std::move(check); }

    // The index matching this run, or null: the baseline key must be this revision's key
    // for unigrams without case distinction, numbers, alphanumeric and one-character
    // words included. A missing in-memory index is loaded from the cache file, and kept.
    std::shared_ptr<analysis_index::CorpusWordIndex> _available_word_count_index();

    // The speaker codes of one cell: null items skipped, the rest trimmed of surrounding
    // whitespace, empty results dropped; order and repeats kept.
    static QStringList _speaker_values(const QStringList &cell);

    // The record summed from a word index, or no value when the index does not fit these
    // rows: a file name with surrounding blanks or none, other files than the index's,
    // partitions that cannot be loaded, or a file whose speakers differ from the index's.
    // The speakers of a text naming two codes that fold alike, which the index counts as
    // one, are counted by scanning that text alone. Progress runs to 20 over the rows and
    // to 90 over the files.
    std::optional<CorpusStatisticsRecord> _indexed_result(const ProgressHook &progress);

    // Every line tokenised. Progress is emitted when the integer percentage changes.
    CorpusStatisticsRecord full_scan(const ProgressHook &progress) const;

private:
    std::function<bool()> interrupted_;
    CorpusTablePtr rows_;
    qint64 revision_ = 0;
    bool keep_apostrophe_forms_ = false;
    std::shared_ptr<analysis_index::CorpusWordIndex> word_count_index_;
    QString word_count_index_path_;
    QString word_count_index_signature_;
    analysis_index::CacheKey word_count_index_cache_key_;
};

// Orders text-file rows, speaker rows or breakdown rows in place: words, largest first,
// then case-folded name in code-point order; rows equal on both keep their order.
void sort_statistics_rows(std::vector<TextFileStatistics> &rows);
void sort_statistics_rows(std::vector<SpeakerStatistics> &rows);
void sort_statistics_rows(std::vector<StatisticsBreakdownRow> &rows);

}  // namespace veldran

Q_DECLARE_METATYPE(veldran::CorpusStatisticsRecordPtr)
Q_DECLARE_METATYPE(std::shared_ptr<veldran::analysis_index::CorpusWordIndex>)
