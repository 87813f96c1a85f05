#pragma once

// Corpus tables for the sequence and speaker statistics tests, written as "file|line"
// rows in table order, and a sequence run that records what it reports.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_analysis.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace veldran::test {

inline std::shared_ptr<const CorpusTable> corpus_from_rows(const QStringList &rows)
{
    std::vector<CorpusRow> records;
    qint64 line = 0;
    for (const QString &row : rows) {
        const int bar = row.indexOf(QLatin1Char('|'));
        CorpusRow record;
        record.file_name = row.left(bar);
        record.line_number = ++line;
        record.current_line = row.mid(bar + 1);
        records.push_back(record);
    }
    return std::make_shared<const CorpusTable>(CorpusTable::from_rows(records));
}

// Reports as "progress N", "cancelled" and "result UNIQUE TOTAL", in order.
class RecordingSequenceRun : public sequence_analysis::SequenceAnalysisMixin {
public:
    QStringList events;
    std::shared_ptr<const sequence_analysis::SequencePreparedView> view;
    std::shared_ptr<const sequence_analysis::SequenceRows> rows;
    // Called after each progress report has been recorded.
    std::function<void(int)> on_progress;

    // "text:frequency" per row, in published order.
    QString described_rows() const
    {
        QStringList parts;
        if (rows) {
            for (size_t row = 0; row < rows->size(); ++row) {
                parts << QStringLiteral("%1:%2").arg(rows->sequence(row)).arg(rows->frequency(row));
            }
        }
        return parts.join(QStringLiteral("; "));
    }

    int count(const QString &event) const { return events.count(event); }
    bool published() const { return rows != nullptr; }

protected:
    void report_sequence_progress(int percent) override
    {
        events << QStringLiteral("progress %1").arg(percent);
        if (on_progress) {
            on_progress(percent);
        }
    }
    void report_sequence_attributes(int64_t unique, int64_t total,
                                    std::shared_ptr<const sequence_analysis::SequencePreparedView> prepared_view,
                                    std::shared_ptr<const sequence_analysis::SequenceRows> published_rows) override
    {
        events << QStringLiteral("result %1 %2").arg(unique).arg(total);
        view = std::move(prepared_view);
        rows = std::move(published_rows);
    }
    void report_sequence_cancelled() override { events << QStringLiteral("cancelled"); }
};

}  // namespace veldran::test
