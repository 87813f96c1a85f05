#pragma once

// Corpus tables for the sequence and speaker statistics tests, written as "file|line"
// rows in table order.

#include "analysis/corpus/corpus_table.h"

#include <QString>
#include <QStringList>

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

}  // namespace veldran::test
