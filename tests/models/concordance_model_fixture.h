#pragma once

// Small concordance results for the table model tests: lazy blocks written out by hand
// (text, match spans, line and speaker tables) and plain rows over one text.

#include "models/concordance_table_model.h"

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace veldran::test {

using concordance::ConcordanceFileRecord;
using concordance::ConcordanceLazyRows;
using concordance::ConcordanceRow;
using concordance::ConcordanceRowList;

// One text file of a lazy result. Spans are code point offsets into `text`.
struct LazyFile {
    QString name;
    QString text;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    std::vector<uint32_t> line_starts{0};
    std::vector<int64_t> line_numbers{1};
    std::vector<uint32_t> speaker_starts;
    QStringList speakers;
    // A block index with no record in the files (the record is left out).
    bool without_record = false;
};

inline std::shared_ptr<ConcordanceLazyRows> lazy_rows_of(const std::vector<LazyFile> &files)
{
    auto rows = std::make_shared<ConcordanceLazyRows>();
    for (size_t i = 0; i < files.size(); ++i) {
        const LazyFile &file = files[i];
        auto offsets = std::make_shared<concordance::OffsetArray>();
        for (const auto &[start, end] : file.spans) {
            offsets->push_back(start);
            offsets->push_back(end);
        }
        std::vector<QString> names(file.speakers.begin(), file.speakers.end());
        rows->append_block(file.without_record ? 1000 + static_cast<int64_t>(i) : static_cast<int64_t>(i),
                           concordance::ConcordanceFlatSpans(offsets),
                           std::make_shared<const concordance::OffsetArray>(file.line_starts),
                           std::make_shared<const concordance::LineNumberArray>(file.line_numbers),
                           std::make_shared<const concordance::OffsetArray>(file.speaker_starts),
                           std::make_shared<const concordance::SpeakerNameArray>(std::move(names)));
    }
    return rows;
}

inline std::shared_ptr<models::ConcordanceFiles> records_of(const std::vector<LazyFile> &files)
{
    auto records = std::make_shared<models::ConcordanceFiles>();
    for (const LazyFile &file : files) {
        ConcordanceFileRecord record;
        record.name = file.name;
        record.text = CodePointText(file.text);
        records->push_back(std::move(record));
    }
    return records;
}

// One file "f.txt" whose words are the matches, in order: row i is word i.
inline LazyFile words_file(const QStringList &words)
{
    LazyFile file;
    file.name = QStringLiteral("f.txt");
    file.text = words.join(QLatin1Char(' '));
    uint32_t offset = 0;
    for (const QString &word : words) {
        const auto length = static_cast<uint32_t>(word.toUcs4().size());
        file.spans.emplace_back(offset, offset + length);
        offset += length + 1;
    }
    return file;
}

// n plain rows over one text of n words "w0 w1 ...", speaker "S" and line i + 1.
inline std::pair<std::vector<ConcordanceRow>, models::ConcordanceFiles> plain_rows(int64_t n)
{
    std::vector<ConcordanceRow> rows;
    QStringList words;
    int64_t offset = 0;
    for (int64_t i = 0; i < n; ++i) {
        const QString word = QStringLiteral("w%1").arg(i);
        ConcordanceRow row;
        row.original_order = i;
        row.speaker = QStringLiteral("S");
        row.line_number = i + 1;
        row.start = offset;
        row.end = offset + word.size();
        rows.push_back(row);
        words << word;
        offset += word.size() + 1;
    }
    ConcordanceFileRecord record;
    record.name = QStringLiteral("plain.txt");
    record.text = CodePointText(words.join(QLatin1Char(' ')));
    return {std::move(rows), models::ConcordanceFiles{record}};
}

// The model tester reads the first cell after every reset, as a view would: tests that
// count the rows whose values were built go without it.
enum class Tester { attached, none };

// A model over n plain rows with the model tester attached.
inline std::unique_ptr<ConcordanceTableModel> plain_model(int64_t n, std::optional<int64_t> page_size = 1000,
                                                          Tester tester = Tester::attached)
{
    auto [rows, files] = plain_rows(n);
    auto model = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(std::move(rows)), std::make_shared<const models::ConcordanceFiles>(files),
        80, std::nullopt, false, text_processing::MatchMode::equals, std::nullopt, page_size);
    if (tester == Tester::attached) {
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    }
    return model;
}

inline std::unique_ptr<ConcordanceTableModel> lazy_model(const std::vector<LazyFile> &files,
                                                         Tester tester = Tester::attached)
{
    auto model = std::make_unique<ConcordanceTableModel>(lazy_rows_of(files), records_of(files));
    if (tester == Tester::attached) {
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    }
    return model;
}

// The original order numbers of the model's rows in result row order.
inline QList<qlonglong> original_orders(const ConcordanceTableModel &model)
{
    QList<qlonglong> out;
    for (int64_t row = 0; row < model.total_row_count(); ++row) {
        out << model.result_data(row, 0, CONCORDANCE_ORIGINAL_ORDER_ROLE).toLongLong();
    }
    return out;
}

}  // namespace veldran::test
