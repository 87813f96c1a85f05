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
        table = table.appended(build_corpus_rows(name, text.split(QLatin1Char('\n'))));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

class RecordingSearch : public concordance::ConcordanceAnalysisMixin {
public:
    std::vector<int> progress;
    int cancelled = 0;
    int results = 0;
    int64_t reported_request_id = -1;
    int64_t reported_token_count = -1;
    QObject *reported_model = nullptr;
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
        progress.push_back(value);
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
    void emit_conc_attributes(int64_t, double, QObject *) override { ++results; }
    QObject *_new_concordance_model(const concordance::ConcordanceResultPtr &) override
    {
        return make_model ? make_model() : nullptr;
    }
    text_processing::TokenSpanResult _find_concordance_token_matches(
        const CodePointText &text, const QString &query, const text_processing::TokenMatchOptions &options) override
    {
        ++matcher_calls;
        return ConcordanceAnalysisMixin::_find_concordance_token_matches(text, query, options);
    }
};

}  // namespace veldran::test
