#pragma once

// A word list engine that records what it reports, and small corpora to run it on.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/speaker_statistics.h"
#include "analysis/word_list/word_list_analysis.h"
#include "support/test_support.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace veldran::test {

using word_list_analysis::CountMap;
using word_list_analysis::WordComparisonPayload;
using word_list_analysis::WordListPayload;

inline std::optional<QStringList> names(const QStringList &list) { return list; }

// The speaker scope value of text that no speaker code introduces.
inline const QString no_speaker = speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE;

inline CountMap counts_of(const QStringList &units, const QList<int> &counts)
{
    CountMap map;
    for (int i = 0; i < units.size(); ++i) {
        map.insert_or_assign(u(units[i]), counts[i]);
    }
    return map;
}

// The cell texts of each row joined by the separator, rows in order.
inline QStringList describe_rows(const word_list_analysis::WordListRows &rows, QChar separator = QLatin1Char(':'))
{
    QStringList described;
    for (const auto &row : rows) {
        QStringList cells;
        for (const auto &cell : row) {
            cells << cell.text;
        }
        described << cells.join(separator);
    }
    return described;
}

struct TranscriptFile {
    QString name;
    QStringList lines;
};

// A corpus table of these files, in order, each built as an import builds it.
inline CorpusTablePtr corpus(const std::vector<TranscriptFile> &files)
{
    CorpusTable table;
    for (const TranscriptFile &file : files) {
        table = table.appended(build_corpus_rows(file.name, file.lines));
    }
    return std::make_shared<const CorpusTable>(table);
}

// A random transcript corpus: speaker codes (in several cases, spaced, empty), comments
// that close on the same line or lines later, several scripts, combining marks, letters
// above U+FFFF, numbers, apostrophe forms and sentence ends. Some files repeat an earlier
// file's text, and some texts come in two runs of rows apart in the table.
inline std::vector<TranscriptFile> random_transcripts(std::mt19937 &random, int file_count)
{
    static const QStringList pieces = {"the",
                                       "The",
                                       "THE",
                                       "cat",
                                       "Cat",
                                       "sat",
                                       "on",
                                       "mat",
                                       "Stra\u00dfe",
                                       "strasse",
                                       "\u03bb\u03cc\u03b3\u03bf\u03c2",
                                       "cafe\u0301",
                                       "caf\u00e9",
                                       "\U0001D49Cbc",
                                       "\U0001F600",
                                       "2024",
                                       "3rd",
                                       "x\u00b2",
                                       "\u00bd",
                                       "don't",
                                       "don\u2019t",
                                       "rock\u2019n\u2019roll",
                                       "well-known",
                                       "e.g.",
                                       "a.b",
                                       ".",
                                       "?",
                                       "!\u201d",
                                       "[Anna]",
                                       "[ANNA]",
                                       "[ bob ]",
                                       "[]",
                                       "[Dr. Who]",
                                       "(laughs)",
                                       "(begins",
                                       "ends)",
                                       ")",
                                       "\u00a0",
                                       "-",
                                       "_x_",
                                       "\u05e9\u05dc\u05d5\u05dd",
                                       "\u4e2d\u6587"};
    std::vector<TranscriptFile> files;
    for (int f = 0; f < file_count; ++f) {
        TranscriptFile file{QStringLiteral("file %1.txt").arg(f), {}};
        if (!files.empty() && random() % 5 == 0) {
            file.lines = files[random() % files.size()].lines;
        } else {
            const int lines = 1 + static_cast<int>(random() % 12);
            for (int l = 0; l < lines; ++l) {
                QStringList words;
                const int count = static_cast<int>(random() % 10);
                for (int w = 0; w < count; ++w) {
                    words << pieces[static_cast<int>(random() % static_cast<unsigned>(pieces.size()))];
                }
                file.lines << words.join(random() % 4 ? QStringLiteral(" ") : QString());
            }
        }
        files.push_back(file);
    }
    return files;
}

