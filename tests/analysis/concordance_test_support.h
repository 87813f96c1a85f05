/*
 * Builds corpora from literal or random texts, runs the real concordance search on them with its
 * reporting hooks turned into fields, and writes rows as strings a test can compare. The lists of
 * name and text pairs that RandomCorpus makes have the shape corpus_of takes, and its queries draw
 * on the same words and markers, so matches are likely. The random data comes from one seeded
 * generator, so a test repeats its data by using the same seed and the same calls in the same
 * order.
 */
#pragma once

// A concordance search that records what it reports, and small corpora to run it on.

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace veldran::test {

// Texts given as (file name, text with "\n" between lines), appended in order.
inline CorpusTablePtr corpus_of(const std::vector<std::pair<QString, QString>> &files)
{
    CorpusTable table;
    for (const auto &[name, text] : files) {
        // The grown table is assigned back, so the files' rows follow one another. Splitting keeps
        // empty parts: "a\n" gives the two lines "a" and "", and an empty text gives one empty
        // line.
        table = table.appended(build_corpus_rows(name, text.split(QLatin1Char('\n'))));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

// Nothing here resets the fields, so progress values and counts add up when one object runs
// several searches; compare against a fresh object or clear them first.
class RecordingSearch : public concordance::ConcordanceAnalysisMixin {
public:
    std::vector<int> progress;
    int cancelled = 0;
    int results = 0;
    // Stays -1 until a request is reported, which tells "no report" from a reported 0.
    int64_t reported_request_id = -1;
    int64_t reported_token_count = -1;
    QObject *reported_model = nullptr;
    // Atomic so the count stays exact even if matcher calls overlap on several threads.
    std::atomic<int> matcher_calls{0};
    // Called with every progress value, on the search thread.
    std::function<void(int)> on_progress;
    // Makes the result model; none by default.
    std::function<QObject *()> make_model;

    QString progress_text() const
    {
        QStringList values;
        for (int value : progress) {
            values << QString::number(value);
        }
        return values.join(QLatin1Char(' '));
    }
    // The names of the result files, in scan order.
    QStringList scanned_files() const
    {
        QStringList names;
        // Without a result, or with a result that has no file list, the answer is an empty list.
        if (concordance_result && concordance_result->files) {
            for (const auto &record : *concordance_result->files) {
                names << record.name;
            }
        }
        return names;
    }

protected:
    void emit_concordance_progress(int value) override
    {
        // Recorded before the callback runs, so a callback that reads progress finds the current
        // value last in it.
        progress.push_back(value);
        // Calling an empty std::function throws, hence the test.
        if (on_progress) {
            on_progress(value);
        }
    }
    void emit_concordance_cancelled() override { ++cancelled; }
    void emit_concordance_request_attributes(int64_t request_id, int64_t token_count, double,
                                             QObject *result_model) override
    {
        reported_request_id = request_id;
        reported_token_count = token_count;
        reported_model = result_model;
    }
    // Only this hook raises results; the request report above leaves the count alone, so a test
    // can tell the two apart.
    void emit_conc_attributes(int64_t, double, QObject *) override { ++results; }
    QObject *_new_concordance_model(const concordance::ConcordanceResultPtr &) override
    {
        return make_model ? make_model() : nullptr;
    }
    text_processing::TokenSpanResult _find_concordance_token_matches(
        const CodePointText &text, const QString &query, const text_processing::TokenMatchOptions &options) override
    {
        // Counted first, so a call that throws still counts. The qualified call below is needed:
        // without the class name the override would call itself without end.
        ++matcher_calls;
        return ConcordanceAnalysisMixin::_find_concordance_token_matches(text, query, options);
    }
};

}  // namespace veldran::test

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"

#include <QRandomGenerator>

#include <algorithm>
#include <map>

namespace veldran::test {

// Random transcripts: speaker codes (one empty), comments that may span lines, words in
// several scripts and cases, apostrophe forms, hyphens, marks, a character above U+FFFF.
class RandomCorpus {
public:
    explicit RandomCorpus(quint32 seed) : random_(seed) {}

    QString word()
    {
        static const QStringList words{
            QStringLiteral("the"),
            QStringLiteral("The"),
            QStringLiteral("THE"),
            QStringLiteral("then"),
            QStringLiteral("other"),
            QStringLiteral("walk"),
            QStringLiteral("walked"),
            QStringLiteral("sidewalk"),
            QStringLiteral("talk"),
            QStringLiteral("we're"),
            QStringLiteral("we\u2019re"),
            QStringLiteral("well-known"),
            QStringLiteral("stra\u00DFe"),
            QStringLiteral("strasse"),
            QStringLiteral("caf\u00E9"),
            QStringLiteral("cafe\u0301"),
            QStringLiteral("\u0434\u043E\u043C"),
            QStringLiteral("\U0001D49C\u0062"),
            QStringLiteral("a"),
            QStringLiteral("go"),
            QStringLiteral("Go"),
            QStringLiteral("u.s.a"),
            QStringLiteral("x1"),
            QStringLiteral("1999"),
        };
        return words[static_cast<int>(random_.bounded(static_cast<quint32>(words.size())))];
    }

    QString line()
    {
        QStringList parts;
        // The upper bound is excluded: 1 to 15 pieces, so a line is never empty.
        const int pieces = static_cast<int>(random_.bounded(1u, 16u));
        for (int k = 0; k < pieces; ++k) {
            // Values 0 to 3 pick the special pieces, one time in twenty each; the other sixteen
            // give a plain word.
            const quint32 kind = random_.bounded(20u);
            if (kind == 0) {
                static const QStringList codes{QStringLiteral("[A]"), QStringLiteral("[b]"), QStringLiteral("[]"),
                                               QStringLiteral("[Ann]"), QStringLiteral("[ANN]")};
                parts << codes[static_cast<int>(random_.bounded(static_cast<quint32>(codes.size())))];
            } else if (kind == 1) {
                // Half of these comments stay open, to be closed by a later ")" on this or a
                // following line, or not at all.
                parts << QStringLiteral("(") + word() + (random_.bounded(2u) ? QStringLiteral(")") : QString());
            } else if (kind == 2) {
                parts << QStringLiteral(")");
            } else if (kind == 3) {
                static const QStringList marks{QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral(","),
                                               QStringLiteral("..."), QStringLiteral("-")};
                parts << marks[static_cast<int>(random_.bounded(static_cast<quint32>(marks.size())))];
            } else {
                parts << word();
            }
        }
        return parts.join(QLatin1Char(' '));
    }

    // A few texts of a few lines; now and then two texts share their text.
    std::vector<std::pair<QString, QString>> files()
    {
        std::vector<std::pair<QString, QString>> out;
        const int count = static_cast<int>(random_.bounded(1u, 7u));
        for (int f = 0; f < count; ++f) {
            QString text;
            // The first text has none before it to copy, and the f > 0 test also keeps that case
            // from using up a draw.
            if (f > 0 && random_.bounded(5u) == 0) {
                text = out[random_.bounded(static_cast<quint32>(out.size()))].second;
            } else {
                QStringList lines;
                const int line_count = static_cast<int>(random_.bounded(1u, 12u));
                for (int l = 0; l < line_count; ++l) {
                    lines << line();
                }
                text = lines.join(QLatin1Char('\n'));
            }
            // Names count from f0.txt and are unique within one call; a second call gives the same
            // names again.
            out.emplace_back(QStringLiteral("f%1.txt").arg(f), text);
        }
        return out;
    }

    // A query for a mode: words, parts of words, or two markers.
    QString query(const std::string &mode)
    {
        if (mode == "between_markers") {
            return random_.bounded(2u) ? QStringLiteral("<< >>") : word() + QLatin1Char(' ') + word();
        }
        QString first = word();
        // Shapes 0, 1 and 2 give two words, a beginning and an ending; 3 to 5 give the whole word,
        // as do 1 and 2 for a word of at most two units, such as "go". The mode has no say here,
        // so a query need not suit its mode.
        const quint32 shape = random_.bounded(6u);
        if (shape == 0) {
            return first + QLatin1Char(' ') + word();
        }
        if (shape == 1 && first.size() > 2) {
            return first.left(2);
        }
        if (shape == 2 && first.size() > 2) {
            return first.right(2);
        }
        return first;
    }

    // Draws from the same generator as the texts, so an added call changes everything drawn after
    // it.
    quint32 bounded(quint32 n) { return random_.bounded(n); }

private:
    QRandomGenerator random_;
};

inline const std::vector<std::string> &match_modes()
{
    // "between_markers" must stay spelled as RandomCorpus::query tests it, or that mode would get
    // ordinary word queries.
    static const std::vector<std::string> modes{"equals", "starts_with", "ends_with", "anywhere", "between_markers"};
    return modes;
}

// "file:line:speaker:start-end:open:comment" of one row.
inline QString describe_row(const concordance::ConcordanceRow &row, const concordance::ConcordanceFileRecords &files)
{
    // The two flags stand side by side without a colon: a closed match inside a comment ends in
    // ":01". The file index is not checked, so the row and the files must come from the same
    // result.
    return QStringLiteral("%1:%2:%3:%4-%5:%6%7")
        .arg(files[static_cast<size_t>(row.file_index)].name)
        .arg(row.line_number)
        .arg(row.speaker)
        .arg(row.start)
        .arg(row.end)
        .arg(row.open_ended_match ? 1 : 0)
        .arg(row.match_is_comment ? 1 : 0);
}

inline QStringList describe_rows(const concordance::ConcordanceResult &result)
{
    QStringList out;
    if (!result.rows) {
        return out;
    }
    int64_t order = 0;
    for (const concordance::ConcordanceRow &row : result.rows->to_list()) {
        // The number before the bar is the row's original_order less its position in the list.
        // Orders 0, 1, 2 give 0 on each row, while 0, 2, 3 give 0, 1, 1, so a gap shows from the
        // row where it occurs.
        out << QString::number(row.original_order - order++) + QLatin1Char('|') + describe_row(row, *result.files);
    }
    return out;
}

}  // namespace veldran::test
