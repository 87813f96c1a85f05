/*
 * Reads the fixture transcripts into one corpus table, in file name order, and returns the worker
 * fields that hold it and the query.
 */
#pragma once

// A concordance search of the fixture transcripts, as a window's search thread runs it.

#include "analysis/corpus/corpus_table.h"
#include "support/test_support.h"
#include "worker/worker.h"

#include <QDir>
#include <QFile>

namespace veldran::test {

inline WorkerFields fixture_search(const QString &query)
{
    const QDir folder(fixture_path(QStringLiteral("concordance")));
    CorpusTable table;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            // Empty parts are kept, so a text that ends in a line break passes on a last empty
            // line: "a\nb\n" gives a, b and "".
            table = table.appended(build_corpus_rows(name, text.split(QLatin1Char('\n'))));
        }
    }
    WorkerFields fields;
    fields.org_df = std::make_shared<const CorpusTable>(std::move(table));
    fields.search_query = query;
    return fields;
}

}  // namespace veldran::test