// The corpus with the rows of every third file split into two runs apart in the table:
// its first row in place, the others after every file.
inline CorpusTablePtr corpus_with_split_files(const std::vector<TranscriptFile> &files)
{
    CorpusTable table;
    std::vector<CorpusTable> tails;
    for (size_t f = 0; f < files.size(); ++f) {
        const TranscriptFile &file = files[f];
        const CorpusTable rows = build_corpus_rows(file.name, file.lines);
        if (rows.row_count() < 2 || f % 3 != 0) {
            table = table.appended(rows);
            continue;
        }
        std::vector<CorpusRow> head = rows.rows();
        std::vector<CorpusRow> tail(head.begin() + 1, head.end());
        head.resize(1);
        table = table.appended(CorpusTable::from_rows(head));
        tails.push_back(CorpusTable::from_rows(tail));
    }
    for (const CorpusTable &tail : tails) {
        table = table.appended(tail);
    }
    return std::make_shared<const CorpusTable>(table);
}

// One line per event, in order: "progress 35", "cancelled", "result", "comparison".
class RecordingEngine : public word_list_analysis::WordListAnalysisMixin {
public:
    RecordingEngine()
    {
        auto &hooks = word_list_hooks();
        hooks.word_list_progress = [this](int percent) {
            progress.push_back(percent);
            events << QStringLiteral("progress %1").arg(percent);
        };
        hooks.word_list_cancelled = [this] { events << QStringLiteral("cancelled"); };
        hooks.word_list_attributes = [this](std::int64_t unique, std::int64_t total, const QStringList &sidebar,
                                            std::shared_ptr<const WordListPayload> result) {
            unique_words = unique;
            total_words = total;
            word_list = sidebar;
            payload = std::move(result);
            events << QStringLiteral("result");
        };
        hooks.word_comparison_attributes = [this](const QString &a, const QString &b, std::int64_t total_a,
                                                  std::int64_t total_b,
                                                  std::shared_ptr<const WordComparisonPayload> result) {
            label_a = a;
            label_b = b;
            comparison_total_a = total_a;
            comparison_total_b = total_b;
            comparison = std::move(result);
            events << QStringLiteral("comparison");
        };
    }

    bool word_list_cancel_requested() const override
    {
        ++polls;
        if (cancel_at_poll > 0 && polls >= cancel_at_poll) {
            return true;
        }
        return WordListAnalysisMixin::word_list_cancel_requested();
    }
    void yield_processor() override { ++yields; }
    int _word_list_exact_span_row_limit() const override { return span_row_limit; }
    int _word_list_source_cache_row_limit() const override { return source_row_limit; }
    int _word_list_sidebar_limit() const override { return sidebar_limit; }

    // Terminal events of the run: results, cancellations (failures are exceptions).
    int terminal_events() const
    {
        return static_cast<int>(events.count(QStringLiteral("result")) + events.count(QStringLiteral("cancelled")) +
                                events.count(QStringLiteral("comparison")));
    }

    mutable int polls = 0;
    int cancel_at_poll = 0;  // the poll at which a cancel appears; 0 never
    int yields = 0;
    int span_row_limit = 200000;
    int source_row_limit = 200000;
    int sidebar_limit = 2000;

    QStringList events;
    std::vector<int> progress;
    std::int64_t unique_words = -1;
    std::int64_t total_words = -1;
    QStringList word_list;
    std::shared_ptr<const WordListPayload> payload;
    QString label_a;
    QString label_b;
    std::int64_t comparison_total_a = -1;
    std::int64_t comparison_total_b = -1;
    std::shared_ptr<const WordComparisonPayload> comparison;
};

// "unit:count unit:count" in the map's order.
inline QString describe_counts(const CountMap &counts)
{
    QStringList parts;
    for (const auto &entry : counts) {
        parts << QStringLiteral("%1:%2").arg(q(entry.first)).arg(entry.second);
    }
    return parts.join(QLatin1Char(' '));
}

// The same, sorted by unit, for comparing counts whose order does not matter.
inline QString describe_counts_sorted(const CountMap &counts)
{
    QStringList parts;
    for (const auto &entry : counts) {
        parts << QStringLiteral("%1:%2").arg(q(entry.first)).arg(entry.second);
    }
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

}  // namespace veldran::test
